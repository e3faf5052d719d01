// The lines of a text palette and the colour values on them.
#pragma once

#include "nconv/Image.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace nconv::palettefile {

class TextLines {
public:
    /// A leading UTF-8 byte-order mark is skipped.
    explicit TextLines(std::span<const std::uint8_t> bytes);

    /// The next line without its end (LF, CR LF or CR); false after the last.
    bool next(std::string_view& line);
    /// The number of the line next() gave last, from 1.
    [[nodiscard]] std::size_t number() const { return m_number; }

private:
    std::string_view m_text;
    std::size_t m_number = 0;
};

/// Reads three whole numbers 0 to 255 separated by blanks from the start of line into colour;
/// rest is what follows them (after blanks). False when there are not three such numbers, or
/// when rest would not be empty and allowRest is false.
[[nodiscard]] bool readColourLine(std::string_view line, Rgb& colour, bool allowRest);

/// line without blanks (spaces and tabs) at either end.
[[nodiscard]] std::string_view trimmed(std::string_view line);

/// "line N: why", for errors and warnings about one line.
[[nodiscard]] std::string onLine(std::size_t number, const std::string& why);

} // namespace nconv::palettefile
