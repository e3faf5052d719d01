// The main window: the file list, the colour choice and the buttons that start everything.
// Its handlers live beside the subsystem they belong to: shell/Form1.cpp (set-up, colours,
// pointer), filelist/Form1_FileList.cpp (the list), conversion/Form1_Run.cpp (starting, stopping
// and counting the run), results/Form1_Results.cpp (the results window the run is shown in).
#pragma once

#include "shell/PointerSetting.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class DialogErrorReporter;
class Form2;
class GuardedHandler;
class PaletteEntry;
class QShortcut;
namespace Conversion {
class ReductionRun;
}
class SkinFramework;
class Splash;
struct AppServices;

class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(AppServices& services, QWidget* parent = nullptr);
    ~Form1() override;

    // Controls, named as on the window.
    QPushButton* PushButton1 = nullptr; // "Add PCX File(s)"
    QPushButton* PushButton2 = nullptr; // "Start Reducing"
    QPushButton* PushButton3 = nullptr; // "Add All PCX File(s) In Folder"
    QPushButton* PushButton4 = nullptr; // "Load Sample/Example Files"
    QPushButton* PushButton5 = nullptr; // "Help"
    QPushButton* PushButton6 = nullptr; // "Clear List"
    QPushButton* PushButton7 = nullptr; // "Options…" (Ctrl+,)
    QTreeWidget* ListView1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* Label1 = nullptr;    // "Dither:", beside the colour list
    QComboBox* Combo2 = nullptr; // "None", "Fine dots", "Pattern"
    QProgressBar* ProgressBar1 = nullptr;
    SkinFramework* SkinFramework1 = nullptr;

    // Start-up (shell/Form1.cpp).
    void Form_Load();
    void Combo1_Click();
    void Combo2_Click();
    /// Opens the Options window; OK stores its choices.
    void PushButton7_Click();
    void ApplySkin();
    void OpenHomePageAtRandom();

    // Pointer convention: 0 default arrow, 99 hand image, 11 hourglass.
    [[nodiscard]] int MousePointer() const { return m_pointer.value(); }
    void SetMousePointer(int value) { m_pointer.set(value); }
    void PushButton_MouseMove(); // over any push button
    void Form_MouseMove();
    void Frame1_MouseMove();
    void ListView1_MouseMove();

    // The file list (filelist/Form1_FileList.cpp). Entries are numbered from 1.
    /// base: the parent of the folder path was found in by a search or a drop, "" when path
    /// was added on its own; a save that keeps the folder tree saves below it.
    void AppendEntry(const QString& path, const QString& base = QString());
    [[nodiscard]] int EntryCount() const;
    [[nodiscard]] QString EntryText(int oneBasedIndex) const;
    [[nodiscard]] QString EntryBase(int oneBasedIndex) const;
    void ListView1_DblClick();
    void PushButton1_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void ListView1_OLEDragOver(const QMimeData* data, Qt::DropAction& effect);
    void ListView1_OLEDragDrop(const QMimeData* data);
    /// Delete on the list: removes the selected entry as a double-click does.
    void ListView1_KeyDelete();
    /// Appends what a drop of these full paths adds: a file as it is, a folder's whole tree.
    void AppendDroppedPaths(const QStringList& paths);
    /// Files and folders named on the command line (full paths): those that exist go in as a
    /// drop of them would; the rest are named together in one message box. unnamable counts
    /// the names that were not valid text: they are reported as a folder walk reports them.
    void AppendCommandLinePaths(const QStringList& paths, int unnamable = 0);

    // The run (conversion/Form1_Run.cpp).
    /// "Start Reducing" starts a run; pressed while one goes ("Stop Reducing"), it stops it.
    void PushButton2_Click();
    /// Ends the run under way: every running converter at once, no further file; the results
    /// window then shows every entry, those that did not finish as "Stopped". Esc does this too.
    void StopReducing();
    /// True from "Start Reducing" until the results are shown: the list must not change meanwhile.
    [[nodiscard]] bool IsRunBusy() const { return m_runBusy; }
    /// True while a folder search or a dropped folder is being walked.
    [[nodiscard]] bool IsWalkBusy() const { return m_walksInProgress > 0 || m_dropsInProgress > 0; }
    /// True once the window has been closed: long actions still unwinding stop at their next
    /// chance instead of carrying on behind the user's back.
    [[nodiscard]] bool IsEnding() const { return m_ending; }
    /// How long one conversion may take before it is stopped and counts as failed.
    void setConverterTimeout(std::chrono::milliseconds timeout) { m_converterTimeout = timeout; }
    // The results window (results/Form1_Results.cpp).
    /// The results window, loaded by its first use.
    Form2& form2();
    [[nodiscard]] bool IsForm2Loaded() const { return m_form2 != nullptr; }
    /// The run under way or the last one; null before the first.
    [[nodiscard]] const Conversion::ReductionRun* run() const { return m_run.get(); }

    [[nodiscard]] AppServices& services() const { return m_services; }

signals:
    /// A run has ended: its results are shown, or the program is ending.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    // What the window shows of the run (conversion/Form1_Run.cpp).
    /// Fills Combo1 with the colour list's captions.
    void LoadColourList();
    /// Fills Combo2 with the dithering choices' captions.
    void LoadDitherList();
    /// Shows K of N at once when the count has not been shown for a while or the run is done;
    /// otherwise with the next gathering, a few times a second.
    void showProgress(int done, int total);
    void drawProgress();
    void endRun();
    /// The program is ending during a run: kill its converters and remove what they wrote.
    void abandonRun();
    // The run's results window (results/Form1_Results.cpp): its rows emptied for a new run, then
    // following the run's records, then shown when the run has ended.
    void ClearResults();
    void ShowRunInResults(const Conversion::ReductionRun& run);
    void ShowResults();
    // The file list's selection, row layout and drop target (filelist/Form1_FileList.cpp).
    void setUpFileList();
    /// Appends every file of the folders (each ending in a separator) whose name matches the
    /// wildcard pattern, names beginning with "~" left out; the window handles events meanwhile.
    /// Returns how many files and folders were left out because no path can name them.
    int appendFolderFiles(const QStringList& folders, const QString& pattern, const QString& base,
                          GuardedHandler& handler);
    /// Says in one box how many files and folders a walk left out for their names; nothing
    /// when none was.
    void reportUnnamable(int count);

    AppServices& m_services;
    // Shared pointers, so that this header and its destructor need neither class in full.
    std::shared_ptr<Form2> m_form2;
    std::unique_ptr<Splash> m_splash;
    /// The colour list's last entry, a palette from a file; owned by the list.
    PaletteEntry* m_paletteEntry = nullptr;
    PointerSetting m_pointer{this};
    bool m_runBusy = false;
    std::unique_ptr<DialogErrorReporter> m_runReporter;
    std::shared_ptr<Conversion::ReductionRun> m_run;
    QElapsedTimer m_progressShown;
    bool m_progressPending = false;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    QShortcut* m_stopKey = nullptr;
    /// 0: the run's own time-out.
    std::chrono::milliseconds m_converterTimeout{0};
    // Folder searches under way; they nest while a search lets the window handle events.
    int m_walksInProgress = 0;
    int m_dropsInProgress = 0;
    bool m_ending = false;
};
