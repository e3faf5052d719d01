// Form1's file list and every way of filling it: the file dialog, the folder search, drag and
// drop and the sample files.
#include "shell/Form1.h"

#include "filelist/AddFolder.h"
#include "filelist/DroppedFiles.h"
#include "filelist/ListDropFilter.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/DialogErrorReporter.h"
#include "shell/Dialogs.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"
#include "shell/Settings.h"

#include <QElapsedTimer>
#include <QShortcut>
#include <QTreeWidget>

namespace {

const QString kExtensionKey = QStringLiteral("Extension");

bool isTemporaryName(const QString& name) {
    return name.startsWith(QLatin1Char('~'));
}

// The folder list a search starts from: the chosen folder with one trailing separator, so that
// a root such as "/" or "D:\" does not come out doubled.
QStringList startingFolderList(const QString& folder) {
    return {Main::JoinPath(folder, QString())};
}

// Lets the window handle its events while a walk adds entries, at most every 50 ms: each time,
// the list lays out all its rows again, so doing it per folder would make a walk over a large
// tree take time quadratic in its number of files.
class PacedEvents {
public:
    PacedEvents() { m_sinceLast.start(); }
    void process() {
        if (m_sinceLast.elapsed() >= 50) {
            Main::ProcessEvents();
            m_sinceLast.restart();
        }
    }

private:
    QElapsedTimer m_sinceLast;
};

} // namespace

void Form1::setUpFileList() {
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSortingEnabled(false);
    // Every row is one line of text; telling the view so keeps a list of many thousand entries
    // fast to fill and to scroll.
    ListView1->setUniformRowHeights(true);
    new ListDropFilter(
        ListView1,
        [this](const QMimeData* dragged, Qt::DropAction& effect) {
            ListView1_OLEDragOver(dragged, effect);
        },
        [this](const QMimeData* dragged) { ListView1_OLEDragDrop(dragged); });
    auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), ListView1);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { ListView1_KeyDelete(); });
}

namespace {
// Where each entry came from, beside its text.
constexpr int kBaseRole = Qt::UserRole;
} // namespace

void Form1::AppendEntry(const QString& path, const QString& base) {
    // Entry i of the list, row i of the results and scratch file i must stay together while a
    // run reads them.
    if (IsRunBusy()) {
        return;
    }
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(0, path);
    if (!base.isEmpty()) {
        item->setData(0, kBaseRole, base);
    }
}

int Form1::EntryCount() const {
    return ListView1->topLevelItemCount();
}

QString Form1::EntryText(int oneBasedIndex) const {
    return ListView1->topLevelItem(oneBasedIndex - 1)->text(0);
}

QString Form1::EntryBase(int oneBasedIndex) const {
    return ListView1->topLevelItem(oneBasedIndex - 1)->data(0, kBaseRole).toString();
}

void Form1::ListView1_DblClick() {
    if (IsRunBusy()) {
        return;
    }
    GuardedHandler silent(nullptr, QString());
    silent.run([this] {
        const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
        if (selected.isEmpty()) {
            throw Failure(QStringLiteral("No entry is selected."));
        }
        delete ListView1->takeTopLevelItem(ListView1->indexOfTopLevelItem(selected.front()));
    });
}

void Form1::ListView1_KeyDelete() {
    const int before = EntryCount();
    ListView1_DblClick();
    // The entry that moved up into the gap is selected, so Delete can be pressed again.
    if (EntryCount() < before && ListView1->currentItem() != nullptr) {
        ListView1->currentItem()->setSelected(true);
    }
}

void Form1::PushButton6_Click() {
    if (IsRunBusy()) {
        return;
    }
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form1"),
                                                          QStringLiteral("PushButton6_Click")));
    handler.step(100, [this] { ListView1->clear(); });
}

void Form1::PushButton1_Click() {
    if (IsRunBusy()) {
        return;
    }
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form1"),
                                                          QStringLiteral("PushButton1_Click")));
    // The dialog interface takes the empty start name, the multi-select flags, the title and the
    // filter with each call, so steps 100 to 106 have nothing left to do here.
    const QString title = tr("Add File(s) - Hold Ctrl or Shift to select multiple files");
    const QString filter = tr("All PCX Files (*.pcx)");
    QStringList picked;
    handler.step(108, [&] { picked = m_services.dialogs.openFiles(this, title, filter); });
    if (picked.isEmpty()) {
        return;
    }
    if (picked.size() == 1) {
        handler.step(118, [&] { AppendEntry(picked.front()); });
        return;
    }
    for (const QString& pickedPath : picked) {
        QString path;
        handler.step(128, [&] { path = pickedPath; });
        handler.step(130, [&] { path = Main::RepairDoubledRoot(path); });
        handler.step(132, [&] { AppendEntry(path); });
    }
}

void Form1::PushButton3_Click() {
    if (IsRunBusy()) {
        return;
    }
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form1"),
                                                          QStringLiteral("PushButton3_Click")));
    const QString prompt = tr("Enter file extension to load:") + QStringLiteral("\r\r") +
                           tr("(* for all files, txt for all txt files, doc for all doc files, "
                              "etc.)");
    QString extension;
    handler.step(100, [&] {
        extension =
            m_services.dialogs.inputBox(this, prompt, Constants::kAppTitle, QStringLiteral("pcx"));
    });
    if (extension.isEmpty()) {
        return;
    }
    handler.step(104, [&] { m_services.settings.WriteSetting(kExtensionKey, extension); });
    QString folder;
    handler.step(106, [&] {
        folder = m_services.dialogs.browseForFolder(this, tr("Please select folder to add:"));
    });
    if (folder.isEmpty()) {
        return;
    }

    ++m_walksInProgress;
    handler.step(110, [this] { SetMousePointer(PointerSetting::kBusy); });
    QStringList folders;
    handler.step(112, [&] { folders = startingFolderList(folder); });
    handler.step(114, [&] { AddFolder::CollectSubfolders(folders, true); });
    const int unnamable = appendFolderFiles(folders, QStringLiteral("*.") + extension,
                                            AddFolder::BaseOf(folder), handler);
    // Searches nest while this one lets the window handle events; the first to end must not
    // take the hourglass away from the one still running.
    handler.step(132, [this] {
        if (--m_walksInProgress == 0) {
            SetMousePointer(PointerSetting::kDefault);
        }
    });
    reportUnnamable(unnamable);
}

int Form1::appendFolderFiles(const QStringList& folders, const QString& pattern,
                             const QString& base, GuardedHandler& handler) {
    PacedEvents events;
    int unnamable = 0;
    for (const QString& folderWithSeparator : folders) {
        // The window repaints and takes clicks while entries are added, too.
        events.process();
        if (m_ending) {
            return unnamable;
        }
        unnamable += AddFolder::CountUnnamableEntries(folderWithSeparator, pattern);
        QStringList names;
        // A folder that cannot be listed adds nothing: its names must not be joined to the
        // next folder's path.
        handler.step(120,
                     [&] { names = AddFolder::ListFolderFiles(folderWithSeparator, pattern); });
        for (const QString& name : names) {
            if (!isTemporaryName(name)) {
                handler.step(128, [&] {
                    AppendEntry(Main::RepairDoubledRoot(Main::JoinPath(folderWithSeparator, name)),
                                base);
                });
            }
        }
    }
    return unnamable;
}

void Form1::reportUnnamable(int count) {
    if (count == 0 || m_ending) {
        return;
    }
    const QString text =
        count == 1 ? tr("1 file or folder was not added: its name is not valid UTF-8 text.")
                   : tr("%1 files or folders were not added: their names are not valid UTF-8 "
                        "text.")
                         .arg(count);
    m_services.dialogs.messageBox(this, text, Constants::kAppTitle, Dialogs::Icon::Warning,
                                  Dialogs::Buttons::Ok);
}

void Form1::ListView1_OLEDragOver(const QMimeData* dragged, Qt::DropAction& effect) {
    if (IsRunBusy() || !DroppedFiles::HasLocalPaths(dragged)) {
        effect = Qt::IgnoreAction;
    }
}

void Form1::ListView1_OLEDragDrop(const QMimeData* dragged) {
    AppendDroppedPaths(DroppedFiles::LocalPaths(dragged));
}

void Form1::AppendDroppedPaths(const QStringList& dropped) {
    if (IsRunBusy()) {
        return;
    }
    // A folder that cannot be read adds nothing and the drop goes on: this handler has no error
    // box of its own, and nothing may escape from an event handler.
    GuardedHandler silent(nullptr, QString());
    ++m_dropsInProgress;
    int unnamable = 0;
    for (const QString& path : dropped) {
        if (m_ending) {
            break;
        }
        if (!AddFolder::IsWalkableFolder(path)) {
            silent.run([&] { AppendEntry(path); });
            continue;
        }
        QStringList folders = startingFolderList(path);
        silent.run([&] { AddFolder::CollectSubfolders(folders, true); });
        unnamable +=
            appendFolderFiles(folders, QStringLiteral("*.*"), AddFolder::BaseOf(path), silent);
    }
    --m_dropsInProgress;
    reportUnnamable(unnamable);
}

void Form1::AppendCommandLinePaths(const QStringList& paths, int unnamable) {
    QStringList present;
    QStringList missing;
    for (const QString& path : paths) {
        (Main::FileExists(path) ? present : missing).append(path);
    }
    AppendDroppedPaths(present);
    reportUnnamable(unnamable);
    if (missing.isEmpty() || m_ending) {
        return;
    }
    m_services.dialogs.messageBox(this,
                                  tr("These files or folders were not found and were not added:") +
                                      QStringLiteral("\n\n") + missing.join(QLatin1Char('\n')),
                                  Constants::kAppTitle, Dialogs::Icon::Warning,
                                  Dialogs::Buttons::Ok);
}

void Form1::PushButton4_Click() {
    if (IsRunBusy()) {
        return;
    }
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form1"),
                                                          QStringLiteral("PushButton4_Click")));
    const QString samples = Main::JoinPath(m_services.applicationFolder, QStringLiteral("Samples"));
    QStringList names;
    handler.step(100, [&] { names = AddFolder::ListFolderFiles(samples, QStringLiteral("*.*")); });
    for (const QString& name : names) {
        handler.step(104, [&] { AppendEntry(Main::JoinPath(samples, name)); });
    }
    Dialogs::Answer answer = Dialogs::Answer::No;
    handler.step(106, [&] {
        answer = m_services.dialogs.messageBox(
            this,
            tr("Would you like this software to open the folder where these sample files are "
               "stored (so that you can view them before working with them)?"),
            Constants::kAppTitle, Dialogs::Icon::None, Dialogs::Buttons::YesNo);
    });
    if (answer != Dialogs::Answer::Yes) {
        return;
    }
    handler.step(108, [&] { m_services.dialogs.openAddress(Main::JoinPath(samples, QString())); });
}

void Form1::PushButton5_Click() {
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form1"),
                                                          QStringLiteral("PushButton5_Click")));
    handler.step(100, [this] {
        m_services.dialogs.messageBox(
            this, tr("Some PCX files do not reduce as well as others: results may vary."),
            Constants::kAppTitle, Dialogs::Icon::None, Dialogs::Buttons::Ok);
    });
}
