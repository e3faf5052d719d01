// The run's records as the rows the totals text adds up.
#include "results/RunTotals.h"

#include "compare/CompareTexts.h"
#include "conversion/RunTable.h"

namespace Results {

QString runTotalsText(const Conversion::RunTable& run) {
    std::vector<Compare::RowSizes> sizes;
    sizes.reserve(static_cast<std::size_t>(run.size()));
    for (int i = 0; i < run.size(); ++i) {
        const Conversion::RunRecord& entry = run.at(i);
        Compare::RowSizes row;
        row.before = entry.sizeBefore;
        // Each state sets at most one flag; a record in any other state, such as a failed one, has
        // all three false.
        row.reduced = entry.state == Conversion::FileState::Reduced;
        row.stopped = entry.state == Conversion::FileState::Stopped;
        row.tooLarge = entry.state == Conversion::FileState::TooLarge;
        // Only reduced rows count their size after, so a stopped record of 500 KB adds 500 KB
        // before and 0 after.
        row.after = row.reduced ? entry.sizeAfter : 0;
        sizes.push_back(row);
    }
    return Compare::runTotalsText(sizes);
}

} // namespace Results
