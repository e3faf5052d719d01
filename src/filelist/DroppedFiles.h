// What a drop onto the file list carries: the local paths of the dragged files and folders.
#pragma once

#include <QStringList>

class QMimeData;

namespace DroppedFiles {

/// True when data offers at least one local file or folder.
[[nodiscard]] bool HasLocalPaths(const QMimeData* data);

/// The local paths that data offers, in the order the drag source supplied them, with the
/// platform's separators. Anything that is not a local file (web addresses, text) is left out.
[[nodiscard]] QStringList LocalPaths(const QMimeData* data);

} // namespace DroppedFiles
