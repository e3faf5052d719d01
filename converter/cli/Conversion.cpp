// The converter's pipeline and the checks around it.
#include "Conversion.h"

#include "AtomicFile.h"
#include "Platform.h"
#include "nconv/BlackAndWhite.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"
#include "nconv/Quantize.h"

#include <filesystem>
#include <fstream>

namespace nconvert {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string readInput(const fs::path& path, Bytes& bytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return fs::exists(path, error) ? "input is not a file" : "input file does not exist";
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        return "cannot read the input file (" + error.message() + ")";
    }
    if (size > kMaxInputBytes) {
        return "input file too large";
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    if (!in ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return "cannot read the input file";
    }
    return {};
}

bool samePixels(const nconv::RgbImage& rgb, const nconv::IndexedImage& indexed) {
    const std::uint8_t* p = rgb.pixels.data();
    for (const std::uint8_t index : indexed.indices) {
        const nconv::Rgb c = indexed.palette[index];
        if (p[0] != c.r || p[1] != c.g || p[2] != c.b) {
            return false;
        }
        p += 3;
    }
    return true;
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

    Bytes source;
    if (std::string failure = readInput(input, source); !failure.empty()) {
        return failure;
    }
    nconv::DecodedPcx decoded = nconv::decodePcx(source);
    if (!decoded.ok()) {
        return std::string(nconv::pcxErrorMessage(decoded.error));
    }
    // A black-and-white copy has one form only; any other source is re-encoded into it.
    const bool sourceMayStand =
        decoded.alpha.empty() &&
        (request.blackAndWhite ? nconv::isPlainBlackAndWhitePcx(source, decoded)
                               : nconv::readsAlikeEverywhere(source, decoded));
    // Only a source that may stand is compared with our output; any other source's bytes
    // would just sit beside the decoded image, often as large, while the colours are reduced.
    if (!sourceMayStand) {
        Bytes().swap(source);
    }
    const nconv::PcxEncodeOptions encodeOptions = optionsFrom(decoded.info);
    nconv::RgbImage rgb = nconv::toRgb(std::move(decoded));
    decoded = {};

    const nconv::IndexedImage reduced = reduce(rgb, request);
    if (!sourceMayStand) {
        // Frees the largest buffer before the encoder allocates its candidates.
        rgb = {};
    }
    if (const nconv::PcxError refused = nconv::checkEncodable(reduced);
        refused != nconv::PcxError::None) {
        return std::string(nconv::pcxErrorMessage(refused));
    }
    Bytes encoded = request.blackAndWhite ? nconv::encodePcxBlackAndWhite(reduced, encodeOptions)
                                          : nconv::encodePcx(reduced, encodeOptions);
    // The source already fits: when its own bytes are smaller and read the same everywhere,
    // they are the better output.
    if (sourceMayStand && source.size() < encoded.size() && samePixels(rgb, reduced)) {
        encoded = std::move(source);
    }
    if (std::string failure = writeFileAtomically(output, encoded, input); !failure.empty()) {
        return failure;
    }
    return {};
}

} // namespace nconvert
