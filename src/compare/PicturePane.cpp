// Painting and scrolling a zoomed picture.
#include "compare/PicturePane.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// One notch of an ordinary mouse wheel, in the units of QWheelEvent::angleDelta.
constexpr int kWheelNotch = 120;

} // namespace

// Strong focus lets the pane take keyboard focus by Tab as well as by click; the scroll bars step
// 32 viewport pixels per arrow press.
PicturePane::PicturePane(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Every paint draws its whole region itself: nothing to gain from the system's background.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(32);
    verticalScrollBar()->setSingleStep(32);
}

// The same image (equal cacheKey) is left alone, so its painted flag and scroll position survive a
// repeated call; a new one clears the flag until a paint draws it.
void PicturePane::showPicture(const QImage& image) {
    if (!m_picture.isNull() && image.cacheKey() == m_picture.cacheKey()) {
        return;
    }
    m_picture = image;
    m_paintedPicture = false;
    m_message.clear();
    updateScrollBars();
    viewport()->update();
}

// Repeating the message already shown, with no picture, changes nothing; otherwise the picture is
// dropped and the scroll range falls to zero.
void PicturePane::showMessage(const QString& text) {
    if (m_picture.isNull() && text == m_message) {
        return;
    }
    m_picture = QImage();
    m_paintedPicture = false;
    m_message = text;
    updateScrollBars();
    viewport()->update();
}

QSizeF PicturePane::scaledSize() const {
    return {m_picture.width() * m_zoom, m_picture.height() * m_zoom};
}

// Example: a picture scaled to 200 wide in a 500 wide view gets x = 150. Rounding puts the
// picture's edge on a whole viewport pixel.
QPointF PicturePane::origin() const {
    const QSizeF scaled = scaledSize();
    const QSize view = viewport()->size();
    // A picture smaller than the view sits in its middle; a larger one follows the scroll bars.
    const double x = scaled.width() <= view.width() ? (view.width() - scaled.width()) / 2.0
                                                    : -horizontalScrollBar()->value();
    const double y = scaled.height() <= view.height() ? (view.height() - scaled.height()) / 2.0
                                                      : -verticalScrollBar()->value();
    return {std::round(x), std::round(y)};
}

QPointF PicturePane::pictureAt(QPointF viewportPoint) const {
    return (viewportPoint - origin()) / m_zoom;
}

void PicturePane::updateScrollBars() {
    const QSizeF scaled = scaledSize();
    const QSize view = viewport()->size();
    // The range is how far the content, rounded up, reaches past the page, never below 0: 1000.4
    // content in an 800 view gives 0..201.
    const auto range = [](double content, int page) {
        return std::max(0, static_cast<int>(std::ceil(content)) - page);
    };
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, range(scaled.width(), view.width()));
    verticalScrollBar()->setRange(0, range(scaled.height(), view.height()));
}

// A negative coordinate in anchor stands for "no anchor". The picture pixel is found at the old
// zoom, and the range is widened before the new scroll values are set, so they are not clipped to
// the old range. Example: pixel 100 under anchor 50 at zoom 2 scrolls to 150.
void PicturePane::setZoom(double zoom, QPointF anchor) {
    if (anchor.x() < 0 || anchor.y() < 0) {
        anchor = QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
    }
    const QPointF pixel = pictureAt(anchor);
    m_zoom = zoom;
    updateScrollBars();
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(pixel.x() * zoom - anchor.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(pixel.y() * zoom - anchor.y())));
    viewport()->update();
}

void PicturePane::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Dark));
    if (m_picture.isNull()) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                         Qt::AlignCenter | Qt::TextWordWrap, m_message);
        return;
    }
    // Only the picture pixels that meet the area are handed to the painter: at 16x a whole
    // picture would be far beyond what it can scale, and at any zoom the cost stays that of the
    // area.
    const QPointF o = origin();
    // Floor on the first edge and ceil on the last take in pixels only partly in the area; the
    // clamp keeps them inside the picture. At zoom 4 with origin 0, an area from 10 to 20 gives
    // pixels 2 to 6.
    const auto first = [&](double viewEdge, double originEdge, int limit) {
        return std::clamp(static_cast<int>(std::floor((viewEdge - originEdge) / m_zoom)), 0, limit);
    };
    const auto last = [&](double viewEdge, double originEdge, int limit) {
        return std::clamp(static_cast<int>(std::ceil((viewEdge - originEdge) / m_zoom)), 0, limit);
    };
    const int x0 = first(area.left(), o.x(), m_picture.width());
    // QRect's right and bottom are inclusive, hence the +1.
    const int x1 = last(area.right() + 1, o.x(), m_picture.width());
    const int y0 = first(area.top(), o.y(), m_picture.height());
    const int y1 = last(area.bottom() + 1, o.y(), m_picture.height());
    // An area wholly outside the picture draws nothing and emits no picturePainted.
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const QRectF source(x0, y0, x1 - x0, y1 - y0);
    const QRectF target(o.x() + x0 * m_zoom, o.y() + y0 * m_zoom, source.width() * m_zoom,
                        source.height() * m_zoom);
    // Enlarged pixels stay crisp squares; a reduced picture is filtered so it does not shimmer.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1.0);
    painter.drawImage(target, m_picture, source);
    m_paintedPicture = true;
    emit picturePainted();
}

void PicturePane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    emit viewportResized();
}

void PicturePane::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Small touchpad deltas add up until they make whole notches; division truncates towards zero,
    // so -250 gives -2 steps and keeps -10.
    m_wheelRest += event->angleDelta().y();
    const int steps = m_wheelRest / kWheelNotch;
    m_wheelRest -= steps * kWheelNotch;
    if (steps != 0) {
        emit zoomStepsRequested(steps, event->position());
    }
    event->accept();
}

// Taking focus on a click sends later keys to this pane; only the left button reports holding.
void PicturePane::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        emit held(true);
    }
    event->accept();
}

void PicturePane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit held(false);
    }
    event->accept();
}
