// Header palette rules: CGA mode files, header palettes left empty, and plain RGB entries.
#include "HeaderPalette.h"

#include <algorithm>
#include <array>

namespace nconv::detail {
namespace {

constexpr std::array<Rgb, 16> kStandardColours{{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

Rgb entry(const PcxHeader& header, std::size_t i) {
    return {header.colormap[i * 3], header.colormap[i * 3 + 1], header.colormap[i * 3 + 2]};
}

// Paint programs of the CGA era stored the video mode in the resolution fields and only two
// control bytes in the palette area; files that use the area for real colours fill entries 2
// and 3, which CGA files leave zero.
bool isCgaFile(const PcxHeader& header) {
    const bool cgaMode =
        (header.layout() == PcxLayout{2, 1} && header.hDpi == 320 && header.vDpi == 200) ||
        (header.layout() == PcxLayout{1, 1} && header.hDpi == 640 && header.vDpi == 200);
    return cgaMode && std::all_of(header.colormap.begin() + 6, header.colormap.begin() + 12,
                                  [](std::uint8_t b) { return b == 0; });
}

std::vector<Rgb> cgaPalette(const PcxHeader& header) {
    const Rgb background = kStandardColours[header.colormap[0] >> 4];
    if (header.bitsPerPixel == 1) {
        // Mono: clear bits are black, set bits take the colour in the first byte.
        return {kBlack, background};
    }
    const std::uint8_t control = header.colormap[3];
    const bool colourBurst = (control & 0x80) != 0;
    const bool secondPalette = (control & 0x40) != 0;
    const bool bright = (control & 0x20) != 0;
    std::array<std::size_t, 3> colours{};
    if (!colourBurst) {
        colours = {3, 4, 7};
    } else if (secondPalette) {
        colours = {3, 5, 7};
    } else {
        colours = {2, 4, 6};
    }
    std::vector<Rgb> palette{background};
    for (const std::size_t c : colours) {
        palette.push_back(kStandardColours[bright ? c + 8 : c]);
    }
    return palette;
}

} // namespace

std::vector<Rgb> headerPalette(const PcxHeader& header) {
    const std::size_t count = header.layout().paletteSize();
    if (isCgaFile(header)) {
        return cgaPalette(header);
    }
    std::vector<Rgb> palette(count);
    for (std::size_t i = 0; i < count; ++i) {
        palette[i] = entry(header, i);
    }
    const bool allSame = std::all_of(palette.begin(), palette.end(),
                                     [&palette](Rgb c) { return c == palette.front(); });
    if (!allSame) {
        return palette;
    }
    // Writers that had no palette to store left the area empty: the hardware colours apply.
    if (count == 2) {
        return {kBlack, kWhite};
    }
    std::copy_n(kStandardColours.begin(), count, palette.begin());
    return palette;
}

} // namespace nconv::detail
