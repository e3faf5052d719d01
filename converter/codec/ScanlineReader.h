// Reads decoded scanlines from PCX pixel data, raw or run-length encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace nconv::detail {

class ScanlineReader {
public:
    ScanlineReader(std::span<const std::uint8_t> file, std::size_t start, bool raw);

    /// Fills line completely; false when the data ends first. A run longer than what is left
    /// of a line carries on into the next one, as the format's own sample reader does.
    [[nodiscard]] bool read(std::span<std::uint8_t> line);

    /// Offset of the first byte not consumed yet.
    [[nodiscard]] std::size_t position() const { return m_position; }

    /// True once a run has gone on past the end of a line read so far.
    [[nodiscard]] bool runCrossedLineEnd() const { return m_runCrossedLineEnd; }

private:
    std::span<const std::uint8_t> m_file;
    std::size_t m_position;
    bool m_raw;
    std::size_t m_runLeft = 0;
    std::uint8_t m_runValue = 0;
    bool m_runCrossedLineEnd = false;
};

} // namespace nconv::detail
