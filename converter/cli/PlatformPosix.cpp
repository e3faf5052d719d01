// POSIX: arguments are already bytes the file system takes as they are.
#include "Platform.h"

#include <cerrno>
#include <fcntl.h>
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

} // namespace nconvert::platform
