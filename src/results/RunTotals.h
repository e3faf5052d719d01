// The whole run's totals line, as the comparison window's foot and the results window show it.
#pragma once

#include <QString>

namespace Conversion {
class RunTable;
}

namespace Results {

/// "4 files: 688 KB → 166 KB (−76 %), 1 failed, 2 too large, 37 stopped" for the run's records.
[[nodiscard]] QString runTotalsText(const Conversion::RunTable& run);

} // namespace Results
