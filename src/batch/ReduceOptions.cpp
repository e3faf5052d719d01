// Reading the batch run's options.
#include "batch/ReduceOptions.h"

#include "conversion/PrinterOptions.h"

namespace Batch {

namespace {

/// The colour counts the colour list offers for --colors, "256, 128, ... or 4".
QString offeredCounts() {
    // Black-and-white entries are left out. The last count is split off so it can be joined with
    // "or": counts 256, 16 and 4 read "256, 16 or 4".
    QStringList counts;
    for (const Conversion::ColourListEntry& entry : Conversion::kColourList) {
        if (!entry.blackAndWhite) {
            counts.append(QString::number(entry.colours));
        }
    }
    const QString last = counts.takeLast();
    return counts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

/// The colour list's entry for --colors N or --bw; false when the list has none.
bool takeEntry(int colours, bool blackAndWhite, Conversion::ReductionChoice& choice) {
    // The first matching entry wins. For black-and-white the requested count is not compared, so
    // --bw takes whatever count the list's black-and-white entry has.
    for (const Conversion::ColourListEntry& entry : Conversion::kColourList) {
        if (entry.blackAndWhite == blackAndWhite && (blackAndWhite || entry.colours == colours)) {
            choice.colours = entry.colours;
            choice.blackAndWhite = entry.blackAndWhite;
            return true;
        }
    }
    return false;
}

} // namespace

// Scanning stops at "--", so a "--reduce" after it is a path, not a request.
bool IsRequested(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) {
            return false;
        }
        if (argument == QLatin1String("--reduce")) {
            return true;
        }
    }
    return false;
}

ReduceOptions ParseReduceOptions(const QStringList& arguments) {
    ReduceOptions options;
    bool optionsEnded = false;
    bool coloursGiven = false;
    // Only the first error is kept, so the message names the earliest problem found; later checks
    // still run but cannot replace it.
    const auto fail = [&options](const QString& error) {
        if (options.error.isEmpty()) {
            options.error = error;
        }
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        // Anything after "--", a lone "-", and any text not starting with "-" is a path.
        if (optionsEnded || argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            options.paths.append(argument);
            continue;
        }
        // "--out=DIR" as well as "--out DIR".
        QString value;
        bool valueInline = false;
        // equals > 2 needs a name before the "=". "--=x" is not split, and "-o=x" does not start
        // with "--", so both reach the unknown-option branch. "--out=" gives an empty inline
        // value.
        if (const qsizetype equals = argument.indexOf(QLatin1Char('='));
            argument.startsWith(QLatin1String("--")) && equals > 2) {
            value = argument.mid(equals + 1);
            argument.truncate(equals);
            valueInline = true;
        }
        // An inline value consumes nothing more. Otherwise the next argument is taken whatever it
        // looks like, so "--out --json" names the folder "--json".
        const auto takeValue = [&]() -> bool {
            if (valueInline) {
                return true;
            }
            if (i + 1 >= arguments.size()) {
                fail(QStringLiteral("%1 needs a value").arg(argument));
                return false;
            }
            value = arguments.at(++i);
            return true;
        };
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--reduce")) {
            // The mode switch was already found by IsRequested, so it is passed over here.
            continue;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
        } else if (argument == QLatin1String("--colors")) {
            if (takeValue()) {
                bool ok = false;
                const int colours = value.toInt(&ok);
                // A non-number and a count the list lacks get the same message, which lists the
                // offered counts.
                if (!ok || !takeEntry(colours, false, options.choice)) {
                    fail(QStringLiteral("--colors takes %1, not %2").arg(offeredCounts(), value));
                }
                // This is checked after the value is taken, so a repeated --colors is reported as
                // the exclusion error too.
                if (coloursGiven) {
                    fail(QStringLiteral("--colors and --bw exclude each other"));
                }
                coloursGiven = true;
            }
        } else if (argument == QLatin1String("--bw")) {
            if (coloursGiven) {
                fail(QStringLiteral("--colors and --bw exclude each other"));
            }
            coloursGiven = true;
            // The 2 is not compared for black-and-white entries, as takeEntry shows.
            takeEntry(2, true, options.choice);
        } else if (argument == QLatin1String("--dither")) {
            options.choice.dither = true;
        } else if (argument == QLatin1String("--ordered")) {
            options.choice.ordered = true;
        } else if (argument == QLatin1String("--max-bytes")) {
            if (takeValue()) {
                options.choice.maxBytes = Conversion::byteCapFromText(value);
                // A result of 0 is treated as text that is not a byte count.
                if (options.choice.maxBytes == 0) {
                    fail(QStringLiteral("--max-bytes takes a whole number of bytes from 1, not %1")
                             .arg(value));
                }
            }
        } else if (argument == QLatin1String("--uncompressed")) {
            options.choice.runLength = false;
        } else if (argument == QLatin1String("--files-at-once")) {
            if (takeValue()) {
                bool ok = false;
                options.filesAtOnce = value.toInt(&ok);
                if (!ok || options.filesAtOnce < 1) {
                    fail(QStringLiteral("--files-at-once takes a whole number of at least 1, "
                                        "not %1")
                             .arg(value));
                }
            }
        } else if (argument == QLatin1String("--out")) {
            if (takeValue()) {
                options.outputFolder = value;
                if (value.isEmpty()) {
                    fail(QStringLiteral("--out needs a folder"));
                }
            }
        } else if (argument == QLatin1String("--keep-tree")) {
            options.save.keepTree = true;
        } else if (argument == QLatin1String("--skip-larger")) {
            options.save.skipNotSmaller = true;
        } else if (argument == QLatin1String("--keep-times")) {
            options.save.keepTimes = true;
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (argument == QLatin1String("--palette")) {
            if (takeValue()) {
                options.choice.palette.file = value;
                if (value.isEmpty()) {
                    fail(QStringLiteral("--palette needs a file"));
                }
            }
        } else if (argument == QLatin1String("--reserve")) {
            if (takeValue()) {
                if (const auto range = Conversion::parseIndexRange(value)) {
                    options.choice.palette.reserved.push_back(*range);
                } else {
                    fail(QStringLiteral("--reserve takes an index or a range A-B of indices 0 to "
                                        "255, not %1")
                             .arg(value));
                }
            }
        } else if (argument == QLatin1String("--transparent")) {
            if (takeValue()) {
                // A failed parse becomes -1, which is also the value for "no transparent index",
                // so the check below catches it.
                options.choice.palette.transparent = Conversion::parseIndex(value).value_or(-1);
                if (options.choice.palette.transparent < 0) {
                    fail(QStringLiteral("--transparent takes an index from 0 to 255, not %1")
                             .arg(value));
                }
            }
        } else if (argument == QLatin1String("--key")) {
            if (takeValue()) {
                options.choice.palette.key = Conversion::parseKeyColour(value);
                if (!options.choice.palette.key) {
                    fail(QStringLiteral("--key takes a colour R,G,B of three numbers from 0 to "
                                        "255, not %1")
                             .arg(value));
                }
            }
        } else {
            fail(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    // The combination checks run after every argument is read, so the order on the command line
    // does not matter.
    if (options.choice.dither && options.choice.ordered) {
        fail(QStringLiteral("--dither and --ordered exclude each other"));
    }
    const Conversion::GivenPalette& palette = options.choice.palette;
    // With a palette, a colour count, --bw or --ordered is rejected. Without one, any of the
    // palette's own settings is rejected.
    if (palette.given() && (coloursGiven || options.choice.ordered)) {
        fail(QStringLiteral("--palette sets the colours: it cannot go with --colors, --bw or "
                            "--ordered"));
    } else if (!palette.given() &&
               (!palette.reserved.empty() || palette.transparent >= 0 || palette.key)) {
        fail(QStringLiteral("--reserve, --transparent and --key go with --palette FILE"));
    }
    // --help clears every error, so "--help --bogus" still leads to help. A missing --out, then
    // missing paths, are reported only when no earlier error was found.
    if (options.help) {
        options.error.clear();
    } else if (options.error.isEmpty() && options.outputFolder.isEmpty()) {
        options.error = QStringLiteral("--out DIR is missing");
    } else if (options.error.isEmpty() && options.paths.isEmpty()) {
        options.error = QStringLiteral("no file or folder to reduce");
    }
    return options;
}

} // namespace Batch
