// Form2's output folder and "Save Results": each reduced scratch file of the run's table copied to
// the output folder as NAME-reduced.EXT; files a stop left unconverted are passed over.
#include "results/Form2.h"

#include "conversion/RunTable.h"
#include "results/OutputName.h"
#include "results/ReducedCopySaver.h"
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
    handler.step(110, [&] {
        entryCount = run.size();
        sources = run.sources();
    });
    Results::ReducedCopySaver saver(sources);
    for (int i = 0; i < entryCount; ++i) {
        const Conversion::RunRecord& entry = run.at(i);
        if (entry.state == Conversion::FileState::Stopped) {
            // The user stopped the run before this file was done: nothing to save, nothing wrong.
            continue;
        }
        QString fileName;
        handler.step(114, [&] { fileName = Main::FileNameFromPath(entry.source); });
        QString name;
        handler.step(128, [&] { name = Results::outputName(fileName); });
        QString destination;
        handler.step(129, [&] { destination = Main::JoinPath(outputFolder, name); });
        handler.step(130, [&] {
            if (name.isEmpty() || destination.isEmpty()) {
                throw Failure(QStringLiteral("No output name for %1.").arg(fileName));
            }
            saver.save(entry.scratchPath, entry.scratchFile.value_or(Conversion::ScratchFile{}),
                       destination, entry.source);
        });
        handler.step(132, [] {});
    }
    handler.step(134, [&] {
        saver.finish();
        m_services.dialogs.messageBox(this, tr("Done."), Constants::kAppTitle, Dialogs::Icon::None,
                                      Dialogs::Buttons::Ok);
    });
}
