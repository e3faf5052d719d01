// The run's private scratch folder and the clean-up of abandoned ones.
#include "conversion/ScratchFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>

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
/// files; anything else in it and the whole folder stays as it is.
void removeWhenOurs(Platform::FolderLock& lock) {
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
    lock.removeFolder();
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
            removeWhenOurs(lock);
        }
    }
}

/// Makes, holds and marks a folder of ours in parent; its path, or "" with why in reason.
QString makeOwnFolder(const QString& parent, Platform::FolderLock& lock, QString& reason) {
    const QString pattern =
        QDir(parent).filePath(ScratchFolder::kPrefix + QStringLiteral("XXXXXXXX"));
    // A start of another instance may claim a folder between its making and its marking, as if it
    // were abandoned; then a new one is made.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QTemporaryDir made(pattern); // made for the owner alone
        if (!made.isValid()) {
            reason = made.errorString();
            return {};
        }
        made.setAutoRemove(false);
        lock = Platform::FolderLock::hold(made.path());
        // errno still holds the failed call's reason: nothing since has failed.
        if (!lock.held()) {
            reason =
                QStringLiteral("the folder could not be locked: %1").arg(qt_error_string(errno));
        } else if (!lock.writeNewFile(kMarkName, kMark)) {
            reason = QStringLiteral("the folder could not be marked as ours: %1")
                         .arg(qt_error_string(errno));
        } else {
            return QDir::cleanPath(made.path());
        }
        lock.release();
        QDir().rmdir(made.path());
    }
    return {};
}

} // namespace

ScratchFolder::ScratchFolder(const QStringList& candidateFolders) {
    QStringList problems;
    for (const QString& candidate : candidateFolders) {
        if (candidate.isEmpty()) {
            continue;
        }
        QString reason;
        m_path = makeOwnFolder(candidate, m_lock, reason);
        if (!m_path.isEmpty()) {
            break;
        }
        problems.append(
            QStringLiteral("in %1: %2").arg(QDir::toNativeSeparators(candidate), reason));
    }
    // A crashed run may have made its folder in any of the candidates.
    for (const QString& candidate : candidateFolders) {
        if (!candidate.isEmpty()) {
            removeAbandonedFolders(candidate, m_path);
        }
    }
    if (m_path.isEmpty()) {
        m_problem = problems.isEmpty() ? QStringLiteral("no temporary folder is known")
                                       : problems.join(QStringLiteral("; "));
    }
    m_path = QDir::toNativeSeparators(m_path);
}

ScratchFolder::~ScratchFolder() {
    if (!m_path.isEmpty()) {
        removeWhenOurs(m_lock);
    }
}

QStringList ScratchFolder::standardCandidates() {
    const QString fromEnvironment =
        qEnvironmentVariable(QDir::separator() == QLatin1Char('\\') ? "TEMP" : "TMPDIR");
    QString temporary =
        QDir::toNativeSeparators(fromEnvironment.isEmpty() ? QDir::tempPath() : fromEnvironment);
    while (temporary.size() > 1 && temporary.endsWith(QDir::separator())) {
        temporary.chop(1);
    }
    return {temporary, qEnvironmentVariable("XDG_RUNTIME_DIR")};
}

} // namespace Conversion
