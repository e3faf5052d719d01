// Colour reduction: true-colour pixels to at most N palette colours, in three stages that can be
// used and tested apart (histogram -> palette -> remap), plus the error measure that bounds
// quality.
#pragma once

#include "nconv/ColorHistogram.h"
#include "nconv/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nconv {

inline constexpr int kMinColors = 2;
inline constexpr int kMaxColors = 256;

struct QuantizeOptions {
    /// At most this many palette entries, 2 to 256; values outside are clamped into that range.
    int maxColors = 256;
    /// Floyd-Steinberg error diffusion while mapping (off: it breaks the runs that make PCX small).
    bool dither = false;
    /// Worker threads; 0 picks the hardware count. The result is the same for every count.
    unsigned threads = 0;
    /// Without dithering, a pixel may take a slightly further palette entry than the nearest
    /// when that makes a run longer: smaller files for a little more error. Never applies when
    /// the image keeps its exact colours, nor to palettes of more than 128 colours, where it
    /// saved little and cost much time.
    bool keepRuns = true;
    /// With dither: an 8 x 8 threshold pattern instead of error diffusion, which keeps more of
    /// the runs.
    bool ordered = false;
};

/// Reduces image to at most options.maxColors colours. An image that already has that few
/// distinct colours keeps them exactly. Deterministic for the same input and options, whatever
/// the thread count. Palette entries that no pixel uses are left out, so the palette may be
/// shorter than maxColors. An image whose pixel buffer does not hold width * height RGB pixels
/// gives an empty result (width and height 0, no palette).
[[nodiscard]] IndexedImage quantize(const RgbImage& image, const QuantizeOptions& options);

/// Stage 1: counts the colours of image. Needs a consistent image with fewer than 2^32 pixels.
[[nodiscard]] ColorHistogram buildHistogram(const RgbImage& image, unsigned threads);

/// Stage 2: at most maxColors colours that represent the histogram with the least squared error
/// found: the exact colours when there are few enough, otherwise variance-minimising box splits
/// refined by Lloyd (k-means) iterations on the weighted histogram.
[[nodiscard]] std::vector<Rgb> choosePalette(const ColorHistogram& histogram, int maxColors,
                                             unsigned threads);

/// Stage 3: maps every pixel to its nearest palette colour (squared RGB distance, ties to the
/// lower index), with Floyd-Steinberg error diffusion when dither is set. Unused palette entries
/// are dropped. palette must hold 1 to 256 colours.
[[nodiscard]] IndexedImage remapImage(const RgbImage& image, const std::vector<Rgb>& palette,
                                      bool dither, unsigned threads);

struct QuantizationError {
    /// Mean squared error per channel sample (R, G and B each count once).
    double meanSquaredError = 0.0;
    /// Peak signal-to-noise ratio in dB over RGB; infinite when the images are identical.
    double psnr = 0.0;
};

/// How far reduced is from original; nullopt when their sizes differ or an index has no
/// palette entry.
[[nodiscard]] std::optional<QuantizationError> measureError(const RgbImage& original,
                                                            const IndexedImage& reduced);

} // namespace nconv
