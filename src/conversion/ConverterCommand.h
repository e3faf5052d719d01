// The one place that builds the converter's command line and knows the files it leaves.
#pragma once

#include <QString>

namespace Conversion {

/// The converter program in the application folder.
[[nodiscard]] QString converterPath(const QString& applicationFolder);

/// The number at the start of a colour choice such as "16 colors": blanks are skipped, reading
/// stops at the first character that cannot continue the number, no leading number gives 0.
[[nodiscard]] int colourCount(const QString& choiceText);

/// What the user chose for the copies: the colour count, and the two ways of drawing them.
struct ColourChoice {
    int colours = 256;
    bool blackAndWhite = false; // pure black and pure white, not the picture's best two colours
    bool dither = false;
};

/// "<converter>" -colors <N> [-bw] -c 1 [-dither] -o "<scratch>" "<source>", built piece by
/// piece.
[[nodiscard]] QString converterCommandLine(const QString& converter, const ColourChoice& choice,
                                           const QString& scratchPath, const QString& sourcePath);

/// Deletes what a converter stopped before its end may have left for scratchPath: the output,
/// which may be cut short, and the converter's own temporary file beside it, whose name is "."
/// and the output's file name and "." and more.
void removeStoppedConverterFiles(const QString& scratchPath);

} // namespace Conversion
