// Starts the program: the main window's load step, then the window itself.
#include "conversion/ScratchFolder.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/Form1.h"
#include "shell/QtDialogs.h"
#include "shell/QuitOnSignals.h"
#include "shell/RandomSource.h"
#include "shell/Settings.h"
#include "shell/SmokeTest.h"
#include "shell/WindowSetup.h"

#include <QApplication>
#include <QDir>

namespace {
QString temporaryFolder() {
    const QString fromEnvironment =
        qEnvironmentVariable(QDir::separator() == QLatin1Char('\\') ? "TEMP" : "TMPDIR");
    const QString folder = fromEnvironment.isEmpty() ? QDir::tempPath() : fromEnvironment;
    QString native = QDir::toNativeSeparators(folder);
    while (native.size() > 1 && native.endsWith(QDir::separator())) {
        native.chop(1);
    }
    return native;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(Constants::kOrganisation);
    QApplication::setApplicationName(Constants::kAppTitle);
    QGuiApplication::setDesktopFileName(Constants::kAppId);
    QApplication::setWindowIcon(ApplicationIcon());

    // Made before the windows, so it is removed after them, when no converter runs any more.
    const Conversion::ScratchFolder scratchFolder(temporaryFolder());
    const QuitOnSignals quitOnSignals;
    const bool smokeTest = SmokeTest::isRequested();
    QtDialogs qtDialogs;
    SmokeTest::SmokeDialogs smokeDialogs(qtDialogs);
    Dialogs& dialogs = smokeTest ? static_cast<Dialogs&>(smokeDialogs) : qtDialogs;
    Settings settings;
    TimeOfDayRandom random;
    AppServices services{dialogs, settings, random,
                         QDir::toNativeSeparators(QCoreApplication::applicationDirPath()),
                         scratchFolder.path().isEmpty() ? temporaryFolder() : scratchFolder.path()};

    Form1 mainWindow(services);
    mainWindow.Form_Load();
    if (quitOnSignals.requested()) {
        return 0;
    }
    mainWindow.show();
    if (smokeTest) {
        SmokeTest::closeWhenShown(mainWindow);
    }
    return QApplication::exec();
}
