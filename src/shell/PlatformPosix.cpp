// The platform layer on POSIX systems: flock on the folder itself, and the self-pipe that carries a
// signal from its handler to the event loop, where anything may be done about it.
#include "shell/Platform.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

int openFolder(const QString& folder) {
    // A link in the folder's place is not the folder that was made: it is never followed.
    return ::open(QFile::encodeName(folder).constData(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

/// Locks folder when nobody holds it and it is still the folder of that name, owned by this user.
long long lockFolder(const QString& folder) {
    const int fd = openFolder(folder);
    if (fd < 0) {
        return -1;
    }
    struct stat locked {};
    struct stat named {};
    // The name is looked at again after locking: the folder may have been removed by someone
    // who held it between our open and our lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0 ||
        ::lstat(QFile::encodeName(folder).constData(), &named) != 0 ||
        locked.st_dev != named.st_dev || locked.st_ino != named.st_ino ||
        locked.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// A plain file of this user with no second name: what the program itself makes.
bool isOwnPlainFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1;
}

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};
int g_quitWriteEnd = -1;
std::array<struct sigaction, kQuitSignals.size()> g_previousActions{};
std::array<bool, kQuitSignals.size()> g_replaced{};

void forwardQuitSignal(int) {
    const int saved = errno;
    const char byte = 0;
    // A full pipe already holds a request, so a dropped byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_quitWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

FolderLock FolderLock::hold(const QString& folder) {
    return {lockFolder(folder), folder};
}

FolderLock FolderLock::claimAbandoned(const QString& folder) {
    // flock is one lock for both sides: whoever takes it first keeps the other out.
    return {lockFolder(folder), folder};
}

std::optional<QStringList> FolderLock::plainFileNames() const {
    if (!held()) {
        return std::nullopt;
    }
    // The listing gets its own descriptor: closedir closes it, and the lock's must stay open.
    const int folderFd = static_cast<int>(m_handle);
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (listing == nullptr) {
        if (listingFd >= 0) {
            ::close(listingFd);
        }
        return std::nullopt;
    }
    QStringList names;
    bool plain = true;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..") {
            continue;
        }
        struct stat status {};
        // A name that does not come back the same through the file name codec could not be
        // named again to remove it, so it counts as foreign.
        const QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) != raw ||
            ::fstatat(folderFd, raw.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !isOwnPlainFile(status)) {
            plain = false;
            break;
        }
        names.append(name);
    }
    ::closedir(listing);
    return plain ? std::optional<QStringList>(names) : std::nullopt;
}

std::optional<QByteArray> FolderLock::readPlainFile(const QString& name, qsizetype maxBytes) const {
    if (!held()) {
        return std::nullopt;
    }
    // O_NONBLOCK: a pipe planted under the name must not hang the start.
    const int fd = ::openat(static_cast<int>(m_handle), QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    QByteArray bytes;
    bool whole = ::fstat(fd, &status) == 0 && isOwnPlainFile(status) && status.st_size <= maxBytes;
    if (whole) {
        bytes.resize(static_cast<qsizetype>(status.st_size) + 1);
        qsizetype done = 0;
        ssize_t got = 0;
        while ((got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done))) >
               0) {
            done += got;
            if (done == bytes.size()) {
                break;
            }
        }
        whole = got >= 0 && done <= maxBytes;
        bytes.truncate(done);
    }
    ::close(fd);
    return whole ? std::optional<QByteArray>(bytes) : std::nullopt;
}

bool FolderLock::writeNewFile(const QString& name, const QByteArray& bytes) const {
    if (!held()) {
        return false;
    }
    // The bytes are written under a second name and linked to name once whole: a process killed
    // half-way must never leave name with part of its content, which would read as not ours.
    const QByteArray encoded = QFile::encodeName(name);
    const QByteArray partial = '.' + encoded + ".part-" + QByteArray::number(::getpid());
    const int folderFd = static_cast<int>(m_handle);
    const int fd = ::openat(folderFd, partial.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (put <= 0) {
            break;
        }
        done += put;
    }
    const bool closed = ::close(fd) == 0;
    bool linked = false;
    if (done == bytes.size() && closed) {
        // linkat, unlike rename, never replaces a name that is already taken; a file system
        // without hard links gets the rename, after a look that the name is free.
        linked = ::linkat(folderFd, partial.constData(), folderFd, encoded.constData(), 0) == 0;
        struct stat taken {};
        if (!linked && (errno == EPERM || errno == EOPNOTSUPP) &&
            ::fstatat(folderFd, encoded.constData(), &taken, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            linked = ::renameat(folderFd, partial.constData(), folderFd, encoded.constData()) == 0;
        }
    }
    const int linkError = errno;
    ::unlinkat(folderFd, partial.constData(), 0);
    errno = linkError;
    return linked;
}

bool FolderLock::removeFile(const QString& name) const {
    return held() &&
           ::unlinkat(static_cast<int>(m_handle), QFile::encodeName(name).constData(), 0) == 0;
}

bool FolderLock::removeFolder() {
    if (!held()) {
        return false;
    }
    const QByteArray encoded = QFile::encodeName(m_folder);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray parent = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : encoded.left(slash);
    const QByteArray name = encoded.mid(slash + 1);
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool removed = false;
    if (parentFd >= 0) {
        struct stat held {};
        struct stat named {};
        // The folder stays held until it is gone, so the name checked is the name removed, up
        // to the one step of the system that nothing can close.
        if (::fstat(static_cast<int>(m_handle), &held) == 0 &&
            ::fstatat(parentFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            removed = ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
        }
        ::close(parentFd);
    }
    release();
    return removed;
}

void FolderLock::release() {
    if (m_handle != kNone) {
        ::close(static_cast<int>(m_handle));
        m_handle = kNone;
    }
}

QuitSignals::QuitSignals(std::function<void()> onQuit) : m_onQuit(std::move(onQuit)) {
    std::array<int, 2> ends{};
    if (g_quitWriteEnd >= 0 || ::pipe(ends.data()) != 0) {
        return; // the signals keep their default action: the program ends as it always did
    }
    for (const int end : ends) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    }
    g_quitWriteEnd = ends[1];
    m_notifier = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    QSocketNotifier* notifier = m_notifier.get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier] {
        std::array<char, 64> drained{};
        while (::read(static_cast<int>(notifier->socket()), drained.data(), drained.size()) > 0) {
        }
        m_onQuit();
    });
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kQuitSignals[i], nullptr, &current);
        if (current.sa_handler == SIG_IGN) {
            continue; // started with nohup, or by a parent that wants it left alone
        }
        struct sigaction action {};
        action.sa_handler = forwardQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        g_replaced[i] = ::sigaction(kQuitSignals[i], &action, &g_previousActions[i]) == 0;
    }
}

QuitSignals::~QuitSignals() {
    if (!m_notifier) {
        return;
    }
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        if (g_replaced[i]) {
            ::sigaction(kQuitSignals[i], &g_previousActions[i], nullptr);
            g_replaced[i] = false;
        }
    }
    const auto readEnd = static_cast<int>(m_notifier->socket());
    m_notifier.reset();
    ::close(readEnd);
    ::close(std::exchange(g_quitWriteEnd, -1));
}

QString makeSubfolders(const QString& folder, const QStringList& subfolders) {
    int parent = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        return QStringLiteral("Cannot open the folder %1: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    }
    QString path = folder;
    for (const QString& name : subfolders) {
        path = path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name;
        const QByteArray encoded = QFile::encodeName(name);
        // Each step is taken from the folder opened before it, so nothing put in place of a
        // folder on the way (a link to elsewhere) is ever gone through.
        const bool made = ::mkdirat(parent, encoded.constData(), 0777) == 0;
        const int child =
            ::openat(parent, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            const int reason = errno;
            struct stat status {};
            const bool looked =
                !made && ::fstatat(parent, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
            ::close(parent);
            if (looked && S_ISLNK(status.st_mode)) {
                return QStringLiteral("%1 is a link; nothing is saved through it.").arg(path);
            }
            if (looked && !S_ISDIR(status.st_mode)) {
                return QStringLiteral("%1 is not a folder; nothing is saved there.").arg(path);
            }
            return QStringLiteral("Cannot make the folder %1: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(reason)));
        }
        ::close(parent);
        parent = child;
    }
    ::close(parent);
    return QString();
}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void ownProcessGroup(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

} // namespace Platform
