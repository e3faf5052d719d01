// One run of the converter over a list of files, without any window: the run's table, its
// converters, its scratch folder, the count and the stop. The main window and the command line
// start it and show what it reports; neither reaches into its course.
#pragma once

#include "conversion/ConverterProcesses.h"
#include "conversion/ReductionChoice.h"
#include "conversion/RunTable.h"
#include "conversion/Shell32.h"
#include "shell/GuardedHandler.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class RandomSource;

namespace Conversion {

/// What a run takes from the face that starts it.
struct RunSettings {
    /// The converter program.
    QString converter;
    /// The private folder the scratch files go into; a run never starts without one.
    QString scratchFolder;
    ReductionChoice choice;
    /// Converters at once.
    int atOnce = 1;
    /// Cores the run may keep busy: converters at once times threads each stay within them.
    int cores = 1;
    /// How long one conversion may take before it is stopped and counts as failed.
    std::chrono::milliseconds timeout = Shell32::kConverterTimeout;
};

/// Made with std::make_shared: a step's error box lets events in, and the run keeps itself alive
/// through them.
class ReductionRun : public QObject, public std::enable_shared_from_this<ReductionRun> {
    Q_OBJECT

public:
    /// Failed steps go to reporter (none: silently) under location, with the step numbers the
    /// window's run has always shown.
    ReductionRun(RandomSource& random, ErrorReporter* reporter, const QString& location);
    ~ReductionRun() override;

    /// The run's records, one per source in list order; filled by start(). The same table for
    /// the run's whole life, so a view may hold it from before the start.
    [[nodiscard]] std::shared_ptr<const RunTable> table() const { return m_table; }

    /// Converts every source; files start in list order while converters are free, end in any
    /// order, and each end is taken up from the event loop: this call never waits for one.
    /// bases: the folder each source was added below ("" or none: added on its own).
    void start(const QStringList& sources, const RunSettings& settings,
               const QStringList& bases = {});
    /// Ends every running converter at once and starts no further file; the run then ends with
    /// the files that did not finish as Stopped.
    void stop();
    /// The program is ending: kills the converters, waits for them, removes what they were
    /// writing and reports nothing more.
    void abandon();

    [[nodiscard]] bool isRunning() const { return m_started && !m_ended; }
    [[nodiscard]] bool isStopping() const { return m_stopping; }
    /// Records that have reached an end.
    [[nodiscard]] int finished() const { return m_finished; }

signals:
    /// Record's row has something new to show (its size, its end).
    void recordChanged(int record);
    /// done of total files have reached an end.
    void progressed(int done, int total);
    /// Every record holds its final state.
    void ended();

private:
    void startNextFiles();
    void startFile(int record);
    void fileEnded(int record, qint32 result, const QByteArray& errorOutput);
    void endRun();

    RandomSource& m_random;
    GuardedHandler m_handler;
    RunSettings m_settings;
    std::shared_ptr<RunTable> m_table = std::make_shared<RunTable>();
    std::unique_ptr<ConverterProcesses> m_processes;
    /// The next record to start; records start in list order.
    int m_next = 0;
    int m_finished = 0;
    bool m_started = false;
    bool m_stopping = false;
    bool m_ended = false;
};

} // namespace Conversion
