// nconvert: writes a copy of one PCX image with at most N palette colours.
#include "CommandLine.h"
#include "Conversion.h"
#include "LargePageHeap.h"
#include "Platform.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// Help and version also exit 0, an unusable palette exits 2 like a usage error, and every other
// failure exits 1.
constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitTooLarge = 3;

// Control characters in a file name would break the promise of a single line.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Only bytes below 0x20 become '?'; bytes of multibyte UTF-8 pass unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    return out;
}

void report(const std::string& input, const std::string& reason) {
    // Without an input name the message has no name part.
    const std::string line =
        input.empty() ? "nconvert: " + printable(reason) + "\n"
                      : "nconvert: " + printable(input) + ": " + printable(reason) + "\n";
    std::fputs(line.c_str(), stderr);
}

} // namespace

int main(int argc, char** argv) {
    // Runs before anything else, so the heap is tuned before the argument vector is even
    // allocated.
    nconvert::prepareHeap();
    const std::vector<std::string> arguments = nconvert::platform::startProgram(argc, argv);
    const nconvert::ParsedCommandLine parsed = nconvert::parseCommandLine(arguments);
    switch (parsed.action) {
    case nconvert::ParsedCommandLine::Action::Help:
        std::fputs(nconvert::usageText(), stdout);
        return kExitWritten;
    case nconvert::ParsedCommandLine::Action::Version:
        std::fputs("nconvert " VANTOREL_VERSION "\n", stdout);
        return kExitWritten;
    case nconvert::ParsedCommandLine::Action::Error:
        report(parsed.request.input, parsed.error + " (see nconvert --help)");
        return kExitUsage;
    case nconvert::ParsedCommandLine::Action::Convert:
        break;
    }
    // A copy, because loadPalette fills the palette entries and parsed is const.
    nconvert::Request request = parsed.request;
    std::string warning;
    // The palette file is read and checked before any conversion starts.
    if (request.palette.given()) {
        if (const std::string unusable = nconvert::loadPalette(request.palette, warning);
            !unusable.empty()) {
            report(request.input, unusable + " (see nconvert --help)");
            return kExitUsage;
        }
    }
    // Only the conversion is guarded; an exception becomes one reported line and exit 1.
    try {
        const nconvert::Outcome outcome = nconvert::convert(request);
        if (outcome.failure.empty()) {
            // Only after the output is written, so a failure stays a single line.
            if (!warning.empty()) {
                report(request.input, "warning: " + warning);
            }
            return kExitWritten;
        }
        // A failure that is not too large falls through to exit 1.
        report(parsed.request.input, outcome.failure);
        if (outcome.tooLarge) {
            return kExitTooLarge;
        }
    } catch (const std::bad_alloc&) {
        report(parsed.request.input, "not enough memory");
    } catch (const std::exception& error) {
        report(parsed.request.input, error.what());
    }
    return kExitFailed;
}
