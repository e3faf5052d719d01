// Form2's output folder and "Save Results": the run's copies saved through RunSave into the folder
// in the box by the Options' save rules, each refused copy in its own error box; the "Done." box
// counts them and offers the folder.
#include "results/Form2.h"

#include "results/RunSave.h"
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
    // The setting is rewritten on every text change, keystrokes included, so the stored folder
    // always matches the box.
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
    // An empty choice is taken as a cancelled dialog, and the box is left as it was.
    handler.step(102, [&] { cancelled = chosen.isEmpty(); });
    if (cancelled) {
        return;
    }
    bool endsInSeparator = false;
    handler.step(104, [&] { endsInSeparator = chosen.endsWith(Main::Separator()); });
    // Exactly one separator ends up at the end: "C:\Out" becomes "C:\Out\", while "C:\Out\" stays
    // as it is.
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
    // The text is read once, so the check, the save and the folder offered afterwards all use the
    // same string.
    const QString outputFolder = Text1->text();
    bool folderExists = false;
    // isDir() is false both for a missing path and for a path that names a file.
    handler.step(106, [&] { folderExists = QFileInfo(outputFolder).isDir(); });
    if (!folderExists) {
        handler.step(108, [&] {
            m_services.dialogs.messageBox(this, tr("Output folder not exists."),
                                          Constants::kAppTitle, Dialogs::Icon::Warning,
                                          Dialogs::Buttons::Ok);
        });
        return;
    }

    // The save shares the run's table and gets the Options as they are read at this moment.
    Results::RunSave save(m_table, outputFolder, Results::readSaveOptions(m_services.settings));
    // The same box, at the same step, as when each copy was saved here.
    connect(&save, &Results::RunSave::copyEnded, this,
            [&handler](int, const QString&, const QString& failure) {
                if (!failure.isEmpty()) {
                    handler.step(130, [&] { throw Failure(failure); });
                }
            });
    QString unsaved;
    // The last failure is kept and thrown at step 134, so a failed save shows its error instead of
    // the "Done." box.
    connect(&save, &Results::RunSave::ended, this,
            [&unsaved](const QString& failure) { unsaved = failure; });
    save.saveAll();
    Dialogs::Answer open = Dialogs::Answer::No;
    handler.step(134, [&] {
        if (!unsaved.isEmpty()) {
            throw Failure(unsaved);
        }
        open = m_services.dialogs.messageBox(this, Results::doneText(save.counts()),
                                             Constants::kAppTitle, Dialogs::Icon::None,
                                             Dialogs::Buttons::YesNo);
    });
    // Only Yes opens the output folder; No, or a failed step 134, leaves open at No.
    if (open == Dialogs::Answer::Yes) {
        handler.step(136, [&] { m_services.dialogs.openAddress(outputFolder); });
    }
}
