// Local paths out of dragged data.
#include "filelist/DroppedFiles.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace DroppedFiles {

bool HasLocalPaths(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    // One usable local URL is enough to accept the drag, so a drag holding only web addresses is
    // refused.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    });
}

QStringList LocalPaths(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        const QString local = url.toLocalFile();
        // Both checks are kept so that a non-file URL, or a file URL with no path, adds nothing.
        if (url.isLocalFile() && !local.isEmpty()) {
            paths.append(QDir::toNativeSeparators(local));
        }
    }
    return paths;
}

} // namespace DroppedFiles
