// The platform layer on Windows: a folder held open without sharing its deletion, and no quit
// signals (Windows asks a program to end by closing its windows, which Qt already delivers).
#include "shell/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <cstdio>
#include <io.h>
#include <utility>
#include <windows.h>

namespace Platform {

namespace {

long long openFolder(const QString& folder, DWORD access, DWORD sharing) {
    const QString native = QDir::toNativeSeparators(folder);
    HANDLE handle = ::CreateFileW(
        reinterpret_cast<LPCWSTR>(native.utf16()), access, sharing, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<long long>(handle);
}

} // namespace

FolderLock FolderLock::hold(const QString& folder) {
    // Open for listing, sharing everything but deletion: nobody can claim the folder meanwhile.
    return {openFolder(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE), folder};
}

FolderLock FolderLock::claimAbandoned(const QString& folder) {
    // Asking for deletion fails with a sharing violation while an owner holds the folder.
    return {openFolder(folder, DELETE | FILE_LIST_DIRECTORY,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE),
            folder};
}

// The held folder cannot be renamed or removed while its handle is open, so its path still
// names it; a reparse point in it is never taken for a plain file.
std::optional<QStringList> FolderLock::plainFileNames() const {
    if (!held()) {
        return std::nullopt;
    }
    QStringList names;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                               QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || entry.isSymbolicLink() || entry.isShortcut() || entry.isJunction()) {
            return std::nullopt;
        }
        names.append(entry.fileName());
    }
    return names;
}

std::optional<QByteArray> FolderLock::readPlainFile(const QString& name, qsizetype maxBytes) const {
    const QFileInfo entry(QDir(m_folder).filePath(name));
    if (!held() || !entry.isFile() || entry.isSymbolicLink() || entry.size() > maxBytes) {
        return std::nullopt;
    }
    QFile file(entry.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

bool FolderLock::writeNewFile(const QString& name, const QByteArray& bytes) const {
    if (!held()) {
        return false;
    }
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove();
        return false;
    }
    return true;
}

bool FolderLock::removeFile(const QString& name) const {
    return held() && QFile::remove(QDir(m_folder).filePath(name));
}

bool FolderLock::removeFolder() {
    // A held folder cannot be removed here; the name is checked again once it is let go.
    const QString folder = m_folder;
    const std::optional<QStringList> names = plainFileNames();
    release();
    return names && names->isEmpty() && QDir().rmdir(folder);
}

void FolderLock::release() {
    if (m_handle != kNone) {
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = kNone;
    }
}

QuitSignals::QuitSignals(std::function<void()> onQuit) : m_onQuit(std::move(onQuit)) {}

QuitSignals::~QuitSignals() = default;

QString makeSubfolders(const QString& folder, const QStringList& subfolders) {
    QString path = folder;
    for (const QString& name : subfolders) {
        path = path.endsWith(QLatin1Char('\\')) ? path + name : path + QLatin1Char('\\') + name;
        const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
        const bool made = ::CreateDirectoryW(wide.c_str(), nullptr) != 0;
        const DWORD reason = made ? 0 : ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return QStringLiteral("Cannot make the folder %1: error %2").arg(path).arg(reason);
        }
        // A junction or a symbolic link in a folder's place leads elsewhere.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return QStringLiteral("%1 is a link; nothing is saved through it.").arg(path);
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return QStringLiteral("%1 is not a folder; nothing is saved there.").arg(path);
        }
    }
    return QString();
}

bool standardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void ownProcessGroup(QProcess& /*process*/) {}

} // namespace Platform
