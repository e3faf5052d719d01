// Line splitting and number reading shared by the text palette kinds.
#include "TextLines.h"

#include "nconv/PaletteFile.h"

#include <charconv>

namespace nconv::palettefile {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// m_text is a string_view onto the caller's bytes, so those bytes must outlive this object while
// lines are read.
TextLines::TextLines(std::span<const std::uint8_t> bytes)
    : m_text(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {
    if (m_text.starts_with("\xEF\xBB\xBF")) {
        m_text.remove_prefix(3);
    }
}

bool TextLines::next(std::string_view& line) {
    if (m_text.empty()) {
        return false;
    }
    const std::size_t end = m_text.find_first_of("\r\n");
    line = m_text.substr(0, end);
    // A last line with no line end takes the rest of the text, so "a\nb" gives "a" then "b". A
    // final line end leaves the text empty, so no empty extra line follows it.
    if (end == std::string_view::npos) {
        m_text = {};
    } else {
        // CR LF is one line end; so is a CR alone, as old Mac files have.
        const std::size_t skip = m_text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        m_text.remove_prefix(end + skip);
    }
    ++m_number;
    return true;
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

std::string addColourLine(std::string_view line, bool allowRest, std::size_t number,
                          std::vector<Rgb>& entries) {
    const std::string malformed = onLine(number, "not three numbers from 0 to 255");
    Rgb colour;
    std::uint8_t* const channels[] = {&colour.r, &colour.g, &colour.b};
    for (std::uint8_t* channel : channels) {
        line = trimmed(line);
        unsigned value = 0;
        // Leading blanks were trimmed first. from_chars then rejects signs, an empty rest and
        // numbers too large for unsigned.
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        const std::size_t used = static_cast<std::size_t>(stop - line.data());
        // A number must end at a blank or at the end of the line, so "12,34,56" is malformed.
        if (error != std::errc() || value > 255 || (used < line.size() && !isBlank(line[used]))) {
            return malformed;
        }
        *channel = static_cast<std::uint8_t>(value);
        line.remove_prefix(used);
    }
    if (!allowRest && !trimmed(line).empty()) {
        return malformed;
    }
    // The entry limit is checked only after parsing, so a bad line on a full palette reports
    // malformed first.
    if (entries.size() == kMaxPaletteEntries) {
        return "more than 256 entries";
    }
    entries.push_back(colour);
    return {};
}

std::string onLine(std::size_t number, const std::string& why) {
    return "line " + std::to_string(number) + ": " + why;
}

} // namespace nconv::palettefile
