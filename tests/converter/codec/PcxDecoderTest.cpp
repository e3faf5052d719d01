// Decoder round trips over every layout, the reader's tolerance of odd but real files, and
// clean errors for every kind of malformed input.
#include "nconv/PcxDecoder.h"
#include "CodecTestSupport.h"
#include "nconv/PcxEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace codectest;
using nconv::DecodedPcx;
using nconv::IndexedImage;
using nconv::PcxError;
using nconv::PcxLayout;

// Defaults describe a 4x2 picture, 8 bits in 1 plane, 4 bytes per line, run-length encoding 1 and
// version 5; each test changes only the fields it needs, and width and height are real sizes that
// makeFile turns into edges.
struct HeaderFields {
    std::uint8_t bitsPerPixel = 8;
    std::uint8_t planes = 1;
    std::uint16_t width = 4;
    std::uint16_t height = 2;
    std::uint16_t bytesPerLine = 4;
    std::uint8_t encoding = 1;
    std::uint8_t version = 5;
};

// Builds a 128-byte header with every unset byte zero, so xMin and yMin are 0 and the 16-colour
// header palette at bytes 16 to 63 is all black, then appends the data unchanged.
Bytes makeFile(const HeaderFields& h, const Bytes& data) {
    Bytes file(128, 0);
    file[0] = 0x0A;
    file[1] = h.version;
    file[2] = h.encoding;
    file[3] = h.bitsPerPixel;
    // The maximum edge is width minus one, stored little-endian: width 4 gives bytes 3 and 0,
    // while width 0 wraps to 0xFF 0xFF, a 65536-pixel-wide header.
    file[8] = static_cast<std::uint8_t>((h.width - 1) & 0xFF);
    file[9] = static_cast<std::uint8_t>((h.width - 1) >> 8);
    file[10] = static_cast<std::uint8_t>((h.height - 1) & 0xFF);
    file[11] = static_cast<std::uint8_t>((h.height - 1) >> 8);
    file[65] = h.planes;
    file[66] = static_cast<std::uint8_t>(h.bytesPerLine & 0xFF);
    file[67] = static_cast<std::uint8_t>(h.bytesPerLine >> 8);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A 769-byte block: the 0x0C marker, then 256 entries where entry i is (i, i, i), so a test can
// check palette[200] against {200, 200, 200}.
Bytes greyPaletteBlock() {
    Bytes block{0x0C};
    for (int i = 0; i < 256; ++i) {
        block.insert(block.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                   static_cast<std::uint8_t>(i)});
    }
    return block;
}

/// A file that says it is whole but gives out only its first `end` bytes, as a file cut short
/// while it is read does, and at most a few bytes per read, so parts end at every offset.
class CutSource final : public nconv::ByteSource {
public:
    // Holds only a reference to file, which must outlive this source.
    CutSource(const Bytes& file, std::size_t end) : m_file(file), m_end(end) {}
    // Reports the whole file's length even when reads stop early, so the decoder can learn of the
    // cut only from a read returning fewer bytes than asked.
    [[nodiscard]] std::uint64_t size() const override { return m_file.size(); }
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        if (offset >= m_end) {
            return 0;
        }
        // At most 7 bytes per call: with offset 5, end 10 and a 128-byte buffer it returns 5, so
        // the decoder must keep reading until it has what it needs.
        const std::size_t count = std::min({buffer.size(), m_end - offset, std::size_t{7}});
        std::memcpy(buffer.data(), m_file.data() + offset, count);
        return count;
    }

private:
    const Bytes& m_file;
    std::size_t m_end;
};

// Takes a by value so the caller's vector is left alone and the joined copy is returned.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PcxDecoder, RoundTripsEveryLayoutWidthAndRunLength) {
    // Each pair is bits per pixel then planes, covering every indexed layout the encoder writes.
    const PcxLayout layouts[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {4, 1}, {8, 1}};
    for (const PcxLayout layout : layouts) {
        // Widths sit on either side of 8, 16 and 64 pixels so packed bytes, line ends and runs up
        // to the 63-byte count limit all end at a boundary and just past one.
        for (const std::uint32_t width : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 130u}) {
            for (const std::uint32_t height : {1u, 2u}) {
                const std::string name = std::to_string(layout.bitsPerPixel) + "x" +
                                         std::to_string(layout.planes) + " " +
                                         std::to_string(width) + "x" + std::to_string(height);
                const IndexedImage image = patternImage(layout.paletteSize(), width, height);
                const DecodedPcx decoded = nconv::decodePcx(nconv::encodePcxLayout(image, layout));
                ASSERT_TRUE(decoded.ok()) << name << ": " << nconv::pcxErrorMessage(decoded.error);
                EXPECT_EQ(decoded.info.layout, layout) << name;
                // Indices must match exactly because encodePcxLayout keeps the palette order as
                // given.
                EXPECT_EQ(decoded.indexed.indices, image.indices) << name;
                EXPECT_EQ(toRgb(decoded.indexed), toRgb(image)) << name;

                // encodePcx chooses its own layout and palette order, so only the colours, not the
                // indices, are compared for this copy of at most 20 colours.
                const IndexedImage fewer =
                    patternImage(std::min(layout.paletteSize(), 20u), width, height);
                const DecodedPcx best = nconv::decodePcx(nconv::encodePcx(fewer));
                ASSERT_TRUE(best.ok()) << name;
                EXPECT_EQ(toRgb(best.indexed), toRgb(fewer)) << name << " smallest layout";
            }
        }
    }
    nconv::RgbImage photo{65, 3, {}};
    for (std::size_t i = 0; i < 65 * 3 * 3; ++i) {
        // Stretches of 250 give long runs, and i * 7 cut to a byte gives varied values, some of
        // them at or above 0xC0.
        photo.pixels.push_back(static_cast<std::uint8_t>(i % 190 < 70 ? 250 : i * 7));
    }
    const DecodedPcx rgb = nconv::decodePcx(nconv::encodePcxRgb(photo));
    ASSERT_TRUE(rgb.ok());
    EXPECT_EQ(rgb.rgb.pixels, photo.pixels);
    EXPECT_TRUE(rgb.alpha.empty());
}

TEST(PcxDecoder, ReadsUnusualButRealFiles) {
    const Bytes grey = greyPaletteBlock();
    // Row 0 is four pixels of 1, row 1 is three of 9 then one of 200.
    const Bytes expected4x2{1, 1, 1, 1, 9, 9, 9, 200};
    // 0xC5 1 yields five 1s: four fill row 0 and the fifth is row 1's first pixel, so the run
    // carries over the line end.
    const Bytes crossing{1, 1, 1, 1, 1, 9, 9, 200};
    struct Case {
        const char* name;
        Bytes file;
        Bytes indices;
    };
    // Encoding 0 makes the decoder take the data bytes as pixels, with no run counts.
    HeaderFields raw;
    raw.encoding = 0;
    HeaderFields oddEncoding;
    oddEncoding.encoding = 7;
    HeaderFields version0;
    version0.version = 0;
    HeaderFields wideLine; // odd bytes per line, longer than needed
    // With width 4, each line holds 3 bytes of padding: 0xC7 1 gives four pixels and three pad
    // bytes, and the closing 0xC3 5 pads row 1.
    wideLine.bytesPerLine = 7;
    // 0xC0 5 adds no pixels, and 0xC9 200 gives nine copies where one is needed; both must still
    // end at the expected indices.
    const Case cases[] = {
        {"run crossing the scanline end", makeFile({}, concat({0xC5, 1, 0xC2, 9, 0xC1, 200}, grey)),
         crossing},
        {"count-zero run skipped",
         makeFile({}, concat({0xC0, 5, 0xC4, 1, 0xC3, 9, 0xC1, 200}, grey)), expected4x2},
        {"run past the image end", makeFile({}, concat({0xC4, 1, 0xC3, 9, 0xC9, 200}, grey)),
         expected4x2},
        {"uncompressed data", makeFile(raw, concat({1, 1, 1, 1, 9, 9, 9, 200}, grey)), expected4x2},
        {"unknown encoding read as runs",
         makeFile(oddEncoding, concat({0xC4, 1, 0xC3, 9, 0xC1, 200}, grey)), expected4x2},
        {"version 0", makeFile(version0, concat({0xC4, 1, 0xC3, 9, 0xC1, 200}, grey)), expected4x2},
        {"padded line", makeFile(wideLine, concat({0xC7, 1, 0xC3, 9, 0xC1, 200, 0xC3, 5}, grey)),
         expected4x2},
        {"bytes between data and palette",
         makeFile({}, concat({0xC4, 1, 0xC3, 9, 0xC1, 200, 0, 0, 0}, grey)), expected4x2},
        {"bytes after the palette",
         makeFile({}, concat(concat({0xC4, 1, 0xC3, 9, 0xC1, 200}, grey), {1, 2, 3})), expected4x2},
    };
    for (const Case& c : cases) {
        const DecodedPcx decoded = nconv::decodePcx(c.file);
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << nconv::pcxErrorMessage(decoded.error);
        EXPECT_EQ(decoded.indexed.indices, c.indices) << c.name;
        // Each case must still find the grey block, whatever bytes lie around it.
        EXPECT_EQ(decoded.indexed.palette[200], (nconv::Rgb{200, 200, 200})) << c.name;
    }
}

TEST(PcxDecoder, HeaderPaletteRules) {
    // 1 bit, 1 plane, 8 wide, 1 high, 1 byte per line; 0x0F is below 0xC0, so it is one literal
    // byte giving pixels 0 0 0 0 1 1 1 1.
    HeaderFields mono{1, 1, 8, 1, 1};
    Bytes file = makeFile(mono, {0x0F});
    // All entries equal: mono becomes black and white, 16 colours the standard set.
    DecodedPcx decoded = nconv::decodePcx(file);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.indexed.palette, (std::vector<nconv::Rgb>{{0, 0, 0}, {255, 255, 255}}));
    // Header entries start at byte 16, three bytes each, so byte 19 is entry 1's red.
    file[16 + 3] = 50; // entry 1 differs: the header colours hold
    decoded = nconv::decodePcx(file);
    EXPECT_EQ(decoded.indexed.palette[1], (nconv::Rgb{50, 0, 0}));

    // 1 bit in 4 planes, 8 wide: planes 0 to 2 are zero bytes and 0xC1 0xFF fills plane 3, so
    // every pixel, index 7 included, is 8, which the standard set maps to {85, 85, 85}.
    const DecodedPcx ega = nconv::decodePcx(makeFile({1, 4, 8, 1, 1}, {0, 0, 0, 0xC1, 0xFF}));
    ASSERT_TRUE(ega.ok());
    EXPECT_EQ(ega.indexed.palette.size(), 16u);
    EXPECT_EQ(ega.indexed.palette[8], (nconv::Rgb{85, 85, 85}));
    EXPECT_EQ(ega.indexed.indices[7], 8);

    // A CGA capture: the mode in the resolution fields, background and control bytes only.
    Bytes cga = makeFile({2, 1, 4, 1, 1}, {0x1B}); // indices 0 1 2 3
    // Bytes 12 and 13 hold 0x0140, that is 320, and byte 14 holds 200.
    cga[12] = 0x40;                                // 320
    cga[13] = 0x01;
    cga[14] = 200;
    cga[16] = 0x10; // background: standard colour 1
    cga[19] = 0xA0; // colour, first palette, bright
    const DecodedPcx screen = nconv::decodePcx(cga);
    ASSERT_TRUE(screen.ok());
    // Index 0 takes the background, {0, 0, 170}; indices 1 to 3 give {85, 255, 85}, {255, 85, 85}
    // and {255, 255, 85}.
    EXPECT_EQ(toRgb(screen.indexed), (Bytes{0, 0, 170, 85, 255, 85, 255, 85, 85, 255, 255, 85}));
}

TEST(PcxDecoder, FourthPlaneIsOpacityOverWhite) {
    // 8 bits in 4 planes, 2 wide, 1 high, 2 bytes per line, uncompressed, so the data is one
    // 2-byte line per plane: red 10 20, green 30 40, blue 50 60, opacity 255 0.
    HeaderFields rgba{8, 4, 2, 1, 2, 0};
    const DecodedPcx decoded = nconv::decodePcx(makeFile(rgba, {10, 20, 30, 40, 50, 60, 255, 0}));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.rgb.pixels, (Bytes{10, 30, 50, 20, 40, 60}));
    EXPECT_EQ(decoded.alpha, (Bytes{255, 0}));
    // Pixel 1 has opacity 0, so flattening over white gives it 255 255 255 while opaque pixel 0
    // keeps its colour.
    EXPECT_EQ(nconv::toRgb(decoded).pixels, (Bytes{10, 30, 50, 255, 255, 255}));
}

TEST(PcxDecoder, MalformedInputFailsCleanly) {
    const Bytes grey = greyPaletteBlock();
    const Bytes data{0xC4, 1, 0xC3, 9, 0xC1, 200};
    // Starts from the default header and applies one change, so each case differs from a valid
    // file in one field.
    auto withHeader = [&](auto change, const Bytes& body) {
        HeaderFields h;
        change(h);
        return makeFile(h, body);
    };
    Bytes notPcx = makeFile({}, concat(data, grey));
    notPcx[0] = 0x89;
    Bytes upsideDown = makeFile({}, concat(data, grey));
    // Byte 6 is yMin's low byte; 5 is above yMax, which is 1.
    upsideDown[6] = 5; // yMin above yMax
    Bytes badMarker = makeFile({}, concat(data, grey));
    // Overwrites the 0x0C marker that follows the 6 data bytes.
    badMarker[128 + data.size()] = 0x0D;
    struct Case {
        const char* name;
        Bytes file;
        PcxError error;
    };
    // The 65535-square image fails on size before any data is read, while 60000 rows of 4 bytes
    // pass that check and then run out of data.
    const Case cases[] = {
        {"empty", {}, PcxError::NotPcx},
        {"shorter than a header", Bytes(127, 0x0A), PcxError::NotPcx},
        {"wrong marker", notPcx, PcxError::NotPcx},
        {"version 6", withHeader([](HeaderFields& h) { h.version = 6; }, concat(data, grey)),
         PcxError::UnsupportedVersion},
        {"8 bits x 2 planes", withHeader([](HeaderFields& h) { h.planes = 2; }, data),
         PcxError::UnsupportedLayout},
        {"no planes", withHeader([](HeaderFields& h) { h.planes = 0; }, data),
         PcxError::UnsupportedLayout},
        {"0 bits", withHeader([](HeaderFields& h) { h.bitsPerPixel = 0; }, data),
         PcxError::UnsupportedLayout},
        {"3 bits", withHeader([](HeaderFields& h) { h.bitsPerPixel = 3; }, data),
         PcxError::UnsupportedLayout},
        {"edges reversed", upsideDown, PcxError::BadDimensions},
        {"65536 wide", withHeader([](HeaderFields& h) { h.width = 0; }, concat(data, grey)),
         PcxError::BadBytesPerLine},
        {"bytes per line 0", withHeader([](HeaderFields& h) { h.bytesPerLine = 0; }, data),
         PcxError::BadBytesPerLine},
        {"bytes per line too small", withHeader([](HeaderFields& h) { h.bytesPerLine = 3; }, data),
         PcxError::BadBytesPerLine},
        {"huge image in a small file",
         withHeader([](HeaderFields& h) { h.width = h.height = h.bytesPerLine = 65535; }, data),
         PcxError::TooLarge},
        {"tall image in a small file", withHeader([](HeaderFields& h) { h.height = 60000; }, data),
         PcxError::Truncated},
        {"uncompressed and short",
         withHeader([](HeaderFields& h) { h.encoding = 0; }, {1, 2, 3, 4, 5, 6, 7}),
         PcxError::Truncated},
        {"data ends early", makeFile({}, {0xC4, 1, 0xC3, 9}), PcxError::Truncated},
        {"count byte without value", makeFile({}, {0xC4, 1, 0xC3, 9, 0xC1}), PcxError::Truncated},
        {"no palette", makeFile({}, data), PcxError::MissingPalette},
        {"palette without marker", badMarker, PcxError::MissingPalette},
        {"short palette", makeFile({}, concat(data, Bytes(grey.begin(), grey.end() - 1))),
         PcxError::MissingPalette},
    };
    for (const Case& c : cases) {
        const DecodedPcx decoded = nconv::decodePcx(c.file);
        EXPECT_EQ(decoded.error, c.error) << c.name;
        // No failure leaves pixels behind.
        EXPECT_TRUE(decoded.indexed.indices.empty() && decoded.rgb.pixels.empty()) << c.name;
    }

    nconv::DecodeLimits small;
    // 7 is one below the 4x2 picture's 8 pixels.
    small.maxPixels = 7;
    EXPECT_EQ(nconv::decodePcx(makeFile({}, concat(data, grey)), small).error, PcxError::TooLarge);
    // Reset so only maxBytes applies; 8 is far below this 903-byte file.
    small = {};
    small.maxBytes = 8;
    EXPECT_EQ(nconv::decodePcx(makeFile({}, concat(data, grey)), small).error, PcxError::TooLarge);
}

TEST(PcxDecoder, EveryTruncationOfAValidFileIsAnErrorReadWholeOrInParts) {
    std::vector<Bytes> files;
    for (const PcxLayout layout : {nconv::kLayout1x2, nconv::kLayout1x4, nconv::kLayout8x1}) {
        files.push_back(nconv::encodePcxLayout(patternImage(layout.paletteSize(), 70, 3), layout));
    }
    files.push_back(nconv::encodePcxRgb({70, 3, toRgb(patternImage(256, 70, 3))}));
    HeaderFields raw; // uncompressed, with bytes between the data and the palette block
    raw.encoding = 0;
    // Eight pixel bytes, then two stray bytes before the palette block.
    files.push_back(makeFile(raw, concat({1, 1, 1, 1, 9, 9, 9, 200, 0, 0}, greyPaletteBlock())));
    for (const Bytes& file : files) {
        // Labels the file by its header bits per pixel and plane count.
        const std::string layout = std::to_string(file[3]) + "x" + std::to_string(file[65]);
        const DecodedPcx whole = nconv::decodePcx(file);
        // Even uncut, reads come 7 bytes at a time, and everything, data end and palette offset
        // included, must match the in-memory decode.
        CutSource uncut(file, file.size());
        const DecodedPcx parts = nconv::decodePcx(uncut);
        ASSERT_TRUE(whole.ok() && parts.ok()) << layout;
        EXPECT_EQ(parts.indexed.indices, whole.indexed.indices) << layout;
        EXPECT_EQ(parts.indexed.palette, whole.indexed.palette) << layout;
        EXPECT_EQ(parts.rgb.pixels, whole.rgb.pixels) << layout;
        EXPECT_EQ(parts.info.dataEnd, whole.info.dataEnd) << layout;
        EXPECT_EQ(parts.info.vgaPaletteOffset, whole.info.vgaPaletteOffset) << layout;
        // Every proper prefix, from empty up to one byte short, must be an error.
        for (std::size_t size = 0; size < file.size(); ++size) {
            const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
            const PcxError error = nconv::decodePcx(prefix).error;
            EXPECT_NE(error, PcxError::None) << layout << ", first " << size << " bytes";
            // Unlike the prefix buffer, this source still claims the full size, yet the error must
            // be the same.
            CutSource cut(file, size);
            const DecodedPcx inParts = nconv::decodePcx(cut);
            EXPECT_EQ(inParts.error, error) << layout << ", cut after " << size << " bytes";
            EXPECT_TRUE(inParts.indexed.indices.empty() && inParts.rgb.pixels.empty());
        }
    }
}

} // namespace
