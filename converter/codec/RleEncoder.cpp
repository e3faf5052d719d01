// Greedy maximal runs: for a fixed byte sequence no other split is shorter.
#include "RleEncoder.h"

#include "ByteRuns.h"

namespace nconv::detail {

std::size_t rleScanlineBytes(std::span<const std::uint8_t> line) {
    std::size_t total = 0;
    forEachRun(line.data(), line.size(), [&total](std::uint8_t value, std::size_t length) {
        total += rleRunBytes(length, value);
    });
    return total;
}

void appendRleScanline(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> line) {
    // Room for the worst case (every byte a counted run of one) is made up front and the unused
    // tail given back, so the loop writes through a plain pointer.
    const std::size_t start = out.size();
    out.resize(start + 2 * line.size());
    std::uint8_t* write = out.data() + start;
    forEachRun(line.data(), line.size(), [&write](std::uint8_t value, std::size_t length) {
        for (; length > kMaxRun; length -= kMaxRun) {
            *write++ = static_cast<std::uint8_t>(0xC0 | kMaxRun);
            *write++ = value;
        }
        // The last piece (1 to 63 bytes) without a branch on its kind: both bytes are stored and
        // the pointer moves past one or two of them. The room reserved covers the spare byte.
        // Written as arithmetic: lone and repeated bytes alternate unpredictably in photographs,
        // and a branch here would be mispredicted at every other run.
        const unsigned counted =
            static_cast<unsigned>(length > 1) | static_cast<unsigned>(value >= 0xC0);
        const unsigned keepCount = 0u - counted;
        const unsigned countByte = 0xC0u | static_cast<unsigned>(length);
        write[0] = static_cast<std::uint8_t>((countByte & keepCount) | (value & ~keepCount));
        write[1] = value;
        write += 1 + counted;
    });
    out.resize(static_cast<std::size_t>(write - out.data()));
}

} // namespace nconv::detail
