// The folder routines shared by the folder search, drag and drop and the sample files.
#pragma once

#include "shell/Main.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace AddFolder {

/// Called where a walk lets the window handle its pending events.
using EventPump = std::function<void()>;

/// Appends to folders (each item ending in the separator) every folder below them, breadth-first
/// by depth: first all folders one level below the items, then two levels below, and so on. Within
/// a level, folders follow their parents' order, and siblings follow name order. Hidden and system
/// folders are neither listed nor entered. A folder that cannot be read is listed but yields
/// nothing below it, and a folder reached a second time (through a link) is not entered again, so a
/// walk always ends. Calls processEvents once per folder listed, once per subfolder found and once
/// before each append. Every call keeps its own listings, so walks may nest.
void CollectSubfolders(QStringList& folders, bool recursive,
                       const EventPump& processEvents = Main::ProcessEvents);

/// The names (no folder part) of the files in folder, with or without its trailing separator,
/// that match the wildcard pattern (letter case ignored; "*.*" matches every name), in name order.
/// Hidden files are included; folders are not. A folder that does not exist gives no name; one
/// that exists but cannot be read throws Failure.
[[nodiscard]] QStringList ListFolderFiles(const QString& folder, const QString& pattern);

/// How many entries of folder no path of this program can name, so that a listing leaves them
/// out: files that match the wildcard pattern and visible subfolders whose names the system's
/// file name encoding cannot carry (on Linux, names that are not valid UTF-8 under a UTF-8
/// locale). Always 0 where every name can be carried (Windows).
[[nodiscard]] int CountUnnamableEntries(const QString& folder, const QString& pattern);

/// True when path is hidden from the desktop's file manager: a leading "." on Linux, the hidden
/// or system attribute on Windows. A root folder never counts as hidden.
[[nodiscard]] bool IsHiddenOrSystem(const QString& path);

/// The folder a walk of folder saves its tree below: folder's parent ("/data" for "/data/game/"),
/// or folder itself when it is a root.
[[nodiscard]] QString BaseOf(const QString& folder, QChar separator = Main::Separator());

/// True when a drop or a search takes path as a folder to walk: an existing folder that is not
/// hidden or a system folder.
[[nodiscard]] bool IsWalkableFolder(const QString& path);

} // namespace AddFolder
