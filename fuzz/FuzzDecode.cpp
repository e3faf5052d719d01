// Fuzz target: any bytes through the decoder, whole and read in parts, with the same outcome;
// whatever decodes must survive a re-encode with the same pixels.
#include "FuzzTarget.h"
#include "PartSource.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Decodes the input whole and through a PartSource, then requires both reads to agree, checks the
// header-only read against them, and re-encodes any successful decode to compare its pixels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    // Small limits keep each input fast; the limit logic itself is what is being exercised.
    nconv::DecodeLimits limits;
    // 2 to the 18 is 262144 pixels; the byte limit is 4 MiB.
    limits.maxPixels = std::uint64_t{1} << 18;
    limits.maxBytes = std::uint64_t{4} << 20;
    const nconv::DecodedPcx decoded = nconv::decodePcx(file, limits);
    PartSource parts(file);
    const nconv::DecodedPcx inParts = nconv::decodePcx(parts, limits);
    // Reading in parts must not change the error, where the data and VGA palette lie, whether runs
    // cross scanlines, or any decoded pixel, palette or alpha value.
    FUZZ_CHECK(inParts.error == decoded.error);
    FUZZ_CHECK(inParts.info.dataEnd == decoded.info.dataEnd &&
               inParts.info.vgaPaletteOffset == decoded.info.vgaPaletteOffset &&
               inParts.info.runsCrossScanlines == decoded.info.runsCrossScanlines);
    FUZZ_CHECK(inParts.indexed.indices == decoded.indexed.indices &&
               inParts.indexed.palette == decoded.indexed.palette &&
               inParts.rgb.pixels == decoded.rgb.pixels && inParts.alpha == decoded.alpha);
    nconv::PcxInfo info;
    // The header-only read must report the decode's error, except when the decode failed as
    // Truncated or MissingPalette. It also fills info, whose size the later checks use.
    FUZZ_CHECK(nconv::readPcxInfo(file, info, limits) == decoded.error ||
               (decoded.error == nconv::PcxError::Truncated ||
                decoded.error == nconv::PcxError::MissingPalette));
    if (!decoded.ok()) {
        return 0;
    }
    // readsAlikeEverywhere must answer the same for a PartSource as for the whole file.
    FUZZ_CHECK(nconv::readsAlikeEverywhere(parts, decoded) ==
               nconv::readsAlikeEverywhere(file, decoded));
    const nconv::RgbImage rgb = nconv::toRgb(decoded);
    FUZZ_CHECK(rgb.pixels.size() == std::size_t{info.width} * info.height * 3);

    std::vector<std::uint8_t> encoded;
    // True-colour images are re-encoded as RGB. Indexed ones must first have every index inside
    // their palette.
    if (decoded.isTrueColour()) {
        encoded = nconv::encodePcxRgb(rgb);
    } else {
        for (const std::uint8_t index : decoded.indexed.indices) {
            FUZZ_CHECK(index < decoded.indexed.palette.size());
        }
        encoded = nconv::encodePcx(decoded.indexed);
    }
    // Above kMaxWriteDimension on either side the encoder must return nothing, and the round trip
    // stops there.
    if (info.width > nconv::kMaxWriteDimension || info.height > nconv::kMaxWriteDimension) {
        FUZZ_CHECK(encoded.empty());
        return 0;
    }
    FUZZ_CHECK(!encoded.empty());
    const nconv::DecodedPcx again = nconv::decodePcx(encoded, limits);
    FUZZ_CHECK(again.ok());
    // Comparing through toRgb lets indexed and true-colour results be checked alike.
    FUZZ_CHECK(nconv::toRgb(again).pixels == rgb.pixels);
    return 0;
}
