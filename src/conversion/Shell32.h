// Starts a command line and waits for its process, handing pending window events to their
// handlers every 100 ms meanwhile so the windows stay responsive.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>

class QProcess;

namespace Shell32 {

/// Show-window value: 0 hidden, 1 normal, 2 minimised, 3 maximised, 4 normal without focus,
/// 6 minimised without focus. Only platforms with such windows honour it.
inline constexpr int kDefaultWindowStyle = 6;

/// Added to a start failure's number, so that every such result is negative.
inline constexpr qint32 kStartFailureBase = -2147221504;
inline constexpr qint32 kFileNotFound = 53;
inline constexpr qint32 kPermissionDenied = 70;
inline constexpr qint32 kPathFileAccessError = 75;
/// The result when the process outlived its time-out and was stopped.
inline constexpr qint32 kTimedOut = kStartFailureBase + 1460;
/// The result when the caller asked for the wait to end (the program is closing) and the process
/// was stopped.
inline constexpr qint32 kStopped = kStartFailureBase + 1223;

/// Added to the number of the signal that ended a process, so such an end is never read as an
/// exit code or a start failure.
inline constexpr qint32 kEndedBySignalBase = kStartFailureBase + 0x10000;
inline constexpr qint32 kHighestSignal = 255;

/// How long one conversion may run before it is stopped and its file counts as failed.
inline constexpr std::chrono::milliseconds kConverterTimeout = std::chrono::minutes(5);
/// How much of a process's error stream RunAndWait keeps; the rest is read and dropped, so a
/// process that prints without end can neither block on a full pipe nor fill the memory.
inline constexpr qsizetype kErrorOutputKept = 4096;
/// How often events are processed while a process runs; also the shortest wait of any call.
inline constexpr std::chrono::milliseconds kPollInterval{100};

/// The number of a start failure of program: kFileNotFound when it is not there, else what the
/// program file says.
[[nodiscard]] qint32 StartFailureNumber(const QString& program);

/// Has process start with the given show-window value, where the platform has such windows.
void ApplyWindowStyle(QProcess& process, int style);

/// The window style actually used: styles outside 0 to 6 fall back to the default.
[[nodiscard]] int EffectiveWindowStyle(int requested);

/// Starts commandLine (split once with QProcess::splitCommand; the first piece is the program)
/// and waits until the process has ended, at least one poll interval. Returns the process's exit
/// code; kStartFailureBase plus the failure number when it cannot be started (kFileNotFound for
/// a missing program); kTimedOut when it ran longer than timeout and was stopped; kStopped when
/// stopRequested said so at one of the polls and the process was stopped. The process's input is
/// empty and its output is discarded; so is its error stream, unless errorOutput is given: it then
/// receives the start of what the process printed there (at most kErrorOutputKept bytes).
[[nodiscard]] qint32 RunAndWait(const QString& commandLine, int windowStyle = kDefaultWindowStyle,
                                std::chrono::milliseconds timeout = kConverterTimeout,
                                const std::function<bool()>& stopRequested = {},
                                QByteArray* errorOutput = nullptr);

} // namespace Shell32
