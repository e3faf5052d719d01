// How a reduced copy shows tones its palette lacks.
#pragma once

namespace nconv {

enum class Dithering {
    None,     ///< every pixel its nearest colour: solid areas, the smallest files
    FineDots, ///< error diffusion: keeps the tone seen from a step away, at the most bytes
    Pattern,  ///< an 8 x 8 threshold matrix: repeating rows that stay small, a coarser tone
};

} // namespace nconv
