// What each palette kind's reader sees of a file, and the readers PaletteFile.cpp picks from.
#pragma once

#include "nconv/PaletteFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace nconv::palettefile {

/// The start of the file (all of it when small) and its last bytes.
struct FileView {
    std::span<const std::uint8_t> head;
    std::span<const std::uint8_t> tail;
    std::uint64_t size = 0;

    [[nodiscard]] bool isWhole() const { return head.size() == size; }
    [[nodiscard]] bool startsWith(std::string_view magic, std::size_t offset = 0) const {
        return head.size() >= offset + magic.size() &&
               std::equal(magic.begin(), magic.end(),
                          head.begin() + static_cast<std::ptrdiff_t>(offset),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    }
};

/// How much of a file's start is read: far more than any palette kind needs.
inline constexpr std::size_t kHeadBytes = std::size_t{1} << 20;
/// How much of its end is read: a PCX file's 256-colour block.
inline constexpr std::size_t kTailBytes = 769;

[[nodiscard]] inline std::uint32_t littleEndian(std::span<const std::uint8_t> bytes,
                                                std::size_t offset, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = (value << 8) | bytes[offset + i];
    }
    return value;
}

[[nodiscard]] inline PaletteFile failed(std::string kind, std::string why) {
    PaletteFile out;
    out.kind = std::move(kind);
    out.error = std::move(why);
    return out;
}

/// The checks every kind ends with: at least one entry, at most 256.
[[nodiscard]] PaletteFile finished(PaletteFile palette);

[[nodiscard]] PaletteFile readJascPalette(const FileView& file);
[[nodiscard]] PaletteFile readGimpPalette(const FileView& file);
[[nodiscard]] PaletteFile readRiffPalette(const FileView& file);
/// 768 bytes (raw 6-bit or 8-bit) or 772 (with count and transparent index).
[[nodiscard]] PaletteFile readColourTable(const FileView& file);
[[nodiscard]] PaletteFile readPcxPalette(const FileView& file);
/// Nothing (an empty kind) when the file does not look like a BMP file.
[[nodiscard]] PaletteFile readBmpPalette(const FileView& file);
[[nodiscard]] bool looksLikeBmp(const FileView& file);
[[nodiscard]] bool looksLikePcx(const FileView& file);

} // namespace nconv::palettefile
