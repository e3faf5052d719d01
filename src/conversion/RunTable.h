// One record per listed source of a run: what the run reads, what it measured and how each file
// ended. The run writes it; the results window's rows, saving, closing and the comparison window
// read it, so nothing has to pair rows of different widgets by their position.
#pragma once

#include "conversion/ScratchFileCheck.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace Conversion {

/// TooLarge: the converter found no copy within the run's byte cap and wrote none.
enum class FileState { Waiting, Running, Reduced, Failed, Stopped, TooLarge };

struct RunRecord {
    /// The source's full path, as the main list held it when the run started.
    QString source;
    /// The parent of the folder the source was added with, whose tree a save can keep; "" for a
    /// source added on its own.
    QString base;
    qint64 sizeBefore = 0;
    /// The scratch file the converter writes; "" until the file's turn has come.
    QString scratchPath;
    /// The converter's result as the run found it, once its converter ended well: only this
    /// very file is ever counted, shown or saved as the copy.
    std::optional<ScratchFile> scratchFile;
    qint64 sizeAfter = 0;
    /// Why a failed, stopped or too large file has no copy (the converter's one line, a
    /// time-out, ...).
    QString failureReason;
    FileState state = FileState::Waiting;
};

class RunTable {
public:
    RunTable() = default;
    /// One waiting record per source, in the given order; bases, where given, pair with them.
    explicit RunTable(const QStringList& sources, const QStringList& bases = {});

    /// Adds a waiting record for source, added with base, at the end; returns its number.
    int append(const QString& source, const QString& base = QString());

    [[nodiscard]] int size() const { return static_cast<int>(m_records.size()); }
    /// Record i, counted from 0 in list order.
    [[nodiscard]] const RunRecord& at(int i) const;
    [[nodiscard]] RunRecord& at(int i);

    /// Gives record i its scratch path; the path then counts as taken for the rest of the run.
    void setScratchPath(int i, const QString& path);
    /// The scratch paths handed out so far: a fresh name must be none of them.
    [[nodiscard]] const QSet<QString>& takenScratchPaths() const { return m_taken; }

    /// Every record's source, in order.
    [[nodiscard]] QStringList sources() const;
    /// Every record's scratch path, in order ("" for a file whose turn never came).
    [[nodiscard]] QStringList scratchPaths() const;
    [[nodiscard]] int count(FileState state) const;

private:
    std::vector<RunRecord> m_records;
    QSet<QString> m_taken;
};

} // namespace Conversion
