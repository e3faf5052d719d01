// GIMP palette text: "GIMP Palette", then optional "Name:" and "Columns:" lines, "#" comments,
// and one "R G B name" line per entry (the name is optional).
#include "PaletteKinds.h"
#include "TextLines.h"

namespace nconv::palettefile {

PaletteFile readGimpPalette(const FileView& file) {
    const std::string kind = "GIMP palette";
    if (!file.isWhole()) {
        return failed(kind, "too large for a palette file");
    }
    TextLines lines(file.head);
    std::string_view line;
    lines.next(line); // the "GIMP Palette" that identified it
    PaletteFile out;
    out.kind = kind;
    while (lines.next(line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.starts_with('#') || text.starts_with("Name:") ||
            text.starts_with("Columns:")) {
            continue;
        }
        Rgb colour;
        if (!readColourLine(text, colour, true)) {
            return failed(kind, onLine(lines.number(), "not three numbers from 0 to 255"));
        }
        if (out.entries.size() == kMaxPaletteEntries) {
            return failed(kind, "more than 256 entries");
        }
        out.entries.push_back(colour);
    }
    return finished(std::move(out));
}

} // namespace nconv::palettefile
