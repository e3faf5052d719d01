// A BMP file's colour table: blue, green, red and a reserved byte per entry (blue, green, red
// in the oldest, 12-byte header form), right after the headers.
#include "PaletteKinds.h"

namespace nconv::palettefile {

namespace {

// Recognises a BMP file by its "BM" mark and a known info-header size, then copies its colour
// table into palette entries. Both functions read only the FileView's head. readBmpPalette uses
// the header size to pick the entry width (3 bytes for the 12-byte form, 4 otherwise), where the
// bit count lies and where the table starts. It checks the count and the table's bounds before any
// entry is copied.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// Colour masks follow the 40-byte header for these compressions.
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// The info-header size is the little-endian 4-byte field right after the 14-byte file header.
std::uint32_t infoHeaderSize(const FileView& file) {
    return littleEndian(file.head, kFileHeaderBytes, 4);
}

} // namespace

bool looksLikeBmp(const FileView& file) {
    if (!file.startsWith("BM") || file.head.size() < kFileHeaderBytes + 4) {
        return false;
    }
    switch (infoHeaderSize(file)) {
    case kCoreHeaderBytes:
    case 16: // the shortened second OS/2 form
    case kInfoHeaderBytes:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

PaletteFile readBmpPalette(const FileView& file) {
    const std::string kind = "BMP file";
    const std::span<const std::uint8_t> bytes = file.head;
    const std::uint32_t headerSize = infoHeaderSize(file);
    const bool core = headerSize == kCoreHeaderBytes;
    // Every non-core form needs 36 header bytes, so the compression and colours-used fields (the
    // latter ending at offset 50) can be read even when the header claims only 16.
    const std::size_t needed = kFileHeaderBytes + std::max<std::size_t>(headerSize, 16);
    if (bytes.size() < needed || (!core && bytes.size() < kFileHeaderBytes + 36)) {
        return failed(kind, "its header is cut short");
    }
    const std::uint32_t bitCount = littleEndian(bytes, kFileHeaderBytes + (core ? 10 : 14), 2);
    // Bit depths up to 8 give 2^bitCount entries (4 bits gives 16); deeper images give 0, which a
    // nonzero colours-used field can still replace.
    std::uint64_t count = bitCount <= 8 ? std::uint64_t{1} << bitCount : 0;
    std::size_t tableStart = kFileHeaderBytes + headerSize;
    if (!core && headerSize >= kInfoHeaderBytes) {
        if (const std::uint32_t used = littleEndian(bytes, kFileHeaderBytes + 32, 4); used != 0) {
            count = used;
        }
        const std::uint32_t compression = littleEndian(bytes, kFileHeaderBytes + 16, 4);
        // Only with the 40-byte header do the bit-field masks sit before the table: three of 4
        // bytes, or four with alpha.
        if (headerSize == kInfoHeaderBytes && compression == kBitFields) {
            tableStart += 12;
        } else if (headerSize == kInfoHeaderBytes && compression == kAlphaBitFields) {
            tableStart += 16;
        }
    }
    if (count == 0) {
        return failed(kind, "a " + std::to_string(bitCount) + "-bit BMP file has no colour table");
    }
    if (count > kMaxPaletteEntries) {
        return failed(kind, "its colour table has " + std::to_string(count) +
                                " entries, at most 256 can be used");
    }
    const std::size_t entryBytes = core ? 3 : 4;
    // count is at most 256 here, so this cannot overflow; 256 four-byte entries after the 54-byte
    // headers need 1078 bytes.
    if (tableStart + count * entryBytes > bytes.size()) {
        return failed(kind, "its colour table is cut short");
    }
    PaletteFile out;
    out.kind = kind;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = tableStart + i * entryBytes;
        // Entries are stored blue first, so their bytes are reversed into red, green, blue.
        out.entries.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
    }
    return finished(std::move(out));
}

} // namespace nconv::palettefile
