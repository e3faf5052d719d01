// Run-length encoding of one PCX scanline, and its size without writing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nconv::detail {

/// The longest run one count byte can hold.
inline constexpr std::size_t kMaxRun = 63;

/// Encoded size of `length` equal bytes: full runs of kMaxRun and one shorter run, where a lone
/// byte below 0xC0 stands for itself.
[[nodiscard]] constexpr std::size_t rleRunBytes(std::size_t length, std::uint8_t value) {
    if (length < kMaxRun) {
        // Arithmetic rather than a choice: lone and repeated bytes alternate unpredictably.
        return 2 - (static_cast<std::size_t>(length == 1) & static_cast<std::size_t>(value < 0xC0));
    }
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
