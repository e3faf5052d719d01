// Black-and-white copies of two-tone drawings: every stroke black, every background pixel white,
// whatever the two tones are and with or without dithering.
#include "nconv/BlackAndWhite.h"

#include <gtest/gtest.h>

namespace {

using nconv::Rgb;

// A 64 x 40 drawing: 1- and 3-pixel lines and a filled box in `stroke` on `background`, with a
// few pixels halfway between them along the box edge, as anti-aliasing leaves.
struct Drawing {
    nconv::RgbImage image;
    std::vector<int> expected; ///< 0 stroke, 1 background, -1 either
};

Drawing drawing(Rgb background, Rgb stroke) {
    constexpr std::uint32_t kWidth = 64;
    constexpr std::uint32_t kHeight = 40;
    Drawing d{{kWidth, kHeight, {}}, {}};
    const Rgb between{static_cast<std::uint8_t>((background.r + stroke.r) / 2),
                      static_cast<std::uint8_t>((background.g + stroke.g) / 2),
                      static_cast<std::uint8_t>((background.b + stroke.b) / 2)};
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const bool line = x == 5 || (y >= 10 && y < 13) || (x >= 30 && x < 50 && y >= 20);
            const bool edge = !line && x == 50 && y >= 20;
            const Rgb c = line ? stroke : edge ? between : background;
            d.image.pixels.insert(d.image.pixels.end(), {c.r, c.g, c.b});
            d.expected.push_back(line ? 0 : edge ? -1 : 1);
        }
    }
    return d;
}

TEST(BlackAndWhite, StrokesTurnBlackAndBackgroundsWhite) {
    struct Case {
        const char* name;
        Rgb background;
        Rgb stroke;
    };
    const Case cases[] = {
        // A fixed mid-grey split loses these strokes entirely...
        {"pale grey on white", {255, 255, 255}, {232, 232, 232}},
        {"pale yellow on white", {255, 255, 255}, {250, 240, 150}},
        // ...and fills these pictures in completely.
        {"dark blue on dark grey", {90, 90, 90}, {10, 10, 60}},
        {"black on grey", {110, 110, 110}, {0, 0, 0}},
        {"black on white", {255, 255, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Drawing d = drawing(c.background, c.stroke);
        for (const bool dither : {false, true}) {
            const nconv::IndexedImage bw = nconv::toBlackAndWhite(d.image, dither);
            ASSERT_EQ(bw.palette, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}})) << c.name;
            ASSERT_EQ(bw.indices.size(), d.expected.size()) << c.name;
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < d.expected.size(); ++i) {
                wrong += d.expected[i] >= 0 && bw.indices[i] != d.expected[i];
            }
            EXPECT_EQ(wrong, 0u) << c.name << (dither ? ", dithered" : "");
        }
    }
}

TEST(BlackAndWhite, DitheringShadesTheTonesAroundTheSplit) {
    // A grey ramp over the full range. Split, it turns into a black and a white half; dithered,
    // the far ends stay solid and the tones around the split get more white dots the lighter
    // they are.
    nconv::RgbImage ramp{256, 64, {}};
    for (std::uint32_t y = 0; y < ramp.height; ++y) {
        for (std::uint32_t x = 0; x < ramp.width; ++x) {
            const auto v = static_cast<std::uint8_t>(x);
            ramp.pixels.insert(ramp.pixels.end(), {v, v, v});
        }
    }
    const nconv::IndexedImage split = nconv::toBlackAndWhite(ramp, false);
    for (std::uint32_t x = 0; x < ramp.width; ++x) {
        // Tones within a few levels of the split may follow their neighbours' run.
        if (x < 120 || x > 135) {
            ASSERT_EQ(split.indices[x], x > 127 ? 1 : 0) << "column " << x;
        }
    }
    const nconv::IndexedImage dithered = nconv::toBlackAndWhite(ramp, true);
    EXPECT_EQ(dithered.indices, nconv::toBlackAndWhite(ramp, true).indices) << "deterministic";
    std::vector<double> whiteShare;
    for (std::uint32_t band = 0; band < ramp.width; band += 16) {
        double white = 0;
        for (std::uint32_t y = 0; y < ramp.height; ++y) {
            for (std::uint32_t x = band; x < band + 16; ++x) {
                white += dithered.indices[y * ramp.width + x];
            }
        }
        whiteShare.push_back(white / (16.0 * ramp.height));
    }
    EXPECT_EQ(whiteShare.front(), 0.0);
    EXPECT_EQ(whiteShare.back(), 1.0);
    std::size_t shaded = 0;
    for (std::size_t i = 1; i < whiteShare.size(); ++i) {
        EXPECT_GE(whiteShare[i] + 0.02, whiteShare[i - 1]) << "band " << i;
        shaded += whiteShare[i] > 0.1 && whiteShare[i] < 0.9;
    }
    EXPECT_GE(shaded, 3u);
}

} // namespace
