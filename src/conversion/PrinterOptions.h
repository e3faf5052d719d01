// The printer choices of the Options window: a byte cap per copy and run-length coding, as the
// settings store keeps them and as every converter of a run is given them.
#pragma once

#include "conversion/ReductionChoice.h"

#include <QString>
#include <QtGlobal>

class Settings;

namespace Conversion {

inline const QString kMostBytesKey = QStringLiteral("Most bytes per copy");
inline const QString kRunLengthKey = QStringLiteral("Compress (run-length)");

struct PrinterOptions {
    /// 0: no cap.
    qint64 maxBytes = 0;
    bool runLength = true;
    bool operator==(const PrinterOptions&) const = default;
};

/// A byte cap as typed or stored: a whole number of at least 1; 0 (no cap) for "" or anything
/// else, so a damaged store never asks the converter for something it refuses.
[[nodiscard]] qint64 byteCapFromText(const QString& text);

/// The stored choices; anything stored that is not a value written counts as the default.
[[nodiscard]] PrinterOptions readPrinterOptions(const Settings& settings);
void writePrinterOptions(Settings& settings, const PrinterOptions& options);

void applyPrinterOptions(ReductionChoice& choice, const PrinterOptions& options);

} // namespace Conversion
