// The new file's name is drawn at random and created exclusively, so it never opens a file or
// link planted under that name, and two saves never share one.
#include "results/FileReplacement.h"

#include "nconv/SiblingName.h"
#include "results/StaleSaveFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Results {

namespace {

#ifndef _WIN32
/// Some file systems only report a full disk when the data is flushed; some cannot flush.
bool flushed(int handle) {
    return ::fsync(handle) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}
#endif

/// The number of a temporary name; seeded once per thread, as a save of thousands of copies draws
/// thousands of names.
std::uint64_t drawNumber() {
    thread_local std::mt19937_64 draw(std::random_device{}());
    return draw() % 100000000;
}

int createNew(const std::filesystem::path& path) {
#ifdef _WIN32
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
#endif
}

} // namespace

FileReplacement::FileReplacement(std::filesystem::path destination)
    : m_destination(std::move(destination)) {
    for (int attempt = 0; attempt < 100 && m_handle < 0; ++attempt) {
        m_temporary = nconv::siblingTemporaryName(m_destination, kSaveMark, drawNumber());
        m_handle = createNew(m_temporary);
        if (m_handle < 0 && errno != EEXIST) {
            break;
        }
    }
    if (m_handle < 0) {
        fail();
        m_temporary.clear();
        return;
    }
    lock();
}

FileReplacement::FileReplacement(std::filesystem::path destination,
                                 const std::filesystem::path& file, int handle)
    : m_destination(std::move(destination)) {
#ifdef _WIN32
    // A file open for reading cannot be renamed there; the bytes are written anew.
    (void)file;
    (void)handle;
    m_error = "not on this system";
#else
    struct stat opened {};
    // As private as a new file is made, before any name of it lies where others may look; a
    // file that cannot be made so is not taken.
    if (::fstat(handle, &opened) != 0 || ::fchmod(handle, 0600) != 0) {
        fail();
        return;
    }
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        m_temporary = nconv::siblingTemporaryName(m_destination, kSaveMark, drawNumber());
        // A second name, not a rename: a name taken meanwhile is refused rather than replaced,
        // and on any failure the file keeps the name it had.
        linked = ::link(file.c_str(), m_temporary.c_str()) == 0;
        if (!linked && errno != EEXIST) {
            break;
        }
    }
    if (!linked) {
        fail();
        m_temporary.clear();
        return;
    }
    // file may have come to name another file since handle was opened: only that one is taken.
    struct stat named {};
    if (::lstat(m_temporary.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
        m_error = "not the file that was checked";
        discard();
        return;
    }
    m_handle = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (m_handle < 0) {
        fail();
        discard();
        return;
    }
    m_taken = file;
    lock();
#endif
}

void FileReplacement::lock() {
#ifndef _WIN32
    // Held until the file is renamed or gone, by a handle of its own that outlives the writing
    // one: a clean-up of stale files never takes a file a running save still needs.
    if (::flock(m_handle, LOCK_EX | LOCK_NB) == 0) {
        m_lockHandle = ::fcntl(m_handle, F_DUPFD_CLOEXEC, 0);
    }
#endif
}

void FileReplacement::dropFirstName() {
#ifndef _WIN32
    // Only while it still names the file that was moved: the folder it lies in is private, but
    // nothing else is ever removed.
    struct stat moved {};
    struct stat named {};
    if (!m_taken.empty() && ::lstat(m_destination.c_str(), &moved) == 0 &&
        ::lstat(m_taken.c_str(), &named) == 0 && named.st_dev == moved.st_dev &&
        named.st_ino == moved.st_ino) {
        ::unlink(m_taken.c_str());
    }
#endif
    m_taken.clear();
}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::fail() {
    m_error = std::strerror(errno);
}

void FileReplacement::discard() {
    if (m_handle >= 0) {
#ifdef _WIN32
        ::_close(m_handle);
#else
        ::close(m_handle);
#endif
        m_handle = -1;
    }
    if (!m_temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
        m_temporary.clear();
    }
    releaseLock();
}

bool FileReplacement::write(const char* data, std::size_t size) {
    while (size > 0) {
#ifdef _WIN32
        const int chunk = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
        const int written = ::_write(m_handle, data, static_cast<unsigned>(chunk));
#else
        const ssize_t written = ::write(m_handle, data, size);
#endif
        if (written <= 0) {
            // A full disk takes part of a write without a word; only the write of the rest
            // fails, and its reason is the one to give.
            if (written == 0) {
                errno = ENOSPC;
            }
            fail();
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileReplacement::commit(unsigned mode,
                             std::optional<std::filesystem::file_time_type> modified) {
    // Set on the new file under its own drawn name, which nothing else writes to.
    const auto keepTime = [&] {
        std::error_code error;
        if (modified) {
            std::filesystem::last_write_time(m_temporary, *modified, error);
        }
        if (error) {
            m_error = error.message();
        }
        return !error;
    };
#ifdef _WIN32
    (void)mode;
    const bool closed = ::_close(m_handle) == 0;
    m_handle = -1;
    if (!closed) {
        fail();
        return false;
    }
    if (!keepTime()) {
        return false;
    }
    if (::MoveFileExW(m_temporary.c_str(), m_destination.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        m_error = std::system_category().message(static_cast<int>(::GetLastError()));
        return false;
    }
#else
    // A file system without modes (FAT) refuses the change; the new file is then as private as
    // it was made, or as the file system shows every file.
    ::fchmod(m_handle, static_cast<mode_t>(mode));
    if (!keepTime()) {
        return false;
    }
    // An earlier copy at the name must not give way to one whose bytes never reached the disk,
    // so a replacement is flushed first. A new name risks nothing of the user's: its flush is
    // left to flushFolder, one for a whole save instead of one per file.
    struct stat existing {};
    const bool replacing = ::lstat(m_destination.c_str(), &existing) == 0;
    if (replacing && !flushed(m_handle)) {
        fail();
        return false;
    }
    const bool closed = ::close(m_handle) == 0;
    m_handle = -1;
    if (!closed || ::rename(m_temporary.c_str(), m_destination.c_str()) != 0) {
        fail();
        return false;
    }
#endif
    m_temporary.clear();
    releaseLock();
    dropFirstName();
    return true;
}

void FileReplacement::releaseLock() {
#ifndef _WIN32
    if (m_lockHandle >= 0) {
        ::close(m_lockHandle);
        m_lockHandle = -1;
    }
#endif
}

FolderFlush::FolderFlush(const std::filesystem::path& folder) {
#ifdef _WIN32
    (void)folder;
#else
    // Opened before the first write into the folder, so that a late write error of any file
    // written after it is still reported by the flush.
    m_handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

FolderFlush::~FolderFlush() {
#ifndef _WIN32
    if (m_handle >= 0) {
        ::close(m_handle);
    }
#endif
}

bool FolderFlush::flush() {
#ifdef _WIN32
    // Every replacement was moved into place with MOVEFILE_WRITE_THROUGH.
    return true;
#else
    if (m_handle < 0) {
        m_error = std::strerror(errno);
        return false;
    }
#ifdef __linux__
    // One flush of the whole file system costs about what one file's does; it also reports a
    // write that failed late (a full disk on a network or thin file system) after open above.
    if (::syncfs(m_handle) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    return true;
#else
    ::sync();
    if (!flushed(m_handle)) {
        m_error = std::strerror(errno);
        return false;
    }
    return true;
#endif
#endif
}

unsigned copyMode(const std::filesystem::path& source) {
#ifdef _WIN32
    (void)source;
    return 0;
#else
    // The umask can only be read by setting it; the private one set meanwhile can only make a
    // file another thread creates in that moment more private, never more open.
    const mode_t umask = ::umask(077);
    ::umask(umask);
    const mode_t fresh = 0666 & ~umask;
    struct stat status {};
    if (::stat(source.c_str(), &status) != 0) {
        return fresh & 0600;
    }
    return fresh & (0600 | (status.st_mode & 077));
#endif
}

} // namespace Results
