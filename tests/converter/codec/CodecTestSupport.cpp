// Scratch folders, file access, pattern images and the outside decoders for the codec tests.
#include "CodecTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace codectest {

// Picks random folder names until one can be made. create_directory returns false when the name
// already exists, so a clash just draws again, while other filesystem errors throw.
TempDir::TempDir() {
    std::random_device seed;
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        m_path = base / ("nconv-test-" + std::to_string(seed()));
        if (fs::create_directory(m_path)) {
            break;
        }
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when the removal fails.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

// Returns nothing when the file cannot be opened, so callers can tell a missing file from an empty
// one.
std::optional<Bytes> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // Truncates any existing file. A failed open or write is not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool inCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

std::optional<fs::path> corpusDir() {
    const char* dir = std::getenv("VANTOREL_CORPUS_DIR");
    // A corpus counts only when it has a `pcx` subfolder.
    if (dir == nullptr || !fs::is_directory(fs::path(dir) / "pcx")) {
        return std::nullopt;
    }
    return fs::path(dir);
}

Bytes toRgb(const nconv::IndexedImage& image) {
    Bytes rgb;
    rgb.reserve(image.indices.size() * 3);
    for (const std::uint8_t index : image.indices) {
        // Each index must be below the palette size; no bound is checked.
        const nconv::Rgb c = image.palette[index];
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

nconv::IndexedImage patternImage(unsigned colours, std::uint32_t width, std::uint32_t height) {
    nconv::IndexedImage image;
    image.width = width;
    image.height = height;
    for (unsigned i = 0; i < colours; ++i) {
        // Entry i is (i, 255 - i, 7i mod 256). The red channel alone differs for every i up to
        // 255, so all entries are distinct.
        image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>((i * 7) & 0xFF)});
    }
    static constexpr unsigned kRuns[] = {1, 62, 1, 63, 2, 64, 1, 126, 1};
    image.indices.reserve(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint32_t x = 0;
        for (unsigned segment = 0; x < width; ++segment) {
            // Offsetting the run cycle by the row number makes each row start at a different run
            // length. For example, row 0 begins with a 1-pixel run, and row 1 begins with a
            // 62-pixel run.
            const unsigned length = kRuns[(segment + y) % std::size(kRuns)];
            // Single pixels take the top indices, so they are the expensive ones in 8-bit rows.
            const unsigned index = length == 1 ? colours - 1 - (segment / 2 + y) % colours
                                               : (segment * 5 + y) % colours;
            for (unsigned k = 0; k < length && x < width; ++k, ++x) {
                image.indices.push_back(static_cast<std::uint8_t>(index));
            }
        }
    }
    // Make sure every entry is used at least once, so the colour count is exact.
    for (unsigned i = 0; i < colours && i < image.indices.size(); ++i) {
        // Writes 0, 1, 2 and so on backwards from the last pixel. An image with fewer pixels than
        // `colours` still leaves the higher entries unused.
        image.indices[image.indices.size() - 1 - i] = static_cast<std::uint8_t>(i);
    }
    return image;
}

std::optional<std::vector<ReferenceDecodes>>
decodeWithReferences(const std::vector<fs::path>& files) {
    TempDir out;
    // The script path comes from the VANTOREL_REFERENCE_DECODE_SCRIPT macro, and the output folder
    // is its first argument. Every path is wrapped in double quotes for the shell.
    std::string command = std::string("/usr/bin/python3 \"") + VANTOREL_REFERENCE_DECODE_SCRIPT +
                          "\" \"" + out.path().string() + "\"";
    for (const fs::path& file : files) {
        command += " \"" + file.string() + "\"";
    }
    // Any non-zero status from the shell, including a missing interpreter, gives nothing at all
    // rather than partial results.
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    std::vector<ReferenceDecodes> decodes(files.size());
    for (std::size_t n = 0; n < files.size(); ++n) {
        // The script's outputs are named by the file's position in `files` plus a suffix per
        // decoder. A decoder that wrote no file is left empty for that input.
        const std::string stem = std::to_string(n);
        decodes[n].pillow = readFile(out.path() / (stem + ".pillow.rgb"));
        decodes[n].netpbm = readFile(out.path() / (stem + ".netpbm.rgb"));
        decodes[n].magickRgb = readFile(out.path() / (stem + ".magick.rgb"));
        decodes[n].magickRgba = readFile(out.path() / (stem + ".magick.rgba"));
        decodes[n].graphicsMagick = readFile(out.path() / (stem + ".gm.rgb"));
    }
    return decodes;
}

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    // Copies the UTF-8 code units byte for byte into a plain std::string.
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32

namespace {

std::wstring wide(const std::string& text) {
    // Treats the bytes as UTF-8 and lets std::filesystem convert them to the wide form Windows
    // uses.
    return fs::path(std::u8string(text.begin(), text.end())).wstring();
}

// One argument as the C runtime and CommandLineToArgvW split it again: backslashes are literal
// except before a quote.
std::wstring quotedArgument(const std::wstring& text) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character is known. Before a quote they are
        // doubled, plus one to escape the quote, so `a\"b` becomes `"a\\\"b"`; elsewhere they are
        // copied as they were.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes are doubled so that the closing quote is not escaped: `C:\dir\` becomes
    // `"C:\dir\\"`.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

HANDLE inheritableFile(const fs::path& path) {
    // The inheritable flag, together with bInheritHandles = TRUE below, lets the child write to
    // these handles. CREATE_ALWAYS truncates an earlier capture.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// CreateProcessW rather than a shell: cmd.exe quoting and code pages would garble the names.
int runAndWait(const fs::path& program, const std::vector<std::string>& arguments,
               const fs::path& out, const fs::path& err) {
    std::wstring commandLine = quotedArgument(fs::absolute(program).make_preferred().wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + quotedArgument(wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = inheritableFile(out);
    startup.hStdError = inheritableFile(err);
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // The child holds its own copies of the handles, so the parent closes its copies whether or
    // not the start succeeded.
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Returns -1 when the process could not be started.
    return static_cast<int>(exitCode);
}

} // namespace

#else

namespace {

int runAndWait(const fs::path& program, const std::vector<std::string>& arguments,
               const fs::path& out, const fs::path& err) {
    auto quoted = [](const std::string& text) {
        std::string result = "'";
        for (const char c : text) {
            // Inside single quotes the shell takes everything literally. An embedded quote is
            // written as close-quote, escaped quote, reopen-quote.
            result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return result + "'";
    };
    std::string command = quoted(program.string());
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int status = std::system(command.c_str());
    // A child ended by a signal, rather than by exiting, is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

#endif

fs::path nconvertPath() {
    const char* dir = std::getenv("VANTOREL_APP_DIR");
#ifdef _WIN32
    const char* program = "nconvert.exe";
#else
    const char* program = "nconvert";
#endif
    // Falls back to the current folder when VANTOREL_APP_DIR is not set.
    return fs::path(dir != nullptr ? dir : ".") / program;
}

ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& arguments) {
    // The capture files live in a TempDir removed on return. A capture file that is missing reads
    // as empty output.
    TempDir capture;
    ProgramRun run;
    run.exitCode = runAndWait(program, arguments, capture.path() / "out", capture.path() / "err");
    const Bytes out = readFile(capture.path() / "out").value_or(Bytes{});
    const Bytes err = readFile(capture.path() / "err").value_or(Bytes{});
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

} // namespace codectest
