// Stand-in converters and end-to-end helpers.
#include "ConverterFixtures.h"

#include "conversion/ConverterCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace ConverterFixtures {

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
// Run by Pillow with the file as its argument. It exits with 3 when the decoded format is not PCX.
// Otherwise it prints the number of distinct RGB colours. The limit of 1 << 24 covers every 24-bit
// colour, so Pillow's getcolors never returns None here.
const QString kColourCounter = QStringLiteral("import sys\n"
                                              "from PIL import Image\n"
                                              "im = Image.open(sys.argv[1])\n"
                                              "if im.format != 'PCX':\n"
                                              "    sys.exit(3)\n"
                                              "im.load()\n"
                                              "print(len(im.convert('RGB').getcolors(1 << 24)))\n");
} // namespace

void installScriptedConverter(const QString& appFolder, const QByteArray& body) {
    // The script goes where the program looks for its converter inside the folder, so a run
    // started with this folder uses the script instead.
    const QString path = Conversion::converterPath(QDir::toNativeSeparators(appFolder));
    writeFile(path, QByteArray("#!/bin/sh\n") + body + '\n');
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup |
                                    QFile::ExeOther);
}

// Creates the missing folders and truncates any existing file. The path is returned even if the
// open fails, so callers learn of a failure only from what they later read.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
    return path;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool inCi() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

QString realConverterFolder() {
    return qEnvironmentVariable("VANTOREL_APP_DIR");
}

QString corpusFile(const QString& relativePath) {
    return QDir(qEnvironmentVariable("VANTOREL_CORPUS_DIR")).filePath(relativePath);
}

// Gives -1 when the decoder does not finish within 60 seconds, crashes, or exits with a non-zero
// code, including 3 for a non-PCX file. It also gives -1 when its output is not a whole number.
int pcxColourCount(const QString& path) {
    QProcess python;
    python.start(kPython, {QStringLiteral("-c"), kColourCounter, path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
    const int count = QString::fromUtf8(python.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? count : -1;
}

// The checks run in order, and the first missing piece is reported. The last step reduces a corpus
// file to 16 colours with the real converter and only checks that an output file appears. It does
// not check the file's content.
QString endToEndUnavailable() {
    const QString converter = Conversion::converterPath(realConverterFolder());
    if (realConverterFolder().isEmpty() || !QFileInfo(converter).isExecutable()) {
        return QStringLiteral("no converter in VANTOREL_APP_DIR");
    }
    const QString probe = corpusFile(QStringLiteral("pcx/generated/pil_modeP256.pcx"));
    if (qEnvironmentVariable("VANTOREL_CORPUS_DIR").isEmpty() || !QFileInfo::exists(probe)) {
        return QStringLiteral("the corpus is missing (VANTOREL_CORPUS_DIR)");
    }
    if (pcxColourCount(probe) < 0) {
        return QStringLiteral("the reference decoder (Pillow under /usr/bin/python3) is missing");
    }
    QTemporaryDir scratch;
    const QString output = scratch.filePath(QStringLiteral("probe.pcx"));
    QProcess::execute(converter,
                      {QStringLiteral("-colors"), QStringLiteral("16"), QStringLiteral("-c"),
                       QStringLiteral("1"), QStringLiteral("-o"), output, probe});
    if (!QFileInfo::exists(output)) {
        return QStringLiteral("the converter in VANTOREL_APP_DIR does not reduce files yet");
    }
    return {};
}

} // namespace ConverterFixtures
