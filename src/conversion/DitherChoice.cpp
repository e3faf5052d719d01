// The dithering choice, read and written by its index in the window's list.
#include "conversion/DitherChoice.h"

namespace Conversion {

Dithering ditheringFromStored(const QString& stored) {
    if (stored == QLatin1String("1")) {
        return Dithering::FineDots;
    }
    if (stored == QLatin1String("2")) {
        return Dithering::Pattern;
    }
    return Dithering::None;
}

QString storedDithering(Dithering dithering) {
    return QString::number(static_cast<int>(dithering));
}

void applyDithering(ReductionChoice& choice, Dithering dithering) {
    choice.dither = dithering == Dithering::FineDots;
    choice.ordered = dithering == Dithering::Pattern;
}

} // namespace Conversion
