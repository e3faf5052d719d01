// Writes the sample pictures into the folder given on the command line.
#include "SamplePictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Text needs fonts, and fonts need a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    for (const SamplePictures::Sample& sample : SamplePictures::AllSamples()) {
        if (sample.pcx.empty()) {
            std::fprintf(stderr, "cannot encode %s\n", qPrintable(sample.fileName));
            return 1;
        }
        // Written whole or not at all, so a failed build leaves no half picture behind.
        QSaveFile out(folder.filePath(sample.fileName));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(sample.pcx.data()),
                      static_cast<qint64>(sample.pcx.size())) !=
                static_cast<qint64>(sample.pcx.size()) ||
            !out.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    return 0;
}
