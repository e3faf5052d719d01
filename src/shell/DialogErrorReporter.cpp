// The "Application Error" box.
#include "shell/DialogErrorReporter.h"

#include "shell/Dialogs.h"

// Always a warning with a single OK button, owned by the widget given at construction.
void DialogErrorReporter::showApplicationError(const QString& message) {
    m_dialogs.messageBox(m_owner, message, QStringLiteral("Application Error"),
                         Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
}
