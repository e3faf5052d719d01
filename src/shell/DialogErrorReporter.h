// Shows a failed step as the modal "Application Error" warning box.
#pragma once

#include "shell/GuardedHandler.h"

class Dialogs;
class QWidget;

class DialogErrorReporter final : public ErrorReporter {
public:
    DialogErrorReporter(Dialogs& dialogs, QWidget* owner) : m_dialogs(dialogs), m_owner(owner) {}
    void showApplicationError(const QString& message) override;

private:
    Dialogs& m_dialogs;
    QWidget* m_owner;
};
