// The texts the comparison window shows: what is known of each picture, how much the copy saves,
// and the whole run's totals at its foot.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace Compare {

/// Above this many colours the source's count is given as "more than 256".
inline constexpr int kMostColoursCounted = 256;

/// What is known of one picture: its file size at once, the rest once it has been decoded.
struct PictureFacts {
    qint64 fileBytes = 0;
    bool decoded = false;
    quint32 width = 0;
    quint32 height = 0;
    /// The source's distinct colours (anything above kMostColoursCounted means "more than 256"),
    /// or the copy's palette entries in use.
    int colours = 0;
};

/// "640 × 480 pixels, 301 KB, more than 256 colours"; before decoding only the file size.
[[nodiscard]] QString sourceFactsText(const PictureFacts& source);
/// "640 × 480 pixels, 76 KB, 4 palette entries in use, −75 %": the change is against the
/// source's file size.
[[nodiscard]] QString copyFactsText(const PictureFacts& copy, qint64 sourceBytes);

/// The copy's size against the source's: "−76 %", "4 % larger", "same size"; a change that
/// rounds to nothing is "less than 1 % smaller" or "larger". Empty when before is not positive.
[[nodiscard]] QString changeText(qint64 before, qint64 after);

/// A size in the results list's own form ("166 KB", "4.77 MB"), also for 0 and 1 byte.
[[nodiscard]] QString sizeText(qint64 bytes);

/// One row of the run, as measured on disk.
struct RowSizes {
    qint64 before = 0;
    qint64 after = 0;
    bool reduced = false;
    /// Not reduced because the user stopped the run before the file was done.
    bool stopped = false;
    /// Not reduced because no copy fitted within the run's byte cap.
    bool tooLarge = false;
};

/// "4 files: 688 KB → 166 KB (−76 %), 1 failed, 2 too large, 37 stopped". The sizes add up the
/// rows that were reduced, so a failed, too large or stopped file does not count as a saving.
[[nodiscard]] QString runTotalsText(const std::vector<RowSizes>& rows);

} // namespace Compare
