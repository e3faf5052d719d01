// The run without any window: its records, its count, its stop and its time-out, with stand-in
// converters.
#include "conversion/ReductionRun.h"
#include "ConverterFixtures.h"
#include "conversion/ConverterCommand.h"
#include "conversion/RunTable.h"
#include "results/RunSave.h"
#include "shell/RandomSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace std::chrono_literals;
using Conversion::FileState;
// Registering FileState lets it be a QTest data column and be read back with QFETCH in the cap
// test.
Q_DECLARE_METATYPE(Conversion::FileState)
using ConverterFixtures::installScriptedConverter;
using ConverterFixtures::readFile;
using ConverterFixtures::writeFile;

namespace {

/// Scratch names vornek11111111, vornek22222222, ... one per file.
class NumberedNames final : public RandomSource {
public:
    // Integer division by 8 repeats one value for the eight draws of a name, and % 9 cycles the
    // digit. Adding 0.5 puts each value in the middle of a ninth. Draws 0–7 give 0.5 / 9 ≈ 0.056,
    // hence vornek11111111, and draws 8–15 give 1.5 / 9, hence vornek22222222.
    double draw() override { return ((m_draws++ / 8) % 9 + 0.5) / 9.0; }

private:
    int m_draws = 0;
};

struct Fixture {
    QTemporaryDir root;
    NumberedNames names;
    std::shared_ptr<Conversion::ReductionRun> run =
        std::make_shared<Conversion::ReductionRun>(names, nullptr, QString());
    Conversion::RunSettings settings;
    QStringList sources;
    QStringList counts;

    // Each fixture has its own root holding the scripted converter, the sources and the scratch
    // folder. Two files may run at once on two cores. Every progressed signal is recorded as "done
    // of total" text.
    Fixture() {
        QDir(root.path()).mkpath(QStringLiteral("temp"));
        settings.converter = Conversion::converterPath(root.path());
        settings.scratchFolder = root.filePath(QStringLiteral("temp"));
        settings.atOnce = 2;
        settings.cores = 2;
        QObject::connect(run.get(), &Conversion::ReductionRun::progressed, run.get(),
                         [this](int done, int total) {
                             counts.append(QStringLiteral("%1 of %2").arg(done).arg(total));
                         });
    }
    void converter(const QByteArray& body) { installScriptedConverter(root.path(), body); }
    void source(const QString& name, const QByteArray& bytes) {
        sources.append(writeFile(root.filePath(QStringLiteral("src/") + name), bytes));
    }
    // The spy exists before start, so an ended signal sent during start itself is still caught.
    // Otherwise the wait lasts up to 20 seconds.
    bool reduce() {
        QSignalSpy ended(run.get(), &Conversion::ReductionRun::ended);
        run->start(sources, settings);
        return !ended.isEmpty() || ended.wait(20000);
    }
    const Conversion::RunRecord& at(int i) const { return run->table()->at(i); }
    QList<FileState> states() const {
        QList<FileState> list;
        for (int i = 0; i < run->table()->size(); ++i) {
            list.append(at(i).state);
        }
        return list;
    }
    QString log(const char* name) const { return root.filePath(QString::fromLatin1(name)); }
};

} // namespace

class ReductionRunTest : public QObject {
    Q_OBJECT

private slots:
    void recordsFollowTheListWhenFilesFinishOutOfOrder() {
        Fixture f;
        const QString log = f.log("ends.log");
        // The first file takes longest: the other two end before it.
        f.converter(
            "case \"$7\" in *a.pcx) sleep 2;; esac; cp \"$7\" \"$6\"; echo \"${7##*/}\" >> '" +
            log.toUtf8() + "'");
        const QByteArray bytes[] = {QByteArray(3000, 'a'), QByteArray(2048, 'b'), "cc"};
        f.source(QStringLiteral("a.pcx"), bytes[0]);
        f.source(QStringLiteral("b.pcx"), bytes[1]);
        f.source(QStringLiteral("c.pcx"), bytes[2]);
        QVERIFY(f.reduce());

        // The log shows that c and b ended before a. The table's sources and records are still
        // expected in list order, each with its own bytes and size.
        QCOMPARE(QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("b.pcx"), QStringLiteral("c.pcx"),
                              QStringLiteral("a.pcx")}));
        QCOMPARE(f.run->table()->sources(), f.sources);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.at(i).state, FileState::Reduced);
            QCOMPARE(f.at(i).sizeAfter, bytes[i].size());
            QCOMPARE(readFile(f.at(i).scratchPath), bytes[i]);
        }
        // Progress starts at "0 of 3" before any file ends, then rises by one for each finished
        // file.
        QCOMPARE(f.counts, (QStringList{QStringLiteral("0 of 3"), QStringLiteral("1 of 3"),
                                        QStringLiteral("2 of 3"), QStringLiteral("3 of 3")}));
    }

    void stoppingKeepsWhatFinishedAndLeavesNothingOfTheRest() {
        Fixture f;
        const QString pids = f.log("pids");
        // For slow files, the script logs its process id, leaves a partial output and a hidden
        // ".part" file, then replaces itself with sleep. The logged id is then the process still
        // running when the stop comes.
        f.converter("case \"$7\" in *slow*) echo $$ >> '" + pids.toUtf8() +
                    "'; printf partial > \"$6\"; printf partial > \"${6%/*}/.${6##*/}.part\"; "
                    "exec sleep 30;; esac; cp \"$7\" \"$6\"");
        for (const char* name : {"a.pcx", "b.pcx", "slow1.pcx", "slow2.pcx", "e.pcx"}) {
            f.source(QString::fromLatin1(name), QByteArray(name));
        }
        QTimer whileBothSlowOnesRun;
        // Polling every 20 ms, the timer stops the run once both slow conversions have logged
        // their ids.
        QObject::connect(&whileBothSlowOnesRun, &QTimer::timeout, f.run.get(), [&] {
            if (readFile(pids).count('\n') == 2) {
                whileBothSlowOnesRun.stop();
                f.run->stop();
            }
        });
        whileBothSlowOnesRun.start(20ms);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(f.reduce());
        // A limit of 15 seconds, well under the 30-second sleeps, shows that stopping did not wait
        // for the converters to finish.
        QVERIFY(elapsed.elapsed() < 15000);

        QCOMPARE(f.states(),
                 (QList<FileState>{FileState::Reduced, FileState::Reduced, FileState::Stopped,
                                   FileState::Stopped, FileState::Stopped}));
        // The unstarted e.pcx still has its size recorded: the 5 bytes of "e.pcx".
        QCOMPARE(f.at(4).sizeBefore, 5);
        for (const QByteArray& pid : readFile(pids).split('\n')) {
            if (!pid.isEmpty()) {
                // A missing /proc entry for each logged id shows that the stopped converters were
                // ended, not left running.
                QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)),
                         pid.constData());
            }
        }
        const QStringList left =
            QDir(f.settings.scratchFolder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The partial outputs and hidden files of the stopped conversions are gone, and only the
        // two finished scratch files remain.
        QCOMPARE(left, (QStringList{QFileInfo(f.at(0).scratchPath).fileName(),
                                    QFileInfo(f.at(1).scratchPath).fileName()}));

        const QString out = f.root.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        Results::RunSave save(f.run->table(), out);
        QSignalSpy failures(&save, &Results::RunSave::copyEnded);
        save.saveAll();
        // Saving writes only the reduced rows, named with a "-reduced" suffix. Every copyEnded
        // report carries an empty third argument, so no row is reported as failing.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("a-reduced.pcx"), QStringLiteral("b-reduced.pcx")}));
        for (const QList<QVariant>& copy : std::as_const(failures)) {
            QCOMPARE(copy.at(2).toString(), QString());
        }
    }

    // Exit code 3 means "no copy within the cap" only when a cap was asked; the converter's line
    // is the row's reason, and the save passes over the row as it does a stopped one.
    void aFileThatFitsNoCapIsTooLargeAndPassedOverBySaving_data() {
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<FileState>("state");
        QTest::newRow("capped") << qint64{32768} << FileState::TooLarge;
        QTest::newRow("no cap") << qint64{0} << FileState::Failed;
    }
    void aFileThatFitsNoCapIsTooLargeAndPassedOverBySaving() {
        QFETCH(qint64, cap);
        QFETCH(FileState, state);
        Fixture f;
        f.settings.choice.maxBytes = cap;
        const QByteArray line = "nconvert: photo.pcx: does not fit in 32,768 bytes: smallest "
                                "34,406 bytes at 2 colours without dithering";
        // Exit code 3 together with a stderr line. With a cap the row is expected to become
        // TooLarge, and without one Failed. In both cases the stderr line becomes the row's
        // reason.
        f.converter("case \"$7\" in *photo*) echo '" + line +
                    "' >&2; exit 3;; esac; "
                    "cp \"$7\" \"$6\"");
        f.source(QStringLiteral("photo.pcx"), "p");
        f.source(QStringLiteral("logo.pcx"), "l");
        QVERIFY(f.reduce());
        QCOMPARE(f.states(), (QList<FileState>{state, FileState::Reduced}));
        QCOMPARE(f.at(0).failureReason, QString::fromUtf8(line));

        const QString out = f.root.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        Results::RunSave save(f.run->table(), out);
        QSignalSpy ends(&save, &Results::RunSave::copyEnded);
        save.saveAll();
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("logo-reduced.pcx")});
        // A failed row is reported as not saved; a too large one is passed over, as a stop is.
        QCOMPARE(ends.at(0).at(2).toString().isEmpty(), state == FileState::TooLarge);
        QCOMPARE(save.counts().written, 1);
    }

    void aTimeOutEndsOnlyItsOwnFile() {
        Fixture f;
        f.settings.timeout = 1500ms;
        // The stuck file leaves a partial output and sleeps far past the 1500 ms limit. The others
        // take 0.2 seconds, so they finish while the stuck one still holds one of the two slots.
        f.converter("case \"$7\" in *stuck*) printf partial > \"$6\"; exec sleep 30;; esac; "
                    "sleep 0.2; cp \"$7\" \"$6\"");
        f.source(QStringLiteral("stuck.pcx"), "s");
        f.source(QStringLiteral("b.pcx"), "bb");
        f.source(QStringLiteral("c.pcx"), "cc");
        QVERIFY(f.reduce());
        QCOMPARE(f.states(),
                 (QList<FileState>{FileState::Failed, FileState::Reduced, FileState::Reduced}));
        // The reason states the custom limit in milliseconds, and the stuck file's partial output
        // must be deleted. The last file still being reduced shows that the time-out ended only
        // the stuck conversion.
        QCOMPARE(f.at(0).failureReason, QStringLiteral("did not finish within 1500 ms"));
        QVERIFY(!QFileInfo::exists(f.at(0).scratchPath));
        QVERIFY(QFileInfo::exists(f.at(2).scratchPath));
    }
};

// Runs the slots without a GUI application object, yet with an event loop, which the signal spies
// and the timer need.
QTEST_GUILESS_MAIN(ReductionRunTest)
#include "ReductionRunTest.moc"
