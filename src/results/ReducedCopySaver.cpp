// Safe copying of reduced files into the output folder.
#include "results/ReducedCopySaver.h"

#include "shell/GuardedHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

/// One key per file: links resolved for files that exist, so two spellings of one file compare
/// equal; letter case ignored where the file system ignores it.
QString pathKey(const QString& path) {
    const QFileInfo info(path);
    QString key = info.exists() ? info.canonicalFilePath() : QString();
    if (key.isEmpty()) {
        key = QDir::cleanPath(info.absoluteFilePath());
    }
#ifdef Q_OS_WIN
    key = key.toCaseFolded();
#endif
    return key;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

namespace Results {

ReducedCopySaver::ReducedCopySaver(const QStringList& sourcePaths) {
    for (const QString& source : sourcePaths) {
        m_sourceKeys.insert(pathKey(source));
    }
}

void ReducedCopySaver::save(const QString& scratchPath, const QString& destination) {
    const QString key = pathKey(destination);
    if (m_sourceKeys.contains(key)) {
        throw Failure(QStringLiteral("%1 is one of the listed source files; it is not replaced.")
                          .arg(native(destination)));
    }
    if (m_savedKeys.contains(key)) {
        throw Failure(QStringLiteral("%1 was already saved from another source file of the same "
                                     "name; it is not replaced.")
                          .arg(native(destination)));
    }

    QFile input(scratchPath);
    if (!QFileInfo(scratchPath).isFile() || !input.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("File not found: %1").arg(native(scratchPath)));
    }
    const QFileInfo target(destination);
    if (target.isDir()) {
        throw Failure(
            QStringLiteral("%1 is a folder; nothing is written there.").arg(native(destination)));
    }
    // A read-only copy was protected on purpose; replacing it by rename would go around that.
    if (target.exists() && !target.isWritable()) {
        throw Failure(QStringLiteral("Permission denied: %1").arg(native(destination)));
    }

    QSaveFile output(destination);
    // Unbuffered, so every write reaches the system at once and a refusal comes back with the
    // system's own reason, not later from commit() without one.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(native(destination), output.errorString()));
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kChunk);
        if (chunk.isEmpty()) {
            if (input.error() != QFileDevice::NoError) {
                output.cancelWriting();
                throw Failure(QStringLiteral("Cannot read %1: %2")
                                  .arg(native(scratchPath), input.errorString()));
            }
            break;
        }
        // A full disk first takes part of a write and reports nothing; only the next write for
        // the rest fails with the reason. Either way the copy is cancelled, never committed cut
        // short.
        for (qint64 done = 0; done < chunk.size();) {
            const qint64 written = output.write(chunk.constData() + done, chunk.size() - done);
            if (written <= 0) {
                const QString reason = output.errorString(); // cancelling puts its own in place
                output.cancelWriting();
                throw Failure(
                    QStringLiteral("Cannot write %1: %2").arg(native(destination), reason));
            }
            done += written;
        }
    }
    if (!output.commit()) {
        throw Failure(
            QStringLiteral("Cannot write %1: %2").arg(native(destination), output.errorString()));
    }
    // Keyed again now that the file exists, so a later spelling through a link still matches.
    m_savedKeys.insert(pathKey(destination));
}

} // namespace Results
