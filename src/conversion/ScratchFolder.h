// This program's own folder for scratch files inside the temporary folder: only the user can
// enter it, it goes with everything in it when the program ends, and a later start removes the
// one that a crashed or killed run left behind.
#pragma once

#include "shell/Platform.h"

#include <QString>

namespace Conversion {

class ScratchFolder {
public:
    /// Removes the folders that ended runs of this program left in temporaryFolder (never one
    /// that a running instance holds), then makes and holds this run's folder there.
    explicit ScratchFolder(const QString& temporaryFolder);
    /// Removes the folder and everything in it.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The folder, with native separators; "" when none could be made.
    [[nodiscard]] QString path() const { return m_path; }

    /// How the folders of this program begin; the rest of the name is drawn at random.
    static inline const QString kPrefix = QStringLiteral("vantorel-");

private:
    QString m_path;
    Platform::FolderLock m_lock;
};

} // namespace Conversion
