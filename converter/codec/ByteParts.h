// The bytes of a file as the decoder sees them: either a whole file already in memory, or parts
// read from a ByteSource into one buffer of fixed size.
#pragma once

#include "nconv/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nconv::detail {

/// What a file read in parts keeps in memory at once.
inline constexpr std::size_t kPartBytes = std::size_t{256} << 10;

class ByteParts {
public:
    explicit ByteParts(std::span<const std::uint8_t> whole) : m_whole(whole) {}
    ByteParts(ByteSource& source, std::size_t partBytes)
        : m_source(&source), m_size(source.size()), m_partBytes(partBytes) {}

    [[nodiscard]] std::size_t size() const { return m_source != nullptr ? m_size : m_whole.size(); }

    /// The bytes from offset on that are in memory once one more part has been read: more than
    /// the caller had in view from offset on, unless the file ends there. Spans given out
    /// earlier are no longer valid. Ask only after consuming all but a few bytes in view.
    [[nodiscard]] std::span<const std::uint8_t> more(std::size_t offset);

    /// Fills out with the bytes at offset; false when the file ends first.
    [[nodiscard]] bool copy(std::size_t offset, std::span<std::uint8_t> out);

private:
    std::span<const std::uint8_t> m_whole;
    ByteSource* m_source = nullptr;
    std::size_t m_size = 0;
    std::size_t m_partBytes = 0;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_start = 0;  ///< file offset of m_buffer[0]
    std::size_t m_length = 0; ///< bytes of m_buffer that hold file bytes
};

} // namespace nconv::detail
