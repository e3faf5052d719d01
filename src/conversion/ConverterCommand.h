// The one place that builds the converter's command line and knows the files it leaves.
#pragma once

#include "conversion/ReductionChoice.h"

#include <QString>

namespace Conversion {

/// The converter program in the application folder.
[[nodiscard]] QString converterPath(const QString& applicationFolder);

/// "<converter>" -colors <N> -c 1 -o "<scratch>" "<source>", built piece by piece, then what the
/// choice adds: -bw, -dither, -threads <T>. The additions come last, so the first seven pieces
/// stay where every reader of this command line finds them. A given palette takes the count's
/// place (-palette "<file>") and adds -reserve, -transparent and -key.
[[nodiscard]] QString converterCommandLine(const QString& converter, const ReductionChoice& choice,
                                           const QString& scratchPath, const QString& sourcePath);

/// Deletes what a converter stopped before its end may have left for scratchPath: the output,
/// which may be cut short, and the converter's own temporary file beside it, whose name is "."
/// and the output's file name and "." and more.
void removeStoppedConverterFiles(const QString& scratchPath);

} // namespace Conversion
