// Parsing and checking the fixed-palette options, and reading the palette file they name.
#include "PaletteOptions.h"

#include "InputFile.h"
#include "Platform.h"
#include "nconv/PaletteFile.h"

#include <charconv>

namespace nconvert {

namespace {

// Accepts only plain decimal digits that fill the whole text and stay within 0 to 255: empty text,
// a sign, spaces, trailing characters such as "12a" and values that overflow unsigned all fail.
bool parseIndex(std::string_view text, unsigned& value) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && stop == text.data() + text.size() &&
           value <= 255;
}

// Without a dash one index gives both ends, so "7" means 7-7; "10-20" gives 10 and 20, while
// "20-10", "-5" (empty first part) and "3-4-5" (second part "4-5" is not one index) all fail.
bool parseRange(const std::string& text, unsigned& first, unsigned& last) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
        return parseIndex(text, first) && parseIndex(text, last);
    }
    const std::string_view whole(text);
    return parseIndex(whole.substr(0, dash), first) && parseIndex(whole.substr(dash + 1), last) &&
           first <= last;
}

// Splits at the first two commas only, so a third comma ends up in the blue part and fails there;
// "255,0,128" gives r 255, g 0, b 128.
bool parseKey(const std::string& text, nconv::Rgb& key) {
    const std::string_view whole(text);
    const std::size_t first = whole.find(',');
    const std::size_t second = first == std::string::npos ? first : whole.find(',', first + 1);
    unsigned r = 0;
    unsigned g = 0;
    unsigned b = 0;
    // The npos test comes first, so substr is never reached with a missing comma.
    if (second == std::string::npos || !parseIndex(whole.substr(0, first), r) ||
        !parseIndex(whole.substr(first + 1, second - first - 1), g) ||
        !parseIndex(whole.substr(second + 1), b)) {
        return false;
    }
    key = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
           static_cast<std::uint8_t>(b)};
    return true;
}

} // namespace

bool isPaletteOption(const std::string& option) {
    return option == "-palette" || option == "-reserve" || option == "-transparent" ||
           option == "-key";
}

std::string takePaletteOption(const std::string& option, const std::string& value,
                              PaletteOptions& options) {
    // An empty value is still stored, but its error is returned.
    if (option == "-palette") {
        options.file = value;
        return value.empty() ? "-palette needs a file name" : "";
    }
    // Set before the value is checked, so even a rejected companion counts for
    // checkPaletteOptions.
    options.companionGiven = true;
    if (option == "-reserve") {
        unsigned first = 0;
        unsigned last = 0;
        if (!parseRange(value, first, last)) {
            return "-reserve takes an index or a range A-B of indices 0 to 255, not '" + value +
                   "'";
        }
        // Inclusive of both ends; with last at 255 the loop stops when i reaches 256, which
        // unsigned holds without wrapping.
        for (unsigned i = first; i <= last; ++i) {
            options.fixed.reserved.set(i);
        }
        return {};
    }
    if (option == "-transparent") {
        unsigned index = 0;
        if (!parseIndex(value, index)) {
            return "-transparent takes an index from 0 to 255, not '" + value + "'";
        }
        // A later -transparent replaces an earlier one.
        options.fixed.transparent = static_cast<std::uint8_t>(index);
        return {};
    }
    // Any option that is not -palette, -reserve or -transparent is taken as -key, so callers must
    // pass only options isPaletteOption accepts.
    nconv::Rgb key;
    if (!parseKey(value, key)) {
        return "-key takes a colour R,G,B of three numbers from 0 to 255, not '" + value + "'";
    }
    options.fixed.key = key;
    return {};
}

std::string checkPaletteOptions(const PaletteOptions& options) {
    // Rejects companions given without -palette.
    if (!options.given() && options.companionGiven) {
        return "-reserve, -transparent and -key go with -palette FILE";
    }
    return {};
}

std::string loadPalette(PaletteOptions& options, std::string& warning) {
    const std::string named = "palette " + options.file + ": ";
    const std::filesystem::path path = platform::pathFromUtf8(options.file);
    std::uintmax_t size = 0;
    std::error_code error;
    // The error_code overloads keep these checks from throwing; a path that exists but is not a
    // regular file, such as a folder, reads "not a file".
    if (!std::filesystem::is_regular_file(path, error)) {
        return named + (std::filesystem::exists(path, error) ? "not a file" : "no such file");
    }
    size = std::filesystem::file_size(path, error);
    InputFile file(path, size);
    // A file_size failure is only looked at here, together with whether the file opened.
    if (error || !file.isOpen()) {
        return named + "cannot be read";
    }
    nconv::PaletteFile palette = nconv::readPaletteFile(file);
    if (!palette.ok()) {
        // The kind is left out of the message when it is "file".
        return named + (palette.kind == "file" ? "" : palette.kind + ": ") + palette.error;
    }
    warning = palette.warning.empty() ? "" : named + palette.warning;
    nconv::FixedPalette& fixed = options.fixed;
    fixed.entries = std::move(palette.entries);
    const std::size_t count = fixed.entries.size();
    // A transparent index from the file is taken only when -transparent gave none, and only the
    // one from the option is checked against the entry count: -transparent 20 with 16 entries
    // fails.
    if (!fixed.transparent) {
        fixed.transparent = palette.transparentIndex;
    } else if (*fixed.transparent >= count) {
        return named + "-transparent " + std::to_string(*fixed.transparent) +
               " is not one of its " + std::to_string(count) + " entries";
    }
    // -key is refused unless the option or the file supplied a transparent index.
    if (fixed.key && !fixed.transparent) {
        return named + "-key needs a transparent index: -transparent I, or a colour table that "
                       "names one";
    }
    // Succeeds on the first entry that may be used; an empty palette skips the loop and fails as
    // "every one of its 0 entries".
    for (std::size_t i = 0; i < count; ++i) {
        if (fixed.allows(i)) {
            return {};
        }
    }
    return named + "every one of its " + std::to_string(count) +
           " entries is reserved or transparent";
}

} // namespace nconvert
