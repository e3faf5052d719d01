// Parsing of the program's command line.
#include "shell/CommandLine.h"

#include <QDir>
#include <QUrl>

namespace CommandLine {

// Parse reads the arguments once, left to right, and gathers paths as it goes. Help and version
// return at once with no paths, so anything gathered before them is dropped. For example, ["-x",
// "a.pcx", "--help"] gives Help, because the unknown "-x" does not stop the scan.
Request Parse(const QStringList& arguments) {
    Request request;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" is taken as a path, not an option, because an option needs more than one
        // character. After "--", every argument is a path, even "--help".
        const bool isOption =
            !optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        if (!isOption) {
            request.paths.append(argument);
        } else if (argument == QLatin1String("--")) {
            // The first "--" is never added to the paths. Any later "--" is a path, because by
            // then optionsEnded is set.
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return Request{Request::Action::Help, {}, {}};
        } else if (argument == QLatin1String("--version")) {
            return Request{Request::Action::Version, {}, {}};
        } else if (request.action != Request::Action::Error) {
            // Scanning goes on: a later --help still answers.
            request.action = Request::Action::Error;
            // Only the first unknown option is named. Later ones skip this branch because the
            // action is already Error, so the message stays one line.
            request.error = QStringLiteral("unknown option %1").arg(argument);
        }
    }
    // On an error the paths are cleared, so a caller sees only the action and the message and
    // finds nothing to open.
    if (request.action == Request::Action::Error) {
        request.paths.clear();
    }
    return request;
}

// Counts the arguments before the first exact "--", or all of them when there is none. For
// example, ["-style", "x", "--", "-f"] gives 2. This agrees with Parse, which also treats the
// first "--" as the end of the options.
qsizetype QtArgumentCount(const QStringList& arguments) {
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    return end < 0 ? arguments.size() : end;
}

// Parse itself accepts only --help, -h, --version and "--", and reports any other option as
// unknown. The reduce options listed here are not recognised by it.
QString HelpText() {
    return QStringLiteral(
        "usage: vantorel [FILE|FOLDER]...\n"
        "       vantorel --reduce [--colors N | --bw] [--dither | --ordered]\n"
        "                [--max-bytes B] [--uncompressed] [--files-at-once K]\n"
        "                [--keep-tree] [--skip-larger] [--keep-times]\n"
        "                --out DIR [--json] [--dry-run] [--] PATH...\n"
        "       vantorel --reduce --palette FILE [--reserve A-B]... [--transparent I]\n"
        "                [--key R,G,B] [--dither] [...] --out DIR PATH...\n"
        "Makes PCX image files smaller by re-saving them with fewer palette colours.\n"
        "Files and folders named here go into the list as if they had been dropped on it:\n"
        "a file as it is, a folder with every file of its tree. A name that does not exist\n"
        "is left out and reported.\n"
        "  --help      this text\n"
        "  --version   the program's version\n"
        "  --          ends the options (for a name that begins with -)\n"
        "\n"
        "--reduce converts without a window or a display: each PATH is a file, or a folder\n"
        "with every .pcx file of its tree, and each copy is saved into DIR as\n"
        "NAME-reduced.EXT, as \"Save Results\" saves it. The window's stored choices are\n"
        "neither read nor changed.\n"
        "  --colors N          256 (default), 128, 64, 32, 16, 8 or 4 colours\n"
        "  --bw                pure black and white (1 bit)\n"
        "  --dither            fine dots: photographs keep their tone as seen from a step\n"
        "                      away (the most bytes)\n"
        "  --ordered           a pattern: a coarser tone in about half the bytes; the\n"
        "                      choice under a byte cap. Without either, no dithering:\n"
        "                      drawings, logos and barcodes keep solid strokes\n"
        "  --max-bytes B       no copy over B bytes: the least lossy settings that fit;\n"
        "                      a file that fits in none is \"too large\" and gets no copy\n"
        "  --uncompressed      no run-length coding, for printers that refuse it\n"
        "  --palette FILE      write FILE's palette byte for byte and index for index\n"
        "                      instead of choosing colours: JASC-PAL, GIMP or RIFF palette,\n"
        "                      a 768- or 772-byte table, a PCX's or a BMP's palette; each\n"
        "                      pixel takes the nearest entry it may take (not with\n"
        "                      --colors, --bw or --ordered)\n"
        "  --reserve A-B       no pixel takes indices A to B (or A alone); repeatable\n"
        "  --transparent I     index I for the pixels a fourth plane makes more than\n"
        "                      half transparent and for the --key colour, no other pixel\n"
        "  --key R,G,B         pixels of exactly this colour take the transparent index\n"
        "  --files-at-once K   converters at once (default: one per core)\n"
        "  --out DIR           where the copies go (made when missing)\n"
        "  --keep-tree         a folder's files keep their path below its parent in DIR\n"
        "  --skip-larger       save no copy that is not smaller than its source\n"
        "  --keep-times        give each copy its source's modification time\n"
        "A copy whose name an earlier copy took is saved as NAME-reduced-2.EXT, -3, ...\n"
        "  --json              one JSON object per file as it ends, then a summary\n"
        "  --dry-run           list what would be written; convert nothing\n"
        "The count (\"K of N files\") goes to the standard error; the standard output gets\n"
        "one line per file without a copy and a summary line. Exit status: 0 every copy\n"
        "saved, 1 a file failed, was too large or its copy was not saved, 2 wrong\n"
        "arguments (nothing ran), 130 interrupted (finished copies kept).\n");
}

QString VersionText() {
    // VANTOREL_VERSION must expand to a string literal, since it is joined to the neighbouring
    // literals when compiled.
    return QStringLiteral("vantorel " VANTOREL_VERSION "\n");
}

// A "file:" prefix is matched without regard to case. When QUrl takes it as a local file, its
// local path replaces the argument; otherwise the argument is used as written. absoluteFilePath
// keeps an absolute path and joins a relative one to workingFolder, then cleanPath removes "." and
// "..". For example, "../a/./b.pcx" in "/home/u/x" gives "/home/u/a/b.pcx".
QString FullPath(const QString& argument, const QString& workingFolder) {
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        // A "file:" address that QUrl does not take as local stays as written and is then handled
        // like a relative path.
        if (url.isLocalFile()) {
            path = url.toLocalFile();
        }
    }
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path)));
}

} // namespace CommandLine
