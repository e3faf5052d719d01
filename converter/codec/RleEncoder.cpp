// Greedy maximal runs: for a fixed byte sequence no other split is shorter.
#include "RleEncoder.h"

namespace nconv::detail {

std::size_t rleScanlineBytes(std::span<const std::uint8_t> line) {
    const std::uint8_t* const bytes = line.data();
    const std::size_t size = line.size();
    std::size_t total = 0;
    for (std::size_t i = 0; i < size;) {
        const std::size_t run = sameByteRun(bytes + i, size - i);
        total += rleRunBytes(run, bytes[i]);
        i += run;
    }
    return total;
}

void appendRleScanline(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> line) {
    const std::uint8_t* const bytes = line.data();
    const std::size_t size = line.size();
    // Room for the worst case (every byte a counted run of one) is made up front and the unused
    // tail given back, so the loop writes through a plain pointer.
    const std::size_t start = out.size();
    out.resize(start + 2 * size);
    std::uint8_t* write = out.data() + start;
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t value = bytes[i];
        std::size_t run = sameByteRun(bytes + i, size - i);
        i += run;
        for (; run >= kMaxRun; run -= kMaxRun) {
            *write++ = static_cast<std::uint8_t>(0xC0 | kMaxRun);
            *write++ = value;
        }
        if (run == 0) {
            continue;
        }
        if (run > 1 || value >= 0xC0) {
            *write++ = static_cast<std::uint8_t>(0xC0 | run);
        }
        *write++ = value;
    }
    out.resize(static_cast<std::size_t>(write - out.data()));
}

} // namespace nconv::detail
