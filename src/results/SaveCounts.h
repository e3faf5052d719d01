// What one save did, as its "Done." box tells it.
#pragma once

#include <QString>

namespace Results {

struct SaveCounts {
    int written = 0;
    int numbered = 0;
    int skipped = 0;
};

/// "Done." and the counts, then the offer to open the output folder.
[[nodiscard]] QString doneText(const SaveCounts& counts);

} // namespace Results
