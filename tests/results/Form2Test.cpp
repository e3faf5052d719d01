// The results window: its set-up, the output folder, saving and leaving it.
#include "results/Form2.h"
#include "ConverterFixtures.h"
#include "ShortWriteFolder.h"
#include "TestServices.h"
#include "conversion/RunTable.h"
#include "results/OutputName.h"
#include "results/OutputPlan.h"
#include "results/SaveCounts.h"
#include "results/SaveOptions.h"
#include "shell/Form1.h"
#include "shell/QuitOnSignals.h"
#include "shell/RandomSource.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <utility>

using ConverterFixtures::readFile;
using ConverterFixtures::writeFile;

namespace {

/// The state a finished run leaves: the main window hidden with its list, the results window
/// shown with one scratch file per entry (or none, where the converter failed).
struct AfterRun {
    // Supplies the scripted dialogs, the settings store, the temporary root and the scratch folder
    // that every other member uses. It must stay first, because members are built in declaration
    // order and form is built from t.services.
    TestServices t;
    Form1 form{*t.services};
    // Bound in the constructor to the results window that form owns, so it lives exactly as long
    // as form.
    Form2& results;
    QString out;
    // The table handed to the results window; add and record append to it in step with the main
    // window's list.
    std::shared_ptr<Conversion::RunTable> run = std::make_shared<Conversion::RunTable>();

    // Form_Load runs before the table is handed over. The output folder is created under the test
    // root, so saves start with an existing target.
    AfterRun() : results(form.form2()) {
        form.Form_Load();
        results.SetRunTable(run);
        out = t.root.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    /// Lists source; its scratch file gets scratchBytes, or is never written when empty.
    /// base: what a folder search or a drop records for it ("" for a file added on its own).
    QString add(const QString& sourceRelative, const QByteArray& scratchBytes,
                const QString& base = QString()) {
        // Every source holds the bytes "original", so a test can tell whether a save touched it.
        const QString source =
            writeFile(t.root.filePath(QStringLiteral("src/") + sourceRelative), "original");
        // vornek11111111.pcx, vornek22222222.pcx, ... in list order.
        const auto digit = static_cast<char>('1' + run->size());
        const QString scratch =
            QDir(t.tempFolder())
                .filePath(QStringLiteral("vornek%1.pcx").arg(QString(8, QLatin1Char(digit))));
        // An empty scratchBytes writes no file at all, which is how these tests model a file the
        // converter failed on.
        if (!scratchBytes.isEmpty()) {
            writeFile(scratch, scratchBytes);
        }
        record(source, scratch, base);
        return source;
    }
    /// The run's record of a listed source, reduced when its scratch file is there.
    void record(const QString& source, const QString& scratch, const QString& base = QString()) {
        // The same entry goes into the main window's list and the run table with the same base, so
        // their indexes agree while both start empty.
        form.AppendEntry(source, base);
        const int i = run->append(source, base);
        run->setScratchPath(i, scratch);
        Conversion::RunRecord& entry = run->at(i);
        entry.sizeBefore = QFileInfo(source).size();
        entry.scratchFile = Conversion::ownScratchFile(scratch);
        // The state depends only on whether ownScratchFile yielded a scratch file: Reduced when it
        // did, Failed otherwise. sizeAfter is read even when no scratch file exists, and QFileInfo
        // reports 0 for it.
        entry.state =
            entry.scratchFile ? Conversion::FileState::Reduced : Conversion::FileState::Failed;
        entry.sizeAfter = QFileInfo(scratch).size();
        // Called after every field is set, so the results row shows the final state and sizes.
        results.ShowRecord(i);
    }
    // Mirrors the real hand-over after a run: the results window is shown and the main window
    // hides.
    void show() {
        results.show();
        form.hide();
    }
    // Types the folder into the box and presses save, as a user would. The text is used exactly as
    // given, so callers can test a folder without a final separator.
    void saveInto(const QString& folder) {
        results.Text1->setText(folder);
        results.PushButton6_Click();
    }
    QString saved(const QString& name) const { return QDir(out).filePath(name); }
    // Only dialogs titled "Application Error" count, which separates failures from the warning and
    // "Done." boxes.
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
    // The single-shot timer ends the loop with code 1 after 10000 ms, so a test whose program
    // never ends fails instead of hanging. Otherwise the return value is the code the program
    // itself exits with.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(10000);
    return QCoreApplication::exec();
}

/// The "Done." box of a save that wrote, numbered and skipped so many copies.
QString done(int written, int numbered = 0, int skipped = 0) {
    // Built through Results::doneText so the tests follow its wording. For example, done(6, 2, 0)
    // is the box for six written copies, two of them under numbered names.
    return Results::doneText({written, numbered, skipped});
}

/// Every file below folder as "relative path=its bytes", in name order.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    // Walks into subfolders and includes hidden files, so a leftover temporary file or a copy in a
    // nested folder shows up. Sorting makes the result independent of the walk order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.append(QDir(folder).relativeFilePath(path) + QLatin1Char('=') +
                     QString::fromUtf8(readFile(path)));
    }
    files.sort();
    return files;
}

// Text that every save-failure box must contain. It is checked with contains, so the rest of the
// box may vary.
const QString kSaveLocation =
    QStringLiteral("in Kovrak11/7/2013.Form2.PushButton6_Click at line 130");

} // namespace

class Form2Test : public QObject {
    Q_OBJECT

private slots:
    // Covers three store states: no key at all, a folder that does not exist, and an empty stored
    // string.
    void theOutputFolderIsReadOnceFromTheStore_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("value");
        QTest::newRow("nothing stored") << false << QString();
        QTest::newRow("missing folder, no separator") << true << "/no/such/folder";
        QTest::newRow("stored empty") << true << QString();
    }
    // Building Form1 also builds the results window, whose box is filled from the store. A stored
    // value is shown unchanged even when the folder is missing or empty. With nothing stored, a
    // default existing folder ending in the separator is shown and written back, so the final read
    // never returns "unset".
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

    // With the desktop path missing on disk or empty, the home folder is used. Once the desktop
    // exists it wins, and a desktop path that already ends in the separator does not get a second
    // one.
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

    // After each keystroke the file is reread through a fresh Settings object. Every single edit
    // must therefore reach the store at once, not only when the window closes.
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

    // The drive-root row depends on the platform. Where the native separator is a backslash,
    // "C:\\" already ends in it and is kept. Elsewhere "/" is appended. A cancelled browse returns
    // an empty string, so the box keeps "/kept".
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
        // The browse dialog must carry the prompt shown below, and the chosen folder must be both
        // shown and stored.
        r.results.PushButton7_Click();
        QCOMPARE(r.t.dialogs.shown.last().kind, QStringLiteral("browse"));
        QCOMPARE(r.t.dialogs.shown.last().text, QStringLiteral("Please select folder:"));
        QCOMPARE(r.results.Text1->text(), shown);
        QCOMPARE(r.t.settings->ReadSetting(QStringLiteral("Output Folder"), QString()), shown);
    }

    // "-reduced" goes before the last dot and the extension keeps its case. A name that is only an
    // extension gets an empty stem. With no dot in the file name, the suffix goes at the end, and
    // the dot in the folder name is ignored.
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
        // A folder typed with a final separator must receive exactly one file, with the scratch
        // bytes, and give one Done box.
        r.saveInto(r.out + QDir::separator());
        QCOMPARE(r.t.dialogs.messages(), QStringList{done(1)});
        QCOMPARE(QDir(r.out).entryList(QDir::Files | QDir::Hidden), QStringList{saved});
        QCOMPARE(readFile(r.saved(saved)), QByteArray("reduced bytes"));
    }

    // A folder that does not exist gives a warning titled "Vantorel" as the only message, and the
    // save does not create it.
    void aMissingOutputFolderStopsTheSave() {
        AfterRun r;
        r.add(QStringLiteral("a.pcx"), "a");
        r.saveInto(r.t.root.filePath(QStringLiteral("gone")));
        QCOMPARE(r.t.dialogs.messages(), QStringList{QStringLiteral("Output folder not exists.")});
        QCOMPARE(r.t.dialogs.shown.first().icon, Dialogs::Icon::Warning);
        QCOMPARE(r.t.dialogs.shown.first().title, QStringLiteral("Vantorel"));
        QVERIFY(!QFileInfo::exists(r.t.root.filePath(QStringLiteral("gone"))));
    }

    // The failed middle entry produces an error box, yet the third entry is still saved
    // afterwards.
    void aFailedFileIsReportedAndTheOthersAreSavedInOrder() {
        AfterRun r;
        r.add(QStringLiteral("first.pcx"), "bytes of the first");
        r.add(QStringLiteral("second.pcx"), QByteArray()); // failed to reduce: no scratch file
        r.add(QStringLiteral("third.pcx"), "bytes of the third");
        r.show();
        r.saveInto(r.out); // typed, without a final separator

        // Exactly two messages appear, in order: the error box naming the save location, then Done
        // counting only the two copies written.
        QCOMPARE(r.t.dialogs.messages().size(), 2);
        QVERIFY2(r.t.dialogs.messages().at(0).contains(kSaveLocation),
                 qPrintable(r.t.dialogs.messages().at(0)));
        QCOMPARE(r.t.dialogs.messages().at(1), done(2));
        QCOMPARE(readFile(r.saved(QStringLiteral("first-reduced.pcx"))),
                 QByteArray("bytes of the first"));
        QCOMPARE(readFile(r.saved(QStringLiteral("third-reduced.pcx"))),
                 QByteArray("bytes of the third"));
        QCOMPARE(QDir(r.out).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A TooLarge row shows "Too large" with the failure reason as its tooltip, and the summary
    // ends with a separate too-large count. Saving passes over it without an error box, so Done
    // counts only logo.
    void aTooLargeRowSaysWhyCountsApartAndIsPassedOverWithoutABox() {
        AfterRun r;
        r.add(QStringLiteral("logo.pcx"), "a logo");
        r.add(QStringLiteral("photo.pcx"), QByteArray());
        Conversion::RunRecord& photo = r.run->at(1);
        photo.state = Conversion::FileState::TooLarge;
        photo.failureReason = QStringLiteral("nconvert: photo.pcx: does not fit in 32,768 bytes: "
                                             "smallest 34,406 bytes with a pattern");
        r.results.ShowRecord(1);
        r.show();
        const QTreeWidgetItem* row = r.results.ListView1->topLevelItem(1);
        QCOMPARE(row->text(2), QStringLiteral("Too large"));
        QCOMPARE(row->toolTip(2), photo.failureReason);
        QVERIFY2(r.results.Label1->text().endsWith(QStringLiteral(", 1 too large")),
                 qPrintable(r.results.Label1->text()));
        r.saveInto(r.out);
        QCOMPARE(r.t.dialogs.messages(), QStringList{done(1)});
        QCOMPARE(filesBelow(r.out), QStringList{QStringLiteral("logo-reduced.pcx=a logo")});
    }

    void savingAgainReplacesTheEarlierCopies() {
        AfterRun r;
        r.add(QStringLiteral("logo.pcx"), "first save");
        r.show();
        r.saveInto(r.out + QDir::separator());
        // mColFiles holds the scratch paths in list order. Rewriting the first one changes what
        // the second save copies, so the check can tell a replaced copy from a kept one.
        writeFile(r.results.mColFiles().first(), "second save");
        r.results.PushButton6_Click();
        QCOMPARE(r.t.dialogs.messages(), (QStringList{done(1), done(1)}));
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
        // Saving into the sources' own folder puts a-reduced.pcx beside a.pcx, while both sources
        // keep their "original" bytes.
        r.saveInto(QFileInfo(a).absolutePath() + QDir::separator());
        QCOMPARE(r.t.dialogs.messages(), QStringList{done(2)});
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
        // The planted file is itself listed as a source, with its own scratch file. a.pcx's copy
        // would land on it, so that write is refused with one error box. The second entry's copy
        // still goes to a-reduced-reduced.pcx, and Done counts one.
        r.record(inTheWay, writeFile(r.t.tempFolder() + QStringLiteral("/vornek99999999.pcx"),
                                     "reduced precious"));
        r.show();
        r.saveInto(r.out);

        QCOMPARE(r.errorBoxes().size(), 1);
        QVERIFY(r.errorBoxes().first().contains(kSaveLocation));
        QCOMPARE(r.t.dialogs.messages().last(), done(1));
        QCOMPARE(readFile(inTheWay), QByteArray("precious"));
        QCOMPARE(readFile(r.saved(QStringLiteral("a-reduced-reduced.pcx"))),
                 QByteArray("reduced precious"));
    }

    // Both sources are named logo.pcx. The second gets logo-reduced-2.pcx and counts as numbered,
    // which is done(2, 1). A second save maps each entry to the same names again and replaces
    // those copies instead of numbering further.
    void twoSourcesOfOneNameDoNotOverwriteEachOther() {
        AfterRun r;
        r.add(QStringLiteral("one/logo.pcx"), "from one");
        r.add(QStringLiteral("two/logo.pcx"), "from two");
        r.show();
        r.saveInto(r.out);
        QCOMPARE(r.t.dialogs.messages(), QStringList{done(2, 1)});
        // A later save replaces what the earlier one made, under the same names.
        writeFile(r.results.mColFiles().first(), "newer one");
        r.results.PushButton6_Click();
        QCOMPARE(filesBelow(r.out), (QStringList{QStringLiteral("logo-reduced-2.pcx=from two"),
                                                 QStringLiteral("logo-reduced.pcx=newer one")}));
    }

    // One run over one tree: a folder search of src/data/game, a second folder src/more/Pack, a
    // drop of src/drop (with a copy that is not smaller) and a file added on its own.
    void theSaveRulesPlaceEveryCopy_data() {
        // One row per combination of the three save options. caseIgnored moves the output onto a
        // folder that ignores letter case; saved lists the expected files as name=bytes.
        QTest::addColumn<bool>("keepTree");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("keepTimes");
        QTest::addColumn<bool>("caseIgnored");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("doneBox");
        // Names are compared by exact case here, so TITLE-reduced.pcx stays apart. The three
        // title.pcx sources get plain, -2 and -3 in list order, giving two numbered copies.
        QTest::newRow("flat") << false << false << false << false
                              << QStringList{"TITLE-reduced.pcx=art",
                                             "big-reduced.pcx=a larger copy",
                                             "single-reduced.pcx=one",
                                             "title-reduced-2.pcx=intro",
                                             "title-reduced-3.pcx=pack",
                                             "title-reduced.pcx=menu"}
                              << done(6, 2, 0);
        // On a folder that ignores case, TITLE-reduced.pcx collides with the title names already
        // taken, so it becomes -4 and the numbered count rises to 3.
        QTest::newRow("flat where case is ignored")
            << false << false << false << true
            << QStringList{"TITLE-reduced-4.pcx=art",  "big-reduced.pcx=a larger copy",
                           "single-reduced.pcx=one",   "title-reduced-2.pcx=intro",
                           "title-reduced-3.pcx=pack", "title-reduced.pcx=menu"}
            << done(6, 3, 0);
        // With the tree kept, each copy goes under its path relative to the recorded base. Base
        // src/data gives game/..., src/more gives Pack/..., and src gives drop/art/.... The file
        // added on its own goes at the top. Skipping leaves out big.pcx, counted as one skipped.
        QTest::newRow("tree, skipping, times kept")
            << true << true << true << false
            << QStringList{"Pack/title-reduced.pcx=pack", "drop/art/TITLE-reduced.pcx=art",
                           "game/intro/title-reduced.pcx=intro", "game/menu/title-reduced.pcx=menu",
                           "single-reduced.pcx=one"}
            << done(5, 0, 1);
        QTest::newRow("tree, saving all") << true << false << false << false
                                          << QStringList{"Pack/title-reduced.pcx=pack",
                                                         "drop/art/TITLE-reduced.pcx=art",
                                                         "drop/art/big-reduced.pcx=a larger copy",
                                                         "game/intro/title-reduced.pcx=intro",
                                                         "game/menu/title-reduced.pcx=menu",
                                                         "single-reduced.pcx=one"}
                                          << done(6, 0, 0);
    }
    void theSaveRulesPlaceEveryCopy() {
        QFETCH(bool, keepTree);
        QFETCH(bool, skip);
        QFETCH(bool, keepTimes);
        QFETCH(bool, caseIgnored);
        QFETCH(QStringList, saved);
        QFETCH(QString, doneBox);
        AfterRun r;
        std::optional<QTemporaryDir> caseless;
        if (caseIgnored) {
            // Skips instead of failing when no folder that ignores case is configured. A fresh
            // temporary folder inside that one becomes out.
            if (!qEnvironmentVariableIsSet("VANTOREL_CASE_INSENSITIVE_DIR")) {
                QSKIP("No folder that ignores letter case here (this kernel mounts no FAT and "
                      "has no casefolding): set VANTOREL_CASE_INSENSITIVE_DIR to one.");
            }
            caseless.emplace(qEnvironmentVariable("VANTOREL_CASE_INSENSITIVE_DIR") +
                             QStringLiteral("/vantorel-XXXXXX"));
            QVERIFY(caseless->isValid());
            r.out = caseless->path();
        }
        Results::SaveOptions options;
        options.keepTree = keepTree;
        options.skipNotSmaller = skip;
        options.keepTimes = keepTimes;
        // The options reach the results window only through the store, written before the window
        // is shown.
        Results::writeSaveOptions(*r.t.settings, options);

        const QString src = r.t.root.filePath(QStringLiteral("src"));
        const QString data = src + QStringLiteral("/data");
        const QStringList sources = {
            r.add(QStringLiteral("data/game/menu/title.pcx"), "menu", data),
            r.add(QStringLiteral("data/game/intro/title.pcx"), "intro", data),
            r.add(QStringLiteral("more/Pack/title.pcx"), "pack", src + QStringLiteral("/more")),
            r.add(QStringLiteral("drop/art/TITLE.pcx"), "art", src),
            r.add(QStringLiteral("drop/art/big.pcx"), "a larger copy", src),
            r.add(QStringLiteral("single.pcx"), "one")};
        // Each source gets its own fixed UTC time, one second apart in list order. A copy that
        // keeps times can then match only its own source.
        const QDateTime then(QDate(2001, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);
        for (qsizetype i = 0; i < sources.size(); ++i) {
            QFile source(sources.at(i));
            QVERIFY(source.open(QIODevice::ReadWrite) &&
                    source.setFileTime(then.addSecs(i), QFileDevice::FileModificationTime));
        }
        // One Yes is queued for a question the save may ask. The last dialog must then be an
        // "open" of the output folder.
        r.t.dialogs.answers.enqueue(Dialogs::Answer::Yes);
        r.show();
        QVERIFY(r.results.Label1->text().startsWith(QStringLiteral("6 files: ")));
        // Row 4 is big.pcx, whose 13-byte scratch "a larger copy" is bigger than its 8-byte
        // source. It reads "Not smaller" exactly when skipping is on; every other copy has 3 to 5
        // bytes.
        QCOMPARE(r.results.ListView1->topLevelItem(4)->text(2) == QLatin1String("Not smaller"),
                 skip);
        r.saveInto(r.out);

        QCOMPARE(r.t.dialogs.messages(), QStringList{doneBox});
        QCOMPARE(r.t.dialogs.shown.last().kind, QStringLiteral("open"));
        QCOMPARE(r.t.dialogs.shown.last().text, r.out);
        QCOMPARE(filesBelow(r.out), saved);
        // Looks up where the menu copy was saved from the expected list, since it sits under
        // game/menu or at the top depending on keepTree.
        const QString menuCopy =
            saved.filter(QStringLiteral("=menu")).value(0).section(QLatin1Char('='), 0, 0);
        for (const auto& [copy, source] :
             {std::pair{menuCopy, sources.at(0)},
              std::pair{QStringLiteral("single-reduced.pcx"), sources.at(5)}}) {
            // The times match exactly when keepTimes is on. Otherwise the copy carries the save's
            // time, far from the fixed source time.
            QCOMPARE(QFileInfo(r.saved(copy)).lastModified() == QFileInfo(source).lastModified(),
                     keepTimes);
        }
    }

    // Someone who can write into the output folder puts a link where a sub-folder goes.
    void aLinkOnTheWayIsNotFollowed() {
        // With keepTree, the menu copy must go through the game sub-folder of out.
        AfterRun r;
        Results::SaveOptions options;
        options.keepTree = true;
        Results::writeSaveOptions(*r.t.settings, options);
        r.add(QStringLiteral("data/game/menu/title.pcx"), "menu",
              r.t.root.filePath(QStringLiteral("src/data")));
        r.add(QStringLiteral("single.pcx"), "one");
        const QString elsewhere = r.t.root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // A symlink named game in out points elsewhere. The save must refuse that path with an "is
        // a link" box, write nothing into elsewhere, and still save the file added on its own.
        QVERIFY(QFile::link(elsewhere, r.saved(QStringLiteral("game"))));
        r.show();
        r.saveInto(r.out);
        QCOMPARE(r.errorBoxes().size(), 1);
        QVERIFY2(r.errorBoxes().first().contains(QStringLiteral("is a link")) &&
                     r.errorBoxes().first().contains(kSaveLocation),
                 qPrintable(r.errorBoxes().first()));
        QCOMPARE(r.t.dialogs.messages().last(), done(1));
        QCOMPARE(filesBelow(elsewhere), QStringList());
        QCOMPARE(readFile(r.saved(QStringLiteral("single-reduced.pcx"))), QByteArray("one"));
    }

    // Another user may plant a link at an output name in a shared folder: the save replaces the
    // link and never writes where it leads.
    void aLinkAtTheOutputNameIsReplacedNotFollowed_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file outside") << false;
        QTest::newRow("dangling") << true;
    }
    // In both rows the link is replaced by a regular file holding the copy. A link to an existing
    // file leaves its target's bytes alone, and a dangling link creates no file at its target.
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
        QCOMPARE(r.t.dialogs.messages(), QStringList{done(1)});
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
        // Only this first name has the '.vantorel-save-' and '.tmp' form around a copy name. The
        // sorted listing shows that the save deletes it but keeps the second, which merely looks
        // similar.
        writeFile(r.saved(QStringLiteral(".old-reduced.pcx.vantorel-save-12345678.tmp")), "killed");
        writeFile(r.saved(QStringLiteral(".old.save-12345678.tmp")), "the user's");
        r.show();
        r.saveInto(r.out);
        QCOMPARE(r.t.dialogs.messages(), QStringList{done(1)});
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
        // Mount counts as done only if it exits normally with status 0 within 30 s. The scope
        // guard unmounts only a mount that succeeded, even when a later check returns early.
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
        // Without mount rights, the empty folder is replaced by a symlink to the sources' folder.
        if (!bound) {
            QVERIFY(QDir().rmdir(secondPath));
            QVERIFY(QFile::link(QFileInfo(a).absolutePath(), secondPath));
        }
        r.show();
        // Through the second path, a.pcx's copy would land on a-reduced.pcx, which is listed. The
        // save must see that it is the same file and refuse it, while the second entry's copy goes
        // to a-reduced-reduced.pcx.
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
        // The mask is fixed at 022 so the result does not depend on the process's own mask. The
        // copy's bits must equal the source's exactly, so 0600 stays 0600, not 0644.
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
        // Removes owner write; the append probe then skips on accounts that can write regardless
        // of permissions.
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
        // The photo's copy is 256 KiB against the 64 KiB given to ShortWriteFolder. The box must
        // name the earlier photo-reduced.pcx and full.reason(). That file keeps its bytes, logo is
        // still saved, and only the two names remain.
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
        QCOMPARE(r.t.dialogs.messages().last(), done(1));
        QCOMPARE(readFile(earlier), QByteArray("earlier"));
        QCOMPARE(readFile(r.saved(QStringLiteral("logo-reduced.pcx"))), QByteArray("small copy"));
        QCOMPARE(
            QDir(r.out).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("logo-reduced.pcx"), QStringLiteral("photo-reduced.pcx")}));
    }

    // The second entry has no scratch file, and the third scratch path is turned into a folder.
    // Back must delete the first scratch file, leave that folder, show no dialog, and return to
    // the main window with its three entries and colour choice unchanged.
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
        // Leaving the owner only read and search rights on the scratch folder blocks deletion for
        // ordinary accounts. The probe detects accounts that ignore this, and write rights are
        // restored before skipping.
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
        // Write rights are restored before the checks, so the temporary folder can still be
        // removed if one of them fails.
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
        // The close is posted so it runs inside the event loop. It must delete the scratch file
        // and end the program with code 0 before the deadline.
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
        // Constructed before the signal is raised, so each of the three signals becomes a quit
        // request. The results window must close and leave the scratch folder with no files,
        // hidden ones included.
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
        // Closing the main window still ends the program with code 0, but the scratch file
        // remains, so this close does not run the results window's clean-up.
        QTimer::singleShot(0, &r.form, [&] { r.form.close(); });
        QCOMPARE(runProgram(), 0);
        QVERIFY(QFileInfo::exists(r.results.mColFiles().first()));
    }

    // As a new user would: a game's data folder with one name in two of its sub-folders, added
    // by the folder search, reduced at 16 colours by the real converter, saved with its tree kept
    // and then flat.
    void aGameFolderRunSavedWithItsTreeAndFlatWithTheRealConverter() {
        REQUIRE_END_TO_END();
        TestServices t;
        TimeOfDayRandom clock;
        AppServices services{t.dialogs, *t.settings, clock,
                             ConverterFixtures::realConverterFolder(), t.tempFolder()};
        Form1 form(services);
        form.Form_Load();
        form.show();
        const QString game = t.root.filePath(QStringLiteral("My Pictures/game"));
        const QStringList corpus = {QStringLiteral("photos-pcx8/kodim23.pcx"),
                                    QStringLiteral("pcx/generated/np_24bit.pcx"),
                                    QStringLiteral("pcx/generated/pil_modeP256.pcx")};
        const QStringList placed = {QStringLiteral("menu/title.pcx"),
                                    QStringLiteral("intro/title.pcx"), QStringLiteral("logo.pcx")};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(QDir().mkpath(QFileInfo(game + QLatin1Char('/') + placed[i]).path()));
            QVERIFY(QFile::copy(ConverterFixtures::corpusFile(corpus[i]),
                                game + QLatin1Char('/') + placed[i]));
        }
        // Answers for the folder search: the text input "pcx" and the folder game.
        t.dialogs.inputs.enqueue(QStringLiteral("pcx"));
        t.dialogs.folders.enqueue(game);
        form.PushButton3_Click();
        QCOMPARE(form.EntryCount(), 3);
        form.Combo1->setCurrentText(QStringLiteral("16 colors"));
        // The spy is attached before the run starts, so an end signalled quickly is not missed.
        // The wait allows 60 s for the real converter.
        QSignalSpy ended(&form, &Form1::runEnded);
        form.PushButton2_Click();
        QVERIFY(ended.wait(60000));
        Form2& results = form.form2();
        QVERIFY(results.isVisible());

        Results::SaveOptions keepTree;
        keepTree.keepTree = true;
        Results::writeSaveOptions(*t.settings, keepTree);
        const QString tree = t.root.filePath(QStringLiteral("Reduced copies"));
        const QString flat = t.root.filePath(QStringLiteral("Flat"));
        QDir().mkpath(tree);
        QDir().mkpath(flat);
        // Browsing puts the tree folder in the box, so the first save, with keepTree, goes there.
        // The second save uses default options and the typed flat folder.
        t.dialogs.folders.enqueue(tree);
        results.PushButton7_Click();
        results.PushButton6_Click();
        Results::writeSaveOptions(*t.settings, Results::SaveOptions{});
        results.Text1->setText(flat);
        results.PushButton6_Click();
        // The flat save numbers one of the two title copies, hence done(3, 1).
        QCOMPARE(t.dialogs.messages(), (QStringList{done(3), done(3, 1)}));
        results.PushButton8_Click();
        QVERIFY(form.isVisible());

        const QStringList saved = {tree + QStringLiteral("/game/logo-reduced.pcx"),
                                   tree + QStringLiteral("/game/intro/title-reduced.pcx"),
                                   tree + QStringLiteral("/game/menu/title-reduced.pcx"),
                                   flat + QStringLiteral("/logo-reduced.pcx"),
                                   flat + QStringLiteral("/title-reduced.pcx"),
                                   flat + QStringLiteral("/title-reduced-2.pcx")};
        for (const QString& copy : saved) {
            const int colours = ConverterFixtures::pcxColourCount(copy);
            QVERIFY2(colours >= 1 && colours <= 16,
                     qPrintable(copy + QLatin1Char(' ') + QString::number(colours)));
        }
        // Both saves copy the same scratch files. The flat unnumbered title copy therefore matches
        // intro and the numbered one matches menu, following the order in which the folder search
        // listed them.
        QCOMPARE(readFile(saved[1]), readFile(saved[4]));
        QCOMPARE(readFile(saved[2]), readFile(saved[5]));
        // After Back the scratch folder must be completely empty, including hidden entries and
        // sub-folders.
        QCOMPARE(
            QDir(t.tempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

QTEST_MAIN(Form2Test)
#include "Form2Test.moc"
