// What one run asks of the converter, taken once from the main window's choices when the run
// starts; the converter's arguments are built from it in one place (ConverterCommand.h).
#pragma once

#include "conversion/GivenPalette.h"

#include <QtGlobal>
#include <array>

namespace Conversion {

struct ReductionChoice {
    /// The largest number of palette colours, 2 to 256.
    int colours = 256;
    /// Pure black and pure white instead of the two best colours: "-bw".
    bool blackAndWhite = false;
    /// Floyd-Steinberg error diffusion: "-dither".
    bool dither = false;
    /// Threads each converter may use ("-threads"); 0 leaves the converter's own default.
    int converterThreads = 0;
    // For printers.
    /// An 8 x 8 threshold pattern instead of fine dots: "-ordered"; never with dither.
    bool ordered = false;
    /// The most bytes a copy may have ("-max-bytes"); 0 is no cap.
    qint64 maxBytes = 0;
    /// Run-length coded pixels ("-c 1"); false writes them plain ("-c 0").
    bool runLength = true;
    /// A palette from a file, in place of the colour count: "-palette FILE" and its indices.
    GivenPalette palette{};
};

/// One entry of the colour list: its caption (translated where it is shown) and what it asks of
/// the converter.
struct ColourListEntry {
    const char* caption;
    int colours;
    bool blackAndWhite;
};

/// The colour list, in the order the window offers it; the command line takes its counts.
inline constexpr std::array<ColourListEntry, 8> kColourList = {{
    {QT_TRANSLATE_NOOP("Form1", "256 colors"), 256, false},
    {QT_TRANSLATE_NOOP("Form1", "128 colors"), 128, false},
    {QT_TRANSLATE_NOOP("Form1", "64 colors"), 64, false},
    {QT_TRANSLATE_NOOP("Form1", "32 colors"), 32, false},
    {QT_TRANSLATE_NOOP("Form1", "16 colors"), 16, false},
    {QT_TRANSLATE_NOOP("Form1", "8 colors"), 8, false},
    {QT_TRANSLATE_NOOP("Form1", "4 colors"), 4, false},
    {QT_TRANSLATE_NOOP("Form1", "2 colors (black and white)"), 2, true},
}};

/// The choice behind the colour list's entry at index: 0 "256 colors", 1 "128 colors", ...,
/// 6 "4 colors", 7 "2 colors (black and white)". An index outside the list gives 256 colours,
/// as a stored choice out of range does.
[[nodiscard]] ReductionChoice choiceForIndex(int index);

} // namespace Conversion
