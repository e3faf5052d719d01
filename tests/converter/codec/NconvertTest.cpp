// The nconvert program end to end: exit codes, the one-line message, no output on failure,
// the input left untouched, and the smaller of source and re-encoding.
#include "CodecTestSupport.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

using namespace codectest;

// Sorted so the comparisons below do not depend on the order in which the folder is listed.
std::vector<std::string> folderContents(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t distinctColours(const nconv::RgbImage& image) {
    std::set<std::uint32_t> colours;
    // Packs r, g and b into one 24-bit key. A trailing partial pixel is ignored by the `i + 2`
    // bound.
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        colours.insert((image.pixels[i] << 16u) | (image.pixels[i + 1] << 8u) |
                       image.pixels[i + 2]);
    }
    return colours.size();
}

// Two colours in bit planes, each row two dark pixels then six light ones. Our encoder gives
// the frequent light colour index 0, which makes each row's first byte 0xC0 and costs a count
// byte; this file gives it index 1 (byte 0x3F), so it is smaller than our own encoding.
Bytes tightSourceFile() {
    // A 128-byte PCX header: 0x0A marker, version 5, run-length encoding and 1 bit per pixel, at
    // 72 dpi both ways. The first two header palette entries are the dark and light colours, with
    // 2 planes and palette type 1.
    Bytes file(128, 0);
    file[0] = 0x0A;
    file[1] = 5;
    file[2] = 1;
    file[3] = 1;
    file[8] = 7;   // Xmax
    file[10] = 19; // Ymax
    file[12] = file[14] = 72;
    const std::uint8_t palette[] = {10, 20, 30, 240, 240, 240, 255, 0, 0, 0, 255, 0};
    std::copy(std::begin(palette), std::end(palette), file.begin() + 16);
    file[65] = 2;
    file[66] = 1; // bytes per line
    file[68] = 1;
    for (int y = 0; y < 20; ++y) {
        // Each row is one byte per plane, and neither byte needs a count: 0x3F sets plane 0 for
        // pixels 2 to 7 (index 1, light), and 0x00 leaves plane 1 clear. The whole file is 128 +
        // 20 × 2 = 168 bytes.
        file.insert(file.end(), {0x3F, 0x00});
    }
    return file;
}

class Nconvert : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs when the program is missing.
        ASSERT_TRUE(fs::exists(nconvertPath())) << nconvertPath();
        // The space in the input name checks that a name reaches the program as one argument.
        m_input = m_dir.path() / "in put.pcx";
        nconv::RgbImage photo{40, 30, {}};
        for (std::size_t i = 0; i < 40 * 30; ++i) {
            // Red is the column times 6 (0 to 234), green is the row times 8 (0 to 232), and blue
            // stays 90, so the source has far more than 16 colours.
            photo.pixels.insert(photo.pixels.end(), {static_cast<std::uint8_t>(i % 40 * 6),
                                                     static_cast<std::uint8_t>(i / 40 * 8), 90});
        }
        m_inputBytes = nconv::encodePcxRgb(photo);
        writeFile(m_input, m_inputBytes);
    }

    ProgramRun run(const std::vector<std::string>& arguments) {
        return runProgram(nconvertPath(), arguments);
    }

    TempDir m_dir;
    fs::path m_input;
    Bytes m_inputBytes;
};

TEST_F(Nconvert, WritesAReducedPcxWhateverTheOptionOrder) {
    const std::vector<std::vector<std::string>> orders = {
        {"-colors", "16", "-c", "1", "-o", "OUT", "IN"},
        {"IN", "-o", "OUT", "-c", "1", "-colors", "16"},
        {"-o", "OUT", "-dither", "-colors", "16", "IN"},
        {"-colors", "16", "-c", "1", "-o", "OUT", "IN", "-threads", "1"},
    };
    int n = 0;
    for (std::vector<std::string> arguments : orders) {
        const fs::path output = m_dir.path() / ("out" + std::to_string(n++) + ".PCX");
        // The placeholders are swapped for real paths after each ordering is chosen, and the
        // outputs use an upper-case .PCX extension.
        std::replace(arguments.begin(), arguments.end(), std::string("OUT"), output.string());
        std::replace(arguments.begin(), arguments.end(), std::string("IN"), m_input.string());
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const nconv::DecodedPcx decoded = nconv::decodePcx(readFile(output).value_or(Bytes{}));
        ASSERT_TRUE(decoded.ok()) << output;
        EXPECT_LE(distinctColours(nconv::toRgb(decoded)), 16u);
        EXPECT_EQ(decoded.info.width, 40u);
    }
    // After all four runs the input is unchanged, and the folder holds only the input and the four
    // outputs, with no temporary file left over.
    EXPECT_EQ(readFile(m_input), m_inputBytes);
    EXPECT_EQ(
        folderContents(m_dir.path()),
        (std::vector<std::string>{"in put.pcx", "out0.PCX", "out1.PCX", "out2.PCX", "out3.PCX"}));
}

TEST_F(Nconvert, FailsWithOneLineAndNoOutput) {
    const fs::path broken = m_dir.path() / "broken.pcx";
    Bytes truncated = m_inputBytes;
    truncated.resize(truncated.size() / 2);
    writeFile(broken, truncated);
    const std::string out = (m_dir.path() / "out.pcx").string();
    const std::string in = m_input.string();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string inputNamed;
    };
    // `inputNamed` is the text the single error line must contain. For the missing input it is
    // just the file name, and for the non-PCX input it is the program's own name, since the
    // program file itself is used as that input.
    const Case cases[] = {
        {"truncated input",
         {"-colors", "16", "-c", "1", "-o", out, broken.string()},
         broken.string()},
        {"input missing",
         {"-colors", "16", "-o", out, (m_dir.path() / "nope.pcx").string()},
         "nope.pcx"},
        {"input not PCX", {"-colors", "16", "-o", out, nconvertPath().string()}, "nconvert"},
        {"output not .pcx", {"-colors", "16", "-o", out + ".png", in}, in},
        {"too few colours", {"-colors", "1", "-o", out, in}, in},
        {"too many colours", {"-colors", "257", "-o", out, in}, in},
        {"colours not a number", {"-colors", "16x", "-o", out, in}, in},
        {"other compression", {"-colors", "16", "-c", "2", "-o", out, in}, in},
        {"two kinds of dithering", {"-dither", "-ordered", "-o", out, in}, in},
        {"no byte cap", {"-max-bytes", "0", "-o", out, in}, in},
        {"black and white with 16 colours", {"-bw", "-colors", "16", "-o", out, in}, in},
        {"unknown option", {"-colors", "16", "-q", "-o", out, in}, in},
        {"no threads", {"-threads", "0", "-o", out, in}, in},
        {"no output", {"-colors", "16", in}, in},
        {"output folder missing", {"-o", (m_dir.path() / "no" / "out.pcx").string(), in}, in},
        {"output is a folder", {"-o", (m_dir.path() / "d.pcx").string(), in}, in},
        {"output is the input", {"-o", in, in}, in},
    };
    // Makes a folder named `d.pcx` for the case where the output is a folder.
    fs::create_directory(m_dir.path() / "d.pcx");
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        EXPECT_NE(result.exitCode, 0) << c.name;
        // Exactly one newline and no carriage return means one line, with Unix line endings on
        // every system.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << c.name << ": " << result.err;
        EXPECT_EQ(result.err.find('\r'), std::string::npos) << c.name;
        EXPECT_NE(result.err.find(c.inputNamed), std::string::npos) << c.name << ": " << result.err;
        // Each case must leave no output file behind and the input unchanged.
        EXPECT_FALSE(fs::exists(out)) << c.name;
        EXPECT_EQ(readFile(m_input), m_inputBytes) << c.name;
    }
    EXPECT_EQ(folderContents(m_dir.path()),
              (std::vector<std::string>{"broken.pcx", "d.pcx", "in put.pcx"}));
}

// Names no single code page spells: accents, Greek, and a character outside the Basic
// Multilingual Plane (a surrogate pair in a Windows path).
TEST_F(Nconvert, ReadsAndWritesNamesInAnyScript) {
    const fs::path inFolder = m_dir.path() / u8"fotografía δ";
    // The 🖼 and 𝄞 characters lie outside the Basic Multilingual Plane.
    const fs::path outFolder = m_dir.path() / u8"carpeta ñ ψ 🖼";
    fs::create_directory(inFolder);
    fs::create_directory(outFolder);
    const fs::path input = inFolder / u8"entrée-Ωμέγα.pcx";
    const fs::path output = outFolder / u8"résumé 𝄞.pcx";
    writeFile(input, m_inputBytes);
    writeFile(output, Bytes{1, 2, 3}); // an earlier result is replaced

    const ProgramRun written = run({"-colors", "16", "-o", utf8(output), utf8(input)});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    const nconv::DecodedPcx decoded = nconv::decodePcx(readFile(output).value_or(Bytes{}));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.info.width, 40u);
    // Only the replaced output is left in its folder; no temporary file is left beside it.
    EXPECT_EQ(folderContents(outFolder), std::vector<std::string>{utf8(output.filename())});

    // A refusal names the input as given, in the same script.
    const fs::path missing = inFolder / u8"ψ-nope.pcx";
    const ProgramRun refused = run({"-o", utf8(outFolder / "new.pcx"), utf8(missing)});
    // A missing input is expected to end with exit code 1 specifically.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(utf8(missing)), std::string::npos) << refused.err;
    EXPECT_EQ(folderContents(outFolder), std::vector<std::string>{utf8(output.filename())});
    EXPECT_EQ(readFile(input), m_inputBytes);
}

TEST_F(Nconvert, HelpAndVersionPrintAndSucceed) {
    for (const auto& [option, expected] :
         {std::pair{"--help", "usage: nconvert"}, std::pair{"--version", "nconvert "}}) {
        const ProgramRun result = run({option});
        EXPECT_EQ(result.exitCode, 0) << option;
        // rfind with position 0 can only match at the start, so this checks that the output begins
        // with the expected text.
        EXPECT_EQ(result.out.rfind(expected, 0), 0U) << option << ": " << result.out;
    }
}

TEST_F(Nconvert, BlackAndWhiteIsOneBitWithBlackAtZeroAndWhiteAtOne) {
    const fs::path tight = m_dir.path() / "tight.pcx";
    // The tight source's dark colour (10, 20, 30) and light colour (240, 240, 240) must map to
    // black and white.
    writeFile(tight, tightSourceFile()); // two colours, and kept as it is by -colors 2
    const fs::path output = m_dir.path() / "bw.pcx";
    for (const fs::path& input : {m_input, tight}) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{"-bw"}, {"-colors", "2", "-bw", "-c", "1", "-dither"}}) {
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.end(), {"-o", output.string(), input.string()});
            const ProgramRun result = run(arguments);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            const Bytes bytes = readFile(output).value_or(Bytes{});
            const nconv::DecodedPcx decoded = nconv::decodePcx(bytes);
            ASSERT_TRUE(decoded.ok());
            // Both the plain -bw run and the run with extra options must give one plane of one
            // bit.
            EXPECT_EQ(decoded.info.layout, nconv::PcxLayout({1, 1})) << input;
            // Header bytes 16 to 21 are the first two palette entries: black, then white.
            EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 22),
                      (Bytes{0, 0, 0, 255, 255, 255}));
            // The tight source's light colour is nearly white, its dark one nearly black.
            if (input == tight) {
                // The tight source's rows start dark and end light, so the first pixel must be
                // black (index 0) and the last white (index 1).
                EXPECT_EQ(decoded.indexed.indices.front(), 0);
                EXPECT_EQ(decoded.indexed.indices.back(), 1);
            }
        }
    }
}

TEST_F(Nconvert, KeepsTheSourceBytesWhenTheyAreSmaller) {
    const fs::path tight = m_dir.path() / "tight.pcx";
    const Bytes tightBytes = tightSourceFile();
    writeFile(tight, tightBytes);
    const fs::path output = m_dir.path() / "kept.pcx";
    ASSERT_EQ(run({"-colors", "256", "-c", "1", "-o", output.string(), tight.string()}).exitCode,
              0);
    // The output must be the source file byte for byte, because re-encoding would only make it
    // larger.
    EXPECT_EQ(readFile(output), tightBytes);

    // The same kind of picture stored with a byte per pixel: our bit planes are smaller.
    const nconv::IndexedImage twoColours{64, 20, Bytes(64 * 20, 1), {{0, 0, 0}, {250, 250, 250}}};
    const fs::path wide = m_dir.path() / "wide.pcx";
    // One byte per pixel, so the program's bit-plane encoding should come out smaller than this
    // file.
    const Bytes wideBytes = nconv::encodePcxLayout(twoColours, nconv::kLayout8x1);
    writeFile(wide, wideBytes);
    ASSERT_EQ(run({"-colors", "256", "-o", output.string(), wide.string()}).exitCode, 0);
    EXPECT_LT(fs::file_size(output), wideBytes.size());
}

} // namespace

namespace {

// A noisy photograph-like picture: dithered copies of it are clearly larger than plain ones.
Bytes noisyPhotoFile() {
    nconv::RgbImage photo{160, 96, {}};
    // The fixed seed and the linear congruential step make the noise, and so every output size,
    // the same on each run.
    std::uint32_t state = 12345;
    for (std::uint32_t y = 0; y < photo.height; ++y) {
        for (std::uint32_t x = 0; x < photo.width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>((state >> 16) % 24);
            // The noise is 0 to 23. Red reaches at most 159 + 23 = 182, green at most 190 + 23 =
            // 213, and blue falls from 200 to 121, so no channel wraps.
            photo.pixels.insert(photo.pixels.end(), {static_cast<std::uint8_t>(x + noise),
                                                     static_cast<std::uint8_t>(y * 2 + noise),
                                                     static_cast<std::uint8_t>(200 - x / 2)});
        }
    }
    return nconv::encodePcxRgb(photo);
}

TEST_F(Nconvert, ByteCapKeepsTheLeastLossySettingsThatFit) {
    const fs::path input = m_dir.path() / "noisy.pcx";
    writeFile(input, noisyPhotoFile());
    const fs::path output = m_dir.path() / "out.pcx";
    const auto convert = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"-o", output.string(), input.string()});
        ProgramRun result = run(arguments);
        std::optional<Bytes> written = readFile(output);
        // The output is removed after each run, so a refused run can be told apart from a stale
        // file.
        fs::remove(output);
        return std::pair{result, written};
    };
    struct Case {
        const char* name;
        std::vector<std::string> asked;
        /// The settings a cap may fall back to, least loss first (the asked ones first).
        std::vector<std::vector<std::string>> levers;
    };
    const Case cases[] = {
        {"colours, fine dots",
         {"-colors", "16", "-dither"},
         {{"-colors", "16", "-dither"},
          {"-colors", "16", "-ordered"},
          {"-colors", "16"},
          {"-colors", "8"},
          {"-colors", "4"},
          {"-colors", "2"}}},
        {"black and white, fine dots",
         {"-bw", "-dither"},
         {{"-bw", "-dither"}, {"-bw", "-ordered"}, {"-bw"}}},
        {"uncompressed colours, pattern",
         {"-colors", "4", "-ordered", "-c", "0"},
         {{"-colors", "4", "-ordered", "-c", "0"},
          {"-colors", "4", "-c", "0"},
          {"-colors", "2", "-c", "0"}}},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> uncapped;
        for (const auto& lever : c.levers) {
            // Each lever is first run without a cap to learn its size.
            const auto [result, written] = convert(lever);
            ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
            uncapped.push_back(written.value_or(Bytes{}));
        }
        std::set<std::size_t> caps;
        for (const Bytes& copy : uncapped) {
            // Every lever's exact size, and one byte less, is used as a cap. At its exact size a
            // lever fits; one byte below it, the program must pick a later lever or refuse.
            caps.insert({copy.size(), copy.size() - 1});
        }
        std::size_t smallest = SIZE_MAX;
        for (const Bytes& copy : uncapped) {
            smallest = std::min(smallest, copy.size());
        }
        for (const std::size_t cap : caps) {
            std::vector<std::string> arguments = c.asked;
            arguments.insert(arguments.end(), {"-max-bytes", std::to_string(cap)});
            const auto [result, written] = convert(arguments);
            // The expected result is the first lever, in order of least loss, whose uncapped size
            // is within the cap. For example, with sizes 5000, 4000 and 3000, a cap of 3999
            // expects the third lever.
            const auto fits = std::find_if(uncapped.begin(), uncapped.end(),
                                           [cap](const Bytes& copy) { return copy.size() <= cap; });
            if (fits == uncapped.end()) {
                // Exit code 3 with no file written, when not even the lossiest lever fits.
                EXPECT_EQ(result.exitCode, 3) << c.name << ", cap " << cap;
                EXPECT_FALSE(written.has_value()) << c.name << ", cap " << cap;
                EXPECT_NE(result.err.find(utf8(input)), std::string::npos) << result.err;
                EXPECT_NE(result.err.find("does not fit in "), std::string::npos) << result.err;
                EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
                continue;
            }
            ASSERT_EQ(result.exitCode, 0) << c.name << ", cap " << cap << ": " << result.err;
            // The capped output must equal that lever's uncapped output byte for byte, not just
            // fit within the cap.
            EXPECT_EQ(written, *fits)
                << c.name << ", cap " << cap << ": not lever " << fits - uncapped.begin();
            EXPECT_LE(written.value_or(Bytes{}).size(), cap) << c.name;
        }
    }
    // Nothing fits: the line names the cap with thousands marked, and the smallest size reached
    // and how (uncompressed, 4 and 2 colours take the same two bit planes: the less lossy is
    // named), and nothing is written.
    const auto [result, written] = convert({"-colors", "16", "-c", "0", "-max-bytes", "1000"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(written.has_value());
    // The line must show the cap and the smallest size reached with comma thousands separators,
    // and the settings that reached that smallest size.
    EXPECT_NE(result.err.find(": does not fit in 1,000 bytes: smallest 3,968 bytes at 4 colours "
                              "without dithering\n"),
              std::string::npos)
        << result.err;
    // After every run, the folder holds only the two inputs.
    EXPECT_EQ(folderContents(m_dir.path()), (std::vector<std::string>{"in put.pcx", "noisy.pcx"}));
}

} // namespace
