// Starting a process and waiting for it on Qt's own process state, so that no exit code (259
// included) can be mistaken for a process that still runs.
#include "conversion/Shell32.h"

#include "shell/Main.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Shell32 {

void ApplyWindowStyle([[maybe_unused]] QProcess& process, [[maybe_unused]] int style) {
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([style](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = static_cast<WORD>(style);
    });
#endif
}

// QProcess names no cause for a failed start, so the program file is examined to find one.
qint32 StartFailureNumber(const QString& program) {
    const bool named = program.contains(QLatin1Char('/')) || program.contains(Main::Separator());
    const QString resolved = named ? program : QStandardPaths::findExecutable(program);
    if (resolved.isEmpty()) {
        return kFileNotFound;
    }
    const QFileInfo info(resolved);
    if (!info.exists()) {
        return kFileNotFound;
    }
    if (info.isDir() || !info.isExecutable()) {
        return kPermissionDenied;
    }
    return kPathFileAccessError;
}

int EffectiveWindowStyle(int requested) {
    return requested < 0 || requested > 6 ? kDefaultWindowStyle : requested;
}

qint32 RunAndWait(const QString& commandLine, int windowStyle, std::chrono::milliseconds timeout,
                  const std::function<bool()>& stopRequested, QByteArray* errorOutput) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        return kStartFailureBase + kFileNotFound;
    }
    const QString program = arguments.takeFirst();

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    if (errorOutput != nullptr) {
        errorOutput->clear();
    } else {
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    const auto keepErrorOutput = [&] {
        if (errorOutput != nullptr) {
            const QByteArray chunk = process.readAllStandardError();
            errorOutput->append(chunk.left(kErrorOutputKept - errorOutput->size()));
        }
    };
    ApplyWindowStyle(process, EffectiveWindowStyle(windowStyle));
    process.start();
    if (!process.waitForStarted(-1)) {
        return kStartFailureBase + StartFailureNumber(program);
    }

    const auto pollMs = static_cast<int>(kPollInterval.count());
    QElapsedTimer running;
    running.start();
    for (;;) {
        QElapsedTimer pass;
        pass.start();
        Main::ProcessEvents();
        const qint64 left = pollMs - pass.elapsed();
        if (process.state() != QProcess::NotRunning && left > 0) {
            process.waitForFinished(static_cast<int>(left));
        }
        keepErrorOutput();
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        if (running.elapsed() >= timeout.count()) {
            process.kill();
            process.waitForFinished(-1);
            return kTimedOut;
        }
        if (stopRequested && stopRequested()) {
            process.kill();
            process.waitForFinished(-1);
            return kStopped;
        }
    }
    // Every call waits at least one poll interval, even for a process that ended at once.
    const qint64 rest = pollMs - running.elapsed();
    if (rest > 0) {
        QThread::msleep(static_cast<unsigned long>(rest));
    }
    return process.exitCode();
}

} // namespace Shell32
