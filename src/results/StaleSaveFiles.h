// The temporary files a save writes beside its copies carry the program's mark in their names
// and are held locked while they exist. A save killed half-way leaves one behind; the next save
// into that folder, or the next start, removes such leftovers: only files with the mark, of this
// user, with one name, that no running save holds.
#pragma once

#include <filesystem>
#include <string>

namespace Results {

/// What a save's temporary names carry between the copy's name and the number.
inline const std::string kSaveMark = ".vantorel-save-";

/// Removes the stale temporary files of earlier saves from folder; a link in the folder's place
/// is not followed. Returns how many went.
int removeStaleSaveFiles(const std::filesystem::path& folder);

} // namespace Results
