// Names of the converter's scratch files in the temporary folder.
#pragma once

#include "shell/Main.h"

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

} // namespace Conversion
