// The converter's command line.
#include "conversion/ConverterCommand.h"

#include "shell/Main.h"

#include <QDir>
#include <QFileInfo>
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

QString converterCommandLine(const QString& converter, const ColourChoice& choice,
                             const QString& scratchPath, const QString& sourcePath) {
    QString line = quoted(converter);
    line += QStringLiteral(" -colors ");
    line += QString::number(choice.colours);
    if (choice.blackAndWhite) {
        line += QStringLiteral(" -bw");
    }
    line += QStringLiteral(" -c 1");
    if (choice.dither) {
        line += QStringLiteral(" -dither");
    }
    line += QStringLiteral(" -o ");
    line += quoted(scratchPath);
    line += QLatin1Char(' ');
    line += quoted(sourcePath);
    return line;
}

void removeStoppedConverterFiles(const QString& scratchPath) {
    Main::DeleteFileQuietly(scratchPath);
    const QFileInfo output(scratchPath);
    // The scratch name is drawn at random and this form of name is the converter's own, so
    // nothing but that converter's file begins so. Compared as text: an extension may hold
    // wildcard characters.
    const QString leftover = QLatin1Char('.') + output.fileName() + QLatin1Char('.');
    const QDir folder = output.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(leftover)) {
            Main::DeleteFileQuietly(folder.filePath(name));
        }
    }
}

} // namespace Conversion
