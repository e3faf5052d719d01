// Drives the real main window through one run over a list of files: "Start Reducing" until the
// results window is shown, then "Save Results" into a folder. Every reduced copy is first checked
// byte for byte against the converter's own output for the same file (made beforehand, one
// converter at a time), so a fast wrong run cannot count. Prints "key value" lines for run.sh.
#include "conversion/RunTable.h"
#include "results/Form2.h"
#include "shell/AppServices.h"
#include "shell/Dialogs.h"
#include "shell/Form1.h"
#include "shell/RandomSource.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

class BenchDialogs final : public Dialogs {
public:
    QStringList shown;
    Answer messageBox(QWidget*, const QString& text, const QString&, Icon, Buttons) override {
        shown.append(text);
        return Answer::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QStringList openFiles(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString browseForFolder(QWidget*, const QString&) override { return {}; }
    void openAddress(const QString&) override {}
    bool showOptions(OptionsWindow&) override { return false; }
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// The largest gap between the ticks of a 5 ms timer: how long the window's thread was busy
/// at a stretch, so how long an input event could have waited.
class GapWatch {
public:
    GapWatch() {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_largest = std::max(m_largest, m_sinceLast.restart()); });
    }
    void start() {
        m_sinceLast.start();
        m_timer.start(5);
    }
    qint64 stop() {
        m_timer.stop();
        return m_largest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_largest = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: run_bench APP-FOLDER LIST COLOUR-INDEX WORK-FOLDER OUT\n"
                             "LIST: lines of SOURCE<TAB>REFERENCE (the converter's own output, "
                             "absent when it failed)\n");
        return 2;
    }
    const QString appFolder = args[1];
    const int colourIndex = args[3].toInt();
    QDir work(args[4]);
    const QString out = args[5];
    QStringList sources;
    QStringList references;
    QFile list(args[2]);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[2]));
        return 2;
    }
    QTextStream lines(&list);
    while (!lines.atEnd()) {
        const QStringList pair = lines.readLine().split(QLatin1Char('\t'));
        if (pair.size() == 2) {
            sources.append(pair[0]);
            references.append(pair[1]);
        }
    }

    work.mkpath(QStringLiteral("temp"));
    Settings settings(work.filePath(QStringLiteral("settings.ini")));
    settings.WriteSetting(QStringLiteral("Output Folder"), out);
    BenchDialogs dialogs;
    TimeOfDayRandom random;
    AppServices services{dialogs, settings, random, appFolder,
                         work.filePath(QStringLiteral("temp"))};
    Form1 form(services);
    form.Form_Load();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the main window did not appear\n");
        return 1;
    }
    for (const QString& source : sources) {
        form.AppendEntry(source);
    }
    form.Combo1->setCurrentIndex(colourIndex);
    QTest::qWait(200);

    // The moment the last file ended: the bar reaches 100 only then.
    QElapsedTimer clock;
    qint64 lastFileMs = -1;
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        if (value == 100) {
            lastFileMs = clock.elapsed();
        }
    });
    // The same watch over two idle seconds first: what the machine alone costs the thread.
    GapWatch idleGaps;
    idleGaps.start();
    QTest::qWait(2000);
    const qint64 idleGap = idleGaps.stop();
    GapWatch gaps;
    // A user scrolling the list meanwhile: the window must keep up.
    QTimer scrolling;
    QObject::connect(&scrolling, &QTimer::timeout, [&form] {
        QScrollBar* bar = form.ListView1->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 3);
    });
    scrolling.start(50);
    QSignalSpy ended(&form, &Form1::runEnded);
    // Until the last file's row is in; showing the results is timed apart.
    qint64 largestGap = 0;
    QObject::connect(&form, &Form1::runEnded, [&] { largestGap = gaps.stop(); });
    Form2& results = form.form2();
    const double peakBefore = peakMiB();
    gaps.start();
    clock.start();
    form.PushButton2->click();
    if (!ended.wait(3600 * 1000) || !QTest::qWaitForWindowExposed(&results)) {
        std::fprintf(stderr, "the run did not end\n");
        return 1;
    }
    QApplication::processEvents(); // the first paint of the rows
    const qint64 shownMs = clock.elapsed();
    scrolling.stop();

    const Conversion::RunTable& run = results.runTable();
    int reduced = 0;
    int mismatches = 0;
    for (int i = 0; i < run.size(); ++i) {
        const Conversion::RunRecord& entry = run.at(i);
        const bool expected = QFileInfo::exists(references[i]);
        const bool isReduced = entry.state == Conversion::FileState::Reduced;
        reduced += isReduced ? 1 : 0;
        if (expected != isReduced ||
            (isReduced && readAll(entry.scratchPath) != readAll(references[i]))) {
            if (++mismatches <= 5) {
                std::fprintf(stderr, "differs from the converter alone: %s\n",
                             qPrintable(entry.source));
            }
        }
    }

    QDir().mkpath(out);
    QElapsedTimer saving;
    saving.start();
    results.PushButton6_Click();
    const qint64 saveMs = saving.elapsed();
    const qint64 saved = QDir(out).entryList(QDir::Files).size();

    std::printf("files %lld\nreduced %d\nmismatches %d\n", static_cast<long long>(run.size()),
                reduced, mismatches);
    std::printf("run_s %.3f\nlast_file_to_results_ms %lld\nlargest_event_gap_ms %lld\n"
                "idle_event_gap_ms %lld\n",
                static_cast<double>(shownMs) / 1000.0, static_cast<long long>(shownMs - lastFileMs),
                static_cast<long long>(largestGap), static_cast<long long>(idleGap));
    std::printf("peak_mib %.1f\npeak_before_run_mib %.1f\n", peakMiB(), peakBefore);
    std::printf("save_s %.3f\nsaved %lld\nboxes %lld\n", static_cast<double>(saveMs) / 1000.0,
                static_cast<long long>(saved), static_cast<long long>(dialogs.shown.size()));
    results.PushButton8_Click(); // deletes the scratch files
    return mismatches == 0 ? 0 : 1;
}
