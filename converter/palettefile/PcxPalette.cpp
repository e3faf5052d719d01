// A PCX file's palette: the 256-colour block at the end of an 8-bit file, or the 16 entries of
// the header for the layouts of up to 16 colours. Only the header and the last bytes are read,
// so a large picture costs nothing to take a palette from.
#include "PaletteKinds.h"

#include "nconv/PcxLayout.h"

namespace nconv::palettefile {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kHeaderPaletteOffset = 16;
constexpr std::size_t kHeaderEntries = 16;
constexpr std::uint8_t kPaletteBlockMarker = 0x0C;

PcxLayout layoutOf(const FileView& file) {
    return {file.head[3], file.head[65]};
}

} // namespace

bool looksLikePcx(const FileView& file) {
    return file.head.size() >= kHeaderBytes && file.head[0] == 0x0A && file.head[1] <= 5 &&
           isKnownLayout(layoutOf(file));
}

PaletteFile readPcxPalette(const FileView& file) {
    const PcxLayout layout = layoutOf(file);
    PaletteFile out;
    out.kind = "PCX file";
    if (layout.isTrueColour()) {
        return failed(out.kind, "a true-colour PCX file has no palette");
    }
    if (layout.paletteSize() <= kHeaderEntries) {
        for (std::size_t i = 0; i < kHeaderEntries; ++i) {
            const std::size_t at = kHeaderPaletteOffset + i * 3;
            out.entries.push_back({file.head[at], file.head[at + 1], file.head[at + 2]});
        }
        return finished(std::move(out));
    }
    if (file.size < kHeaderBytes + kTailBytes || file.tail.size() != kTailBytes ||
        file.tail[0] != kPaletteBlockMarker) {
        return failed(out.kind, "an 8-bit PCX file without the 256-colour palette at its end");
    }
    for (std::size_t i = 0; i < kMaxPaletteEntries; ++i) {
        out.entries.push_back({file.tail[1 + i * 3], file.tail[2 + i * 3], file.tail[3 + i * 3]});
    }
    return finished(std::move(out));
}

} // namespace nconv::palettefile
