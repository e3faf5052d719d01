// Converters side by side on Qt's process signals.
#include "conversion/ConverterProcesses.h"

#include "conversion/Shell32.h"
#include "shell/Platform.h"

#include <QObject>
#include <QProcess>
#include <QTimer>
#include <algorithm>

namespace Conversion {

namespace {
// A killed process is normally gone within milliseconds; one stuck in the kernel does not hold
// up the program's end for longer than this.
constexpr int kAbandonWaitMs = 5000;
} // namespace

struct ConverterProcesses::Job {
    int key = 0;
    QProcess process;
    QTimer deadline;
    QByteArray errorOutput;
    /// Set when this side ended the process (kTimedOut, kStopped) or it never started.
    qint32 forcedResult = 0;
    bool ended = false;

    void keepErrorOutput() {
        const QByteArray chunk = process.readAllStandardError();
        errorOutput.append(chunk.left(Shell32::kErrorOutputKept - errorOutput.size()));
    }
};

ConverterProcesses::ConverterProcesses(std::chrono::milliseconds timeout, Ended onEnded)
    : m_timeout(timeout), m_onEnded(std::move(onEnded)), m_context(std::make_unique<QObject>()) {}

ConverterProcesses::~ConverterProcesses() {
    abandonAll();
}

void ConverterProcesses::start(int key, const QString& commandLine) {
    auto owned = std::make_unique<Job>();
    Job* job = owned.get();
    job->key = key;
    m_jobs.push_back(std::move(owned));

    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        job->forcedResult = Shell32::kStartFailureBase + Shell32::kFileNotFound;
        report(job);
        return;
    }
    const QString program = arguments.takeFirst();
    QProcess& process = job->process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    Shell32::ApplyWindowStyle(process, 0);
    // The run ends its converters itself (a stop, a time-out, the program's end).
    Platform::ownProcessGroup(process);

    // A process that prints without end can neither block on a full pipe nor fill the memory.
    QObject::connect(&process, &QProcess::readyReadStandardError, m_context.get(),
                     [job] { job->keepErrorOutput(); });
    QObject::connect(&process, &QProcess::finished, m_context.get(), [this, job] {
        job->keepErrorOutput();
        report(job);
    });
    QObject::connect(&process, &QProcess::errorOccurred, m_context.get(),
                     [this, job, program](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             job->forcedResult =
                                 Shell32::kStartFailureBase + Shell32::StartFailureNumber(program);
                             report(job);
                         }
                     });
    job->deadline.setSingleShot(true);
    QObject::connect(&job->deadline, &QTimer::timeout, m_context.get(), [job] {
        job->forcedResult = Shell32::kTimedOut;
        job->process.kill();
    });
    job->deadline.start(m_timeout);
    process.start();
}

void ConverterProcesses::report(Job* job) {
    if (job->ended) {
        return;
    }
    job->ended = true;
    job->deadline.stop();
    // Reported from the event loop, so a caller that starts the next file from its handler is
    // never inside start() or a process's own signal.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, job] {
            const auto found = std::find_if(m_jobs.begin(), m_jobs.end(),
                                            [job](const auto& j) { return j.get() == job; });
            if (found == m_jobs.end()) {
                return;
            }
            std::unique_ptr<Job> done = std::move(*found);
            m_jobs.erase(found);
            // A crashed process's exit code is the number of the signal that ended it.
            const bool bySignal = done->process.exitStatus() == QProcess::CrashExit;
            const qint32 result = done->forcedResult != 0 ? done->forcedResult
                                  : bySignal
                                      ? Shell32::kEndedBySignalBase + done->process.exitCode()
                                      : done->process.exitCode();
            m_onEnded(done->key, result, done->errorOutput);
        },
        Qt::QueuedConnection);
}

void ConverterProcesses::stopAll() {
    for (const auto& job : m_jobs) {
        if (!job->ended && job->process.state() != QProcess::NotRunning) {
            job->forcedResult = Shell32::kStopped;
            job->process.kill();
        }
    }
}

QList<int> ConverterProcesses::abandonAll() {
    QList<int> keys;
    // Disconnects every report and signal handler first: nothing is reported any more.
    m_context = std::make_unique<QObject>();
    for (const auto& job : m_jobs) {
        job->deadline.stop();
        if (job->ended) {
            continue; // ended by itself; only its report was still to come
        }
        keys.append(job->key);
        if (job->process.state() != QProcess::NotRunning) {
            job->process.kill();
            // Only once the process has gone can nothing more appear in what it was writing.
            job->process.waitForFinished(kAbandonWaitMs);
        }
    }
    m_jobs.clear();
    return keys;
}

} // namespace Conversion
