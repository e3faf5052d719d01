// Safe copying of reduced files into the output folder.
#include "results/ReducedCopySaver.h"

#include "results/StaleSaveFiles.h"

#include "results/FileReplacement.h"
#include "results/SystemPath.h"
#include "shell/GuardedHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

namespace Results {

ReducedCopySaver::ReducedCopySaver(const QStringList& sourcePaths) {
    // A listed link is a source as much as the file it leads to.
    for (const QString& source : sourcePaths) {
        if (const auto identity = fileIdentity(systemPath(source), LinkAtPath::Follow)) {
            m_sources.insert(*identity);
        }
        if (const auto identity = entryIdentity(source)) {
            m_sources.insert(*identity);
        }
    }
}

std::optional<FileIdentity> ReducedCopySaver::entryIdentity(const QString& path) {
    const std::optional<FileIdentity> asked = fileIdentity(systemPath(path), LinkAtPath::Own);
    if (!asked) {
        return std::nullopt;
    }
    const QString listed = listedSpelling(path);
    return listed == path ? asked : fileIdentity(systemPath(listed), LinkAtPath::Own);
}

// A file system that ignores letter case finds "Logo.pcx" when asked for "LOGO.PCX". Most give
// the file one number whatever the spelling, but some (FUSE file systems that number entries by
// the name asked for) give each spelling its own: the spelling the folder lists is the one that
// always leads to the file's own number.
QString ReducedCopySaver::listedSpelling(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    auto listing = m_listings.find(folder);
    if (listing == m_listings.end()) {
        const QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        listing = m_listings.insert(folder, QSet<QString>(names.begin(), names.end()));
    }
    const QString name = info.fileName();
    if (!listing->contains(name)) {
        for (const QString& listed : std::as_const(*listing)) {
            if (listed.compare(name, Qt::CaseInsensitive) == 0) {
                return QDir(folder).filePath(listed);
            }
        }
    }
    return path;
}

void ReducedCopySaver::save(const QString& scratchPath, const Conversion::ScratchFile& expected,
                            const QString& destination, const QString& sourcePath, bool keepTime) {
    // The entry at the name is what a save replaces, so that is what is compared: a link there
    // is replaced itself, whatever it leads to.
    const std::filesystem::path target = systemPath(destination);
    const std::optional<FileIdentity> existing = entryIdentity(destination);
    if (existing && m_sources.contains(*existing)) {
        throw Failure(QStringLiteral("%1 is one of the listed source files; it is not replaced.")
                          .arg(native(destination)));
    }
    if (existing && m_saved.contains(*existing)) {
        throw Failure(QStringLiteral("%1 was already saved from another source file of the same "
                                     "name; it is not replaced.")
                          .arg(native(destination)));
    }

    // Read through the handle that was checked, so a file put in the copy's place since the run
    // looked at it is never what gets saved.
    QFile input;
    Conversion::ScratchFile found;
    const int handle = Conversion::openOwnScratchFile(scratchPath, &found);
    if (handle < 0 || !input.open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                  QFileDevice::AutoCloseHandle)) {
        if (handle >= 0) {
            Conversion::closeScratchHandle(handle);
        }
        throw Failure(QStringLiteral("File not found: %1").arg(native(scratchPath)));
    }
    if (!found.sameFile(expected)) {
        throw Failure(QStringLiteral("%1 is not the reduced copy the converter made; it is not "
                                     "saved.")
                          .arg(native(scratchPath)));
    }
    const QFileInfo entry(destination);
    if (existing && !entry.isSymLink()) {
        if (entry.isDir()) {
            throw Failure(QStringLiteral("%1 is a folder; nothing is written there.")
                              .arg(native(destination)));
        }
        // A read-only copy was protected on purpose; replacing it by rename would go around that.
        if (entry.exists() && !entry.isWritable()) {
            throw Failure(QStringLiteral("Permission denied: %1").arg(native(destination)));
        }
    }

    const QString folder = entry.absolutePath();
    if (!m_flushes.contains(folder)) {
        // A save killed half-way left its temporary file here; this save clears it away.
        removeStaleSaveFiles(systemPath(folder));
        m_flushes.emplace(folder, std::make_unique<FolderFlush>(systemPath(folder)));
    }
    // A move spares the output's file system a new file per copy, which is most of what a save
    // of many small copies costs, and the scratch folder's clean-up the removal of each.
    std::optional<FileReplacement> output;
    if (m_movesScratchFiles) {
        output.emplace(target, systemPath(scratchPath), handle);
        if (!output->isOpen()) {
            output.reset();
        }
    }
    const bool taken = output.has_value();
    if (!taken) {
        output.emplace(target);
    }
    const auto cannotWrite = [&] {
        return Failure(QStringLiteral("Cannot write %1: %2")
                           .arg(native(destination), QString::fromStdString(output->error())));
    };
    if (!output->isOpen()) {
        throw cannotWrite();
    }
    // Read straight into one buffer kept for the save: a save of thousands of small copies
    // should cost about what copying them does.
    if (!taken) {
        m_buffer.resize(std::size_t{1} << 18);
        for (;;) {
            const qint64 count = input.read(m_buffer.data(), static_cast<qint64>(m_buffer.size()));
            if (count < 0) {
                throw Failure(QStringLiteral("Cannot read %1: %2")
                                  .arg(native(scratchPath), input.errorString()));
            }
            if (count == 0) {
                break;
            }
            if (!output->write(m_buffer.data(), static_cast<std::size_t>(count))) {
                throw cannotWrite();
            }
        }
    }
    std::optional<std::filesystem::file_time_type> modified;
    if (keepTime) {
        std::error_code error;
        modified = std::filesystem::last_write_time(systemPath(sourcePath), error);
        if (error) {
            throw Failure(QStringLiteral("Cannot read the modification time of %1: %2")
                              .arg(native(sourcePath), QString::fromStdString(error.message())));
        }
    }
    if (!output->commit(copyMode(systemPath(sourcePath)), modified)) {
        throw cannotWrite();
    }
    const auto listing = m_listings.find(folder);
    if (listing != m_listings.end()) {
        listing->insert(entry.fileName());
    }
    if (const auto saved = entryIdentity(destination)) {
        m_saved.insert(*saved);
    }
}

void ReducedCopySaver::finish() {
    for (auto& [folder, flush] : m_flushes) {
        if (!flush->flush()) {
            throw Failure(QStringLiteral("Cannot write the copies in %1: %2")
                              .arg(native(folder), QString::fromStdString(flush->error())));
        }
    }
}

} // namespace Results
