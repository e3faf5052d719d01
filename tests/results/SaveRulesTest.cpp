// Where a save's copies go: the tree kept or not, clash numbers, rows passed over, the base a walk
// records and the folders made on the way.
#include "conversion/RunTable.h"
#include "filelist/AddFolder.h"
#include "results/OutputPlan.h"
#include "shell/Platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Conversion::FileState;

// One run over one tree: two added folders (/d/game, /e/Game), a drop (/f/drop), a file added
// on its own, a copy that is not smaller, a stopped row, a failed one and one too large for the
// byte cap.
Conversion::RunTable sampleRun() {
    // Every row starts at 100 bytes. An after size of 10 makes a smaller copy, while 100 equals
    // the size before and so counts as not smaller.
    struct Row {
        const char* source;
        const char* base;
        FileState state;
        qint64 after;
    };
    const std::vector<Row> rows = {
        {"/d/game/menu/title.pcx", "/d", FileState::Reduced, 10},
        {"/d/game/intro/title.pcx", "/d", FileState::Reduced, 10},
        {"/e/Game/menu/title.pcx", "/e", FileState::Reduced, 10},
        {"/f/drop/Title.PCX", "/f", FileState::Reduced, 10},
        {"/g/title.pcx", "", FileState::Reduced, 10},
        {"/d/game/menu/big.pcx", "/d", FileState::Reduced, 100},
        {"/d/game/menu/stop.pcx", "/d", FileState::Stopped, 0},
        {"/d/game/fail/title.pcx", "/d", FileState::Failed, 0},
        {"/d/game/menu/huge.pcx", "/d", FileState::TooLarge, 0},
    };
    Conversion::RunTable run;
    for (const Row& row : rows) {
        // append returns the new row's index, which the next lines use to set that row's state and
        // sizes. An empty base, as for /g/title.pcx, marks a file added on its own.
        const int i = run.append(QString::fromUtf8(row.source), QString::fromUtf8(row.base));
        run.at(i).state = row.state;
        run.at(i).sizeBefore = 100;
        run.at(i).sizeAfter = row.after;
    }
    return run;
}

// ignoresCase is what the file-system callback answers for every folder, so one case rule decides
// the name clashes for the whole plan.
struct PlanCase {
    const char* name;
    bool keepTree;
    bool skipNotSmaller;
    bool ignoresCase;
    /// Each row's copy below /out: "#" marks a numbered name; "not smaller", "stopped",
    /// "too large".
    std::vector<std::string> expected;
};

std::string describe(const Results::PlannedCopy& copy) {
    switch (copy.fate) {
    case Results::PlannedCopy::Fate::NotSmaller:
        return "not smaller";
    case Results::PlannedCopy::Fate::Stopped:
        return "stopped";
    case Results::PlannedCopy::Fate::TooLarge:
        return "too large";
    case Results::PlannedCopy::Fate::Save:
        break;
    }
    // Saved copies are shown by their destination without the leading "/out/", because planSave
    // was given "/out/" as the output folder; the other fates show only their label.
    const QString below = copy.destination.mid(QStringLiteral("/out/").size());
    return (copy.numbered ? "#" : "") + below.toStdString();
}

class PlanSaveTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanSaveTest, EveryCopyGetsItsOwnPlace) {
    const PlanCase& c = GetParam();
    Results::SaveOptions options;
    options.keepTree = c.keepTree;
    options.skipNotSmaller = c.skipNotSmaller;
    // The callback takes a folder path and says whether names there ignore letter case; here it
    // answers the same for any path.
    const auto copies = Results::planSave(sampleRun(), QStringLiteral("/out/"), options,
                                          [&](const QString&) { return c.ignoresCase; });
    std::vector<std::string> got;
    for (const Results::PlannedCopy& copy : copies) {
        got.push_back(describe(copy));
    }
    EXPECT_EQ(got, c.expected);
}

// Flat: all copies share /out/, so the first title-reduced.pcx stays plain and each later clash
// takes the next number in row order: 2, 3, 4, then 5 for the failed row. Title-reduced.PCX is
// free where case counts; where it does not, it becomes #Title-reduced-4.PCX and keeps its own
// case. With skipNotSmaller off, big.pcx is saved. Tree: each copy sits at its path below its
// row's base, so clashes are counted per folder. Where case is ignored, Game/menu meets game/menu
// and takes 2, not the 3 that a single flat count would give.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanSaveTest,
    ::testing::Values(
        PlanCase{"flat",
                 false,
                 true,
                 false,
                 {"title-reduced.pcx", "#title-reduced-2.pcx", "#title-reduced-3.pcx",
                  "Title-reduced.PCX", "#title-reduced-4.pcx", "not smaller", "stopped",
                  // A failed row names a place but takes none from the rows after it.
                  "#title-reduced-5.pcx", "too large"}},
        PlanCase{"flat where case is ignored",
                 false,
                 false,
                 true,
                 {"title-reduced.pcx", "#title-reduced-2.pcx", "#title-reduced-3.pcx",
                  "#Title-reduced-4.PCX", "#title-reduced-5.pcx", "big-reduced.pcx", "stopped",
                  "#title-reduced-6.pcx", "too large"}},
        PlanCase{"tree",
                 true,
                 true,
                 false,
                 {"game/menu/title-reduced.pcx", "game/intro/title-reduced.pcx",
                  "Game/menu/title-reduced.pcx", "drop/Title-reduced.PCX", "title-reduced.pcx",
                  "not smaller", "stopped", "game/fail/title-reduced.pcx", "too large"}},
        PlanCase{"tree where case is ignored",
                 true,
                 true,
                 true,
                 {"game/menu/title-reduced.pcx", "game/intro/title-reduced.pcx",
                  "#Game/menu/title-reduced-2.pcx", "drop/Title-reduced.PCX", "title-reduced.pcx",
                  "not smaller", "stopped", "game/fail/title-reduced.pcx", "too large"}}),
    [](const ::testing::TestParamInfo<PlanCase>& row) {
        // Test names may hold only letters, digits and underscores, so the spaces in each case
        // name become underscores, as in flat_where_case_is_ignored.
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The separator is passed in rather than taken from the platform, so both slash and backslash
// cases run through the same two calls.
struct PathCase {
    const char* added; // the folder a walk started from
    const char* base;  // what it records
    const char* source;
    const char* below; // the source's path below the base, "" for none
    char separator;
};

class BaseTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(BaseTest, AWalkRecordsTheFoldersParentAndTheTreeBelowIt) {
    const PathCase& c = GetParam();
    const QChar separator = QLatin1Char(c.separator);
    // BaseOf gives the parent of the added folder, so the folder's own name stays in the path
    // below the base. A trailing separator makes no difference, and a root is its own base.
    const QString base = AddFolder::BaseOf(QString::fromUtf8(c.added), separator);
    EXPECT_EQ(base.toStdString(), c.base);
    // pathBelowBase answers "" for a source outside the base, including one that climbs out
    // through "..".
    EXPECT_EQ(Results::pathBelowBase(QString::fromUtf8(c.source), base, separator).toStdString(),
              c.below);
}

// The backslash cases expect c:\DATA\game\t.pcx to be found below C:\data, so the drive and folder
// match there regardless of letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseTest,
    ::testing::Values(
        PathCase{"/data/game/", "/data", "/data/game/menu/t.pcx", "game/menu/t.pcx", '/'},
        PathCase{"/data/game", "/data", "/data/game/t.pcx", "game/t.pcx", '/'},
        PathCase{"/data", "/", "/data/t.pcx", "data/t.pcx", '/'},
        PathCase{"/", "/", "/t.pcx", "t.pcx", '/'},
        PathCase{"/data/game", "/data", "/other/t.pcx", "", '/'},
        PathCase{"/data/game", "/data", "/data/game/../../t.pcx", "", '/'},
        PathCase{"C:\\data\\game\\", "C:\\data", "c:\\DATA\\game\\t.pcx", "game\\t.pcx", '\\'},
        PathCase{"C:\\data", "C:\\", "C:\\data\\t.pcx", "data\\t.pcx", '\\'},
        PathCase{"C:\\", "C:\\", "C:\\t.pcx", "t.pcx", '\\'}));

// Only the last dot starts the extension, so a.b-reduced.pcx takes -2 just before .pcx. A name
// without a dot gets the number at its end.
TEST(NumberedNameTest, TheNumberGoesBeforeTheExtension) {
    EXPECT_EQ(Results::numberedName(QStringLiteral("a.b-reduced.pcx"), 2),
              QStringLiteral("a.b-reduced-2.pcx"));
    EXPECT_EQ(Results::numberedName(QStringLiteral("noext-reduced"), 3),
              QStringLiteral("noext-reduced-3"));
}

// Another user who can write in the output folder may put a link where a sub-folder goes.
TEST(MakeSubfoldersTest, MakesFoldersAsOpenAsTheUmaskAndNeverGoesThroughALink) {
    QTemporaryDir root;
    const QString out = root.filePath(QStringLiteral("out"));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(elsewhere));
    // QFile::link makes a symbolic link named linked inside out, and it leads to the elsewhere
    // folder.
    ASSERT_TRUE(QFile::link(elsewhere, out + QStringLiteral("/linked")));
    QFile plain(out + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    // The umask is process-wide, so it is set to 027 only around the call and the old mask is put
    // back afterwards. Folders asked for with 0777 under mask 027 come out as 0777 & ~027 = 0750,
    // as checked below.
    const mode_t umask = ::umask(027);
    const QString made =
        Platform::makeSubfolders(out, {QStringLiteral("game"), QStringLiteral("menu")});
    ::umask(umask);
    // An empty string means every folder was made or already there; a failure comes back as a
    // message.
    EXPECT_EQ(made.toStdString(), "");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(out + QStringLiteral("/game/menu")).constData(), &status),
              0);
    EXPECT_EQ(status.st_mode & 0777, 0750U);
    // Making them again is no error.
    EXPECT_EQ(Platform::makeSubfolders(out, {QStringLiteral("game")}).toStdString(), "");

    // Going through the link would make menu inside elsewhere. The call must refuse with a message
    // and leave that folder empty.
    const QString throughLink =
        Platform::makeSubfolders(out, {QStringLiteral("linked"), QStringLiteral("menu")});
    EXPECT_TRUE(throughLink.contains(QStringLiteral("is a link"))) << throughLink.toStdString();
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    // A plain file where a folder should be is refused the same way, with its own message.
    const QString throughFile =
        Platform::makeSubfolders(out, {QStringLiteral("plain"), QStringLiteral("menu")});
    EXPECT_TRUE(throughFile.contains(QStringLiteral("not a folder"))) << throughFile.toStdString();
}

} // namespace
