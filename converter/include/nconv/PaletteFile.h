// Fixed palettes read from the files other tools keep them in. The kind of file is told by its
// content, never by its name, and the entries come out exactly as stored, in their order.
#pragma once

#include "nconv/ByteSource.h"
#include "nconv/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nconv {

inline constexpr std::size_t kMaxPaletteEntries = 256;

struct PaletteFile {
    /// 1 to 256 entries when the file was read; empty when it was not.
    std::vector<Rgb> entries;
    /// The transparent index a 772-byte colour table names, if any.
    std::optional<std::uint8_t> transparentIndex;
    /// What the file was read as, for messages ("JASC-PAL palette", "BMP colour table", ...).
    std::string kind;
    /// Why the file gives no palette, one line; empty when it was read.
    std::string error;
    /// Read, but something in it was off (one line); empty when all was well.
    std::string warning;

    [[nodiscard]] bool ok() const { return error.empty(); }
};

/// Reads a palette from any of the kinds below, recognised by content: JASC-PAL text, GIMP
/// palette text, RIFF palette, a 768-byte table (6-bit VGA values when no byte exceeds 63,
/// 8-bit otherwise), a 772-byte colour table with entry count and transparent index, the
/// palette of a PCX file (the 256-colour block at its end, or its header's 16 entries) and the
/// colour table of a BMP file. Reads at most the first MiB and the last 769 bytes of the file.
[[nodiscard]] PaletteFile readPaletteFile(ByteSource& file);
[[nodiscard]] PaletteFile readPaletteFile(std::span<const std::uint8_t> file);

} // namespace nconv
