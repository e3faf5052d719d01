// This program's own folder for scratch files inside the temporary folder: only the user can
// enter it, it goes with its scratch files when the program ends, and a later start removes the
// one that a crashed or killed run left behind. A folder is known as one of these by the mark
// file put in it when it is made; one holding anything but scratch files is never removed.
#pragma once

#include "shell/Platform.h"

#include <QString>
#include <QStringList>

namespace Conversion {

class ScratchFolder {
public:
    /// Removes the folders that ended runs of this program left in any of the candidate folders
    /// (never one that a running instance holds), then makes, marks and holds this run's folder
    /// in the first candidate where that works.
    explicit ScratchFolder(const QStringList& candidateFolders);
    explicit ScratchFolder(const QString& temporaryFolder)
        : ScratchFolder(QStringList{temporaryFolder}) {}
    /// Removes the folder and its scratch files, unless something else was put there.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// Where the program's scratch folder is made: the temporary folder (TMPDIR, TEMP on
    /// Windows, else the platform's), then the user's runtime folder (XDG_RUNTIME_DIR), which is
    /// private by rule, for when the temporary folder cannot take one.
    [[nodiscard]] static QStringList standardCandidates();

    /// The folder, with native separators; "" when none could be made.
    [[nodiscard]] QString path() const { return m_path; }
    /// When no folder could be made: each candidate tried and the system's reason, for a box.
    [[nodiscard]] QString problem() const { return m_problem; }

    /// How the folders of this program begin; the rest of the name is drawn at random. The name
    /// alone never makes a folder one of ours.
    static inline const QString kPrefix = QStringLiteral("vantorel-");

private:
    QString m_path;
    QString m_problem;
    Platform::FolderLock m_lock;
};

} // namespace Conversion
