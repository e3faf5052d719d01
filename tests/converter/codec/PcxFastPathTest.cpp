// The codec's word-at-a-time and table-driven paths against plain pixel-by-pixel versions, on
// random images whose runs straddle every boundary that matters (8 bytes, 63 pixels, row ends).
#include "CodecTestSupport.h"
#include "PaletteOrder.h"
#include "RleEncoder.h"
#include "RowPacker.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

namespace {

using namespace codectest;
using nconv::IndexedImage;
using nconv::PcxLayout;
using nconv::detail::IndexMap;

// Widths just under, at and over the 8-pixel byte boundary and the 63-pixel run limit, odd and
// even ones, and one wide row of 300.
constexpr std::uint32_t kWidths[] = {1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 127, 129, 300};

// Runs of lengths around every boundary, each value drawn from values.
Bytes randomRuns(std::mt19937& random, std::size_t length, unsigned values) {
    // Length 1 is listed three times so lone pixels come up most often; 7 to 9 straddle a byte,
    // and 62 to 65 straddle the 63-pixel cap of one count byte.
    static constexpr std::size_t kRunLengths[] = {1, 1, 1, 2, 3, 7, 8, 9, 62, 63, 64, 65, 127, 200};
    std::uniform_int_distribution<std::size_t> pickRun(0, std::size(kRunLengths) - 1);
    std::uniform_int_distribution<unsigned> pickValue(0, values - 1);
    Bytes bytes;
    while (bytes.size() < length) {
        // The last run is clipped so the result has exactly length bytes, even when the drawn run
        // is longer than the room left.
        const std::size_t run = std::min(kRunLengths[pickRun(random)], length - bytes.size());
        bytes.insert(bytes.end(), run, static_cast<std::uint8_t>(pickValue(random)));
    }
    return bytes;
}

IndexedImage randomImage(std::mt19937& random, unsigned colours, std::uint32_t width,
                         std::uint32_t height) {
    // The palette entries differ in their first component, so no two indices share a colour; index
    // 5, for example, becomes {5, 1, 250}.
    IndexedImage image{width, height, randomRuns(random, std::size_t{width} * height, colours), {}};
    for (unsigned i = 0; i < colours; ++i) {
        image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 3),
                                 static_cast<std::uint8_t>(255 - i)});
    }
    return image;
}

// Reference run-length encoder for one line. Runs stop at 63 so the count fits the six bits under
// the 0xC0 marker. A lone byte is written bare unless its top two bits are both set, in which case
// it takes a count of one; {5, 5, 5, 0xC8} becomes C3 05 C1 C8.
Bytes plainRle(const Bytes& line) {
    Bytes out;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t run = 1;
        while (i + run < line.size() && run < 63 && line[i + run] == line[i]) {
            ++run;
        }
        if (run > 1 || line[i] >= 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        }
        out.push_back(line[i]);
        i += run;
    }
    return out;
}

// One pixel at a time, as the format describes it; padding repeats the last pixel.
Bytes plainPack(const Bytes& values, PcxLayout layout, std::size_t bytesPerLine) {
    // Bits are ORed into place, so the scanline has to start at zero.
    Bytes scanline(bytesPerLine * layout.planes, 0);
    const unsigned bits = layout.bitsPerPixel;
    // Pixels per byte, e.g. 4 at two bits per pixel.
    const std::size_t perByte = 8 / bits;
    for (unsigned plane = 0; plane < layout.planes; ++plane) {
        // This runs over every slot of the padded line, which can be more than the pixels given.
        for (std::size_t x = 0; x < bytesPerLine * perByte; ++x) {
            // Slots past the last pixel repeat it, which fills the padding.
            const unsigned value = values[std::min(x, values.size() - 1)];
            // A planar layout takes bit `plane` of the value; one plane takes the whole value.
            const unsigned field = layout.planes > 1 ? (value >> plane) & 1u : value;
            // The leftmost pixel goes in the high bits: at two bits per pixel, slot 0 shifts by 6
            // and slot 3 by 0.
            const std::size_t shift = 8 - bits * (x % perByte + 1);
            // Planes follow one another, each bytesPerLine long.
            scanline[plane * bytesPerLine + x / perByte] |=
                static_cast<std::uint8_t>((field & ((1u << bits) - 1)) << shift);
        }
    }
    return scanline;
}

// Only the first size entries form a shuffled permutation of 0 to size - 1; the rest stay 0.
IndexMap shuffledMap(std::mt19937& random, unsigned size) {
    IndexMap map{};
    std::iota(map.begin(), map.begin() + size, std::uint8_t{0});
    std::shuffle(map.begin(), map.begin() + size, random);
    return map;
}

// Looks up each of the width indices in map.
Bytes mapped(const std::uint8_t* row, std::size_t width, const IndexMap& map) {
    Bytes values(width);
    std::transform(row, row + width, values.begin(), [&map](std::uint8_t i) { return map[i]; });
    return values;
}

TEST(PcxFastPaths, RunLengthEncodingMatchesThePlainEncoder) {
    std::mt19937 random(7);
    // Every length from 1 to 79, then steps of 37 (80, 117, ...) up to 298.
    for (std::size_t length = 1; length < 300; length += length < 80 ? 1 : 37) {
        for (const unsigned values : {1u, 2u, 256u}) {
            const Bytes line = randomRuns(random, length, values);
            const Bytes expected = plainRle(line);
            // Because the buffer already holds one byte, comparing everything after it checks that
            // the encoder appends rather than writing from the front.
            Bytes written{0x55};
            nconv::detail::appendRleScanline(written, line);
            ASSERT_EQ(Bytes(written.begin() + 1, written.end()), expected) << length;
            // The size-only count must agree with the bytes actually written.
            EXPECT_EQ(nconv::detail::rleScanlineBytes(line), expected.size()) << length;
        }
    }
}

// Each packed row is checked against plainPack, and unpacking it must give back the mapped values,
// not the raw indices.
TEST(PcxFastPaths, PackingAndUnpackingMatchPixelByPixel) {
    std::mt19937 random(11);
    const PcxLayout layouts[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {4, 1}, {8, 1}};
    for (const PcxLayout layout : layouts) {
        for (const std::uint32_t width : kWidths) {
            const std::size_t minimum = nconv::detail::minBytesPerLine(width, layout.bitsPerPixel);
            // minimum + 3 adds padding bytes that must hold the repeated last pixel.
            for (const std::size_t bytesPerLine : {minimum, minimum + 3}) {
                const std::string name =
                    std::to_string(layout.bitsPerPixel) + "x" + std::to_string(layout.planes) +
                    " width " + std::to_string(width) + " bpl " + std::to_string(bytesPerLine);
                const IndexMap map = shuffledMap(random, layout.paletteSize());
                const Bytes row = randomRuns(random, width, layout.paletteSize());
                const Bytes values = mapped(row.data(), width, map);
                // Prefilling with 0xEE shows whether any byte, padding included, is left
                // unwritten.
                Bytes scanline(bytesPerLine * layout.planes, 0xEE);
                nconv::detail::RowPacker(layout, bytesPerLine, map).pack(row, scanline);
                ASSERT_EQ(scanline, plainPack(values, layout, bytesPerLine)) << name;
                // Prefilled too, so each pixel must be written by unpacking.
                Bytes unpacked(width, 0xEE);
                nconv::detail::unpackIndexedRow(scanline, layout, bytesPerLine, unpacked);
                EXPECT_EQ(unpacked, values) << name;
            }
        }
    }
}

// The 8-bit data size computed from colour-use counts must equal the sum of real run-length
// encodings, row by row, under any palette order.
TEST(PcxFastPaths, ByteLayoutSizeFromColourCountsIsExact) {
    std::mt19937 random(13);
    for (const unsigned colours : {2u, 17u, 200u, 256u}) {
        for (const std::uint32_t width : kWidths) {
            IndexedImage image = randomImage(random, colours, width, 3);
            // A repeated colour and an unused entry make the compact palette differ from the
            // image's.
            if (colours > 2) {
                image.palette[1] = image.palette[0];
                std::replace(image.indices.begin(), image.indices.end(), std::uint8_t{2},
                             std::uint8_t{3});
            }
            const nconv::detail::CompactPalette compact = nconv::detail::compactPalette(image);
            const nconv::detail::ColourUse use = nconv::detail::countUse(image, compact.remap);
            const auto count = static_cast<unsigned>(compact.palette.size());
            for (const IndexMap& order :
                 {shuffledMap(random, count), nconv::detail::orderByIsolated(use, count)}) {
                for (const bool padded : {false, true}) {
                    std::size_t expected = 0;
                    for (std::size_t y = 0; y < image.height; ++y) {
                        Bytes values =
                            mapped(image.indices.data() + y * width, width, compact.remap);
                        values = mapped(values.data(), width, order);
                        if (padded) {
                            // Padding adds one more copy of the row's last pixel.
                            values.push_back(values.back());
                        }
                        // Rows are encoded separately, so no run crosses a row end.
                        expected += plainRle(values).size();
                    }
                    EXPECT_EQ(nconv::detail::bytePerPixelDataSize(use, order, padded), expected)
                        << colours << " colours, width " << width << (padded ? ", padded" : "");
                }
            }
        }
    }
}

// Every candidate layout is written out in full with the reference packer and encoder; the
// encoder's file must have the smallest of these sizes and must decode back to the same colours.
TEST(PcxFastPaths, SmallestCandidateIsChosenAndEveryLayoutRoundTrips) {
    std::mt19937 random(17);
    // 4/5 and 16/17 straddle the limits of the two planar layouts below.
    for (const unsigned colours : {2u, 4u, 5u, 16u, 17u, 256u}) {
        for (const std::uint32_t width : kWidths) {
            for (const bool merge : {false, true}) {
                IndexedImage image = randomImage(random, colours, width, 4);
                // Two entries of one colour: runs of either index join once they are merged.
                if (merge) {
                    image.palette[1] = image.palette[0];
                }
                const std::string name = std::to_string(colours) + " colours, width " +
                                         std::to_string(width) + (merge ? ", merged" : "");
                // Writing every candidate in full: the encoder's choice must be the first smallest.
                const nconv::detail::CompactPalette compact = nconv::detail::compactPalette(image);
                const nconv::detail::ColourUse use = nconv::detail::countUse(image, compact.remap);
                // Without a merge, counting over the raw indices and then renumbering must give
                // the same counts as counting through the remap directly.
                if (!compact.merged) {
                    IndexMap identity{};
                    std::iota(identity.begin(), identity.end(), std::uint8_t{0});
                    const nconv::detail::ColourUse renumbered = nconv::detail::renumberUse(
                        nconv::detail::countUse(image, identity), compact.remap);
                    EXPECT_EQ(renumbered.pixels, use.pixels) << name;
                    EXPECT_EQ(renumbered.isolated, use.isolated) << name;
                    EXPECT_EQ(renumbered.isolatedPadded, use.isolatedPadded) << name;
                    EXPECT_EQ(renumbered.longRunsPadded, use.longRunsPadded) << name;
                }
                // Width rounded up to even, e.g. 7 becomes 8.
                const std::size_t even = width + (width & 1);
                std::size_t smallest = SIZE_MAX;
                const auto consider = [&](PcxLayout layout, std::size_t bytesPerLine,
                                          const IndexMap& order) {
                    // 128 header bytes, plus 769 bytes of trailing palette for the 8-bit layout
                    // alone.
                    std::size_t size = 128 + (layout == nconv::kLayout8x1 ? 769 : 0);
                    for (std::size_t y = 0; y < image.height; ++y) {
                        const Bytes values = mapped(
                            mapped(image.indices.data() + y * width, width, compact.remap).data(),
                            width, order);
                        // The whole packed scanline is encoded as one line, so a run can go on
                        // across a plane boundary.
                        size += plainRle(plainPack(values, layout, bytesPerLine)).size();
                    }
                    smallest = std::min(smallest, size);
                };
                const auto count = compact.palette.size();
                // Two 8-bit candidates: one with an even line length and one with the exact width.
                consider(nconv::kLayout8x1, even, nconv::detail::orderByIsolated(use, count));
                consider(nconv::kLayout8x1, width, nconv::detail::orderByIsolated(use, count));
                // A planar layout is possible only up to 16 colours: two planes up to 4 and four
                // planes up to 16, each tried under both orders.
                if (count <= 16) {
                    const PcxLayout planar = count <= 4 ? nconv::kLayout1x2 : nconv::kLayout1x4;
                    const std::size_t line = nconv::detail::minBytesPerLine(width, 1);
                    consider(planar, line, nconv::detail::orderByFrequency(use, count));
                    consider(planar, line, nconv::detail::orderByIsolated(use, count));
                }
                const Bytes best = nconv::encodePcx(image);
                EXPECT_EQ(best.size(), smallest) << name;
                const nconv::DecodedPcx decoded = nconv::decodePcx(best);
                ASSERT_TRUE(decoded.ok()) << name;
                EXPECT_EQ(toRgb(decoded.indexed), toRgb(image)) << name;
                // Both the decoded indexed image and its RGB conversion must match the source
                // colours.
                EXPECT_EQ(nconv::toRgb(decoded).pixels, toRgb(image)) << name;
            }
        }
    }
}

TEST(PcxFastPaths, CountBytesAtEveryOffsetOfALiteralStretch) {
    // Row k: distinct bytes that stand for themselves, except at pixel k a lone 0xC5 (written
    // with a count byte); in the second half a pair instead.
    constexpr std::uint32_t kWidth = 24;
    // All 256 entries are the same default colour, so the check compares indices, not colours.
    IndexedImage image{kWidth, 2 * kWidth, {}, std::vector<nconv::Rgb>(256)};
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // Values 1 to 24 are below 0xC0 and are written without a count byte.
            image.indices.push_back(static_cast<std::uint8_t>(x + 1));
        }
        const std::size_t k = y % kWidth;
        if (y < kWidth) {
            // In row y, pixel y is 0xC5, so its count byte falls at every offset from 0 to 23 in
            // turn.
            image.indices[y * kWidth + k] = 0xC5;
        } else if (k + 1 < kWidth) {
            image.indices[y * kWidth + k + 1] = image.indices[y * kWidth + k];
        }
    }
    const nconv::DecodedPcx decoded =
        nconv::decodePcx(nconv::encodePcxLayout(image, nconv::kLayout8x1));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.indexed.indices, image.indices);
}

TEST(PcxFastPaths, TrueColourRoundTripsThroughPlanes) {
    std::mt19937 random(19);
    for (const std::uint32_t width : kWidths) {
        // Values at and above 0xC0 put count bytes at every offset inside literal stretches.
        nconv::RgbImage image{width, 5, randomRuns(random, std::size_t{width} * 5 * 3, 256)};
        const Bytes encoded = nconv::encodePcxRgb(image);
        const nconv::DecodedPcx decoded = nconv::decodePcx(encoded);
        ASSERT_TRUE(decoded.ok()) << width;
        EXPECT_EQ(decoded.rgb.pixels, image.pixels) << width;
        // Each plane row is encoded on its own terms: the rows laid out plane after plane.
        const std::size_t bytesPerLine = width + (width & 1);
        // A three-plane file has only the 128-byte header and no trailing palette.
        std::size_t expected = 128;
        for (std::size_t y = 0; y < image.height; ++y) {
            Bytes scanline;
            for (std::size_t plane = 0; plane < 3; ++plane) {
                // Plane p of the scanline holds channel p of each pixel, with the last pixel
                // repeated to fill an odd width up to even.
                for (std::size_t x = 0; x < bytesPerLine; ++x) {
                    scanline.push_back(
                        image
                            .pixels[(y * width + std::min<std::size_t>(x, width - 1)) * 3 + plane]);
                }
            }
            // The three plane rows are encoded as one stretch, so a run may continue from one
            // plane into the next.
            expected += plainRle(scanline).size();
        }
        EXPECT_EQ(encoded.size(), expected) << width;
    }
}

} // namespace
