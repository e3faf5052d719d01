// Option parsing for nconvert.
#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace nconvert {
namespace {

// Accepts only a whole decimal number with nothing after it: from_chars takes no leading spaces or
// plus sign, and stop must reach end, so "16x" and "" both fail. "300" parses but fails the
// 2-to-256 range and is left in colours, while the recorded error still makes the action Error.
bool parseColours(const std::string& text, int& colours) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, colours);
    return error == std::errc() && stop == end && colours >= 2 && colours <= 256;
}

// A caller running several conversions at once gives each a share of the cores.
bool parseThreads(const std::string& text, unsigned& threads) {
    // The same whole-number rule as parseColours applies, and the unsigned target rejects a
    // leading minus outright; 0 is refused because Request keeps 0 to mean one thread per core.
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, threads);
    return error == std::errc() && stop == end && threads >= 1 && threads <= kMaxThreads;
}

// Zero is refused because Request reads maxBytes 0 as no cap; a number past the uint64 range makes
// from_chars report out of range, so it fails instead of wrapping.
bool parseByteCap(const std::string& text, std::uint64_t& bytes) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, bytes);
    return error == std::errc() && stop == end && bytes >= 1;
}

} // namespace

// Adjacent literals join into one string with static storage, so the returned pointer stays valid
// for the whole run; keep this text in step with parseCommandLine whenever an option is added or
// changed.
const char* usageText() {
    return "usage: nconvert [-colors N] [-bw] [-c 1|0] [-dither|-ordered] [-max-bytes B]\n"
           "                [-threads T] -o OUT.pcx IN.pcx\n"
           "       nconvert -palette FILE [-reserve A-B]... [-transparent I] [-key R,G,B]\n"
           "                [-c 1|0] [-dither] [-max-bytes B] [-threads T] -o OUT.pcx IN.pcx\n"
           "Writes IN with at most N palette colours (2 to 256, default 256) to OUT as a\n"
           "PCX file. Options may come in any order.\n"
           "  -colors N   largest number of colours in the output; -colors 2 picks the two\n"
           "              colours that best represent the picture\n"
           "  -bw         black and white: every pixel pure black or pure white by its\n"
           "              lightness, written as 1 bit per pixel with black at 0 and white at 1;\n"
           "              implies two colours (-colors, if given, must be 2). Without -dither\n"
           "              the split is the lightness level that best separates the picture:\n"
           "              the choice for drawings, logos and barcodes\n"
           "  -c 1        run-length encoding (the default)\n"
           "  -c 0        no compression (header encoding 0), for printers that refuse it\n"
           "  -dither     fine dots (error diffusion): every tone kept as seen from a step\n"
           "              away, pure black and white solid, edges sharp; the choice for\n"
           "              photographs, at the most bytes\n"
           "  -ordered    a pattern (8 x 8 threshold matrix): a coarser tone in about half\n"
           "              the bytes of -dither with -bw; the choice under a byte cap\n"
           "  -max-bytes B\n"
           "              write at most B bytes: the first that fits of the asked settings, a\n"
           "              pattern instead of fine dots, no dithering, then fewer colours\n"
           "              (halving, down to 2)\n"
           "  -threads T  use at most T threads, 1 to 256 (default: one per core)\n"
           "  -palette FILE  write FILE's palette byte for byte and in its order (8 bits per\n"
           "              pixel); each pixel takes the nearest entry it may, equal entries the\n"
           "              lowest index. FILE is told by its content: JASC-PAL, GIMP palette,\n"
           "              RIFF palette, 768-byte table (6-bit VGA values when none exceeds 63),\n"
           "              772-byte colour table with its transparent index, PCX or BMP file.\n"
           "              A source already on that palette keeps its indices. Not with\n"
           "              -colors, -bw or -ordered; under -max-bytes the one step back is\n"
           "              from -dither to none\n"
           "  -reserve A-B  no pixel takes indices A to B (or A alone); may be repeated\n"
           "  -transparent I  index I for pixels of a fourth plane at less than half opacity\n"
           "              (and of the -key colour); no other pixel takes it\n"
           "  -key R,G,B  pixels of exactly this colour take the transparent index\n"
           "  -o OUT      output file; its extension must be .pcx\n"
           "  --help      this text\n"
           "  --version   the program's version\n"
           "Exit code 0 when OUT was written; otherwise one line on stderr and no file at OUT\n"
           "(exit code 3: no copy fits in B bytes).\n"
           "Examples, one per kind of palette FILE:\n"
           "  # JASC-PAL text\n"
           "  nconvert -palette level.pal -o out.pcx in.pcx\n"
           "  # GIMP palette, dithered\n"
           "  nconvert -palette sprites.gpl -dither -o out.pcx in.pcx\n"
           "  # 772-byte colour table naming its transparent index; magenta goes there too\n"
           "  nconvert -palette game.act -key 255,0,255 -o out.pcx in.pcx\n"
           "  # 768-byte colour table of 8-bit values\n"
           "  nconvert -palette colours.act -o out.pcx in.pcx\n"
           "  # 768 bytes of 6-bit VGA values, index 0 for what is transparent\n"
           "  nconvert -palette vga.dat -transparent 0 -o out.pcx in.pcx\n"
           "  # RIFF palette\n"
           "  nconvert -palette riff.pal -o out.pcx in.pcx\n"
           "  # a PCX file's palette; 224 to 254 kept free, 255 transparent\n"
           "  nconvert -palette colormap.pcx -reserve 224-254 -transparent 255 \\\n"
           "      -o out.pcx in.pcx\n"
           "  # a BMP file's colour table, index 0 kept free\n"
           "  nconvert -palette tiles.bmp -reserve 0 -o out.pcx in.pcx\n";
}

// Lowers each of the path's last four characters and compares them with ".pcx", so "OUT.PCX" and
// "a.Pcx" pass and a path of exactly ".pcx" passes too; a path shorter than four characters
// returns false before the end-minus-four iterator could run past the start.
bool hasPcxExtension(const std::string& path) {
    static constexpr std::string_view kExtension = ".pcx";
    if (path.size() < kExtension.size()) {
        return false;
    }
    return std::equal(kExtension.begin(), kExtension.end(), path.end() - 4, [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    std::vector<std::string> inputs;
    std::string error; // the first problem; scanning goes on so the input can be named
    bool outputGiven = false;
    bool coloursGiven = false;
    bool optionsEnded = false;
    // fail keeps only the first non-empty message, so helpers that return "" on success can be
    // handed straight to it, and the order of the checks below decides which problem the user is
    // told about.
    auto fail = [&error](std::string message) {
        if (error.empty() && !message.empty()) {
            error = std::move(message);
        }
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" has size 1 and so counts as a file name; after "--" every argument counts as
        // one, even those that begin with a dash.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            inputs.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-help" || argument == "-h") {
            parsed.action = ParsedCommandLine::Action::Help;
            return parsed;
        } else if (argument == "--version") {
            parsed.action = ParsedCommandLine::Action::Version;
            return parsed;
        } else if (argument == "-dither") {
            parsed.request.dither = true;
        } else if (argument == "-ordered") {
            parsed.request.ordered = true;
        } else if (argument == "-bw") {
            parsed.request.blackAndWhite = true;
        } else if (argument != "-colors" && argument != "-c" && argument != "-o" &&
                   argument != "-threads" && argument != "-max-bytes" &&
                   !isPaletteOption(argument)) {
            fail("unknown option " + argument);
        } else if (i + 1 == arguments.size()) {
            fail("option " + argument + " needs a value");
        } else {
            // The next argument is taken as the value whatever it looks like, so "-o -x.pcx" names
            // an output file beginning with a dash.
            const std::string& value = arguments[++i];
            if (isPaletteOption(argument)) {
                fail(takePaletteOption(argument, value, parsed.request.palette));
            } else if (argument == "-colors") {
                if (!parseColours(value, parsed.request.colours)) {
                    fail("-colors takes a whole number from 2 to 256, not '" + value + "'");
                }
                // Set even when the value is bad, so the later -palette and -bw checks still see
                // that -colors was given; their messages rank behind this one.
                coloursGiven = true;
            } else if (argument == "-threads") {
                if (!parseThreads(value, parsed.request.threads)) {
                    fail("-threads takes a whole number from 1 to 256, not '" + value + "'");
                }
            } else if (argument == "-max-bytes") {
                if (!parseByteCap(value, parsed.request.maxBytes)) {
                    fail("-max-bytes takes a whole number of bytes from 1, not '" + value + "'");
                }
            } else if (argument == "-c") {
                if (value != "0" && value != "1") {
                    fail("-c takes 1 (run-length encoding) or 0 (none), not '" + value + "'");
                }
                // Any value other than "1" leaves runLength false; a bad value has already
                // recorded its error above.
                parsed.request.runLength = value == "1";
            } else {
                // The only option left here is -o; giving it twice, like repeating any
                // single-valued option, keeps the last value.
                parsed.request.output = value;
                outputGiven = true;
            }
        }
    }
    // The checks after the scan run in this order, so a dithering clash is reported ahead of
    // palette, input or output problems.
    if (parsed.request.dither && parsed.request.ordered) {
        fail("-dither and -ordered are two kinds of dithering: choose one");
    }
    fail(checkPaletteOptions(parsed.request.palette));
    if (parsed.request.palette.given() &&
        (coloursGiven || parsed.request.blackAndWhite || parsed.request.ordered)) {
        fail("-palette FILE sets the colours: it cannot go with -colors, -bw or -ordered");
    }
    if (parsed.request.blackAndWhite) {
        if (coloursGiven && parsed.request.colours != 2) {
            fail("-bw writes two colours, black and white: it cannot go with -colors " +
                 std::to_string(parsed.request.colours));
        }
        // -bw always forces two colours, so "-bw" alone turns the default 256 into 2.
        parsed.request.colours = 2;
    }
    // Exactly one input is required; "a.pcx b.pcx" fails even when everything else is right.
    if (inputs.size() == 1) {
        parsed.request.input = inputs.front();
    } else {
        fail(inputs.empty() ? "no input file given" : "more than one input file given");
    }
    // "-o ''" counts as given but empty, and gets the same message as a missing -o.
    if (!outputGiven || parsed.request.output.empty()) {
        fail("no output file given (-o OUT)");
    } else if (!hasPcxExtension(parsed.request.output)) {
        fail("output " + parsed.request.output +
             " is not supported: only .pcx output files are written");
    }
    // Convert is chosen only when no check recorded a message; otherwise the first message becomes
    // parsed.error.
    parsed.action =
        error.empty() ? ParsedCommandLine::Action::Convert : ParsedCommandLine::Action::Error;
    parsed.error = std::move(error);
    return parsed;
}

} // namespace nconvert
