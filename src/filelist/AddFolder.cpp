// The breadth-first folder walk and the wildcard listing of one folder.
#include "filelist/AddFolder.h"

#include "filelist/WildcardPattern.h"
#include "shell/GuardedHandler.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace AddFolder {

namespace {

// Name order as the user's file manager shows it; the case-sensitive tie-break keeps the order
// the same on every run.
void sortByName(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

QString canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

// The visible subfolders of one folder, in name order. Without QDir::Hidden the listing leaves
// out dot-folders (Linux) and hidden-attribute folders (Windows); the system attribute needs its
// own question.
QStringList visibleSubfolderNames(const QString& folder, const EventPump& processEvents) {
    QDirIterator listing(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    processEvents();
    QStringList names;
    while (listing.hasNext()) {
        listing.next();
        processEvents();
        names.append(listing.fileName());
    }
    sortByName(names);
    return names;
}

} // namespace

void CollectSubfolders(QStringList& folders, bool recursive, const EventPump& processEvents) {
    const QChar separator = Main::Separator();
    QSet<QString> entered;
    for (const QString& folder : folders) {
        entered.insert(canonicalFolder(folder));
    }
    QStringList below;
    QStringList level = folders;
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& parent : level) {
            for (const QString& name : visibleSubfolderNames(parent, processEvents)) {
                const QString path = parent + name;
                if (IsHiddenOrSystem(path)) {
                    continue;
                }
                // A link back to a folder already in the walk would otherwise never end it.
                const QString canonical = canonicalFolder(path);
                if (entered.contains(canonical)) {
                    continue;
                }
                entered.insert(canonical);
                next.append(path + separator);
            }
        }
        below += next;
        if (!recursive) {
            break;
        }
        level = std::move(next);
    }
    for (const QString& folder : below) {
        processEvents();
        folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return {};
    }
    if (!info.isReadable()) {
        throw Failure(QStringLiteral("Permission denied: ") + folder);
    }
    const WildcardPattern wildcard(pattern);
    QDirIterator listing(folder, QDir::Files | QDir::Hidden);
    QStringList names;
    while (listing.hasNext()) {
        listing.next();
        const QString name = listing.fileName();
        if (wildcard.matches(name)) {
            names.append(name);
        }
    }
    sortByName(names);
    return names;
}

int CountUnnamableEntries(const QString& folder, const QString& pattern) {
#ifdef Q_OS_WIN
    // Names are UTF-16 on both sides.
    Q_UNUSED(folder);
    Q_UNUSED(pattern);
    return 0;
#else
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (listing == nullptr) {
        return 0;
    }
    const WildcardPattern wildcard(pattern);
    int count = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray raw(entry->d_name);
        const QString decoded = QFile::decodeName(raw);
        struct stat status {};
        if (QFile::encodeName(decoded) == raw ||
            ::fstatat(::dirfd(listing), raw.constData(), &status, 0) != 0) {
            continue;
        }
        // The same entries a listing would have taken, had it been able to name them.
        if ((S_ISREG(status.st_mode) && wildcard.matches(decoded)) ||
            (S_ISDIR(status.st_mode) && !raw.startsWith('.'))) {
            ++count;
        }
    }
    ::closedir(listing);
    return count;
#endif
}

bool IsWalkableFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir() && !IsHiddenOrSystem(path);
}

QString BaseOf(const QString& folder, QChar separator) {
    QString trimmed = folder;
    while (trimmed.size() > 1 && trimmed.endsWith(separator) &&
           !trimmed.endsWith(QStringLiteral(":") + separator)) {
        trimmed.chop(1);
    }
    const qsizetype last = trimmed.lastIndexOf(separator);
    if (last < 0 || last == trimmed.size() - 1) {
        return trimmed;
    }
    // The parent keeps its separator where it is a root: "/", "D:\".
    const QString parent = trimmed.left(last);
    return parent.isEmpty() || parent.endsWith(QLatin1Char(':')) ? parent + separator : parent;
}

} // namespace AddFolder
