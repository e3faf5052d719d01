// The comparison window's texts and colour counts, without a window.
#include "compare/CompareTexts.h"
#include "compare/ColourCount.h"
#include "compare/SpareMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Compare;

namespace {

struct ChangeRow {
    qint64 before;
    qint64 after;
    const char* text;
};

const ChangeRow kChanges[] = {
    {704512, 169984, "\u221276 %"},
    {100, 104, "4 % larger"},
    {100, 100, "same size"},
    {100000, 99900, "less than 1 % smaller"},
    {100000, 100100, "less than 1 % larger"},
    {1000, 3500, "250 % larger"},
    {0, 10, ""},
};

struct TotalsRow {
    std::vector<RowSizes> rows;
    const char* text;
};

const TotalsRow kTotals[] = {
    // A failed row's source is not counted as saved; sizes keep the results list's units.
    {{{300 * 1024, 60 * 1024, true},
      {200 * 1024, 50 * 1024, true},
      {188 * 1024, 56 * 1024, true},
      {90 * 1024, 0, false}},
     "4 files: 688 KB \u2192 166 KB (\u221276 %), 1 failed"},
    {{{5000000, 2000, true}, {1500, 700, true}}, "2 files: 4.77 MB \u2192 3 KB (\u2212100 %)"},
    {{{900, 936, true}}, "1 file: 900 Bytes \u2192 936 Bytes (4 % larger)"},
    {{{1000, 0, false}, {2000, 0, false}}, "2 files: all failed"},
    // Files a stop left unconverted are counted apart from failures.
    {{{300 * 1024, 60 * 1024, true},
      {90 * 1024, 0, false},
      {10, 0, false, true},
      {9, 0, false, true}},
     "4 files: 300 KB \u2192 60 KB (\u221280 %), 1 failed, 2 stopped"},
    {{{1000, 0, false, true}, {2000, 0, false}}, "2 files: none reduced, 1 failed, 1 stopped"},
    {{{1000, 0, false, true}}, "1 file: stopped"},
    // Files with no copy within the byte cap, apart from failures and stops too.
    {{{300 * 1024, 60 * 1024, true},
      {90 * 1024, 0, false},
      {10, 0, false, false, true},
      {9, 0, false, true}},
     "4 files: 300 KB \u2192 60 KB (\u221280 %), 1 failed, 1 too large, 1 stopped"},
    {{{1000, 0, false, false, true}, {2000, 0, false, false, true}}, "2 files: all too large"},
    {{}, ""},
};

} // namespace

TEST(CompareTexts, ChangeSaysSmallerWithAMinusAndLargerInWords) {
    for (const ChangeRow& row : kChanges) {
        EXPECT_EQ(changeText(row.before, row.after).toStdString(), row.text)
            << row.before << " -> " << row.after;
    }
}

TEST(CompareTexts, RunTotals) {
    for (const TotalsRow& row : kTotals) {
        EXPECT_EQ(runTotalsText(row.rows).toStdString(), row.text);
    }
}

TEST(CompareTexts, FactsUnderEachPicture) {
    PictureFacts source{308224, true, 640, 480, 257};
    EXPECT_EQ(sourceFactsText(source).toStdString(),
              "640 \u00d7 480 pixels, 301 KB, more than 256 colours");
    source.colours = 1;
    EXPECT_EQ(sourceFactsText(source).toStdString(), "640 \u00d7 480 pixels, 301 KB, 1 colour");
    const PictureFacts copy{320512, true, 640, 480, 4};
    EXPECT_EQ(copyFactsText(copy, 308224).toStdString(),
              "640 \u00d7 480 pixels, 313 KB, 4 palette entries in use, 4 % larger");
    // Before decoding only the file size is known.
    EXPECT_EQ(sourceFactsText({1, false, 0, 0, 0}).toStdString(), "1 Byte");
    EXPECT_EQ(copyFactsText({77824, false, 0, 0, 0}, 308224).toStdString(), "76 KB, \u221275 %");
}

TEST(ColourCount, CountsStopAtTheLimitAndIgnoreUnusedEntries) {
    nconv::RgbImage rgb{300, 1, {}};
    for (int i = 0; i < 300; ++i) {
        rgb.pixels.insert(rgb.pixels.end(),
                          {static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(i >> 8)});
    }
    EXPECT_EQ(distinctColours(rgb, 257), 257);
    rgb.pixels.resize(3 * 256);
    EXPECT_EQ(distinctColours(rgb, 257), 256);

    // Entries 0 and 2 share a colour; entry 3 is never used.
    const nconv::IndexedImage indexed{
        4, 1, {0, 1, 2, 1}, {{1, 2, 3}, {9, 9, 9}, {1, 2, 3}, {5, 5, 5}}};
    EXPECT_EQ(distinctColours(indexed, 257), 2);
    EXPECT_EQ(paletteEntriesInUse(indexed), 3);
}

namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

// A desktop puts the limit on a slice above the program's own group, and older systems use the
// memory hierarchy of their own: both must stop a picture that does not fit.
TEST(SpareMemory, SeesLimitsAboveTheOwnGroupInBothHierarchies) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("vantorel-memory-test-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(root);
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    writeFile(root / "proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 4000000 kB\n"
                                     "SwapFree: 0 kB\n");
    writeFile(root / "proc/self/cgroup", "4:memory:/jobs/one\n0::/user.slice/app.scope\n");
    writeFile(root / "proc/self/mountinfo", "32 23 0:29 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                            "36 32 0:33 / /mem rw - cgroup cgroup rw,memory\n");
    const std::filesystem::path unified = root / "sys/fs/cgroup";
    writeFile(unified / "user.slice/app.scope/memory.max", "max\n");
    writeFile(unified / "user.slice/app.scope/memory.current", std::to_string(50 * kMiB));
    writeFile(unified / "user.slice/memory.max", std::to_string(600 * kMiB));
    writeFile(unified / "user.slice/memory.current", std::to_string(100 * kMiB));

    MemoryFacts facts = memoryFactsUnder(root.string());
    EXPECT_TRUE(canSpare(400 * kMiB, facts));
    EXPECT_FALSE(canSpare(1060 * kMiB, facts));
    EXPECT_FALSE(canSpare(501 * kMiB, facts));

    writeFile(root / "mem/jobs/memory.limit_in_bytes", std::to_string(300 * kMiB));
    writeFile(root / "mem/jobs/memory.usage_in_bytes", std::to_string(100 * kMiB));
    writeFile(root / "mem/jobs/one/memory.limit_in_bytes", "9223372036854771712");
    facts = memoryFactsUnder(root.string());
    EXPECT_TRUE(canSpare(150 * kMiB, facts));
    EXPECT_FALSE(canSpare(250 * kMiB, facts));

    // Two decodes at once: the second sees the room the first holds as taken, until it goes.
    {
        const std::optional<MemoryReservation> first = MemoryReservation::take(150 * kMiB, facts);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(MemoryReservation::take(150 * kMiB, facts).has_value());
    }
    EXPECT_TRUE(MemoryReservation::take(150 * kMiB, facts).has_value());
    std::filesystem::remove_all(root);
}
