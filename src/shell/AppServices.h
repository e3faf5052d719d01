// What the windows get from outside: dialogs, settings, randomness and the two folders. Tests
// hand in scripted dialogs, a temporary settings file and fixed draws.
#pragma once

#include <QString>
#include <QThread>

class Dialogs;
class Settings;
class RandomSource;

struct AppServices {
    Dialogs& dialogs;
    Settings& settings;
    RandomSource& random;
    /// The folder that holds the program file, without a trailing separator (unless a root).
    QString applicationFolder;
    /// Where scratch files go: the program's private folder inside the platform's temporary
    /// folder (or the user's runtime folder); "" when no such folder could be made.
    QString temporaryFolder;
    /// Why there is no private scratch folder, naming each folder tried and the system's reason.
    QString scratchProblem{};
    /// Processor cores the run may keep busy; tests fix it.
    int cores = QThread::idealThreadCount();
};
