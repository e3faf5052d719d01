// Where the decoder reads a file from when the file is not held in memory whole: any offset, a
// part at a time, so that a large file costs no more memory than one part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace nconv {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    /// The file's size as known before reading. Bytes past it are never asked for.
    [[nodiscard]] virtual std::uint64_t size() const = 0;

    /// Copies bytes from offset on into the start of buffer and returns how many it copied: at
    /// least one while bytes are left before size(), possibly fewer than buffer holds. Zero
    /// means no more: the file ended (earlier than size() said, when someone cut it short),
    /// reading failed, or the caller was told to stop; the owner of the source knows which.
    virtual std::size_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
};

} // namespace nconv
