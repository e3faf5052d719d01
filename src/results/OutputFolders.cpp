// Sub-folders made once per save.
#include "results/OutputFolders.h"

#include "shell/GuardedHandler.h"
#include "shell/Platform.h"

namespace Results {

void OutputFolders::make(const PlannedCopy& copy) {
    if (copy.subfolders.isEmpty()) {
        return;
    }
    // The chain is keyed by its joined names, so {"game", "menu"} becomes "game/menu". The key is
    // only recorded after success, so a chain that failed is tried again for the next copy.
    const QString key = copy.subfolders.join(QLatin1Char('/'));
    if (m_made.contains(key)) {
        return;
    }
    const QString problem = Platform::makeSubfolders(m_output, copy.subfolders);
    if (!problem.isEmpty()) {
        throw Failure(problem);
    }
    m_made.insert(key);
}

} // namespace Results
