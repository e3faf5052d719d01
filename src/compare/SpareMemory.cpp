// Linux reports free memory and the process's use in /proc, control groups' limits under their
// mount points; resource limits come from getrlimit. Elsewhere only what the system offers as
// directly.
#include "compare/SpareMemory.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace Compare {
namespace {

/// The number after "name:" in a /proc file of such lines, in kB, as bytes.
std::optional<std::uint64_t> procField(const std::string& path, const std::string& name) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ':', 0) == 0) {
            std::istringstream value(line.substr(name.size() + 1));
            std::uint64_t kib = 0;
            if (value >> kib) {
                return kib * 1024;
            }
        }
    }
    return std::nullopt;
}

/// A file holding one number; "max" and anything unreadable give nothing.
std::optional<std::uint64_t> numberFile(const std::string& path) {
    std::ifstream in(path);
    std::uint64_t value = 0;
    if (in >> value) {
        return value;
    }
    return std::nullopt;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) {
        pieces.push_back(piece);
    }
    return pieces;
}

/// Where a control group hierarchy is mounted: the mount point and the group its root shows.
struct Mount {
    std::string point;
    std::string root;
};

/// The mount of the unified hierarchy (memoryController empty) or of the older hierarchy that
/// carries the memory controller, from /proc/self/mountinfo.
std::optional<Mount> findMount(const std::string& root, bool unified) {
    std::ifstream in(root + "/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        std::istringstream before(line.substr(0, dash));
        std::istringstream after(line.substr(dash + 3));
        std::string id, parent, device, mountRoot, point, fsType, source, superOptions;
        before >> id >> parent >> device >> mountRoot >> point;
        after >> fsType >> source >> superOptions;
        if (unified ? fsType == "cgroup2" : fsType == "cgroup") {
            if (!unified) {
                bool memory = false;
                for (const std::string& option : splitOn(superOptions, ',')) {
                    memory = memory || option == "memory";
                }
                if (!memory) {
                    continue;
                }
            }
            return Mount{point, mountRoot};
        }
    }
    return std::nullopt;
}

/// This process's group in the unified hierarchy (unified) or the memory hierarchy.
std::optional<std::string> groupOf(const std::string& root, bool unified) {
    std::ifstream in(root + "/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        bool wanted = unified ? line.rfind("0::", 0) == 0 : false;
        if (!unified) {
            for (const std::string& controller : splitOn(controllers, ',')) {
                wanted = wanted || controller == "memory";
            }
        }
        if (wanted) {
            return line.substr(second + 1);
        }
    }
    return std::nullopt;
}

/// The limits of every level from the process's group up to the hierarchy's root; a level
/// without a limit adds nothing. Limits at or above 2^62 mean "none" in the older hierarchy.
void addGroupLimits(const std::string& root, bool unified, std::vector<MemoryLimit>& limits) {
    const std::optional<Mount> mount = findMount(root, unified);
    std::optional<std::string> group = groupOf(root, unified);
    if (!mount || !group) {
        return;
    }
    // The mount shows the hierarchy from its root group down; a group outside it is not seen.
    std::string relative = *group;
    if (mount->root != "/") {
        if (relative.rfind(mount->root, 0) != 0) {
            return;
        }
        relative = relative.substr(mount->root.size());
    }
    const char* limitName = unified ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usedName = unified ? "/memory.current" : "/memory.usage_in_bytes";
    constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 62;
    for (;;) {
        while (!relative.empty() && relative.back() == '/') {
            relative.pop_back();
        }
        const std::string folder = root + mount->point + relative;
        const std::optional<std::uint64_t> limit = numberFile(folder + limitName);
        if (limit && *limit < kNoLimit) {
            limits.push_back({*limit, numberFile(folder + usedName).value_or(0)});
        }
        if (relative.empty()) {
            return;
        }
        relative.erase(relative.rfind('/'));
    }
}

#if !defined(_WIN32)
std::optional<std::uint64_t> softLimit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}
#endif

bool fitsUnder(std::uint64_t bytes, const std::optional<std::uint64_t>& limit,
               const std::optional<std::uint64_t>& used) {
    if (!limit) {
        return true;
    }
    const std::uint64_t inUse = used.value_or(0);
    return inUse <= *limit && bytes <= *limit - inUse;
}

std::mutex g_reservedLock;
std::uint64_t g_reserved = 0;

} // namespace

MemoryFacts memoryFactsUnder(const std::string& root) {
    MemoryFacts facts;
    const auto available = procField(root + "/proc/meminfo", "MemAvailable");
    if (available) {
        facts.available = *available + procField(root + "/proc/meminfo", "SwapFree").value_or(0);
    }
    addGroupLimits(root, true, facts.groupLimits);
    addGroupLimits(root, false, facts.groupLimits);
    facts.addressSpaceUsed = procField(root + "/proc/self/status", "VmSize");
    facts.dataUsed = procField(root + "/proc/self/status", "VmData");
    return facts;
}

MemoryFacts currentMemoryFacts() {
    MemoryFacts facts;
#if defined(__linux__)
    facts = memoryFactsUnder("");
#endif
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) != 0) {
        facts.available = status.ullAvailPhys;
        facts.addressSpaceLimit = status.ullTotalVirtual;
        facts.addressSpaceUsed = status.ullTotalVirtual - status.ullAvailVirtual;
    }
#else
    facts.addressSpaceLimit = softLimit(RLIMIT_AS);
    facts.dataLimit = softLimit(RLIMIT_DATA);
#endif
    return facts;
}

bool canSpare(std::uint64_t bytes, const MemoryFacts& facts) {
    for (const MemoryLimit& group : facts.groupLimits) {
        if (!fitsUnder(bytes, group.limit, group.used)) {
            return false;
        }
    }
    return fitsUnder(bytes, facts.available, std::uint64_t{0}) &&
           fitsUnder(bytes, facts.addressSpaceLimit, facts.addressSpaceUsed) &&
           fitsUnder(bytes, facts.dataLimit, facts.dataUsed);
}

std::optional<MemoryReservation> MemoryReservation::take(std::uint64_t bytes,
                                                         const MemoryFacts& facts) {
    const std::lock_guard<std::mutex> guard(g_reservedLock);
    if (bytes > UINT64_MAX - g_reserved || !canSpare(g_reserved + bytes, facts)) {
        return std::nullopt;
    }
    g_reserved += bytes;
    return MemoryReservation(bytes);
}

MemoryReservation::MemoryReservation(MemoryReservation&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, 0)) {}

MemoryReservation::~MemoryReservation() {
    if (m_bytes != 0) {
        const std::lock_guard<std::mutex> guard(g_reservedLock);
        g_reserved -= m_bytes;
    }
}

} // namespace Compare
