// The options that give nconvert a fixed palette: -palette FILE, -reserve A-B, -transparent I
// and -key R,G,B.
#pragma once

#include "nconv/FixedPalette.h"

#include <string>

namespace nconvert {

struct PaletteOptions {
    /// -palette FILE; empty when the converter picks the palette itself.
    std::string file;
    /// -reserve, -transparent and -key as given (the entries come from loadPalette).
    nconv::FixedPalette fixed;
    bool companionGiven = false; ///< any of -reserve, -transparent, -key

    [[nodiscard]] bool given() const { return !file.empty(); }
};

[[nodiscard]] bool isPaletteOption(const std::string& option);

/// Takes one of the options isPaletteOption names with its value into options; returns what is
/// wrong with the value, or "".
[[nodiscard]] std::string takePaletteOption(const std::string& option, const std::string& value,
                                            PaletteOptions& options);

/// What is wrong with the palette options as a whole, before the file is read, or "".
[[nodiscard]] std::string checkPaletteOptions(const PaletteOptions& options);

/// Reads options.file into options.fixed.entries (and its transparent index, unless -transparent
/// gave one) and checks the indices against it. Returns "palette FILE: why" when it cannot be
/// used, else ""; warning gets what was off in a file that was read.
[[nodiscard]] std::string loadPalette(PaletteOptions& options, std::string& warning);

} // namespace nconvert
