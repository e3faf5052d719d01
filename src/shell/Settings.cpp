// The per-user settings store on QSettings.
#include "shell/Settings.h"

#include "shell/Constants.h"

#include <QSettings>

Settings::Settings()
    : m_store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                          Constants::kOrganisation, Constants::kAppTitle)) {}

Settings::Settings(const QString& iniFile)
    : m_store(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

Settings::~Settings() = default;

QString Settings::ReadSetting(const QString& key, const QString& defaultValue) const {
    return m_store->value(Constants::kSettingsSection + QLatin1Char('/') + key, defaultValue)
        .toString();
}

void Settings::WriteSetting(const QString& key, const QString& value) {
    m_store->setValue(Constants::kSettingsSection + QLatin1Char('/') + key, value);
    // Every choice reaches the disk the moment it changes, never only at exit.
    m_store->sync();
}
