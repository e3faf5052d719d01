// The converter's command line.
#include "conversion/ConverterCommand.h"

#include "shell/Main.h"

#include <limits>

namespace {

/// A path between double quotes. A double quote inside the path is tripled, which is how
/// QProcess::splitCommand reads a literal quote; otherwise such a path would split apart.
QString quoted(const QString& path) {
    QString inner = path;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

} // namespace

namespace Conversion {

QString converterPath(const QString& applicationFolder) {
#ifdef Q_OS_WIN
    const QString program = QStringLiteral("nconvert.exe");
#else
    const QString program = QStringLiteral("nconvert");
#endif
    return Main::JoinPath(applicationFolder, program);
}

int colourCount(const QString& choiceText) {
    qint64 value = 0;
    bool negative = false;
    bool signAllowed = true;
    for (const QChar c : choiceText) {
        if (isBlank(c)) {
            continue;
        }
        if (signAllowed && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            negative = c == QLatin1Char('-');
            signAllowed = false;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 0x7f) {
            break;
        }
        signAllowed = false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

QString converterCommandLine(const QString& converter, int colours, const QString& scratchPath,
                             const QString& sourcePath) {
    QString line = quoted(converter);
    line += QStringLiteral(" -colors ");
    line += QString::number(colours);
    line += QStringLiteral(" -c 1 -o ");
    line += quoted(scratchPath);
    line += QLatin1Char(' ');
    line += quoted(sourcePath);
    return line;
}

} // namespace Conversion
