// Dialogs for tests.
#include "ScriptedDialogs.h"

#include <QCoreApplication>

// Every call is recorded in shown before it is answered, so a test can see a dialog even when its
// queue is empty. With no queued answer, a Yes/No box gives No and any other box gives Ok.
Dialogs::Answer ScriptedDialogs::messageBox(QWidget*, const QString& text, const QString& title,
                                            Icon icon, Buttons buttons) {
    shown.append({QStringLiteral("message"), text, title, icon, buttons, {}});
    if (!answers.isEmpty()) {
        return answers.dequeue();
    }
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

QString ScriptedDialogs::inputBox(QWidget*, const QString& prompt, const QString& title,
                                  const QString& proposed) {
    shown.append({QStringLiteral("input"), prompt, title, Icon::None, Buttons::Ok, proposed});
    // An empty queue returns an empty QString, which callers take as a cancelled box.
    return inputs.isEmpty() ? QString() : inputs.dequeue();
}

QStringList ScriptedDialogs::openFiles(QWidget*, const QString& title, const QString& filter) {
    // The filter goes in the text field, as it also does in openFile.
    shown.append({QStringLiteral("openFiles"), filter, title, Icon::None, Buttons::Ok, {}});
    return fileSelections.isEmpty() ? QStringList() : fileSelections.dequeue();
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString& filter,
                                  const QString& folder) {
    shown.append({QStringLiteral("openFile"), filter, title, Icon::None, Buttons::Ok, folder});
    // A real dialog runs the window's events while it is open: timers fire under it.
    QCoreApplication::processEvents();
    // An empty queue gives an empty path, the same as a cancelled dialog.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::browseForFolder(QWidget*, const QString& prompt) {
    shown.append({QStringLiteral("browse"), prompt, {}, Icon::None, Buttons::Ok, {}});
    return folders.isEmpty() ? QString() : folders.dequeue();
}

void ScriptedDialogs::openAddress(const QString& address) {
    shown.append({QStringLiteral("open"), address, {}, Icon::None, Buttons::Ok, {}});
}

bool ScriptedDialogs::showOptions(OptionsWindow& window) {
    shown.append({QStringLiteral("options"), {}, {}, Icon::None, Buttons::Ok, {}});
    // An empty queue gives false without calling anything. Otherwise the queued function works the
    // window, and its result is returned.
    return !optionAnswers.isEmpty() && optionAnswers.dequeue()(window);
}

// Keeps only the entries of kind "message", in the order they were shown, and leaves out input and
// file prompts.
QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& s : shown) {
        if (s.kind == QLatin1String("message")) {
            texts.append(s.text);
        }
    }
    return texts;
}
