// Starts the program: the main window's load step, then the window itself.
#include "conversion/ScratchFolder.h"
#include "results/StaleSaveFiles.h"
#include "shell/AppServices.h"
#include "shell/CommandLine.h"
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
#include <QFile>
#include <QSet>
#include <cstdio>
#include <vector>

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
    // Help and the version need no window, so they are answered before the display is opened.
    QStringList rawArguments;
    // A name that is not valid text reads back as another name (with U+FFFD in its place), which
    // may be a different file that exists: such a name is never looked up.
    QSet<QString> unnamable;
    for (int i = 1; i < argc; ++i) {
        rawArguments.append(QFile::decodeName(argv[i]));
        if (QFile::encodeName(rawArguments.last()) != QByteArray(argv[i])) {
            unnamable.insert(rawArguments.last());
        }
    }
    const CommandLine::Request early = CommandLine::Parse(rawArguments);
    if (early.action == CommandLine::Request::Action::Help ||
        early.action == CommandLine::Request::Action::Version) {
        const QString text = early.action == CommandLine::Request::Action::Help
                                 ? CommandLine::HelpText()
                                 : CommandLine::VersionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Qt sees only what comes before "--": what follows names files, even "-reverse" or
    // "-style", and is taken from the arguments as given.
    const qsizetype ourFrom = CommandLine::QtArgumentCount(rawArguments);
    int qtArgc = static_cast<int>(ourFrom) + 1;
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    // Qt has now taken out its own options (-platform, -style, ...); the rest are ours.
    const CommandLine::Request request =
        CommandLine::Parse(QCoreApplication::arguments().mid(1) + rawArguments.mid(ourFrom));
    if (request.action == CommandLine::Request::Action::Error) {
        std::fprintf(stderr, "vantorel: %s (see vantorel --help)\n", qPrintable(request.error));
        return 2;
    }
    QStringList paths;
    int unnamableCount = 0;
    for (const QString& argument : request.paths) {
        if (unnamable.contains(argument)) {
            ++unnamableCount;
        } else {
            paths.append(CommandLine::FullPath(argument, QDir::currentPath()));
        }
    }

    QApplication::setOrganizationName(Constants::kOrganisation);
    QApplication::setApplicationName(Constants::kAppTitle);
    QGuiApplication::setDesktopFileName(Constants::kAppId);
    QApplication::setWindowIcon(ApplicationIcon());

    // Made before the windows, so it is removed after them, when no converter runs any more.
    // Never the shared temporary folder itself: copies of the user's pictures would lie there
    // under names others can guess, and outlive a crash. The runtime folder is private by rule.
    const Conversion::ScratchFolder scratchFolder(
        QStringList{temporaryFolder(), qEnvironmentVariable("XDG_RUNTIME_DIR")});
    const QuitOnSignals quitOnSignals;
    const bool smokeTest = SmokeTest::isRequested();
    QtDialogs qtDialogs;
    SmokeTest::SmokeDialogs smokeDialogs(qtDialogs);
    Dialogs& dialogs = smokeTest ? static_cast<Dialogs&>(smokeDialogs) : qtDialogs;
    Settings settings;
    // A save killed half-way leaves its temporary file beside the copies; the folder saved into
    // last is where that happens.
    Results::removeStaleSaveFiles(
        settings.ReadSetting(QStringLiteral("Output Folder"), QString()).toStdWString());
    TimeOfDayRandom random;
    AppServices services{dialogs, settings, random,
                         QDir::toNativeSeparators(QCoreApplication::applicationDirPath()),
                         scratchFolder.path()};
    services.scratchProblem = scratchFolder.problem();

    Form1 mainWindow(services);
    mainWindow.Form_Load();
    if (quitOnSignals.requested()) {
        return 0;
    }
    mainWindow.show();
    // The named files go in once the window is up, as a drop onto it would put them.
    QMetaObject::invokeMethod(
        &mainWindow,
        [&mainWindow, paths, unnamableCount, smokeTest] {
            mainWindow.AppendCommandLinePaths(paths, unnamableCount);
            if (smokeTest) {
                SmokeTest::closeWhenShown(mainWindow, [&mainWindow] {
                    QStringList listed;
                    for (int i = 1; i <= mainWindow.EntryCount(); ++i) {
                        listed.append(mainWindow.EntryText(i));
                    }
                    return listed;
                });
            }
        },
        Qt::QueuedConnection);
    return QApplication::exec();
}
