// The results window: one row per source of the last run, the output folder, saving and going
// back. Its handlers: results/Form2.cpp (set-up, pointer), results/Form2_Save.cpp (output folder
// and saving), results/Form2_Close.cpp ("< Back" and closing).
#pragma once

#include "shell/PointerSetting.h"

#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Conversion {
class RunTable;
}
class CompareWindow;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct AppServices;

class Form2 : public QWidget {
    Q_OBJECT

public:
    explicit Form2(AppServices& services, QWidget* parent = nullptr);
    ~Form2() override;

    // Controls, named as on the window.
    QTreeWidget* ListView1 = nullptr;   // "Preview", "Size Before", "Size After"
    QLabel* Label1 = nullptr;           // the run's totals, under the list
    QGroupBox* Frame1 = nullptr;        // "Save Files(s) To This Folder"
    QLineEdit* Text1 = nullptr;         // the output folder
    QPushButton* PushButton7 = nullptr; // "..."
    QPushButton* PushButton8 = nullptr; // "< Back"
    QPushButton* PushButton6 = nullptr; // "Save Results"

    /// Runs once, at the first run's first use of the window.
    void Form_Load();

    // Output folder and saving (results/Form2_Save.cpp).
    void Text1_Change();
    void PushButton7_Click();
    void PushButton6_Click();

    // Leaving the window (results/Form2_Close.cpp).
    void PushButton8_Click();
    void Form_QueryUnload();
    void Form_Unload();

    // Pointer convention: 0 default arrow, 99 hand image, 11 hourglass.
    [[nodiscard]] int MousePointer() const { return m_pointer.value(); }
    void SetMousePointer(int value) { m_pointer.set(value); }
    void PushButton_MouseMove(); // over any push button
    void Form_MouseMove();
    void Frame1_MouseMove();
    void ListView1_MouseMove();
    void Text1_MouseMove();

    /// The last run's table, one record per source in list order; row i shows record i. The run
    /// fills it while this window is hidden; saving, closing and comparing read it.
    void SetRunTable(std::shared_ptr<const Conversion::RunTable> table);
    [[nodiscard]] const Conversion::RunTable& runTable() const { return *m_table; }
    /// Shows record i of the table in row i, adding the rows up to it that are not there yet.
    void ShowRecord(int record);
    /// Shows record i at the next gathering, a few times a second: a run of thousands of files
    /// neither lays the list out nor tells a screen reader of each change one by one.
    void QueueRecord(int record);
    /// Shows every queued record now.
    void ShowQueuedRecords();
    /// mColFiles: the scratch path of every source of the last run, in list order (item i = row
    /// i); "" for a file whose turn never came.
    [[nodiscard]] QStringList mColFiles() const;

    /// Where a "Fail to reduce" or "Too large" cell keeps the converter's reason (also its
    /// tooltip).
    static constexpr int kFailureReasonRole = Qt::UserRole;

    // Comparing a row's source with its copy (results/Form2_Compare.cpp): a double-click, Enter
    // or the row's "Compare…" opens one window, reused for every row.
    void ListView1_DblClick(QTreeWidgetItem* row);
    void CompareRow(int zeroBasedRow);
    /// The comparison window, once a row has been compared.
    [[nodiscard]] CompareWindow* comparison() const { return m_comparison; }

signals:
    /// "< Back" has deleted the run's scratch files: the main window is to be shown again.
    void backRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// The run is over when its results are shown: its totals and the rows the save passes
    /// over by the Options are shown then.
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void setUpComparison();
    /// Deletes every scratch file of the last run that exists as a plain file; silent.
    void deleteScratchFiles();

    AppServices& m_services;
    PointerSetting m_pointer{this};
    CompareWindow* m_comparison = nullptr; // a child window: closed and freed with this one
    std::shared_ptr<const Conversion::RunTable> m_table;
    QSet<int> m_queued;
    QTimer m_gathering;
};
