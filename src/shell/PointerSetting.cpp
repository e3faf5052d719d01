// The pointer convention shared by the main and the results window.
#include "shell/PointerSetting.h"

#include "shell/Main.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QtEndian>

namespace {
/// The hot spot of a Windows cursor file's first image, which Qt's image reader does not pass on.
std::optional<QPoint> cursorHotSpot(const QString& cursorFile) {
    QFile file(cursorFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray head = file.read(14);
    if (head.size() < 14) {
        return std::nullopt;
    }
    const auto word = [&head](int offset) {
        return qFromLittleEndian<quint16>(head.constData() + offset);
    };
    const quint16 reserved = word(0);
    const quint16 type = word(2);
    const quint16 count = word(4);
    if (reserved != 0 || type != 2 || count == 0) {
        return std::nullopt;
    }
    return QPoint(word(10), word(12));
}
} // namespace

void PointerSetting::loadHandImage(const QString& cursorFile) {
    const QPixmap image(cursorFile);
    if (image.isNull()) {
        m_hand.reset();
        return;
    }
    // Without a hot spot in the file, the fingertip of a hand is taken to sit a quarter of the
    // way in along the top edge.
    QPoint hotSpot(image.width() / 4, 0);
    if (const std::optional<QPoint> fromFile = cursorHotSpot(cursorFile);
        fromFile && image.rect().contains(*fromFile)) {
        hotSpot = *fromFile;
    }
    m_hand = QCursor(image, hotSpot.x(), hotSpot.y());
}

void PointerSetting::set(int value) {
    m_value = value;
    switch (value) {
    case kBusy:
        m_window->setCursor(Qt::WaitCursor);
        break;
    case kHand:
        if (m_hand) {
            m_window->setCursor(*m_hand);
        } else {
            m_window->unsetCursor();
        }
        break;
    default:
        m_window->unsetCursor();
        break;
    }
}

void PointerSetting::overButton() {
    if (m_value != kBusy) {
        set(kHand);
    }
}

void PointerSetting::overOther() {
    if (m_value != kBusy) {
        set(kDefault);
    }
}

namespace {
class MouseMoveFilter final : public QObject {
public:
    MouseMoveFilter(QObject* parent, std::function<void()> onMove)
        : QObject(parent), m_onMove(std::move(onMove)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove &&
            isOwnMove(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event))) {
            m_onMove();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A move that a child control did not take is handed on to its parent; it belongs to the
    // child, so the window does not react to a move over a button as a move over itself, nor a
    // frame to a move over the list inside it. The inner parts of a list (its viewport, header
    // and scroll bars) are the list.
    static bool isOwnMove(QWidget* watched, const QMouseEvent* move) {
        return qobject_cast<QAbstractScrollArea*>(watched) != nullptr ||
               watched->childAt(move->position().toPoint()) == nullptr;
    }

    std::function<void()> m_onMove;
};
} // namespace

void WatchMouseMoves(QWidget* widget, std::function<void()> onMove) {
    auto* filter = new MouseMoveFilter(widget, std::move(onMove));
    widget->setMouseTracking(true);
    widget->installEventFilter(filter);
    // Item views receive their mouse moves on the viewport, not on the view itself.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(filter);
    }
}

void PointerSetting::loadShippedHandImage(const QString& applicationFolder) {
    const QString handImage = Main::JoinPath(applicationFolder, QStringLiteral("HAND-M.CUR"));
    if (Main::FileExists(handImage)) {
        loadHandImage(handImage);
    }
}
