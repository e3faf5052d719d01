// Helpers shared by the codec tests: scratch folders, files, the corpus, pattern images and
// the reference decoders.
#pragma once

#include "nconv/Image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace codectest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

/// A fresh folder under the system temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

[[nodiscard]] std::optional<Bytes> readFile(const fs::path& path);
void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes);

/// True when the environment says CI=true: missing data and tools are then failures.
[[nodiscard]] bool inCi();
/// The corpus folder from VANTOREL_CORPUS_DIR, or nothing when it does not exist.
[[nodiscard]] std::optional<fs::path> corpusDir();

/// Every colour exactly: 3 bytes per pixel.
[[nodiscard]] Bytes toRgb(const nconv::IndexedImage& image);

/// An image using exactly `colours` palette entries (1 to 256, all distinct colours), with runs
/// of 1, 2, 62, 63, 64 and 126 pixels and the highest indices standing alone.
[[nodiscard]] nconv::IndexedImage patternImage(unsigned colours, std::uint32_t width,
                                               std::uint32_t height);

/// What each outside decoder made of one file; empty where it refused the file.
struct ReferenceDecodes {
    std::optional<Bytes> pillow;
    std::optional<Bytes> netpbm;
    std::optional<Bytes> magickRgb;
    std::optional<Bytes> magickRgba;
    std::optional<Bytes> graphicsMagick;
};

/// Runs Pillow, netpbm, ImageMagick and GraphicsMagick over files. Nothing when the decoders cannot
/// be run.
[[nodiscard]] std::optional<std::vector<ReferenceDecodes>>
decodeWithReferences(const std::vector<fs::path>& files);

/// The path's name as UTF-8, the form a program's arguments take everywhere.
[[nodiscard]] std::string utf8(const fs::path& path);

/// The built nconvert, in the application folder VANTOREL_APP_DIR names.
[[nodiscard]] fs::path nconvertPath();

/// What a finished program left: its exit code and everything it wrote.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs program with arguments (UTF-8, each passed as one argument exactly).
[[nodiscard]] ProgramRun runProgram(const fs::path& program,
                                    const std::vector<std::string>& arguments);

} // namespace codectest

/// Skips the test (fails it under CI=true) when something it needs is missing.
#define CODECTEST_REQUIRE(condition, what)                                                         \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (codectest::inCi()) {                                                               \
                FAIL() << "missing under CI: " << (what);                                          \
            }                                                                                      \
            GTEST_SKIP() << "skipped, missing: " << (what);                                        \
        }                                                                                          \
    } while (false)
