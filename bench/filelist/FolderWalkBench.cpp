// Times "Add All PCX File(s) In Folder" with "*" on a generated tree of 100,000 files in 2,000
// folders, beside `find DIR -type f | wc -l` on the same tree, and reports peak memory and how
// often the list repainted during the walk.
#include "filelist/AddFolder.h"
#include "shell/AppServices.h"
#include "shell/Dialogs.h"
#include "shell/Form1.h"
#include "shell/RandomSource.h"
#include "shell/Settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTopFolders = 40;
constexpr int kFoldersPerTop = 49; // 40 + 40 * 49 = 2,000 folders below the root
constexpr int kFilesPerFolder = 50;
constexpr int kFolders = kTopFolders + kTopFolders * kFoldersPerTop;
// kFolders is 40 + 40 × 49 = 2,000 and kFiles is 2,000 × 50 = 100,000. main compares every count
// (find, the walk without the window, the list) against kFiles and exits with 1 on any difference.
constexpr int kFiles = kFolders * kFilesPerFolder;

// Answers the folder search with "*" and the generated tree; nothing else is asked.
class BenchDialogs final : public Dialogs {
public:
    explicit BenchDialogs(QString folder) : m_folder(std::move(folder)) {}
    // An unexpected message is reported on stderr and answered with Ok, so no modal box can stall
    // a timed walk.
    Answer messageBox(QWidget*, const QString& text, const QString&, Icon, Buttons) override {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return Answer::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return QStringLiteral("*");
    }
    QStringList openFiles(QWidget*, const QString&, const QString&) override { return {}; }
    // Every folder prompt gets the generated root, so the search always covers this tree.
    QString browseForFolder(QWidget*, const QString&) override { return m_folder; }
    void openAddress(const QString&) override {}

private:
    QString m_folder;
};

class FixedRandom final : public RandomSource {
public:
    // A constant draw makes every round draw the same value, so rounds differ only in timing.
    double draw() override { return 0.5; }
};

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    // Counts the Paint events reaching the watched object and hands every event on to the base
    // filter, which does not consume it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The marker sits beside the tree: the search takes hidden files too.
bool makeTree(const QString& root) {
    // When the marker exists the tree is reused as it stands, and generation is skipped entirely.
    const QString marker = root + QStringLiteral(".complete");
    if (QFile::exists(marker)) {
        return true;
    }
    // Whatever is already under root is removed first, so the tree holds exactly kFiles files.
    QDir(root).removeRecursively();
    for (int top = 0; top < kTopFolders; ++top) {
        const QString topPath = root + QStringLiteral("/top%1").arg(top);
        // Holds the top folder and its 49 subfolders, 50 folders in all; mkpath also creates
        // missing parents.
        QStringList folders = {topPath};
        for (int sub = 0; sub < kFoldersPerTop; ++sub) {
            folders.append(topPath + QStringLiteral("/sub%1").arg(sub));
        }
        for (const QString& folder : folders) {
            if (!QDir().mkpath(folder)) {
                return false;
            }
            for (int file = 0; file < kFilesPerFolder; ++file) {
                // Each file is only opened for writing and is closed at the end of the iteration,
                // so it is left empty; only its name matters to the walk.
                QFile out(folder + QStringLiteral("/picture%1.pcx").arg(file));
                if (!out.open(QIODevice::WriteOnly)) {
                    return false;
                }
            }
        }
    }
    // Written only after every folder and file was made. Any failure returns earlier without a
    // marker, so the next run rebuilds the tree.
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

// Peak resident memory of this process so far, in KiB (Linux only; 0 elsewhere).
long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // For a line such as "VmHWM:   123456 kB", mid(6) drops the tag and the first
            // space-separated field is 123456. A missing file or line gives 0.
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// Milliseconds and the count that `find DIR -type f | wc -l` reports; maxKiB gets find's own
// peak memory when /usr/bin/time is there.
double timeFind(const QString& root, long& count, long& maxKiB) {
    QProcess shell;
    const QString command = QStringLiteral("find '%1' -type f | wc -l").arg(root);
    QElapsedTimer clock;
    // The timing includes starting sh and the pipe to wc.
    clock.start();
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    shell.waitForFinished(-1);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    count = shell.readAllStandardOutput().trimmed().toLong();

    QProcess measured;
    // With -f %M, /usr/bin/time writes find's maximum resident size in KiB to stderr after
    // anything find wrote there, so the last line is taken. If the program is absent, stderr is
    // empty and the value becomes 0.
    measured.start(QStringLiteral("/usr/bin/time"),
                   {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("find"), root,
                    QStringLiteral("-type"), QStringLiteral("f")});
    measured.waitForFinished(-1);
    maxKiB = measured.readAllStandardError().trimmed().split('\n').last().toLong();
    return ms;
}

// The same walk without the window: how much of the search is the file system and how much
// the list.
double timeCoreWalk(const QString& root, long& files) {
    QElapsedTimer clock;
    clock.start();
    QStringList folders = {Main::JoinPath(QDir::toNativeSeparators(root), QString())};
    AddFolder::CollectSubfolders(folders, true, [] {});
    files = 0;
    for (const QString& folder : folders) {
        // The per-folder counts are summed; main checks the total against kFiles.
        files += AddFolder::ListFolderFiles(folder, QStringLiteral("*.*")).size();
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::tempPath() + QStringLiteral("/vantorel-walk-bench");
    // The number of rounds is at least 1 and defaults to 3; each figure reported is the best of
    // these rounds.
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    std::printf("tree: %s (%d folders below the root, %d files)\n", qPrintable(root), kFolders,
                kFiles);
    if (!makeTree(root)) {
        std::fprintf(stderr, "cannot make the tree under %s\n", qPrintable(root));
        return 1;
    }

    QTemporaryDir scratch;
    Settings settings(scratch.filePath(QStringLiteral("settings.ini")));
    BenchDialogs dialogs(QDir::toNativeSeparators(root));
    FixedRandom random;
    // Settings and both folders live in a temporary directory that is removed when scratch goes
    // out of scope.
    AppServices services{dialogs, settings, random, scratch.path(), scratch.path()};
    Form1 form(services);
    form.Form_Load();
    form.show();
    // Lets the window's first paints happen before the counter is installed.
    QApplication::processEvents();
    PaintCounter counter;
    // The filter is installed on the viewport, where the list's rows are painted.
    form.ListView1->viewport()->installEventFilter(&counter);

    long findCount = 0;
    long findKiB = 0;
    timeFind(root, findCount, findKiB); // warms the file system cache for both sides
    double bestFind = 1e300;
    double bestWalk = 1e300;
    double bestCore = 1e300;
    int paintsDuringWalk = 0;
    // Measured after the window is up and find has run once, so the difference reported at the end
    // covers the walks alone.
    const long baseKiB = peakResidentKiB();
    for (int round = 0; round < rounds; ++round) {
        bestFind = std::min(bestFind, timeFind(root, findCount, findKiB));

        long coreFiles = 0;
        bestCore = std::min(bestCore, timeCoreWalk(root, coreFiles));
        if (coreFiles != kFiles) {
            std::fprintf(stderr, "wrong count: walk %ld, expected %d\n", coreFiles, kFiles);
            return 1;
        }

        form.PushButton6_Click();
        // Events from this click are processed before the count is reset, so its paints are not
        // counted as part of the walk.
        QApplication::processEvents();
        counter.paints = 0;
        QElapsedTimer clock;
        clock.start();
        form.PushButton3_Click();
        // Only the click is timed, because it returns once the walk is done.
        const double walkMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // Only the last round's count survives the loop and is reported.
        paintsDuringWalk = counter.paints;
        // A timing of a wrong result is worth nothing.
        if (form.EntryCount() != kFiles || findCount != kFiles) {
            std::fprintf(stderr, "wrong count: list %d, find %ld, expected %d\n", form.EntryCount(),
                         findCount, kFiles);
            return 1;
        }
        bestWalk = std::min(bestWalk, walkMs);
    }
    const long peakKiB = peakResidentKiB();

    std::printf("find -type f | wc -l : %8.1f ms (best of %d), peak %ld KiB\n", bestFind, rounds,
                findKiB);
    std::printf("walk without the list: %8.1f ms (best of %d)\n", bestCore, rounds);
    std::printf("folder search \"*\"    : %8.1f ms (best of %d)\n", bestWalk, rounds);
    std::printf("ratio search / find  : %8.2f (target below 10)\n", bestWalk / bestFind);
    std::printf("list repaints during the last walk: %d\n", paintsDuringWalk);
    std::printf("peak memory: %ld KiB before the walks, %ld KiB after (+%ld KiB for %d entries)\n",
                baseKiB, peakKiB, peakKiB - baseKiB, kFiles);
    // Exits 0 only when the search is under ten times find (800 ms against 100 ms gives 8) and the
    // list repainted at least once during the last walk. Otherwise it exits with 2, which is kept
    // apart from 1 for a setup failure or a wrong count.
    return bestWalk / bestFind < 10.0 && paintsDuringWalk > 0 ? 0 : 2;
}
