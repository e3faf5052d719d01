// Temporary file in the target's folder (so the rename never crosses file systems), created
// exclusively so two converters never share one.
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace nconvert {
namespace {

namespace fs = std::filesystem;

// A fresh file that did not exist before, readable by the user alone: it holds a copy of the user's
// picture, and in a shared folder others could open it while it is being written.
std::FILE* createExclusive(const fs::path& path) {
#ifdef _WIN32
    return std::fopen(path.string().c_str(), "wbx"); // the folder's access list guards it
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int openErrno = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = openErrno;
    }
    return file;
#endif
}

std::FILE* createTemporary(const fs::path& target, fs::path& created) {
    std::random_device seed;
    std::mt19937_64 draw(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = target;
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the chained form.
        // The application finds a stopped converter's file by its beginning, ".", the output's
        // name and "."; keep that.
        std::string name = ".";
        name += target.filename().string();
        name += ".nconvert-";
        name += std::to_string(draw() % 100000000);
        name += ".tmp";
        candidate.replace_filename(name);
        if (std::FILE* file = createExclusive(candidate)) {
            created = std::move(candidate);
            return file;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

std::string writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
    fs::path temporary;
    std::FILE* file = createTemporary(path, temporary);
    if (file == nullptr) {
        return std::string("cannot create a file in the output folder (") + std::strerror(errno) +
               ")";
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (!written || !flushed || !closed) {
        fs::remove(temporary, error);
        return std::string("cannot write the output file (") +
               std::strerror(written ? errno : writeErrno) + ")";
    }
    fs::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return "cannot move the finished file into place (" + error.message() + ")";
    }
    return {};
}

} // namespace nconvert
