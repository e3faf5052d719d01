// Leftovers are found and removed through the folder's own handle, and each is locked and
// checked by identity just before it goes, so a file that a running save holds, or that was
// swapped in under the name, stays.
#include "results/StaleSaveFiles.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Results {

namespace {

bool hasSaveMark(const std::string& name) {
    const std::size_t mark = name.rfind(kSaveMark);
    const std::string ending = ".tmp";
    if (name.empty() || name.front() != '.' || mark == std::string::npos || mark == 0 ||
        name.size() < ending.size() ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0) {
        return false;
    }
    const std::size_t digitsFrom = mark + kSaveMark.size();
    const std::size_t digitsTo = name.size() - ending.size();
    if (digitsTo <= digitsFrom || digitsTo - digitsFrom > 8) {
        return false;
    }
    for (std::size_t i = digitsFrom; i < digitsTo; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

int removeStaleSaveFiles(const std::filesystem::path& folder) {
#ifdef _WIN32
    // An open file cannot be removed here, so a running save's file stays by itself.
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (hasSaveMark(name) && entry.is_regular_file(error) && !entry.is_symlink(error) &&
            std::filesystem::remove(entry.path(), error)) {
            ++removed;
        }
    }
    return removed;
#else
    if (folder.empty()) {
        return 0;
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        return 0;
    }
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (listing == nullptr) {
        if (listingFd >= 0) {
            ::close(listingFd);
        }
        ::close(folderFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!hasSaveMark(name)) {
            continue;
        }
        const int fd =
            ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            opened.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
            ::unlinkat(folderFd, name.c_str(), 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(listing);
    ::close(folderFd);
    return removed;
#endif
}

} // namespace Results
