// PCX reader: header checks and limits first, then one scanline at a time into a buffer whose
// size was fixed up front, from a whole file in memory or a part at a time.
#include "nconv/PcxDecoder.h"

#include "ByteParts.h"
#include "HeaderPalette.h"
#include "PcxHeader.h"
#include "RowPacker.h"
#include "ScanlineReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace nconv {
namespace {

using detail::kHeaderSize;
using detail::kVgaPaletteBlockSize;

// Each two-byte run expands to at most 63 bytes.
constexpr std::uint64_t kMaxRleExpansionTimesTwo = 63;

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;
using PaletteBlock = std::array<std::uint8_t, kVgaPaletteBlockSize>;

// The block starts with its marker byte, so entry i's red, green and blue sit at bytes 1 + 3i to 3
// + 3i; entry 255 ends at byte 768, the block's last.
std::vector<Rgb> readVgaPalette(const PaletteBlock& block) {
    std::vector<Rgb> palette(256);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {block[1 + i * 3], block[2 + i * 3], block[3 + i * 3]};
    }
    return palette;
}

// Readers disagree on where this block lives: right after the pixel data, or the last 769
// bytes of the file (a few writers pad in between). Take the first of the two that carries the
// marker; never one that overlaps the pixel data.
PcxError findVgaPalette(detail::ByteParts& file, PcxInfo& info, std::vector<Rgb>& palette) {
    const std::size_t size = file.size();
    const std::size_t dataEnd = info.dataEnd;
    PaletteBlock block{};
    // With at least 769 bytes after the pixel data, the end-of-file block starts at or after
    // dataEnd, so neither place can overlap the pixels; with fewer bytes the palette is reported
    // missing.
    if (size - dataEnd < kVgaPaletteBlockSize || !file.copy(dataEnd, block)) {
        return PcxError::MissingPalette;
    }
    // The place right after the data is tried first; vgaPaletteOffset records which of the two
    // places supplied the palette.
    if (block[0] == detail::kVgaPaletteMarker) {
        info.vgaPaletteOffset = info.dataEnd;
    } else if (file.copy(size - kVgaPaletteBlockSize, block) &&
               block[0] == detail::kVgaPaletteMarker) {
        info.vgaPaletteOffset = size - kVgaPaletteBlockSize;
    } else {
        return PcxError::MissingPalette;
    }
    palette = readVgaPalette(block);
    return PcxError::None;
}

// One scanline holds all planes of a row. Each row is unpacked into a span of the index buffer,
// which is sized once to width times height.
PcxError decodeIndexed(detail::ByteParts& file, const detail::PcxHeader& header, DecodedPcx& out) {
    const PcxInfo& info = out.info;
    const std::size_t bytesPerLine = info.bytesPerLine;
    std::vector<std::uint8_t> scanline(bytesPerLine * info.layout.planes);
    IndexedImage& image = out.indexed;
    image.width = info.width;
    image.height = info.height;
    image.indices.resize(std::size_t{info.width} * info.height);
    // Reading starts just after the header; the flag is true for encoding 0, the case readInfo
    // also sizes as plain bytes.
    detail::ScanlineReader reader(file, kHeaderSize, info.encoding == 0);
    for (std::size_t y = 0; y < info.height; ++y) {
        // A short file stops here; decode then drops the partly filled image and keeps only the
        // error and info.
        if (!reader.read(scanline)) {
            return PcxError::Truncated;
        }
        const std::span<std::uint8_t> row(image.indices.data() + y * info.width, info.width);
        detail::unpackIndexedRow(scanline, info.layout, bytesPerLine, row);
    }
    // dataEnd is the first place findVgaPalette looks for the 256-colour block.
    out.info.dataEnd = reader.position();
    out.info.runsCrossScanlines = reader.runCrossedLineEnd();
    // Only the one-byte-per-pixel layout carries its palette after the data; every other indexed
    // layout takes it from the header.
    if (info.layout == kLayout8x1) {
        return findVgaPalette(file, out.info, image.palette);
    }
    image.palette = detail::headerPalette(header);
    return PcxError::None;
}

// The planes of a scanline are red, green, blue and, with four planes, alpha, each bytesPerLine
// long. Only the first width bytes of each plane are used; for example, with width 3 and
// bytesPerLine 4, green starts at byte 4, blue at 8 and alpha at 12.
PcxError decodeTrueColour(detail::ByteParts& file, DecodedPcx& out) {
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
        const std::uint8_t* const red = scanline.data();
        const std::uint8_t* const green = red + bytesPerLine;
        const std::uint8_t* const blue = green + bytesPerLine;
        for (std::size_t x = 0; x < width; ++x) {
            rgbRow[x * 3] = red[x];
            rgbRow[x * 3 + 1] = green[x];
            rgbRow[x * 3 + 2] = blue[x];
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

// Info fields are filled before the checks, so a caller sees version, layout and resolution even
// when the file is rejected.
PcxError readInfo(detail::ByteParts& file, PcxInfo& info, detail::PcxHeader& header,
                  const DecodeLimits& limits) {
    HeaderBytes bytes{};
    // A file shorter than the header fails here, which also keeps the size minus the header size
    // below from wrapping.
    if (!file.copy(0, bytes) || bytes[0] != detail::kManufacturer) {
        return PcxError::NotPcx;
    }
    header = detail::parseHeader(bytes);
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
    // The bounds are inclusive, so xMin 0 and xMax 639 give 640. Widening to 32 bits lets 0 to
    // 65535 give 65536 without wrapping.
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
    // The decoded pixels plus one scanline buffer; for example, 640 by 480 at three planes of 640
    // bytes is 921600 plus 1920.
    info.decodedBytes = pixels * bytesPerPixel + lineBytes;
    if (pixels > limits.maxPixels || info.decodedBytes > limits.maxBytes) {
        return PcxError::TooLarge;
    }
    const std::uint64_t dataBytes = lineBytes * info.height;
    const std::uint64_t available = file.size() - kHeaderSize;
    // Plain data needs every byte present. Run-length data needs at least dataBytes / 63 bytes,
    // compared as a product to avoid dividing: 630 bytes need 20, so 19 available gives 1260 >
    // 1197 and Truncated.
    const bool cannotHold = header.encoding == 0
                                ? dataBytes > available
                                : dataBytes * 2 > available * kMaxRleExpansionTimesTwo;
    return cannotHold ? PcxError::Truncated : PcxError::None;
}

// Header checks run first; only an accepted header leads to pixel decoding, chosen by layout.
DecodedPcx decode(detail::ByteParts& file, const DecodeLimits& limits) {
    DecodedPcx out;
    detail::PcxHeader header;
    out.error = readInfo(file, out.info, header, limits);
    if (out.error != PcxError::None) {
        return out;
    }
    out.error = out.info.layout.isTrueColour() ? decodeTrueColour(file, out)
                                               : decodeIndexed(file, header, out);
    if (out.error != PcxError::None) {
        // On failure the image buffers are replaced by empty ones, so partial pixels never reach
        // the caller.
        const PcxInfo info = out.info;
        const PcxError error = out.error;
        out = DecodedPcx{error, info, {}, {}, {}};
    }
    return out;
}

} // namespace

PcxError readPcxInfo(std::span<const std::uint8_t> file, PcxInfo& info,
                     const DecodeLimits& limits) {
    // A span is read in place, while a ByteSource is read in parts of kPartBytes; the header is
    // parsed and then discarded.
    detail::ByteParts parts(file);
    detail::PcxHeader header;
    return readInfo(parts, info, header, limits);
}

PcxError readPcxInfo(ByteSource& file, PcxInfo& info, const DecodeLimits& limits) {
    detail::ByteParts parts(file, detail::kPartBytes);
    detail::PcxHeader header;
    return readInfo(parts, info, header, limits);
}

DecodedPcx decodePcx(std::span<const std::uint8_t> file, const DecodeLimits& limits) {
    detail::ByteParts parts(file);
    return decode(parts, limits);
}

DecodedPcx decodePcx(ByteSource& file, const DecodeLimits& limits) {
    detail::ByteParts parts(file, detail::kPartBytes);
    return decode(parts, limits);
}

namespace {

// Palette entries beyond the palette's size stay zero words, so such indices come out black.
RgbImage expandPalette(const IndexedImage& image) {
    RgbImage rgb{image.width, image.height, {}};
    const std::size_t count = image.indices.size();
    rgb.pixels.resize(count * 3);
    // An empty image returns here because count - 1 below would wrap.
    if (count == 0) {
        return rgb;
    }
    // Every colour as one 4-byte word: each pixel stores a whole word and the next pixel
    // overwrites its spare byte; the last pixel stores only its three.
    std::array<std::uint8_t, 256 * 4> words{};
    for (std::size_t i = 0; i < std::min<std::size_t>(image.palette.size(), 256); ++i) {
        words[i * 4] = image.palette[i].r;
        words[i * 4 + 1] = image.palette[i].g;
        words[i * 4 + 2] = image.palette[i].b;
    }
    std::uint8_t* const out = rgb.pixels.data();
    const std::uint8_t* const indices = image.indices.data();
    // Each 4-byte copy spills one byte into the next pixel, which that pixel overwrites; with two
    // pixels, pixel 0 writes bytes 0 to 3 and pixel 1 writes 3 to 5.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::memcpy(out + i * 3, words.data() + std::size_t{indices[i]} * 4, 4);
    }
    // The last pixel copies three bytes so nothing is written past the buffer.
    std::memcpy(out + (count - 1) * 3, words.data() + std::size_t{indices[count - 1]} * 4, 3);
    return rgb;
}

// Without alpha the vector is empty and nothing changes. Each channel is blended onto white with
// rounding; for example, channel 0 at opacity 128 gives (32385 + 127) / 255 = 127.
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

// This overload moves the true-colour buffer out instead of copying it.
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
