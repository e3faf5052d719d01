// Every dialog the windows open goes through this interface: a Qt implementation for the real
// program, a scripted one for tests.
#pragma once

#include <QString>
#include <QStringList>

class OptionsWindow;
class QWidget;

class Dialogs {
public:
    enum class Icon { None, Warning };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~Dialogs() = default;

    /// A modal message box; title is the caption ("Vantorel" unless a handler names another).
    virtual Answer messageBox(QWidget* owner, const QString& text, const QString& title, Icon icon,
                              Buttons buttons) = 0;
    /// An input box with OK and Cancel; returns the text on OK and "" on Cancel.
    virtual QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                             const QString& proposed) = 0;
    /// The multi-select file-open dialog; returns the picked files' full paths in the order the
    /// dialog returns them, or an empty list on cancel.
    virtual QStringList openFiles(QWidget* owner, const QString& title, const QString& filter) = 0;
    /// The file-open dialog for one file, opened in folder ("" for the dialog's own choice);
    /// returns the picked file's full path, or "" on cancel.
    virtual QString openFile(QWidget* owner, const QString& title, const QString& filter,
                             const QString& folder) = 0;
    /// The folder browser; returns the chosen folder's path (no trailing separator unless a root)
    /// or "" on cancel.
    virtual QString browseForFolder(QWidget* owner, const QString& prompt) = 0;
    /// Hands an address (a web page or a local folder) to the desktop, without waiting.
    virtual void openAddress(const QString& address) = 0;
    /// Shows the Options window modally; true when it was closed with OK.
    virtual bool showOptions(OptionsWindow& window) = 0;
};
