// The folder walk, the folder listing and wildcard matching, on real folder trees.
#include "filelist/AddFolder.h"
#include "TempTree.h"
#include "filelist/WildcardPattern.h"
#include "shell/GuardedHandler.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// One row of the matching table: a pattern, a file name, and whether the pattern is expected to
// match that name.
struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// Holds no state of its own; each value given to INSTANTIATE_TEST_SUITE_P below runs the single
// TEST_P once.
class WildcardPatternTest : public ::testing::TestWithParam<WildcardCase> {};

// Each row builds a new WildcardPattern from UTF-8 text and tests one name against it. The
// streamed pattern and name identify a failing row, which the bare parameter index would not.
TEST_P(WildcardPatternTest, MatchesLikeTheFileManagerSearch) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(WildcardPattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.name)),
              c.matches)
        << c.pattern << " against " << c.name;
}

// The rows fix the rules. Case is ignored both ways, including accented letters. "*.*" and "a.*"
// also match names with no dot. "?" takes exactly one character. Brackets and spaces are literal
// characters. An empty name matches only "*". The last row has many stars but no final 'b' in the
// name, so every way of placing the stars must fail and the answer is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardPatternTest,
    ::testing::Values(WildcardCase{"*.pcx", "a.pcx", true}, WildcardCase{"*.pcx", "A.PCX", true},
                      WildcardCase{"*.PCX", "b.Pcx", true}, WildcardCase{"*.pcx", "a.pcxx", false},
                      WildcardCase{"*.pcx", "apcx", false}, WildcardCase{"*.pcx", ".pcx", true},
                      WildcardCase{"*.pcx", "x.pcx.txt", false},
                      WildcardCase{"*.*", "noextension", true},
                      WildcardCase{"*.*", ".hidden", true}, WildcardCase{"*.*", "a.b.c", true},
                      WildcardCase{"a.*", "a", true}, WildcardCase{"a.*", "ab", false},
                      WildcardCase{"?.pcx", "a.pcx", true}, WildcardCase{"?.pcx", "ab.pcx", false},
                      WildcardCase{"a*b*c", "aXXbYYc", true},
                      WildcardCase{"a*b*c", "aXXbYY", false},
                      WildcardCase{"*.[ab]", "x.[ab]", true}, WildcardCase{"*.[ab]", "x.a", false},
                      WildcardCase{"*. pcx", "a.pcx", false}, WildcardCase{"*.pcx", "", false},
                      WildcardCase{"*", "", true}, WildcardCase{"*.été", "x.ÉTÉ", true},
                      WildcardCase{"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}));

// Joins the folder with an empty name to get the folder with its trailing separator. The walk
// keeps folders in that form, so the expectations can be compared string for string.
QString withSeparator(const QString& folder) {
    return Main::JoinPath(folder, QString());
}

TEST(CollectSubfoldersTest, AppendsBreadthFirstByDepthAndLeavesHiddenFoldersOut) {
    // The isValid assertion stops the test at once if the tree could not be built, so a setup
    // failure is not reported as a walk failure.
    const TempTree tree(kTree);
    ASSERT_TRUE(tree.isValid());
    // CollectSubfolders appends to this list in place, so the start folder stays as the first
    // item.
    QStringList folders = {withSeparator(tree.root())};
    // Counts calls of the callback passed as the third argument; the walk calls it while it runs.
    int pumped = 0;
    // The second argument is true here; the test on the next walk passes false and stops after one
    // level.
    AddFolder::CollectSubfolders(folders, true, [&] { ++pumped; });
    // sub1 comes before Sub2, so the order ignores case: a plain code-point comparison would put
    // "Sub2" first. Hidden folders such as .secret must not appear at any level.
    const QStringList expected = {
        withSeparator(tree.root()),
        withSeparator(tree.path(QStringLiteral("sub1"))),
        withSeparator(tree.path(QStringLiteral("Sub2"))),
        // Level two follows the order of the parents, not the names.
        withSeparator(tree.path(QStringLiteral("sub1/Deeper"))),
        withSeparator(tree.path(QStringLiteral("Sub2/Deep"))),
    };
    // The lists must be equal item for item, so a different order fails as surely as a missing or
    // extra folder.
    EXPECT_EQ(folders, expected);
    // Once per folder listed, per subfolder found and per append keeps the window alive.
    EXPECT_GE(pumped, 5 + 4 + 4);
}

// Runs the walk with false as the second argument, so only one level of children is added.
TEST(CollectSubfoldersTest, KeepsEarlierItemsFirstAndStopsAfterOneLevelWhenNotRecursive) {
    const TempTree tree(kTree);
    // "earlier/" is not a real folder. The expectation shows that it keeps its place at the front
    // and adds nothing of its own.
    QStringList folders = {QStringLiteral("earlier/"), withSeparator(tree.root())};
    // With false, the second-level folders sub1/Deeper and Sub2/Deep must stay out.
    AddFolder::CollectSubfolders(folders, false, [] {});
    const QStringList expected = {
        QStringLiteral("earlier/"),
        withSeparator(tree.root()),
        withSeparator(tree.path(QStringLiteral("sub1"))),
        withSeparator(tree.path(QStringLiteral("Sub2"))),
    };
    EXPECT_EQ(folders, expected);
}

// Covers two links: top/a/loop points back at top, and top/out points at a folder outside the
// walked tree.
TEST(CollectSubfoldersTest, EndsOnALinkBackToAnAncestorAndFollowsLinksOutOfTheTree) {
    const TempTree tree({QStringLiteral("top/a/x.pcx"), QStringLiteral("elsewhere/e.pcx")});
    // QFile::link(target, linkName) creates linkName pointing at target. If either link fails, the
    // whole test is skipped rather than run half set up.
    if (!QFile::link(tree.path(QStringLiteral("top")), tree.path(QStringLiteral("top/a/loop"))) ||
        !QFile::link(tree.path(QStringLiteral("elsewhere")),
                     tree.path(QStringLiteral("top/out")))) {
        GTEST_SKIP() << "this file system makes no symbolic links";
    }
    // The expected result keeps top/out under its link path and leaves out top/a/loop. Following
    // loop would lead back to top and repeat the walk without end.
    QStringList folders = {withSeparator(tree.path(QStringLiteral("top")))};
    AddFolder::CollectSubfolders(folders, true, [] {});
    const QStringList expected = {
        withSeparator(tree.path(QStringLiteral("top"))),
        withSeparator(tree.path(QStringLiteral("top/a"))),
        withSeparator(tree.path(QStringLiteral("top/out"))),
    };
    EXPECT_EQ(folders, expected);
}

// Checks that a walk started from inside another walk's callback does not mix its folders with the
// outer walk's folders.
TEST(CollectSubfoldersTest, AWalkStartedWhileAnotherHandlesEventsKeepsItsOwnListing) {
    const TempTree first({QStringLiteral("a1/a2/f.pcx"), QStringLiteral("b1/g.pcx")});
    const TempTree second({QStringLiteral("x1/x2/x3/h.pcx"), QStringLiteral("y1/")});
    QStringList outer = {withSeparator(first.root())};
    QStringList inner = {withSeparator(second.root())};
    bool innerDone = false;
    // The callback runs a complete second walk on a different tree the first time the outer walk
    // calls it.
    AddFolder::CollectSubfolders(outer, true, [&] {
        // The flag makes sure the inner walk runs only once. Later calls of the outer callback
        // must not walk the second tree again and add its folders to inner a second time.
        if (!innerDone) {
            innerDone = true;
            AddFolder::CollectSubfolders(inner, true, [] {});
        }
    });
    // Without this check, a walk that never called the callback would pass the equality checks
    // below without testing anything.
    ASSERT_TRUE(innerDone);
    // The outer list holds only the first tree's folders, in breadth-first order: a1 and b1 come
    // before a1/a2.
    EXPECT_EQ(outer, (QStringList{withSeparator(first.root()),
                                  withSeparator(first.path(QStringLiteral("a1"))),
                                  withSeparator(first.path(QStringLiteral("b1"))),
                                  withSeparator(first.path(QStringLiteral("a1/a2")))}));
    // The inner walk goes three levels deep. The empty folder y1 is still listed as a level-one
    // folder.
    EXPECT_EQ(inner, (QStringList{withSeparator(second.root()),
                                  withSeparator(second.path(QStringLiteral("x1"))),
                                  withSeparator(second.path(QStringLiteral("y1"))),
                                  withSeparator(second.path(QStringLiteral("x1/x2"))),
                                  withSeparator(second.path(QStringLiteral("x1/x2/x3")))}));
}

// One row of the listing table: a label for failure messages, the pattern, and the file names
// expected in order.
struct ListingCase {
    const char* label;
    const char* pattern;
    QStringList names;
};

class ListFolderFilesTest : public ::testing::TestWithParam<ListingCase> {};

// Each row lists the same root three ways: without a trailing separator, with one, and with a
// doubled one. All three must give the same names.
TEST_P(ListFolderFilesTest, ListsMatchingFilesOfOneFolderInNameOrder) {
    const ListingCase& c = GetParam();
    const TempTree tree(kTree);
    const QString pattern = QString::fromUtf8(c.pattern);
    EXPECT_EQ(AddFolder::ListFolderFiles(tree.root(), pattern), c.names) << c.label;
    // With or without the trailing separator, and with the doubled one a root leaves behind.
    EXPECT_EQ(AddFolder::ListFolderFiles(withSeparator(tree.root()), pattern), c.names);
    // Adding Separator() to a path that already ends in a separator gives the doubled separator.
    EXPECT_EQ(AddFolder::ListFolderFiles(withSeparator(tree.root()) + Main::Separator(), pattern),
              c.names);
}

// The expected names are sorted ignoring case: ".hidden.pcx" comes first and "~scratch.pcx" comes
// last. Hidden files and names starting with "~" are listed here. "*.*" also lists "noext", which
// has no dot. Folders are never listed.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ListFolderFilesTest,
    ::testing::Values(ListingCase{"lower case extension",
                                  "*.pcx",
                                  {".hidden.pcx", "A.PCX", "a~b.pcx", "b.pcx", "~scratch.pcx"}},
                      ListingCase{"upper case extension finds the same files",
                                  "*.PCX",
                                  {".hidden.pcx", "A.PCX", "a~b.pcx", "b.pcx", "~scratch.pcx"}},
                      ListingCase{"every file, folders left out",
                                  "*.*",
                                  {".hidden.pcx", "A.PCX", "a~b.pcx", "b.pcx", "noext", "notes.txt",
                                   "~scratch.pcx"}},
                      ListingCase{"no match", "*.gif", {}}));

// A path that is missing, or that names a file, gives an empty list rather than the Failure thrown
// for an unreadable folder.
TEST(ListFolderFilesTest, AMissingFolderOrAFileGivesNoNames) {
    const TempTree tree(kTree);
    EXPECT_TRUE(
        AddFolder::ListFolderFiles(tree.path(QStringLiteral("missing")), QStringLiteral("*.*"))
            .isEmpty());
    EXPECT_TRUE(
        AddFolder::ListFolderFiles(tree.path(QStringLiteral("b.pcx")), QStringLiteral("*.*"))
            .isEmpty());
}

TEST(ListFolderFilesTest, TakesLinkedFilesButNotBrokenLinksOrPipes) {
    const TempTree tree({QStringLiteral("dir/real.pcx")});
    // linked.pcx points at a real file. broken.pcx points at gone.pcx, which is never created.
    const bool linked = QFile::link(tree.path(QStringLiteral("dir/real.pcx")),
                                    tree.path(QStringLiteral("dir/linked.pcx"))) &&
                        QFile::link(tree.path(QStringLiteral("dir/gone.pcx")),
                                    tree.path(QStringLiteral("dir/broken.pcx")));
    if (!linked) {
        GTEST_SKIP() << "this file system makes no symbolic links";
    }
    // A pipe would make the converter wait for data that never comes.
    QProcess::execute(QStringLiteral("mkfifo"), {tree.path(QStringLiteral("dir/pipe.pcx"))});
    // Only the real file and the working link are expected. The broken link and the pipe must both
    // stay out.
    EXPECT_EQ(AddFolder::ListFolderFiles(tree.path(QStringLiteral("dir")), QStringLiteral("*.pcx")),
              (QStringList{QStringLiteral("linked.pcx"), QStringLiteral("real.pcx")}));
}

TEST(ListFolderFilesTest, AFolderThatCannotBeReadIsAFailure) {
    const TempTree tree({QStringLiteral("locked/a.pcx")});
    // Leaving only write permission removes read and execute permission on the folder.
    QFile::setPermissions(tree.path(QStringLiteral("locked")), QFileDevice::WriteOwner);
    // If the folder is still readable, the test restores full owner permissions before skipping.
    if (QFileInfo(tree.path(QStringLiteral("locked"))).isReadable()) {
        QFile::setPermissions(tree.path(QStringLiteral("locked")), QFileDevice::ReadOwner |
                                                                       QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions do not bind this user";
    }
    // The returned list is thrown away with a cast; only the throw of Failure is checked.
    EXPECT_THROW((void)AddFolder::ListFolderFiles(tree.path(QStringLiteral("locked")),
                                                  QStringLiteral("*.*")),
                 Failure);
    // The permissions are restored so the folder can be entered and emptied when the temporary
    // tree is cleaned up. EXPECT_THROW does not stop the test, so this line still runs when that
    // check fails.
    QFile::setPermissions(tree.path(QStringLiteral("locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A trailing separator must not change the answer. Hidden folders, files, missing paths and the
// empty string are all refused.
TEST(IsWalkableFolderTest, OnlyVisibleFoldersAreWalked) {
    const TempTree tree(kTree);
    EXPECT_TRUE(AddFolder::IsWalkableFolder(tree.path(QStringLiteral("sub1"))));
    EXPECT_TRUE(AddFolder::IsWalkableFolder(withSeparator(tree.path(QStringLiteral("sub1")))));
    EXPECT_FALSE(AddFolder::IsWalkableFolder(tree.path(QStringLiteral(".secret"))));
    EXPECT_FALSE(AddFolder::IsWalkableFolder(withSeparator(tree.path(QStringLiteral(".secret")))));
    EXPECT_FALSE(AddFolder::IsWalkableFolder(tree.path(QStringLiteral("b.pcx"))));
    EXPECT_FALSE(AddFolder::IsWalkableFolder(tree.path(QStringLiteral("missing"))));
    EXPECT_FALSE(AddFolder::IsWalkableFolder(QString()));
    // The root path is accepted even though it ends in a separator and has no name of its own.
    EXPECT_TRUE(AddFolder::IsWalkableFolder(QDir::rootPath()));
}

} // namespace
