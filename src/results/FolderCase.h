// Whether a folder tells names apart by letter case, found on the folder itself: FAT, NTFS and
// APFS volumes, casefolded ext4 folders and shares of them ignore it wherever they are mounted.
#pragma once

#include <QString>
#include <functional>

namespace Results {

/// Whether names in folder (which may not exist yet) are told apart only by letter case.
using CaseRule = std::function<bool(const QString& folder)>;

/// True when folder, or the nearest folder above it that exists, finds an entry by a spelling
/// that differs only in letter case. It looks at an entry already there, or else at a probe file
/// it makes and removes at once; a folder that can be neither read nor written counts as telling
/// case apart.
[[nodiscard]] bool folderIgnoresCase(const QString& folder);

/// folderIgnoresCase, asked once per existing folder however many folders of a save lie below it.
[[nodiscard]] CaseRule folderCaseOnce();

} // namespace Results
