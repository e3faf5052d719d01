// Converters running side by side, each watched through Qt's own process signals: an ended one is
// reported as soon as the event loop learns of it, and the window's thread never waits for one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace Conversion {

class ConverterProcesses {
public:
    /// key: the caller's number for the file; result: the exit code, or one of Shell32's
    /// results (start failure, kTimedOut, kStopped, ended by a signal); errorOutput: the start of
    /// the error stream.
    using Ended = std::function<void(int key, qint32 result, const QByteArray& errorOutput)>;

    ConverterProcesses(std::chrono::milliseconds timeout, Ended onEnded);
    /// Ends whatever still runs, as abandonAll() does.
    ~ConverterProcesses();
    ConverterProcesses(const ConverterProcesses&) = delete;
    ConverterProcesses& operator=(const ConverterProcesses&) = delete;

    /// Starts commandLine (split once with QProcess::splitCommand) with a hidden window, empty
    /// input and discarded output. Its end is reported through onEnded from the event loop, never
    /// from inside this call; one that outlives the time-out is killed and reported as timed out.
    void start(int key, const QString& commandLine);
    /// Started processes whose end has not been reported yet.
    [[nodiscard]] int running() const { return static_cast<int>(m_jobs.size()); }

    /// Kills every running process at once; each is reported as stopped once it has gone.
    void stopAll();
    /// Kills every running process and waits until each has gone, reporting none of them: the
    /// program is ending. Returns their keys, so the caller can remove what they were writing.
    QList<int> abandonAll();

private:
    struct Job;
    void report(Job* job);

    std::chrono::milliseconds m_timeout;
    Ended m_onEnded;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::unique_ptr<QObject> m_context; // receiver of the queued reports; gone with this object
};

} // namespace Conversion
