// "Start Reducing": the run with stand-in converters, and one file's road with the real one.
#include "ConverterFixtures.h"
#include "TestServices.h"
#include "conversion/FileSize.h"
#include "conversion/RunTable.h"
#include "conversion/ScratchFolder.h"
#include "results/Form2.h"
#include "shell/Form1.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <optional>

using namespace std::chrono_literals;
using ConverterFixtures::installScriptedConverter;
using ConverterFixtures::readFile;
using ConverterFixtures::writeFile;

namespace {

/// A main window loaded and shown, as the user meets it.
struct Fixture {
    // Declared before form, so it is built first and destroyed last.
    TestServices t;
    // Built from the services of t, which is why it must come after t.
    Form1 form{*t.services};

    Fixture() {
        // Loaded before it is shown, as at the program's start.
        form.Form_Load();
        form.show();
    }
    // Writes bytes to relativePath under the root's src folder and adds that file to the main
    // list. Returns the full path so tests can compare it with what the converter received.
    QString source(const QString& relativePath, const QByteArray& bytes) {
        const QString path =
            writeFile(t.root.filePath(QStringLiteral("src/") + relativePath), bytes);
        form.AppendEntry(path);
        return path;
    }
    /// Presses "Start Reducing" and waits until the run has shown its results.
    bool reduce() {
        // The spy exists before the click, so a runEnded sent during the click is not lost. When
        // the run ends inside the click (an empty list, no scratch folder), IsRunBusy is already
        // false and no wait happens. Otherwise the call waits up to 20 s.
        QSignalSpy ended(&form, &Form1::runEnded);
        form.PushButton2_Click();
        return !form.IsRunBusy() || ended.wait(20000);
    }
    void filesAtOnce(const QString& value) {
        t.settings->WriteSetting(QStringLiteral("Files at once"), value);
    }
    QTreeWidget* rows() { return form.form2().ListView1; }
    // The texts of one column across every result row, top to bottom.
    QStringList column(int column) {
        QStringList texts;
        for (int row = 0; row < rows()->topLevelItemCount(); ++row) {
            texts.append(cell(row, column));
        }
        return texts;
    }
    QString cell(int row, int column) { return rows()->topLevelItem(row)->text(column); }
    /// Queues draws for count different scratch names (vornek11111111, vornek22222222, ...).
    void distinctNames(int count) {
        // Each name takes eight draws at the middle of a ninth, (k%9+0.5)/9: 0.0556 for k=0 and
        // 0.1667 for k=1. Each draw picks one digit, and k=9 would repeat k=0's name.
        for (int k = 0; k < count; ++k) {
            for (int digit = 0; digit < 8; ++digit) {
                t.random.draws.enqueue((k % 9 + 0.5) / 9.0);
            }
        }
    }
    // The converter's sixth argument is the scratch path after "-o" and its seventh is the source.
    // This script therefore copies the source unchanged, and each size after equals the size
    // before.
    void copyingConverter() { installScriptedConverter(t.appFolder(), "cp \"$7\" \"$6\""); }
};

} // namespace

class RunTest : public QObject {
    Q_OBJECT

private slots:
    // With nothing in the list, the only effect is one message titled "Vantorel". The results
    // window is never loaded, the main window stays up, and the pointer is normal.
    void anEmptyListOnlySaysSo() {
        Fixture f;
        QVERIFY(f.reduce());
        QCOMPARE(f.t.dialogs.messages(), QStringList{QStringLiteral("No files added.")});
        QCOMPARE(f.t.dialogs.shown.first().title, QStringLiteral("Vantorel"));
        QVERIFY(!f.form.IsForm2Loaded());
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.form.MousePointer(), 0);
    }

    // No converter is installed in the application folder, so every row fails without any dialog.
    // 1536 bytes (1.5 KB) shows as "2 KB", while 10 bytes stays in bytes.
    void withoutAConverterEveryRowFailsQuietly() {
        Fixture f;
        f.distinctNames(2);
        f.source(QStringLiteral("one.pcx"), QByteArray(1536, 'a'));
        f.source(QStringLiteral("two.pcx"), QByteArray(10, 'b'));
        QVERIFY(f.reduce());

        QVERIFY(f.t.dialogs.shown.isEmpty());
        QCOMPARE(f.rows()->topLevelItemCount(), 2);
        QCOMPARE(f.cell(0, 0), QStringLiteral("one.pcx"));
        QCOMPARE(f.cell(0, 1), QStringLiteral("2 KB"));
        QCOMPARE(f.cell(0, 2), QStringLiteral("Fail to reduce"));
        QCOMPARE(f.cell(1, 1), QStringLiteral("10 Bytes"));
        QCOMPARE(f.cell(1, 2), QStringLiteral("Fail to reduce"));
        QCOMPARE(f.form.form2().mColFiles().size(), 2);
        QVERIFY(f.form.form2().isVisible());
        // After a run, the results window replaces the main window, and the progress bar is reset.
        QVERIFY(!f.form.isVisible());
        QCOMPARE(f.form.ProgressBar1->value(), 0);
        QCOMPARE(f.form.MousePointer(), 0);
        QVERIFY(!f.form.IsRunBusy());
    }

    // A save that keeps the folder tree reads where each source came from off the run's table.
    void theRunKeepsTheBaseEachSourceWasAddedWith() {
        // A file added directly has an empty base. Files found in a dropped folder get that
        // folder's parent (src) as base, so a tree-keeping save would rebuild game/menu under the
        // target.
        Fixture f;
        f.distinctNames(2);
        const QString single = f.source(QStringLiteral("one.pcx"), "a");
        writeFile(f.t.root.filePath(QStringLiteral("src/game/menu/t.pcx")), "b");
        f.form.AppendDroppedPaths({f.t.root.filePath(QStringLiteral("src/game"))});
        QVERIFY(f.reduce());
        const Conversion::RunTable& run = f.form.form2().runTable();
        QCOMPARE(run.size(), 2);
        QCOMPARE(run.at(0).source, single);
        QCOMPARE(run.at(0).base, QString());
        QCOMPARE(run.at(1).base, f.t.root.filePath(QStringLiteral("src")));
    }

    // The printer choices come from the Options window's store, "" and "1" being its defaults.
    void theConverterGetsTheChoicesAndTheScratchAndSourcePaths_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dither");
        QTest::addColumn<QString>("mostBytes");
        QTest::addColumn<QString>("compress");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<QString>("compression");
        QTest::addColumn<QStringList>("additions");
        QTest::newRow("8 colors") << "8 colors"
                                  << "None"
                                  << ""
                                  << "1"
                                  << "8"
                                  << "1" << QStringList{};
        QTest::newRow("black and white, fine dots") << "2 colors (black and white)"
                                                    << "Fine dots"
                                                    << ""
                                                    << "1"
                                                    << "2"
                                                    << "1" << QStringList{"-bw", "-dither"};
        QTest::newRow("black and white, pattern, capped, uncompressed")
            << "2 colors (black and white)"
            << "Pattern"
            << "32768"
            << "0"
            << "2"
            << "0" << QStringList{"-bw", "-ordered", "-max-bytes", "32768"};
        QTest::newRow("a damaged cap is no cap") << "16 colors"
                                                 << "None"
                                                 << "-5"
                                                 << "yes"
                                                 << "16"
                                                 << "1" << QStringList{};
    }
    void theConverterGetsTheChoicesAndTheScratchAndSourcePaths() {
        QFETCH(QString, entry);
        QFETCH(QString, dither);
        QFETCH(QString, mostBytes);
        QFETCH(QString, compress);
        QFETCH(QString, colours);
        QFETCH(QString, compression);
        QFETCH(QStringList, additions);
        Fixture f;
        f.t.settings->WriteSetting(QStringLiteral("Most bytes per copy"), mostBytes);
        f.t.settings->WriteSetting(QStringLiteral("Compress (run-length)"), compress);
        const QString log = f.t.root.filePath(QStringLiteral("arguments.log"));
        // Logs each argument on a line of its own, then writes the source's first 700 bytes as the
        // result, so the size after reads "700 Bytes".
        installScriptedConverter(f.t.appFolder(), "printf '%s\\n' \"$@\" > '" + log.toUtf8() +
                                                      "'; head -c 700 \"$7\" > \"$6\"");
        // The folder has a blank and the name has two dots; the row still shows just "a.b.pcx".
        const QString source = f.source(QStringLiteral("my pics/a.b.pcx"), QByteArray(3000, 'x'));
        f.form.Combo1->setCurrentText(entry);
        f.form.Combo2->setCurrentText(dither);
        QVERIFY(f.reduce());

        const QString scratch = f.form.form2().mColFiles().value(0);
        // Scratch names are "vornek", eight digits from 1 to 9, and ".pcx", placed directly in the
        // temporary folder.
        const QRegularExpression shape(QStringLiteral("^vornek[1-9]{8}\\.pcx$"));
        QVERIFY2(shape.match(QFileInfo(scratch).fileName()).hasMatch(), qPrintable(scratch));
        QCOMPARE(QFileInfo(scratch).absolutePath(), QDir(f.t.tempFolder()).absolutePath());
        // A fixed order: count and compression, then the scratch output and the source (the
        // script's $6 and $7), then the dither and cap additions, then the thread count last.
        const QStringList expected = QStringList{QStringLiteral("-colors"),
                                                 colours,
                                                 QStringLiteral("-c"),
                                                 compression,
                                                 QStringLiteral("-o"),
                                                 scratch,
                                                 source} +
                                     additions +
                                     // One file: its converter may use both cores.
                                     QStringList{QStringLiteral("-threads"), QStringLiteral("2")};
        QCOMPARE(QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 expected);
        QCOMPARE(f.cell(0, 0), QStringLiteral("a.b.pcx"));
        QCOMPARE(f.cell(0, 1), QStringLiteral("3 KB"));
        QCOMPARE(f.cell(0, 2), QStringLiteral("700 Bytes"));
    }

    // The palette picked in the list and the Options window's indices go to every converter of
    // the run, in the count's place.
    void aGivenPaletteGoesToEveryFileOfTheRun() {
        Fixture f;
        const QString log = f.t.root.filePath(QStringLiteral("arguments.log"));
        // Each converter call appends its arguments, separated by blanks, as one line. The
        // trailing blank is why every expected line ends with an empty element in the join.
        installScriptedConverter(f.t.appFolder(), "printf '%s ' \"$@\" >> '" + log.toUtf8() +
                                                      "'; echo >> '" + log.toUtf8() +
                                                      "'; cp \"$7\" \"$6\"");
        const QString palette = writeFile(f.t.root.filePath(QStringLiteral("q2.pal")),
                                          "JASC-PAL\n0100\n2\n0 0 0\n255 0 255\n");
        // The answer to the file dialog that picking list entry 8 opens. The palette holds two
        // colours, so the entry then reads "2 entries".
        f.t.dialogs.fileAnswers.enqueue(palette);
        f.form.Combo1->setCurrentIndex(8);
        QCOMPARE(f.form.Combo1->currentText(), QStringLiteral("Palette: q2.pal, 2 entries"));
        f.t.settings->WriteSetting(QStringLiteral("Reserved indices"), QStringLiteral("0"));
        f.t.settings->WriteSetting(QStringLiteral("Transparent index"), QStringLiteral("1"));
        f.t.settings->WriteSetting(QStringLiteral("Key colour"), QStringLiteral("255,0,255"));
        // One file at a time keeps the log's lines in the order of the files. It also gives each
        // converter "-threads 2".
        f.filesAtOnce(QStringLiteral("1"));
        f.distinctNames(2);
        const QString first = f.source(QStringLiteral("a.pcx"), "a");
        const QString second = f.source(QStringLiteral("b.pcx"), "b");
        QVERIFY(f.reduce());
        const QStringList scratch = f.form.form2().mColFiles();
        QStringList expected;
        for (int i = 0; i < 2; ++i) {
            // "-palette" and its path take the place of "-colors" and the count. The reserved,
            // transparent and key choices follow the source.
            expected.append(QStringList{
                QStringLiteral("-palette"), palette, QStringLiteral("-c"), QStringLiteral("1"),
                QStringLiteral("-o"), scratch.at(i), i == 0 ? first : second,
                QStringLiteral("-reserve"), QStringLiteral("0"), QStringLiteral("-transparent"),
                QStringLiteral("1"), QStringLiteral("-key"), QStringLiteral("255,0,255"),
                QStringLiteral("-threads"), QStringLiteral("2"), QString()}
                                .join(QLatin1Char(' ')));
        }
        QCOMPARE(QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 expected);
    }

    void theSizeAfterShowsWhatTheConverterLeft_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sizeAfter");
        QTest::addColumn<bool>("scratchLeft");
        // An empty result keeps its scratch file and a blank size after. A failure, an output
        // written elsewhere, or a cut-off run shows "Fail to reduce" and leaves no scratch file.
        QTest::newRow("empty file") << QByteArray(": > \"$6\"") << QString() << true;
        QTest::newRow("fails, no file") << QByteArray("exit 1") << "Fail to reduce" << false;
        QTest::newRow("writes elsewhere")
            << QByteArray("cp \"$7\" \"$6.other\"") << "Fail to reduce" << false;
        // Cut off while it writes both its output and, as the converter does, its own
        // temporary file beside it.
        QTest::newRow("never ends, cut off")
            << QByteArray("printf partial > \"$6\"; printf partial > \"${6%/*}/.${6##*/}.part\"; "
                          "exec sleep 60")
            << "Fail to reduce" << false;
    }
    void theSizeAfterShowsWhatTheConverterLeft() {
        QFETCH(QByteArray, body);
        QFETCH(QString, sizeAfter);
        QFETCH(bool, scratchLeft);
        Fixture f;
        f.form.setConverterTimeout(400ms);
        installScriptedConverter(f.t.appFolder(), body);
        f.source(QStringLiteral("logo.pcx"), QByteArray(100, 'x'));
        QVERIFY(f.reduce());
        QCOMPARE(f.cell(0, 2), sizeAfter);
        QCOMPARE(QFileInfo::exists(f.form.form2().mColFiles().value(0)), scratchLeft);
        // No hidden file may remain in the temporary folder in any case.
        QCOMPARE(
            QDir(f.t.tempFolder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
            QStringList());
        QVERIFY(f.t.dialogs.shown.isEmpty());
    }

    // Another user who reads the converter's command line may plant a file at the scratch name:
    // only a converter that ended well and left a plain file of this user makes a copy.
    void onlyTheConvertersOwnResultIsTakenOrSaved() {
        Fixture f;
        f.distinctNames(3);
        // a.pcx writes a copy but exits 1, b.pcx leaves a symbolic link with exit 0, and c.pcx is
        // killed by signal 9. None of the three counts as the converter's own result.
        installScriptedConverter(f.t.appFolder(),
                                 "case \"$7\" in *a.pcx) cp \"$7\" \"$6\"; exit 1;; "
                                 "*b.pcx) ln -s \"$7\" \"$6\"; exit 0;; esac; kill -9 $$");
        f.source(QStringLiteral("a.pcx"), "planted");
        f.source(QStringLiteral("b.pcx"), "linked");
        f.source(QStringLiteral("c.pcx"), "c");
        QVERIFY(f.reduce());
        QCOMPARE(f.column(2), QStringList(3, QStringLiteral("Fail to reduce")));
        // The row's tooltip gives the cause of the failure.
        QCOMPARE(f.rows()->topLevelItem(2)->toolTip(2), QStringLiteral("ended by signal 9"));
        const QString out = f.t.root.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        f.form.form2().Text1->setText(out);
        // Saving to out must copy nothing, since no row holds a result of its own.
        f.form.form2().PushButton6_Click();
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void withoutAPrivateScratchFolderNothingRuns() {
        Fixture f;
        f.copyingConverter();
        f.source(QStringLiteral("a.pcx"), "a");
        // Without a scratch folder, the run stops before any converter starts. The problem text is
        // quoted inside the message.
        f.t.services->temporaryFolder.clear();
        f.t.services->scratchProblem = QStringLiteral("in /tmp: No space left on device");
        QVERIFY(f.reduce());
        QCOMPARE(f.t.dialogs.messages(),
                 QStringList{QStringLiteral("No private folder for scratch files could be made (in "
                                            "/tmp: No space left on device), so nothing was "
                                            "reduced.")});
        QVERIFY(!f.form.IsForm2Loaded());
        QVERIFY(f.form.isVisible());
        QVERIFY(!f.form.IsRunBusy());
    }

    void anExistingFileOrFolderWithTheDrawnNameIsLeftAlone_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void anExistingFileOrFolderWithTheDrawnNameIsLeftAlone() {
        QFETCH(bool, folder);
        Fixture f;
        f.copyingConverter();
        // This name is the first drawn below, and it is already taken. The run must draw again,
        // and it may not overwrite or remove what is there.
        const QString taken = QDir(f.t.tempFolder()).filePath(QStringLiteral("vornek11111111.pcx"));
        if (folder) {
            QVERIFY(QDir().mkpath(taken));
        } else {
            writeFile(taken, "keep me");
        }
        // Eight draws of 0.0 give vornek11111111, which is taken. The next eight draws of 0.99
        // give vornek99999999.
        for (int i = 0; i < 8; ++i) {
            f.t.random.draws.enqueue(0.0);
        }
        for (int i = 0; i < 8; ++i) {
            f.t.random.draws.enqueue(0.99);
        }
        f.source(QStringLiteral("logo.pcx"), "reduced");
        QVERIFY(f.reduce());

        QCOMPARE(QFileInfo(f.form.form2().mColFiles().value(0)).fileName(),
                 QStringLiteral("vornek99999999.pcx"));
        QCOMPARE(readFile(f.form.form2().mColFiles().value(0)), QByteArray("reduced"));
        QCOMPARE(QFileInfo(taken).isDir(), folder);
        if (!folder) {
            QCOMPARE(readFile(taken), QByteArray("keep me"));
        }
    }

    void duplicatesGiveTwoRowsAndTwoScratchFilesEvenWhenTheDrawsRepeat() {
        // Sixteen draws of 0.5 give both entries vornek55555555. The eight draws of 0.2 then give
        // the second entry vornek22222222, so the run must keep its own names apart.
        Fixture f; // no converter: nothing on disk tells the second draw that the name is taken
        const QString source = f.source(QStringLiteral("same.pcx"), "x");
        f.form.AppendEntry(source);
        // Both entries draw vornek55555555; the second must then draw again (vornek22222222).
        for (int i = 0; i < 24; ++i) {
            f.t.random.draws.enqueue(i < 16 ? 0.5 : 0.2);
        }
        QVERIFY(f.reduce());
        QCOMPARE(f.rows()->topLevelItemCount(), 2);
        const QStringList scratch = f.form.form2().mColFiles();
        QCOMPARE(scratch.size(), 2);
        QVERIFY(scratch.at(0) != scratch.at(1));
    }

    void duringARunTheCountTheHourglassAndTheStopButton() {
        Fixture f;
        installScriptedConverter(f.t.appFolder(), "sleep 0.5; cp \"$7\" \"$6\"");
        f.source(QStringLiteral("only.pcx"), "xy");
        QString count;
        QString spokenCount;
        QString button;
        int pointer = -1;
        bool busy = false;
        // Samples the window 150 ms into the half-second converter, while the run is busy. It then
        // moves over the button mid-run; the pointer is checked again after the run.
        QTimer::singleShot(150ms, &f.form, [&] {
            count = f.form.ProgressBar1->text();
            spokenCount = f.form.ProgressBar1->accessibleDescription();
            button = f.form.PushButton2->text();
            pointer = f.form.MousePointer();
            busy = f.form.IsRunBusy();
            f.form.PushButton_MouseMove();
        });
        QVERIFY(f.reduce());
        QCOMPARE(count, QStringLiteral("0 of 1 files"));
        QCOMPARE(spokenCount, count);
        QCOMPARE(button, QStringLiteral("Stop Reducing"));
        // The pointer is 11 during a run and 0 after it. The count text doubles as the progress
        // bar's accessible description.
        QCOMPARE(pointer, 11);
        QVERIFY(busy);
        QCOMPARE(f.column(2), QStringList{QStringLiteral("2 Bytes")});
        QCOMPARE(f.form.PushButton2->text(), QStringLiteral("Start Reducing"));
        // After the run, the count text is hidden and its description cleared.
        QVERIFY(!f.form.ProgressBar1->isTextVisible());
        QVERIFY(f.form.ProgressBar1->accessibleDescription().isEmpty());
        QCOMPARE(f.form.ProgressBar1->value(), 0);
        QCOMPARE(f.form.MousePointer(), 0);
    }

    void filesAtOnceSetsHowManyConvertersRunTogether_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("together");
        QTest::addColumn<QString>("threadsEach");
        QTest::newRow("one at a time") << "1" << false << "2";
        QTest::newRow("two") << "2" << true << "1";
        // An unset or non-numeric value means one converter per core. Then the three files
        // overlap, and each converter gets "-threads 1"; one at a time gives "-threads 2".
        QTest::newRow("unset: one per core") << QString() << true << "1";
        QTest::newRow("not a number: one per core") << "many" << true << "1";
    }
    void filesAtOnceSetsHowManyConvertersRunTogether() {
        QFETCH(QString, setting);
        QFETCH(bool, together);
        QFETCH(QString, threadsEach);
        Fixture f;
        f.distinctNames(3);
        if (!setting.isNull()) {
            f.filesAtOnce(setting);
        }
        // mkdir fails when the folder already exists, so a converter that finds another's lock
        // logs "together".
        const QByteArray lock = f.t.root.filePath(QStringLiteral("lock")).toUtf8();
        const QByteArray log = f.t.root.filePath(QStringLiteral("log")).toUtf8();
        // $8 and $9 are "-threads" and its count.
        installScriptedConverter(f.t.appFolder(),
                                 "mkdir '" + lock + "' 2>/dev/null || echo " + "together >> '" +
                                     log + "'; echo \"$9\" >> '" + log + "'; sleep 0.3; rmdir '" +
                                     lock + "' 2>/dev/null; cp \"$7\" \"$6\"");
        f.source(QStringLiteral("a.pcx"), "aa");
        f.source(QStringLiteral("b.pcx"), "bb");
        f.source(QStringLiteral("c.pcx"), "cc");
        QVERIFY(f.reduce());
        const QStringList lines = QString::fromUtf8(readFile(QString::fromUtf8(log)))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.contains(QStringLiteral("together")), together);
        // Each of the three converters logs its own thread count once.
        QCOMPARE(lines.count(threadsEach), 3);
        QCOMPARE(f.column(2).count(QStringLiteral("2 Bytes")), 3);
    }

    void closingTheMainWindowDuringARunStopsTheConverterAndLeavesNoScratchFile() {
        Fixture f;
        f.distinctNames(2);
        installScriptedConverter(f.t.appFolder(),
                                 "case \"$7\" in *b.pcx) exec sleep 30;; esac; cp \"$7\" \"$6\"");
        // The program's own scratch folder, as it makes it at the start.
        std::optional<Conversion::ScratchFolder> scratchFolder(std::in_place, f.t.tempFolder());
        f.t.services->temporaryFolder = scratchFolder->path();
        f.source(QStringLiteral("a.pcx"), "a");
        f.source(QStringLiteral("b.pcx"), "b");
        QTimer whileSecondConverts;
        // Every 50 ms, checks for both rows, a visible main window and a first row already
        // reduced. When all hold, the second converter is running, and the main window is closed.
        QObject::connect(&whileSecondConverts, &QTimer::timeout, &f.form, [&] {
            if (f.rows()->topLevelItemCount() == 2 && f.form.isVisible() &&
                f.form.form2().runTable().at(0).state == Conversion::FileState::Reduced) {
                f.form.close();
            }
        });
        whileSecondConverts.start(50ms);
        // Closing the window ends the program's event loop, as it would for the user.
        QTimer::singleShot(0, &f.form, [&] { f.form.PushButton2_Click(); });
        QTimer::singleShot(15000, &f.form, [] { QCoreApplication::exit(1); });
        // Far below the converter's 30 s: it was stopped, not waited for.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(f.form.IsEnding());
        QCOMPARE(f.rows()->topLevelItemCount(), 2);
        QVERIFY(!f.form.form2().isVisible());
        // The first row's finished scratch file remains until the scratch folder itself is
        // removed.
        QVERIFY(QFileInfo::exists(f.form.form2().mColFiles().value(0)));

        // Destroying the ScratchFolder must leave the temporary folder empty, the stopped second
        // file's scratch included.
        scratchFolder.reset(); // the program's end
        QCOMPARE(QDir(f.t.tempFolder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aSecondRunShowsOnlyItsOwnRows() {
        Fixture f;
        f.distinctNames(3);
        f.copyingConverter();
        f.source(QStringLiteral("a.pcx"), "a");
        f.source(QStringLiteral("b.pcx"), "b");
        QVERIFY(f.reduce());
        Form2& results = f.form.form2();
        const QStringList firstScratch = results.mColFiles();
        results.Text1->setText(QStringLiteral("/typed/meanwhile"));
        // Goes back from the results to the main window.
        results.PushButton8_Click();
        QVERIFY(f.form.isVisible());

        // Deleting each top item takes it out of the main list until none are left.
        while (f.form.EntryCount() > 0) {
            delete f.form.ListView1->topLevelItem(0);
        }
        f.source(QStringLiteral("c.pcx"), "c");
        QVERIFY(f.reduce());
        // The second run shows only its own row, under fresh headers and a new scratch name. The
        // save folder typed meanwhile is kept.
        QCOMPARE(results.ListView1->columnCount(), 3);
        QCOMPARE(results.ListView1->headerItem()->text(0), QStringLiteral("Preview"));
        QCOMPARE(results.ListView1->headerItem()->text(1), QStringLiteral("Size Before"));
        QCOMPARE(results.ListView1->headerItem()->text(2), QStringLiteral("Size After"));
        QCOMPARE(results.ListView1->topLevelItemCount(), 1);
        QCOMPARE(f.cell(0, 0), QStringLiteral("c.pcx"));
        QCOMPARE(results.mColFiles().size(), 1);
        QVERIFY(!firstScratch.contains(results.mColFiles().first()));
        QCOMPARE(results.Text1->text(), QStringLiteral("/typed/meanwhile"));
    }

    void oneFileWithTheRealConverter() {
        REQUIRE_END_TO_END();
        TestServices t;
        // The real converter replaces the scripted ones.
        t.services->applicationFolder = ConverterFixtures::realConverterFolder();
        Form1 form(*t.services);
        form.Form_Load();
        form.show();
        const QString logo = t.root.filePath(QStringLiteral("Pics/logo.pcx"));
        QDir().mkpath(QFileInfo(logo).absolutePath());
        QVERIFY(QFile::copy(
            ConverterFixtures::corpusFile(QStringLiteral("photos-pcx8/kodim23.pcx")), logo));
        // The source is readable by its owner only. The check below requires the scratch copy to
        // give no group or other permission either.
        QVERIFY(QFile::setPermissions(logo, QFile::ReadOwner | QFile::WriteOwner));
        form.AppendEntry(logo);
        form.Combo1->setCurrentText(QStringLiteral("16 colors"));
        // "16 colors" is stored as index 4 of the first list.
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("4"));
        QSignalSpy ended(&form, &Form1::runEnded);
        form.PushButton2_Click();
        QVERIFY(ended.wait(60000));

        QTreeWidget* rows = form.form2().ListView1;
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("logo.pcx"));
        // Both size columns must match FormatFileSize for the source and for the scratch file.
        QCOMPARE(rows->topLevelItem(0)->text(1), FileSize::FormatFileSize(QFileInfo(logo).size()));
        const QString scratch = form.form2().mColFiles().value(0);
        QVERIFY2(QFileInfo(scratch).isFile(), qPrintable(rows->topLevelItem(0)->text(2)));
        QCOMPARE(rows->topLevelItem(0)->text(2),
                 FileSize::FormatFileSize(QFileInfo(scratch).size()));
        QVERIFY(QFileInfo(scratch).size() < QFileInfo(logo).size());
        const int colours = ConverterFixtures::pcxColourCount(scratch);
        // The reduced picture must hold between 1 and 16 colours.
        QVERIFY2(colours >= 1 && colours <= 16, qPrintable(QString::number(colours)));
        // A copy of the user's private picture: nobody else may read it.
        QCOMPARE(QFileInfo(scratch).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(t.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(RunTest)
#include "RunTest.moc"
