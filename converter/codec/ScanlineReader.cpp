// Run-length decoding that never writes past the line it is given and never reads past the
// file, whatever the counts say.
#include "ScanlineReader.h"

#include <algorithm>

namespace nconv::detail {

ScanlineReader::ScanlineReader(std::span<const std::uint8_t> file, std::size_t start, bool raw)
    : m_file(file), m_position(start), m_raw(raw) {}

bool ScanlineReader::read(std::span<std::uint8_t> line) {
    const std::size_t size = m_file.size();
    if (m_raw) {
        if (size - m_position < line.size()) {
            return false;
        }
        std::copy_n(m_file.begin() + static_cast<std::ptrdiff_t>(m_position), line.size(),
                    line.begin());
        m_position += line.size();
        return true;
    }
    std::size_t filled = 0;
    while (filled < line.size()) {
        if (m_runLeft > 0) {
            const std::size_t take = std::min(m_runLeft, line.size() - filled);
            std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), take, m_runValue);
            filled += take;
            m_runLeft -= take;
            continue;
        }
        if (m_position >= size) {
            return false;
        }
        const std::uint8_t byte = m_file[m_position++];
        if ((byte & 0xC0) != 0xC0) {
            line[filled++] = byte;
            continue;
        }
        if (m_position >= size) {
            return false;
        }
        // A count of zero yields nothing; every pass still consumes input, so no loop can spin.
        m_runLeft = byte & 0x3Fu;
        m_runValue = m_file[m_position++];
    }
    m_runCrossedLineEnd = m_runCrossedLineEnd || m_runLeft > 0;
    return true;
}

} // namespace nconv::detail
