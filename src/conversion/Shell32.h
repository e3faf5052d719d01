// What a converter's end means: the results that are not exit codes (a start failure, a time-out,
// a stop, a signal), and how a process is started with its window style.
#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>

class QProcess;

namespace Shell32 {

/// Added to a start failure's number, so that every such result is negative.
inline constexpr qint32 kStartFailureBase = -2147221504;
inline constexpr qint32 kFileNotFound = 53;
inline constexpr qint32 kPermissionDenied = 70;
inline constexpr qint32 kPathFileAccessError = 75;
/// The result when the process outlived its time-out and was stopped.
inline constexpr qint32 kTimedOut = kStartFailureBase + 1460;
/// The result when the run ended the process: a stop, or the program's end.
inline constexpr qint32 kStopped = kStartFailureBase + 1223;

/// Added to the number of the signal that ended a process, so such an end is never read as an
/// exit code or a start failure.
inline constexpr qint32 kEndedBySignalBase = kStartFailureBase + 0x10000;
inline constexpr qint32 kHighestSignal = 255;

/// How long one conversion may run before it is stopped and its file counts as failed.
inline constexpr std::chrono::milliseconds kConverterTimeout = std::chrono::minutes(5);
/// How much of a process's error stream is kept; the rest is read and dropped, so a process that
/// prints without end can neither block on a full pipe nor fill the memory.
inline constexpr qsizetype kErrorOutputKept = 4096;

/// The number of a start failure of program: kFileNotFound when it is not there, else what the
/// program file says.
[[nodiscard]] qint32 StartFailureNumber(const QString& program);

/// Has process start with the given show-window value, where the platform has such windows.
void ApplyWindowStyle(QProcess& process, int style);

} // namespace Shell32
