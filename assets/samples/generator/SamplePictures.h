// The sample pictures that ship with the program, painted from scratch so that every pixel is
// our own.
#pragma once

#include "nconv/Image.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace SamplePictures {

/// One sample: its file name in the sample folder and its complete PCX bytes.
struct Sample {
    QString fileName;
    std::vector<std::uint8_t> pcx;
};

/// A sunset over hills and a lake with soft film grain: thousands of colours in 24 bits, the
/// case where reduction saves the most.
[[nodiscard]] nconv::RgbImage SunsetPhoto();
/// A fractal coloured with a smooth 256-entry palette: an 8-bit picture that bands when reduced.
[[nodiscard]] nconv::IndexedImage Fractal256();
/// A flat-colour drawing of a cottage in exactly 16 colours, written as a 4-plane 16-colour file.
[[nodiscard]] nconv::IndexedImage CottageDrawing16();
/// A window with a menu, a toolbar and smooth text, as a screen capture shows it, in 24 bits.
[[nodiscard]] nconv::RgbImage ScreenshotWithText();

/// All samples, encoded; a sample whose encoding fails comes back with no bytes.
[[nodiscard]] std::vector<Sample> AllSamples();

} // namespace SamplePictures
