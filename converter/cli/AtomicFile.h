// Writing a whole file so that it appears at its path complete or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace nconvert {

/// Writes bytes to a new temporary file beside path and renames it onto path once everything
/// is written. The file is readable by its owner alone while it is written; in place, it is as
/// open as a new file under the umask, but never more open than modeSource (the file it was
/// made from). Returns an empty string on success, else why it failed; no temporary file is
/// left behind either way.
[[nodiscard]] std::string writeFileAtomically(const std::filesystem::path& path,
                                              std::span<const std::uint8_t> bytes,
                                              const std::filesystem::path& modeSource);

} // namespace nconvert
