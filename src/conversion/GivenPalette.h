// A palette given in a file, written as it is instead of one the converter invents, with the
// indices no pixel may take; how the window keeps it and how its texts are read.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

class Settings;

namespace Conversion {

inline const QString kPaletteFileKey = QStringLiteral("Palette file");
inline const QString kReservedIndicesKey = QStringLiteral("Reserved indices");
inline const QString kTransparentIndexKey = QStringLiteral("Transparent index");
inline const QString kKeyColourKey = QStringLiteral("Key colour");

/// Palette indices first to last, both 0 to 255.
struct IndexRange {
    int first = 0;
    int last = 0;
    bool operator==(const IndexRange&) const = default;
};

using KeyColour = std::array<int, 3>;

struct GivenPalette {
    /// The palette file ("-palette"); "" when the converter picks the colours itself.
    QString file;
    /// Indices no pixel takes ("-reserve A-B", one per range).
    std::vector<IndexRange> reserved;
    /// The index for what is transparent ("-transparent I"); -1 for none.
    int transparent = -1;
    /// Pixels of exactly this colour take the transparent index ("-key R,G,B").
    std::optional<KeyColour> key;

    [[nodiscard]] bool given() const { return !file.isEmpty(); }
    bool operator==(const GivenPalette&) const = default;
};

/// "A" or "A-B" with 0 <= A <= B <= 255, spaces around the numbers allowed.
[[nodiscard]] std::optional<IndexRange> parseIndexRange(const QString& text);
/// Ranges separated by commas ("224-254, 0"); "" is no range at all.
[[nodiscard]] std::optional<std::vector<IndexRange>> parseIndexRanges(const QString& text);
/// "A" for a single index, "A-B" otherwise.
[[nodiscard]] QString indexRangeText(const IndexRange& range);
/// The ranges as parseIndexRanges reads them back.
[[nodiscard]] QString indexRangesText(const std::vector<IndexRange>& ranges);
/// One index from 0 to 255.
[[nodiscard]] std::optional<int> parseIndex(const QString& text);
/// "R,G,B", three numbers from 0 to 255.
[[nodiscard]] std::optional<KeyColour> parseKeyColour(const QString& text);
[[nodiscard]] QString keyColourText(const KeyColour& key);

/// What a palette file holds, read as the converter reads it.
struct PaletteSummary {
    /// 1 to 256 when the file was read.
    int entries = 0;
    /// The transparent index the file itself names (a 772-byte colour table); -1 for none.
    int transparent = -1;
    /// Why the file gives no palette, one line ("no such file", "JASC-PAL palette: ..."); "" when
    /// it was read.
    QString error;
    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};
[[nodiscard]] PaletteSummary readPaletteSummary(const QString& path);

/// The palette the settings store keeps for the colour list's palette entry, with the Options
/// window's indices; a stored value that does not read counts as none.
[[nodiscard]] GivenPalette readGivenPalette(const Settings& settings);
/// Stores the reserved, transparent and key choices; the file is stored when it is picked.
void writePaletteIndices(Settings& settings, const GivenPalette& palette);

} // namespace Conversion
