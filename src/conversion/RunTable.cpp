// The run's table of records.
#include "conversion/RunTable.h"

#include <algorithm>

namespace Conversion {

// bases.value(i) gives "" past the end of bases, so a shorter or empty bases leaves the remaining
// records without a base.
RunTable::RunTable(const QStringList& sources, const QStringList& bases) {
    m_records.reserve(static_cast<std::size_t>(sources.size()));
    for (qsizetype i = 0; i < sources.size(); ++i) {
        append(sources.at(i), bases.value(i));
    }
}

int RunTable::append(const QString& source, const QString& base) {
    RunRecord record;
    record.source = source;
    record.base = base;
    m_records.push_back(std::move(record));
    // The new record is last, so its number is size() - 1: the first append gives 0.
    return size() - 1;
}

const RunRecord& RunTable::at(int i) const {
    // vector::at throws std::out_of_range for a bad i, and a negative i becomes a huge index and
    // throws as well.
    return m_records.at(static_cast<std::size_t>(i));
}

RunRecord& RunTable::at(int i) {
    return m_records.at(static_cast<std::size_t>(i));
}

void RunTable::setScratchPath(int i, const QString& path) {
    at(i).scratchPath = path;
    // The path stays taken even if the record is later given another path.
    m_taken.insert(path);
}

QStringList RunTable::sources() const {
    QStringList list;
    list.reserve(size());
    for (const RunRecord& record : m_records) {
        list.append(record.source);
    }
    return list;
}

QStringList RunTable::scratchPaths() const {
    QStringList list;
    list.reserve(size());
    for (const RunRecord& record : m_records) {
        list.append(record.scratchPath);
    }
    return list;
}

int RunTable::count(FileState state) const {
    return static_cast<int>(
        std::count_if(m_records.begin(), m_records.end(),
                      [state](const RunRecord& r) { return r.state == state; }));
}

} // namespace Conversion
