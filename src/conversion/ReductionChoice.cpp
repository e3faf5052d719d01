// Colour counts by the colour list's index, never read off its captions, which are translated.
#include "conversion/ReductionChoice.h"

namespace Conversion {

ReductionChoice choiceForIndex(int index) {
    ReductionChoice choice;
    if (index >= 0 && index < static_cast<int>(kColourList.size())) {
        const ColourListEntry& entry = kColourList[static_cast<std::size_t>(index)];
        choice.colours = entry.colours;
        choice.blackAndWhite = entry.blackAndWhite;
    }
    return choice;
}

} // namespace Conversion
