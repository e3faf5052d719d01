// Where each copy of one save goes: below the output folder at the source's path under its base
// when the tree is kept, and under a name no earlier copy of the same save has taken.
#pragma once

#include "results/FolderCase.h"
#include "results/SaveOptions.h"
#include "shell/Main.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Conversion {
class RunTable;
struct RunRecord;
} // namespace Conversion

namespace Results {

struct PlannedCopy {
    enum class Fate {
        Save,       ///< saved at destination (a failed row then reports why it cannot be)
        NotSmaller, ///< passed over by the rule for copies that are not smaller
        Stopped,    ///< the run was stopped before the file was done
        TooLarge,   ///< no copy fitted within the run's byte cap
    };
    Fate fate = Fate::Save;
    /// The full path the copy is saved at.
    QString destination;
    /// The folders to make below the output folder, outermost first; none when it goes straight
    /// into the output folder.
    QStringList subfolders;
    /// The name was taken by an earlier copy of the save, so this one carries a number.
    bool numbered = false;
};

class OutputPlan {
public:
    using CaseRule = Results::CaseRule;

    /// outputFolder: where the save goes. keepTree: a source from an added folder keeps its
    /// path below its base there.
    OutputPlan(QString outputFolder, bool keepTree, CaseRule ignoresCase,
               QChar separator = Main::Separator());

    /// The copy of source, which was added with base (its added folder's parent; "" for a file
    /// added on its own). Its name is taken for the rest of the save: a later copy that would
    /// get the same name, or one differing only in letter case where the folder ignores case,
    /// gets a number before the extension instead.
    [[nodiscard]] PlannedCopy place(const QString& source, const QString& base);
    /// Where source would go, taking no name: for a row that is not saved.
    [[nodiscard]] PlannedCopy preview(const QString& source, const QString& base);

private:
    PlannedCopy plan(const QString& source, const QString& base, bool take);
    [[nodiscard]] bool ignoresCase(const QString& folder);

    QString m_output;
    bool m_keepTree;
    CaseRule m_caseRule;
    QChar m_separator;
    QHash<QString, bool> m_caseOfFolder;
    QSet<QString> m_taken;
    /// Per first-choice name, the number to try next: a thousand copies of one name cost a
    /// thousand tries, not half a million.
    QHash<QString, int> m_nextNumber;
};

/// record's copy in plan by options: passed over (stopped, too large, or not smaller where such are
/// skipped)
/// or its place, which it takes when take is true and it has a copy to save.
[[nodiscard]] PlannedCopy planRecord(OutputPlan& plan, const Conversion::RunRecord& record,
                                     const SaveOptions& options, bool take = true);

/// Every record's copy for a save into outputFolder by options, in the table's order: a later copy
/// never takes an earlier one's name, and only rows that have a copy to save take a name. Letter
/// case is probed on the folders (folderCaseOnce) unless ignoresCase is given.
[[nodiscard]] std::vector<PlannedCopy> planSave(const Conversion::RunTable& run,
                                                const QString& outputFolder,
                                                const SaveOptions& options,
                                                OutputPlan::CaseRule ignoresCase = {});

/// The path of source below base ("game/menu/title.pcx" for "/data/game/menu/title.pcx" below
/// "/data"), "" when source does not lie below base or the path would step out of it.
[[nodiscard]] QString pathBelowBase(const QString& source, const QString& base,
                                    QChar separator = Main::Separator());

/// name with "-N" before its extension: "title-reduced-2.pcx"; "-N" at the end without one.
[[nodiscard]] QString numberedName(const QString& name, int number);

} // namespace Results
