// Fixed palettes: every file kind read back to the same entries, the mapping rules (ties,
// reserved and transparent indices, a source already on the palette) and nconvert -palette
// writing the palette byte for byte.
#include "nconv/FixedPalette.h"
#include "CodecTestSupport.h"
#include "nconv/PaletteFile.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace codectest;
using nconv::Rgb;

// The fixture palette: 2 and 4 are equal, 6 lies exactly between 7 and 8 and is reserved in
// the mapping cases, 19 is the magenta of a transparent key and 9 is next to it.
const std::vector<Rgb> kEntries = {
    {0, 0, 0},      {255, 255, 255}, {200, 0, 0},     {0, 180, 0},     {200, 0, 0},
    {0, 0, 200},    {128, 128, 128}, {120, 120, 120}, {136, 136, 136}, {230, 0, 230},
    {40, 80, 120},  {250, 200, 10},  {10, 60, 30},    {90, 30, 10},    {180, 180, 60},
    {60, 180, 180}, {20, 20, 60},    {240, 140, 160}, {70, 70, 70},    {255, 0, 255},
};
// With kTransparent, this is the index the mapping tests must keep pixels away from.
constexpr std::uint8_t kReserved = 6;
constexpr std::uint8_t kTransparent = 19;

// Fills entries up to size with (i, 255 - i, 77), so the added entries differ from one another.
std::vector<Rgb> padded(std::vector<Rgb> entries, std::size_t size) {
    for (std::size_t i = entries.size(); i < size; ++i) {
        entries.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 77});
    }
    return entries;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Writes each entry as "r g b", followed by the given line end.
std::string colourLines(const std::vector<Rgb>& entries, const char* end) {
    std::string out;
    for (const Rgb& c : entries) {
        out += std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + end;
    }
    return out;
}

// The declared count is written as given, so it can disagree with the number of colour lines.
Bytes jasc(const std::vector<Rgb>& entries, std::size_t declared) {
    return text("JASC-PAL\r\n0100\r\n" + std::to_string(declared) + "\r\n" +
                colourLines(entries, "\r\n"));
}

// Each colour line carries a tab and a name after its three values.
Bytes gimp(const std::vector<Rgb>& entries) {
    return text("GIMP Palette\nName: fixture\nColumns: 4\n#\n" +
                colourLines(entries, "\tSome name\n"));
}

// Writes the low byte first; 0x0300 in two bytes becomes 00 03.
void appendLittleEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A "note" chunk of odd length 3, padded to 4, comes first so the reader has to skip a chunk it
// does not know. The data chunk holds a version and a count of two bytes each, then four bytes for
// each entry with a zero flag byte.
Bytes riff(const std::vector<Rgb>& entries) {
    Bytes body = text("PAL ");
    body.insert(body.end(), {'n', 'o', 't', 'e', 3, 0, 0, 0, 'a', 'b', 'c', 0}); // odd, padded
    const Bytes data = text("data");
    body.insert(body.end(), data.begin(), data.end());
    appendLittleEndian(body, static_cast<std::uint32_t>(4 + entries.size() * 4), 4);
    appendLittleEndian(body, 0x0300, 2);
    appendLittleEndian(body, static_cast<std::uint32_t>(entries.size()), 2);
    for (const Rgb& c : entries) {
        body.insert(body.end(), {c.r, c.g, c.b, 0});
    }
    // The RIFF size counts everything after itself, the form type included.
    Bytes out = text("RIFF");
    appendLittleEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Always 768 bytes: 256 entries of three bytes, padded with the filler colours.
Bytes table(const std::vector<Rgb>& entries) {
    Bytes out;
    for (const Rgb& c : padded(entries, 256)) {
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    return out;
}

// 772 bytes: the 768-byte table, then the count and the transparent index, each as two big-endian
// bytes.
Bytes colourTable(const std::vector<Rgb>& entries, std::uint16_t count, std::uint16_t transparent) {
    Bytes out = table(entries);
    out.insert(out.end(), {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count),
                           static_cast<std::uint8_t>(transparent >> 8),
                           static_cast<std::uint8_t>(transparent)});
    return out;
}

// A 1 by 1 bitmap: a 14-byte file header, a 40-byte info header, then a colour table of 4 bytes an
// entry (blue, green, red, 0) only at 8 bits or fewer, then one 4-byte row of pixel data.
Bytes bmp(const std::vector<Rgb>& entries, std::uint16_t bitCount) {
    Bytes out = text("BM");
    const std::uint32_t tableBytes =
        bitCount <= 8 ? static_cast<std::uint32_t>(entries.size()) * 4 : 0;
    // File size, then a reserved field, then the offset of the pixel data.
    appendLittleEndian(out, 14 + 40 + tableBytes + 4, 4);
    appendLittleEndian(out, 0, 4);
    appendLittleEndian(out, 14 + 40 + tableBytes, 4);
    for (const std::uint32_t field : {40u, 1u, 1u}) { // header size, width, height
        appendLittleEndian(out, field, 4);
    }
    // One plane, then the bit count.
    appendLittleEndian(out, 1, 2);
    appendLittleEndian(out, bitCount, 2);
    // No compression, a 4-byte image, then the horizontal and vertical resolution.
    for (const std::uint32_t field : {0u, 4u, 2835u, 2835u}) {
        appendLittleEndian(out, field, 4);
    }
    // Colours used, then colours important.
    appendLittleEndian(out, bitCount <= 8 ? static_cast<std::uint32_t>(entries.size()) : 0, 4);
    appendLittleEndian(out, 0, 4);
    if (bitCount <= 8) {
        for (const Rgb& c : entries) {
            out.insert(out.end(), {c.b, c.g, c.r, 0});
        }
    }
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

// Two pixels, indices 0 and 1, written in the given layout together with its palette.
Bytes pcx(const std::vector<Rgb>& entries, nconv::PcxLayout layout) {
    return nconv::encodePcxLayout(nconv::IndexedImage{2, 1, {0, 1}, entries}, layout);
}

TEST(PaletteFile, EveryKindReadsBackToTheSameEntries) {
    // Sixteen entries are all a four-plane header palette can hold.
    const std::vector<Rgb> first16(kEntries.begin(), kEntries.begin() + 16);
    // 6-bit VGA values come out spread over 0 to 255: 63 is full white.
    Bytes sixBit;
    std::vector<Rgb> sixBitEntries;
    // i steps 0, 3, ..., 252, so every value stays under 64; the remaining bytes up to 768 are 63.
    for (std::uint8_t i = 0; i < 255; i += 3) {
        sixBit.push_back(i % 64);
    }
    sixBit.resize(768, 63);
    for (std::size_t i = 0; i < 768; i += 3) {
        // Widens six bits to eight by repeating the top bits below: 32 becomes 128 | 2 = 130.
        const auto level = [](std::uint8_t v) {
            return static_cast<std::uint8_t>(v << 2 | v >> 4);
        };
        sixBitEntries.push_back({level(sixBit[i]), level(sixBit[i + 1]), level(sixBit[i + 2])});
    }
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Rgb> entries;
        std::optional<std::uint8_t> transparent;
        bool warns;
    };
    const Case cases[] = {
        {"JASC-PAL", jasc(kEntries, kEntries.size()), kEntries, {}, false},
        {"JASC-PAL with a wrong count", jasc(kEntries, 256), kEntries, {}, true},
        {"GIMP", gimp(kEntries), kEntries, {}, false},
        {"RIFF", riff(kEntries), kEntries, {}, false},
        {"768 bytes, 8-bit", table(kEntries), padded(kEntries, 256), {}, false},
        {"768 bytes, 6-bit VGA", sixBit, sixBitEntries, {}, false},
        {"772 bytes with a transparent index", colourTable(kEntries, 20, kTransparent), kEntries,
         kTransparent, false},
        {"772 bytes without one", colourTable(kEntries, 20, 0xFFFF), kEntries, {}, false},
        {"PCX, 8 bits",
         pcx(padded(kEntries, 256), nconv::kLayout8x1),
         padded(kEntries, 256),
         {},
         false},
        {"PCX, header", pcx(first16, nconv::kLayout1x4), first16, {}, false},
        {"BMP", bmp(kEntries, 8), kEntries, {}, false},
    };
    for (const Case& c : cases) {
        const nconv::PaletteFile read = nconv::readPaletteFile(c.file);
        EXPECT_TRUE(read.ok()) << c.name << ": " << read.error;
        EXPECT_EQ(read.entries, c.entries) << c.name;
        EXPECT_EQ(read.transparentIndex, c.transparent) << c.name;
        // Only the JASC file whose count disagrees should raise a warning.
        EXPECT_EQ(!read.warning.empty(), c.warns) << c.name << ": " << read.warning;
    }
}

TEST(PaletteFile, RefusesWhatGivesNoUsablePalette) {
    Bytes badLine = jasc(kEntries, 20);
    badLine[badLine.size() - 4] = 'x';
    const struct {
        const char* name;
        Bytes file;
        const char* why;
    } cases[] = {
        {"257 entries", gimp(padded(kEntries, 257)), "more than 256"},
        {"a malformed line", badLine, "line 23"},
        {"a value over 255", text("GIMP Palette\n1 2 256\n"), "line 2"},
        {"no entries", riff({}), "no entries"},
        {"a transparent index past the entries", colourTable(kEntries, 20, 20), "transparent"},
        {"a count of zero", colourTable(kEntries, 0, 0xFFFF), "0 entries"},
        {"a true-colour PCX file", nconv::encodePcxRgb({1, 1, {1, 2, 3}}), "no palette"},
        {"a true-colour BMP file", bmp({}, 24), "no colour table"},
        {"an empty file", {}, "empty"},
        {"something else", text("P6\n1 1\n255\n\1\2\3"), "not a palette file"},
    };
    // Each refusal must leave no entries and name its cause in the error text.
    for (const auto& c : cases) {
        const nconv::PaletteFile read = nconv::readPaletteFile(c.file);
        EXPECT_FALSE(read.ok()) << c.name;
        EXPECT_TRUE(read.entries.empty()) << c.name;
        EXPECT_NE(read.error.find(c.why), std::string::npos) << c.name << ": " << read.error;
    }
}

// Index 6 is reserved and 19 is the transparent index; the key colour is set only on request.
nconv::FixedPalette fixture(bool withKey) {
    nconv::FixedPalette palette;
    palette.entries = kEntries;
    palette.reserved.set(kReserved);
    palette.transparent = kTransparent;
    if (withKey) {
        palette.key = Rgb{255, 0, 255};
    }
    return palette;
}

// One row of pixels with a fourth plane, each pixel a case of the rules.
struct Pixel {
    const char* rule;
    // Colour the pixel has before any blending.
    Rgb colour;
    // Alpha taken from the fourth plane; 127 and 128 straddle half.
    std::uint8_t opacity;
    int expected; ///< -1: any index but the reserved and the transparent one
};
// The grey 128 lies 8 from entry 7 (120) and 8 from entry 8 (136); entry 6 is reserved, so the
// lower, 7, wins. Grey 10 at opacity 128 blends roughly halfway toward white, nearest 136 once 128
// is barred. {254, 0, 254} is next to magenta, but 19 is barred, so entry 9 is the nearest
// allowed.
const Pixel kPixels[] = {
    {"an entry's colour takes the lowest of equal entries", {200, 0, 0}, 255, 2},
    {"black is entry 0", {0, 0, 0}, 255, 0},
    {"the reserved entry's colour goes to the lower of two equally near", {128, 128, 128}, 255, 7},
    {"the key colour", {255, 0, 255}, 255, kTransparent},
    {"under half opacity", {10, 10, 10}, 127, kTransparent},
    {"half opacity is laid over white", {10, 10, 10}, 128, 8},
    {"next to the key colour", {254, 0, 254}, 255, 9},
    {"far from every entry", {255, 120, 0}, 255, -1},
};

// One row of eight pixels in an 8-bit four-plane layout, with RGB and alpha filled from kPixels.
nconv::DecodedPcx trueColourRow() {
    nconv::DecodedPcx decoded;
    decoded.info.layout = {8, 4};
    decoded.info.width = static_cast<std::uint32_t>(std::size(kPixels));
    decoded.info.height = 1;
    decoded.rgb = {decoded.info.width, 1, {}};
    for (const Pixel& p : kPixels) {
        decoded.rgb.pixels.insert(decoded.rgb.pixels.end(), {p.colour.r, p.colour.g, p.colour.b});
        decoded.alpha.push_back(p.opacity);
    }
    return decoded;
}

TEST(FixedPalette, MapsEveryPixelByTheRules) {
    // Small palettes and large ones are searched in different ways.
    for (const std::size_t size : {kEntries.size(), std::size_t{256}}) {
        for (const bool dither : {false, true}) {
            nconv::FixedPalette palette = fixture(true);
            palette.entries = padded(kEntries, size);
            const nconv::IndexedImage out =
                nconv::mapToFixedPalette(trueColourRow(), palette, dither, 1);
            EXPECT_EQ(out.palette, palette.entries);
            ASSERT_EQ(out.indices.size(), std::size(kPixels));
            for (std::size_t i = 0; i < std::size(kPixels); ++i) {
                const int index = out.indices[i];
                // A diffused error may move a pixel to another entry, never onto a barred one.
                if (kPixels[i].expected == -1 || (dither && kPixels[i].expected != kTransparent)) {
                    EXPECT_NE(index, kReserved) << kPixels[i].rule;
                    EXPECT_NE(index, kTransparent) << kPixels[i].rule;
                } else {
                    EXPECT_EQ(index, kPixels[i].expected)
                        << kPixels[i].rule << ", " << size << " entries, dither " << dither;
                }
            }
        }
    }
    // Without -key the magenta pixel is an ordinary colour and may not take the transparent
    // index, its own colour's.
    const nconv::IndexedImage unkeyed =
        nconv::mapToFixedPalette(trueColourRow(), fixture(false), false, 1);
    // Magenta then goes to entry 9, the nearest colour once index 19 is barred.
    EXPECT_EQ(unkeyed.indices[3], 9);
}

TEST(FixedPalette, DitheringNeverLandsOnAReservedIndex) {
    nconv::DecodedPcx decoded;
    decoded.info.layout = nconv::kLayout8x3;
    decoded.info.width = 96;
    decoded.info.height = 64;
    decoded.rgb = {96, 64, {}};
    // Red runs from 40 to 230, green from 0 to 252, and blue wavers between 128 and 143, so
    // diffused error reaches many entries.
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 96; ++x) {
            decoded.rgb.pixels.insert(decoded.rgb.pixels.end(),
                                      {static_cast<std::uint8_t>(x * 2 + 40),
                                       static_cast<std::uint8_t>(y * 4),
                                       static_cast<std::uint8_t>(128 + (x + y) % 16)});
        }
    }
    nconv::FixedPalette palette = fixture(false);
    // Entries 7 and 8, the greys on either side of reserved 6, are barred too.
    palette.reserved.set(7);
    palette.reserved.set(8);
    const nconv::IndexedImage out = nconv::mapToFixedPalette(std::move(decoded), palette, true, 2);
    ASSERT_EQ(out.indices.size(), 96u * 64u);
    for (const std::uint8_t index : out.indices) {
        ASSERT_TRUE(palette.allows(index)) << int{index};
    }
}

TEST(FixedPalette, ASourceAlreadyOnThePaletteKeepsItsIndices) {
    // A source as an 8-bit file decodes: 256 entries, the fixture's first. 4 repeats 2; 6 is
    // reserved; 25 is past the fixture's entries.
    const Bytes own = {4, 2, 7, kTransparent, kReserved, 25, 0};
    nconv::DecodedPcx decoded;
    decoded.info.layout = nconv::kLayout8x1;
    decoded.info.width = static_cast<std::uint32_t>(own.size());
    decoded.info.height = 1;
    decoded.indexed = {decoded.info.width, 1, own, padded(kEntries, 256)};
    // This colour differs from the filler at 25, so the mapping has to go by colour and not by
    // index.
    decoded.indexed.palette[25] = {1, 1, 1};
    const Bytes kept = {4, 2, 7, kTransparent, 7, 0, 0};
    EXPECT_EQ(
        nconv::mapToFixedPalette(nconv::DecodedPcx(decoded), fixture(false), false, 1).indices,
        kept);
    // One entry differs: the source is not on the palette, and colours decide.
    decoded.indexed.palette[10] = {41, 80, 120};
    const Bytes byColour = {2, 2, 7, 9, 7, 0, 0};
    EXPECT_EQ(
        nconv::mapToFixedPalette(nconv::DecodedPcx(decoded), fixture(false), false, 1).indices,
        byColour);
}

TEST(NconvertPalette, WritesThePaletteByteForByteOrRefusesWithAUsageError) {
    TempDir dir;
    const fs::path input = dir.path() / "in.pcx";
    nconv::DecodedPcx row = trueColourRow();
    // Only the RGB is written, so the alpha of trueColourRow is lost and every input pixel is
    // opaque.
    writeFile(input, nconv::encodePcxRgb(row.rgb));
    const fs::path palette = dir.path() / "game.pal";
    // Declares 21 colours for 20 lines, which should only warn.
    writeFile(palette, jasc(kEntries, 21));
    const fs::path output = dir.path() / "out.pcx";
    const ProgramRun written =
        runProgram(nconvertPath(), {"-o", utf8(output), utf8(input), "-palette", utf8(palette),
                                    "-reserve", "6", "-reserve", "10-12"});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.err.find("warning"), std::string::npos) << "the count line disagrees";
    const Bytes bytes = readFile(output).value_or(Bytes{});
    // The output must hold at least the 128-byte header and the 769-byte palette.
    ASSERT_GT(bytes.size(), 128u + 769u);
    const Bytes expectedTail = [] {
        // A 0x0C marker, then 256 entries: the fixture's 20, then black.
        Bytes tail{0x0C};
        for (std::size_t i = 0; i < 256; ++i) {
            const Rgb c = i < kEntries.size() ? kEntries[i] : Rgb{};
            tail.insert(tail.end(), {c.r, c.g, c.b});
        }
        return tail;
    }();
    EXPECT_EQ(Bytes(bytes.end() - 769, bytes.end()), expectedTail);
    // Header bytes 16 to 63 hold the first 16 entries.
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 64),
              Bytes(expectedTail.begin() + 1, expectedTail.begin() + 49));
    // Byte 3 is bits per pixel and byte 65 is the plane count: 8 bits in one plane.
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[65], 1);

    // A colour table's transparent index serves as -transparent: the key colour lands on it.
    const fs::path table = dir.path() / "game.act";
    writeFile(table, colourTable(kEntries, 20, kTransparent));
    const ProgramRun keyed =
        runProgram(nconvertPath(),
                   {"-palette", utf8(table), "-key", "255,0,255", "-o", utf8(output), utf8(input)});
    EXPECT_EQ(keyed.exitCode, 0) << keyed.err;
    const nconv::DecodedPcx decoded = nconv::decodePcx(readFile(output).value_or(Bytes{}));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.indexed.indices[3], kTransparent) << "the key colour";
    // The input is opaque, so only the magenta pixel lands on the transparent index.
    EXPECT_EQ(
        std::count(decoded.indexed.indices.begin(), decoded.indexed.indices.end(), kTransparent),
        1);

    // Under a byte cap nothing smaller than one byte a pixel can come of a fixed palette.
    const fs::path capped = dir.path() / "capped.pcx";
    // The header and palette alone take 897 bytes, which leaves 3 bytes for the pixel data; the
    // run must exit with 3 and write no file.
    const ProgramRun tooLarge =
        runProgram(nconvertPath(), {"-palette", utf8(table), "-dither", "-max-bytes", "900", "-o",
                                    utf8(capped), utf8(input)});
    EXPECT_EQ(tooLarge.exitCode, 3) << tooLarge.err;
    EXPECT_FALSE(fs::exists(capped));

    const fs::path refused = dir.path() / "refused.pcx";
    const fs::path missing = dir.path() / "missing.pal";
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string named;
    } cases[] = {
        {"with -colors", {"-palette", utf8(palette), "-colors", "16"}, "-colors"},
        {"with -bw", {"-palette", utf8(palette), "-bw"}, "-bw"},
        {"with -ordered", {"-palette", utf8(palette), "-ordered"}, "-ordered"},
        {"a missing file", {"-palette", utf8(missing)}, utf8(missing)},
        {"not a palette", {"-palette", utf8(input)}, utf8(input) + ": PCX file"},
        {"-reserve without -palette", {"-reserve", "3"}, "-palette"},
        {"a transparent index past the entries",
         {"-palette", utf8(palette), "-transparent", "20"},
         "20"},
        {"-key without a transparent index", {"-palette", utf8(palette), "-key", "1,2,3"}, "-key"},
        {"a reversed range", {"-palette", utf8(palette), "-reserve", "9-3"}, "9-3"},
        {"every entry reserved", {"-palette", utf8(palette), "-reserve", "0-19"}, "reserved"},
    };
    // Each refusal must exit with 2, print one line that names the cause, and leave no output
    // file.
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", utf8(refused), utf8(input)});
        const ProgramRun result = runProgram(nconvertPath(), arguments);
        EXPECT_EQ(result.exitCode, 2) << c.name;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << c.name << ": " << result.err;
        EXPECT_FALSE(fs::exists(refused)) << c.name;
    }
}

} // namespace
