// The main window's load step: skin, look, home-page draw, hand pointer, splash and their order.
#include "TestServices.h"
#include "shell/Constants.h"
#include "shell/Form1.h"
#include "shell/SkinFramework.h"
#include "shell/WindowSetup.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {
using Call = SkinFramework::Call;
using Kind = SkinFramework::CallKind;

// Reads the palette's Window role, the colour the window and its frame are filled with.
QColor background(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

void moveOver(QWidget* widget) {
    // Sends a synthetic move at (2, 2) straight to the widget. sendEvent delivers it at once, so
    // the pointer handling has run before the next check of MousePointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Counts the "open" requests whose text is the home page, as recorded by the scripted dialogs.
int homePageOpenings(const ScriptedDialogs& dialogs) {
    int count = 0;
    for (const ScriptedDialogs::Shown& shown : dialogs.shown) {
        if (shown.kind == QLatin1String("open") && shown.text == Constants::kHomePage) {
            ++count;
        }
    }
    return count;
}

bool writeFile(const QString& path, const QByteArray& content) {
    // Makes the parent folders first. The result is true only when every byte was written.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
} // namespace

class Form1LoadTest : public QObject {
    Q_OBJECT

private slots:
    // A folder at the skin's path must count as missing, the same as having no entry at all.
    void withoutASkinFileTheWindowStaysWhiteAndUncalled_data() {
        QTest::addColumn<bool>("skinIsAFolder");
        QTest::newRow("no file") << false;
        QTest::newRow("a folder of that name") << true;
    }
    void withoutASkinFileTheWindowStaysWhiteAndUncalled() {
        QFETCH(bool, skinIsAFolder);
        TestServices t;
        if (skinIsAFolder) {
            QVERIFY(QDir(t.appFolder()).mkpath(QStringLiteral("x/o.cjs")));
        }
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(background(&form), QColor(Qt::white));
        QCOMPARE(background(form.Frame1), QColor(Qt::white));
        // Without a skin nothing is called on the framework and no application style sheet is set.
        QVERIFY(form.SkinFramework1->calls().isEmpty());
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    void theShippedSkinColoursTheWindowAndRunsTheCallsInOrder() {
        TestServices t;
        QVERIFY2(t.copyShippedAsset(QStringLiteral("x/o.cjs")), "the build ships x/o.cjs");
        const QColor face = SystemButtonFaceColor();
        // Any Qt warning that mentions a style sheet, such as one it could not parse, fails the
        // test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        {
            Form1 form(*t.services);
            form.Form_Load();
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(background(&form), face);
            QCOMPARE(background(form.Frame1), face);
            // The framework's calls are compared as one list, so both their order and their number
            // matter.
            const QList<Call> expected{{2, Kind::Method},       {1, Kind::PropertyGet},
                                       {1, Kind::PropertyPut},  {5, Kind::PropertyPut},
                                       {10, Kind::PropertyPut}, {3, Kind::Method}};
            QCOMPARE(form.SkinFramework1->calls(), expected);
            QVERIFY(form.SkinFramework1->isLoaded());
            // While the window lives, the skin is set as the whole application's style sheet.
            QVERIFY(qApp->styleSheet().contains(QStringLiteral("QPushButton")));
        }
        // The application outlives the window: its skin goes with the window.
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    void skinOnlyShowsWhileEnabledAndOnTheWindowsItWasGiven() {
        TestServices t;
        const QString path = QDir(t.appFolder()).filePath(QStringLiteral("skin.qss"));
        QVERIFY(writeFile(path, "QPushButton { color: #123456; }"));
        QWidget first;
        QWidget second;
        {
            SkinFramework skin;
            QVERIFY(skin.LoadSkin(path, QString()));
            // A non-empty skin name is refused, and the refusal does not stop a later load of the
            // same file.
            QVERIFY(!skin.LoadSkin(path, QStringLiteral("Blue")));
            QVERIFY(skin.LoadSkin(path, QString()));
            // ApplyWindow only records the window. The style sheet reaches it once the skin is
            // enabled, and then only on windows given this way, never on the application.
            skin.ApplyWindow(&first);
            QVERIFY(first.styleSheet().isEmpty());
            skin.SetEnabled(true);
            QVERIFY(first.styleSheet().contains(QStringLiteral("#123456")));
            QVERIFY(second.styleSheet().isEmpty());
            QVERIFY(qApp->styleSheet().isEmpty());
            skin.SetEnabled(false);
            QVERIFY(first.styleSheet().isEmpty());
            // A failed load also drops the skin that was loaded before it.
            QVERIFY(!skin.LoadSkin(path + QStringLiteral(".missing"), QString()));
            QVERIFY(!skin.isLoaded());
        }
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    void homePageOpensOnlyForTheDrawSeven_data() {
        // The draw is a fraction below 1. As the row names show, 0.0 counts as 1 and 0.9999 as
        // 100, one number for each hundredth, so 0.06 up to 0.0699 is 7 and only that opens the
        // page.
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("openings");
        QTest::newRow("0 is 1") << 0.0 << 0;
        QTest::newRow("just below 7") << 0.0599 << 0;
        QTest::newRow("lowest 7") << 0.06 << 1;
        QTest::newRow("highest 7") << 0.0699 << 1;
        QTest::newRow("8") << 0.07 << 0;
        QTest::newRow("100") << 0.9999 << 0;
    }
    void homePageOpensOnlyForTheDrawSeven() {
        QFETCH(double, draw);
        QFETCH(int, openings);
        TestServices t;
        // The scripted random source hands out the queued value as the load's draw.
        t.random.draws.enqueue(draw);
        Form1 form(*t.services);
        form.Form_Load();
        // A build without the draw (as packages are made) never opens the page.
        QCOMPARE(homePageOpenings(t.dialogs), Constants::kHomePageDraw ? openings : 0);
    }

    void windowLook() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(form.windowTitle(), QStringLiteral("Vantorel"));
        QVERIFY(!form.windowIcon().isNull());
        QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes keep the window from being resized, in line with the
        // missing maximise button.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QVERIFY(form.font().bold());
        QCOMPARE(form.font().pointSizeF(), 9.0);
        QCOMPARE(form.ListView1->font().pointSizeF(), 9.0);
        for (const QPushButton* button :
             {form.PushButton1, form.PushButton2, form.PushButton3, form.PushButton4,
              form.PushButton5, form.PushButton6, form.PushButton7}) {
            QCOMPARE(button->font().family(), QStringLiteral("Arial"));
            QVERIFY(button->font().bold());
            QCOMPARE(button->font().pointSizeF(), 11.25);
        }
        QCOMPARE(form.ListView1->toolTip(),
                 QStringLiteral("Drag and drop files here. Double-click item to remove it. Move "
                                "bar to right and out of window to reveal full names."));
    }

    void everyControlIsNamedForScreenReaders() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QList<QWidget*> controls{form.PushButton1, form.PushButton2, form.PushButton3,
                                       form.PushButton4, form.PushButton5, form.PushButton6,
                                       form.PushButton7, form.ListView1,   form.Frame1,
                                       form.Combo1,      form.Combo2,      form.ProgressBar1};
        for (QWidget* control : controls) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible != nullptr);
            // Each control needs a non-empty accessible name. A failing check prints the control's
            // objectName.
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(control->objectName()));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(form.PushButton2)->text(QAccessible::Name),
                 QStringLiteral("Start Reducing"));
    }

    void hourglassSurvivesMouseMovesAndTheHandUsesTheShippedCursor() {
        TestServices t;
        QVERIFY2(t.copyShippedAsset(QStringLiteral("HAND-M.CUR")), "the build ships HAND-M.CUR");
        Form1 form(*t.services);
        form.Form_Load();

        // Over a push button the setting becomes 99, and the window shows the bitmap hand from
        // HAND-M.CUR with its hot spot at (8, 0).
        moveOver(form.PushButton3);
        QCOMPARE(form.MousePointer(), 99);
        QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(form.cursor().hotSpot(), QPoint(8, 0));
        // Moves over controls without pointer handling leave the setting as it was.
        moveOver(form.Combo1);
        moveOver(form.ProgressBar1);
        QCOMPARE(form.MousePointer(), 99);
        // The list's viewport, not the list itself, gets the moves, and it sets the pointer back
        // to 0.
        moveOver(form.ListView1->viewport());
        QCOMPARE(form.MousePointer(), 0);
        moveOver(form.PushButton5);
        moveOver(form.Frame1);
        // This check only follows both moves, so it holds whichever of the two leaves 0 in place.
        QCOMPARE(form.MousePointer(), 0);

        // Once the setting is 11, no move changes it, and the window keeps Qt's wait cursor.
        form.SetMousePointer(11);
        for (QWidget* over : {static_cast<QWidget*>(form.PushButton1), form.ListView1->viewport(),
                              static_cast<QWidget*>(form.Frame1), static_cast<QWidget*>(&form)}) {
            moveOver(over);
            QCOMPARE(form.MousePointer(), 11);
            QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        }
    }

    void theHotSpotComesFromTheCursorFile() {
        TestServices t;
        QVERIFY(t.copyShippedAsset(QStringLiteral("HAND-M.CUR")));
        QFile cursor(QDir(t.appFolder()).filePath(QStringLiteral("HAND-M.CUR")));
        QVERIFY(cursor.open(QIODevice::ReadWrite));
        // The four bytes written at offset 10 are two little-endian 16-bit numbers, 3 and 5, which
        // the test expects back as the hot spot's x and y.
        QVERIFY(cursor.seek(10));
        const char hotSpot[] = {3, 0, 5, 0};
        QCOMPARE(cursor.write(hotSpot, 4), qint64(4));
        cursor.close();
        Form1 form(*t.services);
        form.Form_Load();
        moveOver(form.PushButton1);
        QCOMPARE(form.cursor().hotSpot(), QPoint(3, 5));
    }

    void withoutTheCursorFileTheHandIsTheArrow() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        moveOver(form.PushButton1);
        // Without the file the setting still becomes 99, but the shape falls back to the arrow.
        QCOMPARE(form.MousePointer(), 99);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    }

    // The splash comes after the caption and the home-page draw, and before the lists are
    // filled; the main window stays hidden for its whole time, and a tick does not shorten it.
    void splashShowsForItsFullTimeBeforeTheListsAreFilled() {
        TestServices t;
        QVERIFY2(t.copyShippedAsset(QStringLiteral("Splash/vantorel-splash.png")),
                 "the build ships a splash picture");
        // 0.06 is draw 7, so the page opens once before the splash.
        t.random.draws.enqueue(0.06);
        Form1 form(*t.services);
        QWidget* splash = nullptr;
        bool seenDuringWait = false;
        bool stillUpAfterTick = false;
        // Form_Load keeps events flowing while the splash is up, so both timers fire inside it. At
        // 500 ms this one checks that the splash is visible while the form is hidden, the caption
        // is set, the page has opened once and Combo1 is still empty, then ticks Check1.
        QTimer::singleShot(500, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QLatin1String("Splash") && top->isVisible()) {
                    splash = top;
                }
            }
            seenDuringWait = splash != nullptr && !form.isVisible() &&
                             form.windowTitle() == QLatin1String("Vantorel") &&
                             homePageOpenings(t.dialogs) == 1 && form.Combo1->count() == 0;
            if (splash != nullptr) {
                splash->findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
            }
        });
        // At 2000 ms, well after the tick, the splash must still be showing.
        QTimer::singleShot(2000,
                           [&] { stillUpAfterTick = splash != nullptr && splash->isVisible(); });
        form.Form_Load();
        QVERIFY(seenDuringWait);
        QVERIFY(stillUpAfterTick);
        QVERIFY(!splash->isVisible());
        // After Form_Load returns, the splash is hidden and the lists are filled, with nine
        // entries in Combo1.
        QCOMPARE(form.Combo1->count(), 9);
        // The tick reaches the settings file as ShowAgain = 1, read back through a fresh Settings.
        QCOMPARE(Settings(t.settingsFile()).ReadSetting(QStringLiteral("ShowAgain"), QString()),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(Form1LoadTest)
#include "Form1LoadTest.moc"
