// What the program needs from the operating system beyond Qt: a hold on a folder that ends with
// the process however it ends, and the requests to quit that arrive as signals. One file per
// platform implements it (PlatformPosix.cpp, PlatformWindows.cpp).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QSocketNotifier;

namespace Platform {

/// An exclusive hold on a folder, given up when the object goes or the process ends (also by a
/// crash or a kill), so that a folder nobody holds is known to be abandoned.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept : m_handle(std::exchange(other.m_handle, kNone)) {}
    FolderLock& operator=(FolderLock&& other) noexcept {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, kNone);
        }
        return *this;
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { release(); }

    /// Holds folder for its owner. Not held when another process holds it, or when folder no
    /// longer names the folder that was locked (it was removed or replaced meanwhile).
    [[nodiscard]] static FolderLock hold(const QString& folder);
    /// Holds folder only when no process holds it; while held, the folder may be removed.
    [[nodiscard]] static FolderLock claimAbandoned(const QString& folder);

    [[nodiscard]] bool held() const { return m_handle != kNone; }
    void release();

private:
    static constexpr long long kNone = -1;
    explicit FolderLock(long long handle) : m_handle(handle) {}
    long long m_handle = kNone;
};

/// While it lives, turns the requests to quit that come from outside (SIGTERM from a logout or
/// kill, SIGINT from Ctrl+C, SIGHUP from a closed terminal) into a call of onQuit on the event
/// loop. Signals that were ignored when it was made stay ignored. Does nothing on platforms
/// without such signals. One at a time.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onQuit);
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    ~QuitSignals();

private:
    std::function<void()> m_onQuit;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace Platform
