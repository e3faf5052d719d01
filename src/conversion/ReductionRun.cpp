// The run's course. A failed step's error box lets events in, and with them other ends that come
// back here, so the state is read afresh on every pass and the object keeps itself alive while a
// step runs.
#include "conversion/ReductionRun.h"

#include "conversion/ConverterCommand.h"
#include "conversion/CoreShare.h"
#include "conversion/FailureReason.h"
#include "conversion/FileSize.h"
#include "conversion/ScratchFileCheck.h"
#include "conversion/ScratchName.h"
#include "conversion/Shell32.h"

#include <QCoreApplication>

namespace Conversion {

ReductionRun::ReductionRun(RandomSource& random, ErrorReporter* reporter, const QString& location)
    : m_random(random), m_handler(reporter, location) {}

ReductionRun::~ReductionRun() = default;

void ReductionRun::start(const QStringList& sources, const RunSettings& settings,
                         const QStringList& bases) {
    if (m_started) {
        return;
    }
    m_started = true;
    m_settings = settings;
    m_processes = std::make_unique<ConverterProcesses>(
        settings.timeout, [this](int record, qint32 result, const QByteArray& errorOutput) {
            fileEnded(record, result, errorOutput);
        });
    m_handler.step(108, [&] {
        *m_table = RunTable(sources, bases);
        // Converters at once times threads each stay within the cores.
        m_settings.choice.converterThreads =
            threadsEach(m_settings.cores, m_settings.atOnce, m_table->size());
    });
    emit progressed(0, m_table->size());
    startNextFiles();
}

void ReductionRun::stop() {
    if (!isRunning() || m_stopping) {
        return;
    }
    m_stopping = true;
    m_processes->stopAll();
    // The killed converters report their ends from the event loop; with none running the run
    // ends now.
    startNextFiles();
}

void ReductionRun::abandon() {
    if (!isRunning()) {
        return;
    }
    m_ended = true;
    for (const int record : m_processes->abandonAll()) {
        RunRecord& entry = m_table->at(record);
        removeStoppedConverterFiles(entry.scratchPath);
        entry.state = FileState::Stopped;
    }
}

void ReductionRun::startNextFiles() {
    const std::shared_ptr<ReductionRun> keep = shared_from_this();
    while (!m_ended && !m_stopping && m_processes->running() < m_settings.atOnce &&
           m_next < m_table->size()) {
        startFile(m_next++);
    }
    if (!m_ended && m_processes->running() == 0 && (m_stopping || m_next >= m_table->size())) {
        endRun();
    }
}

void ReductionRun::startFile(int record) {
    const std::shared_ptr<ReductionRun> keep = shared_from_this();
    RunRecord& entry = m_table->at(record);
    QString source;
    m_handler.step(114, [&] { source = entry.source; });
    m_handler.step(116, [&] { emit recordChanged(record); });
    m_handler.step(118, [&] {
        entry.sizeBefore = FileSize::FileSizeOf(source);
        emit recordChanged(record);
    });
    QString scratch;
    m_handler.step(124, [&] {
        // Names held by earlier entries of this run count as taken: their converter may have
        // failed and left no file, and a shared path would hand this entry's result to the
        // earlier one when saving. The draws are bounded so that a random source gone bad
        // cannot hang the run.
        scratch = freeScratchPath(m_settings.scratchFolder, source, m_random,
                                  m_table->takenScratchPaths());
        if (scratch.isEmpty()) {
            throw Failure(QCoreApplication::translate("Form1", "No free scratch file name in %1.")
                              .arg(m_settings.scratchFolder));
        }
    });
    m_handler.step(140, [&] { m_table->setScratchPath(record, scratch); });
    QString commandLine;
    m_handler.step(142, [&] {
        commandLine =
            converterCommandLine(m_settings.converter, m_settings.choice, scratch, source);
    });
    const bool started = m_handler.step(144, [&] {
        entry.state = FileState::Running;
        m_processes->start(record, commandLine);
    });
    if (!started) {
        // Every file that was begun must reach an end, or the run would wait for it for ever.
        QMetaObject::invokeMethod(
            this,
            [this, record] {
                fileEnded(record, Shell32::kStartFailureBase + Shell32::kFileNotFound, {});
            },
            Qt::QueuedConnection);
    }
}

void ReductionRun::fileEnded(int record, qint32 result, const QByteArray& errorOutput) {
    if (m_ended) {
        return;
    }
    const std::shared_ptr<ReductionRun> keep = shared_from_this();
    RunRecord& entry = m_table->at(record);

    const bool cutOff = result == Shell32::kTimedOut || result == Shell32::kStopped;
    bool reduced = true;
    m_handler.step(146, [&] {
        if (cutOff) {
            // A stopped converter's file, if any, may be cut short: it must not be saved.
            removeStoppedConverterFiles(entry.scratchPath);
            reduced = false;
        } else {
            // Only the converter's own result counts: it said it wrote the file, and the file
            // is a plain one of this user. Whatever else lies at the name is never taken.
            entry.scratchFile = result == 0 ? ownScratchFile(entry.scratchPath) : std::nullopt;
            reduced = entry.scratchFile.has_value();
        }
    });
    if (reduced) {
        m_handler.step(148, [&] {
            entry.sizeAfter = entry.scratchFile->size;
            entry.state = FileState::Reduced;
            emit recordChanged(record);
        });
    } else {
        m_handler.step(150, [&] {
            entry.state = result == Shell32::kStopped                ? FileState::Stopped
                          : endedTooLarge(m_settings.choice, result) ? FileState::TooLarge
                                                                     : FileState::Failed;
            // Kept with the record, so the user can see why without a second run.
            entry.failureReason = failureReason(result, errorOutput, m_settings.timeout);
            emit recordChanged(record);
        });
    }
    ++m_finished;
    m_handler.step(112, [&] { emit progressed(m_finished, m_table->size()); });
    m_handler.step(152, [] {});
    startNextFiles();
}

void ReductionRun::endRun() {
    m_ended = true;
    // A stop leaves files whose turn never came: they get their records all the same.
    for (int record = m_next; record < m_table->size(); ++record) {
        RunRecord& entry = m_table->at(record);
        m_handler.step(116, [&] { emit recordChanged(record); });
        m_handler.step(118, [&] {
            entry.sizeBefore = FileSize::FileSizeOf(entry.source);
            entry.state = FileState::Stopped;
            entry.failureReason = failureReason(Shell32::kStopped, {}, {});
            emit recordChanged(record);
        });
    }
    emit ended();
}

} // namespace Conversion
