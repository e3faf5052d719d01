// Output names and the default output folder.
#include "results/OutputName.h"

#include <QFileInfo>

namespace Results {

QString outputName(const QString& sourceFileName) {
    const qsizetype dot = sourceFileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return sourceFileName + QStringLiteral("-reduced");
    }
    return sourceFileName.left(dot) + QStringLiteral("-reduced.") + sourceFileName.mid(dot + 1);
}

QString defaultOutputFolder(const QString& desktopFolder, const QString& homeFolder,
                            QChar separator) {
    // Qt names a desktop folder even where none was ever made; offering it would only lead to
    // "Output folder not exists." at the first save.
    QString folder =
        !desktopFolder.isEmpty() && QFileInfo(desktopFolder).isDir() ? desktopFolder : homeFolder;
    if (!folder.endsWith(separator)) {
        folder += separator;
    }
    return folder;
}

} // namespace Results
