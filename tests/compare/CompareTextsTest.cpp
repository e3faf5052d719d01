// The comparison window's texts and colour counts, without a window.
#include "compare/CompareTexts.h"
#include "compare/ColourCount.h"

#include <gtest/gtest.h>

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
