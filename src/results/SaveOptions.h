// The rules a save follows, as the Options window sets them and the settings store keeps them.
#pragma once

#include <QString>

class Settings;

namespace Results {

inline const QString kKeepTreeKey = QStringLiteral("Keep the folder tree");
inline const QString kNotSmallerKey = QStringLiteral("Copies that are not smaller");
inline const QString kKeepTimesKey = QStringLiteral("Keep the source's modification time");

struct SaveOptions {
    /// A source from an added folder is saved at its path below the folder's parent.
    bool keepTree = false;
    /// A copy no smaller than its source is passed over instead of saved.
    bool skipNotSmaller = false;
    /// Each copy gets its source's modification time.
    bool keepTimes = false;
    bool operator==(const SaveOptions&) const = default;
};

/// The stored rules; anything stored that is not one of the values written counts as the default.
[[nodiscard]] SaveOptions readSaveOptions(const Settings& settings);
void writeSaveOptions(Settings& settings, const SaveOptions& options);

/// Whether a copy of after bytes from a source of before bytes gains nothing.
[[nodiscard]] constexpr bool isNotSmaller(qint64 before, qint64 after) {
    return after >= before;
}

} // namespace Results
