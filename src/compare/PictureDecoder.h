// Reads a PCX file with the converter's own decoder into an image the panes can paint, off the
// user-interface thread.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

namespace Compare {

/// What to count for the facts under a pane.
enum class Counting { DistinctColours, PaletteEntries };

struct DecodedPicture {
    /// Null when the file could not be decoded; the pixels are the decoder's own buffer.
    QImage image;
    /// Why there is no image, in a sentence for the pane.
    QString error;
    int colours = 0;
};

/// Files above this size are refused unread, as the converter refuses them.
inline constexpr qint64 kLargestFile = qint64{1} << 31;

/// Decodes the file at path within the decoder's size limits, reading it a part at a time. A
/// picture that needs more memory than the machine can spare is refused before anything is
/// allocated, and running out of memory on the way is said in the error, never thrown. Between
/// parts stillWanted (when given) is asked; once it says no, the work stops, what was taken is
/// given back and an empty picture with no error comes back. Safe to call on any thread.
[[nodiscard]] DecodedPicture decodePicture(const QString& path, Counting counting,
                                           const std::function<bool()>& stillWanted = {});

} // namespace Compare
