// The few things the converter does differently on POSIX systems and on Windows: how it gets its
// arguments, how its standard streams end lines, and how it creates a file that must be new.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace nconvert::platform {

/// The arguments after the program name, as UTF-8 whatever the system's code page. Also sets the
/// standard streams up so that a line ends in "\n" alone. Call once, first thing in main.
[[nodiscard]] std::vector<std::string> startProgram(int argc, char** argv);

/// Creates path as a new file open for binary writing. Never opens an existing file, so never
/// truncates one: returns nullptr with errno EEXIST when the name is taken (other errno values
/// for other failures). On POSIX only its owner may read it (mode 0600).
[[nodiscard]] std::FILE* createNewFile(const std::filesystem::path& path);

/// Opens the still private file, before it is renamed into place, to whom a new file is open
/// under the umask, but never to more users than source is open to. Where the file system keeps
/// no modes (FAT) the file stays as it is; does nothing on Windows, whose files have no such
/// mode.
void giveCopyMode(std::FILE* file, const std::filesystem::path& source);

/// A path from UTF-8 text (what startProgram gives); a plain std::string would be read in the
/// ANSI code page on Windows.
[[nodiscard]] inline std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace nconvert::platform
