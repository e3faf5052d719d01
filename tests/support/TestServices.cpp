// Services for window tests.
#include "TestServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// settings must exist before services, because AppServices holds a reference to *settings. Both
// folders are passed with native separators.
TestServices::TestServices() {
    QDir(root.path()).mkpath(QStringLiteral("app"));
    QDir(root.path()).mkpath(QStringLiteral("temp"));
    settings = std::make_unique<Settings>(settingsFile());
    services = std::make_unique<AppServices>(AppServices{dialogs, *settings, random,
                                                         QDir::toNativeSeparators(appFolder()),
                                                         QDir::toNativeSeparators(tempFolder())});
    // The same on every machine: two converters at once unless a test says otherwise.
    services->cores = 2;
}

QString TestServices::settingsFile() const {
    return root.filePath(QStringLiteral("settings.ini"));
}
QString TestServices::appFolder() const {
    return root.filePath(QStringLiteral("app"));
}
QString TestServices::tempFolder() const {
    return root.filePath(QStringLiteral("temp"));
}

// Returns false when VANTOREL_APP_DIR is unset, and also when the copy fails. QFile::copy does not
// overwrite a target that already exists.
bool TestServices::copyShippedAsset(const QString& relativePath) const {
    const QString shipped = qEnvironmentVariable("VANTOREL_APP_DIR");
    if (shipped.isEmpty()) {
        return false;
    }
    const QString target = QDir(appFolder()).filePath(relativePath);
    // Creates subfolders such as x/ first, because QFile::copy does not create them.
    QDir().mkpath(QFileInfo(target).path());
    return QFile::copy(QDir(shipped).filePath(relativePath), target);
}
