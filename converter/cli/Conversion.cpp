// The converter's pipeline and the checks around it.
#include "Conversion.h"

#include "AtomicFile.h"
#include "InputFile.h"
#include "Platform.h"
#include "nconv/BlackAndWhite.h"
#include "nconv/ByteSource.h"
#include "nconv/Dithering.h"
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

// What a copy is made with; a byte cap may give up some of what was asked for.
struct Settings {
    int colours = 256;
    nconv::Dithering dithering = nconv::Dithering::None;
};

nconv::IndexedImage reduce(const nconv::RgbImage& rgb, const Request& request, Settings settings) {
    if (request.blackAndWhite) {
        return nconv::toBlackAndWhite(rgb, settings.dithering);
    }
    nconv::QuantizeOptions options;
    options.maxColors = settings.colours;
    options.dither = settings.dithering != nconv::Dithering::None;
    options.ordered = settings.dithering == nconv::Dithering::Pattern;
    options.threads = request.threads;
    return nconv::quantize(rgb, options);
}

// The settings to try, least loss first: what was asked for; a pattern instead of fine dots;
// no dithering; then fewer colours, a step of the colour list (halving) at a time. Only a byte
// cap goes past the first.
std::vector<Settings> settingsToTry(const Request& request) {
    Settings asked{request.colours, request.ordered  ? nconv::Dithering::Pattern
                                    : request.dither ? nconv::Dithering::FineDots
                                                     : nconv::Dithering::None};
    std::vector<Settings> tries{asked};
    if (request.maxBytes == 0) {
        return tries;
    }
    if (asked.dithering == nconv::Dithering::FineDots) {
        tries.push_back({asked.colours, nconv::Dithering::Pattern});
    }
    if (asked.dithering != nconv::Dithering::None) {
        tries.push_back({asked.colours, nconv::Dithering::None});
    }
    if (!request.blackAndWhite) {
        for (int colours = nconv::kMaxColors; colours >= nconv::kMinColors; colours /= 2) {
            if (colours < asked.colours) {
                tries.push_back({colours, nconv::Dithering::None});
            }
        }
    }
    return tries;
}

// 41230 -> "41,230": the caps printers state are read most easily so.
std::string withThousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && (digits.size() - at) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[at]);
    }
    return text;
}

std::string describe(const Settings& settings, bool blackAndWhite) {
    std::string text = blackAndWhite ? "in black and white"
                                     : "at " + std::to_string(settings.colours) + " colours";
    switch (settings.dithering) {
    case nconv::Dithering::None:
        return text + " without dithering";
    case nconv::Dithering::FineDots:
        return text + " with fine dots";
    case nconv::Dithering::Pattern:
        return text + " with a pattern";
    }
    return text;
}

// What a byte cap makes of the tries: the first that fits is written; when none does, the
// message names the smallest and how it was made.
class ByteCap {
public:
    explicit ByteCap(std::uint64_t cap) : m_cap(cap) {}

    [[nodiscard]] bool fits(std::uint64_t size) const { return m_cap == 0 || size <= m_cap; }

    void missed(std::uint64_t size, std::string how) {
        if (m_how.empty() || size < m_smallest) {
            m_smallest = size;
            m_how = std::move(how);
        }
    }

    [[nodiscard]] Outcome noneFits() const {
        return {"does not fit in " + withThousands(m_cap) + " bytes: smallest " +
                    withThousands(m_smallest) + " bytes " + m_how,
                true};
    }

private:
    std::uint64_t m_cap;
    std::uint64_t m_smallest = 0;
    std::string m_how;
};

// The output's form is settled by the palette: one byte per pixel and the palette as given, so
// neither the layout search nor the source's own bytes come into it. Under a byte cap the one
// step back the palette leaves is an undithered copy.
Outcome convertToFixedPalette(nconv::DecodedPcx&& decoded, const Request& request,
                              const fs::path& input, const fs::path& output) {
    nconv::PcxEncodeOptions encodeOptions = optionsFrom(decoded.info);
    encodeOptions.runLength = request.runLength;
    std::vector<bool> tries{request.dither};
    if (request.dither && request.maxBytes != 0) {
        tries.push_back(false);
    }
    ByteCap cap(request.maxBytes);
    for (std::size_t t = 0; t < tries.size(); ++t) {
        const bool last = t + 1 == tries.size();
        // The last try may use up the decoded image; an earlier one maps a copy.
        nconv::DecodedPcx source = last ? std::move(decoded) : decoded;
        const nconv::IndexedImage reduced = nconv::mapToFixedPalette(
            std::move(source), request.palette.fixed, tries[t], request.threads);
        if (const nconv::PcxError refused = nconv::checkEncodable(reduced);
            refused != nconv::PcxError::None) {
            return {std::string(nconv::pcxErrorMessage(refused))};
        }
        const Bytes encoded = nconv::encodePcxLayout(reduced, nconv::kLayout8x1, encodeOptions);
        if (cap.fits(encoded.size())) {
            return {writeFileAtomically(output, encoded, input)};
        }
        cap.missed(encoded.size(), "on the palette of " + request.palette.file +
                                       (tries[t] ? " with fine dots" : " without dithering"));
    }
    return cap.noneFits();
}

} // namespace

Outcome convert(const Request& request) {
    const fs::path input = platform::pathFromUtf8(request.input);
    const fs::path output = platform::pathFromUtf8(request.output);
    std::error_code error;
    if (fs::is_directory(output, error)) {
        return {"output " + request.output + " is a folder"};
    }
    if (fs::exists(output, error) && fs::equivalent(input, output, error)) {
        return {"output " + request.output + " is the input file itself"};
    }

    std::uintmax_t size = 0;
    if (std::string failure = checkInput(input, size); !failure.empty()) {
        return {failure};
    }
    InputFile source(input, size);
    if (!source.isOpen()) {
        return {"cannot read the input file"};
    }
    nconv::DecodedPcx decoded = nconv::decodePcx(source);
    if (source.failed()) {
        return {"cannot read the input file"};
    }
    if (!decoded.ok()) {
        return {std::string(nconv::pcxErrorMessage(decoded.error))};
    }
    if (request.palette.given()) {
        return convertToFixedPalette(std::move(decoded), request, input, output);
    }
    // A black-and-white copy has one form only; any other source is re-encoded into it. Which
    // 1-bit sources have it is settled on their bytes, once they are wanted.
    const bool sourceMayStand =
        decoded.alpha.empty() && request.runLength &&
        (request.blackAndWhite ? decoded.info.layout == nconv::kLayout1x1
                               : nconv::readsAlikeEverywhere(source, decoded));
    nconv::PcxEncodeOptions encodeOptions = optionsFrom(decoded.info);
    encodeOptions.runLength = request.runLength;
    nconv::RgbImage rgb = nconv::toRgb(std::move(decoded));
    decoded = {};

    const std::vector<Settings> tries = settingsToTry(request);
    ByteCap cap(request.maxBytes);
    for (std::size_t t = 0; t < tries.size(); ++t) {
        const nconv::IndexedImage reduced = reduce(rgb, request, tries[t]);
        // Frees the largest buffer before the encoder allocates its candidates, unless a
        // byte cap may need it for another try.
        if (tries.size() == 1) {
            rgb = {};
        }
        if (const nconv::PcxError refused = nconv::checkEncodable(reduced);
            refused != nconv::PcxError::None) {
            return {std::string(nconv::pcxErrorMessage(refused))};
        }
        Bytes encoded = request.blackAndWhite
                            ? nconv::encodePcxBlackAndWhite(reduced, encodeOptions)
                            : nconv::encodePcx(reduced, encodeOptions);
        // The source already fits: when its own bytes are smaller and read the same everywhere,
        // they are the better output.
        if (sourceMayStand && source.size() < encoded.size()) {
            if (Bytes own = source.readAll(); mayStandFor(own, reduced, request.blackAndWhite)) {
                encoded = std::move(own);
            }
        }
        if (cap.fits(encoded.size())) {
            return {writeFileAtomically(output, encoded, input)};
        }
        cap.missed(encoded.size(), describe(tries[t], request.blackAndWhite));
    }
    return cap.noneFits();
}

} // namespace nconvert
