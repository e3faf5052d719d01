// Saving a run's copies.
#include "results/RunSave.h"

#include "conversion/RunTable.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"

namespace Results {

// m_plan, m_folders and m_saver are built from the members m_outputFolder and m_table, not the
// moved-from parameters; this works only because those members are declared before them.
RunSave::RunSave(std::shared_ptr<const Conversion::RunTable> table, QString outputFolder,
                 const SaveOptions& options)
    : m_table(std::move(table)), m_outputFolder(std::move(outputFolder)), m_options(options),
      m_plan(m_outputFolder, options.keepTree, folderCaseOnce()), m_folders(m_outputFolder),
      m_saver(m_table->sources()) {}

RunSave::~RunSave() = default;

QString RunSave::destination(int record) const {
    // A record already saved keeps the place it took; any other record is planned afresh on every
    // call, with planRecord's last argument false.
    const auto placed = m_placed.find(record);
    const PlannedCopy copy = placed != m_placed.end()
                                 ? placed->second
                                 : planRecord(m_plan, m_table->at(record), m_options, false);
    // A copy that is not to be saved, or whose planned path has no file name, has no destination.
    const bool named =
        copy.fate == PlannedCopy::Fate::Save && !Main::FileNameFromPath(copy.destination).isEmpty();
    return named ? copy.destination : QString();
}

bool RunSave::saveRecord(int record) {
    const Conversion::RunRecord& entry = m_table->at(record);
    // The plan is stored before the save, so destination() on the next line reads this same copy;
    // std::map keeps the reference valid.
    const PlannedCopy& copy = m_placed[record] = planRecord(m_plan, entry, m_options);
    if (copy.fate != PlannedCopy::Fate::Save) {
        // Stopped before the file was done, too large for the byte cap, or not smaller and
        // skipped by the options: nothing to save, nothing wrong.
        m_counts.skipped += copy.fate == PlannedCopy::Fate::NotSmaller ? 1 : 0;
        emit copyEnded(record, QString(), QString());
        return false;
    }
    const QString target = destination(record);
    QString failure;
    try {
        // Thrown inside the try, so a missing name is reported like any other failed copy.
        if (target.isEmpty()) {
            throw Failure(
                QStringLiteral("No output name for %1.").arg(Main::FileNameFromPath(entry.source)));
        }
        m_folders.make(copy);
        // A record with no scratch file on record is checked against a default ScratchFile.
        m_saver.save(entry.scratchPath, entry.scratchFile.value_or(Conversion::ScratchFile{}),
                     target, entry.source, m_options.keepTimes);
        ++m_counts.written;
        m_counts.numbered += copy.numbered ? 1 : 0;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    emit copyEnded(record, target, failure);
    return failure.isEmpty();
}

void RunSave::saveAll() {
    // A failed record does not stop the loop; saveRecord's result is not used here.
    for (int record = 0; record < m_table->size(); ++record) {
        saveRecord(record);
    }
    finish();
}

void RunSave::finish() {
    QString failure;
    try {
        // A failed flush is reported through ended rather than thrown.
        m_saver.finish();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    emit ended(failure);
}

} // namespace Results
