// The error box message and the reporting of a failed step.
#include "shell/GuardedHandler.h"

#include "shell/Constants.h"

QString BuildErrorMessage(const QString& description, const QString& location, int step) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           Constants::kSupportAddress;
}

void GuardedHandler::fail(const QString& description) {
    // The flag is set before reporting, so failedLastStep() reads true in the silent mode as well.
    m_lastFailed = true;
    // With no reporter the failure is only recorded and nothing is shown.
    if (m_reporter != nullptr) {
        m_reporter->showApplicationError(BuildErrorMessage(description, m_location, m_step));
    }
}
