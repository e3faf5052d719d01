// Temporary file in the target's folder (so the rename never crosses file systems), created
// exclusively so two converters never share one.
#include "AtomicFile.h"

#include "Platform.h"
#include "nconv/SiblingName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace nconvert {
namespace {

namespace fs = std::filesystem;

// Opens a fresh file that did not exist before; a taken name is never opened, only skipped.
std::FILE* createTemporary(const fs::path& target, fs::path& created) {
    std::random_device seed;
    std::mt19937_64 draw(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The application finds a stopped converter's file by its beginning, ".", the output's
        // name and "."; keep that (only a name near the longest a folder holds is cut short).
        fs::path candidate = nconv::siblingTemporaryName(target, ".nconvert-", draw() % 100000000);
        if (std::FILE* file = platform::createNewFile(candidate)) {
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

std::string writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                                const fs::path& modeSource) {
    fs::path temporary;
    std::FILE* file = createTemporary(path, temporary);
    if (file == nullptr) {
        return std::string("cannot create a file in the output folder (") + std::strerror(errno) +
               ")";
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool flushed = std::fflush(file) == 0;
    platform::giveCopyMode(file, modeSource);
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
