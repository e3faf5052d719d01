// JASC-PAL text: "JASC-PAL", "0100", an entry count, then one "R G B" line per entry. The
// entry lines decide; a count that disagrees is only reported, since hand-edited files often
// forget to update it.
#include "PaletteKinds.h"
#include "TextLines.h"

#include <charconv>

namespace nconv::palettefile {

PaletteFile readJascPalette(const FileView& file) {
    const std::string kind = "JASC-PAL palette";
    if (!file.isWhole()) {
        return failed(kind, "too large for a palette file");
    }
    TextLines lines(file.head);
    std::string_view line;
    lines.next(line); // the "JASC-PAL" that identified it
    if (!lines.next(line) || trimmed(line) != "0100") {
        return failed(kind, onLine(2, "version is not 0100"));
    }
    std::size_t declared = 0;
    const std::string_view countText = lines.next(line) ? trimmed(line) : std::string_view{};
    const auto [stop, error] =
        std::from_chars(countText.data(), countText.data() + countText.size(), declared);
    if (countText.empty() || error != std::errc() || stop != countText.data() + countText.size()) {
        return failed(kind, onLine(3, "the entry count is not a number"));
    }
    PaletteFile out;
    out.kind = kind;
    while (lines.next(line)) {
        if (trimmed(line).empty()) {
            continue;
        }
        if (const std::string why = addColourLine(line, false, lines.number(), out.entries);
            !why.empty()) {
            return failed(kind, why);
        }
    }
    if (declared != out.entries.size()) {
        out.warning = "the count line says " + std::to_string(declared) + " entries, but " +
                      std::to_string(out.entries.size()) + " follow; all of them are used";
    }
    return finished(std::move(out));
}

} // namespace nconv::palettefile
