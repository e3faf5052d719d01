// A converter run allocates and frees its buffers once each, so returning memory to the system
// gains nothing, while every fresh 4 KiB page costs a fault: on a virtual machine those faults
// were a tenth of a run. The heap is grown once by a large step, marked for large pages
// (2 MiB, one fault each), and kept.
#include "LargePageHeap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace nconvert {

#if defined(__GLIBC__) && defined(__linux__)

namespace {
// Buffers below this come from the heap; a 16-megapixel image's largest buffer is under it,
// larger images get their own mappings as usual.
constexpr int kLargestHeapBlock = 64 << 20;
constexpr int kHeapStep = 32 << 20;
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Blocks held for the whole run; kept here, where leak checkers see them, and volatile, so the
// compiler cannot drop their allocation as unused.
void* volatile heldProbe = nullptr;
void* volatile heldCover = nullptr;
} // namespace

void prepareHeap() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock);
    mallopt(M_TOP_PAD, kHeapStep);
    // The worker threads allocate little; one heap for all keeps their blocks on large pages.
    mallopt(M_ARENA_MAX, 1);
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // Grows the heap by about twice the step; freed, the block stays in the heap for reuse.
    // (Volatile, so the compiler cannot drop the pair as unused.)
    void* volatile block = std::malloc(kHeapStep);
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t first = (before + kLargePage - 1) & ~(kLargePage - 1);
    if (after <= first) {
        return;
    }
    // Advice only: where large pages are off or unavailable, nothing changes.
    madvise(reinterpret_cast<void*>(first), after - first, MADV_HUGEPAGE);
    // The heap below the first large page would take its pages 4 KiB at a time, up to 512
    // faults where one would do: a block that is never touched covers it, so the run's buffers
    // start on a large page.
    heldProbe = std::malloc(1);
    const auto top = reinterpret_cast<std::uintptr_t>(heldProbe);
    if (top != 0 && top < first) {
        heldCover = std::malloc(first - top);
    }
}

#else

void prepareHeap() {}

#endif

} // namespace nconvert
