// Dialogs for tests: every answer is queued up front, every question is recorded.
#pragma once

#include "shell/Dialogs.h"

#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString kind; // "message", "input", "openFiles", "openFile", "browse", "open", "options"
        QString text; // the message, prompt, title or address
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString proposed;
    };

    // Answers, taken in order; when a queue is empty the dialog is cancelled (No for Yes/No).
    QQueue<Answer> answers;
    QQueue<QString> inputs;
    QQueue<QStringList> fileSelections;
    /// Answers of the one-file dialog; "" cancels it.
    QQueue<QString> fileAnswers;
    QQueue<QString> folders;
    /// Each works the Options window as a user would and says whether OK was pressed.
    QQueue<std::function<bool(OptionsWindow&)>> optionAnswers;

    QList<Shown> shown;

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

    /// The texts of the message boxes shown so far.
    [[nodiscard]] QStringList messages() const;
};
