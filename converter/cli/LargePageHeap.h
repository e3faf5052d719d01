// Sets the C library's allocator up for a short-lived process that touches a few megabytes.
#pragma once

namespace nconvert {

/// Keeps freed memory for reuse and backs the heap with large pages where the system offers
/// them. Call once, first thing in main; does nothing where the C library cannot be tuned.
void prepareHeap();

} // namespace nconvert
