// Greedy maximal runs: for a fixed byte sequence no other split is shorter.
#include "RleEncoder.h"

namespace nconv::detail {

void appendRleScanline(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> line) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        const std::uint8_t value = line[i];
        std::size_t run = 1;
        while (i + run < n && run < kMaxRun && line[i + run] == value) {
            ++run;
        }
        // A lone byte below 0xC0 stands for itself; anything else needs a count byte.
        if (run > 1 || value >= 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        }
        out.push_back(value);
        i += run;
    }
}

} // namespace nconv::detail
