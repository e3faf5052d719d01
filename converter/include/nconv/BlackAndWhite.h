// Black-and-white copies: every pixel pure black or pure white, by its lightness, either split
// at the level that best separates the picture or with error diffusion.
#pragma once

#include "nconv/Dithering.h"
#include "nconv/Image.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace nconv {

struct DecodedPcx;

/// Pixel counts of each lightness value 0 to 255.
using LightnessHistogram = std::array<std::uint64_t, 256>;

/// Lightness of every pixel of image: luma with the weights 0.299, 0.587, 0.114 on the stored
/// (gamma-encoded) values, rounded, as most image programs turn colour into grey.
[[nodiscard]] std::vector<std::uint8_t> lightnessOf(const RgbImage& image);

/// The level that best separates the histogram into a dark and a light class (largest
/// variance between the classes; the middle of the levels that tie). Pixels above it are
/// light. A histogram with a single level, or none, gives 127: a flat picture keeps the
/// nearer of black and white.
[[nodiscard]] std::uint8_t separatingLevel(const LightnessHistogram& histogram);

/// image with every pixel black (index 0) or white (index 1); the palette is always those two
/// colours in that order. Without dithering the split is separatingLevel of the picture's
/// lightness. Fine dots spread each pixel's lightness error to its unvisited neighbours of
/// similar lightness, so every tone keeps its mean and no dot crosses an edge; the pattern sets
/// each pixel against its place in an 8 x 8 threshold matrix. Either way pure black and pure
/// white stay solid. Deterministic. An image whose pixel buffer does not hold width * height
/// RGB pixels gives an empty result.
[[nodiscard]] IndexedImage toBlackAndWhite(const RgbImage& image, Dithering dithering);

/// True when file, which decoded to decoded, is already a black-and-white copy in the one form
/// every common reader takes alike: version 5, run-length encoded, 1 bit x 1 plane with header
/// entries 0 black and 1 white, minimum or even row length, no run crossing a scanline end.
[[nodiscard]] bool isPlainBlackAndWhitePcx(std::span<const std::uint8_t> file,
                                           const DecodedPcx& decoded);

} // namespace nconv
