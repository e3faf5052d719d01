// Run-length decoding that never writes past the line it is given and never reads past the
// file, whatever the counts say; the next part is read only where the one in view runs out.
#include "ScanlineReader.h"

#include "ByteRuns.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nconv::detail {

ScanlineReader::ScanlineReader(ByteParts& file, std::size_t start, bool raw)
    : m_parts(file), m_part(file.more(start)), m_base(start), m_raw(raw) {}

bool ScanlineReader::nextPart(std::size_t& position) {
    const std::size_t left = m_part.size() - position;
    const std::size_t offset = m_base + position;
    m_part = m_parts.more(offset);
    m_base = offset;
    position = 0;
    return m_part.size() > left;
}

bool ScanlineReader::read(std::span<std::uint8_t> line) {
    if (m_raw) {
        for (std::size_t filled = 0; filled < line.size();) {
            if (m_position == m_part.size() && !nextPart(m_position)) {
                return false;
            }
            const std::size_t take = std::min(line.size() - filled, m_part.size() - m_position);
            std::copy_n(m_part.data() + m_position, take, line.data() + filled);
            m_position += take;
            filled += take;
        }
        return true;
    }
    const std::size_t length = line.size();
    std::uint8_t* const out = line.data();
    const std::uint8_t* in = m_part.data();
    std::size_t size = m_part.size();
    // Locals rather than members inside the loop, so the compiler keeps them in registers.
    std::size_t filled = 0;
    std::size_t position = m_position;
    std::size_t runLeft = m_runLeft;
    std::uint8_t runValue = m_runValue;
    const auto finish = [&](bool complete) {
        m_position = position;
        m_runLeft = runLeft;
        m_runValue = runValue;
        m_runCrossedLineEnd = m_runCrossedLineEnd || (complete && runLeft > 0);
        return complete;
    };
    while (filled < length) {
        if (runLeft > 0) {
            const std::size_t take = std::min(runLeft, length - filled);
            // A short run as one 8-byte store when the line has room; the bytes past it are
            // overwritten by what follows.
            if (take <= 8 && length - filled >= 8) {
                const std::size_t pattern = 0x0101010101010101ull * runValue;
                std::memcpy(out + filled, &pattern, sizeof pattern);
            } else {
                std::memset(out + filled, runValue, take);
            }
            filled += take;
            runLeft -= take;
            continue;
        }
        // Photographs are mostly single bytes that stand for themselves: copy those eight at a
        // time up to the first count byte (both top bits set).
        const std::size_t available = position < size ? size - position : 0;
        const std::size_t literalEnd = position + std::min(length - filled, available);
        bool countByteSeen = false;
        while (position + 8 <= literalEnd) {
            std::memcpy(out + filled, in + position, 8);
            const std::size_t word = loadLittleEndian(in + position);
            const std::size_t countBytes = word & (word << 1) & 0x8080808080808080ull;
            if (countBytes != 0) {
                const auto literals = static_cast<std::size_t>(std::countr_zero(countBytes) / 8);
                position += literals;
                filled += literals;
                countByteSeen = true;
                break;
            }
            position += 8;
            filled += 8;
        }
        if (!countByteSeen) {
            while (position < literalEnd && (in[position] & 0xC0) != 0xC0) {
                out[filled++] = in[position++];
            }
        }
        if (filled == length) {
            break;
        }
        // Here the part in view is used up or a count byte comes next, whose value may lie in
        // the next part.
        if (size - position < 2) {
            if (!nextPart(position)) {
                return finish(false);
            }
            in = m_part.data();
            size = m_part.size();
            continue;
        }
        // A count byte and its value. A count of zero yields nothing; every pass still consumes
        // input, so no loop can spin.
        runLeft = in[position] & 0x3Fu;
        runValue = in[position + 1];
        position += 2;
    }
    return finish(true);
}

} // namespace nconv::detail
