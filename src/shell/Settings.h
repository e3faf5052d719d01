// The per-user store of named text values (organisation Tarnwick, section Vantorel).
#pragma once

#include <QString>
#include <memory>

class QSettings;

class Settings {
public:
    /// The user's own store.
    Settings();
    /// A store kept in the given INI file; tests use this with a temporary folder.
    explicit Settings(const QString& iniFile);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    /// The stored text of key, or defaultValue when the key holds no value. Never writes.
    [[nodiscard]] QString ReadSetting(const QString& key, const QString& defaultValue) const;
    /// Stores value under key and flushes it to disk at once.
    void WriteSetting(const QString& key, const QString& value);

private:
    std::unique_ptr<QSettings> m_store;
};
