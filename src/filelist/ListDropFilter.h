// Turns the drag and drop events of an item view into the file list's two drop handlers.
#pragma once

#include <QObject>
#include <functional>

class QAbstractItemView;
class QMimeData;

class ListDropFilter final : public QObject {
public:
    /// Decides while something is dragged over the view: leaves effect as offered, or sets it to
    /// Qt::IgnoreAction to refuse the drop.
    using DragOver = std::function<void(const QMimeData* data, Qt::DropAction& effect)>;
    /// Takes a drop. Runs after the drop event has been answered, so a long walk never keeps the
    /// drag source waiting; data is a copy of the dropped file list.
    using Drop = std::function<void(const QMimeData* data)>;

    /// Makes view a drop target and installs itself on the view's viewport.
    ListDropFilter(QAbstractItemView* view, DragOver dragOver, Drop drop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragOver m_dragOver;
    Drop m_drop;
};
