// The converter's file writing: a taken name is never opened, and a file that cannot be moved
// into place leaves nothing behind.
#include "AtomicFile.h"
#include "CodecTestSupport.h"
#include "Platform.h"
#include "nconv/SiblingName.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using namespace codectest;

TEST(AtomicFile, ANewFileNeverOpensOrTruncatesAnExistingOne) {
    TempDir dir;
    const fs::path taken = dir.path() / u8"ocupado-ψ.tmp";
    const Bytes before{7, 7, 7};
    writeFile(taken, before);
    errno = 0;
    EXPECT_EQ(nconvert::platform::createNewFile(taken), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(taken), before);

    const fs::path fresh = dir.path() / u8"nuevo-ψ.tmp";
    std::FILE* file = nconvert::platform::createNewFile(fresh);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("a\n", 1, 2, file), 2u);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(readFile(fresh), (Bytes{'a', '\n'})); // binary: no CR added
#ifndef _WIN32
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST(AtomicFile, AFailedRenameLeavesNothingBehind) {
    TempDir dir;
    // A folder that holds something cannot be replaced by a file on any system.
    const fs::path target = dir.path() / u8"destino ñ.pcx";
    fs::create_directory(target);
    writeFile(target / "inside", Bytes{1});
    const Bytes bytes(1000, 0x55);
    EXPECT_NE(nconvert::writeFileAtomically(target, bytes, target), "");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        left.push_back(entry.path());
    }
    EXPECT_EQ(left, std::vector<fs::path>{target});
    EXPECT_EQ(readFile(target / "inside"), Bytes{1});
}

#ifndef _WIN32
TEST(AtomicFile, TheOutputIsOpenAsTheUmaskSaysButNeverMoreThanTheInput) {
    struct Row {
        unsigned input;
        mode_t umask;
        unsigned output;
    };
    const Row rows[] = {
        {0600, 022, 0600}, {0640, 022, 0640}, {0644, 022, 0644},
        {0644, 077, 0600}, {0666, 002, 0664}, {0444, 022, 0644},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const fs::path input = dir.path() / "in.pcx";
        writeFile(input, Bytes{1});
        fs::permissions(input, static_cast<fs::perms>(row.input));
        const fs::path output = dir.path() / "out.pcx";
        const mode_t previous = ::umask(row.umask);
        const std::string failure = nconvert::writeFileAtomically(output, Bytes{2}, input);
        ::umask(previous);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(static_cast<unsigned>(fs::status(output).permissions()), row.output)
            << std::oct << row.input << " under umask " << row.umask;
    }
}
#endif

} // namespace

#ifndef _WIN32
// A legal output name near the longest a folder holds must still be written: the temporary
// name beside it is cut short, never longer than the limit, and never cut inside a character.
TEST(AtomicFile, ANameOfTheLongestLengthIsWritten) {
    TempDir dir;
    // 255 bytes, with a two-byte character where the temporary name's cut falls.
    const std::string longest = std::string(231, 'a') + "\xCF\x88" + std::string(22, 'a');
    const fs::path target = dir.path() / fs::path(longest);
    const Bytes bytes{1, 2, 3};
    EXPECT_EQ(nconvert::writeFileAtomically(target, bytes, target), "");
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    const fs::path sibling = nconv::siblingTemporaryName(target, ".nconvert-", 12345678);
    EXPECT_EQ(sibling.filename().native(), "." + std::string(231, 'a') + ".nconvert-12345678.tmp");
    EXPECT_EQ(sibling.parent_path(), target.parent_path());
}
#endif
