// The main window's file list: every way of filling it, removing from it and clearing it.
#include "ConverterFixtures.h"
#include "TempTree.h"
#include "TestServices.h"
#include "shell/Constants.h"
#include "shell/Form1.h"
#include "shell/Main.h"

#include <QAbstractItemView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The folder search prompt is compared in full, carriage returns included, so any change to its
// wording has to be made here too.
const QString kFolderPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
// The question the samples button asks every time; the sample tests expect it whatever the answer.
const QString kSampleQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// The entries a search of kTree for "pcx" adds, relative to the root, in list order.
const QStringList kTreePcxEntries = {
    QStringLiteral(".hidden.pcx"),       QStringLiteral("A.PCX"),
    QStringLiteral("a~b.pcx"),           QStringLiteral("b.pcx"),
    QStringLiteral("sub1/y.Pcx"),        QStringLiteral("Sub2/z.pcx"),
    QStringLiteral("sub1/Deeper/q.pcx"), QStringLiteral("Sub2/Deep/d.pcx"),
};

// Entries are counted from 1 to EntryCount inclusive, so entry numbers start at 1. The widget rows
// used in the other tests start at 0.
QStringList entries(const Form1& form) {
    QStringList texts;
    for (int i = 1; i <= form.EntryCount(); ++i) {
        texts.append(form.EntryText(i));
    }
    return texts;
}

// Turns paths relative to the tree into absolute paths, keeping the order given.
QStringList inTree(const TempTree& tree, const QStringList& relativePaths) {
    QStringList paths;
    for (const QString& relative : relativePaths) {
        paths.append(tree.path(relative));
    }
    return paths;
}

// Builds the kind of data a file manager drag carries: one local-file URL per path. Callers pass
// .get() on a temporary, which lives until the end of the full expression and so outlasts the
// call.
std::unique_ptr<QMimeData> urlData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

} // namespace

// Each private slot is one QtTest case. Every slot builds its own TestServices and Form1, so no
// list, dialog queue or setting carries over between cases.
class FileListTest : public QObject {
    Q_OBJECT

private slots:
    // The form does not check for duplicates: the same file added once by the dialog and once by a
    // drop gives two entries.
    void sameFileTwiceByTwoWaysGivesTwoEntries() {
        TestServices t;
        Form1 form(*t.services);
        const QString file = QStringLiteral("/pics/logo.pcx");
        // The queued selection is what the fake open dialog returns when PushButton1_Click asks
        // for files.
        t.dialogs.fileSelections.enqueue({file});
        form.PushButton1_Click();
        form.ListView1_OLEDragDrop(urlData({file}).get());
        QCOMPARE(entries(form), QStringList({file, file}));
    }

    void doubleClickRemovesTheSelectedEntryOnly() {
        TestServices t;
        Form1 form(*t.services);
        for (const char* name : {"/a.pcx", "/b.pcx", "/c.pcx"}) {
            form.AppendEntry(QString::fromLatin1(name));
        }
        form.ListView1_DblClick(); // nothing selected: silent, nothing changes
        QCOMPARE(form.EntryCount(), 3);
        // Widget rows start at 0, so row 1 is "/b.pcx", the second entry.
        form.ListView1->topLevelItem(1)->setSelected(true);
        form.ListView1_DblClick();
        QCOMPARE(entries(form), QStringList({QStringLiteral("/a.pcx"), QStringLiteral("/c.pcx")}));
        form.ListView1_DblClick(); // the removed entry took its selection with it
        QCOMPARE(form.EntryCount(), 2);
        // Removing entries by double click shows no dialog, either with or without a selection.
        QVERIFY(t.dialogs.shown.isEmpty());
    }

    void deleteKeyRemovesTheSelectedEntryAndSelectsTheNext() {
        TestServices t;
        Form1 form(*t.services);
        // The window is shown and made active so that QTest key clicks reach the list.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        for (const char* name : {"/a.pcx", "/b.pcx", "/c.pcx"}) {
            form.AppendEntry(QString::fromLatin1(name));
        }
        form.ListView1->setFocus();
        QTest::keyClick(form.ListView1, Qt::Key_Delete); // nothing selected
        QCOMPARE(form.EntryCount(), 3);
        // Only the current item is set here; the Delete key must remove it.
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
        QTest::keyClick(form.ListView1, Qt::Key_Delete);
        QCOMPARE(entries(form), QStringList({QStringLiteral("/a.pcx"), QStringLiteral("/c.pcx")}));
        // The second Delete has no new selection, yet it removes "/c.pcx". This shows that the
        // next row became selected after the first removal.
        QTest::keyClick(form.ListView1, Qt::Key_Delete);
        QCOMPARE(entries(form), QStringList{QStringLiteral("/a.pcx")});
        QVERIFY(t.dialogs.shown.isEmpty());
    }

    // Named on the command line, existing files and folders go in as a drop of them does; the
    // missing ones are named together in one box.
    void commandLinePathsGoInAsADropWouldAndMissingOnesAreNamedOnce() {
        const TempTree tree({QStringLiteral("A/a.pcx"), QStringLiteral("A/~skip.pcx"),
                             QStringLiteral("A/deep/b.txt"), QStringLiteral("one.pcx")});
        // Neither path is created, so both must be reported as missing.
        const QString missingFile = tree.path(QStringLiteral("gone.pcx"));
        const QString missingFolder = tree.path(QStringLiteral("nothere"));
        // one.pcx appears twice, to show that a repeated path adds its entry again, as a drop
        // does.
        const QStringList present{tree.path(QStringLiteral("one.pcx")),
                                  tree.path(QStringLiteral("A")),
                                  tree.path(QStringLiteral("one.pcx"))};
        // A second form, given a drop of only the existing paths, builds the reference list that
        // the command line result must equal.
        TestServices dropped;
        Form1 dropTarget(*dropped.services);
        dropTarget.ListView1_OLEDragDrop(urlData(present).get());

        TestServices t;
        Form1 form(*t.services);
        // Missing paths are mixed in between the existing ones; they must add nothing and must not
        // change the order of the others.
        form.AppendCommandLinePaths(
            {present[0], missingFile, present[1], missingFolder, present[2]});
        QCOMPARE(entries(form), entries(dropTarget));
        // The four entries are one.pcx, A/a.pcx, A/deep/b.txt and one.pcx again. A folder
        // contributes files of any extension, and ~skip.pcx is left out.
        QCOMPARE(form.EntryCount(), 4);
        QCOMPARE(t.dialogs.shown.size(), 1);
        QCOMPARE(t.dialogs.shown[0].icon, Dialogs::Icon::Warning);
        QCOMPARE(t.dialogs.shown[0].title, Constants::kAppTitle);
        // The box text ends with a blank line and then the missing paths, one per line, in the
        // order they were given.
        QVERIFY(t.dialogs.shown[0].text.endsWith(QStringLiteral("\n\n") + missingFile +
                                                 QLatin1Char('\n') + missingFolder));

        // With nothing missing, the call must not show a second box.
        form.AppendCommandLinePaths(present);
        QCOMPARE(t.dialogs.shown.size(), 1); // nothing missing, nothing said
    }

    void clearListEmptiesTheListWithoutAWord() {
        TestServices t;
        Form1 form(*t.services);
        // Clearing an empty list must be as silent as clearing a full one.
        form.PushButton6_Click();
        form.AppendEntry(QStringLiteral("/a.pcx"));
        // The same path is appended twice; clearing removes duplicates with the rest.
        form.AppendEntry(QStringLiteral("/a.pcx"));
        form.PushButton6_Click();
        QCOMPARE(form.EntryCount(), 0);
        QVERIFY(t.dialogs.shown.isEmpty());
    }

    void fileDialogAddsOneEntryPerPickedFile_data() {
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("added");
        const QStringList three = {QStringLiteral("/Images/c.pcx"), QStringLiteral("/Images/a.pcx"),
                                   QStringLiteral("/Images/b.PCX")};
        // The dialog's order is kept rather than sorted, so c.pcx stays first.
        QTest::newRow("three in a folder, dialog order") << three << three;
        QTest::newRow("one in the root, as returned")
            << QStringList{QStringLiteral("/Logo.PCX")} << QStringList{QStringLiteral("/Logo.PCX")};
        // A file in the root comes back as "//a.pcx" and must be stored with a single separator.
        QTest::newRow("two in the root, doubled separator repaired")
            << QStringList{QStringLiteral("//a.pcx"), QStringLiteral("//b.pcx")}
            << QStringList{QStringLiteral("/a.pcx"), QStringLiteral("/b.pcx")};
        // A cancelled dialog returns nothing and adds nothing, but it still counts as one shown
        // dialog.
        QTest::newRow("cancel") << QStringList{} << QStringList{};
    }
    void fileDialogAddsOneEntryPerPickedFile() {
        QFETCH(QStringList, picked);
        QFETCH(QStringList, added);
        TestServices t;
        Form1 form(*t.services);
        t.dialogs.fileSelections.enqueue(picked);
        form.PushButton1_Click();
        QCOMPARE(entries(form), added);
        // Exactly one dialog of kind "openFiles" is shown; its text holds the file filter.
        QCOMPARE(t.dialogs.shown.size(), 1);
        QCOMPARE(t.dialogs.shown[0].kind, QStringLiteral("openFiles"));
        QCOMPARE(t.dialogs.shown[0].title,
                 QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
        QCOMPARE(t.dialogs.shown[0].text, QStringLiteral("All PCX Files (*.pcx)"));
    }

    void folderSearchAddsMatchingFilesBreadthFirst_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("added");
        // Files in the root come first in name order, then the files of each level-one folder,
        // then level two, following the walk's breadth-first order.
        QTest::newRow("pcx") << QStringLiteral("pcx") << kTreePcxEntries;
        QTest::newRow("PCX finds the same files") << QStringLiteral("PCX") << kTreePcxEntries;
        // Only names that start with "~" are skipped: a~b.pcx stays because its "~" is not at the
        // start. Hidden files such as .hidden.pcx are kept.
        QTest::newRow("* finds every file but ~ names")
            << QStringLiteral("*") << QStringList{QStringLiteral(".hidden.pcx"),
                                                  QStringLiteral("A.PCX"),
                                                  QStringLiteral("a~b.pcx"),
                                                  QStringLiteral("b.pcx"),
                                                  QStringLiteral("noext"),
                                                  QStringLiteral("notes.txt"),
                                                  QStringLiteral("sub1/y.Pcx"),
                                                  QStringLiteral("Sub2/z.pcx"),
                                                  QStringLiteral("sub1/Deeper/q.pcx"),
                                                  QStringLiteral("Sub2/Deep/d.pcx")};
        QTest::newRow("no match adds nothing") << QStringLiteral("gif") << QStringList{};
    }
    void folderSearchAddsMatchingFilesBreadthFirst() {
        QFETCH(QString, extension);
        QFETCH(QStringList, added);
        const TempTree tree(kTree);
        TestServices t;
        Form1 form(*t.services);
        // Two answers are queued: first the extension for the prompt, then the folder for the
        // browser, in the order the search asks for them.
        t.dialogs.inputs.enqueue(extension);
        t.dialogs.folders.enqueue(tree.root());
        form.PushButton3_Click();
        QCOMPARE(entries(form), inTree(tree, added));
        QCOMPARE(t.dialogs.shown.size(), 2);
        QCOMPARE(t.dialogs.shown[0].kind, QStringLiteral("input"));
        QCOMPARE(t.dialogs.shown[0].text, kFolderPrompt);
        QCOMPARE(t.dialogs.shown[0].title, Constants::kAppTitle);
        // The prompt proposes "pcx" because this fresh TestServices has no stored extension.
        QCOMPARE(t.dialogs.shown[0].proposed, QStringLiteral("pcx"));
        QCOMPARE(t.dialogs.shown[1].text, QStringLiteral("Please select folder to add:"));
        // The extension is stored exactly as typed, so "PCX" stays in upper case.
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Extension"), QString()), extension);
        // After the search ends, the mouse pointer is back at 0 from its busy value.
        QCOMPARE(form.MousePointer(), 0);
    }

    void folderSearchCancelled_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("dialogs");
        // With nothing queued for the prompt, the search is expected to end there: one dialog, and
        // no setting written, so the default "none" is read back.
        QTest::newRow("at the prompt") << QString() << QStringLiteral("none") << 1;
        // When the browser is cancelled, two dialogs have been shown and "txt" is already stored.
        // The extension is saved before the folder is asked for.
        QTest::newRow("in the browser") << QStringLiteral("txt") << QStringLiteral("txt") << 2;
    }
    void folderSearchCancelled() {
        QFETCH(QString, extension);
        QFETCH(QString, stored);
        QFETCH(int, dialogs);
        TestServices t;
        Form1 form(*t.services);
        // Only the browser row queues an extension; the other row's empty value stands for a
        // cancelled prompt.
        if (!extension.isEmpty()) {
            t.dialogs.inputs.enqueue(extension);
        }
        form.PushButton3_Click();
        QCOMPARE(form.EntryCount(), 0);
        QCOMPARE(t.dialogs.shown.size(), dialogs);
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Extension"), QStringLiteral("none")),
                 stored);
        QCOMPARE(form.MousePointer(), 0);
    }

    void clearListInTheMiddleOfAWalk() {
        const TempTree tree(kTree);
        TestServices t;
        Form1 form(*t.services);
        form.AppendEntry(QStringLiteral("/before.pcx"));
        form.AppendEntry(QStringLiteral("/before2.pcx"));
        bool cleared = false;
        // A zero-delay timer fires only when events are processed. It clicks Clear while the walk
        // is running.
        QTimer::singleShot(0, &form, [&] {
            cleared = true;
            form.PushButton6_Click();
        });
        t.dialogs.inputs.enqueue(QStringLiteral("pcx"));
        t.dialogs.folders.enqueue(tree.root());
        form.PushButton3_Click();
        // PushButton3_Click runs to the end before returning. A true flag therefore shows that the
        // walk processed events during its run.
        QVERIFY(cleared);
        // The clear removed only the two earlier entries. The walk still added every file it
        // found.
        QCOMPARE(entries(form), inTree(tree, kTreePcxEntries));
        QCOMPARE(form.MousePointer(), 0);
    }

    void secondWalkStartedDuringAWalkKeepsItsOwnListing() {
        const TempTree outerTree(kTree);
        const TempTree innerTree({QStringLiteral("m.pcx"), QStringLiteral("n/o.pcx")});
        TestServices t;
        Form1 form(*t.services);
        // Queued in pairs: the outer search takes the first prompt answer and folder, and the
        // nested search takes the second pair.
        t.dialogs.inputs.enqueue(QStringLiteral("pcx"));
        t.dialogs.folders.enqueue(outerTree.root());
        t.dialogs.inputs.enqueue(QStringLiteral("pcx"));
        t.dialogs.folders.enqueue(innerTree.root());
        int pointerAfterInner = -1;
        // Starts a second search from inside the first search's event processing.
        QTimer::singleShot(0, &form, [&] {
            form.PushButton3_Click();
            pointerAfterInner = form.MousePointer();
        });
        form.PushButton3_Click();
        // The inner walk ran whole at the outer walk's first event processing.
        QCOMPARE(entries(form),
                 inTree(innerTree, {QStringLiteral("m.pcx"), QStringLiteral("n/o.pcx")}) +
                     inTree(outerTree, kTreePcxEntries));
        // The nested search ended while the outer one was still running, so the pointer must still
        // be at its busy value, 11, not reset to 0.
        QCOMPARE(pointerAfterInner, 11);
        QCOMPARE(form.MousePointer(), 0);
    }

    void startReducingDuringAWalkIsIgnored() {
        const TempTree tree(kTree);
        TestServices t;
        // Installs a shell-script converter that copies its seventh argument to its sixth, so a
        // run would finish quickly if it started.
        ConverterFixtures::installScriptedConverter(t.appFolder(), "cp \"$7\" \"$6\"");
        Form1 form(*t.services);
        form.Form_Load();
        // Gives the list one entry so that a reduce click would have something to run on.
        form.AppendEntry(tree.path(QStringLiteral("b.pcx")));
        t.dialogs.inputs.enqueue(QStringLiteral("pcx"));
        t.dialogs.folders.enqueue(tree.root());
        bool walking = false;
        QTimer::singleShot(0, &form, [&] {
            // Records whether the walk reports itself busy at the moment the reduce button is
            // clicked.
            walking = form.IsWalkBusy();
            form.PushButton2_Click();
        });
        form.PushButton3_Click();
        QVERIFY(walking);
        // Form2 never loaded, so the click on PushButton2 started no run.
        QVERIFY(!form.IsForm2Loaded());
        // b.pcx appears twice: once as the earlier entry and once from the walk, which the ignored
        // click did not disturb.
        QCOMPARE(entries(form),
                 QStringList{tree.path(QStringLiteral("b.pcx"))} + inTree(tree, kTreePcxEntries));
        QVERIFY(!form.IsWalkBusy());
    }

    // A save that keeps the folder tree saves each entry below the folder it was added with.
    void eachEntryKeepsTheParentOfTheFolderItCameFrom() {
        const TempTree tree({QStringLiteral("game/menu/t.pcx"), QStringLiteral("pack/u.pcx"),
                             QStringLiteral("one.pcx")});
        TestServices t;
        Form1 form(*t.services);
        t.dialogs.inputs.enqueue(QStringLiteral("pcx"));
        t.dialogs.folders.enqueue(tree.path(QStringLiteral("game")));
        form.PushButton3_Click();
        form.ListView1_OLEDragDrop(urlData({tree.path(QStringLiteral("pack")) + QLatin1Char('/'),
                                            tree.path(QStringLiteral("one.pcx"))})
                                       .get());
        form.AppendCommandLinePaths({tree.path(QStringLiteral("game/menu"))});
        QCOMPARE(entries(form),
                 inTree(tree, {QStringLiteral("game/menu/t.pcx"), QStringLiteral("pack/u.pcx"),
                               QStringLiteral("one.pcx"), QStringLiteral("game/menu/t.pcx")}));
        QStringList bases;
        for (int i = 1; i <= form.EntryCount(); ++i) {
            bases.append(form.EntryBase(i));
        }
        // Each entry keeps the folder it was added with. The searched folder game gives its
        // parent, the root. The dropped folder pack/ gives the root even with its trailing
        // separator. The single file gives an empty base. The command-line folder game/menu gives
        // game.
        QCOMPARE(bases, (QStringList{tree.root(), tree.root(), QString(),
                                     tree.path(QStringLiteral("game"))}));
    }

    void dropsAddFilesAndFolderTreesInDropOrder() {
        // The tree holds folder contents that are skipped ("~" files, hidden subfolders) next to
        // items that are dropped directly.
        const TempTree tree({QStringLiteral("A/a.pcx"), QStringLiteral("A/~skip.pcx"),
                             QStringLiteral("A/deep/b.txt"), QStringLiteral("A/.hid/no.pcx"),
                             QStringLiteral("B/c"), QStringLiteral("~single.pcx"),
                             QStringLiteral(".hiddenFolder/x.pcx"), QStringLiteral("notes.txt")});
        TestServices t;
        Form1 form(*t.services);
        const auto dropped = urlData(
            {tree.path(QStringLiteral("A")), tree.path(QStringLiteral("~single.pcx")),
             tree.path(QStringLiteral("B")) + QLatin1Char('/'),
             tree.path(QStringLiteral(".hiddenFolder")), tree.path(QStringLiteral("notes.txt"))});
        form.ListView1_OLEDragDrop(dropped.get());
        // Inside a dropped folder, hidden subfolders and "~" names are left out. Dropped directly,
        // ~single.pcx is kept, and .hiddenFolder becomes one entry for the folder itself instead
        // of being walked.
        QCOMPARE(entries(form),
                 inTree(tree, {QStringLiteral("A/a.pcx"), QStringLiteral("A/deep/b.txt"),
                               QStringLiteral("~single.pcx"), QStringLiteral("B/c"),
                               QStringLiteral(".hiddenFolder"), QStringLiteral("notes.txt")}));
        // A drop never opens a dialog, not even for a hidden folder or a file that is not a PCX.
        QVERIFY(t.dialogs.shown.isEmpty());
    }

    // Qt cannot name a file whose name is not valid UTF-8 under a UTF-8 locale: such files
    // are counted in one box instead of disappearing without a word.
    void namesThatAreNotValidUtf8AreCountedInOneBox() {
        const TempTree tree({QStringLiteral("A/ok.pcx")});
        // Turns the path into the file system's bytes so that raw bytes can be added that no
        // QString could hold.
        const QByteArray folder = QFile::encodeName(tree.path(QStringLiteral("A")));
        for (const char* raw : {"/bad\xff.pcx", "/bad\xfe.txt"}) {
            // O_EXCL makes the call fail if the file already exists, so each name is created
            // fresh.
            const int fd = ::open((folder + raw).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QVERIFY(::mkdir((folder + "/sub\xff").constData(), 0700) == 0);
        TestServices t;
        Form1 form(*t.services);
        form.ListView1_OLEDragDrop(urlData({tree.path(QStringLiteral("A"))}).get());
        QCOMPARE(entries(form), inTree(tree, {QStringLiteral("A/ok.pcx")}));
        // The count of 3 is the two files plus the folder. All are named in a single message.
        QCOMPARE(t.dialogs.messages(),
                 QStringList{QStringLiteral("3 files or folders were not added: their names are "
                                            "not valid UTF-8 text.")});
    }

    void dragOverRefusesAnythingWithoutLocalFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("local file") << QStringLiteral("file") << true;
        QTest::newRow("text") << QStringLiteral("text") << false;
        QTest::newRow("web address") << QStringLiteral("web") << false;
        QTest::newRow("nothing") << QStringLiteral("none") << false;
    }
    void dragOverRefusesAnythingWithoutLocalFiles() {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        TestServices t;
        Form1 form(*t.services);
        QMimeData data;
        if (kind == QLatin1String("file")) {
            data.setUrls({QUrl::fromLocalFile(QStringLiteral("/pics/a.pcx"))});
        } else if (kind == QLatin1String("text")) {
            data.setText(QStringLiteral("/pics/a.pcx"));
        } else if (kind == QLatin1String("web")) {
            data.setUrls({QUrl(QStringLiteral("https://vantorel.example/a.pcx"))});
        }
        // The effect starts as a copy; drag-over must change it to IgnoreAction when it refuses
        // the data.
        Qt::DropAction effect = Qt::CopyAction;
        form.ListView1_OLEDragOver(&data, effect);
        QCOMPARE(effect, accepted ? Qt::CopyAction : Qt::IgnoreAction);
        // The drop is checked on its own, so refused data must add nothing even though no
        // drag-over result guards it.
        form.ListView1_OLEDragDrop(&data);
        QCOMPARE(form.EntryCount(), accepted ? 1 : 0);
    }

    // The real drop events on the list: a move is answered as a copy so that no drag source
    // takes the dragged files away, and the drop is taken once the event has been answered.
    void dropEventsOnTheListCopyAndNeverMove() {
        const TempTree tree({QStringLiteral("a.pcx")});
        TestServices t;
        Form1 form(*t.services);
        // Item views receive drag and drop events through their viewport, not the view widget
        // itself.
        QWidget* viewport = form.ListView1->viewport();
        const auto data = urlData({tree.path(QStringLiteral("a.pcx"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(),
                              Qt::LeftButton, Qt::ShiftModifier);
        // The proposed action is set to move; the enter handler must change it to copy.
        enter.setDropAction(Qt::MoveAction);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

        // The only action offered is a move, so the enter event must be refused.
        QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton,
                                 Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &moveOnly);
        QVERIFY(!moveOnly.isAccepted());

        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton,
                                  Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &textEnter);
        QVERIFY(!textEnter.isAccepted());

        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // Right after the event the list is still empty: the drop is added only after the event
        // has been answered.
        QCOMPARE(form.EntryCount(), 0);
        // QTRY_COMPARE processes events until the entry arrives or its time runs out.
        QTRY_COMPARE(form.EntryCount(), 1);
        QCOMPARE(form.EntryText(1), tree.path(QStringLiteral("a.pcx")));
    }

    void sampleFilesAreAddedAndTheQuestionIsAlwaysAsked_data() {
        QTest::addColumn<QStringList>("contents");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<bool>("yes");
        // Even with no Samples folder, the question is still asked, and a yes still leads to an
        // "open" dialog.
        QTest::newRow("no sample folder") << QStringList{} << QStringList{} << true;
        QTest::newRow("empty sample folder")
            << QStringList{QStringLiteral("Samples/")} << QStringList{} << false;
        // Hidden files and "~" names are kept and sorted ignoring case. The file in the subfolder
        // is not added.
        QTest::newRow("hidden and ~ files too, no subfolders")
            << QStringList{QStringLiteral("Samples/b.pcx"), QStringLiteral("Samples/.h.pcx"),
                           QStringLiteral("Samples/~t.pcx"), QStringLiteral("Samples/a.PCX"),
                           QStringLiteral("Samples/sub/no.pcx")}
            << QStringList{QStringLiteral("Samples/.h.pcx"), QStringLiteral("Samples/a.PCX"),
                           QStringLiteral("Samples/b.pcx"), QStringLiteral("Samples/~t.pcx")}
            << true;
    }
    void sampleFilesAreAddedAndTheQuestionIsAlwaysAsked() {
        QFETCH(QStringList, contents);
        QFETCH(QStringList, added);
        QFETCH(bool, yes);
        TestServices t;
        const QDir app(t.appFolder());
        // Paths ending in "/" become empty folders. Other paths get their parent folders made and
        // an empty file created.
        for (const QString& relative : contents) {
            if (relative.endsWith(QLatin1Char('/'))) {
                app.mkpath(relative);
                continue;
            }
            app.mkpath(QFileInfo(relative).path());
            QFile file(app.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Form1 form(*t.services);
        t.dialogs.answers.enqueue(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        form.PushButton4_Click();
        QStringList expected;
        for (const QString& relative : added) {
            // The expected paths use native separators, as the added entries do.
            expected.append(QDir::toNativeSeparators(app.filePath(relative)));
        }
        QCOMPARE(entries(form), expected);
        QCOMPARE(t.dialogs.messages(), QStringList{kSampleQuestion});
        QCOMPARE(t.dialogs.shown[0].buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(t.dialogs.shown[0].icon, Dialogs::Icon::None);
        QCOMPARE(t.dialogs.shown[0].title, Constants::kAppTitle);
        // The folder opened after a yes is the Samples folder with its trailing separator.
        const QString samplesFolder =
            QDir::toNativeSeparators(app.filePath(QStringLiteral("Samples"))) + Main::Separator();
        QCOMPARE(t.dialogs.shown.size(), yes ? 2 : 1);
        if (yes) {
            QCOMPARE(t.dialogs.shown[1].kind, QStringLiteral("open"));
            QCOMPARE(t.dialogs.shown[1].text, samplesFolder);
        }
    }

    // Entry i, result row i and scratch file i belong together only while nothing changes the
    // list during the run.
    void whileARunIsBusyNothingChangesTheList() {
        const TempTree tree({QStringLiteral("dropped.pcx"), QStringLiteral("folder/f.pcx")});
        TestServices t;
        // The converter sleeps for half a second, so the run is still busy when the timer fires at
        // 150 ms.
        ConverterFixtures::installScriptedConverter(t.appFolder(), "sleep 0.5; cp \"$7\" \"$6\"");
        // A sample file is made so that the samples button would have something to add if it were
        // not blocked.
        QDir(t.appFolder()).mkpath(QStringLiteral("Samples"));
        QFile sample(QDir(t.appFolder()).filePath(QStringLiteral("Samples/s.pcx")));
        QVERIFY(sample.open(QIODevice::WriteOnly));
        sample.close();
        Form1 form(*t.services);
        form.Form_Load();
        form.show();
        const QString source = tree.path(QStringLiteral("dropped.pcx"));
        form.AppendEntry(source);
        // Answers are queued for the file, extension and folder dialogs. The empty dialog record
        // at the end shows that none of them was opened.
        t.dialogs.fileSelections.enqueue({QStringLiteral("/x.pcx")});
        t.dialogs.inputs.enqueue(QStringLiteral("pcx"));
        t.dialogs.folders.enqueue(tree.root());
        bool busy = false;
        QStringList duringRun;
        Qt::DropAction effect = Qt::CopyAction;
        // The callback tries every way of changing the list: double click, the Delete key, clear,
        // the file dialog, the folder search, samples, drag-over, a drop and a direct append.
        QTimer::singleShot(150ms, &form, [&] {
            busy = form.IsRunBusy();
            form.ListView1->topLevelItem(0)->setSelected(true);
            form.ListView1_DblClick();
            form.ListView1_KeyDelete();
            form.PushButton6_Click();
            form.PushButton1_Click();
            form.PushButton3_Click();
            form.PushButton4_Click();
            const auto dropped = urlData({source, tree.path(QStringLiteral("folder"))});
            form.ListView1_OLEDragOver(dropped.get(), effect);
            form.ListView1_OLEDragDrop(dropped.get());
            form.AppendEntry(source);
            duringRun = entries(form);
        });
        // The spy is created before the run starts so that the runEnded signal cannot be missed.
        QSignalSpy ended(&form, &Form1::runEnded);
        form.PushButton2_Click();
        QVERIFY(ended.wait(20000));
        QVERIFY(busy);
        // Nothing the callback did changed the list.
        QCOMPARE(duringRun, QStringList{source});
        // Drag-over must refuse the data while a run is busy.
        QCOMPARE(effect, Qt::IgnoreAction);
        QVERIFY(t.dialogs.shown.isEmpty());
        QCOMPARE(entries(form), QStringList{source});
    }

    void helpShowsItsHintAndChangesNothing() {
        TestServices t;
        Form1 form(*t.services);
        form.AppendEntry(QStringLiteral("/a.pcx"));
        form.PushButton5_Click();
        QCOMPARE(t.dialogs.messages(),
                 QStringList{QStringLiteral(
                     "Some PCX files do not reduce as well as others: results may vary.")});
        QCOMPARE(t.dialogs.shown[0].buttons, Dialogs::Buttons::Ok);
        QCOMPARE(t.dialogs.shown[0].icon, Dialogs::Icon::None);
        QCOMPARE(t.dialogs.shown[0].title, Constants::kAppTitle);
        // The help button only shows its hint; the single entry is still there.
        QCOMPARE(form.EntryCount(), 1);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test. The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FileListTest)
#include "FileListTest.moc"
