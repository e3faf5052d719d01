// The quantiser's promises: exact colours when few enough, at most N otherwise, exact nearest
// mapping, the same bytes for any thread count, and an honest error measure.
#include "nconv/Quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace nconv {
namespace {

// Calls colorAt once per pixel, rows top to bottom and each row left to right, and appends r, g,
// b. A generator that draws from a random engine therefore gives the same image for the same seed.
RgbImage makeImage(std::uint32_t width, std::uint32_t height,
                   const std::function<Rgb(std::uint32_t, std::uint32_t)>& colorAt) {
    RgbImage image{width, height, {}};
    // Widening width to size_t before multiplying keeps the product out of 32-bit arithmetic.
    image.pixels.reserve(std::size_t{width} * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Rgb color = colorAt(x, y);
            image.pixels.insert(image.pixels.end(), {color.r, color.g, color.b});
        }
    }
    return image;
}

// A smooth photo-like field with noise: many distinct colours, uneven density.
RgbImage makeNoisyGradient(std::uint32_t width, std::uint32_t height, unsigned seed) {
    std::mt19937 random(seed);
    // Each channel of every pixel gets its own offset in -6..6, so neighbouring pixels rarely
    // share a colour.
    std::uniform_int_distribution<int> noise(-6, 6);
    return makeImage(width, height, [&](std::uint32_t x, std::uint32_t y) {
        const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
        // Red and green ramp across the image. With width 160, x = 80 gives 80 * 255 / 160 = 127,
        // and the last column gives 253, so 255 is never reached before noise.
        const int r = static_cast<int>(x * 255 / width);
        const int g = static_cast<int>(y * 255 / height);
        // Blue swings between 28 and 228 along the diagonal, with one period about every 144
        // pixels (2π times 23).
        const int b = static_cast<int>(128 + 100 * std::sin((x + y) / 23.0));
        // A braced list evaluates its elements left to right, so the three noise draws always go
        // to r, g and b in that order and the image stays reproducible.
        return Rgb{clamp(r + noise(random)), clamp(g + noise(random)), clamp(b + noise(random))};
    });
}

// Packs each pixel as r << 16 | g << 8 | b so the set counts colours, not pixels. The i + 2 bound
// ignores a trailing partial pixel.
std::set<std::uint32_t> distinctColors(const RgbImage& image) {
    std::set<std::uint32_t> colors;
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        colors.insert((std::uint32_t{image.pixels[i]} << 16) |
                      (std::uint32_t{image.pixels[i + 1]} << 8) | image.pixels[i + 2]);
    }
    return colors;
}

// Checks the output's shape: same size as the input, one index per pixel, a palette of 1 to
// maxColors entries, every index in range and no unused entry. An ASSERT failing here only returns
// from this helper, so callers keep running their own checks.
void expectWellFormed(const IndexedImage& out, const RgbImage& in, std::size_t maxColors) {
    EXPECT_EQ(out.width, in.width);
    EXPECT_EQ(out.height, in.height);
    ASSERT_EQ(out.indices.size(), std::size_t{in.width} * in.height);
    ASSERT_GE(out.palette.size(), 1u);
    ASSERT_LE(out.palette.size(), maxColors);
    std::vector<bool> used(out.palette.size(), false);
    for (const std::uint8_t index : out.indices) {
        ASSERT_LT(index, out.palette.size());
        used[index] = true;
    }
    // With no pixels no entry can be used, so the usage check would fail on every entry; it is
    // skipped for empty images.
    if (!out.indices.empty()) {
        for (std::size_t k = 0; k < used.size(); ++k) {
            EXPECT_TRUE(used[k]) << "palette entry " << k << " is never used";
        }
    }
}

// Each case has at most maxColors colours, so any mode, with or without dithering, must reproduce
// the image exactly.
TEST(Quantize, KeepsExactColoursWhenFewEnough) {
    struct Case {
        int distinct;
        int maxColors;
    };
    for (const Case c :
         {Case{1, 2}, Case{2, 2}, Case{4, 4}, Case{16, 16}, Case{200, 256}, Case{256, 256}}) {
        SCOPED_TRACE(testing::Message() << c.distinct << " colours, N=" << c.maxColors);
        const RgbImage image = makeImage(37, 11, [&](std::uint32_t x, std::uint32_t y) {
            // k is (7x + 3y) mod distinct. Green is 255 - k, which differs for every k up to 255,
            // so distinct k always give distinct colours. Not every residue need occur on a 37×11
            // grid, so the expected count is measured below rather than assumed.
            const auto k =
                static_cast<unsigned>((x * 7 + y * 3) % static_cast<unsigned>(c.distinct));
            return Rgb{static_cast<std::uint8_t>(k * 37), static_cast<std::uint8_t>(255 - k),
                       static_cast<std::uint8_t>(k * 11 + 3)};
        });
        const std::size_t expected = std::min<std::size_t>(distinctColors(image).size(),
                                                           static_cast<std::size_t>(c.distinct));
        // Dithering, by fine dots or by a pattern, has nothing to spread.
        for (const auto& [dither, ordered] :
             {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
            SCOPED_TRACE(testing::Message() << "dither=" << dither << " ordered=" << ordered);
            // The third field is one thread. The fourth is set to true here. The fifth chooses the
            // pattern (ordered) kind of dithering, as the trace labels it.
            const IndexedImage out = quantize(image, {c.maxColors, dither, 1, true, ordered});
            expectWellFormed(out, image, static_cast<std::size_t>(c.maxColors));
            EXPECT_EQ(out.palette.size(), expected);
            const auto error = measureError(image, out);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->meanSquaredError, 0.0);
            // Zero squared error has to come out as an infinite PSNR, not a division fault or a
            // large finite number.
            EXPECT_TRUE(std::isinf(error->psnr));
        }
    }
    // Uneven steps: a pattern as wide as the usual step would mix the two close dark greys.
    const RgbImage steps = makeImage(32, 8, [](std::uint32_t x, std::uint32_t) {
        constexpr std::uint8_t kGreys[] = {0, 16, 128, 255};
        const std::uint8_t v = kGreys[x / 8];
        return Rgb{v, v, v};
    });
    const auto error = measureError(steps, quantize(steps, {4, true, 1, true, true}));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->meanSquaredError, 0.0) << "pattern";
}

TEST(Quantize, ReducesManyColoursToAtMostN) {
    // The size and seed are asserted to give over a thousand colours, so every case below really
    // has to reduce.
    const RgbImage image = makeNoisyGradient(160, 90, 7);
    ASSERT_GT(distinctColors(image).size(), 1000u);
    // Half a dB under what the method reaches on this noisy cube-filling field.
    struct Case {
        int maxColors;
        bool dither;
        double minPsnr;
        bool ordered = false;
    };
    for (const Case c :
         {Case{2, false, 12.1}, Case{4, false, 15.3}, Case{16, false, 21.0}, Case{256, false, 32.1},
          Case{16, true, 18.1}, Case{16, true, 20.6, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "N=" << c.maxColors << " dither=" << c.dither << " ordered=" << c.ordered);
        // Two threads, fourth field true, as in the exact-colour test.
        const IndexedImage out = quantize(image, {c.maxColors, c.dither, 2, true, c.ordered});
        expectWellFormed(out, image, static_cast<std::size_t>(c.maxColors));
        const auto error = measureError(image, out);
        ASSERT_TRUE(error.has_value());
        EXPECT_GT(error->psnr, c.minPsnr);
    }
}

// Only upper bounds are checked. A request of 1 or below still yields at most two entries, and an
// oversized request yields at most 256.
TEST(Quantize, ClampsTheColourCountIntoRange) {
    const RgbImage image = makeNoisyGradient(40, 30, 3);
    EXPECT_LE(quantize(image, {1, false, 1}).palette.size(), 2u);
    EXPECT_LE(quantize(image, {-5, false, 1}).palette.size(), 2u);
    EXPECT_LE(quantize(image, {100000, false, 1}).palette.size(), 256u);
}

// Mostly near-black sky with faint noise and a few bright stars: small palettes for it are
// picked among several candidates.
RgbImage makeStarField(std::uint32_t width, std::uint32_t height, unsigned seed) {
    // About one pixel in 200 (a draw of 0 out of 0..199) is a near-white star.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> faint(0, 30);
    std::uniform_int_distribution<int> star(0, 199);
    return makeImage(width, height, [&](std::uint32_t x, std::uint32_t) {
        if (star(random) == 0) {
            return Rgb{250, 245, 230};
        }
        // The sky brightens left to right. The faint draw (0..30) is scaled by x / width, so at
        // width 301, x = 150 and a draw of 30 the level is 4500 / 301 = 14. Green gets half of
        // that.
        const auto level = static_cast<std::uint8_t>(faint(random) * x / width);
        return Rgb{level, static_cast<std::uint8_t>(level / 2), static_cast<std::uint8_t>(level)};
    });
}

TEST(Quantize, SameBytesForEveryThreadCountAndRun) {
    // Large enough that every stage splits its work into several jobs; the star fields' sizes
    // are no multiple of the blocks their palettes are judged on, and a star field and a
    // gradient are smaller than a block.
    const std::vector<RgbImage> images{makeNoisyGradient(300, 150, 11), makeStarField(301, 157, 5),
                                       makeStarField(7, 5, 6), makeNoisyGradient(7, 5, 12)};
    for (const RgbImage& image : images) {
        for (const int maxColors : {4, 16, 256}) {
            for (const bool dither : {false, true}) {
                SCOPED_TRACE(testing::Message() << image.width << "x" << image.height
                                                << " N=" << maxColors << " dither=" << dither);
                // The single-threaded result is the reference. Two and four threads must match it
                // in both the palette order and every index, not just in quality.
                const IndexedImage reference = quantize(image, {maxColors, dither, 1});
                expectWellFormed(reference, image, static_cast<std::size_t>(maxColors));
                for (const unsigned threads : {2u, 4u}) {
                    const IndexedImage out = quantize(image, {maxColors, dither, threads});
                    EXPECT_EQ(out.palette, reference.palette) << threads << " threads";
                    EXPECT_EQ(out.indices, reference.indices) << threads << " threads";
                }
            }
        }
    }
}

TEST(Quantize, ImagesWithoutPixelsOrWithAShortBuffer) {
    // Default options on a 0×0 image still give a one-entry palette and no indices.
    const IndexedImage empty = quantize(RgbImage{0, 0, {}}, {});
    EXPECT_TRUE(empty.indices.empty());
    EXPECT_EQ(empty.palette.size(), 1u);

    RgbImage shortBuffer = makeNoisyGradient(10, 10, 1);
    // Dropping the last 3 bytes leaves 297 bytes for 100 pixels. The result then has zero size and
    // an empty palette instead of a partial mapping.
    shortBuffer.pixels.resize(shortBuffer.pixels.size() - 3);
    const IndexedImage rejected = quantize(shortBuffer, {});
    EXPECT_EQ(rejected.width, 0u);
    EXPECT_EQ(rejected.height, 0u);
    EXPECT_TRUE(rejected.indices.empty());
    EXPECT_TRUE(rejected.palette.empty());
}

TEST(Quantize, TooManyColoursForAnExactHistogramStillGivesAGoodPalette) {
    // Every pixel its own colour: over a million distinct colours forces the coarse grid.
    const RgbImage image = makeImage(1024, 1100, [](std::uint32_t x, std::uint32_t y) {
        // Key = pixel number times 13. The largest pixel number, 1,126,399, gives 14,643,187,
        // which is below 2^24. So every pixel gets a different 24-bit colour, and there are
        // 1,126,400 colours in all.
        const std::uint32_t key = (y * 1024 + x) * 13u;
        return Rgb{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                   static_cast<std::uint8_t>(key)};
    });
    const ColorHistogram histogram = buildHistogram(image, 2);
    // With that many colours the histogram is not exact: it stays within 2^18 = 262,144 entries,
    // but its counts must still add up to every pixel.
    EXPECT_FALSE(histogram.isExact());
    EXPECT_LE(histogram.entries.size(), std::size_t{1} << 18);
    std::uint64_t counted = 0;
    for (const HistogramEntry& entry : histogram.entries) {
        counted += entry.count;
    }
    EXPECT_EQ(counted, histogram.pixelCount);
    const IndexedImage out = quantize(image, {64, false, 2});
    expectWellFormed(out, image, 64);
    // Even from the inexact histogram, 64 colours must keep the PSNR above 20 dB.
    EXPECT_GT(measureError(image, out)->psnr, 20.0);
}

TEST(Quantize, HistogramCountsEveryPixelOfItsColour) {
    // Six of the nine columns over five rows give 30 pixels of {1, 2, 3}; the other three columns
    // give 15 of {250, 0, 9}.
    const RgbImage image = makeImage(9, 5, [](std::uint32_t x, std::uint32_t) {
        return x < 6 ? Rgb{1, 2, 3} : Rgb{250, 0, 9};
    });
    const ColorHistogram histogram = buildHistogram(image, 4);
    ASSERT_TRUE(histogram.isExact());
    ASSERT_EQ(histogram.entries.size(), 2u);
    for (const HistogramEntry& entry : histogram.entries) {
        EXPECT_EQ(entry.count, (entry.color == Rgb{1, 2, 3}) ? 30u : 15u);
    }
}

// The reference search below keeps the first entry on equal distance, because it uses a strict <.
// Results are compared by colour, not index, because the output palette need not match the input
// one; the plain flat-grey test below ends with one entry out of two.
TEST(Remap, MapsEveryPixelToItsNearestEntryTiesToTheLowerIndex) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto randomByte = [&] { return static_cast<std::uint8_t>(byte(random)); };
    // Sizes sit on and just past powers of two, so any grouping of the palette by such sizes is
    // exercised.
    for (const std::size_t paletteSize : {1u, 2u, 4u, 5u, 7u, 16u, 17u, 32u, 33u, 64u, 256u}) {
        SCOPED_TRACE(testing::Message() << paletteSize << " entries");
        std::vector<Rgb> palette;
        for (std::size_t k = 0; k < paletteSize; ++k) {
            palette.push_back(Rgb{randomByte(), randomByte(), randomByte()});
        }
        // Duplicated entries make exact ties.
        if (paletteSize > 2) {
            // Entry 1 is copied to the last slot, so some pixels are exactly as near to two
            // entries.
            palette[paletteSize - 1] = palette[1];
        }
        const RgbImage image = makeImage(97, 61, [&](std::uint32_t, std::uint32_t) {
            return Rgb{randomByte(), randomByte(), randomByte()};
        });
        const IndexedImage out = remapImage(image, palette, false, 2);
        ASSERT_EQ(out.indices.size(), std::size_t{97} * 61);
        for (std::size_t i = 0; i < out.indices.size(); ++i) {
            const std::uint8_t* pixel = &image.pixels[i * 3];
            // Larger than any real distance, whose maximum is 3 × 255² = 195,075.
            int bestDistance = 1 << 30;
            Rgb bestColor;
            for (const Rgb& color : palette) {
                const int dr = pixel[0] - color.r;
                const int dg = pixel[1] - color.g;
                const int db = pixel[2] - color.b;
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    bestColor = color;
                }
            }
            ASSERT_EQ(out.palette[out.indices[i]], bestColor) << "pixel " << i;
        }
    }
}

TEST(Quantize, WithoutRunPlanningEveryPixelTakesItsNearestEntry) {
    // The mapping reuses what the palette search knew about each colour; no pixel may end up
    // with a farther entry than the nearest, whatever the palette size.
    const RgbImage image = makeNoisyGradient(211, 157, 9);
    for (const int colours : {17, 64, 200, 256}) {
        SCOPED_TRACE(colours);
        QuantizeOptions options{colours, false, 2};
        // With run planning off, the only freedom left is among entries that are equally near. So
        // the test compares distances, not indices, and accepts any of those entries.
        options.keepRuns = false;
        const IndexedImage out = quantize(image, options);
        expectWellFormed(out, image, static_cast<std::size_t>(colours));
        const auto distance = [](const Rgb& entry, const std::uint8_t* pixel) {
            const int dr = entry.r - pixel[0];
            const int dg = entry.g - pixel[1];
            const int db = entry.b - pixel[2];
            return dr * dr + dg * dg + db * db;
        };
        for (std::size_t i = 0; i < out.indices.size(); ++i) {
            const std::uint8_t* pixel = &image.pixels[i * 3];
            int nearest = 1 << 30;
            for (const Rgb& entry : out.palette) {
                nearest = std::min(nearest, distance(entry, pixel));
            }
            ASSERT_EQ(distance(out.palette[out.indices[i]], pixel), nearest) << "pixel " << i;
        }
    }
}

TEST(Remap, DitheringKeepsTheMeanColourOfAFlatArea) {
    // A grey halfway between the two entries: plain mapping picks one, diffusion mixes both.
    const RgbImage image = makeImage(64, 64, [](std::uint32_t, std::uint32_t) {
        // Grey 100 is 30,000 in squared distance from both black and {200, 200, 200}, so plain
        // mapping settles on one of them.
        return Rgb{100, 100, 100};
    });
    const std::vector<Rgb> palette{{0, 0, 0}, {200, 200, 200}};
    const IndexedImage plain = remapImage(image, palette, false, 1);
    // Plain mapping uses one entry, and the output palette holds only that entry.
    EXPECT_EQ(plain.palette.size(), 1u);
    const IndexedImage dithered = remapImage(image, palette, true, 1);
    ASSERT_EQ(dithered.palette.size(), 2u);
    double sum = 0.0;
    for (const std::uint8_t index : dithered.indices) {
        sum += dithered.palette[index].r;
    }
    // Diffusion must mix the two entries so their red channel averages 100, within 2.
    EXPECT_NEAR(sum / static_cast<double>(dithered.indices.size()), 100.0, 2.0);
}

TEST(MeasureError, ComputesMseAndPsnrAndRejectsMismatches) {
    // Only the red of pixel 2 differs, 40 against 43. That gives a squared error of 9 over 6
    // channel values, an MSE of 1.5, and a PSNR of 10 log10(65025 / 1.5), about 46.37 dB.
    const RgbImage original{2, 1, {10, 20, 30, 40, 50, 60}};
    const IndexedImage reduced{2, 1, {0, 1}, {{10, 20, 30}, {43, 50, 60}}};
    const auto error = measureError(original, reduced);
    ASSERT_TRUE(error.has_value());
    EXPECT_DOUBLE_EQ(error->meanSquaredError, 9.0 / 6.0);
    EXPECT_NEAR(error->psnr, 10.0 * std::log10(255.0 * 255.0 / 1.5), 1e-9);

    // Index 2 is outside a two-entry palette, so the measure is refused rather than read out of
    // range.
    const IndexedImage badIndex{2, 1, {0, 2}, {{10, 20, 30}, {43, 50, 60}}};
    EXPECT_FALSE(measureError(original, badIndex).has_value());
    // 1×2 has the same pixel count as 2×1 but a different shape, and is refused too.
    const IndexedImage wrongSize{1, 2, {0, 1}, {{10, 20, 30}, {43, 50, 60}}};
    EXPECT_FALSE(measureError(original, wrongSize).has_value());
}

} // namespace
} // namespace nconv
