// Whether this process can take a given amount of memory more without the system running short
// or an allocation failing, from what the system reports. Qt-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Compare {

/// A limit and what is already used under it, in bytes.
struct MemoryLimit {
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
};

/// What the system reports, in bytes; nothing where a figure is unknown or has no limit.
struct MemoryFacts {
    std::optional<std::uint64_t> available; ///< physical memory free for use, and free swap
    /// Every control group limit over this process: each level of the unified hierarchy from
    /// its own group up to the root, and each level of the older memory hierarchy.
    std::vector<MemoryLimit> groupLimits;
    std::optional<std::uint64_t> addressSpaceLimit; ///< RLIMIT_AS
    std::optional<std::uint64_t> addressSpaceUsed;
    std::optional<std::uint64_t> dataLimit; ///< RLIMIT_DATA
    std::optional<std::uint64_t> dataUsed;
};

/// The figures as they are now.
[[nodiscard]] MemoryFacts currentMemoryFacts();

/// The figures as the files under root report them, root standing for "/" (Linux only; tests
/// give a made-up tree). Resource limits are not read from files and stay unknown.
[[nodiscard]] MemoryFacts memoryFactsUnder(const std::string& root);

/// True when bytes more fit under every known limit. A limit already exceeded leaves no room.
[[nodiscard]] bool canSpare(std::uint64_t bytes, const MemoryFacts& facts);

/// Room held for an allocation about to be made: while it lives, every other reservation sees
/// these bytes as taken, so two decodes at once cannot both pass on the same headroom.
class MemoryReservation {
public:
    /// A reservation of bytes when they fit beside every other one held now; nothing otherwise.
    [[nodiscard]] static std::optional<MemoryReservation> take(std::uint64_t bytes,
                                                               const MemoryFacts& facts);
    MemoryReservation(MemoryReservation&& other) noexcept;
    MemoryReservation& operator=(MemoryReservation&&) = delete;
    MemoryReservation(const MemoryReservation&) = delete;
    MemoryReservation& operator=(const MemoryReservation&) = delete;
    ~MemoryReservation();

private:
    explicit MemoryReservation(std::uint64_t bytes) : m_bytes(bytes) {}
    std::uint64_t m_bytes = 0;
};

} // namespace Compare
