// Bare tables of 256 R, G, B triples. 768 bytes: 8-bit values, or 6-bit VGA values when no
// byte exceeds 63, since DOS-era palettes are stored as the VGA hardware took them. 772 bytes:
// 8-bit values, then a big-endian count of the entries in use and a transparent index (0xFFFF
// for none).
#include "PaletteKinds.h"

namespace nconv::palettefile {

namespace {

constexpr std::size_t kTableBytes = 768;
constexpr std::uint32_t kNoTransparentIndex = 0xFFFF;

std::uint32_t bigEndian16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (std::uint32_t{bytes[offset]} << 8) | bytes[offset + 1];
}

} // namespace

PaletteFile readColourTable(const FileView& file) {
    const std::span<const std::uint8_t> bytes = file.head;
    const bool sixBit =
        bytes.size() == kTableBytes &&
        std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t v) { return v <= 63; });
    PaletteFile out;
    out.kind = sixBit ? "6-bit VGA palette (768 bytes)"
                      : "colour table (" + std::to_string(bytes.size()) + " bytes)";
    std::size_t count = kMaxPaletteEntries;
    if (bytes.size() > kTableBytes) {
        count = bigEndian16(bytes, kTableBytes);
        if (count == 0 || count > kMaxPaletteEntries) {
            return failed(out.kind,
                          "it says " + std::to_string(count) + " entries; a palette has 1 to 256");
        }
        const std::uint32_t transparent = bigEndian16(bytes, kTableBytes + 2);
        if (transparent != kNoTransparentIndex) {
            if (transparent >= count) {
                return failed(out.kind, "its transparent index " + std::to_string(transparent) +
                                            " is not one of its " + std::to_string(count) +
                                            " entries");
            }
            out.transparentIndex = static_cast<std::uint8_t>(transparent);
        }
    }
    // The VGA's 6-bit levels spread over 0 to 255, so 63 becomes full white.
    const auto level = [sixBit](std::uint8_t v) {
        return sixBit ? static_cast<std::uint8_t>((v << 2) | (v >> 4)) : v;
    };
    for (std::size_t i = 0; i < count; ++i) {
        out.entries.push_back(
            {level(bytes[i * 3]), level(bytes[i * 3 + 1]), level(bytes[i * 3 + 2])});
    }
    return finished(std::move(out));
}

} // namespace nconv::palettefile
