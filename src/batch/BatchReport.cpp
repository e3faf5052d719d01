// The batch run's results and count.
#include "batch/BatchReport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Batch {

namespace {

// Gives the word used both in the JSON "state" field and at the start of a text line. NotSaved
// breaks out of the switch to the shared return, so it, and any value the switch does not name,
// reads "not saved".
QString stateName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Reduced:
        return QStringLiteral("reduced");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::Stopped:
        return QStringLiteral("stopped");
    case Outcome::TooLarge:
        return QStringLiteral("too large");
    case Outcome::NotSaved:
        break;
    }
    return QStringLiteral("not saved");
}

// Empty text becomes JSON null, so a reader tests "output" and "reason" against null rather than
// against "".
QJsonValue pathOrNull(const QString& path) {
    return path.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(path);
}

// The compact form keeps each object on one line, and the added newline makes the output one JSON
// object per line.
QByteArray jsonLine(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

// Every result and the summary pass through here. The count is erased first and redrawn after, so
// on a shared terminal the result gets a line of its own and the count reappears below it.
void BatchReport::write(const QByteArray& line) {
    if (m_progress != nullptr) {
        m_progress->clear();
    }
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), m_out);
    // A script reading the results as they come sees each one as its file ends.
    std::fflush(m_out);
    if (m_progress != nullptr) {
        m_progress->restore();
    }
}

// Every source adds to m_files and m_bytesBefore, but only Reduced adds to m_bytesAfter. Sources
// of 1000 and 500 bytes, the first reduced to 300 and the second failed, give "1500 bytes reduced
// to 300".
void BatchReport::source(const SourceResult& result) {
    ++m_files;
    m_bytesBefore += result.bytesBefore;
    switch (result.outcome) {
    case Outcome::Reduced:
        ++m_saved;
        m_bytesAfter += result.bytesAfter;
        break;
    case Outcome::Failed:
        ++m_failed;
        break;
    case Outcome::Stopped:
        ++m_stopped;
        break;
    case Outcome::NotSaved:
        ++m_notSaved;
        break;
    case Outcome::TooLarge:
        ++m_tooLarge;
        break;
    }
    // With --json every source gets a line. "output" and "bytes_after" are null unless the outcome
    // is Reduced.
    if (m_json) {
        const bool reduced = result.outcome == Outcome::Reduced;
        write(jsonLine({
            {QStringLiteral("source"), result.source},
            {QStringLiteral("output"), pathOrNull(reduced ? result.output : QString())},
            {QStringLiteral("bytes_before"), result.bytesBefore},
            {QStringLiteral("bytes_after"),
             reduced ? QJsonValue(result.bytesAfter) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("state"), stateName(result.outcome)},
            {QStringLiteral("reason"), pathOrNull(result.reason)},
        }));
    } else if (result.outcome != Outcome::Reduced) {
        // Without --json a Reduced source writes nothing; every other outcome writes "state:
        // source: reason".
        write(QStringLiteral("%1: %2: %3\n")
                  .arg(stateName(result.outcome), result.source, result.reason)
                  .toLocal8Bit());
    }
}

// A dry-run entry counts as a file but adds to none of the outcome counts, so those stay at zero
// in the summary.
void BatchReport::planned(const QString& source, const QString& output) {
    ++m_files;
    if (m_json) {
        write(jsonLine(
            {{QStringLiteral("source"), source}, {QStringLiteral("output"), pathOrNull(output)}}));
    } else {
        write((source + QLatin1Char('\t') + output + QLatin1Char('\n')).toLocal8Bit());
    }
}

// Only the summary object carries "summary": true, which tells it apart from the per-source lines.
void BatchReport::summary(int exitCode) {
    if (m_json) {
        write(jsonLine({
            {QStringLiteral("summary"), true},
            {QStringLiteral("files"), m_files},
            {QStringLiteral("reduced"), m_saved},
            {QStringLiteral("failed"), m_failed},
            {QStringLiteral("stopped"), m_stopped},
            {QStringLiteral("not_saved"), m_notSaved},
            {QStringLiteral("too_large"), m_tooLarge},
            {QStringLiteral("bytes_before"), m_bytesBefore},
            {QStringLiteral("bytes_after"), m_bytesAfter},
            {QStringLiteral("exit_code"), exitCode},
        }));
        return;
    }
    write(QStringLiteral("%1 files: %2 reduced, %3 failed, %4 stopped, %5 not saved, "
                         "%6 too large; %7 bytes reduced to %8\n")
              .arg(m_files)
              .arg(m_saved)
              .arg(m_failed)
              .arg(m_stopped)
              .arg(m_notSaved)
              .arg(m_tooLarge)
              .arg(m_bytesBefore)
              .arg(m_bytesAfter)
              .toLocal8Bit());
}

// The counts are kept so that restore() can redraw the same text after clear().
void ProgressLine::show(int done, int total) {
    m_done = done;
    m_total = total;
    draw();
}

// On a terminal, "\r" rewrites the same line and m_open records that a line is left unfinished.
// Elsewhere each count ends with a newline and m_open stays false, so clear(), restore() and
// finish() do nothing.
void ProgressLine::draw() {
    const QByteArray text = QStringLiteral("%1 of %2 files").arg(m_done).arg(m_total).toLocal8Bit();
    if (m_terminal) {
        std::fprintf(m_err, "\r%s", text.constData());
        m_open = true;
    } else {
        std::fprintf(m_err, "%s\n", text.constData());
    }
    std::fflush(m_err);
}

// Only an unfinished terminal line needs its newline. m_open is reset, so a second call writes
// nothing.
void ProgressLine::finish() {
    if (m_open) {
        std::fputc('\n', m_err);
        std::fflush(m_err);
        m_open = false;
    }
}

void ProgressLine::clear() {
    if (m_open) {
        // Back to the line's start and erase it (ANSI; every terminal emulator in use takes it).
        std::fputs("\r\033[K", m_err);
        std::fflush(m_err);
    }
}

// clear() leaves m_open set, so this redraws the last count shown. Before the first show() nothing
// is drawn.
void ProgressLine::restore() {
    if (m_open) {
        draw();
    }
}

} // namespace Batch
