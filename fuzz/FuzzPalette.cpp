// Fuzz target: any bytes as a palette file, whole and read in parts, with the same outcome: at
// most 256 entries and a transparent index among them when read, a reason when not.
#include "FuzzTarget.h"
#include "PartSource.h"
#include "nconv/PaletteFile.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const nconv::PaletteFile whole = nconv::readPaletteFile(file);
    PartSource parts(file);
    const nconv::PaletteFile inParts = nconv::readPaletteFile(parts);
    FUZZ_CHECK(whole.entries == inParts.entries && whole.error == inParts.error &&
               whole.warning == inParts.warning &&
               whole.transparentIndex == inParts.transparentIndex);
    if (!whole.ok()) {
        FUZZ_CHECK(whole.entries.empty() && !whole.transparentIndex);
        return 0;
    }
    FUZZ_CHECK(!whole.entries.empty() && whole.entries.size() <= nconv::kMaxPaletteEntries);
    FUZZ_CHECK(!whole.transparentIndex || *whole.transparentIndex < whole.entries.size());
    return 0;
}
