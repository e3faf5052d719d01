// Plain main() for fuzz targets: replays saved inputs (files or folders, searched recursively)
// without libFuzzer, so regressions run in every build.
#include "FuzzTarget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A valid pointer even for empty inputs, as libFuzzer passes.
    static const std::uint8_t empty = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &empty : bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    const char* ci = std::getenv("CI");
    const bool strict = ci != nullptr && std::string(ci) == "true";
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (!fs::exists(path)) {
            std::fprintf(stderr, "%s: %s\n", strict ? "missing" : "skipped, missing", argv[i]);
            if (strict) {
                return 1;
            }
            continue;
        }
        if (fs::is_regular_file(path)) {
            replay(path);
            ++replayed;
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            if (entry.is_regular_file()) {
                replay(entry.path());
                ++replayed;
            }
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
