// Which decoded files other common decoders read back exactly as we do, so that the file's own
// bytes may stand in for a re-encoding.
#include "ByteParts.h"
#include "PcxHeader.h"
#include "RowPacker.h"
#include "nconv/PcxDecoder.h"

#include <algorithm>
#include <array>

namespace nconv {
namespace {

bool readsAlike(detail::ByteParts& file, const DecodedPcx& decoded) {
    std::array<std::uint8_t, detail::kHeaderSize> bytes{};
    if (!decoded.ok() || !file.copy(0, bytes)) {
        return false;
    }
    const PcxInfo& info = decoded.info;
    const detail::PcxHeader header = detail::parseHeader(bytes);
    // Some readers take the edges as signed numbers; others reject other versions or raw data.
    if (info.version != 5 || info.encoding != 1 || header.xMax > 32767 || header.yMax > 32767 ||
        info.runsCrossScanlines) {
        return false;
    }
    const std::size_t minimum = detail::minBytesPerLine(info.width, info.layout.bitsPerPixel);
    if (info.layout == kLayout8x1) {
        // The palette block must sit both right after the data and at the end of the file, and
        // the row length must be the minimum or the minimum rounded up to even.
        return (info.bytesPerLine == minimum || info.bytesPerLine == minimum + (minimum & 1)) &&
               info.vgaPaletteOffset == info.dataEnd &&
               file.size() - info.dataEnd == detail::kVgaPaletteBlockSize;
    }
    if (info.layout != kLayout1x2 && info.layout != kLayout1x4) {
        return false;
    }
    // Planar rows must not be padded; a header palette with all entries alike is replaced by
    // different default colours in different readers.
    const std::size_t entries = info.layout.paletteSize();
    const auto first = header.colormap.begin();
    bool allAlike = true;
    for (std::size_t i = 1; i < entries; ++i) {
        allAlike =
            allAlike && std::equal(first, first + 3, first + static_cast<std::ptrdiff_t>(i * 3));
    }
    return info.bytesPerLine == minimum && !allAlike;
}

} // namespace

bool readsAlikeEverywhere(std::span<const std::uint8_t> file, const DecodedPcx& decoded) {
    detail::ByteParts parts(file);
    return readsAlike(parts, decoded);
}

bool readsAlikeEverywhere(ByteSource& file, const DecodedPcx& decoded) {
    detail::ByteParts parts(file, detail::kPartBytes);
    return readsAlike(parts, decoded);
}

} // namespace nconv
