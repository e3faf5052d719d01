// Form1's "Start Reducing": takes the list and the choices, starts the run (ReductionRun) and
// shows its count; the results window shows its records. The window only starts, stops and shows.
#include "conversion/ConverterCommand.h"
#include "conversion/CoreShare.h"
#include "conversion/DitherChoice.h"
#include "conversion/PrinterOptions.h"
#include "conversion/ReductionRun.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/DialogErrorReporter.h"
#include "shell/Dialogs.h"
#include "shell/Form1.h"
#include "shell/PaletteEntry.h"
#include "shell/Settings.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <cmath>

namespace {

QString runLocation() {
    return Constants::location(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click"));
}

} // namespace

void Form1::LoadColourList() {
    for (const Conversion::ColourListEntry& entry : Conversion::kColourList) {
        Combo1->addItem(tr(entry.caption));
    }
}

void Form1::LoadDitherList() {
    for (const char* caption : Conversion::kDitherList) {
        Combo2->addItem(tr(caption));
    }
}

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
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, runLocation());

    bool hasEntries = true;
    handler.step(100, [&] { hasEntries = EntryCount() >= 1; });
    if (!hasEntries) {
        handler.step(162, [&] {
            m_services.dialogs.messageBox(this, tr("No files added."), Constants::kAppTitle,
                                          Dialogs::Icon::None, Dialogs::Buttons::Ok);
        });
        return;
    }

    if (m_services.temporaryFolder.isEmpty()) {
        // Copies never go loose into a shared folder: without a private one nothing runs.
        m_services.dialogs.messageBox(
            this,
            tr("No private folder for scratch files could be made (%1), so nothing was reduced.")
                .arg(m_services.scratchProblem),
            Constants::kAppTitle, Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        return;
    }

    if (!m_runReporter) {
        m_runReporter = std::make_unique<DialogErrorReporter>(m_services.dialogs, this);
    }
    const auto run = std::make_shared<Conversion::ReductionRun>(m_services.random,
                                                                m_runReporter.get(), runLocation());
    m_run = run;
    m_runBusy = true;
    m_progressShown.invalidate();
    connect(run.get(), &Conversion::ReductionRun::progressed, this,
            [this](int done, int total) { showProgress(done, total); });
    connect(run.get(), &Conversion::ReductionRun::ended, this, [this] { endRun(); });
    handler.step(102, [&] { ClearResults(); });
    handler.step(104, [&] { ShowRunInResults(*run); });
    Conversion::RunSettings settings;
    handler.step(106, [&] {
        settings.converter = Conversion::converterPath(m_services.applicationFolder);
        settings.scratchFolder = m_services.temporaryFolder;
        settings.choice = Conversion::choiceForIndex(Combo1->currentIndex());
        Conversion::applyDithering(settings.choice,
                                   static_cast<Conversion::Dithering>(Combo2->currentIndex()));
        Conversion::applyPrinterOptions(settings.choice,
                                        Conversion::readPrinterOptions(m_services.settings));
        if (Combo1->currentIndex() == PaletteEntry::kIndex) {
            settings.choice.palette = Conversion::readGivenPalette(m_services.settings);
        }
        settings.atOnce = Conversion::filesAtOnce(
            m_services.settings.ReadSetting(Conversion::kFilesAtOnceKey, QString()),
            m_services.cores);
        settings.cores = m_services.cores;
        if (m_converterTimeout.count() > 0) {
            settings.timeout = m_converterTimeout;
        }
    });
    QStringList sources;
    QStringList bases;
    sources.reserve(EntryCount());
    bases.reserve(EntryCount());
    for (int i = 1; i <= EntryCount(); ++i) {
        sources.append(EntryText(i));
        bases.append(EntryBase(i));
    }

    PushButton2->setText(tr("Stop Reducing"));
    m_stopKey->setEnabled(true);
    handler.step(110, [&] { SetMousePointer(PointerSetting::kBusy); });
    run->start(sources, settings, bases);
}

void Form1::StopReducing() {
    if (m_runBusy && m_run) {
        m_run->stop();
    }
}

void Form1::showProgress(int done, int total) {
    // One repaint and one screen-reader event per file would cost a long run of small files a
    // good share of its time; a few a second read the same.
    constexpr qint64 kGatheringMs = 200;
    m_progressDone = done;
    m_progressTotal = total;
    const qint64 since = m_progressShown.isValid() ? m_progressShown.elapsed() : kGatheringMs;
    if (done >= total || since >= kGatheringMs) {
        drawProgress();
    } else if (!m_progressPending) {
        m_progressPending = true;
        QTimer::singleShot(kGatheringMs - since, this, [this] {
            m_progressPending = false;
            drawProgress();
        });
    }
}

void Form1::drawProgress() {
    if (!m_runBusy) {
        return; // the run ended meanwhile, and the bar is back at rest
    }
    m_progressShown.start();
    const int done = m_progressDone;
    const int total = m_progressTotal;
    const QString count = tr("%L1 of %L2 files").arg(done).arg(total);
    ProgressBar1->setFormat(count);
    // A screen reader reads the bar's value as a percentage only; the count itself reaches it here.
    ProgressBar1->setAccessibleDescription(count);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setValue(
        total > 0 ? static_cast<int>(std::lround(100.0 * static_cast<double>(done) / total)) : 0);
}

void Form1::endRun() {
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, runLocation());
    m_runBusy = false;
    m_stopKey->setEnabled(false);
    PushButton2->setText(tr("Start Reducing"));
    handler.step(154, [&] { SetMousePointer(PointerSetting::kDefault); });
    handler.step(156, [&] {
        ProgressBar1->setTextVisible(false);
        ProgressBar1->setAccessibleDescription(QString());
        ProgressBar1->setValue(0);
    });
    handler.step(158, [&] { ShowResults(); });
    handler.step(160, [&] { hide(); });
    emit runEnded();
}

void Form1::abandonRun() {
    if (!m_runBusy || !m_run) {
        return;
    }
    m_runBusy = false;
    m_run->abandon();
    emit runEnded();
}
