// Placement and system colours shared by every window.
#include "shell/WindowSetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

namespace {
QColor background(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}
} // namespace

class WindowSetupTest : public QObject {
    Q_OBJECT

private slots:
    // The odd width tests the integer division of (screen - window) / 2. frameGeometry includes
    // the window's frame, so it is the outer window that is centred, and the client size must stay
    // 301 by 200.
    void centresTheOuterWindowAndChangesNothingElse() {
        QWidget window;
        window.setFixedSize(301, 200);
        window.move(3, 4);
        CenterOnScreen(window);
        const QRect screen = window.screen()->geometry();
        const QRect outer = window.frameGeometry();
        QCOMPARE(outer.x(), screen.x() + (screen.width() - outer.width()) / 2);
        QCOMPARE(outer.y(), screen.y() + (screen.height() - outer.height()) / 2);
        QCOMPARE(window.size(), QSize(301, 200));
    }

    // Half of the excess is taken off, with no clamping. A window 100 wider and 50 taller starts
    // 50 left of and 25 above the screen's origin.
    void windowLargerThanTheScreenStartsLeftOfIt() {
        QWidget window;
        const QRect screen = window.screen()->geometry();
        window.resize(screen.width() + 100, screen.height() + 50);
        CenterOnScreen(window);
        QCOMPARE(window.frameGeometry().x(), screen.x() - 50);
        QCOMPARE(window.frameGeometry().y(), screen.y() - 25);
    }

    // Only the window itself, group boxes, check boxes (even nested in a frame), labels and radio
    // buttons get the button-face colour and autoFillBackground. Buttons and line edits keep their
    // colour.
    void systemColoursReachFramesLabelsAndBoxesOnly() {
        QWidget window;
        SetBackgroundColor(window, Qt::white);
        auto* frame = new QGroupBox(QStringLiteral("Frame"), &window);
        auto* checkInFrame = new QCheckBox(QStringLiteral("In frame"), frame);
        auto* label = new QLabel(QStringLiteral("Label"), &window);
        auto* option = new QRadioButton(QStringLiteral("Option"), &window);
        auto* button = new QPushButton(QStringLiteral("Button"), &window);
        auto* text = new QLineEdit(&window);
        SetBackgroundColor(*button, Qt::white);
        SetBackgroundColor(*text, Qt::white);
        // A window of its own parented here is not one of this window's controls.
        auto* dialog = new QWidget(&window, Qt::Dialog);
        auto* dialogLabel = new QLabel(QStringLiteral("Other window"), dialog);
        SetBackgroundColor(*dialogLabel, Qt::white);

        // Everything that is kept starts white, so a change to any of them would show.
        SetSystemColors(window);

        const QColor face = SystemButtonFaceColor();
        for (const QWidget* coloured :
             std::initializer_list<const QWidget*>{&window, frame, checkInFrame, label, option}) {
            QCOMPARE(background(coloured), face);
            QVERIFY(coloured->autoFillBackground());
        }
        for (const QWidget* kept :
             std::initializer_list<const QWidget*>{button, text, dialogLabel}) {
            QCOMPARE(background(kept), QColor(Qt::white));
        }
    }

    // QIcon::pixmap never scales up, so each exact size proves the icon holds an image at least
    // that large.
    void iconShipsEverySize() {
        const QIcon icon = ApplicationIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 48, 256}) {
            QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
        }
    }
};

QTEST_MAIN(WindowSetupTest)
#include "WindowSetupTest.moc"
