// Run-length encoding of one PCX scanline, and its size without writing it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace nconv::detail {

/// The longest run one count byte can hold.
inline constexpr std::size_t kMaxRun = 63;

/// How many bytes at the start of bytes[0, size) equal bytes[0] (size > 0).
[[nodiscard]] inline std::size_t sameByteRun(const std::uint8_t* bytes, std::size_t size) {
    const std::uint8_t value = bytes[0];
    // Short runs byte by byte, where branch prediction runs ahead; long ones eight bytes at a
    // time.
    constexpr std::size_t kShortRun = 8;
    const std::size_t shortEnd = size < kShortRun ? size : kShortRun;
    std::size_t length = 1;
    while (length < shortEnd && bytes[length] == value) {
        ++length;
    }
    if (length < shortEnd || length == size) {
        return length;
    }
    const std::uint64_t pattern = 0x0101010101010101ull * value;
    while (length + 8 <= size) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + length, sizeof word);
        const std::uint64_t differs = word ^ pattern;
        if (differs != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(differs)
                                                                       : std::countl_zero(differs);
            return length + static_cast<std::size_t>(bit / 8);
        }
        length += 8;
    }
    while (length < size && bytes[length] == value) {
        ++length;
    }
    return length;
}

/// Encoded size of `length` equal bytes: full runs of kMaxRun and one shorter run, where a lone
/// byte below 0xC0 stands for itself.
[[nodiscard]] constexpr std::size_t rleRunBytes(std::size_t length, std::uint8_t value) {
    const std::size_t rest = length % kMaxRun;
    const std::size_t restBytes = rest == 0 ? 0 : (rest == 1 && value < 0xC0 ? 1 : 2);
    return 2 * (length / kMaxRun) + restBytes;
}

/// Size of what appendRleScanline would append for line.
[[nodiscard]] std::size_t rleScanlineBytes(std::span<const std::uint8_t> line);

/// Appends the encoding of line to out. Runs never continue past the end of line, so a caller
/// that passes whole scanlines keeps every run inside its scanline, as all readers need.
void appendRleScanline(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> line);

} // namespace nconv::detail
