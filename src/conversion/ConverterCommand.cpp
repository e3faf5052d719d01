// The converter's command line.
#include "conversion/ConverterCommand.h"

#include "shell/Main.h"

#include <QDir>
#include <QFileInfo>

namespace {

/// A path between double quotes. A double quote inside the path is tripled, which is how
/// QProcess::splitCommand reads a literal quote; otherwise such a path would split apart.
QString quoted(const QString& path) {
    QString inner = path;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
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

QString converterCommandLine(const QString& converter, const ReductionChoice& choice,
                             const QString& scratchPath, const QString& sourcePath) {
    QString line = quoted(converter);
    if (choice.palette.given()) {
        // In the count's place, so the output and the source keep theirs; the converter refuses
        // the two together.
        line += QStringLiteral(" -palette ") + quoted(choice.palette.file);
    } else {
        line += QStringLiteral(" -colors ");
        line += QString::number(choice.colours);
    }
    line += choice.runLength ? QStringLiteral(" -c 1 -o ") : QStringLiteral(" -c 0 -o ");
    line += quoted(scratchPath);
    line += QLatin1Char(' ');
    line += quoted(sourcePath);
    if (choice.blackAndWhite && !choice.palette.given()) {
        line += QStringLiteral(" -bw");
    }
    // The converter has no pattern for a given palette; its fine dots keep to the palette too.
    if (choice.dither || (choice.ordered && choice.palette.given())) {
        line += QStringLiteral(" -dither");
    }
    if (choice.ordered && !choice.palette.given()) {
        line += QStringLiteral(" -ordered");
    }
    if (choice.maxBytes > 0) {
        line += QStringLiteral(" -max-bytes ") + QString::number(choice.maxBytes);
    }
    for (const IndexRange& range : choice.palette.reserved) {
        line += QStringLiteral(" -reserve ") + indexRangeText(range);
    }
    if (choice.palette.transparent >= 0) {
        line += QStringLiteral(" -transparent ") + QString::number(choice.palette.transparent);
    }
    if (choice.palette.key) {
        line += QStringLiteral(" -key ") + keyColourText(*choice.palette.key);
    }
    if (choice.converterThreads > 0) {
        line += QStringLiteral(" -threads ") + QString::number(choice.converterThreads);
    }
    return line;
}

void removeStoppedConverterFiles(const QString& scratchPath) {
    if (scratchPath.isEmpty()) {
        return; // no name was drawn: nothing was written, and "" would name the working folder
    }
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
