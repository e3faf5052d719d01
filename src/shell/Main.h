// Shared path and file helpers. Path rules are written once in terms of the separator, so they
// hold for Windows-style and POSIX paths alike.
#pragma once

#include <QChar>
#include <QString>

namespace Main {

/// The platform's separator: '\' on Windows, '/' elsewhere.
[[nodiscard]] QChar Separator();

/// True when the file system can report the last-modified time of whatever path names (file or
/// folder, hidden or not). Never fails, never changes anything.
[[nodiscard]] bool FileExists(const QString& path);

/// True when path names an ordinary file: not a folder, not hidden, not a system file.
[[nodiscard]] bool IsPlainFile(const QString& path);

/// The text after the last separator; the whole text when it holds none; "" when it ends in one.
[[nodiscard]] QString FileNameFromPath(const QString& path, QChar separator = Separator());

/// folder and name joined with exactly one separator between them.
[[nodiscard]] QString JoinPath(const QString& folder, const QString& name,
                               QChar separator = Separator());

/// Repairs the doubled separator that joining a root folder with a separator produces
/// ("D:\\x" becomes "D:\x"; "//x" at the start of a POSIX path becomes "/x").
[[nodiscard]] QString RepairDoubledRoot(const QString& path, QChar separator = Separator());

/// Deletes the file; every failure is ignored.
void DeleteFileQuietly(const QString& path);

/// Hands pending window events to their handlers. Long actions call this at fixed points so the
/// window stays responsive.
void ProcessEvents();

} // namespace Main
