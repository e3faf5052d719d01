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
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>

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

TEST(FileSizeOf, MeasuresFilesAndGivesZeroForEverythingElse) {
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.pcx"));
    const QString small = dir.filePath(QStringLiteral("small pic.pcx"));
    const QString big = dir.filePath(QStringLiteral("big.pcx"));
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
        ASSERT_TRUE(file.resize(3LL * 1024 * 1024 * 1024));
    }
    EXPECT_EQ(FileSize::FileSizeOf(empty), 0);
    EXPECT_EQ(FileSize::FileSizeOf(small), 1536);
    EXPECT_EQ(FileSize::FileSizeOf(big), 3LL * 1024 * 1024 * 1024);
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
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    QFile probe(locked);
    if (probe.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "this account reads files regardless of their permissions";
    }
    EXPECT_EQ(FileSize::FileSizeOf(locked), 0);
}

TEST(ConverterCommandLine, IsBuiltPieceByPieceWithTheChoicesAdditionsLast) {
    struct Row {
        Conversion::ReductionChoice choice;
        const char* additions;
    };
    const Row rows[] = {
        {{256, false, false, 0}, ""},
        {{16, false, false, 1}, " -threads 1"},
        {{2, true, true, 2}, " -bw -dither -threads 2"},
    };
    for (const Row& row : rows) {
        const QString line = Conversion::converterCommandLine(
            QStringLiteral("/opt/tools/nconvert"), row.choice,
            QStringLiteral("/tmp/vornek58371924.PCX"), QStringLiteral("/home/ann/logo.PCX"));
        EXPECT_EQ(line.toStdString(), "\"/opt/tools/nconvert\" -colors " +
                                          std::to_string(row.choice.colours) +
                                          " -c 1 -o \"/tmp/vornek58371924.PCX\" "
                                          "\"/home/ann/logo.PCX\"" +
                                          row.additions);
    }
}

TEST(ConverterCommandLine, SplitsBackIntoTheSameArgumentsWhateverThePaths) {
    const QStringList awkward = {
        QStringLiteral("/home/ann/my pictures/logo.pcx"),
        QStringLiteral("/home/ann/say \"cheese\".pcx"),
        QStringLiteral("/home/ann/tab\tand  two blanks.pcx"),
        QStringLiteral("/home/ann/ünïcødé ファイル.pcx"),
    };
    for (const QString& source : awkward) {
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

TEST(RunChoice, ColoursComeFromTheChoicesIndex) {
    const std::pair<int, int> rows[] = {{0, 256}, {1, 128}, {2, 64}, {3, 32},   {4, 16},
                                        {5, 8},   {6, 4},   {7, 2},  {-1, 256}, {8, 256}};
    for (const auto& [index, colours] : rows) {
        const Conversion::ReductionChoice choice = Conversion::choiceForIndex(index);
        EXPECT_EQ(choice.colours, colours) << index;
        EXPECT_EQ(choice.blackAndWhite, index == 7) << index;
    }
}

TEST(RunChoice, ConvertersAtOnceTimesThreadsEachStayWithinTheCores) {
    struct Row {
        const char* stored;
        int cores;
        int files;
        int atOnce;
        int threads;
    };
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
    QueuedRandom random({0.0, 0.999999, 0.5, 0.111, 0.112, 0.89, 0.8889, 1.5});
    EXPECT_EQ(Conversion::drawScratchName(random).toStdString(), "vornek19512999");

    TimeOfDayRandom clock;
    const QRegularExpression shape(QStringLiteral("^vornek[1-9]{8}$"));
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(shape.match(Conversion::drawScratchName(clock)).hasMatch());
    }
}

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
    for (const double value : {0.0, 0.12, 0.5}) {
        draws.insert(draws.end(), 8, value);
    }
    QueuedRandom random(draws);
    EXPECT_EQ(
        Conversion::freeScratchPath(dir.path(), QStringLiteral("/pics/logo.pcx"), random, {taken})
            .toStdString(),
        dir.filePath(QStringLiteral("vornek55555555.pcx")).toStdString());
}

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

} // namespace

TEST(ScratchFolder, IsPrivateGoesAtTheEndAndAStartClearsOnlyWhatEndedRunsLeft) {
    QTemporaryDir temp;
    const auto write = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    // What a killed run leaves behind: its folder, which nobody holds any more.
    const QString abandoned = temp.filePath(QStringLiteral("vantorel-Ab12Cd34"));
    ASSERT_TRUE(QDir().mkpath(abandoned));
    ASSERT_TRUE(write(abandoned + QStringLiteral("/vornek11111111.pcx")));
    ASSERT_TRUE(write(abandoned + QStringLiteral("/.vornek11111111.pcx.nconvert-1.tmp")));
    // Not made by this program, so not its to remove.
    ASSERT_TRUE(write(temp.filePath(QStringLiteral("vornek22222222.pcx"))));
    ASSERT_TRUE(QDir().mkpath(temp.filePath(QStringLiteral("other"))));

    const Conversion::ScratchFolder running(temp.path());
    const QString runningFile = QDir(running.path()).filePath(QStringLiteral("vornek33333333.pcx"));
    ASSERT_TRUE(write(runningFile));
    QString second;
    {
        const Conversion::ScratchFolder starting(temp.path());
        second = starting.path();
        ASSERT_FALSE(second.isEmpty());
        EXPECT_NE(second, running.path());
        EXPECT_FALSE(QFileInfo::exists(abandoned));
        EXPECT_TRUE(QFileInfo::exists(runningFile));
        EXPECT_EQ(QFileInfo(second).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                       QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
        ASSERT_TRUE(write(QDir(second).filePath(QStringLiteral("vornek44444444.pcx"))));
    }
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(runningFile));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("other"), QFileInfo(running.path()).fileName(),
                           QStringLiteral("vornek22222222.pcx")}));
}

TEST(FailureReason, TheDefaultTimeOutIsSaidInMinutes) {
    EXPECT_EQ(Conversion::failureReason(Shell32::kTimedOut, "ignored", Shell32::kConverterTimeout)
                  .toStdString(),
              "did not finish within 5 minutes");
}
