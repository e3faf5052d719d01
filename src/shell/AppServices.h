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
    /// Where scratch files go: the platform's temporary-folder variable, else its temp folder.
    QString temporaryFolder;
    /// Processor cores the run may keep busy; tests fix it.
    int cores = QThread::idealThreadCount();
};
