// Scratch files looked at through an open handle, so what is checked is what is read.
#include "conversion/ScratchFileCheck.h"

#include <QFile>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Conversion {

// found is written only when a descriptor is returned.
int openOwnScratchFile(const QString& path, ScratchFile* found) {
    if (path.isEmpty()) {
        return -1;
    }
#ifdef _WIN32
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the attribute
    // check below sees the link and refuses it.
    HANDLE handle =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, FILE_SHARE_READ,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(handle, &information) == 0 ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        information.nNumberOfLinks != 1) {
        ::CloseHandle(handle);
        return -1;
    }
    // On success the descriptor owns the handle, and closeScratchHandle closes both; on failure
    // the handle is still separate and must be closed here.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return -1;
    }
    if (found != nullptr) {
        *found = {information.dwVolumeSerialNumber,
                  (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
                  static_cast<qint64>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                      information.nFileSizeLow)};
    }
    return fd;
#else
    // O_NONBLOCK: a pipe planted under the name must not hang the window.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of any program started later.
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    // fstat checks the opened file, not the name: it must be a regular file, owned by the
    // effective user, with exactly one link.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    if (found != nullptr) {
        *found = {static_cast<std::uint64_t>(status.st_dev),
                  static_cast<std::uint64_t>(status.st_ino), static_cast<qint64>(status.st_size)};
    }
    return fd;
#endif
}

void closeScratchHandle(int handle) {
#ifdef _WIN32
    ::_close(handle);
#else
    ::close(handle);
#endif
}

std::optional<ScratchFile> ownScratchFile(const QString& path) {
    ScratchFile found;
    const int fd = openOwnScratchFile(path, &found);
    if (fd < 0) {
        return std::nullopt;
    }
    // The identity is kept and the handle closed, so a later openOwnScratchFile can compare what
    // it finds against it with sameFile.
    closeScratchHandle(fd);
    return found;
}

} // namespace Conversion
