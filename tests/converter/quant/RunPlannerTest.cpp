// Run planning: noise inside a colour's reach joins one run, real edges and lone details that
// are worth their bytes stay, and the plan never costs more than the nearest mapping. The dense
// planner for small palettes must find the cheapest plan there is.
#include "runs/RunPlanner.h"
#include "nconv/PcxEncoder.h"
#include "nconv/Quantize.h"
#include "runs/DenseRunPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace nconv::quant {
namespace {

// Squared RGB distance in 64-bit integers. Its maximum is 195,075 per pixel, but row sums are
// added to prices that reach 2^20.
std::int64_t errorOf(const Rgb& entry, const std::uint8_t* pixel) {
    const std::int64_t dr = std::int64_t{entry.r} - pixel[0];
    const std::int64_t dg = std::int64_t{entry.g} - pixel[1];
    const std::int64_t db = std::int64_t{entry.b} - pixel[2];
    return dr * dr + dg * dg + db * db;
}

// A separate reference mapping. The strict < keeps the lowest index among equally near entries.
std::vector<std::uint8_t> nearestIndices(const std::vector<Rgb>& palette,
                                         const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> indices;
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < palette.size(); ++k) {
            if (errorOf(palette[k], &pixels[i]) < errorOf(palette[best], &pixels[i])) {
                best = k;
            }
        }
        indices.push_back(static_cast<std::uint8_t>(best));
    }
    return indices;
}

// Squared error plus the run prices, counted independently of the planner.
std::int64_t planCost(const std::vector<Rgb>& palette, const std::vector<std::uint8_t>& pixels,
                      const std::vector<std::uint8_t>& indices, RunPrice price) {
    // The cost model the planners are judged by. Each pixel pays its squared error, each run pays
    // startPrice on its first pixel and secondPrice on its second, and later pixels pay nothing.
    // With prices 10 and 4, indices 0, 0, 0, 1 pay 10 + 4 + 10 on top of their errors.
    std::int64_t cost = 0;
    std::size_t runLength = 0;
    for (std::size_t x = 0; x < indices.size(); ++x) {
        cost += errorOf(palette[indices[x]], &pixels[x * 3]);
        // A run restarts at x = 0 and whenever the index changes. Each call therefore prices one
        // row on its own.
        runLength = x > 0 && indices[x] == indices[x - 1] ? runLength + 1 : 1;
        cost += runLength == 1 ? price.startPrice : runLength == 2 ? price.secondPrice : 0;
    }
    return cost;
}

std::vector<std::uint8_t> greyRow(const std::vector<std::uint8_t>& levels) {
    std::vector<std::uint8_t> pixels;
    for (const std::uint8_t level : levels) {
        pixels.insert(pixels.end(), {level, level, level});
    }
    return pixels;
}

// Each typed case runs against both planners. Both are built from a palette and a RunPrice, and
// planRow rewrites the given nearest indices in place.
template <typename Planner>
class EveryPlanner : public testing::Test {};
using Planners = testing::Types<RunPlanner, DenseRunPlanner>;
TYPED_TEST_SUITE(EveryPlanner, Planners);

TYPED_TEST(EveryPlanner, KeepsWhatIsWorthItsBytesAndMergesTheRest) {
    const std::vector<Rgb> greys{{0, 0, 0}, {12, 12, 12}, {200, 200, 200}};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> levels;
        std::int64_t bytePrice;
        std::vector<std::uint8_t> expected;
    };
    // Worked costs for the first pair of cases. Nearest maps 5 to black (75) and 7 to grey 12 (75
    // against 147), giving seven one-pixel runs. Merging costs 3 × 72 = 216 in extra error and
    // saves 6 starts but adds one second price: 1000 at price 200, which merges. At price 1 it
    // saves only 5, so the nearest plan stays.
    const std::vector<Case> cases{
        {"noise around one grey becomes one run",
         {5, 7, 5, 7, 5, 7, 5},
         200,
         {0, 0, 0, 0, 0, 0, 0}},
        {"a cheap byte keeps the nearest colours", {5, 7, 5, 7, 5, 7, 5}, 1, {0, 1, 0, 1, 0, 1, 0}},
        {"a faint lone pixel joins the run around it",
         {0, 0, 0, 12, 0, 0, 0},
         300,
         {0, 0, 0, 0, 0, 0, 0}},
        {"a faint lone pixel stays when bytes are cheap",
         {0, 0, 0, 12, 0, 0, 0},
         100,
         {0, 0, 0, 1, 0, 0, 0}},
        {"a strong edge stays where it is",
         {0, 0, 0, 0, 200, 200, 200, 200},
         5000,
         {0, 0, 0, 0, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> pixels = greyRow(c.levels);
        std::vector<std::uint8_t> indices = nearestIndices(greys, pixels);
        // Both prices are set to the same byte price here.
        TypeParam planner(greys, RunPrice{c.bytePrice, c.bytePrice});
        planner.planRow(pixels.data(), indices.data(), c.levels.size());
        EXPECT_EQ(indices, c.expected);
    }
}

TYPED_TEST(EveryPlanner, NeverCostsMoreThanTheNearestMappingOnRandomRows) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> jitter(-20, 20);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Rgb> palette;
        // Palettes of 2 to 32 colours, rows 1 to 97 pixels wide, and prices from 0 to 899, with
        // the two prices set separately.
        const int colours = 2 + trial % 31;
        for (int k = 0; k < colours; ++k) {
            palette.push_back(Rgb{static_cast<std::uint8_t>(channel(random)),
                                  static_cast<std::uint8_t>(channel(random)),
                                  static_cast<std::uint8_t>(channel(random))});
        }
        // Drifting colour with noise, so runs are possible but never free.
        const std::size_t width = 1 + static_cast<std::size_t>(trial % 97);
        std::vector<std::uint8_t> pixels;
        int base[3] = {channel(random), channel(random), channel(random)};
        for (std::size_t x = 0; x < width; ++x) {
            for (int& value : base) {
                // The base colour drifts by at most 5 per pixel and each pixel adds up to ±20
                // around it. Nearby pixels are similar but rarely identical, so merging them
                // always has an error cost.
                value = std::clamp(value + jitter(random) / 4, 0, 255);
                pixels.push_back(
                    static_cast<std::uint8_t>(std::clamp(value + jitter(random), 0, 255)));
            }
        }
        const std::vector<std::uint8_t> nearest = nearestIndices(palette, pixels);
        const RunPrice price{trial * 7 % 900, trial * 13 % 900};
        std::vector<std::uint8_t> planned = nearest;
        TypeParam planner(palette, price);
        planner.planRow(pixels.data(), planned.data(), width);
        ASSERT_EQ(planned.size(), width);
        EXPECT_TRUE(std::all_of(planned.begin(), planned.end(),
                                [&](std::uint8_t index) { return index < palette.size(); }));
        // The nearest plan is one of the candidates, so the planned row must never be priced above
        // it.
        EXPECT_LE(planCost(palette, pixels, planned, price),
                  planCost(palette, pixels, nearest, price));
    }
}

// The cheapest cost any plan of the row reaches, by trying every plan.
std::int64_t cheapestByTrial(const std::vector<Rgb>& palette,
                             const std::vector<std::uint8_t>& pixels, RunPrice price) {
    // Brute force: counts through all palette.size()^width plans as a number whose least
    // significant digit is pixel 0. Three colours at width 7 give 2187 plans.
    const std::size_t width = pixels.size() / 3;
    std::int64_t cheapest = std::numeric_limits<std::int64_t>::max();
    std::vector<std::uint8_t> plan(width, 0);
    for (;;) {
        cheapest = std::min(cheapest, planCost(palette, pixels, plan, price));
        std::size_t digit = 0;
        // A digit reaching the palette size wraps to 0 and carries. A carry past the last digit
        // means every plan has been tried.
        while (digit < width && ++plan[digit] == palette.size()) {
            plan[digit++] = 0;
        }
        if (digit == width) {
            return cheapest;
        }
    }
}

// Each row is priced on its own, so planning rows together must still give every row its own
// cheapest cost.
TEST(DenseRunPlanner, FindsTheCheapestPlanThereIs) {
    // Short rows over three colours against every plan there is; one, two and three rows
    // planned together, as the converter plans them.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Rgb> palette;
        for (int k = 0; k < 3; ++k) {
            palette.push_back(Rgb{static_cast<std::uint8_t>(channel(random)),
                                  static_cast<std::uint8_t>(channel(random)),
                                  static_cast<std::uint8_t>(channel(random))});
        }
        // Rows are 2 to 7 pixels wide, in groups of 1 to 3.
        const std::size_t width = 2 + static_cast<std::size_t>(trial % 6);
        const std::size_t rows = 1 + static_cast<std::size_t>(trial % 3);
        std::vector<std::uint8_t> pixels;
        for (std::size_t i = 0; i < width * rows * 3; ++i) {
            pixels.push_back(static_cast<std::uint8_t>(channel(random)));
        }
        // Every fourth trial at the largest prices the planner weighs, where its keys span most.
        const bool largest = trial % 4 == 3;
        // The largest trials set both prices to 2^20 = 1,048,576. Otherwise startPrice is below
        // 20,000 and secondPrice is capped at startPrice.
        const std::int64_t startPrice = largest ? std::int64_t{1} << 20 : trial * 997 % 20000;
        const RunPrice price{startPrice,
                             largest ? startPrice
                                     : std::min<std::int64_t>(startPrice, trial * 1499 % 20000)};
        // Planning starts from the nearest mapping of all rows, stored one after another.
        std::vector<std::uint8_t> planned = nearestIndices(palette, pixels);
        DenseRunPlanner planner(palette, price);
        // All rows go to one call; each row's part of the result is then cut out and checked.
        planner.planRows(pixels.data(), planned.data(), width, rows);
        for (std::size_t row = 0; row < rows; ++row) {
            const auto rowPixels = pixels.begin() + static_cast<std::ptrdiff_t>(row * width * 3);
            const std::vector<std::uint8_t> pixelsOfRow(
                rowPixels, rowPixels + static_cast<std::ptrdiff_t>(width * 3));
            const auto rowPlan = planned.begin() + static_cast<std::ptrdiff_t>(row * width);
            const std::vector<std::uint8_t> planOfRow(rowPlan,
                                                      rowPlan + static_cast<std::ptrdiff_t>(width));
            EXPECT_EQ(planCost(palette, pixelsOfRow, planOfRow, price),
                      cheapestByTrial(palette, pixelsOfRow, price))
                << "row " << row;
        }
    }
}

// A run starts at the first pixel of each row or where the index changes. The short-circuit keeps
// i - 1 from being read at a row's start.
std::size_t runCount(const IndexedImage& image) {
    std::size_t runs = 0;
    for (std::size_t i = 0; i < image.indices.size(); ++i) {
        runs += i % image.width == 0 || image.indices[i] != image.indices[i - 1] ? 1 : 0;
    }
    return runs;
}

TEST(RunPlanner, QuantizeMakesFewerRunsAndSmallerFilesForLittleError) {
    // A noisy gradient: the nearest mapping breaks runs all over, the planner mends most.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-5, 5);
    RgbImage image{240, 120, {}};
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            // Red follows x, green follows 2y and blue stays near 100, each with its own ±5 noise,
            // so nearest mapping flickers between neighbouring entries.
            for (const int level : {static_cast<int>(x), static_cast<int>(y * 2), 100}) {
                image.pixels.push_back(
                    static_cast<std::uint8_t>(std::clamp(level + noise(random), 0, 255)));
            }
        }
    }
    // At most this share of the nearest mapping's runs and bytes; 128 colours spend least, and
    // full 256-colour palettes are not planned at all.
    // With four colours the file size hinges on how the bit planes split the palette, which the
    // encoder decides, so only runs count there.
    struct Case {
        int colours;
        double runShare;
        double byteShare;
    };
    // Each case gives the share of the nearest mapping's runs and encoded bytes that must not be
    // reached. A byte share of 0 skips the size check.
    for (const Case& c : {Case{4, 0.7, 0.0}, Case{16, 0.7, 0.95}, Case{128, 0.95, 0.99}}) {
        SCOPED_TRACE(c.colours);
        // Two threads. The same options are run first without and then with run planning, so only
        // planning differs.
        QuantizeOptions options{c.colours, false, 2};
        options.keepRuns = false;
        const IndexedImage nearest = quantize(image, options);
        options.keepRuns = true;
        const IndexedImage planned = quantize(image, options);
        EXPECT_LT(static_cast<double>(runCount(planned)),
                  static_cast<double>(runCount(nearest)) * c.runShare);
        // Planning may give up at most half a dB of PSNR against the nearest mapping.
        EXPECT_GT(measureError(image, planned)->psnr, measureError(image, nearest)->psnr - 0.5);
        if (c.byteShare > 0.0) {
            EXPECT_LT(static_cast<double>(encodePcx(planned).size()),
                      static_cast<double>(encodePcx(nearest).size()) * c.byteShare);
        }
    }
}

} // namespace
} // namespace nconv::quant
