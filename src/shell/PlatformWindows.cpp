// The platform layer on Windows: a folder held open without sharing its deletion, and no quit
// signals (Windows asks a program to end by closing its windows, which Qt already delivers).
#include "shell/Platform.h"

#include <QDir>
#include <QSocketNotifier>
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
    return FolderLock(openFolder(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE));
}

FolderLock FolderLock::claimAbandoned(const QString& folder) {
    // Asking for deletion fails with a sharing violation while an owner holds the folder.
    return FolderLock(openFolder(folder, DELETE | FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
}

void FolderLock::release() {
    if (m_handle != kNone) {
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = kNone;
    }
}

QuitSignals::QuitSignals(std::function<void()> onQuit) : m_onQuit(std::move(onQuit)) {}

QuitSignals::~QuitSignals() = default;

} // namespace Platform
