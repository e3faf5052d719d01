// The run's private scratch folder and the clean-up of abandoned ones.
#include "conversion/ScratchFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Conversion {

namespace {

/// Removes folder and what it holds. The lock is given up before the folder itself goes, since
/// on some systems a held folder cannot be removed; its contents are gone by then.
void removeHeldFolder(const QString& folder, Platform::FolderLock& lock) {
    QDir(folder).removeRecursively();
    lock.release();
    QDir().rmdir(folder);
}

void removeAbandonedFolders(const QString& temporaryFolder, const QString& own) {
    const QFileInfoList candidates =
        QDir(temporaryFolder)
            .entryInfoList({ScratchFolder::kPrefix + QLatin1Char('*')},
                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& candidate : candidates) {
        const QString folder = candidate.absoluteFilePath();
        if (folder == own) {
            continue;
        }
        Platform::FolderLock lock = Platform::FolderLock::claimAbandoned(folder);
        if (lock.held()) {
            removeHeldFolder(folder, lock);
        }
    }
}

} // namespace

ScratchFolder::ScratchFolder(const QString& temporaryFolder) {
    const QString pattern = QDir(temporaryFolder).filePath(kPrefix + QStringLiteral("XXXXXXXX"));
    // A start of another instance may claim a folder between its making and its locking, as if it
    // were abandoned; then a new one is made.
    for (int attempt = 0; attempt < 10 && m_path.isEmpty(); ++attempt) {
        QTemporaryDir made(pattern); // made for the owner alone
        if (!made.isValid()) {
            break;
        }
        made.setAutoRemove(false);
        m_lock = Platform::FolderLock::hold(made.path());
        if (m_lock.held()) {
            m_path = QDir::cleanPath(made.path());
        } else {
            QDir().rmdir(made.path());
        }
    }
    removeAbandonedFolders(temporaryFolder, m_path);
    m_path = QDir::toNativeSeparators(m_path);
}

ScratchFolder::~ScratchFolder() {
    if (!m_path.isEmpty()) {
        removeHeldFolder(m_path, m_lock);
    }
}

} // namespace Conversion
