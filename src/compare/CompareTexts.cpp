// Texts of the comparison window.
#include "compare/CompareTexts.h"

#include "conversion/FileSize.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// A typographic minus sign, multiplication sign and arrow are used in the texts in place of ASCII
// "-", "x" and "->".
constexpr QChar kMinus(0x2212);
constexpr QChar kTimes(0x00D7);
constexpr QChar kArrow(0x2192);

// Looks up translations under the "Compare" context.
QString tr(const char* text) {
    return QCoreApplication::translate("Compare", text);
}

QString pixelSize(const Compare::PictureFacts& facts) {
    return tr("%1 %2 %3 pixels").arg(facts.width).arg(kTimes).arg(facts.height);
}

} // namespace

namespace Compare {

// Zero and one byte get their own wording here. Every other size is formatted by FormatFileSize,
// as in the results list.
QString sizeText(qint64 bytes) {
    if (bytes == 0) {
        return tr("0 Bytes");
    }
    if (bytes == 1) {
        return tr("1 Byte");
    }
    return FileSize::FormatFileSize(bytes);
}

// The percentage is taken against before and rounded to the nearest whole number. Before 1000 and
// after 240 gives 76, shown as "−76 %". Before 1000 and after 1004 gives 0.4, which rounds to 0,
// so the text reads "less than 1 % larger".
QString changeText(qint64 before, qint64 after) {
    if (before <= 0) {
        return {};
    }
    if (after == before) {
        return tr("same size");
    }
    const double percent =
        std::abs(static_cast<double>(after - before)) / static_cast<double>(before) * 100.0;
    const auto rounded = std::llround(percent);
    if (after < before) {
        return rounded == 0 ? tr("less than 1 % smaller")
                            : QStringLiteral("%1%2 %").arg(kMinus).arg(rounded);
    }
    return rounded == 0 ? tr("less than 1 % larger") : tr("%1 % larger").arg(rounded);
}

QString sourceFactsText(const PictureFacts& source) {
    if (!source.decoded) {
        return sizeText(source.fileBytes);
    }
    // Counts above kMostColoursCounted read "more than 256 colours", and a single colour takes the
    // singular form.
    const QString colours = source.colours > kMostColoursCounted ? tr("more than 256 colours")
                            : source.colours == 1                ? tr("1 colour")
                                                  : tr("%1 colours").arg(source.colours);
    return QStringLiteral("%1, %2, %3").arg(pixelSize(source), sizeText(source.fileBytes), colours);
}

// The pixel size and the palette count appear only once the copy has been decoded. The change is
// left out when the source size is not positive.
QString copyFactsText(const PictureFacts& copy, qint64 sourceBytes) {
    QStringList parts;
    if (copy.decoded) {
        parts << pixelSize(copy);
    }
    parts << sizeText(copy.fileBytes);
    if (copy.decoded) {
        parts << (copy.colours == 1 ? tr("1 palette entry in use")
                                    : tr("%1 palette entries in use").arg(copy.colours));
    }
    if (const QString change = changeText(sourceBytes, copy.fileBytes); !change.isEmpty()) {
        parts << change;
    }
    return parts.join(QStringLiteral(", "));
}

// Each row falls into one class, checked in this order: reduced, stopped, too large, failed. Only
// reduced rows add to the before and after sums.
QString runTotalsText(const std::vector<RowSizes>& rows) {
    if (rows.empty()) {
        return {};
    }
    qint64 before = 0;
    qint64 after = 0;
    qsizetype failed = 0;
    qsizetype stopped = 0;
    qsizetype tooLarge = 0;
    for (const RowSizes& row : rows) {
        if (row.reduced) {
            before += row.before;
            after += row.after;
        } else if (row.stopped) {
            ++stopped;
        } else if (row.tooLarge) {
            ++tooLarge;
        } else {
            ++failed;
        }
    }
    const auto count = static_cast<qsizetype>(rows.size());
    const QString files = count == 1 ? tr("1 file") : tr("%1 files").arg(count);
    // When every row has the same unreduced outcome, a short sentence is returned in place of
    // sizes.
    if (failed == count) {
        return count == 1 ? tr("1 file: failed") : tr("%1: all failed").arg(files);
    }
    if (stopped == count) {
        return count == 1 ? tr("1 file: stopped") : tr("%1: all stopped").arg(files);
    }
    if (tooLarge == count) {
        return count == 1 ? tr("1 file: too large") : tr("%1: all too large").arg(files);
    }
    // Four rows, with one reduced from 688 KB to 166 KB, one failed and two too large, give "4
    // files: 688 KB → 166 KB (−76 %), 1 failed, 2 too large". When nothing was reduced but the
    // outcomes were mixed, "none reduced" takes the place of the sizes.
    const qsizetype unreduced = failed + stopped + tooLarge;
    QString text = unreduced == count
                       ? tr("%1: none reduced").arg(files)
                       : QStringLiteral("%1: %2 %3 %4")
                             .arg(files, sizeText(before), QString(kArrow), sizeText(after));
    if (const QString change = changeText(before, after); unreduced < count && !change.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(change);
    }
    if (failed > 0) {
        text += tr(", %1 failed").arg(failed);
    }
    if (tooLarge > 0) {
        text += tr(", %1 too large").arg(tooLarge);
    }
    if (stopped > 0) {
        text += tr(", %1 stopped").arg(stopped);
    }
    return text;
}

} // namespace Compare
