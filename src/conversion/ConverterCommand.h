// The one place that builds the converter's command line and knows the files it leaves.
#pragma once

#include <QString>

namespace Conversion {

/// The converter program in the application folder.
[[nodiscard]] QString converterPath(const QString& applicationFolder);

/// The number at the start of a colour choice such as "16 colors": blanks are skipped, reading
/// stops at the first character that cannot continue the number, no leading number gives 0.
[[nodiscard]] int colourCount(const QString& choiceText);

/// "<converter>" -colors <N> -c 1 -o "<scratch>" "<source>", built piece by piece.
[[nodiscard]] QString converterCommandLine(const QString& converter, int colours,
                                           const QString& scratchPath, const QString& sourcePath);

/// Deletes what a converter stopped before its end may have left for scratchPath: the output,
/// which may be cut short, and the converter's own temporary file beside it, whose name is "."
/// and the output's file name and "." and more.
void removeStoppedConverterFiles(const QString& scratchPath);

} // namespace Conversion
