// PCX writer: validation, header, scanline packing and layout choice.
#include "nconv/PcxEncoder.h"

#include "PaletteOrder.h"
#include "PcxHeader.h"
#include "RleEncoder.h"
#include "RowPacker.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>

namespace nconv {
namespace {

using detail::IndexMap;

// Distinct, fully saturated colours for header entries no pixel uses: one reader replaces the
// whole header palette by its own when the entries it looks at are all equal.
constexpr std::array<Rgb, 16> kFillerColours{{
    {0, 0, 0},
    {255, 255, 255},
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {0, 255, 255},
    {255, 0, 255},
    {128, 0, 0},
    {0, 128, 0},
    {0, 0, 128},
    {128, 128, 0},
    {0, 128, 128},
    {128, 0, 128},
    {128, 128, 128},
    {64, 64, 64},
}};

PcxError checkDimensions(std::uint32_t width, std::uint32_t height, std::size_t bytesPerPixel,
                         std::size_t bufferSize) {
    if (width == 0 || height == 0) {
        return PcxError::EmptyImage;
    }
    if (width > kMaxWriteDimension || height > kMaxWriteDimension) {
        return PcxError::TooLargeToWrite;
    }
    // Both factors are at most 2^15, so the product fits comfortably.
    if (bufferSize != std::size_t{width} * height * bytesPerPixel) {
        return PcxError::InconsistentImage;
    }
    return PcxError::None;
}

bool isGrey(const std::vector<Rgb>& palette) {
    return std::all_of(palette.begin(), palette.end(),
                       [](Rgb c) { return c.r == c.g && c.g == c.b; });
}

detail::PcxHeader baseHeader(std::uint32_t width, std::uint32_t height, PcxLayout layout,
                             std::size_t bytesPerLine, const PcxEncodeOptions& options) {
    detail::PcxHeader header;
    header.bitsPerPixel = layout.bitsPerPixel;
    header.planes = layout.planes;
    header.xMax = static_cast<std::uint16_t>(width - 1);
    header.yMax = static_cast<std::uint16_t>(height - 1);
    header.hDpi = options.hDpi;
    header.vDpi = options.vDpi;
    header.bytesPerLine = static_cast<std::uint16_t>(bytesPerLine);
    header.encoding = options.runLength ? 1 : 0;
    return header;
}

void writeHeaderPalette(detail::PcxHeader& header, const std::vector<Rgb>& palette,
                        bool fillUnused) {
    std::array<Rgb, 16> entries{};
    const std::size_t used = std::min<std::size_t>(palette.size(), 16);
    std::copy_n(palette.begin(), used, entries.begin());
    if (fillUnused) {
        std::size_t next = used;
        for (const Rgb filler : kFillerColours) {
            if (next == entries.size()) {
                break;
            }
            if (std::find(palette.begin(), palette.end(), filler) == palette.end()) {
                entries[next++] = filler;
            }
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        header.colormap[i * 3] = entries[i].r;
        header.colormap[i * 3 + 1] = entries[i].g;
        header.colormap[i * 3 + 2] = entries[i].b;
    }
}

std::size_t bytesPerLineFor(std::uint32_t width, PcxLayout layout) {
    const std::size_t minimum = detail::minBytesPerLine(width, layout.bitsPerPixel);
    // Byte-per-pixel rows are padded to even as the format asks; bit-planar rows must stay at
    // the minimum because a widely installed reader misplaces pixels in padded planar rows.
    return layout.bitsPerPixel == 8 ? minimum + (minimum & 1) : minimum;
}

struct Candidate {
    PcxLayout layout;
    std::size_t bytesPerLine;
    IndexMap map;             ///< image index -> written index
    std::vector<Rgb> palette; ///< in written order
};

bool hasHeaderPalette(PcxLayout layout) {
    return layout.paletteSize() <= 16;
}

std::size_t trailerSize(PcxLayout layout) {
    return hasHeaderPalette(layout) ? 0 : detail::kVgaPaletteBlockSize;
}

void appendScanline(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> scanline,
                    const PcxEncodeOptions& options) {
    if (options.runLength) {
        detail::appendRleScanline(out, scanline);
    } else {
        out.insert(out.end(), scanline.begin(), scanline.end());
    }
}

// Encoded pixel data of candidate, counted without being written.
std::uint64_t measurePixelData(const IndexedImage& image, const Candidate& candidate,
                               const PcxEncodeOptions& options) {
    if (!options.runLength) {
        return std::uint64_t{image.height} * candidate.bytesPerLine * candidate.layout.planes;
    }
    const detail::RowPacker packer(candidate.layout, candidate.bytesPerLine, candidate.map);
    std::vector<std::uint8_t> scanline(candidate.bytesPerLine * candidate.layout.planes);
    std::uint64_t total = 0;
    for (std::size_t y = 0; y < image.height; ++y) {
        packer.pack({image.indices.data() + y * image.width, image.width}, scanline);
        total += detail::rleScanlineBytes(scanline);
    }
    return total;
}

std::vector<std::uint8_t> encodeCandidate(const IndexedImage& image, const Candidate& candidate,
                                          std::size_t expectedSize,
                                          const PcxEncodeOptions& options) {
    const PcxLayout layout = candidate.layout;
    const std::vector<Rgb>& palette = candidate.palette;
    detail::PcxHeader header =
        baseHeader(image.width, image.height, layout, candidate.bytesPerLine, options);
    // Black-and-white files conventionally say "colour or mono"; the grey mark is for ramps.
    header.paletteInfo = isGrey(palette) && layout != kLayout1x1 ? 2 : 1;
    writeHeaderPalette(header, palette, hasHeaderPalette(layout));

    const std::size_t lineSize = candidate.bytesPerLine * layout.planes;
    std::vector<std::uint8_t> out;
    // The scanline encoder asks for its worst case before trimming; with that much extra room
    // the buffer never moves.
    out.reserve(expectedSize + 2 * lineSize);
    const auto headerBytes = detail::serializeHeader(header);
    out.insert(out.end(), headerBytes.begin(), headerBytes.end());

    const detail::RowPacker packer(layout, candidate.bytesPerLine, candidate.map);
    std::vector<std::uint8_t> scanline(lineSize);
    for (std::size_t y = 0; y < image.height; ++y) {
        packer.pack({image.indices.data() + y * image.width, image.width}, scanline);
        appendScanline(out, scanline, options);
    }

    if (!hasHeaderPalette(layout)) {
        // Some readers look for this block right after the pixel data, others at the end of
        // the file: writing nothing after it satisfies both.
        out.push_back(detail::kVgaPaletteMarker);
        for (std::size_t i = 0; i < 256; ++i) {
            const Rgb c = i < palette.size() ? palette[i] : Rgb{};
            out.push_back(c.r);
            out.push_back(c.g);
            out.push_back(c.b);
        }
    }
    return out;
}

IndexMap compose(const IndexMap& first, const IndexMap& then) {
    IndexMap result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i] = then[first[i]];
    }
    return result;
}

std::vector<Rgb> reorder(const std::vector<Rgb>& palette, const IndexMap& permutation) {
    std::vector<Rgb> result(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        result[permutation[i]] = palette[i];
    }
    return result;
}

} // namespace

PcxError checkEncodable(const IndexedImage& image) {
    if (image.palette.empty()) {
        return PcxError::EmptyImage;
    }
    if (image.palette.size() > 256) {
        return PcxError::InconsistentImage;
    }
    if (const PcxError error = checkDimensions(image.width, image.height, 1, image.indices.size());
        error != PcxError::None) {
        return error;
    }
    // The largest index decides; a branch-free maximum runs many pixels per instruction.
    std::uint8_t largest = 0;
    for (const std::uint8_t index : image.indices) {
        largest = std::max(largest, index);
    }
    return largest >= image.palette.size() ? PcxError::InconsistentImage : PcxError::None;
}

PcxError checkEncodable(const RgbImage& image) {
    return checkDimensions(image.width, image.height, 3, image.pixels.size());
}

std::vector<std::uint8_t> encodePcxLayout(const IndexedImage& image, PcxLayout layout,
                                          const PcxEncodeOptions& options) {
    if (!isKnownLayout(layout) || layout.isTrueColour() ||
        checkEncodable(image) != PcxError::None || image.palette.size() > layout.paletteSize()) {
        return {};
    }
    Candidate candidate{layout, bytesPerLineFor(image.width, layout), {}, image.palette};
    std::iota(candidate.map.begin(), candidate.map.end(), std::uint8_t{0});
    return encodeCandidate(image, candidate, 0, options);
}

std::vector<std::uint8_t> encodePcxBlackAndWhite(const IndexedImage& image,
                                                 const PcxEncodeOptions& options) {
    const std::vector<Rgb> blackThenWhite{{0, 0, 0}, {255, 255, 255}};
    if (image.palette != blackThenWhite || checkEncodable(image) != PcxError::None) {
        return {};
    }
    Candidate candidate{kLayout1x1, bytesPerLineFor(image.width, kLayout1x1), {}, image.palette};
    std::iota(candidate.map.begin(), candidate.map.end(), std::uint8_t{0});
    // Room for the unencoded rows: dithered pictures come close to it.
    const std::size_t rawSize =
        detail::kHeaderSize + std::size_t{image.height} * candidate.bytesPerLine;
    return encodeCandidate(image, candidate, rawSize, options);
}

std::vector<std::uint8_t> encodePcx(const IndexedImage& image, const PcxEncodeOptions& options) {
    if (checkEncodable(image) != PcxError::None) {
        return {};
    }
    // Counting by image index first tells which entries are used; unless colours were merged,
    // which can join runs, the counts carry over to the compact palette unchanged.
    IndexMap identity{};
    std::iota(identity.begin(), identity.end(), std::uint8_t{0});
    const detail::ColourUse imageUse = detail::countUse(image, identity);
    const detail::CompactPalette compact = detail::compactPalette(image.palette, imageUse.pixels);
    const std::size_t count = compact.palette.size();
    const detail::ColourUse use = compact.merged ? detail::countUse(image, compact.remap)
                                                 : detail::renumberUse(imageUse, compact.remap);
    const auto candidateFor = [&](PcxLayout layout, std::size_t bytesPerLine,
                                  const IndexMap& order) {
        return Candidate{layout, bytesPerLine, compose(compact.remap, order),
                         reorder(compact.palette, order)};
    };

    std::vector<Candidate> candidates;
    std::vector<std::uint64_t> sizes;
    // One byte per pixel is sized from the colour counts alone: only lone pixels at an index of
    // 0xC0 or more cost more than the run count says.
    const std::size_t evenLine = bytesPerLineFor(image.width, kLayout8x1);
    const IndexMap byIsolated = detail::orderByIsolated(use, count);
    const auto bytePerPixelSize = [&](std::size_t bytesPerLine) -> std::uint64_t {
        return options.runLength
                   ? detail::bytePerPixelDataSize(use, byIsolated, bytesPerLine != image.width)
                   : std::uint64_t{image.height} * bytesPerLine;
    };
    candidates.push_back(candidateFor(kLayout8x1, evenLine, byIsolated));
    sizes.push_back(bytePerPixelSize(evenLine));
    // An odd row length is read everywhere too, and saves a byte where a row ends in a full run.
    if (evenLine != image.width) {
        candidates.push_back(candidateFor(kLayout8x1, image.width, byIsolated));
        sizes.push_back(bytePerPixelSize(image.width));
    }
    // Neither layout wins everywhere: a single index byte per pixel often runs longer than four
    // bit planes on photographs, while planes win on flat drawings and dithered images.
    if (count <= 16) {
        const PcxLayout planar = count <= 4 ? kLayout1x2 : kLayout1x4;
        const std::size_t planarLine = bytesPerLineFor(image.width, planar);
        candidates.push_back(
            candidateFor(planar, planarLine, detail::orderByFrequency(use, count)));
        candidates.push_back(candidateFor(planar, planarLine, byIsolated));
        sizes.resize(candidates.size());
        // The two bit-plane candidates are measured side by side; without a second thread the
        // caller measures both.
        std::exception_ptr helperFailure;
        std::jthread helper;
        try {
            helper = std::jthread([&] {
                try {
                    sizes[sizes.size() - 1] = measurePixelData(image, candidates.back(), options);
                } catch (...) {
                    helperFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            sizes[sizes.size() - 1] = measurePixelData(image, candidates.back(), options);
        }
        sizes[sizes.size() - 2] =
            measurePixelData(image, candidates[candidates.size() - 2], options);
        if (helper.joinable()) {
            helper.join();
        }
        if (helperFailure) {
            std::rethrow_exception(helperFailure);
        }
    }
    // The first of the smallest, so equal sizes always resolve the same way.
    std::size_t best = 0;
    for (std::size_t c = 1; c < candidates.size(); ++c) {
        if (sizes[c] + trailerSize(candidates[c].layout) <
            sizes[best] + trailerSize(candidates[best].layout)) {
            best = c;
        }
    }
    const std::size_t pixelData = sizes[best];
    const std::size_t expectedSize =
        detail::kHeaderSize + pixelData + trailerSize(candidates[best].layout);
    return encodeCandidate(image, candidates[best], expectedSize, options);
}

std::vector<std::uint8_t> encodePcxRgb(const RgbImage& image, const PcxEncodeOptions& options) {
    if (checkEncodable(image) != PcxError::None) {
        return {};
    }
    const std::size_t bytesPerLine = bytesPerLineFor(image.width, kLayout8x3);
    const detail::PcxHeader header =
        baseHeader(image.width, image.height, kLayout8x3, bytesPerLine, options);
    std::vector<std::uint8_t> out;
    const std::size_t lineSize = bytesPerLine * 3;
    // Photographs barely shrink: room for the raw size, plus the scanline encoder's worst case
    // for one line, avoids copying the output as it grows.
    out.reserve(detail::kHeaderSize + lineSize * image.height + 2 * lineSize);
    const auto headerBytes = detail::serializeHeader(header);
    out.insert(out.end(), headerBytes.begin(), headerBytes.end());

    std::vector<std::uint8_t> scanline(lineSize);
    const std::size_t width = image.width;
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + y * width * 3;
        std::uint8_t* const red = scanline.data();
        std::uint8_t* const green = red + bytesPerLine;
        std::uint8_t* const blue = green + bytesPerLine;
        for (std::size_t x = 0; x < width; ++x) {
            red[x] = row[x * 3];
            green[x] = row[x * 3 + 1];
            blue[x] = row[x * 3 + 2];
        }
        for (std::uint8_t* const planeRow : {red, green, blue}) {
            std::fill(planeRow + width, planeRow + bytesPerLine, planeRow[width - 1]);
        }
        appendScanline(out, scanline, options);
    }
    return out;
}

} // namespace nconv
