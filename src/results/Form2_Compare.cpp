// Opening the comparison window from the results list: a double-click on a row, Enter on the
// selected row, or "Compare…" in the row's menu. A single click or a selection does nothing.
#include "results/Form2.h"

#include "compare/CompareWindow.h"
#include "conversion/RunTable.h"
#include "results/RunTotals.h"
#include "shell/AppServices.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <functional>
#include <utility>
#include <vector>

namespace {

/// Hands Enter and Return on the list to a callback; the list's own handling of them is
/// activation, which some platforms also give a single click, so it cannot be used.
class EnterKeyFilter final : public QObject {
public:
    /// onEnter says whether it used the key; an unused key goes on to the list.
    EnterKeyFilter(QObject* parent, std::function<bool()> onEnter)
        : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_onEnter()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_onEnter;
};

} // namespace

void Form2::setUpComparison() {
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { ListView1_DblClick(row); });
    ListView1->installEventFilter(new EnterKeyFilter(ListView1, [this] {
        QTreeWidgetItem* row = ListView1->currentItem();
        if (row == nullptr || !row->isSelected()) {
            return false;
        }
        CompareRow(ListView1->indexOfTopLevelItem(row));
        return true;
    }));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* row = ListView1->itemAt(at);
        if (row == nullptr) {
            return;
        }
        const int index = ListView1->indexOfTopLevelItem(row);
        QMenu menu(this);
        menu.addAction(tr("Compare…"), this, [this, index] { CompareRow(index); });
        menu.exec(ListView1->viewport()->mapToGlobal(at));
    });
}

void Form2::ListView1_DblClick(QTreeWidgetItem* row) {
    if (row != nullptr) {
        CompareRow(ListView1->indexOfTopLevelItem(row));
    }
}

void Form2::CompareRow(int zeroBasedRow) {
    // Row i shows record i of the run's table; everything the window needs is in the record.
    const Conversion::RunTable& run = *m_table;
    if (zeroBasedRow < 0 || zeroBasedRow >= run.size() ||
        zeroBasedRow >= ListView1->topLevelItemCount()) {
        return;
    }
    const Conversion::RunRecord& entry = run.at(zeroBasedRow);
    CompareRequest request;
    request.sourcePath = entry.source;
    request.copyPath = entry.scratchPath;
    request.reduced = entry.state == Conversion::FileState::Reduced;
    request.failureReason = entry.failureReason;
    if (!request.reduced && request.failureReason.isEmpty()) {
        request.failureReason = tr("the converter left no file");
    }
    request.runTotals = Results::runTotalsText(run);
    if (m_comparison == nullptr) {
        m_comparison = new CompareWindow(m_services.settings, this);
    }
    m_comparison->compare(request);
}
