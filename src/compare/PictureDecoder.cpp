// Decoding for the comparison window. The decoded pixels become the image's own memory, so a
// large picture is held once and never copied.
#include "compare/PictureDecoder.h"

#include "compare/ColourCount.h"
#include "compare/CompareTexts.h"
#include "nconv/PcxDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Compare", text);
}

using Pixels = std::vector<std::uint8_t>;

void freePixels(void* pixels) {
    delete static_cast<Pixels*>(pixels);
}

/// An image over the buffer, which it then owns.
QImage adopt(Pixels&& buffer, std::uint32_t width, std::uint32_t height, qsizetype bytesPerLine,
             QImage::Format format) {
    auto owned = std::make_unique<Pixels>(std::move(buffer));
    QImage image(owned->data(), static_cast<int>(width), static_cast<int>(height), bytesPerLine,
                 format, freePixels, owned.get());
    if (!image.isNull()) {
        owned.release();
    }
    return image;
}

QImage indexedImage(nconv::IndexedImage&& indexed) {
    QList<QRgb> table;
    table.reserve(static_cast<qsizetype>(indexed.palette.size()));
    for (const nconv::Rgb& c : indexed.palette) {
        table.append(qRgb(c.r, c.g, c.b));
    }
    QImage image = adopt(std::move(indexed.indices), indexed.width, indexed.height,
                         static_cast<qsizetype>(indexed.width), QImage::Format_Indexed8);
    image.setColorTable(table);
    return image;
}

Compare::DecodedPicture failed(const QString& reason) {
    Compare::DecodedPicture picture;
    picture.error = reason;
    return picture;
}

} // namespace

namespace Compare {

DecodedPicture decodePicture(const QString& path, Counting counting) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return failed(tr("The file is no longer there."));
    }
    if (!info.isFile()) {
        return failed(tr("This is not a file."));
    }
    if (info.size() > kLargestFile) {
        return failed(tr("The file is too large to show (over 2 GB)."));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(tr("The file cannot be read: %1").arg(file.errorString()));
    }
    // Read, not mapped: a file cut short by someone else while it is mapped would end the program.
    const qint64 size = file.size();
    QByteArray bytes(size, Qt::Uninitialized);
    if (file.read(bytes.data(), size) != size) {
        return failed(tr("The file cannot be read: %1").arg(file.errorString()));
    }
    nconv::DecodedPcx decoded = nconv::decodePcx(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(size)));
    bytes = QByteArray();
    if (!decoded.ok()) {
        const std::string_view message = nconv::pcxErrorMessage(decoded.error);
        return failed(
            tr("Cannot show this picture: %1.")
                .arg(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))));
    }

    DecodedPicture picture;
    if (decoded.isTrueColour()) {
        nconv::RgbImage rgb = nconv::toRgb(std::move(decoded));
        picture.colours = distinctColours(rgb, kMostColoursCounted + 1);
        picture.image = adopt(std::move(rgb.pixels), rgb.width, rgb.height,
                              static_cast<qsizetype>(rgb.width) * 3, QImage::Format_RGB888);
    } else {
        picture.colours = counting == Counting::PaletteEntries
                              ? paletteEntriesInUse(decoded.indexed)
                              : distinctColours(decoded.indexed, kMostColoursCounted + 1);
        picture.image = indexedImage(std::move(decoded.indexed));
    }
    if (picture.image.isNull()) {
        return failed(tr("Not enough memory to show this picture."));
    }
    return picture;
}

} // namespace Compare
