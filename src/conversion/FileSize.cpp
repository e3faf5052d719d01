// File sizes and their display texts.
#include "conversion/FileSize.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

constexpr double kKilo = 1024.0;
constexpr double kMega = kKilo * kKilo;
constexpr double kGiga = kMega * kKilo;

/// Digits of a whole number, grouped by threes with the locale's group separator.
QString groupedWhole(qint64 whole, const QLocale& locale) {
    const QString digits = QString::number(whole);
    QString grouped;
    const qsizetype count = digits.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            grouped += locale.groupSeparator();
        }
        grouped += digits.at(i);
    }
    return grouped;
}

/// The "#,###" form: rounded to a whole number, halves away from zero.
QString wholePattern(double value, const QLocale& locale) {
    return groupedWhole(std::llround(value), locale);
}

/// The "#,###.##" form: two decimals at most, trailing zeros dropped, but the decimal separator
/// always kept, so an exact 1 MB reads "1." and not "1".
QString twoDecimalsPattern(double value, const QLocale& locale) {
    const qint64 hundredths = std::llround(value * 100.0);
    QString text = groupedWhole(hundredths / 100, locale) + locale.decimalPoint();
    const qint64 fraction = hundredths % 100;
    if (fraction != 0) {
        QString decimals = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0'))) {
            decimals.chop(1);
        }
        text += decimals;
    }
    return text;
}

} // namespace

namespace FileSize {

qint64 FileSizeOf(const QString& path) {
    if (path.isEmpty()) {
        return 0;
    }
    // Only regular files are opened: opening a pipe or a device could block or read for ever.
    if (!QFileInfo(path).isFile()) {
        return 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return file.size();
}

QString FormatFileSize(qint64 size, const QLocale& locale) {
    const auto s = static_cast<double>(size);
    if (size > 1 && s < kKilo) {
        return wholePattern(s, locale) + QStringLiteral(" Bytes");
    }
    if (s >= kKilo && s < kMega) {
        return wholePattern(s / kKilo, locale) + QStringLiteral(" KB");
    }
    if (s >= kMega && s < kGiga) {
        return twoDecimalsPattern(s / kMega, locale) + QStringLiteral(" MB");
    }
    if (s >= kGiga) {
        return twoDecimalsPattern(s / kGiga, locale) + QStringLiteral(" GB");
    }
    return {};
}

} // namespace FileSize
