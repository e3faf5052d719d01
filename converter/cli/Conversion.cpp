// The converter's pipeline and the checks around it.
#include "Conversion.h"

#include "AtomicFile.h"
#include "InputFile.h"
#include "Platform.h"
#include "nconv/BlackAndWhite.h"
#include "nconv/ByteSource.h"
#include "nconv/FixedPalette.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"
#include "nconv/Quantize.h"

#include <filesystem>
#include <fstream>

namespace nconvert {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

bool samePixels(const nconv::IndexedImage& a, const nconv::IndexedImage& b) {
    if (a.width != b.width || a.height != b.height || a.indices.size() != b.indices.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.indices.size(); ++i) {
        if (a.palette[a.indices[i]] != b.palette[b.indices[i]]) {
            return false;
        }
    }
    return true;
}

/// The source's own bytes may be written instead of ours when they still decode to the reduced
/// image and read alike everywhere (as a plain black-and-white file for such a copy): checked on
/// the bytes themselves, read again only now, so a file changed since it was decoded is never
/// passed on.
bool mayStandFor(const Bytes& bytes, const nconv::IndexedImage& reduced, bool blackAndWhite) {
    const nconv::DecodedPcx again = nconv::decodePcx(bytes);
    const bool readsAlike = blackAndWhite ? nconv::isPlainBlackAndWhitePcx(bytes, again)
                                          : nconv::readsAlikeEverywhere(bytes, again);
    return again.ok() && !again.isTrueColour() && readsAlike && samePixels(again.indexed, reduced);
}

nconv::PcxEncodeOptions optionsFrom(const nconv::PcxInfo& info) {
    nconv::PcxEncodeOptions options;
    // Several writers store other things in these fields (sizes, aspect ratios, zero).
    constexpr std::uint16_t kLargestPlausibleDpi = 9600;
    if (info.hDpi > 0 && info.vDpi > 0 && info.hDpi <= kLargestPlausibleDpi &&
        info.vDpi <= kLargestPlausibleDpi) {
        options.hDpi = info.hDpi;
        options.vDpi = info.vDpi;
    }
    return options;
}

nconv::IndexedImage reduce(const nconv::RgbImage& rgb, const Request& request) {
    if (request.blackAndWhite) {
        return nconv::toBlackAndWhite(rgb, request.dither);
    }
    nconv::QuantizeOptions options;
    options.maxColors = request.colours;
    options.dither = request.dither;
    options.threads = request.threads;
    return nconv::quantize(rgb, options);
}

// The output's form is settled by the palette: one byte per pixel and the palette as given,
// so neither the layout search nor the source's own bytes come into it.
std::string convertToFixedPalette(nconv::DecodedPcx&& decoded, const Request& request,
                                  const fs::path& input, const fs::path& output) {
    const nconv::PcxEncodeOptions encodeOptions = optionsFrom(decoded.info);
    const nconv::IndexedImage reduced = nconv::mapToFixedPalette(
        std::move(decoded), request.palette.fixed, request.dither, request.threads);
    if (const nconv::PcxError refused = nconv::checkEncodable(reduced);
        refused != nconv::PcxError::None) {
        return std::string(nconv::pcxErrorMessage(refused));
    }
    return writeFileAtomically(
        output, nconv::encodePcxLayout(reduced, nconv::kLayout8x1, encodeOptions), input);
}

} // namespace

std::string convert(const Request& request) {
    const fs::path input = platform::pathFromUtf8(request.input);
    const fs::path output = platform::pathFromUtf8(request.output);
    std::error_code error;
    if (fs::is_directory(output, error)) {
        return "output " + request.output + " is a folder";
    }
    if (fs::exists(output, error) && fs::equivalent(input, output, error)) {
        return "output " + request.output + " is the input file itself";
    }

    std::uintmax_t size = 0;
    if (std::string failure = checkInput(input, size); !failure.empty()) {
        return failure;
    }
    InputFile source(input, size);
    if (!source.isOpen()) {
        return "cannot read the input file";
    }
    nconv::DecodedPcx decoded = nconv::decodePcx(source);
    if (source.failed()) {
        return "cannot read the input file";
    }
    if (!decoded.ok()) {
        return std::string(nconv::pcxErrorMessage(decoded.error));
    }
    if (request.palette.given()) {
        return convertToFixedPalette(std::move(decoded), request, input, output);
    }
    // A black-and-white copy has one form only; any other source is re-encoded into it. Which
    // 1-bit sources have it is settled on their bytes, once they are wanted.
    const bool sourceMayStand =
        decoded.alpha.empty() &&
        (request.blackAndWhite ? decoded.info.layout == nconv::kLayout1x1
                               : nconv::readsAlikeEverywhere(source, decoded));
    const nconv::PcxEncodeOptions encodeOptions = optionsFrom(decoded.info);
    nconv::RgbImage rgb = nconv::toRgb(std::move(decoded));
    decoded = {};

    const nconv::IndexedImage reduced = reduce(rgb, request);
    // Frees the largest buffer before the encoder allocates its candidates.
    rgb = {};
    if (const nconv::PcxError refused = nconv::checkEncodable(reduced);
        refused != nconv::PcxError::None) {
        return std::string(nconv::pcxErrorMessage(refused));
    }
    Bytes encoded = request.blackAndWhite ? nconv::encodePcxBlackAndWhite(reduced, encodeOptions)
                                          : nconv::encodePcx(reduced, encodeOptions);
    // The source already fits: when its own bytes are smaller and read the same everywhere,
    // they are the better output.
    if (sourceMayStand && source.size() < encoded.size()) {
        if (Bytes own = source.readAll(); mayStandFor(own, reduced, request.blackAndWhite)) {
            encoded = std::move(own);
        }
    }
    if (std::string failure = writeFileAtomically(output, encoded, input); !failure.empty()) {
        return failure;
    }
    return {};
}

} // namespace nconvert
