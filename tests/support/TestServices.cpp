// Services for window tests.
#include "TestServices.h"

#include <QDir>

TestServices::TestServices() {
    QDir(root.path()).mkpath(QStringLiteral("app"));
    QDir(root.path()).mkpath(QStringLiteral("temp"));
    settings = std::make_unique<Settings>(settingsFile());
    services = std::make_unique<AppServices>(AppServices{dialogs, *settings, random,
                                                         QDir::toNativeSeparators(appFolder()),
                                                         QDir::toNativeSeparators(tempFolder())});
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
