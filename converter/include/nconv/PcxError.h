// The one error type of the PCX codec, with a fixed message for each value.
#pragma once

#include <string_view>

namespace nconv {

enum class PcxError {
    None,
    NotPcx,             ///< too short, or the first byte is not the PCX marker
    UnsupportedVersion, ///< version byte above 5
    UnsupportedLayout,  ///< bits per pixel and plane count that no PCX writer uses
    BadDimensions,      ///< an edge lies before its opposite edge
    BadBytesPerLine,    ///< zero, or too small to hold one row of the image
    TooLarge,           ///< over the decoded-size or memory limit
    Truncated,          ///< the pixel data ends before the last row
    MissingPalette,     ///< a 256-colour file without its palette block
    EmptyImage,         ///< nothing to write: no pixels or no palette
    InconsistentImage,  ///< pixel buffer size or a palette index does not match the image
    TooLargeToWrite,    ///< wider or taller than other programs can read back
};

/// A short English sentence fragment for error, suitable after "<file>: ".
[[nodiscard]] std::string_view pcxErrorMessage(PcxError error);

} // namespace nconv
