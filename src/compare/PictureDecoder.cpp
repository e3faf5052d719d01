// Decoding for the comparison window. The file is read a part at a time and the decoded pixels
// become the image's own memory, so a large picture is held once, never copied, and never
// beside its file.
#include "compare/PictureDecoder.h"

#include "compare/ColourCount.h"
#include "compare/CompareTexts.h"
#include "compare/SpareMemory.h"
#include "nconv/ByteSource.h"
#include "nconv/PcxDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Compare", text);
}

// Beside the decoded pixels: a part of the file, a scanline, the colour count's table and what
// painting takes.
constexpr std::uint64_t kDecodingOverhead = std::uint64_t{16} << 20;

/// The open file, read where the decoder asks; gives nothing more once it is no longer wanted.
class PictureFile final : public nconv::ByteSource {
public:
    PictureFile(QFile& file, const std::function<bool()>& stillWanted)
        : m_file(file), m_size(static_cast<std::uint64_t>(file.size())),
          m_stillWanted(stillWanted) {}

    [[nodiscard]] bool abandoned() const { return m_abandoned; }
    [[nodiscard]] bool failed() const { return m_failed; }

    [[nodiscard]] std::uint64_t size() const override { return m_size; }

    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        if (m_stillWanted && !m_stillWanted()) {
            m_abandoned = true;
            return 0;
        }
        if (!m_file.seek(static_cast<qint64>(offset))) {
            m_failed = true;
            return 0;
        }
        const qint64 got =
            m_file.read(reinterpret_cast<char*>(buffer.data()), static_cast<qint64>(buffer.size()));
        if (got < 0) {
            m_failed = true;
            return 0;
        }
        return static_cast<std::size_t>(got);
    }

private:
    QFile& m_file;
    std::uint64_t m_size;
    const std::function<bool()>& m_stillWanted;
    bool m_abandoned = false;
    bool m_failed = false;
};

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

QString notEnoughMemory() {
    return tr("Not enough memory to show this picture.");
}

Compare::DecodedPicture cannotShow(nconv::PcxError error) {
    const std::string_view message = nconv::pcxErrorMessage(error);
    return failed(
        tr("Cannot show this picture: %1.")
            .arg(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))));
}

Compare::DecodedPicture decodeFile(const QString& path, Compare::Counting counting,
                                   const std::function<bool()>& stillWanted) {
    using namespace Compare;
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
    PictureFile source(file, stillWanted);
    nconv::PcxInfo header;
    const nconv::PcxError refused = nconv::readPcxInfo(source, header);
    if (source.abandoned()) {
        return {};
    }
    if (source.failed()) {
        return failed(tr("The file cannot be read: %1").arg(file.errorString()));
    }
    if (refused != nconv::PcxError::None) {
        return cannotShow(refused);
    }
    // Held until the pixels exist: from then on the system's own figures count them.
    const std::optional<MemoryReservation> room =
        MemoryReservation::take(header.decodedBytes + kDecodingOverhead, currentMemoryFacts());
    if (!room) {
        return failed(notEnoughMemory());
    }
    nconv::DecodedPcx decoded = nconv::decodePcx(source);
    if (source.abandoned()) {
        return {};
    }
    if (source.failed()) {
        return failed(tr("The file cannot be read: %1").arg(file.errorString()));
    }
    if (!decoded.ok()) {
        return cannotShow(decoded.error);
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
        return failed(notEnoughMemory());
    }
    return picture;
}

} // namespace

namespace Compare {

DecodedPicture decodePicture(const QString& path, Counting counting,
                             const std::function<bool()>& stillWanted) {
    try {
        return decodeFile(path, counting, stillWanted);
    } catch (const std::bad_alloc&) {
        return failed(notEnoughMemory());
    }
}

} // namespace Compare
