// The test-only start mode behind VANTOREL_SMOKE_TEST=1: the real program, which says when its
// main window is on the screen and then closes it, and never opens a web page.
#pragma once

#include "shell/Dialogs.h"

class QWidget;

namespace SmokeTest {

[[nodiscard]] bool isRequested();

/// Real dialogs, except that addresses are written to the error output instead of opened.
class SmokeDialogs final : public Dialogs {
public:
    explicit SmokeDialogs(Dialogs& real) : m_real(real) {}
    Answer messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                      Buttons buttons) override {
        return m_real.messageBox(owner, text, title, icon, buttons);
    }
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& proposed) override {
        return m_real.inputBox(owner, prompt, title, proposed);
    }
    QStringList openFiles(QWidget* owner, const QString& title, const QString& filter) override {
        return m_real.openFiles(owner, title, filter);
    }
    QString browseForFolder(QWidget* owner, const QString& prompt) override {
        return m_real.browseForFolder(owner, prompt);
    }
    void openAddress(const QString& address) override;

private:
    Dialogs& m_real;
};

/// Once the window is exposed on the screen, reports it on the error output and closes it.
void closeWhenShown(QWidget& window);

} // namespace SmokeTest
