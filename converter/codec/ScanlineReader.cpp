// Run-length decoding that never writes past the line it is given and never reads past the
// file, whatever the counts say.
#include "ScanlineReader.h"

#include "ByteRuns.h"

#include <algorithm>
#include <bit>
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
    const std::size_t length = line.size();
    std::uint8_t* const out = line.data();
    const std::uint8_t* const in = m_file.data();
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
                const std::uint64_t pattern = 0x0101010101010101ull * runValue;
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
            const std::uint64_t word = loadLittleEndian(in + position);
            const std::uint64_t countBytes = word & (word << 1) & 0x8080808080808080ull;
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
        if (position >= size) {
            return finish(false);
        }
        // A count byte: its value follows. A count of zero yields nothing; every pass still
        // consumes input, so no loop can spin.
        const std::uint8_t byte = in[position++];
        if (position >= size) {
            return finish(false);
        }
        runLeft = byte & 0x3Fu;
        runValue = in[position++];
    }
    return finish(true);
}

} // namespace nconv::detail
