// What a batch run writes: results on the standard output (one JSON object per source and a
// summary with --json; otherwise one line per file that has no copy and a summary line), and the
// count on the standard error, where it never mixes with the results.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace Batch {

/// How one source ended: its copy saved, the converter failed, the run was stopped before it was
/// done, its copy could not be saved, or no copy fitted within --max-bytes.
enum class Outcome { Reduced, Failed, Stopped, NotSaved, TooLarge };

struct SourceResult {
    QString source;
    /// The saved copy; "" when there is none.
    QString output;
    qint64 bytesBefore = 0;
    /// The copy's size; meaningful for Reduced only.
    qint64 bytesAfter = 0;
    Outcome outcome = Outcome::Failed;
    /// Why there is no copy; "" for Reduced.
    QString reason;
};

class ProgressLine;

class BatchReport {
public:
    /// progress: the count on the terminal, taken away while a result is written, so the two
    /// never share a line where both streams go to one terminal; may be null.
    BatchReport(std::FILE* out, bool json, ProgressLine* progress = nullptr)
        : m_out(out), m_json(json), m_progress(progress) {}

    /// One source has ended.
    void source(const SourceResult& result);
    /// A dry run: source would be saved as output.
    void planned(const QString& source, const QString& output);
    /// The closing summary, with the run's exit code.
    void summary(int exitCode);

    /// True when every source so far has its copy.
    [[nodiscard]] bool allSaved() const { return m_saved == m_files; }

private:
    void write(const QByteArray& line);

    std::FILE* m_out;
    bool m_json;
    ProgressLine* m_progress;
    int m_files = 0;
    int m_saved = 0;
    int m_failed = 0;
    int m_stopped = 0;
    int m_notSaved = 0;
    int m_tooLarge = 0;
    qint64 m_bytesBefore = 0;
    qint64 m_bytesAfter = 0;
};

/// "K of N files" on the standard error: rewritten in place on a terminal, one line per change
/// elsewhere (a log, a pipe).
class ProgressLine {
public:
    ProgressLine(std::FILE* err, bool terminal) : m_err(err), m_terminal(terminal) {}
    void show(int done, int total);
    /// Ends the rewritten line, so what follows starts on a line of its own.
    void finish();
    /// Takes the rewritten line off the terminal until the next restore().
    void clear();
    void restore();

private:
    void draw();

    std::FILE* m_err;
    bool m_terminal;
    bool m_open = false;
    int m_done = 0;
    int m_total = 0;
};

} // namespace Batch
