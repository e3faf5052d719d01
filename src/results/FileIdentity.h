// Which file a path names, as the file system knows it rather than as the path is spelled: two
// paths name one file when their identities are equal, whatever letter case, links, bind mounts
// or second names lie between them.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace Results {

struct FileIdentity {
    std::uint64_t device = 0; ///< the file system (the volume's serial number on Windows)
    std::uint64_t file = 0;   ///< the file's number on it (the file index on Windows)
    auto operator<=>(const FileIdentity&) const = default;
};

enum class LinkAtPath {
    Follow, ///< the file a link at the path leads to
    Own,    ///< the link itself
};

/// The identity of what path names; nothing when it names nothing (a dangling link followed).
[[nodiscard]] std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path,
                                                       LinkAtPath link);

} // namespace Results
