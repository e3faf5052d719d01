// PCX writer: validation, header, scanline packing and layout choice.
#include "nconv/PcxEncoder.h"

#include "PaletteOrder.h"
#include "PcxHeader.h"
#include "RleEncoder.h"
#include "RowPacker.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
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

// palette is already in written order; remap turns image indices into written indices.
std::vector<std::uint8_t> encodeWithMap(const IndexedImage& image, PcxLayout layout,
                                        std::size_t bytesPerLine, const IndexMap& remap,
                                        const std::vector<Rgb>& palette,
                                        const PcxEncodeOptions& options) {
    detail::PcxHeader header = baseHeader(image.width, image.height, layout, bytesPerLine, options);
    header.paletteInfo = isGrey(palette) ? 2 : 1;
    const bool headerPalette = layout.paletteSize() <= 16;
    writeHeaderPalette(header, palette, headerPalette);

    const std::size_t lineSize = bytesPerLine * layout.planes;
    std::vector<std::uint8_t> out;
    out.reserve(detail::kHeaderSize + lineSize * image.height / 2 + detail::kVgaPaletteBlockSize);
    const auto headerBytes = detail::serializeHeader(header);
    out.insert(out.end(), headerBytes.begin(), headerBytes.end());

    std::vector<std::uint8_t> values(image.width);
    std::vector<std::uint8_t> scanline(lineSize);
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.indices.data() + y * image.width;
        for (std::size_t x = 0; x < image.width; ++x) {
            values[x] = remap[row[x]];
        }
        detail::packIndexedRow(values, layout, bytesPerLine, scanline);
        detail::appendRleScanline(out, scanline);
    }

    if (!headerPalette) {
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
    const std::size_t paletteSize = image.palette.size();
    const bool indexOutOfRange =
        std::any_of(image.indices.begin(), image.indices.end(),
                    [paletteSize](std::uint8_t i) { return i >= paletteSize; });
    return indexOutOfRange ? PcxError::InconsistentImage : PcxError::None;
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
    IndexMap identity{};
    for (std::size_t i = 0; i < identity.size(); ++i) {
        identity[i] = static_cast<std::uint8_t>(i);
    }
    return encodeWithMap(image, layout, bytesPerLineFor(image.width, layout), identity,
                         image.palette, options);
}

std::vector<std::uint8_t> encodePcx(const IndexedImage& image, const PcxEncodeOptions& options) {
    if (checkEncodable(image) != PcxError::None) {
        return {};
    }
    const detail::CompactPalette compact = detail::compactPalette(image);
    const std::size_t count = compact.palette.size();
    const detail::ColourUse use = detail::countUse(image, compact.remap);

    struct Candidate {
        PcxLayout layout;
        std::size_t bytesPerLine;
        IndexMap order;
    };
    const std::size_t evenLine = bytesPerLineFor(image.width, kLayout8x1);
    std::vector<Candidate> candidates{{kLayout8x1, evenLine, detail::orderByIsolated(use, count)}};
    // An odd row length is read everywhere too, and saves a byte where a row ends in a full run.
    if (evenLine != image.width) {
        candidates.push_back({kLayout8x1, image.width, candidates.front().order});
    }
    // Neither layout wins everywhere: a single index byte per pixel often runs longer than four
    // bit planes on photographs, while planes win on flat drawings and dithered images.
    if (count <= 16) {
        const PcxLayout planar = count <= 4 ? kLayout1x2 : kLayout1x4;
        const std::size_t planarLine = bytesPerLineFor(image.width, planar);
        candidates.push_back({planar, planarLine, detail::orderByFrequency(use, count)});
        candidates.push_back({planar, planarLine, detail::orderByIsolated(use, count)});
    }

    // The candidates are independent: encode them side by side, then pick in list order, so
    // the choice is the same however many of them ran at once.
    std::vector<std::vector<std::uint8_t>> encoded(candidates.size());
    const auto encodeCandidate = [&](std::size_t c) {
        const Candidate& candidate = candidates[c];
        encoded[c] = encodeWithMap(image, candidate.layout, candidate.bytesPerLine,
                                   compose(compact.remap, candidate.order),
                                   reorder(compact.palette, candidate.order), options);
    };
    std::atomic<std::size_t> next{0};
    const auto encodeRemaining = [&] {
        for (std::size_t c = next++; c < candidates.size(); c = next++) {
            encodeCandidate(c);
        }
    };
    std::exception_ptr helperFailure;
    // Joins on the way out, also when the caller's share throws.
    std::jthread helper;
    if (candidates.size() > 1) {
        try {
            helper = std::jthread([&] {
                try {
                    encodeRemaining();
                } catch (...) {
                    helperFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // Without a second thread the caller simply encodes every candidate itself.
        }
    }
    encodeRemaining();
    if (helper.joinable()) {
        helper.join();
    }
    if (helperFailure) {
        std::rethrow_exception(helperFailure);
    }
    std::size_t best = 0;
    for (std::size_t c = 1; c < encoded.size(); ++c) {
        if (encoded[c].size() < encoded[best].size()) {
            best = c;
        }
    }
    return std::move(encoded[best]);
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
    out.reserve(detail::kHeaderSize + lineSize * image.height / 2);
    const auto headerBytes = detail::serializeHeader(header);
    out.insert(out.end(), headerBytes.begin(), headerBytes.end());

    std::vector<std::uint8_t> scanline(lineSize);
    const std::size_t width = image.width;
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + y * width * 3;
        for (std::size_t plane = 0; plane < 3; ++plane) {
            std::uint8_t* planeRow = scanline.data() + plane * bytesPerLine;
            for (std::size_t x = 0; x < width; ++x) {
                planeRow[x] = row[x * 3 + plane];
            }
            std::fill(planeRow + width, planeRow + bytesPerLine, planeRow[width - 1]);
        }
        detail::appendRleScanline(out, scanline);
    }
    return out;
}

} // namespace nconv
