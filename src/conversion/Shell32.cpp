// A converter's start: its window style, and the cause of a start that failed.
#include "conversion/Shell32.h"

#include "shell/Main.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

} // namespace Shell32
