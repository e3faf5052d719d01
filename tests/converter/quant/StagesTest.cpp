// The palette stage on colours whose best palette is known, and the worker team every stage
// shares its work through.
#include "nconv/Quantize.h"
#include "nearest/CentreNeighbours.h"
#include "palette/FourEntryLayouts.h"
#include "palette/LearningPalette.h"
#include "palette/LloydRefiner.h"
#include "palette/Palette.h"
#include "workers/WorkerTeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace nconv {
namespace {

// Tight clusters around known colours: the best palette with one entry per cluster is the
// clusters' means, whatever the start.
TEST(ChoosePalette, FindsTheMeansOfSeparatedClusters) {
    const std::vector<Rgb> centres{{30, 40, 200}, {220, 30, 40}, {40, 210, 60}, {200, 200, 190}};
    struct Case {
        int spread;    // colours per channel around each centre
        bool dominant; // one cluster holds most pixels
    };
    // 5^3 colours per cluster stays on the direct path; 23^3 goes through the coarse grid.
    for (const Case c : {Case{5, false}, Case{5, true}, Case{23, false}}) {
        SCOPED_TRACE(testing::Message() << "spread " << c.spread << " dominant " << c.dominant);
        ColorHistogram histogram;
        std::vector<double> sums(centres.size() * 3, 0.0);
        std::vector<double> weights(centres.size(), 0.0);
        const int half = c.spread / 2;
        for (std::size_t k = 0; k < centres.size(); ++k) {
            for (int dr = -half; dr <= half; ++dr) {
                for (int dg = -half; dg <= half; ++dg) {
                    for (int db = -half; db <= half; ++db) {
                        const Rgb color{static_cast<std::uint8_t>(centres[k].r + dr),
                                        static_cast<std::uint8_t>(centres[k].g + dg),
                                        static_cast<std::uint8_t>(centres[k].b + db)};
                        const std::uint32_t count =
                            (c.dominant && k == 0 ? 50u : 1u) +
                            static_cast<std::uint32_t>(std::abs(dr + dg) % 3);
                        histogram.entries.push_back({color, count});
                        histogram.pixelCount += count;
                        sums[k * 3] += count * color.r;
                        sums[k * 3 + 1] += count * color.g;
                        sums[k * 3 + 2] += count * color.b;
                        weights[k] += count;
                    }
                }
            }
        }
        // The same colours as pixels: quantize takes its own route for small palettes.
        RgbImage image{0, 1, {}};
        for (const HistogramEntry& entry : histogram.entries) {
            for (std::uint32_t n = 0; n < entry.count; ++n) {
                image.pixels.insert(image.pixels.end(),
                                    {entry.color.r, entry.color.g, entry.color.b});
            }
        }
        image.width = static_cast<std::uint32_t>(image.pixels.size() / 3);
        const std::vector<Rgb> fromHistogram = choosePalette(histogram, 4, 2);
        const std::vector<Rgb> fromPixels = quantize(image, {4, false, 2}).palette;
        for (const std::vector<Rgb>* palette : {&fromHistogram, &fromPixels}) {
            ASSERT_EQ(palette->size(), 4u);
            for (std::size_t k = 0; k < centres.size(); ++k) {
                const auto near = [&](const Rgb& entry) {
                    return std::abs(entry.r - sums[k * 3] / weights[k]) <= 0.5 &&
                           std::abs(entry.g - sums[k * 3 + 1] / weights[k]) <= 0.5 &&
                           std::abs(entry.b - sums[k * 3 + 2] / weights[k]) <= 0.5;
                };
                EXPECT_EQ(std::count_if(palette->begin(), palette->end(), near), 1)
                    << "cluster " << k << (palette == &fromPixels ? " from pixels" : "");
            }
        }
    }
}

// A dominant colour with a faint spread and a long, thin tail of other colours: from the same
// start, the passes must reach a lower sum of distances than the least-squares layout does (a
// weight that grows with distance, or a wrong assignment, does not).
// One entry for a dominant colour and a far minority: the least sum of distances sits on the
// dominant colour, where the mean (and so a least-squares layout) is pulled a sixth of the way
// towards the minority.
TEST(DistanceLayout, MovesTowardsTheWeightedMedian) {
    quant::CellPoints cells;
    cells.points.push_back({200, 80, 60, 1000});
    cells.points.push_back({480, 80, 60, 200});
    const quant::Centres mean{{(200.0 * 1000 + 480.0 * 200) / 1200, 80, 60}};
    const quant::Centres laidOut = quant::distanceLayout(cells, mean);
    ASSERT_EQ(laidOut.size(), 1U);
    EXPECT_LT(laidOut[0][0], 205.0);
    EXPECT_GE(laidOut[0][0], 200.0);
}

// Two entries on one colour and a far one with no entry: the copy serves nothing (ties go to
// the lower index), and k-means alone would leave it there for ever.
TEST(LearningPalette, MovesAnIdleEntryToTheWorstServedColour) {
    const std::vector<quant::WeightedPoint> points{
        {100, 100, 100, 500}, {104, 98, 100, 500}, {420, 60, 300, 3}};
    const std::vector<std::array<double, 3>> start{{102, 99, 100}, {102, 99, 100}};
    const std::vector<std::array<double, 3>> learnt = quant::refineFromErrors(points, start);
    ASSERT_EQ(learnt.size(), 2U);
    const auto at = [&](double x, double y, double z) {
        return std::count_if(learnt.begin(), learnt.end(), [&](const auto& centre) {
            return std::abs(centre[0] - x) < 3 && std::abs(centre[1] - y) < 3 &&
                   std::abs(centre[2] - z) < 3;
        });
    };
    EXPECT_EQ(at(102, 99, 100), 1);
    EXPECT_EQ(at(420, 60, 300), 1);
}

// A dark field of faint steps with a few bright points (stars): the least squared error spends
// all four entries on the dark, where the points' error, great as it is, weighs too little.
TEST(LearningPalette, GivesTheBrightPointsOfADarkFieldAnEntry) {
    quant::CellPoints cells;
    for (std::int32_t level = 0; level <= 120; level += 4) {
        cells.points.push_back({level, level * 3 / 4, level, 2000});
    }
    const quant::WeightedPoint star{500, 496, 480, 12};
    cells.points.push_back(star);
    quant::WorkerTeam team(1);
    const auto served = [&](const std::vector<Rgb>& palette) {
        return std::any_of(palette.begin(), palette.end(), [](const Rgb& entry) {
            return entry.r >= 240 && entry.g >= 240 && entry.b >= 230;
        });
    };
    ASSERT_FALSE(served(quant::choosePaletteFromCells(cells, 4, team)));
    const std::vector<Rgb> learnt = quant::learnPalette(cells, 4, team);
    ASSERT_EQ(learnt.size(), 4U);
    EXPECT_TRUE(served(learnt));
    // The dark field's own layout keeps that entry and still steps through the faint sky.
    const std::vector<Rgb> dark = quant::learnDarkFieldPalette(cells, 4, team);
    ASSERT_EQ(dark.size(), 4U);
    EXPECT_TRUE(served(dark));
    EXPECT_GE(
        std::count_if(dark.begin(), dark.end(), [](const Rgb& entry) { return entry.r <= 30; }), 2);
}

// The short-list search must give the exact nearest centre (ties to the lower index) or admit
// that it cannot, and never claim the runner-up is farther than it is, also once the lists
// were rebuilt for moved centres.
TEST(CentreNeighbours, FindsTheExactNearestOrSaysItCannot) {
    std::mt19937 random(5);
    quant::WorkerTeam team(2);
    struct Case {
        std::size_t centres;
        int range; // centre coordinates 0..range-1: small ranges give ties and duplicates
    };
    for (const Case c : {Case{2, 512}, Case{20, 512}, Case{256, 512}, Case{256, 24}}) {
        SCOPED_TRACE(testing::Message() << c.centres << " centres in " << c.range);
        std::uniform_int_distribution<int> coordinate(0, c.range - 1);
        std::vector<std::array<double, 3>> centres(c.centres);
        for (auto& centre : centres) {
            centre = {double(coordinate(random)), double(coordinate(random)),
                      double(coordinate(random))};
        }
        quant::CentreNeighbours neighbours;
        std::size_t found = 0;
        // The second round moves the centres a little and rebuilds the same lists, which
        // starts from the lists before.
        for (int trial = 0; trial < 4000; ++trial) {
            if (trial % 2000 == 0) {
                if (trial > 0) {
                    std::uniform_int_distribution<int> step(-3, 3);
                    for (auto& centre : centres) {
                        for (double& value : centre) {
                            value += step(random);
                        }
                    }
                }
                neighbours.reset(centres, team);
            }
            const std::array<double, 3> point{
                double(coordinate(random)), double(coordinate(random)), double(coordinate(random))};
            std::vector<double> squared(centres.size());
            for (std::size_t k = 0; k < centres.size(); ++k) {
                const double dx = centres[k][0] - point[0];
                const double dy = centres[k][1] - point[1];
                const double dz = centres[k][2] - point[2];
                squared[k] = dx * dx + dy * dy + dz * dz;
            }
            const auto nearest = static_cast<unsigned>(
                std::min_element(squared.begin(), squared.end()) - squared.begin());
            std::vector<double> others = squared;
            others.erase(others.begin() + nearest);
            const double second = *std::min_element(others.begin(), others.end());
            const auto own = static_cast<unsigned>(random() % centres.size());
            // Exact for whole-number centres and points.
            const auto result =
                neighbours.nearestTwo(point, own, squared[own], std::sqrt(squared[own]));
            if (!result.found) {
                continue;
            }
            ++found;
            ASSERT_EQ(result.index, nearest) << "trial " << trial;
            ASSERT_EQ(result.distance, squared[nearest]);
            ASSERT_LE(result.secondBound, second);
        }
        EXPECT_GT(found, 0u);
    }
}

TEST(WorkerTeam, RunsEveryJobOnceOnAnyTeamSize) {
    for (const unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        quant::WorkerTeam team(threads);
        ASSERT_GE(team.size(), 1u);
        // Several rounds on one team: a worker must not miss a round or run one twice.
        for (const std::size_t jobs :
             {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
            std::vector<std::atomic<int>> runs(jobs);
            std::atomic<bool> workerInRange{true};
            team.run(jobs, [&](std::size_t job, unsigned worker) {
                runs[job].fetch_add(1);
                if (worker >= team.size()) {
                    workerInRange = false;
                }
            });
            for (std::size_t job = 0; job < jobs; ++job) {
                ASSERT_EQ(runs[job].load(), 1) << "job " << job << " of " << jobs;
            }
            EXPECT_TRUE(workerInRange.load());
        }
    }
}

} // namespace
} // namespace nconv
