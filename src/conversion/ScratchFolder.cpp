// The run's private scratch folder and the clean-up of abandoned ones.
#include "conversion/ScratchFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace Conversion {

namespace {

// The mark this program leaves in every scratch folder it makes. A folder is only ever taken for
// one of ours by this file, with exactly these bytes, never by its name: the temporary folder is
// shared with everything else the user unpacks or makes there.
const QString kMarkName = QStringLiteral(".vantorel-scratch");
const QByteArray kMark = QByteArrayLiteral(
    "Vantorel scratch folder: it goes with the scratch files in it when its run ends.\n");

/// The names the run gives its scratch files, and those the converter writes beside its output
/// before renaming them into place.
bool isScratchFileName(const QString& name) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(vornek[1-9]{8}(?:\.[^.]*)?|\.vornek[1-9]{8}(?:\.[^.]*)?\.nconvert-[0-9]{1,8}\.tmp)")));
    return pattern.match(name).hasMatch();
}

/// Removes a held folder and its files when it carries the mark and holds nothing but scratch
/// files; anything else in it and the whole folder stays as it is. The lock is given up before
/// the folder itself goes, since on some systems a held folder cannot be removed.
void removeWhenOurs(const QString& folder, Platform::FolderLock& lock) {
    const std::optional<QStringList> names = lock.plainFileNames();
    if (!names || !names->contains(kMarkName) ||
        lock.readPlainFile(kMarkName, kMark.size()) != kMark) {
        return;
    }
    for (const QString& name : *names) {
        if (name != kMarkName && !isScratchFileName(name)) {
            return;
        }
    }
    for (const QString& name : *names) {
        if (name != kMarkName) {
            lock.removeFile(name);
        }
    }
    lock.removeFile(kMarkName);
    lock.release();
    QDir().rmdir(folder); // only ever removes an empty folder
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
            removeWhenOurs(folder, lock);
        }
    }
}

} // namespace

ScratchFolder::ScratchFolder(const QString& temporaryFolder) {
    const QString pattern = QDir(temporaryFolder).filePath(kPrefix + QStringLiteral("XXXXXXXX"));
    // A start of another instance may claim a folder between its making and its marking, as if it
    // were abandoned; then a new one is made.
    for (int attempt = 0; attempt < 10 && m_path.isEmpty(); ++attempt) {
        QTemporaryDir made(pattern); // made for the owner alone
        if (!made.isValid()) {
            break;
        }
        made.setAutoRemove(false);
        m_lock = Platform::FolderLock::hold(made.path());
        if (m_lock.held() && m_lock.writeNewFile(kMarkName, kMark)) {
            m_path = QDir::cleanPath(made.path());
        } else {
            m_lock.release();
            QDir().rmdir(made.path());
        }
    }
    removeAbandonedFolders(temporaryFolder, m_path);
    m_path = QDir::toNativeSeparators(m_path);
}

ScratchFolder::~ScratchFolder() {
    if (!m_path.isEmpty()) {
        removeWhenOurs(m_path, m_lock);
    }
}

} // namespace Conversion
