// Scratch file names.
#include "conversion/ScratchName.h"

#include "shell/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace Conversion {

QString drawScratchName(RandomSource& random) {
    QString name = QStringLiteral("vornek");
    for (int i = 0; i < 8; ++i) {
        // Clamped, so a source that strays outside [0, 1) can never yield a 0 or a second digit.
        const int digit = std::clamp(static_cast<int>(std::floor(9.0 * random.draw())) + 1, 1, 9);
        name += QChar(u'0' + digit);
    }
    return name;
}

QString scratchExtension(const QString& sourcePath, QChar separator) {
    const QString fileName = Main::FileNameFromPath(sourcePath, separator);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString scratchPath(const QString& temporaryFolder, const QString& name, const QString& sourcePath,
                    QChar separator) {
    const QString fileName = Main::FileNameFromPath(sourcePath, separator);
    // Only the file name's own "." decides, so "/data/pic.tar.PCX" becomes "vornek12345678.PCX",
    // and a name ending in "." gives a name ending in ".".
    const QString fullName = fileName.contains(QLatin1Char('.'))
                                 ? name + QLatin1Char('.') + scratchExtension(sourcePath, separator)
                                 : name;
    return Main::JoinPath(temporaryFolder, fullName, separator);
}

QString freeScratchPath(const QString& temporaryFolder, const QString& sourcePath,
                        RandomSource& random, const QSet<QString>& taken, int maxDraws) {
    // A path must be free on disk and also absent from taken. A maxDraws of zero or less skips the
    // loop and gives "".
    for (int draw = 0; draw < maxDraws; ++draw) {
        const QString path = scratchPath(temporaryFolder, drawScratchName(random), sourcePath);
        if (!Main::FileExists(path) && !taken.contains(path)) {
            return path;
        }
    }
    return {};
}

} // namespace Conversion
