// The sample pictures in the application folder: real PCX files of the four kinds promised.
#include "nconv/PcxDecoder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

// One expected sample: its file name under Samples, whether it must decode as true colour, the
// plane count its header must give, and the inclusive range its count of distinct RGB colours must
// fall in.
struct SampleCase {
    const char* fileName;
    bool trueColour;
    std::uint8_t planes;
    std::size_t minColours;
    std::size_t maxColours;
};

// Steps through the packed pixel bytes three at a time and collects each RGB triple in a set; a
// trailing partial triple is never read because i + 2 must stay inside the buffer. For example, 7
// bytes give two triples and the last byte is ignored.
std::size_t distinctColours(const nconv::RgbImage& image) {
    std::set<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>> colours;
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        colours.emplace(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]);
    }
    return colours.size();
}

class SampleFilesTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleFilesTest, IsARealPcxOfItsKind) {
    const SampleCase& c = GetParam();
    // The samples are found only through VANTOREL_APP_DIR, so an unset variable stops this case
    // with a message instead of looking in some other folder.
    const QString appFolder = qEnvironmentVariable("VANTOREL_APP_DIR");
    ASSERT_FALSE(appFolder.isEmpty()) << "VANTOREL_APP_DIR is not set";
    QFile file(QDir(appFolder).filePath(QStringLiteral("Samples/") + QLatin1String(c.fileName)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QByteArray bytes = file.readAll();
    // The span views the QByteArray's storage in place, so bytes must stay alive for as long as
    // data is used.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size()));
    const nconv::DecodedPcx decoded = nconv::decodePcx(data);
    ASSERT_TRUE(decoded.ok()) << c.fileName;
    EXPECT_EQ(decoded.isTrueColour(), c.trueColour) << c.fileName;
    EXPECT_EQ(decoded.info.layout.planes, c.planes) << c.fileName;
    EXPECT_EQ(decoded.info.encoding, 1) << c.fileName;
    // Colours are counted in the RGB image, not in the palette, so a palette image is measured by
    // the colours its pixels actually use.
    const std::size_t colours = distinctColours(nconv::toRgb(decoded));
    EXPECT_GE(colours, c.minColours) << c.fileName;
    EXPECT_LE(colours, c.maxColours) << c.fileName;
}

// A maximum of 1u << 24 (16,777,216) is every possible RGB triple, so the true-colour rows are
// bounded only from below. The 16-colour drawing must use exactly 16 colours.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleFilesTest,
    ::testing::Values(SampleCase{"sunset-photo-24bit.pcx", true, 3, 5000, 1u << 24},
                      SampleCase{"fractal-256-colors.pcx", false, 1, 200, 256},
                      SampleCase{"cottage-drawing-16-colors.pcx", false, 4, 16, 16},
                      SampleCase{"screenshot-text-24bit.pcx", true, 3, 64, 1u << 24}));

// Hidden and system files are counted too, so any extra file in Samples counts toward the limit of
// six. Unlike the case above, this test does not first check that VANTOREL_APP_DIR is set.
TEST(SampleFolderTest, HoldsOnlyTheSamples) {
    const QDir samples(qEnvironmentVariable("VANTOREL_APP_DIR") + QStringLiteral("/Samples"));
    const QStringList files = samples.entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_GE(files.size(), 4);
    EXPECT_LE(files.size(), 6);
}

} // namespace
