// Opening the comparison window from the results list: a double-click on a row, Enter on the
// selected row, or "Compare…" in the row's menu. A single click or a selection does nothing.
#include "results/Form2.h"

#include "compare/CompareTexts.h"
#include "compare/CompareWindow.h"
#include "conversion/FileSize.h"
#include "shell/AppServices.h"
#include "shell/Form1.h"
#include "shell/Main.h"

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
    // Row i, mColFiles item i and main-list entry i belong to the same source.
    const int count = ListView1->topLevelItemCount();
    if (zeroBasedRow < 0 || zeroBasedRow >= count || count != mColFiles.size() ||
        count != m_mainWindow.EntryCount()) {
        return;
    }
    std::vector<Compare::RowSizes> sizes;
    sizes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Compare::RowSizes row;
        row.before = FileSize::FileSizeOf(m_mainWindow.EntryText(i + 1));
        // The run's own test: a row is reduced when its scratch file is there.
        row.reduced = Main::IsPlainFile(mColFiles.at(i));
        row.after = row.reduced ? FileSize::FileSizeOf(mColFiles.at(i)) : 0;
        sizes.push_back(row);
    }

    CompareRequest request;
    request.sourcePath = m_mainWindow.EntryText(zeroBasedRow + 1);
    request.copyPath = mColFiles.at(zeroBasedRow);
    request.reduced = sizes[static_cast<std::size_t>(zeroBasedRow)].reduced;
    request.failureReason =
        ListView1->topLevelItem(zeroBasedRow)->data(2, kFailureReasonRole).toString();
    if (!request.reduced && request.failureReason.isEmpty()) {
        request.failureReason = tr("the converter left no file");
    }
    request.runTotals = Compare::runTotalsText(sizes);
    if (m_comparison == nullptr) {
        m_comparison = new CompareWindow(m_services.settings, this);
    }
    m_comparison->compare(request);
}
