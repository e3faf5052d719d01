// The one place that builds the converter's command line and knows the files it leaves.
#pragma once

#include "conversion/ReductionChoice.h"

#include <QString>

namespace Conversion {

/// The converter program in the application folder.
[[nodiscard]] QString converterPath(const QString& applicationFolder);

/// "<converter>" -colors <N> -c 1 -o "<scratch>" "<source>", built piece by piece ("-c 0" for
/// plain pixels), then what the choice adds: -bw, -dither, -ordered, -max-bytes <B>, -threads <T>.
/// The additions come last, so the first seven pieces stay where every reader of this command line
/// finds them. A given palette takes the count's place (-palette "<file>"), adds -reserve,
/// -transparent and -key, and turns the pattern into fine dots, the one dithering it allows.
[[nodiscard]] QString converterCommandLine(const QString& converter, const ReductionChoice& choice,
                                           const QString& scratchPath, const QString& sourcePath);

/// The converter's exit code when no copy fits within -max-bytes; it then writes nothing.
inline constexpr qint32 kNoCopyFitsExitCode = 3;

/// Whether a converter that ended with result under choice found its copy too large for the cap:
/// the exit code means that only when a cap was asked.
[[nodiscard]] constexpr bool endedTooLarge(const ReductionChoice& choice, qint32 result) {
    return choice.maxBytes > 0 && result == kNoCopyFitsExitCode;
}

/// Deletes what a converter stopped before its end may have left for scratchPath: the output,
/// which may be cut short, and the converter's own temporary file beside it, whose name is "."
/// and the output's file name and "." and more.
void removeStoppedConverterFiles(const QString& scratchPath);

} // namespace Conversion
