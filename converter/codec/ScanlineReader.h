// Reads decoded scanlines from PCX pixel data, raw or run-length encoded, from a whole file in
// memory or a part at a time.
#pragma once

#include "ByteParts.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace nconv::detail {

class ScanlineReader {
public:
    ScanlineReader(ByteParts& file, std::size_t start, bool raw);

    /// Fills line completely; false when the data ends first. A run longer than what is left
    /// of a line carries on into the next one, as the format's own sample reader does.
    [[nodiscard]] bool read(std::span<std::uint8_t> line);

    /// Offset in the file of the first byte not consumed yet.
    [[nodiscard]] std::size_t position() const { return m_base + m_position; }

    /// True once a run has gone on past the end of a line read so far.
    [[nodiscard]] bool runCrossedLineEnd() const { return m_runCrossedLineEnd; }

private:
    /// Brings the bytes after the part in view into view, keeping those from position on;
    /// position then counts from the new part. False when the file has no more.
    bool nextPart(std::size_t& position);

    ByteParts& m_parts;
    std::span<const std::uint8_t> m_part;
    std::size_t m_base;
    std::size_t m_position = 0;
    bool m_raw;
    std::size_t m_runLeft = 0;
    std::uint8_t m_runValue = 0;
    bool m_runCrossedLineEnd = false;
};

} // namespace nconv::detail
