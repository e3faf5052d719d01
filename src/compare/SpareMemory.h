// Whether this process can take a given amount of memory more without the system running short
// or an allocation failing, from what the system reports. Qt-free.
#pragma once

#include <cstdint>
#include <optional>

namespace Compare {

/// What the system reports, in bytes; nothing where a figure is unknown or has no limit.
struct MemoryFacts {
    std::optional<std::uint64_t> available;  ///< physical memory free for use, and free swap
    std::optional<std::uint64_t> groupLimit; ///< the control group's memory limit
    std::optional<std::uint64_t> groupUsed;
    std::optional<std::uint64_t> addressSpaceLimit; ///< RLIMIT_AS
    std::optional<std::uint64_t> addressSpaceUsed;
    std::optional<std::uint64_t> dataLimit; ///< RLIMIT_DATA
    std::optional<std::uint64_t> dataUsed;
};

/// The figures as they are now.
[[nodiscard]] MemoryFacts currentMemoryFacts();

/// True when bytes more fit under every known limit. A limit already exceeded leaves no room.
[[nodiscard]] bool canSpare(std::uint64_t bytes, const MemoryFacts& facts);

} // namespace Compare
