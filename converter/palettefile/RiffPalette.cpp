// RIFF palette: "RIFF", a size, "PAL ", then chunks; the "data" chunk holds a version, an entry
// count and R, G, B, flags for each entry. Other chunks are passed over.
#include "PaletteKinds.h"

namespace nconv::palettefile {

PaletteFile readRiffPalette(const FileView& file) {
    const std::string kind = "RIFF palette";
    if (!file.isWhole()) {
        return failed(kind, "too large for a palette file");
    }
    const std::span<const std::uint8_t> bytes = file.head;
    // The chunks end where the RIFF header says, or earlier where the file does.
    const std::size_t end =
        std::min<std::size_t>(bytes.size(), std::size_t{littleEndian(bytes, 4, 4)} + 8);
    std::size_t at = 12;
    while (at + 8 <= end) {
        const std::size_t size = littleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > end - body) {
            return failed(kind, "a chunk runs past the end of the file");
        }
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), "data")) {
            if (size < 4) {
                return failed(kind, "the data chunk is too short");
            }
            const std::size_t count = littleEndian(bytes, body + 2, 2);
            if (count > kMaxPaletteEntries) {
                return failed(kind, "it says " + std::to_string(count) + " entries, at most " +
                                        "256 can be used");
            }
            if (4 + count * 4 > size) {
                return failed(kind, "the data chunk is shorter than its " + std::to_string(count) +
                                        " entries");
            }
            PaletteFile out;
            out.kind = kind;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t entry = body + 4 + i * 4;
                out.entries.push_back({bytes[entry], bytes[entry + 1], bytes[entry + 2]});
            }
            return finished(std::move(out));
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    return failed(kind, "it has no data chunk");
}

} // namespace nconv::palettefile
