// Run-length decoding that never writes past the line it is given and never reads past the
// file, whatever the counts say.
#include "ScanlineReader.h"

#include <algorithm>
#include <cstring>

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
    const std::size_t length = line.size();
    std::uint8_t* const out = line.data();
    const std::uint8_t* const in = m_file.data();
    while (filled < length) {
        if (m_runLeft > 0) {
            const std::size_t take = std::min(m_runLeft, length - filled);
            std::fill_n(out + filled, take, m_runValue);
            filled += take;
            m_runLeft -= take;
            continue;
        }
        // Photographs are mostly single bytes that stand for themselves: copy those in a tight
        // loop and leave the loop only for a run.
        const std::size_t available = m_position < size ? size - m_position : 0;
        const std::size_t literalEnd = m_position + std::min(length - filled, available);
        std::size_t position = m_position;
        // Eight bytes at a time while none of them has both top bits set (a count byte).
        while (position + 8 <= literalEnd) {
            std::uint64_t word = 0;
            std::memcpy(&word, in + position, sizeof word);
            if ((word & (word << 1) & 0x8080808080808080ull) != 0) {
                break;
            }
            std::memcpy(out + filled, &word, sizeof word);
            position += 8;
            filled += 8;
        }
        while (position < literalEnd && (in[position] & 0xC0) != 0xC0) {
            out[filled++] = in[position++];
        }
        m_position = position;
        if (filled == length) {
            break;
        }
        if (m_position >= size) {
            return false;
        }
        // A count byte: its value follows. A count of zero yields nothing; every pass still
        // consumes input, so no loop can spin.
        const std::uint8_t byte = in[m_position++];
        if (m_position >= size) {
            return false;
        }
        m_runLeft = byte & 0x3Fu;
        m_runValue = in[m_position++];
    }
    m_runCrossedLineEnd = m_runCrossedLineEnd || m_runLeft > 0;
    return true;
}

} // namespace nconv::detail
