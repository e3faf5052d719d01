// Windows: the narrow argv and the narrow file functions go through the ANSI code page, which
// cannot spell most names; the wide command line and wide paths can.
#include "Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

namespace nconvert::platform {
namespace {

std::string utf8FromWide(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back(); // the terminating zero
    return out;
}

} // namespace

std::vector<std::string> startProgram(int /*argc*/, char** /*argv*/) {
    // Text mode would turn every "\n" into "\r\n", and the reader of the one-line message would
    // see the carriage return as part of it.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

std::FILE* createNewFile(const std::filesystem::path& path) {
    // _O_EXCL asks for CREATE_NEW; the C runtime's fopen ignores the "x" mode.
    const int descriptor =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int reason = errno;
        _close(descriptor);
        _wunlink(path.c_str());
        errno = reason;
    }
    return file;
}

void giveCopyMode(std::FILE* /*file*/, const std::filesystem::path& /*source*/) {}

} // namespace nconvert::platform
