// Names of the converter's scratch files in the temporary folder.
#pragma once

#include "shell/Main.h"

#include <QSet>
#include <QString>

class RandomSource;

namespace Conversion {

/// "vornek" followed by eight digits from 1 to 9, one draw per digit.
[[nodiscard]] QString drawScratchName(RandomSource& random);

/// The text after the last "." of the source's file name, its case kept; "" when the file name
/// holds no "." (a "." in a folder name never counts).
[[nodiscard]] QString scratchExtension(const QString& sourcePath,
                                       QChar separator = Main::Separator());

/// The scratch file's path: folder, name and, when there is one, "." and the extension.
[[nodiscard]] QString scratchPath(const QString& temporaryFolder, const QString& name,
                                  const QString& sourcePath, QChar separator = Main::Separator());

/// A scratch path for sourcePath that names nothing on disk and is not among taken, drawing new
/// names as long as needed; "" when even maxDraws names were all in use.
[[nodiscard]] QString freeScratchPath(const QString& temporaryFolder, const QString& sourcePath,
                                      RandomSource& random, const QSet<QString>& taken,
                                      int maxDraws = 100000);

} // namespace Conversion
