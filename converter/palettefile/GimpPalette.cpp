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
        if (const std::string why = addColourLine(text, true, lines.number(), out.entries);
            !why.empty()) {
            return failed(kind, why);
        }
    }
    return finished(std::move(out));
}

} // namespace nconv::palettefile
