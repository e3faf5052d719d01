// The nconvert command line: options in any order, checked before any file is touched.
#pragma once

#include "PaletteOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nconvert {

/// The largest -threads accepted; the quantiser uses at most as many as help it.
inline constexpr unsigned kMaxThreads = 256;

struct Request {
    int colours = 256;
    bool dither = false;
    bool ordered = false;       ///< -ordered: a threshold pattern instead of error diffusion
    bool blackAndWhite = false; ///< -bw: pure black and white, 1 bit per pixel
    bool runLength = true;      ///< -c 1 (the default) or -c 0
    /// -max-bytes: the written copy is at most this large, or nothing is written; 0 is no cap.
    std::uint64_t maxBytes = 0;
    /// Worker threads for the colour reduction; 0 (no -threads) means one per core.
    unsigned threads = 0;
    PaletteOptions palette; ///< -palette FILE and its companions
    std::string input;
    std::string output;
};

struct ParsedCommandLine {
    enum class Action { Convert, Help, Version, Error };
    Action action = Action::Error;
    Request request;
    std::string error; ///< for Action::Error: what is wrong, one line
};

[[nodiscard]] ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

[[nodiscard]] const char* usageText();

/// True when path ends in ".pcx" in any letter case.
[[nodiscard]] bool hasPcxExtension(const std::string& path);

} // namespace nconvert
