// The files a batch run converts, found as a drop of its paths onto the window's list finds them:
// a file as it is, a folder with the PCX files of its whole tree.
#pragma once

#include <QString>
#include <QStringList>

namespace Batch {

struct DroppedSources {
    /// Full paths, in the order the window would list them.
    QStringList files;
    /// Beside each file, the parent of the folder it was found in ("" for a file named itself).
    QStringList bases;
    /// Paths that name nothing.
    QStringList missing;
    /// Files and folders left out because no path can name them.
    int unnamable = 0;
};

/// fullPaths: files and folders as full paths. A folder adds every file of its tree whose name
/// ends in ".pcx" in any letter case, folder by folder as a drop walks them, names beginning with
/// "~" and hidden folders left out.
[[nodiscard]] DroppedSources FindDroppedSources(const QStringList& fullPaths);

} // namespace Batch
