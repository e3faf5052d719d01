// Fuzz target: the converter's pipeline, decode -> reduce -> encode, and the promises of its
// output (same size, at most N colours, readable by our own decoder).
#include "FuzzTarget.h"
#include "PartSource.h"
#include "nconv/BlackAndWhite.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"
#include "nconv/Quantize.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The last byte picks the colour count, so every count gets exercised.
    const int colours = 2 + data[size - 1] % 255;
    const std::span<const std::uint8_t> file(data, size - 1);
    nconv::DecodeLimits limits;
    limits.maxPixels = std::uint64_t{1} << 18;
    limits.maxBytes = std::uint64_t{4} << 20;
    // Read in parts, as the converter reads its input.
    PartSource parts(file);
    nconv::DecodedPcx decoded = nconv::decodePcx(parts, limits);
    if (!decoded.ok()) {
        return 0;
    }
    // Black and white: whether the source may stand reads only the header and the decode.
    const bool plainBlackAndWhite = nconv::isPlainBlackAndWhitePcx(file, decoded);
    FUZZ_CHECK(!plainBlackAndWhite || decoded.info.layout == nconv::kLayout1x1);
    const nconv::RgbImage rgb = nconv::toRgb(std::move(decoded));
    if (colours == 2) {
        const nconv::IndexedImage bw =
            nconv::toBlackAndWhite(rgb, static_cast<nconv::Dithering>((data[size - 1] >> 6) % 3));
        const std::vector<std::uint8_t> bytes = nconv::encodePcxBlackAndWhite(bw);
        if (nconv::checkEncodable(bw) == nconv::PcxError::None) {
            const nconv::DecodedPcx back = nconv::decodePcx(bytes, limits);
            FUZZ_CHECK(back.ok() && back.info.layout == nconv::kLayout1x1);
            FUZZ_CHECK(back.indexed.indices == bw.indices);
        }
    }
    nconv::QuantizeOptions options;
    options.maxColors = colours;
    options.dither = (data[size - 1] & 0x80) != 0;
    options.threads = 1;
    const nconv::IndexedImage reduced = nconv::quantize(rgb, options);
    FUZZ_CHECK(reduced.width == rgb.width && reduced.height == rgb.height);
    FUZZ_CHECK(!reduced.palette.empty() && reduced.palette.size() <= std::size_t(colours));
    const std::vector<std::uint8_t> encoded = nconv::encodePcx(reduced);
    if (nconv::checkEncodable(reduced) != nconv::PcxError::None) {
        FUZZ_CHECK(encoded.empty());
        return 0;
    }
    const nconv::DecodedPcx written = nconv::decodePcx(encoded, limits);
    FUZZ_CHECK(written.ok());
    FUZZ_CHECK(written.info.width == rgb.width && written.info.height == rgb.height);
    std::vector<bool> used(256);
    std::size_t distinct = 0;
    for (const std::uint8_t index : written.indexed.indices) {
        distinct += used[index] ? 0 : 1;
        used[index] = true;
    }
    FUZZ_CHECK(distinct <= std::size_t(colours));
    return 0;
}
