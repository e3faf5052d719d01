// One buffer, refilled from the source as the decoder moves on; the few unconsumed bytes at its
// end move to its start, so a count byte and its value may straddle two parts.
#include "ByteParts.h"

#include <algorithm>
#include <cstring>

namespace nconv::detail {

std::span<const std::uint8_t> ByteParts::more(std::size_t offset) {
    if (m_source == nullptr) {
        return offset < m_whole.size() ? m_whole.subspan(offset) : std::span<const std::uint8_t>();
    }
    if (m_buffer.empty()) {
        m_buffer.resize(m_partBytes);
    }
    if (offset < m_start || offset > m_start + m_length) {
        m_start = offset;
        m_length = 0;
    } else {
        const std::size_t kept = m_start + m_length - offset;
        std::memmove(m_buffer.data(), m_buffer.data() + (m_length - kept), kept);
        m_start = offset;
        m_length = kept;
    }
    // Never past the size the file had when reading began, so that a file growing meanwhile
    // reads as the whole-file decoder would have read it.
    const std::size_t end = m_start + m_length;
    if (end < m_size && m_length < m_buffer.size()) {
        const std::size_t room = std::min(m_buffer.size() - m_length, m_size - end);
        const std::size_t got = m_source->read(end, std::span(m_buffer).subspan(m_length, room));
        m_length += std::min(got, room);
    }
    return std::span<const std::uint8_t>(m_buffer).first(m_length);
}

bool ByteParts::copy(std::size_t offset, std::span<std::uint8_t> out) {
    if (offset > size() || size() - offset < out.size()) {
        return false;
    }
    if (m_source == nullptr) {
        std::copy_n(m_whole.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    }
    std::size_t filled = 0;
    while (filled < out.size()) {
        const std::size_t got = m_source->read(offset + filled, out.subspan(filled));
        if (got == 0) {
            return false;
        }
        filled += std::min(got, out.size() - filled);
    }
    return true;
}

} // namespace nconv::detail
