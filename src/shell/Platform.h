// What the program needs from the operating system beyond Qt: a hold on a folder that ends with
// the process however it ends, and the requests to quit that arrive as signals. One file per
// platform implements it (PlatformPosix.cpp, PlatformWindows.cpp).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QProcess;
class QSocketNotifier;

namespace Platform {

/// An exclusive hold on a folder, given up when the object goes or the process ends (also by a
/// crash or a kill), so that a folder nobody holds is known to be abandoned.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept
        : m_handle(std::exchange(other.m_handle, kNone)), m_folder(std::move(other.m_folder)) {}
    FolderLock& operator=(FolderLock&& other) noexcept {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, kNone);
            m_folder = std::move(other.m_folder);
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

    // What follows works inside the held folder itself, so a folder swapped in under the same
    // name meanwhile is never touched, and never follows a link.

    /// The names in the held folder when every entry is a plain file of this user with no other
    /// name (no folder, no link, nothing shared by a second name); nothing when any entry is
    /// something else or the folder cannot be read.
    [[nodiscard]] std::optional<QStringList> plainFileNames() const;
    /// The bytes of the plain file of this user called name in the held folder, when it holds
    /// at most maxBytes.
    [[nodiscard]] std::optional<QByteArray> readPlainFile(const QString& name,
                                                          qsizetype maxBytes) const;
    /// Creates name in the held folder, for the owner alone, holding bytes; false when the name
    /// is taken or writing failed (nothing is left then).
    [[nodiscard]] bool writeNewFile(const QString& name, const QByteArray& bytes) const;
    /// Removes the file called name from the held folder.
    bool removeFile(const QString& name) const;
    /// Removes the held folder, when empty, and lets go of it. The folder's name is looked up
    /// again through its parent just before, and nothing is removed unless it still names the
    /// held folder: a folder swapped in under that name meanwhile stays.
    bool removeFolder();

private:
    static constexpr long long kNone = -1;
    FolderLock(long long handle, QString folder) : m_handle(handle), m_folder(std::move(folder)) {}
    long long m_handle = kNone;
    QString m_folder;
};

/// Makes each of subfolders below folder in turn, outermost first, as open as new folders are
/// under the umask; one already there is used when it is a folder. folder itself is taken as the
/// user named it, but a link met below it is never followed. "" when every folder is there, else
/// why not, naming the entry at fault.
[[nodiscard]] QString makeSubfolders(const QString& folder, const QStringList& subfolders);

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

/// True when the standard error stream is a terminal, where a count may be rewritten in place.
[[nodiscard]] bool standardErrorIsTerminal();

/// Starts process in a process group of its own, so that Ctrl+C in the terminal reaches the
/// program, which ends the process itself, and never the process alone. Nothing where processes
/// have no such groups.
void ownProcessGroup(QProcess& process);

} // namespace Platform
