// Size texts, file measurement, the converter's command line, scratch names and their folder.
#include "conversion/ConverterCommand.h"
#include "conversion/CoreShare.h"
#include "conversion/FailureReason.h"
#include "conversion/FileSize.h"
#include "conversion/ScratchFolder.h"
#include "conversion/ScratchName.h"
#include "conversion/Shell32.h"
#include "shell/RandomSource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <deque>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct SizeRow {
    qint64 bytes;
    const char* english;
    const char* german;
};

// The German column swaps the separators: "." groups, "," marks the decimals.
const SizeRow kSizeRows[] = {
    {0, "", ""},
    {1, "", ""},
    {2, "2 Bytes", "2 Bytes"},
    {1023, "1,023 Bytes", "1.023 Bytes"},
    {1024, "1 KB", "1 KB"},
    {1536, "2 KB", "2 KB"},
    {1024 * 1024 - 1, "1,024 KB", "1.024 KB"},
    {1048576, "1. MB", "1, MB"},
    {1572864, "1.5 MB", "1,5 MB"},
    {5000000, "4.77 MB", "4,77 MB"},
    {1073741824, "1. GB", "1, GB"},
    {2147483647, "2. GB", "2, GB"},
    {-1, "", ""},
    // Beyond 32 bits: 5 GiB and 1,500 GiB.
    {5368709120LL, "5. GB", "5, GB"},
    {1610612736000LL, "1,500. GB", "1.500, GB"},
    // 1.05 MB keeps its inner zero.
    {1101005, "1.05 MB", "1,05 MB"},
};

// Each row is checked under United States English and Germany German, and the byte count is
// streamed into any failure so the failing row can be found. The rows expect empty text for 0, 1
// and -1 bytes. They expect "2 KB" for 1536 bytes and "1,024 KB" for 1,048,575 bytes, so kilobytes
// are rounded to whole numbers. They expect "1.5 MB" and "4.77 MB" (5,000,000 / 1,048,576 ≈
// 4.768), so megabytes carry up to two decimals. A whole megabyte or gigabyte keeps a bare
// separator, as in "1. MB".
TEST(FormatFileSize, EveryRowUnderEnglishAndGermanSeparators) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const SizeRow& row : kSizeRows) {
        EXPECT_EQ(FileSize::FormatFileSize(row.bytes, english).toStdString(), row.english)
            << row.bytes;
        EXPECT_EQ(FileSize::FormatFileSize(row.bytes, german).toStdString(), row.german)
            << row.bytes;
    }
}

// Checks that FileSizeOf gives real byte counts for files, including ones past 32 bits. It also
// checks that a missing path, a folder and an empty path all give 0 rather than an error.
TEST(FileSizeOf, MeasuresFilesAndGivesZeroForEverythingElse) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.pcx"));
    const QString small = dir.filePath(QStringLiteral("small pic.pcx"));
    const QString big = dir.filePath(QStringLiteral("big.pcx"));
    // The temporary QFile is closed at the end of this statement, so this leaves an empty file on
    // disk.
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'x'));
    }
    {
        // Sparse: 3 GiB measured without writing 3 GiB.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing an empty file extends it without writing data, so the 3 GiB size comes from the
        // file system rather than from written bytes.
        ASSERT_TRUE(file.resize(3LL * 1024 * 1024 * 1024));
    }
    EXPECT_EQ(FileSize::FileSizeOf(empty), 0);
    EXPECT_EQ(FileSize::FileSizeOf(small), 1536);
    EXPECT_EQ(FileSize::FileSizeOf(big), 3LL * 1024 * 1024 * 1024);
    // Under the C locale, 3 GiB is expected to format as "3. GB", the same shape as the
    // whole-gigabyte rows of the table.
    EXPECT_EQ(FileSize::FormatFileSize(FileSize::FileSizeOf(big), QLocale::c()).toStdString(),
              "3. GB");
    EXPECT_EQ(FileSize::FileSizeOf(dir.filePath(QStringLiteral("missing.pcx"))), 0);
    EXPECT_EQ(FileSize::FileSizeOf(dir.path()), 0);
    EXPECT_EQ(FileSize::FileSizeOf(QString()), 0);

    // A file open elsewhere for reading is still measured.
    QFile reader(small);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(FileSize::FileSizeOf(small), 1536);
}

TEST(FileSizeOf, GivesZeroForAFileItCannotRead) {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked.pcx"));
    {
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1234");
    }
    // Leaving only the owner-write bit removes every read permission, so an ordinary account can
    // no longer open the file.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    QFile probe(locked);
    // An account that ignores permissions, such as root, can still open the file. Then 0 could not
    // be told apart from a refused read, so the test skips.
    if (probe.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "this account reads files regardless of their permissions";
    }
    EXPECT_EQ(FileSize::FileSizeOf(locked), 0);
}

// The expected line has a fixed shape. First the quoted converter path, then "-colors" with the
// count, "-c" with the compression flag, "-o" with the quoted scratch path, and the quoted source.
// Only after these come the choice's extra flags.
TEST(ConverterCommandLine, IsBuiltPieceByPieceWithTheChoicesAdditionsLast) {
    struct Row {
        Conversion::ReductionChoice choice;
        const char* compression;
        const char* additions;
    };
    // The rows show the order of the additions: -bw, then -dither or -ordered, then -max-bytes,
    // then -threads. A zero thread count or a zero byte cap adds nothing. Setting runLength to
    // false turns "-c 1" into "-c 0".
    const Row rows[] = {
        {{256, false, false, 0}, "1", ""},
        {{16, false, false, 1}, "1", " -threads 1"},
        {{2, true, true, 2}, "1", " -bw -dither -threads 2"},
        {{.colours = 2, .blackAndWhite = true, .ordered = true, .maxBytes = 32768},
         "1",
         " -bw -ordered -max-bytes 32768"},
        {{.colours = 16, .converterThreads = 4, .maxBytes = 65536, .runLength = false},
         "0",
         " -max-bytes 65536 -threads 4"},
    };
    for (const Row& row : rows) {
        const QString line = Conversion::converterCommandLine(
            QStringLiteral("/opt/tools/nconvert"), row.choice,
            QStringLiteral("/tmp/vornek58371924.PCX"), QStringLiteral("/home/ann/logo.PCX"));
        // The expected text is built from the row's colour count, so the count written after
        // -colors must be the plain decimal number.
        EXPECT_EQ(line.toStdString(), "\"/opt/tools/nconvert\" -colors " +
                                          std::to_string(row.choice.colours) + " -c " +
                                          row.compression +
                                          " -o \"/tmp/vornek58371924.PCX\" "
                                          "\"/home/ann/logo.PCX\"" +
                                          row.additions);
    }
}

// Splitting the built line back into arguments must return each path unchanged. This covers
// spaces, embedded double quotes, tabs with doubled blanks, and non-ASCII names, so the quoting
// must survive every one of them.
TEST(ConverterCommandLine, SplitsBackIntoTheSameArgumentsWhateverThePaths) {
    const QStringList awkward = {
        QStringLiteral("/home/ann/my pictures/logo.pcx"),
        QStringLiteral("/home/ann/say \"cheese\".pcx"),
        QStringLiteral("/home/ann/tab\tand  two blanks.pcx"),
        QStringLiteral("/home/ann/ünïcødé ファイル.pcx"),
    };
    for (const QString& source : awkward) {
        // The braced {8} sets only the colour count. With every other field at its default, the
        // expected arguments end at the source with "-c 1" and no additions.
        const QString line =
            Conversion::converterCommandLine(QStringLiteral("/opt/my tools/nconvert"), {8},
                                             QStringLiteral("/tmp/vornek11111111.pcx"), source);
        const QStringList expected = {QStringLiteral("/opt/my tools/nconvert"),
                                      QStringLiteral("-colors"),
                                      QStringLiteral("8"),
                                      QStringLiteral("-c"),
                                      QStringLiteral("1"),
                                      QStringLiteral("-o"),
                                      QStringLiteral("/tmp/vornek11111111.pcx"),
                                      source};
        EXPECT_EQ(QProcess::splitCommand(line), expected) << source.toStdString();
    }
}

// The converter refuses -colors, -bw and -ordered beside -palette: the palette takes the count's
// place, where the output and the source stay as without it, and the pattern gives fine dots.
TEST(ConverterCommandLine, AGivenPaletteTakesTheCountsPlaceAndBringsItsIndices) {
    // This choice asks for black and white, an ordered pattern, two threads, a 4096-byte cap and
    // no run-length coding. The expected arguments show which of these survive beside a palette.
    Conversion::ReductionChoice choice{.colours = 2,
                                       .blackAndWhite = true,
                                       .converterThreads = 2,
                                       .ordered = true,
                                       .maxBytes = 4096,
                                       .runLength = false};
    choice.palette.file = QStringLiteral("/home/ann/my palettes/q2 \"base\".pal");
    // A range whose two ends are equal, {0, 0}, is expected to appear as the single index "0".
    // {224, 254} appears as "224-254", and each range gets its own -reserve flag.
    choice.palette.reserved = {{224, 254}, {0, 0}};
    choice.palette.transparent = 255;
    choice.palette.key = Conversion::KeyColour{255, 0, 255};
    const QString line = Conversion::converterCommandLine(QStringLiteral("/opt/nconvert"), choice,
                                                          QStringLiteral("/tmp/vornek11111111.pcx"),
                                                          QStringLiteral("/home/ann/logo.pcx"));
    // With a palette, -colors and -bw are gone and "-palette" with the file takes the count's
    // place before -c. The ordered pattern shows up as -dither. The reserved ranges, the
    // transparent index and the key colour ("r,g,b") follow the cap, and -threads stays last.
    const QStringList expected = {"/opt/nconvert",
                                  "-palette",
                                  choice.palette.file,
                                  "-c",
                                  "0",
                                  "-o",
                                  "/tmp/vornek11111111.pcx",
                                  "/home/ann/logo.pcx",
                                  "-dither",
                                  "-max-bytes",
                                  "4096",
                                  "-reserve",
                                  "224-254",
                                  "-reserve",
                                  "0",
                                  "-transparent",
                                  "255",
                                  "-key",
                                  "255,0,255",
                                  "-threads",
                                  "2"};
    // Comparing the split arguments, rather than the raw text, keeps this check independent of how
    // the palette path's spaces and quotes are escaped.
    EXPECT_EQ(QProcess::splitCommand(line), expected);
}

// The window's fields and the batch's flags read indices and colours with these.
TEST(GivenPalette, IndexTextsReadBackOrAreRefused) {
    // Each pair holds an input and its expected read-back text, and nullptr means the input must
    // be refused. Blanks are trimmed, and ranges are rejoined with ", ". "255-255" collapses to
    // "255", and empty text reads as no ranges. Reversed ranges, indices outside 0–255, a sign, an
    // empty item and a non-number are refused.
    const std::pair<const char*, const char*> ranges[] = {{"224-254, 0", "224-254, 0"},
                                                          {" 7 ", "7"},
                                                          {"", ""},
                                                          {"255-255", "255"},
                                                          {"0-255", "0-255"},
                                                          {"254-224", nullptr},
                                                          {"256", nullptr},
                                                          {"-1", nullptr},
                                                          {"1-", nullptr},
                                                          {"1,,2", nullptr},
                                                          {"+5", nullptr},
                                                          {"x", nullptr}};
    for (const auto& [text, readBack] : ranges) {
        const auto read = Conversion::parseIndexRanges(QString::fromUtf8(text));
        // ASSERT rather than EXPECT stops the test on a mismatch, so the dereference below only
        // runs when a value was really read.
        ASSERT_EQ(read.has_value(), readBack != nullptr) << text;
        if (read) {
            EXPECT_EQ(Conversion::indexRangesText(*read).toStdString(), readBack) << text;
        }
    }
    // A key colour must be exactly three comma-separated components, each within 0–255, with
    // blanks around them allowed. Two or four parts, 256, or empty text are refused.
    const std::pair<const char*, bool> keys[] = {{"255,0,255", true}, {" 1, 2 ,3", true},
                                                 {"255,0", false},    {"1,2,3,4", false},
                                                 {"256,0,0", false},  {"", false}};
    for (const auto& [text, reads] : keys) {
        EXPECT_EQ(Conversion::parseKeyColour(QString::fromUtf8(text)).has_value(), reads) << text;
    }
}

TEST(RunChoice, ColoursComeFromTheChoicesIndex) {
    // Indices 0 to 7 halve the count from 256 down to 2. Indices outside that range, -1 and 8,
    // fall back to 256. Only index 7 also turns on black and white.
    const std::pair<int, int> rows[] = {{0, 256}, {1, 128}, {2, 64}, {3, 32},   {4, 16},
                                        {5, 8},   {6, 4},   {7, 2},  {-1, 256}, {8, 256}};
    for (const auto& [index, colours] : rows) {
        const Conversion::ReductionChoice choice = Conversion::choiceForIndex(index);
        EXPECT_EQ(choice.colours, colours) << index;
        EXPECT_EQ(choice.blackAndWhite, index == 7) << index;
    }
}

// The stored text is the user's number of files at once. Blank, zero, negative or non-numeric text
// falls back to the core count. " 2 " reads as 2, and 12 on 8 cores is held to 8. Zero cores still
// give one file at a time.
TEST(RunChoice, ConvertersAtOnceTimesThreadsEachStayWithinTheCores) {
    struct Row {
        const char* stored;
        int cores;
        int files;
        int atOnce;
        int threads;
    };
    // Worked rows: with "3" on 8 cores, 3 files run at once with 2 threads each, since 3 × 2 stays
    // within 8. With a blank setting, 8 cores and only 3 files, 8 at once is kept, but each
    // converter gets 2 threads, because only 3 can ever run.
    const Row rows[] = {
        {"", 8, 100, 8, 1},  {"1", 8, 100, 1, 8},  {"3", 8, 100, 3, 2},   {"12", 8, 100, 8, 1},
        {"0", 4, 100, 4, 1}, {"-2", 4, 100, 4, 1}, {"two", 4, 100, 4, 1}, {" 2 ", 4, 100, 2, 2},
        {"", 8, 3, 8, 2},    {"", 1, 100, 1, 1},   {"", 0, 5, 1, 1},
    };
    for (const Row& row : rows) {
        const int atOnce = Conversion::filesAtOnce(QString::fromLatin1(row.stored), row.cores);
        EXPECT_EQ(atOnce, row.atOnce) << row.stored << " on " << row.cores;
        EXPECT_EQ(Conversion::threadsEach(row.cores, atOnce, row.files), row.threads)
            << row.stored << " on " << row.cores << " for " << row.files;
    }
}

// A RandomSource whose draws are fixed in advance, so the names built from them are known. Each
// draw consumes the next queued value, so a test must queue at least as many values as the code
// under test draws.
class QueuedRandom final : public RandomSource {
public:
    explicit QueuedRandom(std::deque<double> draws) : m_draws(std::move(draws)) {}
    double draw() override {
        const double next = m_draws.front();
        m_draws.pop_front();
        return next;
    }

private:
    std::deque<double> m_draws;
};

TEST(ScratchName, IsVornekAndEightDigitsFromOneToNine) {
    // The expected name gives one digit per draw. It puts 0.0 on 1, 0.111 on 1 but 0.112 on 2,
    // which lie just either side of a ninth, and 0.5 on 5. The values 0.89, 0.8889, 0.999999 and
    // even 1.5, which is outside [0, 1), all land on 9.
    QueuedRandom random({0.0, 0.999999, 0.5, 0.111, 0.112, 0.89, 0.8889, 1.5});
    EXPECT_EQ(Conversion::drawScratchName(random).toStdString(), "vornek19512999");

    // With the time-of-day source, 200 drawn names must all be "vornek" followed by eight digits
    // from 1 to 9, so no 0 ever appears.
    TimeOfDayRandom clock;
    const QRegularExpression shape(QStringLiteral("^vornek[1-9]{8}$"));
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(shape.match(Conversion::drawScratchName(clock)).hasMatch());
    }
}

// The scratch path keeps only the source file name's last extension, with its case. A folder's dot
// is never taken for an extension. For a name like ".pcx", the whole name counts as the extension.
TEST(ScratchName, CarriesTheExtensionOfTheSourceFileName) {
    struct Row {
        const char* source;
        QChar separator;
        const char* scratch;
    };
    const QChar slash('/');
    const QChar backslash('\\');
    const Row rows[] = {
        {"/pics/logo.PCX", slash, "/tmp/vornek12345678.PCX"},
        {"/pics/a.b.pcx", slash, "/tmp/vornek12345678.pcx"},
        {"/pics/.pcx", slash, "/tmp/vornek12345678.pcx"},
        // A dot in a folder name never leads the scratch file out of the temporary folder.
        {"/my.pics/noext", slash, "/tmp/vornek12345678"},
        {"/my.pics/sub/dir/noext", slash, "/tmp/vornek12345678"},
        {"C:\\Images\\logo.PCX", backslash, "C:\\Temp\\vornek12345678.PCX"},
        {"C:\\my.pics\\noext", backslash, "C:\\Temp\\vornek12345678"},
    };
    for (const Row& row : rows) {
        // The separator passed in decides how the path is read and joined, so Windows-style paths
        // are checked here with a backslash whatever platform runs the test.
        const QString folder =
            row.separator == slash ? QStringLiteral("/tmp") : QStringLiteral("C:\\Temp");
        EXPECT_EQ(Conversion::scratchPath(folder, QStringLiteral("vornek12345678"),
                                          QString::fromUtf8(row.source), row.separator)
                      .toStdString(),
                  row.scratch)
            << row.source;
    }
}

} // namespace

namespace {

TEST(FreeScratchPath, SkipsNamesOnDiskAndNamesTakenInThisRun) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("vornek11111111.pcx"))).open(QIODevice::WriteOnly);
    const QString taken = dir.filePath(QStringLiteral("vornek22222222.pcx"));
    std::deque<double> draws;
    // Eight equal draws make one name. The queued draws give vornek11111111, which exists on disk,
    // then vornek22222222, which is in the taken list. vornek55555555 comes third and is expected
    // to be the result.
    for (const double value : {0.0, 0.12, 0.5}) {
        draws.insert(draws.end(), 8, value);
    }
    QueuedRandom random(draws);
    EXPECT_EQ(
        Conversion::freeScratchPath(dir.path(), QStringLiteral("/pics/logo.pcx"), random, {taken})
            .toStdString(),
        dir.filePath(QStringLiteral("vornek55555555.pcx")).toStdString());
}

// A source that always draws 0.5 yields vornek55555555 every time, and that file already exists.
// With the trailing 50 passed, the search must end, and an empty path is the give-up result.
TEST(FreeScratchPath, GivesUpWhenTheDrawsNeverFindAFreeName) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("vornek55555555.pcx"))).open(QIODevice::WriteOnly);
    class Stuck final : public RandomSource {
    public:
        double draw() override { return 0.5; }
    } stuck;
    EXPECT_TRUE(
        Conversion::freeScratchPath(dir.path(), QStringLiteral("/pics/logo.pcx"), stuck, {}, 50)
            .isEmpty());
}

// Creates the parent folders first, then writes a single byte. The result is true only when the
// folder, the open and the one-byte write all succeed.
bool writeFile(const QString& path) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write("x") == 1;
}

// Lists names only, and includes hidden and system entries, so links and dot-named scratch folders
// under the prefix are counted too.
QStringList scratchFolders(const QString& temp) {
    return QDir(temp).entryList({Conversion::ScratchFolder::kPrefix + QLatin1Char('*')},
                                QDir::AllEntries | QDir::Hidden | QDir::System);
}

/// What a killed run leaves: a child process makes its scratch folder, puts files in it and is
/// killed before it can clean up. Returns the folder.
QString killedRunFolder(const QString& temp, const QStringList& files) {
    const QStringList before = scratchFolders(temp);
    const pid_t child = ::fork();
    if (child == 0) {
        const Conversion::ScratchFolder folder(temp);
        for (const QString& file : files) {
            writeFile(QDir(folder.path()).filePath(file));
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const QString& name : scratchFolders(temp)) {
        if (!before.contains(name)) {
            return QDir(temp).filePath(name);
        }
    }
    return {};
}

/// Every entry below folder, with its bytes, so that a folder left alone can be told from one
/// that lost or gained anything.
QStringList contents(const QString& folder) {
    QStringList found;
    // Each entry is recorded as its relative path, "=", and its bytes; entries that cannot be
    // opened for reading give empty bytes. Sorting makes the list independent of the walk's order,
    // so two snapshots can be compared directly.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        QFile file(path);
        found.append(
            QDir(folder).relativeFilePath(path) + QLatin1Char('=') +
            (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString()));
    }
    found.sort();
    return found;
}

} // namespace

// Sets up everything a fresh start must leave untouched: user folders that only share the name
// start, a killed run's folder holding a user file, a link to a killed run elsewhere, and a loose
// scratch-named file. It then checks that only the plain killed run's folder goes.
TEST(ScratchFolder, IsPrivateGoesAtTheEndAndAStartClearsOnlyTheFoldersOfKilledRuns) {
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    // What the user keeps beside the scratch folders; none of it may change.
    const std::vector<std::pair<const char*, QStringList>> userFolders = {
        {"vantorel-0.1.0", {"CMakeLists.txt", "src/main.cpp", "vantorel"}},
        {"vantorel-photos", {"holiday.pcx"}},
        {"vantorel-Ab12Cd34", {"vornek11111111.pcx"}}, // a scratch folder's shape, not its mark
    };
    // These user folders share the scratch folders' name start, and one even has a random-looking
    // suffix. None carries the mark of a run, so their files must still be in place at the end.
    for (const auto& [name, files] : userFolders) {
        for (const QString& file : files) {
            ASSERT_TRUE(writeFile(temp.filePath(QString::fromUtf8(name) + '/' + file)));
        }
    }
    // A killed run's folder that the user put notes into, and one reached through a link.
    const QString withNotes = killedRunFolder(temp.path(), {QStringLiteral("vornek22222222.pcx")});
    ASSERT_TRUE(writeFile(withNotes + QStringLiteral("/notes.txt")));
    // This killed run's folder lies in another temporary folder and is reached only through a link
    // here. The last check expects it to still be a folder, so the link must not be followed.
    const QString outside = killedRunFolder(elsewhere.path(), {});
    ASSERT_TRUE(QFile::link(outside, temp.filePath(QStringLiteral("vantorel-link"))));
    // Not in a folder of this program, so not its to remove.
    ASSERT_TRUE(writeFile(temp.filePath(QStringLiteral("vornek33333333.pcx"))));
    // The snapshot is taken before the last killed run, whose folder is the one expected to
    // vanish. That makes the final listing, minus the live folder, equal to this one.
    const QStringList kept = contents(temp.path());
    // This killed folder holds only the run's own files, including a hidden temporary partial
    // output. All of it must be removed when the next ScratchFolder starts.
    const QString killed = killedRunFolder(
        temp.path(), {QStringLiteral("vornek44444444.pcx"), QStringLiteral("vornek55555555"),
                      QStringLiteral(".vornek44444444.pcx.nconvert-1234.tmp")});
    ASSERT_FALSE(killed.isEmpty());

    // A live ScratchFolder in this process. The next start must recognise it as in use and leave
    // it and its file alone.
    const Conversion::ScratchFolder running(temp.path());
    const QString runningFile = QDir(running.path()).filePath(QStringLiteral("vornek66666666.pcx"));
    ASSERT_TRUE(writeFile(runningFile));
    QString second;
    {
        const Conversion::ScratchFolder starting(temp.path());
        second = starting.path();
        ASSERT_FALSE(second.isEmpty());
        EXPECT_NE(second, running.path());
        EXPECT_FALSE(QFileInfo::exists(killed));
        EXPECT_TRUE(QFileInfo::exists(runningFile));
        // The new folder must grant no group or other permission bits at all, so only its owner
        // can enter it.
        EXPECT_EQ(QFileInfo(second).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
        ASSERT_TRUE(writeFile(QDir(second).filePath(QStringLiteral("vornek77777777.pcx"))));
    }
    // Leaving the scope destroys the ScratchFolder, which must remove its folder together with the
    // file written into it.
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(runningFile));
    QStringList now = contents(temp.path());
    // The live folder's own entry ("name=") and everything below it ("name/...") are dropped,
    // since it appeared after the snapshot.
    now.removeIf([&](const QString& entry) {
        return entry.startsWith(QFileInfo(running.path()).fileName() + QLatin1Char('/')) ||
               entry.startsWith(QFileInfo(running.path()).fileName() + QLatin1Char('='));
    });
    EXPECT_EQ(now, kept);
    EXPECT_TRUE(QFileInfo(outside).isDir());
}

// A full temporary folder, or one where the lock is refused, must not leave the run without a
// private folder: the next candidate is tried, and when none works the reason is kept for a box.
TEST(ScratchFolder, FallsBackToTheNextFolderAndOtherwiseSaysWhy) {
    QTemporaryDir runtime;
    const QString missing = runtime.filePath(QStringLiteral("missing"));
    {
        // The first candidate does not exist, so the folder is expected to be made directly inside
        // the second candidate, and no problem is reported.
        const Conversion::ScratchFolder folder(QStringList{missing, runtime.path()});
        EXPECT_EQ(QFileInfo(folder.path()).absolutePath(),
                  QFileInfo(runtime.path()).absoluteFilePath());
        EXPECT_TRUE(folder.problem().isEmpty());
    }
    // When every candidate fails, the path is empty. The problem text names each candidate in
    // native separators followed by ": ", so a message box can show every reason.
    const Conversion::ScratchFolder none(QStringList{missing, missing + QStringLiteral("2")});
    EXPECT_TRUE(none.path().isEmpty());
    EXPECT_TRUE(none.problem().contains(QDir::toNativeSeparators(missing) + QStringLiteral(": ")));
    EXPECT_TRUE(none.problem().contains(QDir::toNativeSeparators(missing) + QStringLiteral("2: ")));
    // The failed attempts must leave no prefixed folder behind in the only existing candidate.
    EXPECT_TRUE(scratchFolders(runtime.path()).isEmpty());
}

TEST(FailureReason, TheDefaultTimeOutIsSaidInMinutes) {
    // With the default time-out, the time-out text ignores the converter's own output and states
    // the limit in minutes. Here that is "5 minutes", whereas the run test's 1500 ms time-out is
    // given in milliseconds.
    EXPECT_EQ(Conversion::failureReason(Shell32::kTimedOut, "ignored", Shell32::kConverterTimeout)
                  .toStdString(),
              "did not finish within 5 minutes");
}
