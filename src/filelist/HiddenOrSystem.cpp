// The platform's notion of a hidden entry; the only file here that asks the platform directly.
#include "filelist/AddFolder.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace AddFolder {

bool IsHiddenOrSystem(const QString& path) {
    // A dropped folder may come with a trailing separator; its own name decides, not the
    // empty text after that separator.
    QString trimmed = QDir::fromNativeSeparators(path);
    const auto isDriveRoot = [](const QString& text) {
        return text.size() == 3 && text[1] == QLatin1Char(':');
    };
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')) && !isDriveRoot(trimmed)) {
        trimmed.chop(1);
    }
    const QFileInfo info(trimmed);
    if (info.isRoot()) {
        // Drive roots carry the hidden and system attributes, yet the user sees them everywhere.
        return false;
    }
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(info.absoluteFilePath());
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(native.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
    return info.isHidden();
#endif
}

} // namespace AddFolder
