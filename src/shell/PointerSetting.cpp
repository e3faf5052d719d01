// The pointer convention shared by the main and the results window.
#include "shell/PointerSetting.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

void PointerSetting::loadHandImage(const QString& cursorFile) {
    const QPixmap image(cursorFile);
    if (image.isNull()) {
        m_hand.reset();
        return;
    }
    // Windows cursor files carry their hot spot; the fingertip of our hand sits at the top left
    // quarter, which is where Qt puts it when the file gives none.
    m_hand = QCursor(image, image.width() / 4, 0);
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
        if (event->type() == QEvent::MouseMove) {
            m_onMove();
        }
        return QObject::eventFilter(watched, event);
    }

private:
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
