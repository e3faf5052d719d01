// The main window's dithering choice: none, fine dots or a pattern, as the list offers them and
// as the settings store keeps them.
#pragma once

#include "conversion/ReductionChoice.h"

#include <QString>
#include <QtGlobal>
#include <array>

namespace Conversion {

/// The settings store's key; it held "1" for a ticked "Dither" box before the pattern came.
inline const QString kDitherKey = QStringLiteral("Dither");

/// In the order the window lists them; the stored value is the index.
enum class Dithering { None = 0, FineDots = 1, Pattern = 2 };

inline constexpr std::array<const char*, 3> kDitherList = {{
    QT_TRANSLATE_NOOP("Form1", "None"),
    QT_TRANSLATE_NOOP("Form1", "Fine dots"),
    QT_TRANSLATE_NOOP("Form1", "Pattern"),
}};

/// "1" (an old tick) is fine dots, "2" the pattern; anything else, none.
[[nodiscard]] Dithering ditheringFromStored(const QString& stored);
[[nodiscard]] QString storedDithering(Dithering dithering);
/// Sets the choice's -dither or -ordered, never both.
void applyDithering(ReductionChoice& choice, Dithering dithering);

} // namespace Conversion
