// The given palette's texts, its place in the settings store, and a look into its file through
// the converter's own palette reader, so the window counts the entries the converter will write.
#include "conversion/GivenPalette.h"

#include "nconv/ByteSource.h"
#include "nconv/PaletteFile.h"
#include "shell/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace Conversion {

namespace {

/// The palette file, read where the reader asks (its start and its end).
class PaletteSource final : public nconv::ByteSource {
public:
    // The size is taken once here, so later changes to the file's length are not seen.
    explicit PaletteSource(QFile& file)
        : m_file(file), m_size(static_cast<std::uint64_t>(file.size())) {}

    [[nodiscard]] std::uint64_t size() const override { return m_size; }

    // Returns the bytes read, or 0 on a failed seek, a read error or the end of the file.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        if (!m_file.seek(static_cast<qint64>(offset))) {
            return 0;
        }
        const qint64 got =
            m_file.read(reinterpret_cast<char*>(buffer.data()), static_cast<qint64>(buffer.size()));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

private:
    QFile& m_file;
    std::uint64_t m_size;
};

} // namespace

// Only ASCII digits are accepted after trimming, then only 0 to 255: " 12 " gives 12, while "-3",
// "+3", "1 2" and "300" give nothing. Blank text passes the digit loop but fails toInt, so it
// gives nothing too.
std::optional<int> parseIndex(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    // Digits only: toInt would take a sign.
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    const int value = trimmed.toInt(&ok);
    if (!ok || value < 0 || value > 255) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first dash only: "224-254" gives 224 to 254 and "7" gives 7 to 7, while "9-3"
// (first above last) and "1-2-3" ("2-3" is no index) give nothing.
std::optional<IndexRange> parseIndexRange(const QString& text) {
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const std::optional<int> first = parseIndex(dash < 0 ? text : text.left(dash));
    const std::optional<int> last = dash < 0 ? first : parseIndex(text.mid(dash + 1));
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    return IndexRange{*first, *last};
}

// Blank text is an empty list, not a failure; one bad part fails the whole text, so "0, 5," fails
// on its empty last part. Overlapping and repeated ranges are kept as given.
std::optional<std::vector<IndexRange>> parseIndexRanges(const QString& text) {
    std::vector<IndexRange> ranges;
    if (text.trimmed().isEmpty()) {
        return ranges;
    }
    for (const QString& part : text.split(QLatin1Char(','))) {
        const std::optional<IndexRange> range = parseIndexRange(part);
        if (!range) {
            return std::nullopt;
        }
        ranges.push_back(*range);
    }
    return ranges;
}

QString indexRangeText(const IndexRange& range) {
    return range.first == range.last ? QString::number(range.first)
                                     : QStringLiteral("%1-%2").arg(range.first).arg(range.last);
}

QString indexRangesText(const std::vector<IndexRange>& ranges) {
    QStringList parts;
    for (const IndexRange& range : ranges) {
        parts.append(indexRangeText(range));
    }
    // The parts are joined with ", ", and parseIndex trims the spaces again, so the text reads
    // back to the same ranges.
    return parts.join(QStringLiteral(", "));
}

// Needs exactly three comma-separated parts, each read by parseIndex: "255,0,255" gives {255, 0,
// 255}, while "1,2" or "1,2,3,4" give nothing.
std::optional<KeyColour> parseKeyColour(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    KeyColour key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::optional<int> value = parseIndex(parts.at(static_cast<qsizetype>(i)));
        if (!value) {
            return std::nullopt;
        }
        key[i] = *value;
    }
    return key;
}

QString keyColourText(const KeyColour& key) {
    return QStringLiteral("%1,%2,%3").arg(key[0]).arg(key[1]).arg(key[2]);
}

// Existence, plain file and open are checked in that order, each with its own error, before the
// converter's reader sees the file; transparent stays -1 unless the file names an index.
PaletteSummary readPaletteSummary(const QString& path) {
    PaletteSummary summary;
    const QFileInfo info(path);
    if (!info.exists()) {
        summary.error = QStringLiteral("no such file");
        return summary;
    }
    QFile file(path);
    if (!info.isFile()) {
        summary.error = QStringLiteral("not a file");
        return summary;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        summary.error = QStringLiteral("cannot be read");
        return summary;
    }
    PaletteSource source(file);
    const nconv::PaletteFile palette = nconv::readPaletteFile(source);
    if (!palette.ok()) {
        // The converter's own words, so the window and a failed row say the same.
        const std::string kind = palette.kind == "file" ? std::string() : palette.kind + ": ";
        // A kind of "file" gets no prefix, so the text is the reader's message alone; any other
        // kind reads as "kind: message".
        summary.error = QString::fromStdString(kind + palette.error);
        return summary;
    }
    summary.entries = static_cast<int>(palette.entries.size());
    if (palette.transparentIndex) {
        summary.transparent = *palette.transparentIndex;
    }
    return summary;
}

// Each stored value that fails to parse falls back on its own: bad reserved text gives no ranges,
// bad transparent text gives -1 and bad key text gives no key.
GivenPalette readGivenPalette(const Settings& settings) {
    GivenPalette palette;
    palette.file = settings.ReadSetting(kPaletteFileKey, QString());
    palette.reserved = parseIndexRanges(settings.ReadSetting(kReservedIndicesKey, QString()))
                           .value_or(std::vector<IndexRange>{});
    palette.transparent =
        parseIndex(settings.ReadSetting(kTransparentIndexKey, QString())).value_or(-1);
    palette.key = parseKeyColour(settings.ReadSetting(kKeyColourKey, QString()));
    return palette;
}

// The palette file key is left untouched. A transparent of -1 and a missing key are stored as "",
// which readGivenPalette reads back as -1 and no key.
void writePaletteIndices(Settings& settings, const GivenPalette& palette) {
    settings.WriteSetting(kReservedIndicesKey, indexRangesText(palette.reserved));
    settings.WriteSetting(kTransparentIndexKey, palette.transparent >= 0
                                                    ? QString::number(palette.transparent)
                                                    : QString());
    settings.WriteSetting(kKeyColourKey, palette.key ? keyColourText(*palette.key) : QString());
}

} // namespace Conversion
