// Fixed messages for the codec's errors.
#include "nconv/PcxError.h"

namespace nconv {

// Each listed error maps to a fixed message that lives as long as the program.
std::string_view pcxErrorMessage(PcxError error) {
    switch (error) {
    case PcxError::None:
        return "no error";
    case PcxError::NotPcx:
        return "not a PCX file";
    case PcxError::UnsupportedVersion:
        return "unsupported PCX version (above 5)";
    case PcxError::UnsupportedLayout:
        return "unsupported PCX layout (bits per pixel and planes)";
    case PcxError::BadDimensions:
        return "invalid image dimensions in the PCX header";
    case PcxError::BadBytesPerLine:
        return "invalid bytes per line in the PCX header";
    case PcxError::TooLarge:
        return "image too large to decode";
    case PcxError::Truncated:
        return "truncated PCX file: pixel data ends early";
    case PcxError::MissingPalette:
        return "256-colour PCX file without its palette";
    case PcxError::EmptyImage:
        return "empty image";
    case PcxError::InconsistentImage:
        return "inconsistent image data";
    case PcxError::TooLargeToWrite:
        return "image too large to write as PCX (over 32768 pixels wide or high)";
    }
    // Reached only for a value outside the listed cases.
    return "unknown error";
}

} // namespace nconv
