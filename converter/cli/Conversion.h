// One conversion: read the input, reduce its colours, write the smallest PCX.
#pragma once

#include "CommandLine.h"

#include <string>

namespace nconvert {

/// Input files larger than this are refused before reading them.
inline constexpr std::uintmax_t kMaxInputBytes = std::uintmax_t{2} << 30;

/// Runs request. Returns an empty string when the output was written, else the reason it was
/// not (one line); the output path is then left as it was and the input is never touched.
[[nodiscard]] std::string convert(const Request& request);

} // namespace nconvert
