// The program's command line: what it asks for, and the full paths of what it names.
#include "shell/CommandLine.h"

#include <QDir>

#include <gtest/gtest.h>

using Action = CommandLine::Request::Action;

namespace {
struct ParseCase {
    const char* name;
    QStringList arguments;
    Action action;
    QStringList paths;
};
} // namespace

TEST(CommandLine, ParsesOptionsAndPaths) {
    // Help or version anywhere wins and drops the paths, even after an unknown option. An unknown
    // option alone is an error. After "--", and for a lone "-", every argument is taken as a path,
    // in the given order.
    const ParseCase cases[] = {
        {"nothing", {}, Action::Start, {}},
        {"paths in order", {"b.pcx", "dir", "a.pcx"}, Action::Start, {"b.pcx", "dir", "a.pcx"}},
        {"help anywhere", {"a.pcx", "--help"}, Action::Help, {}},
        {"short help", {"-h"}, Action::Help, {}},
        {"version", {"--version", "a.pcx"}, Action::Version, {}},
        {"help after an unknown option", {"--bogus", "--help"}, Action::Help, {}},
        {"unknown option", {"a.pcx", "--bogus"}, Action::Error, {}},
        {"dash names after --", {"--", "-x.pcx", "--help"}, Action::Start, {"-x.pcx", "--help"}},
        {"a lone dash is a name", {"-"}, Action::Start, {"-"}},
    };
    for (const ParseCase& c : cases) {
        const CommandLine::Request request = CommandLine::Parse(c.arguments);
        EXPECT_EQ(request.action, c.action) << c.name;
        EXPECT_EQ(request.paths, c.paths) << c.name;
        // The error text is filled exactly when the action is Error, and empty for every other
        // action.
        EXPECT_EQ(request.error.isEmpty(), c.action != Action::Error) << c.name;
    }
}

TEST(CommandLine, FullPathsAreCleanAndAbsolute) {
    // The expected paths go through toNativeSeparators, so the checks hold with whichever
    // separator the platform uses.
    const QString work = QDir::toNativeSeparators(QStringLiteral("/work/pics"));
    const auto native = [](const char* path) { return QDir::toNativeSeparators(path); };
    EXPECT_EQ(CommandLine::FullPath("a.pcx", "/work/pics"), native("/work/pics/a.pcx"));
    // FullPath resolves against the given folder and removes "." and "..", so /work/pics with
    // ../x/./b.pcx gives /work/x/b.pcx. A trailing separator is dropped, and a file URL is
    // decoded, with %20 becoming a space.
    EXPECT_EQ(CommandLine::FullPath("../x/./b.pcx", "/work/pics"), native("/work/x/b.pcx"));
    EXPECT_EQ(CommandLine::FullPath("/abs/dir/", "/work/pics"), native("/abs/dir"));
    EXPECT_EQ(CommandLine::FullPath("file:///abs/with%20space.pcx", "/work/pics"),
              native("/abs/with space.pcx"));
    EXPECT_EQ(CommandLine::FullPath(".", "/work/pics"), work);
}
