// Black-and-white copies: drawings keep solid strokes, and dithered pictures keep the tone the
// eye sees from a step away.
#include "nconv/BlackAndWhite.h"
#include "nconv/PcxDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using nconv::Dithering;
using nconv::Rgb;

// A 64 x 40 drawing: 1- and 3-pixel lines and a filled box in `stroke` on `background`, with a
// few pixels halfway between them along the box edge, as anti-aliasing leaves.
struct Drawing {
    nconv::RgbImage image;
    std::vector<int> expected; ///< 0 stroke, 1 background, -1 either
};

// Builds the picture row by row, appending three bytes per pixel in the same order as `expected`,
// so index i of `expected` labels pixel i of `image`. For black on white, `between` is (127, 127,
// 127), because the integer halving drops the remainder.
Drawing drawing(Rgb background, Rgb stroke) {
    constexpr std::uint32_t kWidth = 64;
    constexpr std::uint32_t kHeight = 40;
    Drawing d{{kWidth, kHeight, {}}, {}};
    const Rgb between{static_cast<std::uint8_t>((background.r + stroke.r) / 2),
                      static_cast<std::uint8_t>((background.g + stroke.g) / 2),
                      static_cast<std::uint8_t>((background.b + stroke.b) / 2)};
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // Marks a one-pixel column at x = 5, a three-row band at y = 10 to 12 across the whole
            // width, and a box from x = 30 to 49 that runs from y = 20 to the bottom row.
            const bool line = x == 5 || (y >= 10 && y < 13) || (x >= 30 && x < 50 && y >= 20);
            // The column just right of the box gets the halfway colour and the label -1, so either
            // result passes there.
            const bool edge = !line && x == 50 && y >= 20;
            const Rgb c = line ? stroke : edge ? between : background;
            d.image.pixels.insert(d.image.pixels.end(), {c.r, c.g, c.b});
            d.expected.push_back(line ? 0 : edge ? -1 : 1);
        }
    }
    return d;
}

TEST(BlackAndWhite, StrokesStaySolidAndPureGroundsStayPure) {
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
    // Only exact black or exact white counts as pure: a dithered pure area must come out as one
    // colour.
    const auto isPure = [](Rgb c) { return c == Rgb{0, 0, 0} || c == Rgb{255, 255, 255}; };
    for (const Case& c : cases) {
        const Drawing d = drawing(c.background, c.stroke);
        for (const Dithering dithering :
             {Dithering::None, Dithering::FineDots, Dithering::Pattern}) {
            const nconv::IndexedImage bw = nconv::toBlackAndWhite(d.image, dithering);
            ASSERT_EQ(bw.palette, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}})) << c.name;
            ASSERT_EQ(bw.indices.size(), d.expected.size()) << c.name;
            // Without dithering every stroke and ground is solid; dithered, the pure ones are,
            // with no dot spilling over from their grey neighbours.
            const bool strokeSolid = dithering == Dithering::None || isPure(c.stroke);
            const bool groundSolid = dithering == Dithering::None || isPure(c.background);
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < d.expected.size(); ++i) {
                const bool checked =
                    (d.expected[i] == 0 && strokeSolid) || (d.expected[i] == 1 && groundSolid);
                // The bool adds 1 for each checked pixel whose black (0) or white (1) index
                // differs from its label. Pixels labelled -1, and unchecked grey areas, add
                // nothing.
                wrong += checked && bw.indices[i] != d.expected[i];
            }
            EXPECT_EQ(wrong, 0u) << c.name << ", dithering " << static_cast<int>(dithering);
        }
    }
}

// Lightness 0 to 1 blurred by a Gaussian of sigma 2 pixels, borders mirrored: what the eye sees
// of a halftone from a step away.
std::vector<double> blurred(const std::vector<double>& plane, std::size_t width,
                            std::size_t height) {
    constexpr int kRadius = 8;
    std::vector<double> kernel;
    for (int i = -kRadius; i <= kRadius; ++i) {
        // exp(-i² / 8) is a Gaussian with 2σ² = 8, so σ = 2. The radius of 8 covers four sigmas on
        // each side.
        kernel.push_back(std::exp(-i * i / 8.0));
    }
    double sum = 0;
    for (const double k : kernel) {
        sum += k;
    }
    // Reflects an out-of-range position back inside, repeating the border pixel. For example, -1
    // becomes 0, -2 becomes 1, and 66 in a width of 64 becomes 61. The loop reflects again when
    // the kernel reaches past a side shorter than the radius.
    const auto mirror = [](long i, std::size_t size) {
        const long n = static_cast<long>(size);
        while (i < 0 || i >= n) {
            i = i < 0 ? -i - 1 : 2 * n - i - 1;
        }
        return static_cast<std::size_t>(i);
    };
    // The blur is separable: each row is blurred into `across`, then each column of `across` is
    // blurred into `out`. Both passes divide by the kernel sum, so a flat plane keeps its value.
    std::vector<double> across(plane.size());
    std::vector<double> out(plane.size());
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            double v = 0;
            for (int i = -kRadius; i <= kRadius; ++i) {
                v += kernel[static_cast<std::size_t>(i + kRadius)] *
                     plane[y * width + mirror(static_cast<long>(x) + i, width)];
            }
            across[y * width + x] = v / sum;
        }
    }
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            double v = 0;
            for (int i = -kRadius; i <= kRadius; ++i) {
                v += kernel[static_cast<std::size_t>(i + kRadius)] *
                     across[mirror(static_cast<long>(y) + i, height) * width + x];
            }
            out[y * width + x] = v / sum;
        }
    }
    return out;
}

struct Tone {
    double error = 0; ///< RMS of the blurred lightness difference
    double meanShift = 0;
};

Tone toneOf(const nconv::RgbImage& source, const nconv::IndexedImage& bw) {
    const std::vector<std::uint8_t> lightness = nconv::lightnessOf(source);
    std::vector<double> before(lightness.size());
    std::vector<double> after(lightness.size());
    Tone tone;
    for (std::size_t i = 0; i < lightness.size(); ++i) {
        before[i] = lightness[i] / 255.0;
        // Uses the palette index itself as lightness, which holds only while black is index 0 and
        // white is index 1.
        after[i] = bw.indices[i];
        // A positive mean shift means the black-and-white copy reads lighter on average than the
        // source.
        tone.meanShift += after[i] - before[i];
    }
    tone.meanShift /= static_cast<double>(lightness.size());
    const std::vector<double> a = blurred(before, source.width, source.height);
    const std::vector<double> b = blurred(after, source.width, source.height);
    for (std::size_t i = 0; i < a.size(); ++i) {
        tone.error += (a[i] - b[i]) * (a[i] - b[i]);
    }
    // The root mean square of the per-pixel difference between the two blurred planes, on the same
    // 0 to 1 scale.
    tone.error = std::sqrt(tone.error / static_cast<double>(a.size()));
    return tone;
}

nconv::RgbImage greyRamp() {
    nconv::RgbImage ramp{512, 64, {}};
    for (std::uint32_t y = 0; y < ramp.height; ++y) {
        for (std::uint32_t x = 0; x < ramp.width; ++x) {
            // Each grey level from 0 to 255 fills two adjacent columns, so column x has level x /
            // 2.
            const auto v = static_cast<std::uint8_t>(x / 2);
            ramp.pixels.insert(ramp.pixels.end(), {v, v, v});
        }
    }
    return ramp;
}

// A corpus photograph, or nothing (the test then skips, and fails under CI).
std::optional<nconv::RgbImage> photograph() {
    const char* corpus = std::getenv("VANTOREL_CORPUS_DIR");
    if (corpus == nullptr) {
        return std::nullopt;
    }
    std::ifstream in(std::filesystem::path(corpus) / "photos-pcx" / "kodim23.pcx",
                     std::ios::binary);
    // An unopenable file leaves the stream failed, and this vector then stays empty; judging that
    // input is left to decodePcx.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    nconv::DecodedPcx decoded = nconv::decodePcx(bytes);
    if (!decoded.ok()) {
        return std::nullopt;
    }
    return nconv::toRgb(std::move(decoded));
}

TEST(BlackAndWhite, DitheringKeepsEveryTone) {
    const nconv::RgbImage ramp = greyRamp();
    // Split, the ramp turns into a black and a white half (tones within a few levels of the
    // split may follow their neighbours' run).
    const nconv::IndexedImage split = nconv::toBlackAndWhite(ramp, Dithering::None);
    for (std::uint32_t x = 0; x < ramp.width; ++x) {
        // Only row 0 is checked, since `split.indices[x]` indexes the first row. Levels 120 to 135
        // are skipped, and above 127 a column must be white (1).
        if (x / 2 < 120 || x / 2 > 135) {
            ASSERT_EQ(split.indices[x], x / 2 > 127 ? 1 : 0) << "column " << x;
        }
    }
    struct Case {
        const char* name;
        Dithering dithering;
        double largestError;
    };
    const Case cases[] = {{"fine dots", Dithering::FineDots, 0.015},
                          {"pattern", Dithering::Pattern, 0.025}};
    const std::optional<nconv::RgbImage> photo = photograph();
    for (const Case& c : cases) {
        for (const auto& [name, image] :
             {std::pair{"ramp", &ramp}, std::pair{"photograph", photo ? &*photo : nullptr}}) {
            if (image == nullptr) {
                continue;
            }
            const nconv::IndexedImage bw = nconv::toBlackAndWhite(*image, c.dithering);
            // Converting the same image a second time must give the same indices.
            EXPECT_EQ(bw.indices, nconv::toBlackAndWhite(*image, c.dithering).indices)
                << "deterministic";
            const Tone tone = toneOf(*image, bw);
            EXPECT_LE(tone.error, c.largestError) << c.name << ", " << name;
            EXPECT_LE(std::abs(tone.meanShift), 0.01) << c.name << ", " << name;
        }
    }
    // The skip or failure comes only after the ramp's checks have already run.
    if (!photo) {
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") {
            FAIL() << "missing under CI: the corpus photograph kodim23";
        }
        GTEST_SKIP() << "skipped the photograph, missing: the corpus (VANTOREL_CORPUS_DIR)";
    }
}

} // namespace
