// Where and under which name a reduced copy is saved.
#pragma once

#include "shell/Main.h"

#include <QString>

namespace Results {

/// The saved name of a source file name: everything before its last "." (further dots kept),
/// "-reduced.", then the extension in its own case. A name without "." gets "-reduced" appended.
[[nodiscard]] QString outputName(const QString& sourceFileName);

/// The output folder offered when none is stored: the desktop folder when it exists, otherwise
/// the home folder; either ends in one separator.
[[nodiscard]] QString defaultOutputFolder(const QString& desktopFolder, const QString& homeFolder,
                                          QChar separator = Main::Separator());

} // namespace Results
