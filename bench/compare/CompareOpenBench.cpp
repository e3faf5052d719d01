// Times the comparison window from the double-click on a results row until both panes have
// painted their pictures, for a photograph at 0.4, 4 and 50 megapixels and its 16-colour copy,
// beside our own decode of the two files (read in parts and decoded, nothing else), and reports
// the peak memory the window adds. Every open is checked before its time counts.
#include "compare/CompareWindow.h"
#include "compare/PicturePane.h"
#include "conversion/RunTable.h"
#include "nconv/ByteSource.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"
#include "nconv/Quantize.h"
#include "results/Form2.h"
#include "shell/AppServices.h"
#include "shell/Dialogs.h"
#include "shell/Form1.h"
#include "shell/RandomSource.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Replaces every dialog with an answer that needs no user, so a run never blocks. A message box is
// reported on stderr as unexpected and answered Ok; the other dialogs return empty results.
class BenchDialogs final : public Dialogs {
public:
    Answer messageBox(QWidget*, const QString& text, const QString&, Icon, Buttons) override {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return Answer::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QStringList openFiles(QWidget*, const QString&, const QString&) override { return {}; }
    QString browseForFolder(QWidget*, const QString&) override { return {}; }
    void openAddress(const QString&) override {}
};

class FixedRandom final : public RandomSource {
public:
    // Anything that draws from this gets 0.5 every time, so each run behaves the same.
    double draw() override { return 0.5; }
};

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector rather than an error.
Bytes readAll(const QString& path) {
    QFile file(path);
    Bytes bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes.resize(static_cast<std::size_t>(file.size()));
        file.read(reinterpret_cast<char*>(bytes.data()), file.size());
    }
    return bytes;
}

/// A file read in parts, as the window reads it.
class FileSource final : public nconv::ByteSource {
public:
    explicit FileSource(const QString& path) : m_file(path) {
        static_cast<void>(m_file.open(QIODevice::ReadOnly));
    }
    [[nodiscard]] std::uint64_t size() const override {
        return static_cast<std::uint64_t>(m_file.size());
    }
    // Seeks to each requested offset before reading, so reads may come in any order. A failed seek
    // or read, or end of file, reports 0 bytes rather than -1.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
        const qint64 got = m_file.seek(static_cast<qint64>(offset))
                               ? m_file.read(reinterpret_cast<char*>(buffer.data()),
                                             static_cast<qint64>(buffer.size()))
                               : -1;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

private:
    QFile m_file;
};

nconv::DecodedPcx decodeFile(const QString& path) {
    FileSource file(path);
    // The FileSource is closed when this returns; only the decoded result is kept.
    return nconv::decodePcx(file);
}

// True only if the file opened and every byte was written; QFile closes on destruction.
bool writeAll(const QString& path, const Bytes& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

/// The first corpus photograph, or a made-up picture with smooth areas and fine noise.
nconv::RgbImage basePicture() {
    // The environment variable overrides the folder built in at compile time.
    const QString corpus =
        qEnvironmentVariable("VANTOREL_CORPUS_DIR", QStringLiteral(VANTOREL_CORPUS_DIR));
    const nconv::DecodedPcx decoded =
        nconv::decodePcx(readAll(corpus + QStringLiteral("/photos-pcx/kodim01.pcx")));
    if (decoded.ok()) {
        std::printf("picture: kodim01.pcx of the corpus, scaled\n");
        return nconv::toRgb(decoded);
    }
    std::printf("picture: made up (no corpus at %s)\n", qPrintable(corpus));
    // The fallback is a 768 by 512 picture. A 32-bit generator, wrapping modulo 2^32, gives a
    // jitter of 0..15 from its top 4 bits, added to the red and green ramps x/3 and y/2. Each
    // channel wraps at 256 through & 255; at x = 300, red is 100 plus jitter.
    nconv::RgbImage image{768, 512, {}};
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const auto jitter = static_cast<int>(noise >> 28);
            image.pixels.push_back(static_cast<std::uint8_t>((x / 3 + jitter) & 255));
            image.pixels.push_back(static_cast<std::uint8_t>((y / 2 + jitter) & 255));
            image.pixels.push_back(static_cast<std::uint8_t>(((x + y) / 5) & 255));
        }
    }
    return image;
}

/// Bilinear resampling to width x height.
nconv::RgbImage scaled(const nconv::RgbImage& from, std::uint32_t width, std::uint32_t height) {
    // Corners map to corners: sx = (from.width - 1) / (width - 1). Scaling 768 to 2448 gives sx =
    // 767 / 2447, so output x 2447 reads exactly source x 767. max(1u, ...) keeps a width or
    // height of 1 from dividing by zero.
    nconv::RgbImage to{width, height, {}};
    to.pixels.resize(std::size_t{width} * height * 3);
    const double sx = static_cast<double>(from.width - 1) / std::max(1u, width - 1);
    const double sy = static_cast<double>(from.height - 1) / std::max(1u, height - 1);
    std::uint8_t* out = to.pixels.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const double fy = y * sy;
        const auto y0 = static_cast<std::uint32_t>(fy);
        // Clamping to the last row, and to the last column below, keeps the final output pixel
        // from reading past the edge; its weight there is 0.
        const std::uint32_t y1 = std::min(y0 + 1, from.height - 1);
        const double wy = fy - y0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const double fx = x * sx;
            const auto x0 = static_cast<std::uint32_t>(fx);
            const std::uint32_t x1 = std::min(x0 + 1, from.width - 1);
            const double wx = fx - x0;
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](std::uint32_t px, std::uint32_t py) {
                    return from.pixels[(std::size_t{py} * from.width + px) * 3 +
                                       static_cast<std::size_t>(c)];
                };
                // Blends horizontally along the top and bottom rows, then vertically between them.
                // With wx 0.25 between 100 and 200 the result is 125; lround then rounds to the
                // nearest byte value.
                const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
                const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
                *out++ = static_cast<std::uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return to;
}

// Returns the first number after field on its line of /proc/self/status, in kB as the kernel gives
// it. Returns 0 when the file cannot be opened or the field is absent, so memory then reads as
// nothing added.
long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(qstrlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
        }
    }
    return 0;
}

/// Starts a new peak of resident memory (Linux: the peak is reset to the current size).
void resetPeak() {
    // If the file cannot be opened, nothing resets, and VmHWM then covers the process's whole
    // life.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

/// The events a double-click delivers to a widget. Sent directly: synthetic input through the
/// window system is not recognised as a double-click on every platform.
void doubleClick(QWidget* widget, QPoint at) {
    // The global position is derived from the same point, so each event's local and global
    // coordinates agree.
    const QPointF global = widget->mapToGlobal(QPointF(at));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // Press and double-click carry the left button as held; the two releases carry no button.
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Takes values by copy so sorting leaves the caller's vector alone. An even count averages the
// middle two: {3, 1, 4, 2} gives 2.5. It needs at least one value, and rounds of at least 1
// guarantees that.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Size {
    const char* label;
    std::uint32_t width;
    std::uint32_t height;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Defaults to 5 rounds. Text that is not a number gives 0 from toInt, which is raised to 1.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTemporaryDir scratch;
    // 768*512 ≈ 0.39, 2448*1632 ≈ 4.0 and 8664*5776 ≈ 50.0 megapixels. label feeds both the file
    // names and the table.
    const Size sizes[] = {{"0.4", 768, 512}, {"4", 2448, 1632}, {"50", 8664, 5776}};

    const nconv::RgbImage base = basePicture();
    QStringList sources;
    QStringList copies;
    for (const Size& size : sizes) {
        // Every size is resampled from the same base, then written as a 24-bit source and a
        // 16-colour copy.
        const nconv::RgbImage picture = scaled(base, size.width, size.height);
        nconv::QuantizeOptions options;
        options.maxColors = 16;
        const QString source = scratch.filePath(QStringLiteral("source-%1.pcx").arg(size.label));
        const QString copy = scratch.filePath(QStringLiteral("copy-%1.pcx").arg(size.label));
        if (!writeAll(source, nconv::encodePcxRgb(picture)) ||
            !writeAll(copy, nconv::encodePcx(nconv::quantize(picture, options)))) {
            std::fprintf(stderr, "cannot write the pictures\n");
            return 1;
        }
        sources << source;
        copies << copy;
    }

    // The settings file lives in the scratch folder with the comparison size fixed, so every run
    // opens the same window without touching other settings.
    Settings settings(scratch.filePath(QStringLiteral("settings.ini")));
    settings.WriteSetting(QStringLiteral("Compare Size"), QStringLiteral("1400x900"));
    BenchDialogs dialogs;
    FixedRandom random;
    AppServices services{dialogs, settings, random, scratch.path(), scratch.path()};
    Form1 form(services);
    form.Form_Load();
    Form2& results = form.form2();
    auto run = std::make_shared<Conversion::RunTable>();
    // Marks each pair Reduced with its sizes before and after, so the results list shows them as
    // finished conversions. The timing loop double-clicks top-level item i, so it relies on rows
    // appearing in this order.
    for (int i = 0; i < sources.size(); ++i) {
        form.AppendEntry(sources[i]);
        const int record = run->append(sources[i]);
        run->setScratchPath(record, copies[i]);
        run->at(record).sizeBefore = QFileInfo(sources[i]).size();
        run->at(record).sizeAfter = QFileInfo(copies[i]).size();
        run->at(record).state = Conversion::FileState::Reduced;
    }
    results.SetRunTable(run);
    for (int i = 0; i < sources.size(); ++i) {
        results.ShowRecord(i);
    }
    results.show();
    form.hide();
    // The list must be on screen before item rectangles mean anything.
    if (!QTest::qWaitForWindowExposed(&results)) {
        std::fprintf(stderr, "the results window did not appear\n");
        return 1;
    }

    std::printf("rounds: %d, median of each; window %s, platform %s\n\n", rounds,
                qPrintable(settings.ReadSetting(QStringLiteral("Compare Size"), QString())),
                qPrintable(QGuiApplication::platformName()));
    std::printf(
        "| megapixels | files MiB (source + copy) | our decode of both ms | double-click to "
        "both painted ms | ratio | aim ms (1.5 x decode + 30) | peak added MiB | aim MiB "
        "(both decoded + 32) |\n|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    bool allWithinAim = true;
    for (int i = 0; i < sources.size(); ++i) {
        const Size& size = sizes[i];
        std::vector<double> decodes;
        std::vector<double> opens;
        long peakKiB = 0;
        for (int round = -1; round < rounds; ++round) { // round -1 warms up and does not count
            QElapsedTimer clock;
            clock.start();
            // Both files are decoded fresh each round, with disk reads included in the time.
            const nconv::DecodedPcx source = decodeFile(sources[i]);
            const nconv::DecodedPcx copy = decodeFile(copies[i]);
            const double decodeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (!source.ok() || !copy.ok()) {
                std::fprintf(stderr, "the pictures do not decode\n");
                return 1;
            }

            // Closes the last window and lets its pool work and pending events finish, so none of
            // it runs into this round's time or peak.
            if (CompareWindow* open = results.comparison()) {
                open->close();
            }
            QThreadPool::globalInstance()->waitForDone();
            QApplication::processEvents();
            resetPeak();
            const long baseKiB = statusKiB("VmRSS:");

            QTreeWidget* list = results.ListView1;
            // visualItemRect is in viewport coordinates, which is why the events go to the
            // viewport.
            const QPoint at = list->visualItemRect(list->topLevelItem(i)).center();
            bool shown = false;
            clock.restart();
            doubleClick(list->viewport(), at);
            // Fetched right after the synchronous click. If there is none, shown stays false and
            // the check below fails the run.
            CompareWindow* window = results.comparison();
            if (window != nullptr) {
                QEventLoop loop;
                QObject::connect(window, &CompareWindow::picturesShown, &loop, [&] {
                    shown = true;
                    loop.quit();
                });
                // The 60-second cap ends a wait for a signal that never comes, which then counts
                // as a failure instead of hanging.
                QTimer::singleShot(60000, &loop, &QEventLoop::quit);
                if (window->isDecoding()) {
                    loop.exec();
                }
            }
            const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            // The peak since resetPeak minus resident memory just before the click gives what the
            // window added.
            const long addedKiB = statusKiB("VmHWM:") - baseKiB;
            // A time for the wrong pictures is worth nothing.
            const QSize expected(static_cast<int>(size.width), static_cast<int>(size.height));
            // Checks that the pictures were shown, that both panes have the expected size, and
            // that source pixel (7, 5) matches the decode. At width 768 that pixel starts at byte
            // (3840 + 7) * 3 = 11541.
            if (!shown || window->sourcePane->picture().size() != expected ||
                window->copyPane->picture().size() != expected ||
                window->sourcePane->picture().pixelColor(7, 5) !=
                    QColor(source.rgb.pixels[(5 * size.width + 7) * 3],
                           source.rgb.pixels[(5 * size.width + 7) * 3 + 1],
                           source.rgb.pixels[(5 * size.width + 7) * 3 + 2])) {
                std::fprintf(stderr, "the window did not show the %s MP pictures (%s)\n",
                             size.label,
                             !shown                                             ? "never shown"
                             : window->sourcePane->picture().size() != expected ? "source size"
                             : window->copyPane->picture().size() != expected   ? "copy size"
                                                                                : "pixels");
                return 1;
            }
            // The warm-up round is checked but not recorded. Memory keeps the highest counted
            // peak, not the median.
            if (round >= 0) {
                decodes.push_back(decodeMs);
                opens.push_back(openMs);
                peakKiB = std::max(peakKiB, addedKiB);
            }
        }
        const double decodeMs = median(decodes);
        const double openMs = median(opens);
        // A median decode of 200 ms gives an aim of 330 ms. The memory aim counts 4 bytes per
        // pixel of one picture: at 50 MP that is about 190.9 MiB, plus 32.
        const double aimMs = 1.5 * decodeMs + 30.0;
        const double decodedMiB = static_cast<double>(size.width) * size.height * 4 / 1048576.0;
        const double aimMiB = decodedMiB + 32.0;
        const double peakMiB = static_cast<double>(peakKiB) / 1024.0;
        const double filesMiB =
            static_cast<double>(QFileInfo(sources[i]).size() + QFileInfo(copies[i]).size()) /
            1048576.0;
        // Missing an aim only changes the final line; the exit code stays 0.
        allWithinAim = allWithinAim && openMs <= aimMs && peakMiB <= aimMiB;
        std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %.1f |\n", size.label,
                    filesMiB, decodeMs, openMs, openMs / decodeMs, aimMs, peakMiB, aimMiB);
        // Flushing after each row shows results while the larger sizes still run.
        std::fflush(stdout);
    }
    std::printf("\n%s\n",
                allWithinAim ? "every size within both aims" : "NOT every size within the aims");
    return 0;
}
