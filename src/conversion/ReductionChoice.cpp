// Colour counts by the colour list's index, never read off its captions, which are translated.
#include "conversion/ReductionChoice.h"

#include <array>

namespace Conversion {

ReductionChoice choiceForIndex(int index) {
    static constexpr std::array<int, 7> kColours = {256, 128, 64, 32, 16, 8, 4};
    ReductionChoice choice;
    if (index >= 0 && index < static_cast<int>(kColours.size())) {
        choice.colours = kColours[static_cast<std::size_t>(index)];
    } else if (index == static_cast<int>(kColours.size())) {
        choice.colours = 2;
        choice.blackAndWhite = true;
    }
    return choice;
}

} // namespace Conversion
