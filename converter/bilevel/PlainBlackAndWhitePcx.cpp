// Which 1-bit files every common reader shows as the same black and white, so that a
// black-and-white source's own bytes may stand in for a re-encoding.
#include "../codec/PcxHeader.h"
#include "../codec/RowPacker.h"
#include "nconv/BlackAndWhite.h"
#include "nconv/PcxDecoder.h"

#include <algorithm>

namespace nconv {

bool isPlainBlackAndWhitePcx(std::span<const std::uint8_t> file, const DecodedPcx& decoded) {
    if (!decoded.ok() || file.size() < detail::kHeaderSize) {
        return false;
    }
    const PcxInfo& info = decoded.info;
    const detail::PcxHeader header = detail::parseHeader(file.first<detail::kHeaderSize>());
    // Several readers ignore the header palette of 1-bit files and show clear bits black and
    // set bits white; only a header saying the same reads alike in the others.
    static constexpr std::uint8_t kBlackThenWhite[] = {0, 0, 0, 255, 255, 255};
    if (info.layout != PcxLayout{1, 1} ||
        !std::equal(std::begin(kBlackThenWhite), std::end(kBlackThenWhite),
                    header.colormap.begin())) {
        return false;
    }
    // The same limits as for the other layouts: signed edges, version and encoding, runs kept
    // inside their scanline, and nothing after the pixel data.
    if (info.version != 5 || info.encoding != 1 || header.xMax > 32767 || header.yMax > 32767 ||
        info.runsCrossScanlines || file.size() != info.dataEnd) {
        return false;
    }
    const std::size_t minimum = detail::minBytesPerLine(info.width, 1);
    return info.bytesPerLine == minimum || info.bytesPerLine == minimum + (minimum & 1);
}

} // namespace nconv
