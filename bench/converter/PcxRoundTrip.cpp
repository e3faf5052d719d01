// pcx_roundtrip: reads, decodes, re-encodes and writes one PCX file without reducing colours,
// so the benchmark can tell the quantiser's share of the converter's time from the rest. It
// starts and sets up memory as nconvert does.
#include "LargePageHeap.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    // Memory set up as the converter sets it up, so the floor is the converter's own.
    nconvert::prepareHeap();
    if (argc != 3) {
        std::fputs("usage: pcx_roundtrip IN.pcx OUT.pcx\n", stderr);
        return 2;
    }
    // One read of the known size: the floor this program measures should not include a
    // byte-by-byte copy.
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        std::fprintf(stderr, "%s: cannot read the file\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        std::fprintf(stderr, "%s: cannot read the file\n", argv[1]);
        return 1;
    }
    const nconv::DecodedPcx decoded = nconv::decodePcx(bytes);
    if (!decoded.ok()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], nconv::pcxErrorMessage(decoded.error).data());
        return 1;
    }
    const std::vector<std::uint8_t> encoded = decoded.isTrueColour()
                                                  ? nconv::encodePcxRgb(decoded.rgb)
                                                  : nconv::encodePcx(decoded.indexed);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(encoded.data()),
              static_cast<std::streamsize>(encoded.size()));
    return encoded.empty() || !out ? 1 : 0;
}
