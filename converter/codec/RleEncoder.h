// Run-length encoding of one PCX scanline.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nconv::detail {

/// The longest run one count byte can hold.
inline constexpr std::size_t kMaxRun = 63;

/// Appends the encoding of line to out. Runs never continue past the end of line, so a caller
/// that passes whole scanlines keeps every run inside its scanline, as all readers need.
void appendRleScanline(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> line);

} // namespace nconv::detail
