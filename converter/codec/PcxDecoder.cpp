// PCX reader: header checks and limits first, then one scanline at a time into a buffer whose
// size was fixed up front.
#include "nconv/PcxDecoder.h"

#include "HeaderPalette.h"
#include "PcxHeader.h"
#include "RowPacker.h"
#include "ScanlineReader.h"

#include <algorithm>

namespace nconv {
namespace {

using detail::kHeaderSize;
using detail::kVgaPaletteBlockSize;

// Each two-byte run expands to at most 63 bytes.
constexpr std::uint64_t kMaxRleExpansionTimesTwo = 63;

std::vector<Rgb> readVgaPalette(std::span<const std::uint8_t> block) {
    std::vector<Rgb> palette(256);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {block[1 + i * 3], block[2 + i * 3], block[3 + i * 3]};
    }
    return palette;
}

// Readers disagree on where this block lives: right after the pixel data, or the last 769
// bytes of the file (a few writers pad in between). Take the first of the two that carries the
// marker; never one that overlaps the pixel data.
PcxError findVgaPalette(std::span<const std::uint8_t> file, PcxInfo& info,
                        std::vector<Rgb>& palette) {
    const std::size_t size = file.size();
    const std::size_t dataEnd = info.dataEnd;
    if (size - dataEnd < kVgaPaletteBlockSize) {
        return PcxError::MissingPalette;
    }
    if (file[dataEnd] == detail::kVgaPaletteMarker) {
        info.vgaPaletteOffset = dataEnd;
    } else if (file[size - kVgaPaletteBlockSize] == detail::kVgaPaletteMarker) {
        info.vgaPaletteOffset = size - kVgaPaletteBlockSize;
    } else {
        return PcxError::MissingPalette;
    }
    palette = readVgaPalette(file.subspan(info.vgaPaletteOffset, kVgaPaletteBlockSize));
    return PcxError::None;
}

PcxError decodeIndexed(std::span<const std::uint8_t> file, const detail::PcxHeader& header,
                       DecodedPcx& out) {
    const PcxInfo& info = out.info;
    const std::size_t bytesPerLine = info.bytesPerLine;
    std::vector<std::uint8_t> scanline(bytesPerLine * info.layout.planes);
    IndexedImage& image = out.indexed;
    image.width = info.width;
    image.height = info.height;
    image.indices.resize(std::size_t{info.width} * info.height);
    detail::ScanlineReader reader(file, kHeaderSize, info.encoding == 0);
    for (std::size_t y = 0; y < info.height; ++y) {
        if (!reader.read(scanline)) {
            return PcxError::Truncated;
        }
        const std::span<std::uint8_t> row(image.indices.data() + y * info.width, info.width);
        detail::unpackIndexedRow(scanline, info.layout, bytesPerLine, row);
    }
    out.info.dataEnd = reader.position();
    out.info.runsCrossScanlines = reader.runCrossedLineEnd();
    if (info.layout == kLayout8x1) {
        return findVgaPalette(file, out.info, image.palette);
    }
    image.palette = detail::headerPalette(header);
    return PcxError::None;
}

PcxError decodeTrueColour(std::span<const std::uint8_t> file, DecodedPcx& out) {
    const PcxInfo& info = out.info;
    const std::size_t bytesPerLine = info.bytesPerLine;
    const std::size_t width = info.width;
    const bool hasAlpha = info.layout.planes == 4;
    std::vector<std::uint8_t> scanline(bytesPerLine * info.layout.planes);
    out.rgb.width = info.width;
    out.rgb.height = info.height;
    out.rgb.pixels.resize(width * info.height * 3);
    if (hasAlpha) {
        out.alpha.resize(width * info.height);
    }
    detail::ScanlineReader reader(file, kHeaderSize, info.encoding == 0);
    for (std::size_t y = 0; y < info.height; ++y) {
        if (!reader.read(scanline)) {
            return PcxError::Truncated;
        }
        std::uint8_t* rgbRow = out.rgb.pixels.data() + y * width * 3;
        for (std::size_t plane = 0; plane < 3; ++plane) {
            const std::uint8_t* planeRow = scanline.data() + plane * bytesPerLine;
            for (std::size_t x = 0; x < width; ++x) {
                rgbRow[x * 3 + plane] = planeRow[x];
            }
        }
        if (hasAlpha) {
            std::copy_n(scanline.begin() + static_cast<std::ptrdiff_t>(3 * bytesPerLine), width,
                        out.alpha.begin() + static_cast<std::ptrdiff_t>(y * width));
        }
    }
    out.info.dataEnd = reader.position();
    out.info.runsCrossScanlines = reader.runCrossedLineEnd();
    return PcxError::None;
}

} // namespace

PcxError readPcxInfo(std::span<const std::uint8_t> file, PcxInfo& info,
                     const DecodeLimits& limits) {
    if (file.size() < kHeaderSize || file[0] != detail::kManufacturer) {
        return PcxError::NotPcx;
    }
    const detail::PcxHeader header = detail::parseHeader(file.first<kHeaderSize>());
    info.version = header.version;
    info.encoding = header.encoding;
    info.layout = header.layout();
    info.bytesPerLine = header.bytesPerLine;
    info.hDpi = header.hDpi;
    info.vDpi = header.vDpi;
    if (header.version > 5) {
        return PcxError::UnsupportedVersion;
    }
    if (!isKnownLayout(info.layout)) {
        return PcxError::UnsupportedLayout;
    }
    if (header.xMax < header.xMin || header.yMax < header.yMin) {
        return PcxError::BadDimensions;
    }
    info.width = std::uint32_t{header.xMax} - header.xMin + 1;
    info.height = std::uint32_t{header.yMax} - header.yMin + 1;
    if (header.bytesPerLine == 0 ||
        header.bytesPerLine < detail::minBytesPerLine(info.width, header.bitsPerPixel)) {
        return PcxError::BadBytesPerLine;
    }
    // Every factor below is at most 65536, so no product of three overflows 64 bits.
    const std::uint64_t pixels = std::uint64_t{info.width} * info.height;
    const std::uint64_t bytesPerPixel = info.layout.isTrueColour() ? info.layout.planes : 1;
    const std::uint64_t lineBytes = std::uint64_t{header.bytesPerLine} * header.planes;
    info.decodedBytes = pixels * bytesPerPixel + lineBytes;
    if (pixels > limits.maxPixels || info.decodedBytes > limits.maxBytes) {
        return PcxError::TooLarge;
    }
    const std::uint64_t dataBytes = lineBytes * info.height;
    const std::uint64_t available = file.size() - kHeaderSize;
    const bool cannotHold = header.encoding == 0
                                ? dataBytes > available
                                : dataBytes * 2 > available * kMaxRleExpansionTimesTwo;
    return cannotHold ? PcxError::Truncated : PcxError::None;
}

DecodedPcx decodePcx(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    DecodedPcx out;
    out.error = readPcxInfo(file, out.info, limits);
    if (out.error != PcxError::None) {
        return out;
    }
    const detail::PcxHeader header = detail::parseHeader(file.first<kHeaderSize>());
    out.error = out.info.layout.isTrueColour() ? decodeTrueColour(file, out)
                                               : decodeIndexed(file, header, out);
    if (out.error != PcxError::None) {
        const PcxInfo info = out.info;
        const PcxError error = out.error;
        out = DecodedPcx{error, info, {}, {}, {}};
    }
    return out;
}

namespace {

RgbImage expandPalette(const IndexedImage& image) {
    RgbImage rgb{image.width, image.height, {}};
    rgb.pixels.resize(image.indices.size() * 3);
    std::uint8_t* out = rgb.pixels.data();
    for (const std::uint8_t index : image.indices) {
        const Rgb c = image.palette[index];
        *out++ = c.r;
        *out++ = c.g;
        *out++ = c.b;
    }
    return rgb;
}

void layOverWhite(RgbImage& rgb, const std::vector<std::uint8_t>& alpha) {
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const unsigned opacity = alpha[i];
        for (std::size_t c = 0; c < 3; ++c) {
            std::uint8_t& channel = rgb.pixels[i * 3 + c];
            channel =
                static_cast<std::uint8_t>((channel * opacity + 255 * (255 - opacity) + 127) / 255);
        }
    }
}

} // namespace

RgbImage toRgb(DecodedPcx&& decoded) {
    if (!decoded.ok()) {
        return {};
    }
    if (!decoded.isTrueColour()) {
        return expandPalette(decoded.indexed);
    }
    RgbImage rgb = std::move(decoded.rgb);
    layOverWhite(rgb, decoded.alpha);
    return rgb;
}

RgbImage toRgb(const DecodedPcx& decoded) {
    if (!decoded.ok()) {
        return {};
    }
    if (!decoded.isTrueColour()) {
        return expandPalette(decoded.indexed);
    }
    RgbImage rgb = decoded.rgb;
    layOverWhite(rgb, decoded.alpha);
    return rgb;
}

} // namespace nconv
