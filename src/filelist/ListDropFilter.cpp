// Drag and drop on the file list.
#include "filelist/ListDropFilter.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMimeData>
#include <memory>

namespace {

// Adding to a list never takes anything away from the source: a drop accepted as a move lets
// some drag sources delete what was dragged, so only copy or link is ever offered back.
Qt::DropAction safeAction(const QDropEvent& event) {
    if (event.possibleActions().testFlag(Qt::CopyAction)) {
        return Qt::CopyAction;
    }
    if (event.possibleActions().testFlag(Qt::LinkAction)) {
        return Qt::LinkAction;
    }
    return Qt::IgnoreAction;
}

} // namespace

ListDropFilter::ListDropFilter(QAbstractItemView* view, DragOver dragOver, Drop drop)
    : QObject(view), m_dragOver(std::move(dragOver)), m_drop(std::move(drop)) {
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
}

bool ListDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        Qt::DropAction effect = safeAction(*drag);
        if (effect != Qt::IgnoreAction) {
            m_dragOver(drag->mimeData(), effect);
        }
        if (effect == Qt::IgnoreAction) {
            drag->ignore();
        } else {
            drag->setDropAction(effect);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const Qt::DropAction effect = safeAction(*drop);
        if (effect == Qt::IgnoreAction || drop->mimeData() == nullptr) {
            drop->ignore();
            return true;
        }
        auto copy = std::make_shared<QMimeData>();
        copy->setUrls(drop->mimeData()->urls());
        drop->setDropAction(effect);
        drop->accept();
        QMetaObject::invokeMethod(
            this, [this, copy] { m_drop(copy.get()); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
