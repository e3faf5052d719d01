// Whether a scratch file is the converter's own result: a plain file of this user with no second
// name, looked at without following a link, and later still the very file that was looked at.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace Conversion {

struct ScratchFile {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    qint64 size = 0;
    [[nodiscard]] bool sameFile(const ScratchFile& other) const {
        return device == other.device && file == other.file;
    }
};

/// Opens path for reading without following a link at it, when it is a plain file of this user
/// with no other name; the open handle (a C runtime file descriptor), or -1. found, when given,
/// receives the file's identity and size as the open handle sees them.
[[nodiscard]] int openOwnScratchFile(const QString& path, ScratchFile* found);

/// Closes a handle openOwnScratchFile gave.
void closeScratchHandle(int handle);

/// What openOwnScratchFile finds at path, without keeping it open; nothing when it refuses path.
[[nodiscard]] std::optional<ScratchFile> ownScratchFile(const QString& path);

} // namespace Conversion
