// Temporary colour reduction so the converter links end to end; the real quantiser replaces it.
#include "nconv/Quantize.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace nconv {

IndexedImage quantize(const RgbImage& image, const QuantizeOptions& options) {
    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    const std::size_t count = image.pixels.size() / 3;
    out.indices.resize(count);
    const auto levels = static_cast<std::size_t>(std::max(2, options.maxColors));
    std::map<std::uint32_t, std::uint8_t> lookup;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.pixels[i * 3];
        const std::uint32_t key = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        auto found = lookup.find(key);
        if (found == lookup.end()) {
            if (out.palette.size() < levels) {
                found = lookup.emplace(key, static_cast<std::uint8_t>(out.palette.size())).first;
                out.palette.push_back({p[0], p[1], p[2]});
            } else {
                found = lookup.emplace(key, std::uint8_t{0}).first;
            }
        }
        out.indices[i] = found->second;
    }
    if (out.palette.empty()) {
        out.palette.push_back({});
    }
    return out;
}

} // namespace nconv
