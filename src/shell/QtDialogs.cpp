// The real dialogs.
#include "shell/QtDialogs.h"

#include "shell/DisplayText.h"
#include "shell/OptionsWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

Dialogs::Answer QtDialogs::messageBox(QWidget* owner, const QString& text, const QString& title,
                                      Icon icon, Buttons buttons) {
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    WithDisplayedLineBreaks(text), QMessageBox::NoButton, owner);
    // Paths and failure descriptions are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    if (buttons == Buttons::YesNo) {
        return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    return Answer::Ok;
}

QString QtDialogs::inputBox(QWidget* owner, const QString& prompt, const QString& title,
                            const QString& proposed) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, WithDisplayedLineBreaks(prompt),
                                               QLineEdit::Normal, proposed, &ok);
    return ok ? text : QString();
}

QStringList QtDialogs::openFiles(QWidget* owner, const QString& title, const QString& filter) {
    // Desktop file choosers on Linux match "*.pcx" with its letter case and would hide LOGO.PCX;
    // Qt's own dialog ignores the case, as the platform this tool came from did.
    QFileDialog::Options options;
#ifndef Q_OS_WIN
    options |= QFileDialog::DontUseNativeDialog;
#endif
    QStringList paths =
        QFileDialog::getOpenFileNames(owner, title, QString(), filter, nullptr, options);
    for (QString& path : paths) {
        path = QDir::toNativeSeparators(path);
    }
    return paths;
}

QString QtDialogs::openFile(QWidget* owner, const QString& title, const QString& filter,
                            const QString& folder) {
    // Qt's own dialog, for the letter case of the extensions, as above.
    QFileDialog::Options options;
#ifndef Q_OS_WIN
    options |= QFileDialog::DontUseNativeDialog;
#endif
    return QDir::toNativeSeparators(
        QFileDialog::getOpenFileName(owner, title, folder, filter, nullptr, options));
}

QString QtDialogs::browseForFolder(QWidget* owner, const QString& prompt) {
    return QDir::toNativeSeparators(QFileDialog::getExistingDirectory(owner, prompt));
}

void QtDialogs::openAddress(const QString& address) {
    const QUrl url =
        address.contains(QStringLiteral("://")) ? QUrl(address) : QUrl::fromLocalFile(address);
    QDesktopServices::openUrl(url);
}

bool QtDialogs::showOptions(OptionsWindow& window) {
    return window.exec() == QDialog::Accepted;
}
