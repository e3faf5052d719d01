// One conversion: read the input, reduce its colours, write the smallest PCX.
#pragma once

#include "CommandLine.h"

#include <string>

namespace nconvert {

/// Input files larger than this are refused before reading them.
inline constexpr std::uintmax_t kMaxInputBytes = std::uintmax_t{2} << 30;

struct Outcome {
    /// Empty when the output was written, else the reason it was not (one line).
    std::string failure;
    /// The failure is that no copy fits in request.maxBytes.
    bool tooLarge = false;
};

/// Runs request. On failure the output path is left as it was; the input is never touched.
[[nodiscard]] Outcome convert(const Request& request);

} // namespace nconvert
