// Quality floors on real photographs: at 256, 16 and 4 colours, without dithering, every photo
// here must come out at least as close to the original as the best-quality mode of a widely
// used palette quantiser gets it.
#include "nconv/PcxDecoder.h"
#include "nconv/Quantize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace nconv {
namespace {

namespace fs = std::filesystem;

// Missing corpus: skip on a developer's machine, fail in CI where it must be present.
std::optional<fs::path> corpusFolder(const std::string& sub) {
    const char* root = std::getenv("VANTOREL_CORPUS_DIR");
    if (root != nullptr && fs::is_directory(fs::path(root) / sub)) {
        return fs::path(root) / sub;
    }
    return std::nullopt;
}

#define REQUIRE_CORPUS(folder, sub)                                                                \
    const auto folder = corpusFolder(sub);                                                         \
    if (!folder) {                                                                                 \
        const char* ci = std::getenv("CI");                                                        \
        if (ci != nullptr && std::string(ci) == "true") {                                          \
            FAIL() << "corpus folder " << (sub) << " is missing (VANTOREL_CORPUS_DIR)";            \
        }                                                                                          \
        GTEST_SKIP() << "corpus folder " << (sub) << " not found; set VANTOREL_CORPUS_DIR";        \
    }

RgbImage decodePhoto(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const DecodedPcx decoded = decodePcx(bytes);
    EXPECT_TRUE(decoded.ok()) << path << ": " << pcxErrorMessage(decoded.error);
    return toRgb(decoded);
}

// PSNR of the reference quantiser on the same photos, from
//   pngquant --nofs --speed 1 N kodimNN.png   (pngquant 2.17.0, Debian 12)
// compared with the PNG in photos/ (identical pixels to photos-pcx/) by RGB mean squared error.
struct Floor {
    const char* photo;
    int colors;
    double referencePsnr;
};
constexpr Floor kFloors[] = {
    {"kodim03", 256, 39.51}, {"kodim03", 16, 27.72}, {"kodim03", 4, 19.99},
    {"kodim05", 256, 37.06}, {"kodim05", 16, 27.14}, {"kodim05", 4, 21.51},
    {"kodim13", 256, 39.23}, {"kodim13", 16, 29.98}, {"kodim13", 4, 23.08},
    {"kodim23", 256, 36.48}, {"kodim23", 16, 26.30}, {"kodim23", 4, 19.01},
};

TEST(CorpusQuality, AtLeastAsCloseAsTheReferenceQuantiserOnEveryPhoto) {
    REQUIRE_CORPUS(folder, "photos-pcx");
    std::string loadedPhoto;
    RgbImage image;
    for (const Floor& floor : kFloors) {
        SCOPED_TRACE(testing::Message() << floor.photo << " at " << floor.colors << " colours");
        if (loadedPhoto != floor.photo) {
            image = decodePhoto(*folder / (std::string(floor.photo) + ".pcx"));
            loadedPhoto = floor.photo;
        }
        const IndexedImage reduced = quantize(image, {floor.colors, false, 0});
        ASSERT_LE(reduced.palette.size(), static_cast<std::size_t>(floor.colors));
        const auto error = measureError(image, reduced);
        ASSERT_TRUE(error.has_value());
        EXPECT_GE(error->psnr, floor.referencePsnr);
    }
}

TEST(CorpusQuality, PalettePhotosKeepTheirColoursAt256) {
    REQUIRE_CORPUS(folder, "photos-pcx8");
    for (const char* photo : {"kodim03", "kodim23"}) {
        SCOPED_TRACE(photo);
        const RgbImage image = decodePhoto(*folder / (std::string(photo) + ".pcx"));
        const IndexedImage reduced = quantize(image, {256, false, 0});
        const auto error = measureError(image, reduced);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->meanSquaredError, 0.0);
    }
}

} // namespace
} // namespace nconv
