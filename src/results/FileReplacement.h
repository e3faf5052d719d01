// A file written in place of whatever its name holds. The bytes go to a new file beside the name,
// renamed onto it once complete: the rename replaces the entry itself, so a link at the name goes
// and whatever it leads to is never written, and the name never holds a partial file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Results {

class FileReplacement {
public:
    /// Creates the new file beside destination, readable by its owner alone until committed;
    /// isOpen() tells whether that worked and error() why not.
    explicit FileReplacement(std::filesystem::path destination);
    /// Takes file, a plain file of this user open as handle, as the new file instead of writing
    /// one: it gets a second name beside destination and is private until committed; commit()
    /// then moves it into place and drops its first name, so not a byte is copied. isOpen() is
    /// false when that cannot be (another file system, one without second names, Windows, or
    /// file no longer names the file handle reads); the caller then writes a new file instead.
    FileReplacement(std::filesystem::path destination, const std::filesystem::path& file,
                    int handle);
    /// Removes the new file unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    [[nodiscard]] bool isOpen() const { return m_handle >= 0; }
    /// Writes all of data (not for a file taken over); false, with error() set, when the system
    /// refused some of it.
    [[nodiscard]] bool write(const char* data, std::size_t size);
    /// Gives the new file mode (permission bits; Windows has none) and renames it onto the
    /// destination, flushing it first when it replaces an entry; false, with error() set, when
    /// any step failed. A new name is made durable by a FolderFlush. modified, when given, is
    /// the modification time the file gets before it takes the name.
    [[nodiscard]] bool commit(unsigned mode,
                              std::optional<std::filesystem::file_time_type> modified = {});
    /// The system's reason for the last failure.
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    void fail();
    void discard();
    void releaseLock();
    void lock();
    void dropFirstName();

    std::filesystem::path m_destination;
    std::filesystem::path m_temporary;
    /// The first name of a file taken over, dropped once the file is in place.
    std::filesystem::path m_taken;
    int m_handle = -1;
    int m_lockHandle = -1;
    std::string m_error;
};

/// Makes every file written into a folder durable at once: the new names a save made are not
/// flushed one by one (FileReplacement flushes only what replaces an earlier file).
class FolderFlush {
public:
    /// Open it before the first file is written into folder.
    explicit FolderFlush(const std::filesystem::path& folder);
    ~FolderFlush();
    FolderFlush(const FolderFlush&) = delete;
    FolderFlush& operator=(const FolderFlush&) = delete;

    /// False, with error() set, when the data could not be flushed or a write into the file
    /// system failed after it was opened.
    [[nodiscard]] bool flush();
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    int m_handle = -1;
    std::string m_error;
};

/// The mode for a copy of source: what a new file gets from the umask, and never open to more
/// users than source is. A private source, or one that cannot be looked at, gives a private copy.
[[nodiscard]] unsigned copyMode(const std::filesystem::path& source);

} // namespace Results
