// Form1's "Start Reducing" run: every listed file through the converter into a scratch file, one
// results row and one mColFiles item per entry, then the results window.
#include "conversion/ConverterCommand.h"
#include "conversion/FailureReason.h"
#include "conversion/FileSize.h"
#include "conversion/ScratchName.h"
#include "conversion/Shell32.h"
#include "results/Form2.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/DialogErrorReporter.h"
#include "shell/Dialogs.h"
#include "shell/Form1.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QTreeWidget>
#include <cmath>

namespace {

/// Sets m_runBusy for the life of a run, whatever way the run ends.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

void Form1::PushButton2_Click() {
    // Events are processed while a converter runs, so this can be pressed again meanwhile; a
    // nested run would interleave its rows with this one's.
    // A walk that is adding entries would go on adding them behind the run, and the list would no
    // longer match the results row for row.
    if (m_runBusy || IsWalkBusy() || m_ending) {
        return;
    }
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form1"),
                                                          QStringLiteral("PushButton2_Click")));

    bool hasEntries = true;
    handler.step(100, [&] { hasEntries = EntryCount() >= 1; });
    if (!hasEntries) {
        handler.step(162, [&] {
            m_services.dialogs.messageBox(this, tr("No files added."), Constants::kAppTitle,
                                          Dialogs::Icon::None, Dialogs::Buttons::Ok);
        });
        return;
    }

    const BusyFlag busy(m_runBusy);
    handler.step(102, [&] { form2().ListView1->clear(); });
    handler.step(104, [&] { form2().mColFiles.clear(); });
    QString converter;
    handler.step(106, [&] { converter = Conversion::converterPath(m_services.applicationFolder); });
    int entryCount = 0;
    handler.step(108, [&] { entryCount = EntryCount(); });

    for (int i = 1; i <= entryCount; ++i) {
        handler.step(110, [&] { SetMousePointer(PointerSetting::kBusy); });
        handler.step(112, [&] {
            const int current = EntryCount();
            if (current > 0) {
                ProgressBar1->setValue(static_cast<int>(
                    std::lround(static_cast<double>(i) / static_cast<double>(current) * 100.0)));
            }
        });
        QString source;
        handler.step(114, [&] { source = EntryText(i); });
        QTreeWidgetItem* row = nullptr;
        handler.step(116, [&] {
            row = new QTreeWidgetItem(form2().ListView1);
            row->setText(0, Main::FileNameFromPath(source));
        });
        handler.step(118, [&] {
            if (row != nullptr) {
                row->setText(1, FileSize::FormatFileSize(FileSize::FileSizeOf(source)));
            }
        });

        QString scratch;
        handler.step(124, [&] {
            // Names held by earlier entries of this run count as taken: their converter may have
            // failed and left no file, and a shared path would hand this entry's result to the
            // earlier one when saving. The draws are bounded so that a random source gone bad
            // cannot hang the window.
            scratch = Conversion::freeScratchPath(m_services.temporaryFolder, source,
                                                  m_services.random, form2().mColFiles);
            if (scratch.isEmpty()) {
                throw Failure(
                    tr("No free scratch file name in %1.").arg(m_services.temporaryFolder));
            }
        });
        handler.step(140, [&] { form2().mColFiles.append(scratch); });
        QString commandLine;
        handler.step(142, [&] {
            const Conversion::ColourChoice choice{Conversion::colourCount(Combo1->currentText()),
                                                  Combo1->currentIndex() == kBlackAndWhiteEntry,
                                                  Check1->isChecked()};
            commandLine = Conversion::converterCommandLine(converter, choice, scratch, source);
        });
        qint32 result = 0;
        QByteArray errorOutput;
        handler.step(144, [&] {
            result = Shell32::RunAndWait(
                commandLine, 0, m_converterTimeout, [this] { return m_ending; }, &errorOutput);
        });
        if (m_ending) {
            // The main window was closed while the converter ran: the program is ending, and no
            // further step may show or change a window.
            return;
        }

        bool reduced = true;
        handler.step(146, [&] {
            if (result == Shell32::kTimedOut || result == Shell32::kStopped) {
                // A stopped converter's file, if any, may be cut short: it must not be saved.
                Conversion::removeStoppedConverterFiles(scratch);
                reduced = false;
            } else {
                reduced = Main::IsPlainFile(scratch);
            }
        });
        if (reduced) {
            handler.step(148, [&] {
                if (row != nullptr) {
                    row->setText(2, FileSize::FormatFileSize(FileSize::FileSizeOf(scratch)));
                }
            });
        } else {
            handler.step(150, [&] {
                if (row != nullptr) {
                    row->setText(2, tr("Fail to reduce"));
                    // Kept with the row, so the user can see why without a second run.
                    const QString reason =
                        Conversion::failureReason(result, errorOutput, m_converterTimeout);
                    row->setData(2, Form2::kFailureReasonRole, reason);
                    row->setToolTip(2, reason);
                }
            });
        }
        handler.step(152, [] {});
    }

    handler.step(154, [&] { SetMousePointer(PointerSetting::kDefault); });
    handler.step(156, [&] { ProgressBar1->setValue(0); });
    handler.step(158, [&] { form2().show(); });
    handler.step(160, [&] { hide(); });
}

Form2& Form1::form2() {
    if (!m_form2) {
        m_form2 = std::make_unique<Form2>(m_services, *this);
        m_form2->Form_Load();
    }
    return *m_form2;
}
