// Measured against Butteraugli and SSIM at 16 and 4 colours: block SSIM ranks one photo's
// palettes much as the Gaussian-window SSIM does (its values run up to 0.05 higher).
#include "mapping/PaletteLook.h"

#include "mapping/OpponentColour.h"
#include "mapping/SmallPaletteMapping.h"
#include "nearest/PaddedPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace nconv::quant {

namespace {

constexpr std::size_t kBlockSide = 8;
constexpr double kBlockPixels = static_cast<double>(kBlockSide * kBlockSide);
// SSIM's usual constants for 8-bit values.
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = (0.03 * 255) * (0.03 * 255);
// Ordinary photographs are judged on a quarter of their blocks, or on fewer rows of blocks when
// that would be more blocks than this: on 4 MP wallpapers an eighth chose as a quarter did in
// half the time; on the Kodak photographs it chose differently, once at 0.004 of SSIM.
constexpr std::size_t kMostJudgedBlocks = 8192;
// At four colours the colour error ranked pairs of palettes as the perceptual distance did nine
// times in ten on the Kodak photographs, but alone it gave up to 0.06 of SSIM; a block SSIM
// gain worth its weight in colour error (0.01 of SSIM for 1 % of the first's colour error) kept
// the worst photo no further below its peers' SSIM than before. With 20 % room for squared
// error instead of 10 % the choices were the same.
constexpr double kBlockSsimWorth = 1.0;
constexpr double kMostColourErrorGrowth = 1.1;
// A palette kept for its block SSIM may cost more squared error: kodim06's split, which brought
// its SSIM within 0.01 of ImageMagick's, had 1.15 to 1.21 times the first's; a wallpaper's
// (Dune) at 1.23 cost 5.8 of Butteraugli.
constexpr double kMostPreferredErrorGrowth = 1.22;
// Nor is one kept where the first palette's mean squared error (over the three channels) is
// above this: there the error lies between far colours, not in texture flattened among close
// ones. Garden's distance layout gained 0.024 of block SSIM (0.003 of SSIM, already above the
// peers') and cost 1.03 of Butteraugli at 1823; the photos whose gaps the margins close erred
// 385 to 1202.
constexpr double kMostPreferredFirstError = 1500.0;

struct PaletteLook {
    /// Of the nearest mapping, per pixel.
    double meanSquaredError = 0.0;
    /// SSIM of R, G and B over 8x8 blocks, averaged: how much local structure survives.
    double blockSsim = 0.0;
    /// The 3-norm over blocks of each block's root mean squared distance in opponent colours
    /// (see OpponentColour): like the perceptual distance, dominated
    /// by the worst places rather than the average.
    double colourErrorNorm = 0.0;
};

// Sums over one block, exact in integers (64 pixels of 8 bits fit easily).
struct Moments {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t aa = 0;
    std::int32_t bb = 0;
    std::int32_t ab = 0;

    void add(std::int32_t x, std::int32_t y) {
        a += x;
        b += y;
        aa += x * x;
        bb += y * y;
        ab += x * y;
    }
    [[nodiscard]] double ssim() const {
        const double ma = a / kBlockPixels;
        const double mb = b / kBlockPixels;
        const double va = aa / kBlockPixels - ma * ma;
        const double vb = bb / kBlockPixels - mb * mb;
        const double cov = ab / kBlockPixels - ma * mb;
        return ((2 * ma * mb + kC1) * (2 * cov + kC2)) /
               ((ma * ma + mb * mb + kC1) * (va + vb + kC2));
    }
};

// opponents holds the image's pixels in opponent colours.
PaletteLook lookAt(const RgbImage& image, const std::vector<Rgb>& palette,
                   const std::vector<OpponentColour>& opponents, WorkerTeam& team) {
    const std::size_t width = image.width;
    const std::size_t height = image.height;
    std::vector<std::uint8_t> indices(width * height);
    PaletteLook look;
    const std::uint64_t error = remapSmallPalette(image, PaddedPalette(palette), indices, team);
    look.meanSquaredError =
        static_cast<double>(error) / static_cast<double>(std::max<std::size_t>(1, indices.size()));
    double ssimSum = 0.0;
    std::size_t blocks = 0;
    double cubedColourSum = 0.0;
    std::vector<OpponentColour> entryOpponents;
    for (const Rgb& entry : palette) {
        entryOpponents.push_back(opponentOf(entry.r, entry.g, entry.b));
    }
    for (std::size_t top = 0; top + kBlockSide <= height; top += kBlockSide) {
        for (std::size_t left = 0; left + kBlockSide <= width; left += kBlockSide) {
            std::array<Moments, 3> channels{};
            float blockColourError = 0.0F;
            for (std::size_t y = top; y < top + kBlockSide; ++y) {
                for (std::size_t x = left; x < left + kBlockSide; ++x) {
                    const std::size_t i = y * width + x;
                    const std::uint8_t* source = &image.pixels[i * 3];
                    const Rgb& entry = palette[indices[i]];
                    const std::array<std::uint8_t, 3> mapped{entry.r, entry.g, entry.b};
                    for (std::size_t c = 0; c < 3; ++c) {
                        channels[c].add(source[c], mapped[c]);
                    }
                    blockColourError += opponentGap(opponents[i], entryOpponents[indices[i]]);
                }
            }
            ssimSum += (channels[0].ssim() + channels[1].ssim() + channels[2].ssim()) / 3.0;
            const double colourRms = std::sqrt(blockColourError / kBlockPixels);
            cubedColourSum += colourRms * colourRms * colourRms;
            ++blocks;
        }
    }
    look.blockSsim = blocks > 0 ? ssimSum / static_cast<double>(blocks) : 1.0;
    look.colourErrorNorm =
        blocks > 0 ? std::cbrt(cubedColourSum / static_cast<double>(blocks)) : 0.0;
    return look;
}

// Every other block of every rowStride-th row of blocks, side by side: a quarter of the pixels
// (stride 2) or fewer, spread over the whole picture, in blocks that stay whole.
RgbImage sampledBlocks(const RgbImage& image, std::size_t rowStride) {
    const std::size_t columns = (image.width / kBlockSide + 1) / 2;
    const std::size_t rows = (image.height / kBlockSide + rowStride - 1) / rowStride;
    RgbImage sample;
    sample.width = static_cast<std::uint32_t>(columns * kBlockSide);
    sample.height = static_cast<std::uint32_t>(rows * kBlockSide);
    sample.pixels.resize(std::size_t{sample.width} * sample.height * 3);
    std::uint8_t* out = sample.pixels.data();
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t y = 0; y < kBlockSide; ++y) {
            const std::uint8_t* line = image.pixels.data() + (rowStride * row * kBlockSide + y) *
                                                                 std::size_t{image.width} * 3;
            for (std::size_t column = 0; column < columns; ++column) {
                out = std::copy_n(line + 2 * column * kBlockSide * 3, kBlockSide * 3, out);
            }
        }
    }
    return sample;
}

std::vector<OpponentColour> opponentsOf(const RgbImage& image) {
    std::vector<OpponentColour> opponents(image.pixels.size() / 3);
    for (std::size_t i = 0; i < opponents.size(); ++i) {
        const std::uint8_t* pixel = &image.pixels[i * 3];
        opponents[i] = opponentOf(pixel[0], pixel[1], pixel[2]);
    }
    return opponents;
}

std::vector<PaletteLook> looksOf(const RgbImage& image,
                                 const std::vector<std::vector<Rgb>>& candidates,
                                 std::size_t rowStride, WorkerTeam& team) {
    const RgbImage sample = sampledBlocks(image, rowStride);
    const std::vector<OpponentColour> opponents = opponentsOf(sample);
    // One distinct candidate per job, each on a team of its own thread: the looks do not depend
    // on each other or on the number of threads. A repeated palette takes its first one's look.
    std::vector<std::size_t> distinct;
    std::vector<std::size_t> firstSame(candidates.size());
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        firstSame[k] = static_cast<std::size_t>(
            std::find(candidates.begin(), candidates.end(), candidates[k]) - candidates.begin());
        if (firstSame[k] == k) {
            distinct.push_back(k);
        }
    }
    std::vector<PaletteLook> looks(candidates.size());
    team.run(distinct.size(), [&](std::size_t job, unsigned) {
        WorkerTeam alone(1);
        const std::size_t k = distinct[job];
        looks[k] = lookAt(sample, candidates[k], opponents, alone);
    });
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        looks[k] = looks[firstSame[k]];
    }
    return looks;
}

// Every other row of blocks, or fewer on large images (see kMostJudgedBlocks).
std::size_t judgedRowStride(const RgbImage& image) {
    const std::size_t blocks =
        std::size_t{image.width / kBlockSide} * std::size_t{image.height / kBlockSide};
    std::size_t rowStride = 2;
    while (blocks / (2 * rowStride) > kMostJudgedBlocks) {
        rowStride *= 2;
    }
    return rowStride;
}

} // namespace

std::size_t leastColourError(const RgbImage& image, const std::vector<std::vector<Rgb>>& candidates,
                             WorkerTeam& team, const std::vector<SsimPreference>& preferences) {
    if (candidates.size() < 2) {
        return 0;
    }
    const std::vector<PaletteLook> looks = looksOf(image, candidates, judgedRowStride(image), team);
    const PaletteLook& first = looks[0];
    const auto score = [&](const PaletteLook& look) {
        return look.colourErrorNorm / std::max(first.colourErrorNorm, 1e-9) -
               kBlockSsimWorth * (look.blockSsim - first.blockSsim);
    };
    std::size_t picked = 0;
    for (std::size_t k = 1; k < looks.size(); ++k) {
        if (looks[k].meanSquaredError <= kMostColourErrorGrowth * first.meanSquaredError &&
            score(looks[k]) < score(looks[picked])) {
            picked = k;
        }
    }
    // The colour error misses texture flattened in a large area of close colours, which SSIM
    // sees first; a palette that keeps much more of it is preferred by its own margin.
    std::size_t chosen = picked;
    bool preferred = false;
    const std::size_t preferable =
        first.meanSquaredError <= kMostPreferredFirstError ? preferences.size() : 0;
    for (std::size_t k = 0; k < std::min(looks.size(), preferable); ++k) {
        const PaletteLook& look = looks[k];
        const bool keepsTexture =
            look.blockSsim >= looks[picked].blockSsim + preferences[k].leastGain &&
            look.colourErrorNorm <=
                preferences[k].mostColourGrowth * looks[picked].colourErrorNorm &&
            look.meanSquaredError <= kMostPreferredErrorGrowth * first.meanSquaredError;
        if (keepsTexture && (!preferred || score(look) < score(looks[chosen]))) {
            chosen = k;
            preferred = true;
        }
    }
    return chosen;
}

} // namespace nconv::quant
