// Copies reduced scratch files to their destinations for one save, refusing what would destroy
// data: a listed source, or a copy already made in this save from another source of that name.
// Files are told apart by their identity on disk, never by the spelling of their paths.
#pragma once

#include "conversion/ScratchFileCheck.h"
#include "results/FileIdentity.h"
#include "results/FileReplacement.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Results {

class ReducedCopySaver {
public:
    /// sourcePaths: every listed source; none of them is ever written to or replaced.
    explicit ReducedCopySaver(const QStringList& sourcePaths);

    /// Copies scratchPath, the reduced copy of sourcePath, to destination, when it is still the
    /// file the run found (expected), read without following a link; replacing an earlier
    /// save's copy or a link found there (never what the link leads to). The copy is no more
    /// open to other users than sourcePath. The destination only ever holds a complete copy:
    /// the bytes go to a new file beside it that is renamed into place. Throws Failure, naming
    /// the cause, when the copy is refused or fails; the destination is then as it was. With
    /// keepTime the copy gets sourcePath's modification time.
    void save(const QString& scratchPath, const Conversion::ScratchFile& expected,
              const QString& destination, const QString& sourcePath, bool keepTime = false);

    /// The scratch files are not needed once saved (the command line ends with its save; the
    /// window keeps them for the comparison and a second save): each is then moved into place
    /// instead of copied, where it lies on the destination's file system.
    void setMovesScratchFiles(bool moves) { m_movesScratchFiles = moves; }

    /// Makes every copy saved so far durable. Throws Failure when that fails, or when a write
    /// into one of the folders failed late: the copies there may then be incomplete.
    void finish();

private:
    /// The identity of the entry at path itself (a link there is not followed), taken through
    /// the spelling its folder lists.
    [[nodiscard]] std::optional<FileIdentity> entryIdentity(const QString& path);
    [[nodiscard]] QString listedSpelling(const QString& path);

    std::set<FileIdentity> m_sources;
    std::set<FileIdentity> m_saved;
    /// The names each folder looked at lists, kept for the save so that a folder is read once.
    QHash<QString, QSet<QString>> m_listings;
    /// One per folder saved into, opened before its first copy.
    std::map<QString, std::unique_ptr<FolderFlush>> m_flushes;
    std::vector<char> m_buffer;
    bool m_movesScratchFiles = false;
};

} // namespace Results
