// The printer choices in the settings store: the cap as digits ("" for none), "1"/"0" for the
// run-length box.
#include "conversion/PrinterOptions.h"

#include "shell/Settings.h"

namespace Conversion {

// " 1000 " gives 1000, while "0", "-5", "1e3" and "" all give 0.
qint64 byteCapFromText(const QString& text) {
    bool ok = false;
    const qint64 bytes = text.trimmed().toLongLong(&ok);
    return ok && bytes >= 1 ? bytes : 0;
}

PrinterOptions readPrinterOptions(const Settings& settings) {
    PrinterOptions options;
    options.maxBytes = byteCapFromText(settings.ReadSetting(kMostBytesKey, QString()));
    // Only a stored "0" turns run-length off; a missing or damaged value keeps it on.
    options.runLength =
        settings.ReadSetting(kRunLengthKey, QStringLiteral("1")) != QLatin1String("0");
    return options;
}

void writePrinterOptions(Settings& settings, const PrinterOptions& options) {
    // A cap of 0 is stored as "", which byteCapFromText reads back as 0.
    settings.WriteSetting(kMostBytesKey,
                          options.maxBytes > 0 ? QString::number(options.maxBytes) : QString());
    settings.WriteSetting(kRunLengthKey,
                          options.runLength ? QStringLiteral("1") : QStringLiteral("0"));
}

// Copies only the cap and the run-length flag, leaving every other field of choice as it was.
void applyPrinterOptions(ReductionChoice& choice, const PrinterOptions& options) {
    choice.maxBytes = options.maxBytes;
    choice.runLength = options.runLength;
}

} // namespace Conversion
