// POSIX: arguments are already bytes the file system takes as they are.
#include "Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nconvert::platform {

std::vector<std::string> startProgram(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::FILE* createNewFile(const std::filesystem::path& path) {
    // Mode 0600: the file may hold a private picture and often sits in a shared folder.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int reason = errno;
        ::close(descriptor);
        ::unlink(path.c_str());
        errno = reason;
    }
    return file;
}

void giveCopyMode(std::FILE* file, const std::filesystem::path& source) {
    // The umask can only be read by setting it; the private one set meanwhile can only make a
    // file another thread creates in that moment more private, never more open.
    const mode_t umask = ::umask(077);
    ::umask(umask);
    const mode_t fresh = 0666 & ~umask;
    struct stat status {};
    // A source that cannot be looked at any more gives a private file.
    const mode_t shared = ::stat(source.c_str(), &status) == 0 ? (status.st_mode & 077) : 0;
    // A refusal leaves the file private: never more open than asked.
    ::fchmod(::fileno(file), fresh & (0600 | shared));
}

} // namespace nconvert::platform
