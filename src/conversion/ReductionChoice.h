// What one run asks of the converter, taken once from the main window's choices when the run
// starts; the converter's arguments are built from it in one place (ConverterCommand.h).
#pragma once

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
};

/// The choice behind the colour list's entry at index: 0 "256 colors", 1 "128 colors", ...,
/// 6 "4 colors", 7 "2 colors (black and white)". An index outside the list gives 256 colours,
/// as a stored choice out of range does.
[[nodiscard]] ReductionChoice choiceForIndex(int index);

} // namespace Conversion
