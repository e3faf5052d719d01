// Finding the runs of equal bytes in a buffer without a branch per byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nconv::detail {

/// Byte k of bytes at bits 8k..8k+7, whatever the machine's byte order.
[[nodiscard]] inline std::uint64_t loadLittleEndian(const std::uint8_t* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        // One plain load; compilers do not always see through the byte-wise form below.
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    } else {
        std::uint64_t word = 0;
        for (unsigned k = 0; k < 8; ++k) {
            word |= std::uint64_t{bytes[k]} << (8 * k);
        }
        return word;
    }
}

/// Bit k set where byte k of word is not zero.
[[nodiscard]] inline unsigned nonZeroByteMask(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t highBits = (((word & kLow7) + kLow7) | word) & ~kLow7;
    // Moves the bit at 8k + 7 to bit k of the top byte.
    return static_cast<unsigned>(((highBits >> 7) * 0x0102040810204080ull) >> 56);
}

/// Bit k set where byte k of word has both top bits set (0xC0 and above).
[[nodiscard]] inline unsigned highByteMask(std::uint64_t word) {
    const std::uint64_t highBits = word & (word << 1) & 0x8080808080808080ull;
    return static_cast<unsigned>(((highBits >> 7) * 0x0102040810204080ull) >> 56);
}

/// For the 64 bytes at bytes[0, 64): bit j of the result set where bytes[j] differs from
/// bytes[j - 1] (bytes[-1] must be readable).
[[nodiscard]] inline std::uint64_t runStartMask(const std::uint8_t* bytes) {
    std::uint64_t starts = 0;
    for (unsigned word = 0; word < 8; ++word) {
        const std::uint8_t* at = bytes + word * 8;
        const std::uint64_t differs = loadLittleEndian(at) ^ loadLittleEndian(at - 1);
        starts |= std::uint64_t{nonZeroByteMask(differs)} << (8 * word);
    }
    return starts;
}

/// Calls visit(value, length) for each maximal run of equal bytes in bytes[0, size), in order.
/// Run starts are found 64 bytes at a time as a bit mask, so the only branches that depend on
/// the data are one per run and one per 64 bytes, and short runs cost little.
template <typename Visit>
void forEachRun(const std::uint8_t* bytes, std::size_t size, Visit&& visit) {
    if (size == 0) {
        return;
    }
    std::size_t runStart = 0;
    // Position p starts a run when bytes[p] differs from bytes[p - 1].
    std::size_t base = 1;
    for (; base + 64 <= size; base += 64) {
        std::uint64_t starts = runStartMask(bytes + base);
        while (starts != 0) {
            const std::size_t start = base + static_cast<std::size_t>(std::countr_zero(starts));
            visit(bytes[runStart], start - runStart);
            runStart = start;
            starts &= starts - 1;
        }
    }
    for (; base < size; ++base) {
        if (bytes[base] != bytes[base - 1]) {
            visit(bytes[runStart], base - runStart);
            runStart = base;
        }
    }
    visit(bytes[runStart], size - runStart);
}

} // namespace nconv::detail
