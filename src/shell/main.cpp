// Starts the program: the main window's load step, then the window itself; or, for --reduce, a
// batch run without any window.
#include "batch/BatchRun.h"
#include "batch/ReduceOptions.h"
#include "conversion/ScratchFolder.h"
#include "results/StaleSaveFiles.h"
#include "shell/AppServices.h"
#include "shell/CommandLine.h"
#include "shell/Constants.h"
#include "shell/Form1.h"
#include "shell/Platform.h"
#include "shell/QtDialogs.h"
#include "shell/QuitOnSignals.h"
#include "shell/RandomSource.h"
#include "shell/Settings.h"
#include "shell/SmokeTest.h"
#include "shell/WindowSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// No display is opened nor the window system's plug-in loaded: this runs over ssh and from cron.
int reduceWithoutWindow(char* argv[], const QStringList& arguments,
                        const QSet<QString>& unnamable) {
    Batch::ReduceOptions options = Batch::ParseReduceOptions(arguments);
    if (options.help) {
        std::fputs(CommandLine::HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "vantorel: %s (see vantorel --help)\n", qPrintable(options.error));
        return Batch::kUsageError;
    }
    int coreArgc = 1;
    const QCoreApplication app(coreArgc, argv);
    Batch::BatchEnvironment environment;
    environment.applicationFolder =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    environment.cores = QThread::idealThreadCount();
    environment.workingFolder = QDir::currentPath();
    environment.errIsTerminal = Platform::standardErrorIsTerminal();
    // The window's own private folder, made and removed by the same rules.
    std::optional<Conversion::ScratchFolder> scratchFolder;
    if (!options.dryRun) {
        scratchFolder.emplace(Conversion::ScratchFolder::standardCandidates());
        environment.scratchFolder = scratchFolder->path();
        environment.scratchProblem = scratchFolder->problem();
    }
    // A name that is not valid text is never looked up (see main()).
    const qsizetype named = options.paths.size();
    options.paths.removeIf([&unnamable](const QString& path) { return unnamable.contains(path); });
    return Batch::RunBatch(options, environment, static_cast<int>(named - options.paths.size()));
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
    if (Batch::IsRequested(rawArguments)) {
        return reduceWithoutWindow(argv, rawArguments, unnamable);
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
    const Conversion::ScratchFolder scratchFolder(Conversion::ScratchFolder::standardCandidates());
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
