// `vantorel --reduce` as a script meets it: the built program with no display, its exit codes,
// its JSON read back, and its copies against the window's.
#include "ConverterFixtures.h"
#include "TestServices.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"
#include "results/Form2.h"
#include "results/SaveCounts.h"
#include "shell/Form1.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>

using ConverterFixtures::installScriptedConverter;
using ConverterFixtures::readFile;
using ConverterFixtures::writeFile;

namespace {

/// The built program in a folder of its own, beside the converter a test gives it.
struct Batch {
    // Holds the app, tmp, config, src and out folders for one test; it is removed when the Batch
    // goes out of scope.
    QTemporaryDir root;
    QProcess process;
    // The JSON objects read from standard output, in order; each finish() appends, so several runs
    // on one Batch accumulate.
    QList<QJsonObject> objects;

    // With no folder given, the program is placed in app/, where converter() installs the scripted
    // converter; with a folder, the program runs from there beside its real converter.
    explicit Batch(const QString& programFolder = {}) {
        for (const char* folder : {"app", "tmp", "config", "src", "out"}) {
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        }
        const QString program = QStringLiteral(VANTOREL_PROGRAM);
        if (programFolder.isEmpty()) {
            // applicationDirPath() sees through a symbolic link, not through a hard one.
            std::error_code error;
            std::filesystem::create_hard_link(program.toStdString(),
                                              path("app/vantorel").toStdString(), error);
            // A hard link can fail, for example across file systems; a plain copy serves the same
            // purpose.
            if (error) {
                QFile::copy(program, path("app/vantorel"));
            }
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no display variables the run proves the batch path needs no display; with the
        // runtime folder gone and TMPDIR on tmp, the tests expect the scratch folder under tmp and
        // check it is empty afterwards.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("TMPDIR"), path("tmp"));
        // Settings go to config, so a test can show the window's stored choices are never written.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        process.setProcessEnvironment(environment);
        process.setProgram(programFolder.isEmpty() ? path("app/vantorel")
                                                   : QDir(programFolder).filePath("vantorel"));
        // Relative arguments such as "out", "src" and "q.pal" resolve inside root.
        process.setWorkingDirectory(root.path());
    }
    QString path(const char* relative) const {
        return root.filePath(QString::fromLatin1(relative));
    }
    void converter(const QByteArray& body) { installScriptedConverter(path("app"), body); }
    QString source(const QString& relative, const QByteArray& bytes) {
        return writeFile(root.filePath(QStringLiteral("src/") + relative), bytes);
    }
    void start(const QStringList& arguments) {
        // "--reduce" always comes first, so main() takes the windowless batch path.
        process.setArguments(QStringList{QStringLiteral("--reduce")} + arguments);
        process.start();
    }
    /// Runs to the end; the exit code, or -1 when it crashed or hung.
    int run(const QStringList& arguments) {
        start(arguments);
        return finish();
    }
    int finish() {
        // A hang past 30 s or a crash yields -1, which no test expects as an exit code.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        // Lines that are not JSON objects (plain progress or dry-run listings) are skipped.
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (document.isObject()) {
                objects.append(document.object());
            }
        }
        return process.exitCode();
    }
    QStringList left(const char* folder) const {
        // Hidden entries count too, so a leftover dot-file makes a folder non-empty.
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace

// Each test builds its own Batch, so runs share no folders, settings or converter.
class BatchTest : public QObject {
    Q_OBJECT

private slots:
    void aTreeIsReducedAndEachFileReportedAsItEnds() {
        Batch b;
        // The script reads its input from $7 and writes its output to $6; a name containing "bad"
        // fails with a stderr line and exit 1, and any other name keeps its first 3 bytes.
        b.converter("case \"$7\" in *bad*) echo 'not a PCX file' >&2; exit 1;; esac; "
                    "head -c 3 \"$7\" > \"$6\"");
        b.source(QStringLiteral("b.pcx"), "bbbbbb");
        b.source(QStringLiteral("sub/A.PCX"), "aaaa");
        b.source(QStringLiteral("sub/bad.pcx"), "x");
        b.source(QStringLiteral("sub/notes.txt"), "not a picture");
        // One failed file out of three makes the exit code 1, not 0.
        QCOMPARE(b.run({"--json", "--colors", "16", "--out", "out", "src"}), 1);

        // Three per-file objects plus the summary; notes.txt is not a .pcx, so it is neither
        // reported nor counted.
        QCOMPARE(b.objects.size(), 4);
        const QJsonObject first = b.objects.at(0);
        QCOMPARE(first.value("source").toString(), b.path("src/b.pcx"));
        QCOMPARE(first.value("output").toString(), b.path("out/b-reduced.pcx"));
        // b.pcx holds 6 bytes and the script keeps 3.
        QCOMPARE(first.value("bytes_before").toInteger(), 6);
        QCOMPARE(first.value("bytes_after").toInteger(), 3);
        QCOMPARE(first.value("state").toString(), QStringLiteral("reduced"));
        QVERIFY(first.value("reason").isNull());
        QCOMPARE(b.objects.at(1).value("source").toString(), b.path("src/sub/A.PCX"));
        const QJsonObject bad = b.objects.at(2);
        QCOMPARE(bad.value("state").toString(), QStringLiteral("failed"));
        QVERIFY(bad.value("output").isNull());
        QCOMPARE(bad.value("reason").toString(), QStringLiteral("not a PCX file"));
        const QJsonObject summary = b.objects.at(3);
        QCOMPARE(summary.value("files").toInt(), 3);
        QCOMPARE(summary.value("reduced").toInt(), 2);
        QCOMPARE(summary.value("failed").toInt(), 1);
        QCOMPARE(summary.value("exit_code").toInt(), 1);

        // The extension's case is kept: A.PCX becomes A-reduced.PCX.
        QCOMPARE(readFile(b.path("out/A-reduced.PCX")), QByteArray("aaa"));
        QCOMPARE(b.left("out"),
                 (QStringList{QStringLiteral("A-reduced.PCX"), QStringLiteral("b-reduced.pcx")}));
        const QString count = QString::fromLocal8Bit(b.process.readAllStandardError());
        // Progress counts finished files on standard error, ending with the last two.
        QVERIFY2(count.endsWith(QStringLiteral("2 of 3 files\n3 of 3 files\n")), qPrintable(count));
        // The scratch folder is gone, and the window's stored choices were never touched.
        QCOMPARE(b.left("tmp"), QStringList());
        QCOMPARE(b.left("config"), QStringList());
    }

    // Each row gives arguments, the expected exit code, text standard error must contain, and for
    // saving rows what the logged converter arguments must show.
    void everyCopySavedIsZeroAndWrongArgumentsAreTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // What the converter is given: the run-length piece, and the choices after the paths.
        QTest::addColumn<QString>("compression");
        QTest::addColumn<QStringList>("passed");
        // --bw must reach the converter as "-colors 2", and "-c 1" when compression is left on.
        QTest::newRow("all saved")
            << QStringList{"--bw", "--dither", "--out", "made/here", "src"} << 0 << "1 of 1 files"
            << "1" << QStringList{"-bw", "-dither"};
        QTest::newRow("for a printer")
            << QStringList{"--bw",           "--ordered",       "--max-bytes", "32768",
                           "--uncompressed", "--out=made/here", "src"}
            << 0 << "1 of 1 files"
            << "0" << QStringList{"-bw", "-ordered", "-max-bytes", "32768"};
        QTest::newRow("two ditherings")
            << QStringList{"--dither", "--ordered", "--out", "out", "src"} << 2
            << "--dither and --ordered exclude each other" << QString() << QStringList{};
        QTest::newRow("no cap of 0") << QStringList{"--max-bytes", "0", "--out", "out", "src"} << 2
                                     << "--max-bytes takes a whole number of bytes from 1, not 0"
                                     << QString() << QStringList{};
        QTest::newRow("no --out") << QStringList{"src"} << 2 << "--out DIR is missing" << QString()
                                  << QStringList{};
        QTest::newRow("a count the list lacks")
            << QStringList{"--colors", "5", "--out", "out", "src"} << 2
            << "--colors takes 256, 128, 64, 32, 16, 8 or 4, not 5" << QString() << QStringList{};
        QTest::newRow("both counts") << QStringList{"--colors", "8", "--bw", "--out", "out", "src"}
                                     << 2 << "exclude each other" << QString() << QStringList{};
        QTest::newRow("a missing path") << QStringList{"--out", "out", "src", "gone.pcx"} << 2
                                        << "no such file or folder" << QString() << QStringList{};
        // The empty expected text is contained in any output, so only the exit code is checked
        // here.
        QTest::newRow("dry run") << QStringList{"--dry-run", "--out", "out", "src"} << 0 << ""
                                 << QString() << QStringList{};
        QTest::newRow("a palette beside a count")
            << QStringList{"--palette", "q.pal", "--colors", "16", "--out", "out", "src"} << 2
            << "--palette sets the colours: it cannot go with --colors, --bw or --ordered"
            << QString() << QStringList{};
        QTest::newRow("indices without a palette")
            << QStringList{"--reserve", "224-254", "--out", "out", "src"} << 2
            << "--reserve, --transparent and --key go with --palette FILE" << QString()
            << QStringList{};
        QTest::newRow("a palette that is gone")
            << QStringList{"--palette", "gone.pal", "--out", "out", "src"} << 2
            << "gone.pal: no such file" << QString() << QStringList{};
        // logo.pcx holds only the bytes "logo", so no palette can be read from it; only the
        // file-name prefix of the message is checked.
        QTest::newRow("a file that holds no palette")
            << QStringList{"--palette", "src/logo.pcx", "--dry-run", "--out", "out", "src"} << 2
            << "logo.pcx: " << QString() << QStringList{};
        // q.pal lists 2 entries, so only indices 0 and 1 are valid.
        QTest::newRow("a transparent index past the palette's end")
            << QStringList{"--palette", "q.pal", "--transparent", "2", "--out", "out", "src"} << 2
            << "--transparent 2 is not one of its 2 entries" << QString() << QStringList{};
    }
    // The command line takes the window's save rules: a folder's tree kept, or flat with the
    // clash numbered.
    void theSaveRulesAreOptionsHereToo() {
        Batch b;
        b.converter("cp \"$7\" \"$6\"");
        b.source(QStringLiteral("menu/title.pcx"), "menu");
        b.source(QStringLiteral("intro/title.pcx"), "intro");
        // The tree is kept relative to the working folder, so the source's src/ prefix reappears
        // under tree/.
        QCOMPARE(b.run({"--keep-tree", "--out", "tree", "src"}), 0);
        QCOMPARE(readFile(b.path("tree/src/menu/title-reduced.pcx")), QByteArray("menu"));
        QCOMPARE(readFile(b.path("tree/src/intro/title-reduced.pcx")), QByteArray("intro"));
        // cp leaves each copy the size of its source, and --skip-larger saves neither, so an equal
        // size is skipped too; the exit code is still 0.
        QCOMPARE(b.run({"--skip-larger", "--out", "flat", "src"}), 0);
        QCOMPARE(b.left("flat"), QStringList());
        // Both files are named title.pcx in the flat folder, so one copy gets the -2 suffix; the
        // listing is sorted, so which one does is not checked.
        QCOMPARE(b.run({"--out", "flat", "src"}), 0);
        QCOMPARE(b.left("flat"), (QStringList{"title-reduced-2.pcx", "title-reduced.pcx"}));
    }

    // Where the scratch folder lies on the output's file system the converter's file itself is
    // moved into place; either way the copy is as private as its source, keeps its time when
    // asked, and replaces a link at its name without writing where it leads.
    void aMovedCopyKeepsTheSaveRules_data() {
        QTest::addColumn<bool>("scratchElsewhere");
        QTest::newRow("scratch beside the output") << false;
        QTest::newRow("scratch on another file system") << true;
    }
    void aMovedCopyKeepsTheSaveRules() {
        QFETCH(bool, scratchElsewhere);
        Batch b;
        // /dev/shm serves as a second file system when it is on a different device from the test
        // root; otherwise the case is skipped.
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/batch_test-XXXXXX"));
        if (scratchElsewhere) {
            struct stat shm {};
            struct stat root {};
            if (!elsewhere.isValid() || ::stat("/dev/shm", &shm) != 0 ||
                ::stat(QFile::encodeName(b.root.path()).constData(), &root) != 0 ||
                shm.st_dev == root.st_dev) {
                QSKIP("no second file system at /dev/shm");
            }
            QProcessEnvironment environment = b.process.processEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), elsewhere.path());
            b.process.setProcessEnvironment(environment);
        }
        const QString inodes = b.path("inodes");
        // The script records the inode of the file it wrote; if the saved copy has the same inode,
        // it was renamed into place, not copied.
        b.converter("cat \"$7\" > \"$6\"; stat -c %i \"$6\" >> '" + inodes.toUtf8() + "'");
        const QString source = b.source(QStringLiteral("a.pcx"), "private");
        // With umask 022 a new file would get 0644, so a 0600 copy shows its mode was taken from
        // the source.
        QVERIFY(::chmod(QFile::encodeName(source).constData(), 0600) == 0);
        // A time 400 days back cannot be mistaken for the copy's creation time when --keep-times
        // is checked.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-400);
        QFile aged(source);
        QVERIFY(aged.open(QIODevice::ReadOnly) &&
                aged.setFileTime(old, QFileDevice::FileModificationTime));
        const QString notes = writeFile(b.path("notes.txt"), "notes");
        // A symbolic link at the copy's name must be replaced, with notes.txt left unchanged.
        QVERIFY(QFile::link(notes, b.path("out/a-reduced.pcx")));
        // A known umask makes the mode check independent of the test runner; the old one is
        // restored right after the run.
        const mode_t umask = ::umask(022);
        const int exitCode = b.run({"--keep-times", "--out", "out", "src"});
        ::umask(umask);
        QCOMPARE(exitCode, 0);

        const QString copy = b.path("out/a-reduced.pcx");
        struct stat saved {};
        // lstat examines the name itself, so S_ISREG shows the link was replaced rather than
        // followed.
        QVERIFY(::lstat(QFile::encodeName(copy).constData(), &saved) == 0);
        QVERIFY(S_ISREG(saved.st_mode));
        QCOMPARE(static_cast<int>(saved.st_mode & 0777), 0600);
        QCOMPARE(readFile(copy), QByteArray("private"));
        QCOMPARE(readFile(notes), QByteArray("notes"));
        QCOMPARE(QFileInfo(copy).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        const bool moved = readFile(inodes).trimmed().toULongLong() == saved.st_ino;
        QCOMPARE(moved, !scratchElsewhere);
        QCOMPARE(b.left("out"), QStringList{QStringLiteral("a-reduced.pcx")});
        QCOMPARE(b.left("tmp"), QStringList());
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void everyCopySavedIsZeroAndWrongArgumentsAreTwo() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, compression);
        QFETCH(QStringList, passed);
        Batch b;
        const QString log = b.path("arguments.log");
        // The script writes every argument on its own line, then copies input to output.
        b.converter("printf '%s\\n' \"$@\" > '" + log.toUtf8() + "'; cp \"$7\" \"$6\"");
        b.source(QStringLiteral("logo.pcx"), "logo");
        // A JASC palette with 2 entries, used by the --palette rows.
        writeFile(b.path("q.pal"), "JASC-PAL\n0100\n2\n0 0 0\n255 255 255\n");
        QCOMPARE(b.run(arguments), exitCode);
        QVERIFY2(QString::fromLocal8Bit(b.process.readAllStandardError()).contains(said),
                 qPrintable(said));
        if (exitCode == 0 && !arguments.contains("--dry-run")) {
            QCOMPARE(readFile(b.path("made/here/logo-reduced.pcx")), QByteArray("logo"));
            const QStringList given = QString::fromUtf8(readFile(log)).split('\n');
            QCOMPARE(given.mid(0, 4), (QStringList{"-colors", "2", "-c", compression}));
            QCOMPARE(given.mid(7, passed.size()), passed);
        } else {
            // For errors and dry runs no converter ran, so the log was never created and out stays
            // empty.
            QVERIFY(!QFileInfo::exists(log)); // no converter ran
            QCOMPARE(b.left("out"), QStringList());
        }
        if (arguments.contains("--dry-run")) {
            // A dry run prints plain lines, so no JSON objects are collected.
            QCOMPARE(b.objects.size(), 0); // plain lines, not JSON
        }
    }

    // A 24-bit picture onto a 256-entry palette with a reserved range and a transparent index:
    // the copy carries the palette byte for byte, no pixel takes a reserved index and the key
    // colour lands on the transparent one.
    void aGivenPaletteIsWrittenAsItIsAroundItsReservedIndices() {
        REQUIRE_END_TO_END();
        QByteArray palette;
        for (int i = 0; i < 256; ++i) {
            // Greys below 224; above, the reds the picture holds, which it must not take.
            const auto grey = static_cast<char>(i * 255 / 223);
            const std::array<char, 3> entry =
                i < 224 ? std::array<char, 3>{grey, grey, grey}
                        : std::array<char, 3>{'\xff', static_cast<char>((i - 224) * 8), 0};
            palette.append(entry.data(), 3);
        }
        Batch b(ConverterFixtures::realConverterFolder());
        writeFile(b.path("q.pal"), palette);
        nconv::RgbImage picture;
        picture.width = 32;
        picture.height = 8;
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                // x runs 0-31, so level runs 0-248: rows 0-2 are greys, rows 3-5 are reds matching
                // the reserved entries exactly, and rows 6-7 are the magenta key.
                const auto level = static_cast<std::uint8_t>(x * 8);
                const nconv::Rgb colour = y < 3   ? nconv::Rgb{level, level, level}
                                          : y < 6 ? nconv::Rgb{255, level, 0}
                                                  : nconv::Rgb{255, 0, 255};
                picture.pixels.insert(picture.pixels.end(), {colour.r, colour.g, colour.b});
            }
        }
        const std::vector<std::uint8_t> encoded = nconv::encodePcxRgb(picture);
        b.source(QStringLiteral("sprite.pcx"),
                 QByteArray(reinterpret_cast<const char*>(encoded.data()),
                            static_cast<qsizetype>(encoded.size())));
        QCOMPARE(b.run({"--palette", "q.pal", "--reserve", "224-254", "--transparent", "255",
                        "--key", "255,0,255", "--out", "out", "src"}),
                 0);

        const QByteArray copy = readFile(b.path("out/sprite-reduced.pcx"));
        // A 256-colour PCX ends with its 768-byte palette, which must equal the given one byte for
        // byte.
        QCOMPARE(copy.right(768), palette);
        const nconv::DecodedPcx decoded = nconv::decodePcx(std::span(
            reinterpret_cast<const std::uint8_t*>(copy.constData()), std::size_t(copy.size())));
        QVERIFY(decoded.ok());
        for (std::size_t i = 0; i < decoded.indexed.indices.size(); ++i) {
            const int index = decoded.indexed.indices[i];
            // i / width is the row; rows 6 and 7 hold the key colour, and every other pixel, even
            // a red one, must avoid the reserved range 224-254 and index 255.
            const bool key = i / picture.width >= 6;
            QVERIFY2(key ? index == 255 : index < 224, qPrintable(QString::number(i)));
        }
    }

    // Counted as not reduced, with the converter's line as its reason; nothing is saved for it.
    void aFileTooLargeForTheCapIsReportedAndNotSaved() {
        Batch b;
        // Exit 3 with this message stands for a photo that cannot meet the cap; the logo is simply
        // copied.
        b.converter("case \"$7\" in *photo*) echo 'nconvert: photo.pcx: does not fit in 32,768 "
                    "bytes: smallest 34,406 bytes with a pattern' >&2; exit 3;; esac; "
                    "cp \"$7\" \"$6\"");
        b.source(QStringLiteral("logo.pcx"), "logo");
        b.source(QStringLiteral("photo.pcx"), "photo");
        QCOMPARE(b.run({"--json", "--bw", "--max-bytes", "32768", "--out", "out", "src"}), 1);
        // The logo, the photo and the summary, in that order.
        QCOMPARE(b.objects.size(), 3);
        const QJsonObject photo = b.objects.at(1);
        QCOMPARE(photo.value("state").toString(), QStringLiteral("too large"));
        QVERIFY(photo.value("output").isNull());
        QVERIFY(photo.value("reason").toString().contains(QStringLiteral("smallest 34,406 bytes")));
        // A file too large for the cap is counted apart from failures.
        QCOMPARE(b.objects.at(2).value("too_large").toInt(), 1);
        QCOMPARE(b.objects.at(2).value("failed").toInt(), 0);
        QCOMPARE(b.left("out"), QStringList{QStringLiteral("logo-reduced.pcx")});
    }

    void aSignalEndsTheRunKeepingTheFinishedCopies_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void aSignalEndsTheRunKeepingTheFinishedCopies() {
        QFETCH(int, signal);
        Batch b;
        const QString pids = b.path("pids");
        // The slow run records its pid, leaves partial output, and execs sleep, so the recorded
        // pid is the sleeping process.
        b.converter("case \"$7\" in *slow*) echo $$ >> '" + pids.toUtf8() +
                    "'; printf partial > \"$6\"; exec sleep 30;; esac; cp \"$7\" \"$6\"");
        b.source(QStringLiteral("a.pcx"), "a");
        b.source(QStringLiteral("slow.pcx"), "s");
        b.source(QStringLiteral("z.pcx"), "z");
        // One file at a time makes the order a.pcx, slow.pcx, z.pcx, so a.pcx is finished before
        // the slow one starts.
        b.start({"--json", "--files-at-once", "1", "--out", "out", "src"});
        // a.pcx is saved and reported first; then the slow one runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pids), 20000);
        // A pid of 0 would signal this test's whole process group, the test runner with it.
        const auto pid = static_cast<pid_t>(b.process.processId());
        QVERIFY(pid > 0);
        ::kill(pid, signal);
        // Both SIGINT and SIGTERM end the run with 130.
        QCOMPARE(b.finish(), 130);

        // The slow file's partial output is not kept.
        QCOMPARE(b.left("out"), QStringList{QStringLiteral("a-reduced.pcx")});
        QCOMPARE(b.objects.size(), 4);
        // The interrupted file and z.pcx, which never started, are both reported as stopped.
        QCOMPARE(b.objects.at(1).value("state").toString(), QStringLiteral("stopped"));
        QCOMPARE(b.objects.at(2).value("state").toString(), QStringLiteral("stopped"));
        QCOMPARE(b.objects.at(3).value("exit_code").toInt(), 130);
        const QString converterPid = QString::fromLatin1(readFile(pids).trimmed());
        // The pid's /proc entry must be gone, showing the sleeping converter was ended with the
        // run.
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + converterPid),
                 qPrintable(converterPid));
        QCOMPARE(b.left("tmp"), QStringList());
    }

    void theCopiesAreTheWindowsByteForByte() {
        REQUIRE_END_TO_END();
        const QStringList corpus = {QStringLiteral("photos-pcx8/kodim23.pcx"),
                                    QStringLiteral("pcx/generated/np_24bit.pcx")};
        TestServices t;
        TimeOfDayRandom clock; // a scratch name for each file
        AppServices services{t.dialogs, *t.settings, clock,
                             ConverterFixtures::realConverterFolder(), t.tempFolder()};
        Form1 form(services);
        form.Form_Load();
        const QString pictures = t.root.filePath(QStringLiteral("pictures"));
        for (const QString& file : corpus) {
            const QString source = QDir(pictures).filePath(QFileInfo(file).fileName());
            QDir().mkpath(pictures);
            QVERIFY(QFile::copy(ConverterFixtures::corpusFile(file), source));
            form.AppendEntry(source);
        }
        // The window runs at 16 colours, matching --colors 16 below.
        form.Combo1->setCurrentText(QStringLiteral("16 colors"));
        QSignalSpy ended(&form, &Form1::runEnded);
        // The run starts here; runEnded is awaited for up to 60 s.
        form.PushButton2_Click();
        QVERIFY(ended.wait(60000));
        const QString windowOut = t.root.filePath(QStringLiteral("window"));
        QDir().mkpath(windowOut);
        // The results window saves into windowOut; the only message must be the done text for 2
        // saved, 0 and 0.
        form.form2().Text1->setText(windowOut);
        form.form2().PushButton6_Click();
        QCOMPARE(t.dialogs.messages(), QStringList{Results::doneText({2, 0, 0})});

        Batch b(ConverterFixtures::realConverterFolder());
        // The "--" ensures the pictures path is read as a file name, not an option.
        QCOMPARE(b.run({"--colors", "16", "--out", "out", "--", pictures}), 0);
        const QStringList saved = QDir(windowOut).entryList(QDir::Files);
        QCOMPARE(saved.size(), corpus.size());
        // Both runs must produce the same file names before their bytes are compared.
        QCOMPARE(b.left("out"), saved);
        for (const QString& name : saved) {
            QVERIFY2(readFile(QDir(windowOut).filePath(name)) ==
                         readFile(QDir(b.path("out")).filePath(name)),
                     qPrintable(name));
        }
    }
};

QTEST_MAIN(BatchTest)
#include "BatchTest.moc"
