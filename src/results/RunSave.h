// The save of a run's copies, without any window: each reduced record's scratch file copied into
// the output folder as NAME-reduced.EXT, by ReducedCopySaver's rules, and one flush at the end.
// The results window and the command line both save through it, so their copies are the same.
#pragma once

#include "results/OutputFolders.h"
#include "results/OutputPlan.h"
#include "results/ReducedCopySaver.h"
#include "results/SaveCounts.h"
#include "results/SaveOptions.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>

namespace Conversion {
class RunTable;
}

namespace Results {

class RunSave : public QObject {
    Q_OBJECT

public:
    /// table: the run's records, which stay in the table's order; none of its sources is ever
    /// written to. outputFolder: where the copies go, placed by options (the tree kept or not,
    /// copies that are not smaller skipped or not, times kept or not); every copy's place is
    /// planned here, so no copy takes a name an earlier one has.
    RunSave(std::shared_ptr<const Conversion::RunTable> table, QString outputFolder,
            const SaveOptions& options = {});
    ~RunSave() override;

    /// Where record's copy goes; "" when its name gives no output name or it is passed over.
    [[nodiscard]] QString destination(int record) const;
    /// What the save has written, numbered and skipped so far.
    [[nodiscard]] const SaveCounts& counts() const { return m_counts; }

    /// For a face that needs no scratch file once its copy is saved: each is moved into place
    /// where the output's file system allows, instead of copied.
    void setMovesScratchFiles(bool moves) { m_saver.setMovesScratchFiles(moves); }

    /// Saves record's copy and reports it through copyEnded; true when the copy was written. A
    /// stopped record, a too large one, and one not smaller than its source when such are
    /// skipped, is passed
    /// over, reported with nothing saved and nothing wrong; a failed one has no copy of the
    /// converter's to save, and its failure says so.
    bool saveRecord(int record);
    /// Every record, in the table's order, then finish().
    void saveAll();
    /// Makes every copy saved so far durable; reports it through ended.
    void finish();

signals:
    /// record's copy was written to destination (failure ""), or could not be (failure says
    /// why, destination as it would have been), or was stopped before its turn (both "").
    void copyEnded(int record, const QString& destination, const QString& failure);
    /// The save is over; failure says why the copies may not be durable, "" when they are.
    void ended(const QString& failure);

private:
    std::shared_ptr<const Conversion::RunTable> m_table;
    QString m_outputFolder;
    SaveOptions m_options;
    /// Places are taken as copies are saved, in the order they are saved (the table's): a
    /// run's copies may be saved while later files still convert.
    mutable OutputPlan m_plan;
    std::map<int, PlannedCopy> m_placed;
    OutputFolders m_folders;
    ReducedCopySaver m_saver;
    SaveCounts m_counts;
};

} // namespace Results
