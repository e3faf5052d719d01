// Short writes from the kernel: a small tmpfs, or RLIMIT_FSIZE with SIGXFSZ ignored.
#include "ShortWriteFolder.h"

#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

bool runQuietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

ShortWriteFolder::ShortWriteFolder(const QString& folder, qint64 room) : m_folder(folder) {
    m_mounted = runQuietly(QStringLiteral("mount"),
                           {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=%1,mode=0700").arg(room), QStringLiteral("tmpfs"),
                            folder});
    if (!m_mounted) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        m_previousLimit = limit.rlim_cur;
        limit.rlim_cur = static_cast<rlim_t>(room);
        // Past the limit the kernel sends SIGXFSZ, which would end the process; ignored, the
        // write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

ShortWriteFolder::~ShortWriteFolder() {
    if (m_mounted) {
        runQuietly(QStringLiteral("umount"), {m_folder});
        return;
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_previousLimit);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

QString ShortWriteFolder::reason() const {
    return QString::fromLocal8Bit(std::strerror(m_mounted ? ENOSPC : EFBIG));
}
