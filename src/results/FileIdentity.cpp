// File identities from stat on POSIX systems and from the file index on Windows.
#include "results/FileIdentity.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace Results {

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path, LinkAtPath link) {
#ifdef _WIN32
    // No access asked for: the identity can be read even of a file another program holds.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS |
                        (link == LinkAtPath::Own ? FILE_FLAG_OPEN_REPARSE_POINT : DWORD{0});
    HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    ::CloseHandle(handle);
    if (!known) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) |
                            information.nFileIndexLow};
#else
    struct stat status {};
    const int result =
        link == LinkAtPath::Own ? ::lstat(path.c_str(), &status) : ::stat(path.c_str(), &status);
    if (result != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
#endif
}

} // namespace Results
