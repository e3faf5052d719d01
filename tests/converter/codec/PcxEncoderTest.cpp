// Our PCX output read back by Pillow, netpbm, ImageMagick and GraphicsMagick, and the encoder's
// own promises.
#include "nconv/PcxEncoder.h"
#include "CodecTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace codectest;
using nconv::IndexedImage;
using nconv::PcxLayout;

struct Written {
    std::string name;
    fs::path path;
    Bytes expectedRgb;
    bool oneBit = false;
    bool raw = false; ///< header encoding 0, which netpbm and Pillow do not read
};

std::string layoutName(PcxLayout layout) {
    return std::to_string(layout.bitsPerPixel) + "x" + std::to_string(layout.planes);
}

TEST(PcxEncoder, OutputReadsBackExactlyInEveryReferenceDecoder) {
    TempDir dir;
    std::vector<Written> written;
    auto add = [&](const std::string& name, const Bytes& bytes, const Bytes& rgb) {
        ASSERT_FALSE(bytes.empty()) << name;
        const fs::path path = dir.path() / (name + ".pcx");
        writeFile(path, bytes);
        written.push_back({name, path, rgb, bytes[3] == 1 && bytes[65] == 1, bytes[2] == 0});
    };
    nconv::PcxEncodeOptions raw;
    raw.runLength = false;
    for (const unsigned colours : {1u, 2u, 4u, 5u, 16u, 17u, 256u}) {
        for (const std::uint32_t width : {1u, 7u, 8u, 9u, 17u, 65u, 130u}) {
            for (const std::uint32_t height : {1u, 2u}) {
                const IndexedImage image = patternImage(colours, width, height);
                const Bytes rgb = toRgb(image);
                const std::string base = std::to_string(colours) + "c_" + std::to_string(width) +
                                         "x" + std::to_string(height);
                if (colours == 2) {
                    IndexedImage blackAndWhite = image;
                    blackAndWhite.palette = {{0, 0, 0}, {255, 255, 255}};
                    add(base + "_bw", nconv::encodePcxBlackAndWhite(blackAndWhite),
                        toRgb(blackAndWhite));
                    ASSERT_TRUE(written.back().oneBit);
                    add(base + "_bw_raw", nconv::encodePcxBlackAndWhite(blackAndWhite, raw),
                        toRgb(blackAndWhite));
                }
                add(base + "_best", nconv::encodePcx(image), rgb);
                add(base + "_raw", nconv::encodePcx(image, raw), rgb);
                ASSERT_TRUE(written.back().raw);
                // Every widely readable layout that can hold the colours, palette order as is.
                for (const PcxLayout layout :
                     {nconv::kLayout1x2, nconv::kLayout1x4, nconv::kLayout8x1}) {
                    if (colours <= layout.paletteSize()) {
                        add(base + "_" + layoutName(layout), nconv::encodePcxLayout(image, layout),
                            rgb);
                    }
                }
            }
        }
    }
    nconv::RgbImage photo{9, 3, {}};
    for (std::size_t i = 0; i < 9 * 3 * 3; ++i) {
        photo.pixels.push_back(static_cast<std::uint8_t>(i < 40 ? 200 : i * 13));
    }
    add("rgb_9x3", nconv::encodePcxRgb(photo), photo.pixels);
    add("rgb_9x3_raw", nconv::encodePcxRgb(photo, raw), photo.pixels);

    std::vector<fs::path> paths;
    for (const Written& w : written) {
        paths.push_back(w.path);
    }
    const auto decodes = decodeWithReferences(paths);
    CODECTEST_REQUIRE(decodes.has_value(),
                      "Pillow, netpbm, ImageMagick, GraphicsMagick (tools/install-deps.sh)");
    for (std::size_t i = 0; i < written.size(); ++i) {
        const ReferenceDecodes& d = (*decodes)[i];
        const Written& w = written[i];
        // Uncompressed files are refused by netpbm and decoded as run-length data by Pillow
        // (the README says so); the Magicks read them as they read the others.
        if (!w.raw) {
            EXPECT_EQ(d.pillow, w.expectedRgb) << w.name << " in Pillow";
            EXPECT_EQ(d.netpbm, w.expectedRgb) << w.name << " in netpbm";
        }
        EXPECT_EQ(d.graphicsMagick, w.expectedRgb) << w.name << " in GraphicsMagick";
        // ImageMagick reads every 1-bit file with the bits the other way round (and writes them
        // so); black and white the right way round everywhere else is the better choice.
        if (!w.oneBit) {
            EXPECT_EQ(d.magickRgb, w.expectedRgb) << w.name << " in ImageMagick";
        }
    }
}

TEST(PcxEncoder, PicksTheSmallerLayoutAndCheapPaletteOrder) {
    // A flat 4-colour drawing: bit planes beat one byte per pixel.
    IndexedImage flat{64, 64, std::vector<std::uint8_t>(64 * 64, 0), {{0, 0, 0}, {9, 9, 9}}};
    for (std::size_t i = 0; i < flat.indices.size(); i += 64) {
        flat.indices[i] = 1;
    }
    const Bytes best = nconv::encodePcx(flat);
    EXPECT_LE(best.size(), nconv::encodePcxLayout(flat, nconv::kLayout1x2).size());
    EXPECT_LT(best.size(), nconv::encodePcxLayout(flat, nconv::kLayout8x1).size());
    EXPECT_EQ(best[3], 1) << "bits per pixel";

    // 256 colours where the isolated pixels sit at the top indices: reordering must move them
    // below 0xC0 and so beat the layout written with the palette as given.
    const IndexedImage many = patternImage(256, 400, 20);
    EXPECT_LT(nconv::encodePcx(many).size(),
              nconv::encodePcxLayout(many, nconv::kLayout8x1).size());
}

TEST(PcxEncoder, RefusesImagesItCannotWrite) {
    const IndexedImage ok = patternImage(3, 4, 2);
    struct Case {
        const char* name;
        IndexedImage image;
        nconv::PcxError error;
    };
    IndexedImage badIndex = ok;
    badIndex.indices[5] = 3;
    IndexedImage shortBuffer = ok;
    shortBuffer.indices.pop_back();
    IndexedImage noPalette = ok;
    noPalette.palette.clear();
    IndexedImage zeroWidth{0, 2, {}, ok.palette};
    IndexedImage tooWide{nconv::kMaxWriteDimension + 1, 1,
                         std::vector<std::uint8_t>(nconv::kMaxWriteDimension + 1), ok.palette};
    const Case cases[] = {
        {"index past palette", badIndex, nconv::PcxError::InconsistentImage},
        {"short pixel buffer", shortBuffer, nconv::PcxError::InconsistentImage},
        {"no palette", noPalette, nconv::PcxError::EmptyImage},
        {"zero width", zeroWidth, nconv::PcxError::EmptyImage},
        {"too wide", tooWide, nconv::PcxError::TooLargeToWrite},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nconv::checkEncodable(c.image), c.error) << c.name;
        EXPECT_TRUE(nconv::encodePcx(c.image).empty()) << c.name;
    }
    EXPECT_TRUE(nconv::encodePcxLayout(patternImage(5, 4, 2), nconv::kLayout1x2).empty());
    EXPECT_TRUE(nconv::encodePcxRgb(nconv::RgbImage{2, 2, Bytes(11)}).empty());
}

} // namespace
