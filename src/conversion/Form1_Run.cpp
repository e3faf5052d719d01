// Form1's "Start Reducing" run: every listed file through the converter into a scratch file,
// several converters at once, one record per entry in the run's table, then the results window.
// Files start in list order while a converter is free; each end is taken up as soon as the event
// loop hears of it, so the window's thread never waits.
#include "conversion/ConverterCommand.h"
#include "conversion/CoreShare.h"
#include "conversion/FailureReason.h"
#include "conversion/FileSize.h"
#include "conversion/ReductionRun.h"
#include "conversion/ScratchFileCheck.h"
#include "conversion/ScratchName.h"
#include "conversion/Shell32.h"
#include "results/Form2.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/Dialogs.h"
#include "shell/Form1.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <cmath>

using Conversion::FileState;

void Form1::PushButton2_Click() {
    if (IsRunBusy()) {
        StopReducing();
        return;
    }
    // A walk that is adding entries would go on adding them behind the run, and the list would no
    // longer match the results row for row.
    if (IsWalkBusy() || m_ending) {
        return;
    }
    m_run = std::make_shared<ReductionRun>(
        DialogErrorReporter(m_services.dialogs, this),
        Constants::location(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")),
        m_converterTimeout, [this](int record, qint32 result, const QByteArray& errorOutput) {
            fileEnded(record, result, errorOutput);
        });
    const std::shared_ptr<ReductionRun> keep = m_run;
    ReductionRun& run = *keep;
    GuardedHandler& handler = run.handler;

    bool hasEntries = true;
    handler.step(100, [&] { hasEntries = EntryCount() >= 1; });
    if (!hasEntries) {
        handler.step(162, [&] {
            m_services.dialogs.messageBox(this, tr("No files added."), Constants::kAppTitle,
                                          Dialogs::Icon::None, Dialogs::Buttons::Ok);
        });
        m_run.reset();
        return;
    }

    if (m_services.temporaryFolder.isEmpty()) {
        // Copies never go loose into a shared folder: without a private one nothing runs.
        m_services.dialogs.messageBox(
            this,
            tr("No private folder for scratch files could be made (%1), so nothing was reduced.")
                .arg(m_services.scratchProblem),
            Constants::kAppTitle, Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        m_run.reset();
        return;
    }

    m_runBusy = true;
    handler.step(102, [&] { form2().ListView1->clear(); });
    handler.step(104, [&] { form2().SetRunTable(run.table); });
    handler.step(106, [&] {
        run.converter = Conversion::converterPath(m_services.applicationFolder);
        run.choice = Conversion::choiceForIndex(Combo1->currentIndex());
        run.choice.dither = Check1->isChecked();
        run.atOnce = Conversion::filesAtOnce(
            m_services.settings.ReadSetting(Conversion::kFilesAtOnceKey, QString()),
            m_services.cores);
    });
    handler.step(108, [&] {
        QStringList sources;
        QStringList bases;
        sources.reserve(EntryCount());
        bases.reserve(EntryCount());
        for (int i = 1; i <= EntryCount(); ++i) {
            sources.append(EntryText(i));
            bases.append(EntryBase(i));
        }
        *run.table = Conversion::RunTable(sources, bases);
        // Converters at once times threads each stay within the cores.
        run.choice.converterThreads =
            Conversion::threadsEach(m_services.cores, run.atOnce, run.table->size());
    });

    PushButton2->setText(tr("Stop Reducing"));
    m_stopKey->setEnabled(true);
    showProgress();
    startNextFiles();
}

void Form1::StopReducing() {
    if (!m_runBusy || !m_run || m_run->stopping || m_run->ended) {
        return;
    }
    m_run->stopping = true;
    m_run->processes.stopAll();
    // The killed converters report their ends from the event loop; with none running the
    // run ends now.
    startNextFiles();
}

void Form1::startNextFiles() {
    // A step's error box lets events in, and with them other ends that come back here: the
    // state is read afresh on every pass.
    while (m_run && !m_run->ended && !m_run->stopping &&
           m_run->processes.running() < m_run->atOnce && m_run->next < m_run->table->size()) {
        startFile(m_run->next++);
    }
    if (m_run && !m_run->ended && m_run->processes.running() == 0 &&
        (m_run->stopping || m_run->next >= m_run->table->size())) {
        endRun();
    }
}

void Form1::startFile(int record) {
    const std::shared_ptr<ReductionRun> keep = m_run; // an error box lets a new run begin
    ReductionRun& run = *keep;
    GuardedHandler& handler = run.handler;
    Conversion::RunRecord& entry = run.table->at(record);

    handler.step(110, [&] { SetMousePointer(PointerSetting::kBusy); });
    QString source;
    handler.step(114, [&] { source = entry.source; });
    handler.step(116, [&] { form2().ShowRecord(record); });
    handler.step(118, [&] {
        entry.sizeBefore = FileSize::FileSizeOf(source);
        form2().ShowRecord(record);
    });
    QString scratch;
    handler.step(124, [&] {
        // Names held by earlier entries of this run count as taken: their converter may have
        // failed and left no file, and a shared path would hand this entry's result to the
        // earlier one when saving. The draws are bounded so that a random source gone bad
        // cannot hang the window.
        scratch = Conversion::freeScratchPath(m_services.temporaryFolder, source, m_services.random,
                                              run.table->takenScratchPaths());
        if (scratch.isEmpty()) {
            throw Failure(tr("No free scratch file name in %1.").arg(m_services.temporaryFolder));
        }
    });
    handler.step(140, [&] { run.table->setScratchPath(record, scratch); });
    QString commandLine;
    handler.step(142, [&] {
        commandLine = Conversion::converterCommandLine(run.converter, run.choice, scratch, source);
    });
    const bool started = handler.step(144, [&] {
        entry.state = FileState::Running;
        run.processes.start(record, commandLine);
    });
    if (!started) {
        // Every file that was begun must reach an end, or the run would wait for it for ever.
        QMetaObject::invokeMethod(
            this,
            [this, record] {
                fileEnded(record, Shell32::kStartFailureBase + Shell32::kFileNotFound, {});
            },
            Qt::QueuedConnection);
    }
}

void Form1::fileEnded(int record, qint32 result, const QByteArray& errorOutput) {
    if (!m_run || m_run->ended) {
        return;
    }
    const std::shared_ptr<ReductionRun> keep = m_run; // an error box lets a new run begin
    ReductionRun& run = *keep;
    GuardedHandler& handler = run.handler;
    Conversion::RunRecord& entry = run.table->at(record);

    const bool cutOff = result == Shell32::kTimedOut || result == Shell32::kStopped;
    bool reduced = true;
    handler.step(146, [&] {
        if (cutOff) {
            // A stopped converter's file, if any, may be cut short: it must not be saved.
            Conversion::removeStoppedConverterFiles(entry.scratchPath);
            reduced = false;
        } else {
            // Only the converter's own result counts: it said it wrote the file, and the file
            // is a plain one of this user. Whatever else lies at the name is never taken.
            entry.scratchFile =
                result == 0 ? Conversion::ownScratchFile(entry.scratchPath) : std::nullopt;
            reduced = entry.scratchFile.has_value();
        }
    });
    if (reduced) {
        handler.step(148, [&] {
            entry.sizeAfter = entry.scratchFile->size;
            entry.state = FileState::Reduced;
            form2().ShowRecord(record);
        });
    } else {
        handler.step(150, [&] {
            entry.state = result == Shell32::kStopped ? FileState::Stopped : FileState::Failed;
            // Kept with the record, so the user can see why without a second run.
            entry.failureReason =
                Conversion::failureReason(result, errorOutput, m_converterTimeout);
            form2().ShowRecord(record);
        });
    }
    ++run.finished;
    handler.step(112, [&] { showProgress(); });
    handler.step(152, [] {});
    startNextFiles();
}

void Form1::showProgress() {
    const int total = m_run->table->size();
    const int done = m_run->finished;
    ProgressBar1->setFormat(tr("%L1 of %L2 files").arg(done).arg(total));
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setValue(
        total > 0 ? static_cast<int>(std::lround(100.0 * static_cast<double>(done) / total)) : 0);
}

void Form1::endRun() {
    const std::shared_ptr<ReductionRun> keep = m_run; // an error box lets a new run begin
    ReductionRun& run = *keep;
    GuardedHandler& handler = run.handler;
    run.ended = true;
    // A stop leaves files whose turn never came: they get their rows all the same.
    for (int record = run.next; record < run.table->size(); ++record) {
        Conversion::RunRecord& entry = run.table->at(record);
        handler.step(116, [&] { form2().ShowRecord(record); });
        handler.step(118, [&] {
            entry.sizeBefore = FileSize::FileSizeOf(entry.source);
            entry.state = FileState::Stopped;
            entry.failureReason = Conversion::failureReason(Shell32::kStopped, {}, {});
            form2().ShowRecord(record);
        });
    }
    m_runBusy = false;
    m_stopKey->setEnabled(false);
    PushButton2->setText(tr("Start Reducing"));
    handler.step(154, [&] { SetMousePointer(PointerSetting::kDefault); });
    handler.step(156, [&] {
        ProgressBar1->setTextVisible(false);
        ProgressBar1->setValue(0);
    });
    handler.step(158, [&] { form2().show(); });
    handler.step(160, [&] { hide(); });
    emit runEnded();
}

void Form1::abandonRun() {
    if (!m_runBusy || !m_run) {
        return;
    }
    m_run->ended = true;
    m_runBusy = false;
    for (const int record : m_run->processes.abandonAll()) {
        Conversion::RunRecord& entry = m_run->table->at(record);
        Conversion::removeStoppedConverterFiles(entry.scratchPath);
        entry.state = FileState::Stopped;
    }
    emit runEnded();
}

Form2& Form1::form2() {
    if (!m_form2) {
        m_form2 = std::make_unique<Form2>(m_services, *this);
        m_form2->Form_Load();
    }
    return *m_form2;
}
