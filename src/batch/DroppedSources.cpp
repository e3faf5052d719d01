// The batch run's folder search, on the routines the window's drop uses.
#include "batch/DroppedSources.h"

#include "filelist/AddFolder.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"

namespace Batch {

// A named file is taken as it is, whatever its extension, with an empty base. A folder adds its
// tree's files, all with the base from BaseOf. A missing path is recorded and the remaining paths
// are still searched.
DroppedSources FindDroppedSources(const QStringList& fullPaths) {
    static const QString kPattern = QStringLiteral("*.pcx");
    // Nothing here needs events processed during the walk, so the pump does nothing.
    const AddFolder::EventPump noEvents = [] {};
    DroppedSources found;
    for (const QString& path : fullPaths) {
        if (!Main::FileExists(path)) {
            found.missing.append(path);
            continue;
        }
        if (!AddFolder::IsWalkableFolder(path)) {
            found.files.append(path);
            found.bases.append(QString());
            continue;
        }
        const QString base = AddFolder::BaseOf(path);
        // The list starts with the folder itself, written by JoinPath with an empty name.
        QStringList folders{Main::JoinPath(path, QString())};
        AddFolder::CollectSubfolders(folders, true, noEvents);
        for (const QString& folder : std::as_const(folders)) {
            // Unnamable entries are counted even when the folder's listing then fails.
            found.unnamable += AddFolder::CountUnnamableEntries(folder, kPattern);
            QStringList names;
            try {
                names = AddFolder::ListFolderFiles(folder, kPattern);
            } catch (const Failure&) {
                // A folder that cannot be read adds nothing, as in a drop.
            }
            for (const QString& name : std::as_const(names)) {
                if (!name.startsWith(QLatin1Char('~'))) {
                    found.files.append(Main::RepairDoubledRoot(Main::JoinPath(folder, name)));
                    found.bases.append(base);
                }
            }
        }
    }
    return found;
}

} // namespace Batch
