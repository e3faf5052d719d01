// Placement, colours and icon shared by the main, results and splash windows.
#include "shell/WindowSetup.h"

#include <QFont>
#include <QPushButton>

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

void CenterOnScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    // The frame is only known once the window manager has framed the window; before that the
    // frame geometry is the client geometry, which is the best guess there is.
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + (area.width() - outer.width()) / 2,
                area.y() + (area.height() - outer.height()) / 2);
}

QColor SystemButtonFaceColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

void SetBackgroundColor(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    // The desktop's own text colour belongs to its own window colour: on the button face it
    // takes the button text, on a designed colour black or white, whichever stands out.
    const QPalette desktop = QGuiApplication::palette();
    QColor text = colour.lightnessF() >= 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    if (colour == desktop.color(QPalette::Active, QPalette::Button)) {
        text = desktop.color(QPalette::Active, QPalette::ButtonText);
    }
    palette.setColor(QPalette::WindowText, text);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

void FitColumnCaptions(QHeaderView& header) {
    int taken = 0;
    for (int i = 1; i < header.count(); ++i) {
        const int needed = header.sectionSizeHint(i);
        if (needed > header.sectionSize(i)) {
            taken += needed - header.sectionSize(i);
            header.resizeSection(i, needed);
        }
    }
    if (header.count() > 0) {
        header.resizeSection(0, std::max(header.sectionSizeHint(0), header.sectionSize(0) - taken));
    }
}

void CloseOnQuitKey(QWidget& window) {
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    quit->setContext(Qt::WindowShortcut);
    QObject::connect(quit, &QShortcut::activated, &window, &QWidget::close);
}

void SetSystemColors(QWidget& window) {
    const QColor face = SystemButtonFaceColor();
    SetBackgroundColor(window, face);
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Windows parented to this one (dialogs, the results window) are not its controls.
        if (control->window() != &window) {
            continue;
        }
        if (qobject_cast<QRadioButton*>(control) != nullptr ||
            qobject_cast<QCheckBox*>(control) != nullptr ||
            qobject_cast<QGroupBox*>(control) != nullptr ||
            qobject_cast<QLabel*>(control) != nullptr) {
            SetBackgroundColor(*control, face);
        }
    }
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/vantorel/icons/vantorel-%1.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

QPushButton* MakePushButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    button->setFont(font);
    button->setAutoDefault(true);
    return button;
}
