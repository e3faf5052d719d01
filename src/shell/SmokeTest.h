// The test-only start mode behind VANTOREL_SMOKE_TEST=1: the real program, which says when its
// main window is on the screen and what it lists, then closes it; it never opens a web page and
// never waits on a message box.
#pragma once

#include "shell/Dialogs.h"

#include <QStringList>
#include <functional>

class QWidget;

namespace SmokeTest {

[[nodiscard]] bool isRequested();

/// Real dialogs, except that addresses are written to the error output instead of opened.
class SmokeDialogs final : public Dialogs {
public:
    explicit SmokeDialogs(Dialogs& real) : m_real(real) {}
    /// Written to the error output instead of shown, so that nothing waits for an answer.
    Answer messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                      Buttons buttons) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& proposed) override {
        return m_real.inputBox(owner, prompt, title, proposed);
    }
    QStringList openFiles(QWidget* owner, const QString& title, const QString& filter) override {
        return m_real.openFiles(owner, title, filter);
    }
    QString openFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& folder) override {
        return m_real.openFile(owner, title, filter, folder);
    }
    QString browseForFolder(QWidget* owner, const QString& prompt) override {
        return m_real.browseForFolder(owner, prompt);
    }
    void openAddress(const QString& address) override;
    bool showOptions(OptionsWindow& window) override { return m_real.showOptions(window); }

private:
    Dialogs& m_real;
};

/// Once the window is exposed on the screen, reports it and what listed() returns on the error
/// output, and closes it.
void closeWhenShown(QWidget& window, std::function<QStringList()> listed);

} // namespace SmokeTest
