// Leaving Form2: "< Back" to the main window, or closing it, which ends the program. Both delete
// the last run's scratch files first.
#include "results/Form2.h"

#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/DialogErrorReporter.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"

#include <QCloseEvent>
#include <QCoreApplication>

void Form2::deleteScratchFiles() {
    // The paths come from mColFiles; each is deleted only when IsPlainFile accepts it.
    for (const QString& scratch : mColFiles()) {
        if (Main::IsPlainFile(scratch)) {
            Main::DeleteFileQuietly(scratch);
        }
    }
}

// This does the same deletion as deleteScratchFiles, but each action runs as its own numbered step
// of handler, which reports through the window's dialogs.
void Form2::PushButton8_Click() {
    DialogErrorReporter reporter(m_services.dialogs, this);
    GuardedHandler handler(&reporter, Constants::location(QStringLiteral("Form2"),
                                                          QStringLiteral("PushButton8_Click")));
    QStringList scratchFiles;
    handler.step(100, [&] { scratchFiles = mColFiles(); });
    for (const QString& scratch : std::as_const(scratchFiles)) {
        bool present = false;
        handler.step(102, [&] { present = Main::IsPlainFile(scratch); });
        if (present) {
            handler.step(104, [&] { Main::DeleteFileQuietly(scratch); });
        }
        handler.step(106, [] {});
    }
    handler.step(108, [] { Main::ProcessEvents(); });
    handler.step(110, [] { Main::ProcessEvents(); });
    // The main window is asked back before this one hides.
    handler.step(112, [&] { emit backRequested(); });
    handler.step(114, [&] { hide(); });
}

void Form2::Form_QueryUnload() {
    deleteScratchFiles();
    Main::ProcessEvents();
    Main::ProcessEvents();
}

void Form2::Form_Unload() {
    QCoreApplication::exit(0);
}

// Closing deletes the scratch files, accepts the close and then ends the whole application with
// code 0.
void Form2::closeEvent(QCloseEvent* event) {
    Form_QueryUnload();
    event->accept();
    Form_Unload();
}
