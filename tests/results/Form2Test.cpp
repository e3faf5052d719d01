// The results window: its set-up, the output folder, saving and leaving it.
#include "results/Form2.h"
#include "ConverterFixtures.h"
#include "ShortWriteFolder.h"
#include "TestServices.h"
#include "conversion/RunTable.h"
#include "results/OutputName.h"
#include "shell/Form1.h"
#include "shell/QuitOnSignals.h"
#include "shell/RandomSource.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

using ConverterFixtures::readFile;
using ConverterFixtures::writeFile;

namespace {

/// The state a finished run leaves: the main window hidden with its list, the results window
/// shown with one scratch file per entry (or none, where the converter failed).
struct AfterRun {
    TestServices t;
    Form1 form{*t.services};
    Form2& results;
    QString out;
    std::shared_ptr<Conversion::RunTable> run = std::make_shared<Conversion::RunTable>();

    AfterRun() : results(form.form2()) {
        form.Form_Load();
        results.SetRunTable(run);
        out = t.root.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    /// Lists source; its scratch file gets scratchBytes, or is never written when empty.
    QString add(const QString& sourceRelative, const QByteArray& scratchBytes) {
        const QString source =
            writeFile(t.root.filePath(QStringLiteral("src/") + sourceRelative), "original");
        // vornek11111111.pcx, vornek22222222.pcx, ... in list order.
        const auto digit = static_cast<char>('1' + run->size());
        const QString scratch =
            QDir(t.tempFolder())
                .filePath(QStringLiteral("vornek%1.pcx").arg(QString(8, QLatin1Char(digit))));
        if (!scratchBytes.isEmpty()) {
            writeFile(scratch, scratchBytes);
        }
        record(source, scratch);
        return source;
    }
    /// The run's record of a listed source, reduced when its scratch file is there.
    void record(const QString& source, const QString& scratch) {
        form.AppendEntry(source);
        const int i = run->append(source);
        run->setScratchPath(i, scratch);
        Conversion::RunRecord& entry = run->at(i);
        entry.sizeBefore = QFileInfo(source).size();
        entry.scratchFile = Conversion::ownScratchFile(scratch);
        entry.state =
            entry.scratchFile ? Conversion::FileState::Reduced : Conversion::FileState::Failed;
        entry.sizeAfter = QFileInfo(scratch).size();
        results.ShowRecord(i);
    }
    void show() {
        results.show();
        form.hide();
    }
    void saveInto(const QString& folder) {
        results.Text1->setText(folder);
        results.PushButton6_Click();
    }
    QString saved(const QString& name) const { return QDir(out).filePath(name); }
    QStringList errorBoxes() const {
        QStringList boxes;
        for (const ScriptedDialogs::Shown& shown : t.dialogs.shown) {
            if (shown.title == QLatin1String("Application Error")) {
                boxes.append(shown.text);
            }
        }
        return boxes;
    }
};

/// Runs the application's event loop until something ends the program; 1 when nothing does
/// within ten seconds.
int runProgram() {
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(10000);
    return QCoreApplication::exec();
}

const QString kSaveLocation =
    QStringLiteral("in Kovrak11/7/2013.Form2.PushButton6_Click at line 130");

} // namespace

class Form2Test : public QObject {
    Q_OBJECT

private slots:
    void theOutputFolderIsReadOnceFromTheStore_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("value");
        QTest::newRow("nothing stored") << false << QString();
        QTest::newRow("missing folder, no separator") << true << "/no/such/folder";
        QTest::newRow("stored empty") << true << QString();
    }
    void theOutputFolderIsReadOnceFromTheStore() {
        QFETCH(bool, stored);
        QFETCH(QString, value);
        TestServices t;
        if (stored) {
            t.settings->WriteSetting(QStringLiteral("Output Folder"), value);
        }
        Form1 form(*t.services);
        const QString shown = form.form2().Text1->text();
        if (stored) {
            QCOMPARE(shown, value);
        } else {
            QVERIFY(shown.endsWith(QDir::separator()));
            QVERIFY(QFileInfo(shown).isDir());
        }
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("unset")),
                 shown);
    }

    void theDefaultIsTheDesktopOrElseTheHomeFolder() {
        QTemporaryDir home;
        const QString desktop = home.filePath(QStringLiteral("Desktop"));
        const QString homeFolder = home.path();
        QCOMPARE(Results::defaultOutputFolder(desktop, homeFolder, u'/'), homeFolder + u'/');
        QCOMPARE(Results::defaultOutputFolder(QString(), homeFolder, u'/'), homeFolder + u'/');
        QDir().mkpath(desktop);
        QCOMPARE(Results::defaultOutputFolder(desktop, homeFolder, u'/'), desktop + u'/');
        QCOMPARE(Results::defaultOutputFolder(desktop + u'/', homeFolder, u'/'), desktop + u'/');
    }

    void everyTextOfTheBoxIsStored() {
        AfterRun r;
        r.results.Text1->clear();
        for (const QChar c : QStringLiteral("/tmp")) {
            QTest::keyClick(r.results.Text1, c.toLatin1());
            QCOMPARE(Settings(r.t.settingsFile())
                         .ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("unset")),
                     r.results.Text1->text());
        }
        QCOMPARE(r.results.Text1->text(), QStringLiteral("/tmp"));
    }

    void browsingPutsTheChoiceWithOneFinalSeparator_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("folder") << "/home/ann/out"
                                << "/home/ann/out/";
        QTest::newRow("filesystem root") << "/"
                                         << "/";
        QTest::newRow("drive root") << "C:\\" << (QDir::separator() == u'\\' ? "C:\\" : "C:\\/");
        QTest::newRow("cancelled") << QString() << "/kept";
    }
    void browsingPutsTheChoiceWithOneFinalSeparator() {
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        AfterRun r;
        r.results.Text1->setText(QStringLiteral("/kept"));
        r.t.dialogs.folders.enqueue(chosen);
        r.results.PushButton7_Click();
        QCOMPARE(r.t.dialogs.shown.last().kind, QStringLiteral("browse"));
        QCOMPARE(r.t.dialogs.shown.last().text, QStringLiteral("Please select folder:"));
        QCOMPARE(r.results.Text1->text(), shown);
        QCOMPARE(r.t.settings->ReadSetting(QStringLiteral("Output Folder"), QString()), shown);
    }

    void eachSourceIsSavedUnderItsReducedName_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("saved");
        QTest::newRow("Logo.pcx") << "Logo.pcx"
                                  << "Logo-reduced.pcx";
        QTest::newRow("my.logo.PCX") << "my.logo.PCX"
                                     << "my.logo-reduced.PCX";
        QTest::newRow("archive.2013.pcx") << "archive.2013.pcx"
                                          << "archive.2013-reduced.pcx";
        QTest::newRow(".pcx") << ".pcx"
                              << "-reduced.pcx";
        QTest::newRow("no dot") << "in.folder/README"
                                << "README-reduced";
    }
    void eachSourceIsSavedUnderItsReducedName() {
        QFETCH(QString, source);
        QFETCH(QString, saved);
        AfterRun r;
        r.add(source, "reduced bytes");
        r.show();
        r.saveInto(r.out + QDir::separator());
        QCOMPARE(r.t.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        QCOMPARE(QDir(r.out).entryList(QDir::Files | QDir::Hidden), QStringList{saved});
        QCOMPARE(readFile(r.saved(saved)), QByteArray("reduced bytes"));
    }

    void aMissingOutputFolderStopsTheSave() {
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "a");
        r.saveInto(r.t.root.filePath(QStringLiteral("gone")));
        QCOMPARE(r.t.dialogs.messages(), QStringList{QStringLiteral("Output folder not exists.")});
        QCOMPARE(r.t.dialogs.shown.first().icon, Dialogs::Icon::Warning);
        QCOMPARE(r.t.dialogs.shown.first().title, QStringLiteral("Vantorel"));
        QVERIFY(!QFileInfo::exists(r.t.root.filePath(QStringLiteral("gone"))));
    }

    void aFailedFileIsReportedAndTheOthersAreSavedInOrder() {
        AfterRun r;
        r.add(QStringLiteral("first.pcx"), "bytes of the first");
        r.add(QStringLiteral("second.pcx"), QByteArray()); // failed to reduce: no scratch file
        r.add(QStringLiteral("third.pcx"), "bytes of the third");
        r.show();
        r.saveInto(r.out); // typed, without a final separator

        QCOMPARE(r.t.dialogs.messages().size(), 2);
        QVERIFY2(r.t.dialogs.messages().at(0).contains(kSaveLocation),
                 qPrintable(r.t.dialogs.messages().at(0)));
        QCOMPARE(r.t.dialogs.messages().at(1), QStringLiteral("Done."));
        QCOMPARE(readFile(r.saved(QStringLiteral("first-reduced.pcx"))),
                 QByteArray("bytes of the first"));
        QCOMPARE(readFile(r.saved(QStringLiteral("third-reduced.pcx"))),
                 QByteArray("bytes of the third"));
        QCOMPARE(QDir(r.out).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void savingAgainReplacesTheEarlierCopies() {
        AfterRun r;
        r.add(QStringLiteral("logo.pcx"), "first save");
        r.show();
        r.saveInto(r.out + QDir::separator());
        writeFile(r.results.mColFiles().first(), "second save");
        r.results.PushButton6_Click();
        QCOMPARE(r.t.dialogs.messages(),
                 (QStringList{QStringLiteral("Done."), QStringLiteral("Done.")}));
        QCOMPARE(readFile(r.saved(QStringLiteral("logo-reduced.pcx"))), QByteArray("second save"));
        // Nothing half-written stays behind beside the copy.
        QCOMPARE(QDir(r.out).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("logo-reduced.pcx")});
    }

    void savingBesideTheSourcesLeavesThemAsTheyWere() {
        AfterRun r;
        const QString a = r.add(QStringLiteral("a.pcx"), "reduced a");
        const QString b = r.add(QStringLiteral("b.pcx"), "reduced b");
        r.show();
        r.saveInto(QFileInfo(a).absolutePath() + QDir::separator());
        QCOMPARE(r.t.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        QCOMPARE(readFile(a), QByteArray("original"));
        QCOMPARE(readFile(b), QByteArray("original"));
        QCOMPARE(readFile(QFileInfo(a).absolutePath() + QStringLiteral("/a-reduced.pcx")),
                 QByteArray("reduced a"));
    }

    void aListedSourceIsNeverOverwritten() {
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "reduced a");
        // The second source sits where the first one's copy would go.
        const QString inTheWay = writeFile(r.saved(QStringLiteral("a-reduced.pcx")), "precious");
        r.record(inTheWay, writeFile(r.t.tempFolder() + QStringLiteral("/vornek99999999.pcx"),
                                     "reduced precious"));
        r.show();
        r.saveInto(r.out);

        QCOMPARE(r.errorBoxes().size(), 1);
        QVERIFY(r.errorBoxes().first().contains(kSaveLocation));
        QCOMPARE(r.t.dialogs.messages().last(), QStringLiteral("Done."));
        QCOMPARE(readFile(inTheWay), QByteArray("precious"));
        QCOMPARE(readFile(r.saved(QStringLiteral("a-reduced-reduced.pcx"))),
                 QByteArray("reduced precious"));
    }

    void twoSourcesOfOneNameDoNotOverwriteEachOther() {
        AfterRun r;
        r.add(QStringLiteral("one/logo.pcx"), "reduced from one");
        r.add(QStringLiteral("two/logo.pcx"), "reduced from two");
        r.show();
        r.saveInto(r.out);
        QCOMPARE(r.errorBoxes().size(), 1);
        QVERIFY(r.errorBoxes().first().contains(QStringLiteral("same name")));
        QVERIFY(r.errorBoxes().first().contains(kSaveLocation));
        QCOMPARE(readFile(r.saved(QStringLiteral("logo-reduced.pcx"))),
                 QByteArray("reduced from one"));

        // A later save still replaces what the earlier one made.
        writeFile(r.results.mColFiles().first(), "newer from one");
        r.results.PushButton6_Click();
        QCOMPARE(readFile(r.saved(QStringLiteral("logo-reduced.pcx"))),
                 QByteArray("newer from one"));
    }

    // Another user may plant a link at an output name in a shared folder: the save replaces the
    // link and never writes where it leads.
    void aLinkAtTheOutputNameIsReplacedNotFollowed_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file outside") << false;
        QTest::newRow("dangling") << true;
    }
    void aLinkAtTheOutputNameIsReplacedNotFollowed() {
        QFETCH(bool, dangling);
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "reduced a");
        const QString target = r.t.root.filePath(QStringLiteral("private/notes.txt"));
        QDir().mkpath(QFileInfo(target).path());
        if (!dangling) {
            writeFile(target, "notes");
        }
        QVERIFY(QFile::link(target, r.saved(QStringLiteral("a-reduced.pcx"))));
        r.show();
        r.saveInto(r.out);
        QCOMPARE(r.t.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        QVERIFY(!QFileInfo(r.saved(QStringLiteral("a-reduced.pcx"))).isSymLink());
        QCOMPARE(readFile(r.saved(QStringLiteral("a-reduced.pcx"))), QByteArray("reduced a"));
        QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
                 dangling ? QStringList() : QStringList{QStringLiteral("notes.txt")});
        if (!dangling) {
            QCOMPARE(readFile(target), QByteArray("notes"));
        }
    }

    // An output name of the longest legal length saves, and the hidden temporary file a save
    // killed half-way left goes with the next save into that folder; nothing else there does.
    void aLongestNameSavesAndAKilledSavesLeftoverGoes() {
        AfterRun r;
        const QString stem(243, QLatin1Char('x')); // "-reduced.pcx" makes 255 bytes
        r.add(stem + QStringLiteral(".pcx"), "reduced");
        writeFile(r.saved(QStringLiteral(".old-reduced.pcx.vantorel-save-12345678.tmp")), "killed");
        writeFile(r.saved(QStringLiteral(".old.save-12345678.tmp")), "the user's");
        r.show();
        r.saveInto(r.out);
        QCOMPARE(r.t.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        QCOMPARE(QDir(r.out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".old.save-12345678.tmp"),
                              stem + QStringLiteral("-reduced.pcx")}));
    }

    // The sources' folder named by a second path: a bind mount where this account may mount
    // (no resolving of the path text leads back to the first), else a link.
    void aSourceReachedThroughASecondPathIsNotReplaced() {
        AfterRun r;
        const QString a = r.add(QStringLiteral("a.pcx"), "reduced a");
        const QString inTheWay = r.add(QStringLiteral("a-reduced.pcx"), "reduced twice");
        const QString secondPath = r.t.root.filePath(QStringLiteral("second"));
        QDir().mkpath(secondPath);
        const auto mount = [](const QStringList& arguments) {
            QProcess process;
            process.start(QStringLiteral("mount"), arguments);
            return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
        };
        const bool bound =
            mount({QStringLiteral("--bind"), QFileInfo(a).absolutePath(), secondPath});
        const auto unbind = qScopeGuard([&] {
            if (bound) {
                QProcess::execute(QStringLiteral("umount"), {secondPath});
            }
        });
        if (!bound) {
            QVERIFY(QDir().rmdir(secondPath));
            QVERIFY(QFile::link(QFileInfo(a).absolutePath(), secondPath));
        }
        r.show();
        r.saveInto(secondPath);
        QCOMPARE(r.errorBoxes().size(), 1);
        QVERIFY2(r.errorBoxes().first().contains(
                     QStringLiteral("is one of the listed source files; it is not replaced.")),
                 qPrintable(r.errorBoxes().first()));
        QCOMPARE(readFile(inTheWay), QByteArray("original"));
        QCOMPARE(readFile(QFileInfo(a).absolutePath() + QStringLiteral("/a-reduced-reduced.pcx")),
                 QByteArray("reduced twice"));
    }

    void aCopyIsNeverMoreOpenThanItsSource_data() {
        QTest::addColumn<int>("sourceMode");
        QTest::newRow("private") << 0600;
        QTest::newRow("for the group") << 0640;
        QTest::newRow("for everyone") << 0644;
    }
    void aCopyIsNeverMoreOpenThanItsSource() {
        QFETCH(int, sourceMode);
        const mode_t umask = ::umask(022);
        AfterRun r;
        const QString source = r.add(QStringLiteral("a.pcx"), "reduced a");
        QVERIFY(::chmod(QFile::encodeName(source).constData(), static_cast<mode_t>(sourceMode)) ==
                0);
        r.show();
        r.saveInto(r.out);
        struct stat saved {};
        QVERIFY(::stat(QFile::encodeName(r.saved(QStringLiteral("a-reduced.pcx"))).constData(),
                       &saved) == 0);
        ::umask(umask);
        QCOMPARE(static_cast<int>(saved.st_mode & 0777), sourceMode);
    }

    void aReadOnlyCopyIsNotReplaced() {
        AfterRun r;
        r.add(QStringLiteral("logo.pcx"), "new bytes");
        const QString kept = writeFile(r.saved(QStringLiteral("logo-reduced.pcx")), "kept");
        QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (QFile(kept).open(QIODevice::WriteOnly | QIODevice::Append)) {
            QSKIP("this account writes files whatever their permissions");
        }
        r.show();
        r.saveInto(r.out);
        QCOMPARE(r.errorBoxes().size(), 1);
        QVERIFY(r.errorBoxes().first().contains(kSaveLocation));
        QCOMPARE(readFile(kept), QByteArray("kept"));
    }

    void aCopyThatDoesNotFitIsCancelledAndTheSaveGoesOn() {
        AfterRun r;
        r.add(QStringLiteral("photo.pcx"), QByteArray(256 * 1024, 'p'));
        r.add(QStringLiteral("logo.pcx"), "small copy");
        const ShortWriteFolder full(r.out, 64 * 1024);
        const QString earlier = writeFile(r.saved(QStringLiteral("photo-reduced.pcx")), "earlier");
        r.show();
        r.saveInto(r.out);

        QCOMPARE(r.errorBoxes().size(), 1);
        const QString box = r.errorBoxes().first();
        QVERIFY2(box.contains(kSaveLocation) && box.contains(QDir::toNativeSeparators(earlier)) &&
                     box.contains(full.reason()),
                 qPrintable(box));
        QCOMPARE(r.t.dialogs.messages().last(), QStringLiteral("Done."));
        QCOMPARE(readFile(earlier), QByteArray("earlier"));
        QCOMPARE(readFile(r.saved(QStringLiteral("logo-reduced.pcx"))), QByteArray("small copy"));
        QCOMPARE(
            QDir(r.out).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("logo-reduced.pcx"), QStringLiteral("photo-reduced.pcx")}));
    }

    void backDeletesTheScratchFilesAndReturnsToTheUnchangedList() {
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "a");
        r.add(QStringLiteral("failed.pcx"), QByteArray());
        r.add(QStringLiteral("c.pcx"), "c");
        // Something else now sits at the third path as a folder: it is not ours to delete.
        QFile::remove(r.results.mColFiles().at(2));
        QDir().mkpath(r.results.mColFiles().at(2));
        r.form.Combo1->setCurrentIndex(5);
        r.show();
        r.results.PushButton8_Click();

        QVERIFY(r.t.dialogs.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(r.results.mColFiles().at(0)));
        QVERIFY(QFileInfo(r.results.mColFiles().at(2)).isDir());
        QVERIFY(r.form.isVisible());
        QVERIFY(!r.results.isVisible());
        QCOMPARE(r.form.EntryCount(), 3);
        QCOMPARE(QFileInfo(r.form.EntryText(2)).fileName(), QStringLiteral("failed.pcx"));
        QCOMPARE(r.form.Combo1->currentText(), QStringLiteral("8 colors"));
        // Rows and items stay until the next run replaces them.
        QCOMPARE(r.results.mColFiles().size(), 3);
    }

    void aScratchFileThatCannotBeDeletedSurvivesSilently() {
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "a");
        const QString scratch = r.results.mColFiles().first();
        const QString tempFolder = r.t.tempFolder();
        QFile::setPermissions(tempFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool privileged =
            QFile(tempFolder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
        if (privileged) {
            QFile::remove(tempFolder + QStringLiteral("/probe"));
            QFile::setPermissions(tempFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
            QSKIP("this account deletes files whatever the folder's permissions");
        }
        r.show();
        r.results.PushButton8_Click();
        QFile::setPermissions(tempFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QVERIFY(QFileInfo::exists(scratch));
        QVERIFY(r.t.dialogs.shown.isEmpty());
        QVERIFY(r.form.isVisible());
    }

    void closingTheResultsWindowCleansUpAndEndsTheProgram() {
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "a");
        r.show();
        QTimer::singleShot(0, &r.results, [&] { r.results.close(); });
        QCOMPARE(runProgram(), 0);
        QVERIFY(!QFileInfo::exists(r.results.mColFiles().first()));
        QVERIFY(!r.form.isVisible());
    }

    void aRequestToQuitClosesTheResultsWindowWithItsScratchFiles_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void aRequestToQuitClosesTheResultsWindowWithItsScratchFiles() {
        QFETCH(int, signal);
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "a");
        r.add(QStringLiteral("b.pcx"), "b");
        r.show();
        const QuitOnSignals quit;
        QTimer::singleShot(0, &r.results, [signal] { std::raise(signal); });
        QCOMPARE(runProgram(), 0);
        QVERIFY(quit.requested());
        QVERIFY(!r.results.isVisible());
        QCOMPARE(QDir(r.t.tempFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void closingTheMainWindowAfterARunLeavesTheResultsWindowsHandlersAlone() {
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "a");
        r.form.show();
        QTimer::singleShot(0, &r.form, [&] { r.form.close(); });
        QCOMPARE(runProgram(), 0);
        QVERIFY(QFileInfo::exists(r.results.mColFiles().first()));
    }

    void threeFilesRunSavedAndLeftWithTheRealConverter() {
        REQUIRE_END_TO_END();
        TestServices t;
        TimeOfDayRandom clock;
        AppServices services{t.dialogs, *t.settings, clock,
                             ConverterFixtures::realConverterFolder(), t.tempFolder()};
        Form1 form(services);
        form.Form_Load();
        form.show();
        const QStringList corpus = {QStringLiteral("photos-pcx8/kodim23.pcx"),
                                    QStringLiteral("pcx/generated/np_24bit.pcx"),
                                    QStringLiteral("pcx/generated/pil_modeP256.pcx")};
        QStringList names;
        for (const QString& file : corpus) {
            const QString source =
                t.root.filePath(QStringLiteral("My Pictures/") + QFileInfo(file).fileName());
            QDir().mkpath(QFileInfo(source).absolutePath());
            QVERIFY(QFile::copy(ConverterFixtures::corpusFile(file), source));
            form.AppendEntry(source);
            names.append(QFileInfo(source).completeBaseName() + QStringLiteral("-reduced.pcx"));
        }
        const QString out = t.root.filePath(QStringLiteral("Reduced copies"));
        QDir().mkpath(out);
        form.Combo1->setCurrentText(QStringLiteral("8 colors"));
        QSignalSpy ended(&form, &Form1::runEnded);
        form.PushButton2_Click();
        QVERIFY(ended.wait(60000));
        Form2& results = form.form2();
        QVERIFY(results.isVisible());
        for (int row = 0; row < 3; ++row) {
            QVERIFY(results.ListView1->topLevelItem(row)->text(2) !=
                    QLatin1String("Fail to reduce"));
        }

        t.dialogs.folders.enqueue(out);
        results.PushButton7_Click();
        results.PushButton6_Click();
        QCOMPARE(t.dialogs.messages(), QStringList{QStringLiteral("Done.")});
        results.PushButton8_Click();
        QVERIFY(form.isVisible());

        for (const QString& name : names) {
            const QString saved = QDir(out).filePath(name);
            const int colours = ConverterFixtures::pcxColourCount(saved);
            QVERIFY2(colours >= 1 && colours <= 8,
                     qPrintable(name + QLatin1Char(' ') + QString::number(colours)));
        }
        QCOMPARE(
            QDir(t.tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

QTEST_MAIN(Form2Test)
#include "Form2Test.moc"
