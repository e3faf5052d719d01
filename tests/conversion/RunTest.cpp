// "Start Reducing": the run with stand-in converters, and one file's road with the real one.
#include "ConverterFixtures.h"
#include "TestServices.h"
#include "conversion/FileSize.h"
#include "conversion/ScratchFolder.h"
#include "results/Form2.h"
#include "shell/Form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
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
    TestServices t;
    Form1 form{*t.services};

    Fixture() {
        form.Form_Load();
        form.show();
    }
    QString source(const QString& relativePath, const QByteArray& bytes) {
        const QString path =
            writeFile(t.root.filePath(QStringLiteral("src/") + relativePath), bytes);
        form.AppendEntry(path);
        return path;
    }
    QTreeWidget* rows() { return form.form2().ListView1; }
    QString cell(int row, int column) { return rows()->topLevelItem(row)->text(column); }
    /// Queues draws for count different scratch names (vornek11111111, vornek22222222, ...).
    void distinctNames(int count) {
        for (int k = 0; k < count; ++k) {
            for (int digit = 0; digit < 8; ++digit) {
                t.random.draws.enqueue((k % 9 + 0.5) / 9.0);
            }
        }
    }
    void copyingConverter() { installScriptedConverter(t.appFolder(), "cp \"$7\" \"$6\""); }
};

} // namespace

class RunTest : public QObject {
    Q_OBJECT

private slots:
    void anEmptyListOnlySaysSo() {
        Fixture f;
        f.form.PushButton2_Click();
        QCOMPARE(f.t.dialogs.messages(), QStringList{QStringLiteral("No files added.")});
        QCOMPARE(f.t.dialogs.shown.first().title, QStringLiteral("Vantorel"));
        QVERIFY(!f.form.IsForm2Loaded());
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.form.MousePointer(), 0);
    }

    void withoutAConverterEveryRowFailsQuietly() {
        Fixture f;
        f.distinctNames(2);
        f.source(QStringLiteral("one.pcx"), QByteArray(1536, 'a'));
        f.source(QStringLiteral("two.pcx"), QByteArray(10, 'b'));
        f.form.PushButton2_Click();

        QVERIFY(f.t.dialogs.shown.isEmpty());
        QCOMPARE(f.rows()->topLevelItemCount(), 2);
        QCOMPARE(f.cell(0, 0), QStringLiteral("one.pcx"));
        QCOMPARE(f.cell(0, 1), QStringLiteral("2 KB"));
        QCOMPARE(f.cell(0, 2), QStringLiteral("Fail to reduce"));
        QCOMPARE(f.cell(1, 1), QStringLiteral("10 Bytes"));
        QCOMPARE(f.cell(1, 2), QStringLiteral("Fail to reduce"));
        QCOMPARE(f.form.form2().mColFiles.size(), 2);
        QVERIFY(f.form.form2().isVisible());
        QVERIFY(!f.form.isVisible());
        QCOMPARE(f.form.ProgressBar1->value(), 0);
        QCOMPARE(f.form.MousePointer(), 0);
        QVERIFY(!f.form.IsRunBusy());
    }

    void theConverterGetsTheChoicesAndTheScratchAndSourcePaths_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("dither");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("8 colors") << "8 colors" << false << QStringList{"-colors", "8", "-c", "1"};
        QTest::newRow("black and white, dithered")
            << "2 colors (black and white)" << true
            << QStringList{"-colors", "2", "-bw", "-c", "1", "-dither"};
    }
    void theConverterGetsTheChoicesAndTheScratchAndSourcePaths() {
        QFETCH(QString, entry);
        QFETCH(bool, dither);
        QFETCH(QStringList, options);
        Fixture f;
        const QString log = f.t.root.filePath(QStringLiteral("arguments.log"));
        // Output and source are the last two arguments, whatever options come before them.
        installScriptedConverter(
            f.t.appFolder(),
            "printf '%s\\n' \"$@\" > '" + log.toUtf8() +
                "'; for a; do out=$in; in=$a; done; head -c 700 \"$in\" > \"$out\"");
        const QString source = f.source(QStringLiteral("my pics/a.b.pcx"), QByteArray(3000, 'x'));
        f.form.Combo1->setCurrentText(entry);
        f.form.Check1->setChecked(dither);
        f.form.PushButton2_Click();

        const QString scratch = f.form.form2().mColFiles.value(0);
        const QRegularExpression shape(QStringLiteral("^vornek[1-9]{8}\\.pcx$"));
        QVERIFY2(shape.match(QFileInfo(scratch).fileName()).hasMatch(), qPrintable(scratch));
        QCOMPARE(QFileInfo(scratch).absolutePath(), QDir(f.t.tempFolder()).absolutePath());
        const QStringList expected = options + QStringList{QStringLiteral("-o"), scratch, source};
        QCOMPARE(QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 expected);
        QCOMPARE(f.cell(0, 0), QStringLiteral("a.b.pcx"));
        QCOMPARE(f.cell(0, 1), QStringLiteral("3 KB"));
        QCOMPARE(f.cell(0, 2), QStringLiteral("700 Bytes"));
    }

    void theSizeAfterShowsWhatTheConverterLeft_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sizeAfter");
        QTest::addColumn<bool>("scratchLeft");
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
        f.form.PushButton2_Click();
        QCOMPARE(f.cell(0, 2), sizeAfter);
        QCOMPARE(QFileInfo::exists(f.form.form2().mColFiles.value(0)), scratchLeft);
        QCOMPARE(
            QDir(f.t.tempFolder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
            QStringList());
        QVERIFY(f.t.dialogs.shown.isEmpty());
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
        const QString taken = QDir(f.t.tempFolder()).filePath(QStringLiteral("vornek11111111.pcx"));
        if (folder) {
            QVERIFY(QDir().mkpath(taken));
        } else {
            writeFile(taken, "keep me");
        }
        for (int i = 0; i < 8; ++i) {
            f.t.random.draws.enqueue(0.0);
        }
        for (int i = 0; i < 8; ++i) {
            f.t.random.draws.enqueue(0.99);
        }
        f.source(QStringLiteral("logo.pcx"), "reduced");
        f.form.PushButton2_Click();

        QCOMPARE(QFileInfo(f.form.form2().mColFiles.value(0)).fileName(),
                 QStringLiteral("vornek99999999.pcx"));
        QCOMPARE(readFile(f.form.form2().mColFiles.value(0)), QByteArray("reduced"));
        QCOMPARE(QFileInfo(taken).isDir(), folder);
        if (!folder) {
            QCOMPARE(readFile(taken), QByteArray("keep me"));
        }
    }

    void duplicatesGiveTwoRowsAndTwoScratchFilesEvenWhenTheDrawsRepeat() {
        Fixture f; // no converter: nothing on disk tells the second draw that the name is taken
        const QString source = f.source(QStringLiteral("same.pcx"), "x");
        f.form.AppendEntry(source);
        // Both entries draw vornek55555555; the second must then draw again (vornek22222222).
        for (int i = 0; i < 24; ++i) {
            f.t.random.draws.enqueue(i < 16 ? 0.5 : 0.2);
        }
        f.form.PushButton2_Click();
        QCOMPARE(f.rows()->topLevelItemCount(), 2);
        const QStringList scratch = f.form.form2().mColFiles;
        QCOMPARE(scratch.size(), 2);
        QVERIFY(scratch.at(0) != scratch.at(1));
    }

    void duringARunTheBarTheHourglassAndASecondPress() {
        Fixture f;
        installScriptedConverter(f.t.appFolder(), "sleep 0.5; cp \"$7\" \"$6\"");
        f.source(QStringLiteral("only.pcx"), "x");
        int progress = -1;
        int pointer = -1;
        bool busy = false;
        int rowsAfterSecondPress = -1;
        QTimer::singleShot(150ms, &f.form, [&] {
            progress = f.form.ProgressBar1->value();
            pointer = f.form.MousePointer();
            busy = f.form.IsRunBusy();
            f.form.PushButton_MouseMove();
            f.form.PushButton2_Click();
            rowsAfterSecondPress = f.rows()->topLevelItemCount();
        });
        f.form.PushButton2_Click();
        QCOMPARE(progress, 100);
        QCOMPARE(pointer, 11);
        QVERIFY(busy);
        QCOMPARE(rowsAfterSecondPress, 1);
        QCOMPARE(f.rows()->topLevelItemCount(), 1);
        QCOMPARE(f.form.ProgressBar1->value(), 0);
        QCOMPARE(f.form.MousePointer(), 0);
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
        QObject::connect(&whileSecondConverts, &QTimer::timeout, &f.form, [&] {
            if (f.rows()->topLevelItemCount() == 2) {
                f.form.close();
            }
        });
        whileSecondConverts.start(50ms);
        QElapsedTimer elapsed;
        elapsed.start();
        f.form.PushButton2_Click();
        // Far below the converter's 30 s: it was stopped, not waited for.
        QVERIFY(elapsed.elapsed() < 15000);
        QVERIFY(f.form.IsEnding());
        QCOMPARE(f.rows()->topLevelItemCount(), 2);
        QVERIFY(!f.form.form2().isVisible());
        QVERIFY(QFileInfo::exists(f.form.form2().mColFiles.value(0)));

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
        f.form.PushButton2_Click();
        Form2& results = f.form.form2();
        const QStringList firstScratch = results.mColFiles;
        results.Text1->setText(QStringLiteral("/typed/meanwhile"));
        results.PushButton8_Click();
        QVERIFY(f.form.isVisible());

        while (f.form.EntryCount() > 0) {
            delete f.form.ListView1->topLevelItem(0);
        }
        f.source(QStringLiteral("c.pcx"), "c");
        f.form.PushButton2_Click();
        QCOMPARE(results.ListView1->columnCount(), 3);
        QCOMPARE(results.ListView1->headerItem()->text(0), QStringLiteral("Preview"));
        QCOMPARE(results.ListView1->headerItem()->text(1), QStringLiteral("Size Before"));
        QCOMPARE(results.ListView1->headerItem()->text(2), QStringLiteral("Size After"));
        QCOMPARE(results.ListView1->topLevelItemCount(), 1);
        QCOMPARE(f.cell(0, 0), QStringLiteral("c.pcx"));
        QCOMPARE(results.mColFiles.size(), 1);
        QVERIFY(!firstScratch.contains(results.mColFiles.first()));
        QCOMPARE(results.Text1->text(), QStringLiteral("/typed/meanwhile"));
    }

    void oneFileWithTheRealConverter() {
        REQUIRE_END_TO_END();
        TestServices t;
        t.services->applicationFolder = ConverterFixtures::realConverterFolder();
        Form1 form(*t.services);
        form.Form_Load();
        form.show();
        const QString logo = t.root.filePath(QStringLiteral("Pics/logo.pcx"));
        QDir().mkpath(QFileInfo(logo).absolutePath());
        QVERIFY(QFile::copy(
            ConverterFixtures::corpusFile(QStringLiteral("photos-pcx8/kodim23.pcx")), logo));
        QVERIFY(QFile::setPermissions(logo, QFile::ReadOwner | QFile::WriteOwner));
        form.AppendEntry(logo);
        form.Combo1->setCurrentText(QStringLiteral("16 colors"));
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("4"));
        form.PushButton2_Click();

        QTreeWidget* rows = form.form2().ListView1;
        QCOMPARE(rows->topLevelItemCount(), 1);
        QCOMPARE(rows->topLevelItem(0)->text(0), QStringLiteral("logo.pcx"));
        QCOMPARE(rows->topLevelItem(0)->text(1), FileSize::FormatFileSize(QFileInfo(logo).size()));
        const QString scratch = form.form2().mColFiles.value(0);
        QVERIFY2(QFileInfo(scratch).isFile(), qPrintable(rows->topLevelItem(0)->text(2)));
        QCOMPARE(rows->topLevelItem(0)->text(2),
                 FileSize::FormatFileSize(QFileInfo(scratch).size()));
        QVERIFY(QFileInfo(scratch).size() < QFileInfo(logo).size());
        const int colours = ConverterFixtures::pcxColourCount(scratch);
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
