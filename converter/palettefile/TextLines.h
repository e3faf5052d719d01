// The lines of a text palette and the colour values on them.
#pragma once

#include "nconv/Image.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

/// Reads three whole numbers 0 to 255 separated by blanks from the start of line (line number
/// number) and adds them to entries as a colour; allowRest lets a name or the like follow
/// them. Returns why it could not, or "".
[[nodiscard]] std::string addColourLine(std::string_view line, bool allowRest, std::size_t number,
                                        std::vector<Rgb>& entries);

/// line without blanks (spaces and tabs) at either end.
[[nodiscard]] std::string_view trimmed(std::string_view line);

/// "line N: why", for errors and warnings about one line.
[[nodiscard]] std::string onLine(std::size_t number, const std::string& why);

} // namespace nconv::palettefile
