// The Main module's routines: shared path and file helpers. (The program starts in main.cpp.)
#include "shell/Main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Main {

QChar Separator() {
    return QDir::separator();
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    // A path must both exist and give a valid modification time; the empty path is turned down
    // without asking the file system.
    return info.exists() && info.lastModified().isValid();
}

bool IsPlainFile(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

QString FileNameFromPath(const QString& path, QChar separator) {
    const qsizetype last = path.lastIndexOf(separator);
    // With "\" as separator, "C:\a\b.pcx" gives lastIndexOf 4 and mid(5) gives "b.pcx". For
    // "C:\a\", mid past the end gives "".
    return last < 0 ? path : path.mid(last + 1);
}

QString JoinPath(const QString& folder, const QString& name, QChar separator) {
    // A folder that already ends in the separator, such as "C:\", gets no second one, giving
    // "C:\x". An empty folder gives "\x".
    if (folder.endsWith(separator)) {
        return folder + name;
    }
    return folder + separator + name;
}

QString RepairDoubledRoot(const QString& path, QChar separator) {
    if (separator == QLatin1Char('\\')) {
        QString repaired = path;
        // On Windows every ":\\" in the path is shortened, not only the first.
        return repaired.replace(QStringLiteral(":\\\\"), QStringLiteral(":\\"));
    }
    const QString doubled = QString(separator) + separator;
    if (path.startsWith(doubled)) {
        // Only one leading separator is dropped, so "///x" becomes "//x".
        return path.mid(1);
    }
    return path;
}

void DeleteFileQuietly(const QString& path) {
    // The bool that QFile::remove returns is deliberately discarded.
    QFile::remove(path);
}

void ProcessEvents() {
    QCoreApplication::processEvents();
}

} // namespace Main
