// How a run shares the machine's cores: converters at once, and threads for each of them.
#pragma once

#include <QString>

namespace Conversion {

/// The settings store's key for how many files are converted at once.
inline const QString kFilesAtOnceKey = QStringLiteral("Files at once");

/// Converters to run at once: the stored "Files at once" when it is a whole number of at least
/// 1, else one per core; never more than the cores.
[[nodiscard]] int filesAtOnce(const QString& stored, int cores);

/// Threads each converter may use so that converters at once times threads stay within the
/// cores: a run of fewer files than its converters at once gives the idle share to them.
[[nodiscard]] int threadsEach(int cores, int atOnce, int files);

} // namespace Conversion
