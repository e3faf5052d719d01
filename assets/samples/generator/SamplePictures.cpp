// Paints the sample pictures with Qt and hands them to our PCX encoder.
#include "SamplePictures.h"

#include "nconv/PcxEncoder.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <array>

namespace SamplePictures {

namespace {

// Every picture shares this 480 by 320 size. ridge spans x from 0 to kWidth and the fractal's
// plane scale is derived from kHeight, so changing these rescales those pictures rather than
// cropping them.
constexpr int kWidth = 480;
constexpr int kHeight = 320;

// Converts the painted canvas to packed R, G, B bytes and copies it one row at a time into a
// buffer of width*3 bytes per row. The copy goes row by row because QImage scan lines are padded
// to a 4-byte boundary. A 480-pixel row is exactly 1440 bytes, but other widths would carry
// padding bytes that a single block copy would drag into the pixels.
nconv::RgbImage toRgbImage(const QImage& painted) {
    // Format_RGB888 keeps bytes in red, green, blue order on every platform, which is the order
    // the pixel buffer is filled in.
    const QImage rgb = painted.convertToFormat(QImage::Format_RGB888);
    nconv::RgbImage image;
    image.width = static_cast<std::uint32_t>(rgb.width());
    image.height = static_cast<std::uint32_t>(rgb.height());
    const auto rowBytes = static_cast<std::size_t>(rgb.width()) * 3;
    image.pixels.resize(rowBytes * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        std::copy_n(rgb.constScanLine(y), rowBytes,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * y));
    }
    return image;
}

// Small deterministic generator for the film grain, so every build paints the same picture.
class Grain {
public:
    // Steps a 64-bit linear congruential state, which wraps modulo 2^64 through unsigned overflow.
    // Its upper bits are mapped into [-spread, spread]. For spread 3 the modulus is 7, so a
    // remainder of 5 gives 5 - 3 = 2. The high bits are used because the low bits of such a
    // generator repeat with short periods.
    int next(int spread) {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((m_state >> 33) % static_cast<std::uint64_t>(2 * spread + 1)) -
               spread;
    }

private:
    // Each Grain starts from this same state, so the sequence of shifts, and with it the grain,
    // repeats exactly on every run.
    std::uint64_t m_state = 0x5EED5A3B1E5ull;
};

// A range of hills standing on the horizon line at bottom.
QPainterPath ridge(double baseY, double amplitude, double waves, double phase, double bottom) {
    // The path starts at the bottom-left corner and traces the crest every 4 pixels from x 0 to
    // kWidth inclusive, which is 121 points for 480. It then closes along the bottom. The weights
    // 0.6 and 0.4 sum to 1, so the crest stays within amplitude of baseY. The second sine runs 2.3
    // times faster, so the outline does not repeat exactly.
    QPainterPath path;
    path.moveTo(0, bottom);
    for (int x = 0; x <= kWidth; x += 4) {
        // t runs from 0 to 1 across the width, so waves counts half-periods of the main sine:
        // waves 2.0 gives one full rise and fall.
        const double t = static_cast<double>(x) / kWidth;
        const double y = baseY - amplitude * (0.6 * std::sin(t * waves * M_PI + phase) +
                                              0.4 * std::sin(t * waves * 2.3 * M_PI + phase * 1.7));
        path.lineTo(x, y);
    }
    path.lineTo(kWidth, bottom);
    path.closeSubpath();
    return path;
}

} // namespace

// Paints back to front: sky, halo, sun disc, water, glints, then three hill ranges. The painter is
// ended before the grain loop writes pixels directly, and the result is converted to RgbImage.
nconv::RgbImage SunsetPhoto() {
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // 320 * 0.62 puts the horizon at y = 198.4, splitting sky from lake.
    const double horizon = kHeight * 0.62;

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(28, 36, 92));
    sky.setColorAt(0.45, QColor(124, 70, 140));
    sky.setColorAt(0.8, QColor(236, 120, 74));
    sky.setColorAt(1.0, QColor(255, 204, 112));
    painter.fillRect(QRectF(0, 0, kWidth, horizon), sky);

    // The sun sits at (316.8, 120.4), 78 pixels above the horizon.
    const QPointF sun(kWidth * 0.66, horizon - 78);
    QRadialGradient halo(sun, 150);
    halo.setColorAt(0.0, QColor(255, 240, 190, 200));
    halo.setColorAt(1.0, QColor(255, 180, 90, 0));
    // The halo fills the whole sky rectangle, but its gradient fades to alpha 0 at radius 150, so
    // only the sky near the sun brightens over the colours already painted.
    painter.fillRect(QRectF(0, 0, kWidth, horizon), halo);
    QRadialGradient disc(sun, 26);
    disc.setColorAt(0.0, QColor(255, 255, 236));
    disc.setColorAt(0.8, QColor(255, 226, 150));
    // The transparent last stop lets the edge of the disc blend into the halo instead of showing a
    // hard rim.
    disc.setColorAt(1.0, QColor(255, 200, 120, 0));
    // With no pen, the ellipse gets no outline, only the gradient fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(sun, 26, 26);

    // The lake mirrors the sky, darker, with the sun's track broken into ripples.
    QLinearGradient water(0, horizon, 0, kHeight);
    water.setColorAt(0.0, QColor(214, 132, 96));
    water.setColorAt(0.3, QColor(120, 64, 112));
    water.setColorAt(1.0, QColor(22, 26, 60));
    painter.fillRect(QRectF(0, horizon, kWidth, kHeight - horizon), water);
    for (int line = 0; line < 40; ++line) {
        const double y = horizon + 3 + line * (kHeight - horizon) / 40.0;
        const double half = 34.0 - line * 0.6 + (line % 3) * 6;
        QColor glint(255, 214, 150, std::max(20, 200 - line * 5));
        painter.setPen(QPen(glint, 1.6));
        painter.drawLine(QPointF(sun.x() - half, y), QPointF(sun.x() + half, y));
    }
    // Without resetting the pen, the last glint pen would outline every hill.
    painter.setPen(Qt::NoPen);

    // Three ranges of hills, the farthest palest, each shaded from its crest down.
    const std::array<QColor, 3> crest = {QColor(150, 88, 120), QColor(92, 54, 92),
                                         QColor(44, 30, 56)};
    const std::array<QColor, 3> foot = {QColor(96, 52, 96), QColor(58, 34, 70), QColor(24, 18, 36)};
    // Layer 0 is drawn first, so later, nearer ranges cover it. base is horizon-44, -28 and -12,
    // and amplitude is 24, 17 and 10. The farthest crest can therefore reach y 130.4, while the
    // nearest stays within 22 pixels of the horizon. waves is 2.0, 3.3 and 4.6, and phase is 0.7,
    // 2.6 and 4.5.
    for (std::size_t layer = 0; layer < 3; ++layer) {
        const double base = horizon - 44 + static_cast<double>(layer) * 16;
        const double amplitude = 24 - static_cast<double>(layer) * 7;
        // The gradient runs from the highest point the crest can reach down to the horizon, so
        // each range starts its shading at its own top.
        QLinearGradient shade(0, base - amplitude, 0, horizon);
        shade.setColorAt(0.0, crest[layer]);
        shade.setColorAt(1.0, foot[layer]);
        painter.setBrush(shade);
        // Each path closes along the horizon, so the hills never cover the lake.
        painter.drawPath(ridge(base, amplitude, 2.0 + static_cast<double>(layer) * 1.3,
                               0.7 + static_cast<double>(layer) * 1.9, horizon));
    }
    // Painting must end before the pixel loop below writes into canvas directly.
    painter.end();

    // Film grain gives the thousands of near colours a real photograph has.
    Grain grain;
    // Every pixel gets one shift in [-3, 3] on all three channels, plus an extra [-1, 1] on green
    // alone, clamped to 0..255. For example, red 254 with shift 3 clamps to 255. next is called
    // twice per pixel in a fixed order, so reordering these calls changes the picture.
    for (int y = 0; y < kHeight; ++y) {
        // A Format_RGB32 scan line holds one 32-bit QRgb per pixel, so it can be indexed as a QRgb
        // array.
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int shift = grain.next(3);
            const QRgb pixel = row[x];
            row[x] = qRgb(std::clamp(qRed(pixel) + shift, 0, 255),
                          std::clamp(qGreen(pixel) + shift + grain.next(1), 0, 255),
                          std::clamp(qBlue(pixel) + shift, 0, 255));
        }
    }
    return toRgbImage(canvas);
}

// Builds the palette first, then colours each pixel by how quickly its point escapes under
// repeated z squared plus c. Index 0 is kept for points that never escape.
nconv::IndexedImage Fractal256() {
    nconv::IndexedImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.palette.resize(256);
    // One turn round the colour wheel with the brightness rising and falling, so no two entries
    // share a colour; black for the set itself.
    for (int i = 1; i < 256; ++i) {
        // t maps entries 1..255 onto 0..1. Hue starts at 0.66 and goes back one full turn, wrapped
        // into [0, 1) by fmod. Brightness rises from 0.55 to 1.0 and falls back. Entry 128 has t =
        // 0.5, hue 0.16 and brightness 1.0.
        const double t = static_cast<double>(i - 1) / 254.0;
        const QColor colour =
            QColor::fromHsvF(static_cast<float>(std::fmod(0.66 - t + 1.0, 1.0)), 0.9f,
                             static_cast<float>(0.55 + 0.45 * std::sin(M_PI * t)));
        image.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(colour.red()),
                                                      static_cast<std::uint8_t>(colour.green()),
                                                      static_cast<std::uint8_t>(colour.blue())};
    }
    // The loop starts at 1, so entry 0 gets its colour only here.
    image.palette[0] = {0, 0, 0};
    image.indices.resize(static_cast<std::size_t>(kWidth) * kHeight);
    const double centreX = -0.7453;
    const double centreY = 0.1127;
    // This is plane units per pixel: the height spans 0.0065 and the width spans 0.00975. Pixel
    // (240, 160) lands exactly on the centre point.
    const double scale = 0.0065 / kHeight;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const double cx = centreX + (px - kWidth / 2.0) * scale;
            const double cy = centreY + (py - kHeight / 2.0) * scale;
            double zx = 0;
            double zy = 0;
            int iteration = 0;
            constexpr int kLimit = 510;
            // Iteration stops once |z| squared reaches 4, past which the point escapes, or after
            // 510 steps. Reaching kLimit counts as never escaping.
            while (iteration < kLimit && zx * zx + zy * zy < 4.0) {
                const double next = zx * zx - zy * zy + cx;
                zy = 2 * zx * zy + cy;
                zx = next;
                ++iteration;
            }
            // The fractional escape count spreads the points over the whole palette instead
            // of the few whole counts that most of them share.
            std::uint8_t index = 0;
            // smooth is n + 1 - log2(ln|z|). Escaping at n = 10 with ln|z| = 1 gives 11. Then 11 *
            // 3 = 33, and 33 % 255 = 33, so the index is 34. The % 255 plus 1 keeps every escaping
            // point in 1..255, off the black entry 0. The factor 3 runs through the palette three
            // times faster.
            if (iteration < kLimit) {
                const double smooth =
                    iteration + 1 - std::log2(std::log(std::sqrt(zx * zx + zy * zy)));
                index = static_cast<std::uint8_t>(
                    1 + static_cast<int>(std::max(0.0, smooth) * 3.0) % 255);
            }
            image.indices[static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)] =
                index;
        }
    }
    return image;
}

// Paints with solid brushes from the sixteen-colour table, then builds the palette in the same
// order and maps each pixel back to its index by exact match. Position in colours therefore is the
// palette index, and reordering the table changes the indices, not the look.
nconv::IndexedImage CottageDrawing16() {
    // The sixteen colours of the drawing; painting without smoothing keeps every pixel on one.
    const std::array<QColor, 16> colours = {
        QColor(0, 0, 0),       QColor(255, 255, 255), QColor(120, 180, 240), QColor(250, 214, 60),
        QColor(90, 170, 70),   QColor(40, 110, 50),   QColor(150, 90, 50),   QColor(200, 60, 50),
        QColor(230, 200, 160), QColor(110, 110, 120), QColor(70, 120, 200),  QColor(240, 140, 40),
        QColor(180, 180, 190), QColor(100, 60, 40),   QColor(250, 240, 200), QColor(170, 220, 250)};
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&canvas);
    // Smoothed edges would blend into colours outside the table, and those pixels would fall
    // through to index 0.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // fill picks the brush by palette index. The pen stays NoPen throughout, so no shape adds an
    // outline colour.
    const auto fill = [&](int colour) {
        painter.setBrush(colours[static_cast<std::size_t>(colour)]);
    };

    // Later shapes cover earlier ones: the grass from y 200 overlaps the bottom of the colour-2
    // band at 150..210.
    painter.fillRect(0, 0, kWidth, 150, colours[15]);
    painter.fillRect(0, 150, kWidth, 60, colours[2]);
    fill(3);
    painter.drawEllipse(QPoint(400, 60), 30, 30);
    fill(1);
    // Each cloud is three overlapping white ellipses offset from one centre.
    for (const QPoint& cloud : {QPoint(90, 50), QPoint(250, 80)}) {
        painter.drawEllipse(cloud, 34, 16);
        painter.drawEllipse(cloud + QPoint(26, -8), 24, 16);
        painter.drawEllipse(cloud + QPoint(-24, 4), 22, 12);
    }
    fill(4);
    painter.drawRect(0, 200, kWidth, kHeight - 200);
    fill(5);
    // A tuft goes every 24 pixels, with its row chosen by x / 24 % 3 from y 204, 234 or 264. For x
    // = 48: 48 / 24 = 2, and 2 % 3 = 2, so y = 264.
    for (int x = 0; x < kWidth; x += 24) {
        painter.drawRect(x, 204 + (x / 24 % 3) * 30, 10, 3);
    }
    // The cottage.
    fill(8);
    painter.drawRect(150, 150, 170, 100);
    fill(7);
    // The roof base is at y 152, two rows below the wall top, and overhangs the walls by 15 pixels
    // each side, so no gap shows.
    painter.drawPolygon(QPolygon({QPoint(135, 152), QPoint(235, 90), QPoint(335, 152)}));
    fill(13);
    // The chimney is drawn after the roof so it stands in front, and the two smoke puffs above it
    // are drawn after that.
    painter.drawRect(275, 96, 18, 36);
    fill(12);
    painter.drawEllipse(QPoint(284, 84), 10, 7);
    painter.drawEllipse(QPoint(296, 70), 12, 8);
    fill(6);
    painter.drawRect(215, 190, 36, 60);
    fill(3);
    painter.drawEllipse(QPoint(244, 222), 3, 3);
    // Each window is a black frame 2 pixels larger, then the glass, then 2-pixel bars at x+17 and
    // y+14 dividing it into panes.
    for (const QRect& window : {QRect(165, 172, 36, 30), QRect(268, 172, 36, 30)}) {
        fill(0);
        painter.drawRect(window.adjusted(-2, -2, 2, 2));
        fill(10);
        painter.drawRect(window);
        fill(14);
        painter.drawRect(window.x() + 17, window.y(), 2, window.height());
        painter.drawRect(window.x(), window.y() + 14, window.width(), 2);
    }
    fill(9);
    // The path widens from the door's foot (215..251 at y 250) to 170..300 at the bottom edge.
    painter.drawPolygon(
        QPolygon({QPoint(215, 250), QPoint(251, 250), QPoint(300, kHeight), QPoint(170, kHeight)}));
    // A tree and a fence.
    fill(13);
    // Trunk, crown, lighter highlight, then fruit: this drawing order produces the layering.
    painter.drawRect(66, 150, 16, 100);
    fill(5);
    painter.drawEllipse(QPoint(74, 130), 42, 40);
    fill(4);
    painter.drawEllipse(QPoint(60, 118), 18, 16);
    fill(11);
    for (const QPoint& fruit : {QPoint(90, 120), QPoint(58, 146), QPoint(84, 150)}) {
        painter.drawEllipse(fruit, 5, 5);
    }
    fill(1);
    // Posts go every 18 pixels from x 336. The two rails from x 330 to the right edge are drawn
    // after, across the posts.
    for (int x = 336; x < kWidth; x += 18) {
        painter.drawRect(x, 214, 8, 40);
    }
    painter.drawRect(330, 222, kWidth - 330, 6);
    painter.drawRect(330, 240, kWidth - 330, 6);
    painter.end();

    nconv::IndexedImage image;
    image.width = kWidth;
    image.height = kHeight;
    // The palette comes from the same table in the same order, so entry i is colours[i].
    for (const QColor& colour : colours) {
        image.palette.push_back({static_cast<std::uint8_t>(colour.red()),
                                 static_cast<std::uint8_t>(colour.green()),
                                 static_cast<std::uint8_t>(colour.blue())});
    }
    image.indices.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // A linear search over the sixteen colours for each pixel. QColor::rgb() carries
            // opaque alpha, so the pixel is ORed with 0xFF000000 to compare only red, green and
            // blue.
            const auto found = std::find_if(colours.begin(), colours.end(), [&](const QColor& c) {
                return c.rgb() == (row[x] | 0xFF000000u);
            });
            // Every pixel was painted with one of the sixteen; a stray one would be a bug above.
            image.indices.push_back(
                static_cast<std::uint8_t>(found == colours.end() ? 0 : found - colours.begin()));
        }
    }
    return image;
}

// Paints an editor-like window from top to bottom. Each band is placed from the bottom() of the
// one above it, so changing one height moves everything below it.
nconv::RgbImage ScreenshotWithText() {
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    canvas.fill(QColor(58, 110, 165));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The window is inset 16 pixels at the sides and 14 at the top and bottom, giving 448 by 292.
    const QRect window(16, 14, kWidth - 32, kHeight - 28);
    // The shadow is the same rectangle moved 4 pixels right and down, painted first so only a
    // strip shows past the window.
    painter.fillRect(window.adjusted(4, 4, 4, 4), QColor(30, 60, 95));
    painter.fillRect(window, QColor(246, 246, 244));
    QLinearGradient title(window.topLeft(), window.topRight());
    title.setColorAt(0.0, QColor(40, 84, 150));
    title.setColorAt(1.0, QColor(120, 160, 210));
    const QRect titleBar(window.x(), window.y(), window.width(), 24);
    painter.fillRect(titleBar, title);
    QFont bold(QStringLiteral("Sans"), 9, QFont::Bold);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(titleBar.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Harbour notes - Editor"));
    for (int i = 0; i < 3; ++i) {
        // The buttons are placed right to left, 20 pixels apart, starting 16 pixels in from the
        // right edge: centres at right-16, right-36 and right-56.
        const QColor buttons[] = {QColor(236, 96, 86), QColor(240, 190, 70), QColor(110, 190, 90)};
        painter.setBrush(buttons[i]);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(titleBar.right() - 16 - i * 20, titleBar.center().y()), 6, 6);
    }

    QFont regular(QStringLiteral("Sans"), 9);
    painter.setFont(regular);
    painter.setPen(QColor(30, 30, 30));
    // QRect::bottom() is top + height - 1, so + 1 starts the menu on the very next row, with no
    // overlap and no gap.
    const QRect menu(window.x(), titleBar.bottom() + 1, window.width(), 20);
    painter.fillRect(menu, QColor(232, 232, 230));
    int menuX = menu.x() + 10;
    for (const char* entry : {"File", "Edit", "View", "Format", "Help"}) {
        const QString text = QString::fromLatin1(entry);
        painter.drawText(QPoint(menuX, menu.y() + 14), text);
        // Each entry advances by its measured width plus 16, so the spacing follows whatever font
        // is actually found.
        menuX += painter.fontMetrics().horizontalAdvance(text) + 16;
    }

    const QRect toolbar(window.x(), menu.bottom() + 1, window.width(), 30);
    painter.fillRect(toolbar, QColor(240, 240, 238));
    const QColor tools[] = {QColor(70, 130, 200), QColor(90, 170, 90), QColor(220, 150, 50),
                            QColor(200, 80, 80), QColor(140, 100, 180)};
    for (int i = 0; i < 5; ++i) {
        painter.setPen(QColor(150, 150, 150));
        painter.setBrush(tools[i]);
        painter.drawRoundedRect(QRect(toolbar.x() + 8 + i * 30, toolbar.y() + 5, 20, 20), 4, 4);
    }

    // page.bottom() ends at window.bottom()-29, leaving seven rows above the status bar, which
    // starts at window.bottom()-21.
    const QRect page(window.x() + 8, toolbar.bottom() + 6, window.width() - 16,
                     window.bottom() - toolbar.bottom() - 34);
    painter.setPen(QColor(190, 190, 190));
    painter.setBrush(Qt::white);
    painter.drawRect(page);
    // The band covers page.y+63 to +80. Baselines start at page.y+20 and step 19, so the fourth
    // line's baseline at +77 sits on it.
    painter.fillRect(QRect(page.x() + 1, page.y() + 63, page.width() - 1, 18),
                     QColor(200, 222, 250));
    const char* lines[] = {
        "Tide table for the week, checked against the harbour board:",
        "  Monday      high water 06:12 and 18:40",
        "  Tuesday     high water 06:58 and 19:21",
        "  Wednesday   high water 07:41 and 20:05   <- boat trip",
        "  Thursday    high water 08:27 and 20:52",
        "",
        "Remember: bring the red buoy, two ropes and the spare oar.",
        "Meeting at the slipway at 07:15. Coffee in the blue thermos.",
        "Weather: light wind from the south-west, 3 to 4, dry.",
    };
    painter.setPen(QColor(20, 20, 20));
    painter.setFont(regular);
    // drawText with a point uses it as the baseline. After nine lines, y has moved to page.y+191.
    int y = page.y() + 20;
    for (const char* line : lines) {
        painter.drawText(QPoint(page.x() + 10, y), QString::fromLatin1(line));
        y += 19;
    }
    painter.setPen(QColor(60, 60, 200));
    // The caret sits on the empty tenth line, at the left margin, matching the status text.
    painter.drawLine(page.x() + 10, y - 8, page.x() + 10, y + 6);

    const QRect status(window.x(), window.bottom() - 21, window.width(), 22);
    painter.fillRect(status, QColor(228, 228, 226));
    painter.setPen(QColor(70, 70, 70));
    painter.drawText(status.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Line 10, Column 1"));
    // Both texts go into the same rectangle with opposite alignment, so they share one bar.
    painter.drawText(status.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("Saved"));
    painter.end();
    return toRgbImage(canvas);
}

// Paints and encodes every picture afresh on each call, in a fixed order. Only the cottage passes
// an explicit PcxLayout; the fractal uses encodePcx and the RGB pictures use encodePcxRgb.
std::vector<Sample> AllSamples() {
    std::vector<Sample> samples;
    samples.push_back(
        {QStringLiteral("sunset-photo-24bit.pcx"), nconv::encodePcxRgb(SunsetPhoto())});
    samples.push_back({QStringLiteral("fractal-256-colors.pcx"), nconv::encodePcx(Fractal256())});
    samples.push_back({QStringLiteral("cottage-drawing-16-colors.pcx"),
                       nconv::encodePcxLayout(CottageDrawing16(), nconv::PcxLayout{1, 4})});
    samples.push_back(
        {QStringLiteral("screenshot-text-24bit.pcx"), nconv::encodePcxRgb(ScreenshotWithText())});
    return samples;
}

} // namespace SamplePictures
