// The real dialogs: Qt message boxes, input box, file and folder dialogs, desktop services.
#pragma once

#include "shell/Dialogs.h"

// Implements the Dialogs interface with Qt: message boxes show their text as plain text, with Yes
// as the default of a Yes/No box; a cancelled input box gives empty text; chosen paths come back
// with native separators; showOptions runs the options window modally and reports whether it was
// accepted.
class QtDialogs final : public Dialogs {
public:
    Answer messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                      Buttons buttons) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& proposed) override;
    QStringList openFiles(QWidget* owner, const QString& title, const QString& filter) override;
    QString openFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& folder) override;
    QString browseForFolder(QWidget* owner, const QString& prompt) override;
    void openAddress(const QString& address) override;
    bool showOptions(OptionsWindow& window) override;
};
