// The batch run's course: sources found, converted by ReductionRun, saved by RunSave in list order
// as they end, reported as they are saved.
#include "batch/BatchRun.h"

#include "batch/BatchReport.h"
#include "batch/DroppedSources.h"
#include "conversion/ConverterCommand.h"
#include "conversion/CoreShare.h"
#include "conversion/GivenPalette.h"
#include "conversion/ReductionRun.h"
#include "results/RunSave.h"
#include "shell/CommandLine.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"
#include "shell/Platform.h"
#include "shell/RandomSource.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Batch {

namespace {

/// A step that fails inside the run says so on the standard error, in one line.
class StandardErrorReporter final : public ErrorReporter {
public:
    explicit StandardErrorReporter(std::FILE* err) : m_err(err) {}
    void showApplicationError(const QString& message) override {
        const QString firstLine =
            message.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
        std::fprintf(m_err, "vantorel: %s\n", firstLine.toLocal8Bit().constData());
    }

private:
    std::FILE* m_err;
};

void complain(std::FILE* err, const QString& text) {
    std::fprintf(err, "vantorel: %s\n", text.toLocal8Bit().constData());
}

bool isFinal(Conversion::FileState state) {
    return state == Conversion::FileState::Reduced || state == Conversion::FileState::Failed ||
           state == Conversion::FileState::Stopped || state == Conversion::FileState::TooLarge;
}

/// Saves and reports the run's records in list order as soon as each, and all before it, ended.
/// The copies are saved on a thread of their own, so the run's thread is free to start the next
/// converters meanwhile; the reports come back to the run's thread, in order.
class InOrderSaver {
public:
    InOrderSaver(const Conversion::ReductionRun& run, const QString& outputFolder,
                 const Results::SaveOptions& options, BatchReport& report)
        : m_table(run.table()), m_save(m_table, outputFolder, options), m_report(report) {
        // Nothing looks at a scratch file again once its copy is saved.
        m_save.setMovesScratchFiles(true);
        // Direct: the save emits these on the saving thread, and take() reads them right after.
        QObject::connect(
            &m_save, &Results::RunSave::copyEnded, &m_save,
            [this](int, const QString& destination, const QString& failure) {
                m_destination = destination;
                m_failure = failure;
            },
            Qt::DirectConnection);
        QObject::connect(
            &m_save, &Results::RunSave::ended, &m_save,
            [this](const QString& failure) { m_flushFailure = failure; }, Qt::DirectConnection);
        m_saving = std::thread([this] { saveInTurn(); });
    }
    ~InOrderSaver() { waitForSaves(); }
    InOrderSaver(const InOrderSaver&) = delete;
    InOrderSaver& operator=(const InOrderSaver&) = delete;

    /// Hands the records that have ended, in list order, to the saving thread.
    void takeEnded() {
        int ended = m_handedOver;
        while (ended < m_table->size() && isFinal(m_table->at(ended).state)) {
            ++ended;
        }
        if (ended > m_handedOver) {
            // The records' final states reach the saving thread through the lock.
            const std::lock_guard lock(m_mutex);
            m_ended = m_handedOver = ended;
            m_wake.notify_one();
        }
    }
    /// Saves and reports every record handed over.
    void waitForSaves() {
        if (m_saving.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_closing = true;
                m_wake.notify_one();
            }
            m_saving.join();
        }
        reportSaved();
    }
    /// The last flush, once every save is over; "" when every copy is durable.
    QString finish() {
        waitForSaves();
        m_save.finish();
        return m_flushFailure;
    }

private:
    void saveInTurn() {
        for (int record = 0;;) {
            int ended = 0;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_ended > record || m_closing; });
                ended = m_ended;
            }
            if (record == ended) {
                return;
            }
            for (; record < ended; ++record) {
                SourceResult result = take(record);
                const std::lock_guard lock(m_mutex);
                m_saved.push_back(std::move(result));
                if (!m_reportAsked) {
                    m_reportAsked = true;
                    QMetaObject::invokeMethod(
                        &m_reportsHere, [this] { reportSaved(); }, Qt::QueuedConnection);
                }
            }
        }
    }

    void reportSaved() {
        std::vector<SourceResult> saved;
        {
            const std::lock_guard lock(m_mutex);
            saved.swap(m_saved);
            m_reportAsked = false;
        }
        for (const SourceResult& result : saved) {
            m_report.source(result);
        }
    }

    SourceResult take(int record) {
        const Conversion::RunRecord& entry = m_table->at(record);
        SourceResult result;
        result.source = entry.source;
        result.bytesBefore = entry.sizeBefore;
        result.reason = entry.failureReason;
        switch (entry.state) {
        case Conversion::FileState::Reduced:
            try {
                m_save.saveRecord(record);
            } catch (const std::exception& e) {
                m_destination.clear();
                m_failure = QString::fromUtf8(e.what());
            }
            result.output = m_destination;
            result.bytesAfter = entry.sizeAfter;
            result.outcome = m_failure.isEmpty() ? Outcome::Reduced : Outcome::NotSaved;
            result.reason = m_failure;
            break;
        case Conversion::FileState::Stopped:
            result.outcome = Outcome::Stopped;
            break;
        case Conversion::FileState::TooLarge:
            result.outcome = Outcome::TooLarge;
            break;
        default:
            result.outcome = Outcome::Failed;
            break;
        }
        return result;
    }

    std::shared_ptr<const Conversion::RunTable> m_table;
    Results::RunSave m_save;
    BatchReport& m_report;
    /// Records before this one have been handed to the saving thread (the run's thread alone).
    int m_handedOver = 0;
    // The saving thread alone, until it is joined.
    QString m_destination;
    QString m_failure;
    QString m_flushFailure;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Under m_mutex.
    int m_ended = 0;
    bool m_closing = false;
    std::vector<SourceResult> m_saved;
    bool m_reportAsked = false;
    /// Lives on the run's thread, where the reports are written; gone before the thread is.
    QObject m_reportsHere;
    std::thread m_saving;
};

/// Why the given palette cannot be used, before any file is reduced; "" when it can.
QString paletteProblem(const Conversion::GivenPalette& palette) {
    const Conversion::PaletteSummary summary = Conversion::readPaletteSummary(palette.file);
    QString why = summary.error;
    if (why.isEmpty() && palette.transparent >= summary.entries) {
        why = QStringLiteral("--transparent %1 is not one of its %2 entries")
                  .arg(palette.transparent)
                  .arg(summary.entries);
    } else if (why.isEmpty() && palette.key && palette.transparent < 0 && summary.transparent < 0) {
        why = QStringLiteral("--key needs a transparent index: --transparent I, or a colour "
                             "table that names one");
    }
    return why.isEmpty() ? QString() : QStringLiteral("palette %1: %2").arg(palette.file, why);
}

int dryRun(const DroppedSources& found, const QString& outputFolder,
           const Results::SaveOptions& options, BatchReport& report) {
    const QStringList& sources = found.files;
    const auto table = std::make_shared<Conversion::RunTable>(sources, found.bases);
    const Results::RunSave save(table, outputFolder, options);
    for (int record = 0; record < table->size(); ++record) {
        report.planned(sources.at(record), save.destination(record));
    }
    report.summary(kAllSaved);
    return kAllSaved;
}

} // namespace

int RunBatch(const ReduceOptions& options, const BatchEnvironment& environment, int unnamable) {
    Conversion::ReductionChoice choice = options.choice;
    if (choice.palette.given()) {
        // Every converter gets the same file whatever folder it runs in.
        choice.palette.file = CommandLine::FullPath(choice.palette.file, environment.workingFolder);
        if (const QString problem = paletteProblem(choice.palette); !problem.isEmpty()) {
            complain(environment.err, problem);
            return kUsageError;
        }
    }
    QStringList fullPaths;
    for (const QString& path : options.paths) {
        fullPaths.append(CommandLine::FullPath(path, environment.workingFolder));
    }
    const DroppedSources found = FindDroppedSources(fullPaths);
    if (!found.missing.isEmpty()) {
        complain(environment.err,
                 QStringLiteral("no such file or folder: %1").arg(found.missing.first()));
        return kUsageError;
    }
    unnamable += found.unnamable;
    if (unnamable > 0) {
        complain(environment.err, QStringLiteral("%1 files or folders were left out: their names "
                                                 "are not valid UTF-8 text")
                                      .arg(unnamable));
    }
    const QString outputFolder = QDir::toNativeSeparators(
        CommandLine::FullPath(options.outputFolder, environment.workingFolder));
    ProgressLine progress(environment.err, environment.errIsTerminal);
    BatchReport report(environment.out, options.json, &progress);
    if (options.dryRun) {
        return dryRun(found, outputFolder, options.save, report);
    }
    if (!QFileInfo(outputFolder).isDir() && !QDir().mkpath(outputFolder)) {
        complain(environment.err,
                 QStringLiteral("the output folder %1 cannot be made").arg(outputFolder));
        return kUsageError;
    }
    if (environment.scratchFolder.isEmpty()) {
        // Copies never go loose into a shared folder: without a private one nothing runs.
        complain(environment.err, QStringLiteral("no private folder for scratch files could be "
                                                 "made (%1), so nothing was reduced")
                                      .arg(environment.scratchProblem));
        return kSomeNotSaved;
    }

    TimeOfDayRandom random;
    StandardErrorReporter reporter(environment.err);
    const auto run = std::make_shared<Conversion::ReductionRun>(random, &reporter, QString());
    InOrderSaver saver(*run, outputFolder, options.save, report);
    QEventLoop loop;
    QObject::connect(run.get(), &Conversion::ReductionRun::progressed, &loop,
                     [&progress](int done, int total) { progress.show(done, total); });
    // Queued: a file's end starts the next converter first.
    QObject::connect(
        run.get(), &Conversion::ReductionRun::recordChanged, &loop, [&saver] { saver.takeEnded(); },
        Qt::QueuedConnection);
    QObject::connect(run.get(), &Conversion::ReductionRun::ended, &loop, [&loop] { loop.quit(); });
    bool interrupted = false;
    const Platform::QuitSignals quitSignals([&] {
        interrupted = true;
        run->stop();
    });

    Conversion::RunSettings settings;
    settings.converter = Conversion::converterPath(environment.applicationFolder);
    settings.scratchFolder = environment.scratchFolder;
    settings.choice = choice;
    settings.cores = environment.cores;
    settings.atOnce = Conversion::filesAtOnce(
        options.filesAtOnce > 0 ? QString::number(options.filesAtOnce) : QString(),
        environment.cores);
    run->start(found.files, settings, found.bases);
    if (run->isRunning()) {
        loop.exec();
    }
    saver.takeEnded();
    saver.waitForSaves();
    progress.finish();
    const QString unflushed = saver.finish();
    if (!unflushed.isEmpty()) {
        complain(environment.err, unflushed);
    }
    const int exitCode = interrupted ? kInterrupted
                         : report.allSaved() && unnamable == 0 && unflushed.isEmpty()
                             ? kAllSaved
                             : kSomeNotSaved;
    report.summary(exitCode);
    return exitCode;
}

} // namespace Batch
