// The save rules in the settings store: "1"/"0" for the check boxes, "Skip"/"Save" for the copies
// that are not smaller.
#include "results/SaveOptions.h"

#include "shell/Settings.h"

namespace Results {

namespace {

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");
const QString kSkip = QStringLiteral("Skip");
const QString kSave = QStringLiteral("Save");

} // namespace

SaveOptions readSaveOptions(const Settings& settings) {
    SaveOptions options;
    options.keepTree = settings.ReadSetting(kKeepTreeKey, kOff) == kOn;
    options.skipNotSmaller = settings.ReadSetting(kNotSmallerKey, kSave) == kSkip;
    options.keepTimes = settings.ReadSetting(kKeepTimesKey, kOff) == kOn;
    return options;
}

void writeSaveOptions(Settings& settings, const SaveOptions& options) {
    settings.WriteSetting(kKeepTreeKey, options.keepTree ? kOn : kOff);
    settings.WriteSetting(kNotSmallerKey, options.skipNotSmaller ? kSkip : kSave);
    settings.WriteSetting(kKeepTimesKey, options.keepTimes ? kOn : kOff);
}

} // namespace Results
