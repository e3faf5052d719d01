// Greedy maximal runs: for a fixed byte sequence no other split is shorter.
#include "RleEncoder.h"

#include "ByteRuns.h"

#include <bit>

namespace nconv::detail {

std::size_t rleScanlineBytes(std::span<const std::uint8_t> line) {
    // Every run costs two bytes, except a lone byte below 0xC0 (one) and a run longer than one
    // count holds. Runs and lone bytes are counted 64 bytes at a time from bit masks; a run
    // that long must cross a 64-byte boundary, so it is found where the masks meet.
    const std::uint8_t* const bytes = line.data();
    const std::size_t size = line.size();
    if (size == 0) {
        return 0;
    }
    std::size_t runs = 1;
    std::size_t loneLow = 0;
    std::size_t longRunExtra = 0;
    std::size_t lastStart = 0;
    // The run from lastStart ends at end: lone and long runs get their share.
    const auto closeRun = [&](std::size_t end) {
        const std::size_t length = end - lastStart;
        const std::uint8_t value = bytes[lastStart];
        if (length == 1) {
            loneLow += value < 0xC0 ? 1 : 0;
        } else if (length > kMaxRun) {
            longRunExtra += rleRunBytes(length, value) - 2;
        }
    };
    std::size_t base = 1;
    for (; base + 64 <= size; base += 64) {
        const std::uint64_t starts = runStartMask(bytes + base);
        if (starts == 0) {
            continue;
        }
        std::uint64_t low = 0;
        for (unsigned word = 0; word < 8; ++word) {
            low |= std::uint64_t{highByteMask(loadLittleEndian(bytes + base + word * 8))}
                   << (8 * word);
        }
        low = ~low;
        closeRun(base + static_cast<std::size_t>(std::countr_zero(starts)));
        // Inside the block a run ends where the next starts; two starts in a row are a lone
        // byte, and no run here can be longer than one count holds.
        runs += static_cast<std::size_t>(std::popcount(starts));
        loneLow += static_cast<std::size_t>(std::popcount(starts & (starts >> 1) & low));
        lastStart = base + 63 - static_cast<std::size_t>(std::countl_zero(starts));
    }
    for (; base < size; ++base) {
        if (bytes[base] != bytes[base - 1]) {
            closeRun(base);
            ++runs;
            lastStart = base;
        }
    }
    closeRun(size);
    return 2 * runs - loneLow + longRunExtra;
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
