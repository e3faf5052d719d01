// Linux reports free memory and the process's use in /proc, a control group's limit under
// /sys/fs/cgroup; resource limits come from getrlimit. Elsewhere only what the system offers
// as directly.
#include "compare/SpareMemory.h"

#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace Compare {
namespace {

#if defined(__linux__)
/// The number after "name:" in a /proc file of such lines, in kB, as bytes.
std::optional<std::uint64_t> procField(const char* path, const std::string& name) {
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

/// The folder of this process's control group (unified hierarchy), or nothing.
std::optional<std::string> groupFolder() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("0::", 0) == 0) {
            return "/sys/fs/cgroup" + line.substr(3);
        }
    }
    return std::nullopt;
}
#endif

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

} // namespace

MemoryFacts currentMemoryFacts() {
    MemoryFacts facts;
#if defined(__linux__)
    const auto available = procField("/proc/meminfo", "MemAvailable");
    if (available) {
        facts.available = *available + procField("/proc/meminfo", "SwapFree").value_or(0);
    }
    if (const auto folder = groupFolder()) {
        facts.groupLimit = numberFile(*folder + "/memory.max");
        facts.groupUsed = numberFile(*folder + "/memory.current");
    }
    facts.addressSpaceUsed = procField("/proc/self/status", "VmSize");
    facts.dataUsed = procField("/proc/self/status", "VmData");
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
    return fitsUnder(bytes, facts.available, std::uint64_t{0}) &&
           fitsUnder(bytes, facts.groupLimit, facts.groupUsed) &&
           fitsUnder(bytes, facts.addressSpaceLimit, facts.addressSpaceUsed) &&
           fitsUnder(bytes, facts.dataLimit, facts.dataUsed);
}

} // namespace Compare
