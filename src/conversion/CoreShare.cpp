// The run's share of the cores.
#include "conversion/CoreShare.h"

#include <algorithm>

namespace Conversion {

int filesAtOnce(const QString& stored, int cores) {
    const int most = std::max(cores, 1);
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    return ok && value >= 1 ? std::min(value, most) : most;
}

int threadsEach(int cores, int atOnce, int files) {
    // Kept at least 1 so zero files never divide by zero; 8 cores, 4 at once and 2 files give 8 /
    // 2 = 4 threads.
    const int running = std::max(std::min(atOnce, files), 1);
    return std::max(std::max(cores, 1) / running, 1);
}

} // namespace Conversion
