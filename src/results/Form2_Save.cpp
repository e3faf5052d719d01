// Form2's output folder and "Save Results": each reduced scratch file of the run's table copied to
// the place the output plan gives it; files a stop left unconverted, and copies the Options skip,
// are passed over.
#include "results/Form2.h"

#include "conversion/RunTable.h"
#include "results/OutputFolders.h"
#include "results/OutputPlan.h"
#include "results/ReducedCopySaver.h"
#include "results/SaveCounts.h"
#include "results/SaveOptions.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/DialogErrorReporter.h"
#include "shell/Dialogs.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"
#include "shell/Settings.h"

#include <QFileInfo>
#include <QLineEdit>

void Form2::Text1_Change() {
    m_services.settings.WriteSetting(QStringLiteral("Output Folder"), Text1->text());
}

void Form2::PushButton7_Click() {
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form2"),
                                                          QStringLiteral("PushButton7_Click")));
    QString chosen;
    handler.step(100, [&] {
        chosen = m_services.dialogs.browseForFolder(this, tr("Please select folder:"));
    });
    bool cancelled = false;
    handler.step(102, [&] { cancelled = chosen.isEmpty(); });
    if (cancelled) {
        return;
    }
    bool endsInSeparator = false;
    handler.step(104, [&] { endsInSeparator = chosen.endsWith(Main::Separator()); });
    if (!endsInSeparator) {
        handler.step(106, [&] { Text1->setText(chosen + Main::Separator()); });
    } else {
        handler.step(108, [&] { Text1->setText(chosen); });
    }
}

void Form2::PushButton6_Click() {
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form2"),
                                                          QStringLiteral("PushButton6_Click")));
    const QString outputFolder = Text1->text();
    bool folderExists = false;
    handler.step(106, [&] { folderExists = QFileInfo(outputFolder).isDir(); });
    if (!folderExists) {
        handler.step(108, [&] {
            m_services.dialogs.messageBox(this, tr("Output folder not exists."),
                                          Constants::kAppTitle, Dialogs::Icon::Warning,
                                          Dialogs::Buttons::Ok);
        });
        return;
    }

    const Conversion::RunTable& run = *m_table;
    int entryCount = 0;
    QStringList sources;
    const Results::SaveOptions options = Results::readSaveOptions(m_services.settings);
    std::vector<Results::PlannedCopy> copies;
    handler.step(110, [&] {
        sources = run.sources();
        copies = Results::planSave(run, outputFolder, options);
        entryCount = static_cast<int>(copies.size());
    });
    Results::ReducedCopySaver saver(sources);
    Results::OutputFolders folders(outputFolder);
    Results::SaveCounts counts;
    for (int i = 0; i < entryCount; ++i) {
        const Conversion::RunRecord& entry = run.at(i);
        const Results::PlannedCopy& copy = copies.at(static_cast<std::size_t>(i));
        if (copy.fate != Results::PlannedCopy::Fate::Save) {
            // Stopped before the file was done, or not smaller and skipped by the Options:
            // nothing to save, nothing wrong.
            counts.skipped += copy.fate == Results::PlannedCopy::Fate::NotSmaller ? 1 : 0;
            continue;
        }
        QString fileName;
        handler.step(114, [&] { fileName = Main::FileNameFromPath(entry.source); });
        QString name;
        handler.step(128, [&] { name = Main::FileNameFromPath(copy.destination); });
        handler.step(130, [&] {
            if (name.isEmpty()) {
                throw Failure(QStringLiteral("No output name for %1.").arg(fileName));
            }
            folders.make(copy);
            saver.save(entry.scratchPath, entry.scratchFile.value_or(Conversion::ScratchFile{}),
                       copy.destination, entry.source, options.keepTimes);
            ++counts.written;
            counts.numbered += copy.numbered ? 1 : 0;
        });
        handler.step(132, [] {});
    }
    Dialogs::Answer open = Dialogs::Answer::No;
    handler.step(134, [&] {
        saver.finish();
        open = m_services.dialogs.messageBox(this, Results::doneText(counts), Constants::kAppTitle,
                                             Dialogs::Icon::None, Dialogs::Buttons::YesNo);
    });
    if (open == Dialogs::Answer::Yes) {
        handler.step(136, [&] { m_services.dialogs.openAddress(outputFolder); });
    }
}
