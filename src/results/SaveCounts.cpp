// The "Done." box's text.
#include "results/SaveCounts.h"

#include <QCoreApplication>

namespace Results {

QString doneText(const SaveCounts& counts) {
    // Exactly one takes the singular; any other count, zero included, reads "N copies written",
    // e.g. "0 copies written".
    const QString written =
        counts.written == 1
            ? QCoreApplication::translate("Form2", "1 copy written")
            : QCoreApplication::translate("Form2", "%1 copies written").arg(counts.written);
    // The three placeholders are filled in order: written phrase, numbered, skipped.
    return QCoreApplication::translate("Form2", "Done.\n\n%1, %2 numbered, %3 skipped (not "
                                                "smaller).\n\nOpen the output folder?")
        .arg(written)
        .arg(counts.numbered)
        .arg(counts.skipped);
}

} // namespace Results
