// The name of a temporary file written beside a target and renamed onto it once complete:
// "." + the target's name + tag + number + ".tmp", with the target's name cut short where the
// whole would pass the longest name a folder holds (255 bytes, or UTF-16 units on Windows), so a
// target of any legal name can be written. Header-only and Qt-free: the converter and the
// application both use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace nconv {

inline constexpr std::size_t kLongestFileName = 255;

[[nodiscard]] inline std::filesystem::path siblingTemporaryName(const std::filesystem::path& target,
                                                                const std::string& tag,
                                                                std::uint64_t number) {
    using Text = std::filesystem::path::string_type;
    const std::string tailBytes = tag + std::to_string(number) + ".tmp";
    const Text tail(tailBytes.begin(), tailBytes.end());
    Text name = target.filename().native();
    const std::size_t room = kLongestFileName - 1 - tail.size();
    if (name.size() > room) {
        std::size_t cut = room;
#ifdef _WIN32
        // Never between the two halves of a surrogate pair.
        if (cut > 0 && name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) {
            --cut;
        }
#else
        // Never inside a UTF-8 sequence: back up over continuation bytes to a lead byte.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
#endif
        name.resize(cut);
    }
    Text full;
    full.push_back('.');
    full += name;
    full += tail;
    return target.parent_path() / std::filesystem::path(full);
}

} // namespace nconv
