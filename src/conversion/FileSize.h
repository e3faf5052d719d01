// A file's size in bytes and the short text the results window shows for it.
#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace FileSize {

/// The length of the file at path, 64-bit. 0 when nothing can be measured: a missing file, a
/// folder, anything that is not a regular file, or a file that cannot be opened for reading.
/// Never fails and never reports.
[[nodiscard]] qint64 FileSizeOf(const QString& path);

/// The display text of a size: "2 Bytes", "1,023 Bytes", "1 KB", "1. MB", "4.77 MB", "2. GB";
/// the empty text for 0, 1 and negative sizes. Separators are the given locale's (by default the
/// user's).
[[nodiscard]] QString FormatFileSize(qint64 size, const QLocale& locale = QLocale());

} // namespace FileSize
