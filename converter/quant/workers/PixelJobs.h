// How the passes over an image's pixels share them out: fixed-size jobs, so what each job
// adds up does not depend on the thread count.
#pragma once

#include <cstddef>

namespace nconv::quant {

/// Large enough to amortise handing out a job, small enough to balance two or four threads.
inline constexpr std::size_t kPixelsPerJob = std::size_t{1} << 15;

} // namespace nconv::quant
