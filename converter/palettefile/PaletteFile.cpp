// Tells the palette kinds apart by content: the text and RIFF kinds by their first words, BMP
// and PCX files by their headers, and the bare tables, which have no mark, by their size alone.
#include "PaletteKinds.h"

#include <vector>

namespace nconv {

namespace palettefile {

PaletteFile finished(PaletteFile palette) {
    if (palette.entries.empty()) {
        return failed(palette.kind, "it has no entries");
    }
    if (palette.entries.size() > kMaxPaletteEntries) {
        return failed(palette.kind, "it has " + std::to_string(palette.entries.size()) +
                                        " entries, at most 256 can be used");
    }
    return palette;
}

namespace {

PaletteFile readView(const FileView& file) {
    if (file.startsWith("JASC-PAL") || file.startsWith("\xEF\xBB\xBFJASC-PAL")) {
        return readJascPalette(file);
    }
    if (file.startsWith("GIMP Palette") || file.startsWith("\xEF\xBB\xBFGIMP Palette")) {
        return readGimpPalette(file);
    }
    if (file.startsWith("RIFF") && file.startsWith("PAL ", 8)) {
        return readRiffPalette(file);
    }
    // A BMP header is checked before the bare tables: its mark and header size together are
    // no plausible run of colours.
    if (looksLikeBmp(file)) {
        return readBmpPalette(file);
    }
    if (file.size == 768 || file.size == 772) {
        return readColourTable(file);
    }
    if (looksLikePcx(file)) {
        return readPcxPalette(file);
    }
    if (file.size == 0) {
        return failed("file", "it is empty");
    }
    return failed("file", "not a palette file of a known kind (JASC-PAL, GIMP, RIFF, a 768- or "
                          "772-byte colour table, PCX or BMP)");
}

} // namespace
} // namespace palettefile

PaletteFile readPaletteFile(std::span<const std::uint8_t> file) {
    palettefile::FileView view;
    view.size = file.size();
    view.head = file.first(std::min(file.size(), palettefile::kHeadBytes));
    view.tail = file.last(std::min(file.size(), palettefile::kTailBytes));
    return palettefile::readView(view);
}

PaletteFile readPaletteFile(ByteSource& file) {
    const std::uint64_t size = file.size();
    std::vector<std::uint8_t> head(std::min<std::uint64_t>(size, palettefile::kHeadBytes));
    std::vector<std::uint8_t> tail(std::min<std::uint64_t>(size, palettefile::kTailBytes));
    const auto fill = [&file](std::uint64_t offset, std::span<std::uint8_t> buffer) {
        for (std::size_t done = 0; done < buffer.size();) {
            const std::size_t got = file.read(offset + done, buffer.subspan(done));
            if (got == 0) {
                return false;
            }
            done += got;
        }
        return true;
    };
    if (!fill(0, head) || !fill(size - tail.size(), tail)) {
        return palettefile::failed("file", "it cannot be read to its end");
    }
    palettefile::FileView view;
    view.size = size;
    view.head = head;
    view.tail = tail;
    return palettefile::readView(view);
}

} // namespace nconv
