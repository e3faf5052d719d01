// The main window's start-up, colour choice, keys and what screen readers get.
#include "shell/Form1.h"
#include "TestServices.h"
#include "results/Form2.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
QString storedChoice(const TestServices& t) {
    return Settings(t.settingsFile()).ReadSetting(QStringLiteral("Combo1"), QString());
}
} // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void firstStartStoresZeroAndShows256() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("256 colors"));
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("0"));
        QVERIFY(!form.Check1->isChecked());
    }

    void storedChoicesAreRestoredAndChangingStoresAtOnce_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedDither");
        QTest::addColumn<bool>("dither");
        QTest::newRow("4 is 16 colors") << "4"
                                        << "16 colors"
                                        << "0" << false;
        QTest::newRow("6 is 4 colors") << "6"
                                       << "4 colors"
                                       << "1" << true;
        QTest::newRow("7 is black and white") << "7"
                                              << "2 colors (black and white)"
                                              << "1" << true;
        QTest::newRow("8 is out of range") << "8"
                                           << "256 colors"
                                           << "2" << false;
        QTest::newRow("-1 is out of range") << "-1"
                                            << "256 colors"
                                            << "" << false;
        QTest::newRow("text") << "abc"
                              << "256 colors"
                              << "yes" << false;
        QTest::newRow("fraction") << "2.5"
                                  << "256 colors"
                                  << "1.0" << false;
    }
    void storedChoicesAreRestoredAndChangingStoresAtOnce() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, storedDither);
        QFETCH(bool, dither);
        TestServices t;
        t.settings->WriteSetting(QStringLiteral("Combo1"), stored);
        t.settings->WriteSetting(QStringLiteral("Dither"), storedDither);
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(form.Combo1->currentText(), shown);
        QCOMPARE(form.Check1->isChecked(), dither);
        form.Combo1->setCurrentIndex(5);
        form.Check1->click();
        const Settings reopened(t.settingsFile());
        QCOMPARE(reopened.ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("5"));
        QCOMPARE(reopened.ReadSetting(QStringLiteral("Dither"), QString()),
                 dither ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // A screen reader reads the choices and changes them the ways their interfaces offer; every
    // change is stored as a pick with the mouse is. Also run alone, as a process's first window
    // (CMakeLists.txt): Qt keeps the first interface made for a control, so an interface for
    // drop-down lists that comes too late shows only there.
    void screenReadersReadAndChangeTheChoices() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(form.Combo1);
        QVERIFY(choice != nullptr);
        QCOMPARE(choice->role(), QAccessible::ComboBox);
        QCOMPARE(choice->text(QAccessible::Value), QStringLiteral("256 colors"));
        QCOMPARE(choice->relations(QAccessible::Label).value(0).first->text(QAccessible::Name),
                 QStringLiteral("Colors"));
        choice->setText(QAccessible::Value, QStringLiteral("16 colors"));
        QCOMPARE(form.Combo1->currentIndex(), 4);
        QCOMPARE(storedChoice(t), QStringLiteral("4"));
        choice->setText(QAccessible::Value, QStringLiteral("17 colors")); // no such entry
        QCOMPARE(form.Combo1->currentIndex(), 4);
        QVERIFY(choice->valueInterface() != nullptr);
        choice->valueInterface()->setCurrentValue(7);
        QCOMPARE(choice->text(QAccessible::Value), QStringLiteral("2 colors (black and white)"));
        QCOMPARE(storedChoice(t), QStringLiteral("7"));
        choice->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(form.Combo1->currentIndex(), 7); // already the last entry
        choice->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(storedChoice(t), QStringLiteral("6"));
        QCOMPARE(choice->childCount(), 1);
        QCOMPARE(choice->child(0)->object(), form.Combo1->view());

        QAccessibleInterface* dither = QAccessible::queryAccessibleInterface(form.Check1);
        QCOMPARE(dither->text(QAccessible::Name), QStringLiteral("Dither"));
        dither->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(dither->state().checked);
        QCOMPARE(Settings(t.settingsFile()).ReadSetting(QStringLiteral("Dither"), QString()),
                 QStringLiteral("1"));

        QCOMPARE(
            QAccessible::queryAccessibleInterface(form.form2().ListView1)->text(QAccessible::Name),
            QStringLiteral("Results"));
    }

    void enterPressesTheFocusedButtonAndCtrlQCloses() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.PushButton5->setFocus();
        QTest::keyClick(form.PushButton5, Qt::Key_Return);
        QTest::keyClick(form.PushButton5, Qt::Key_Enter);
        QCOMPARE(t.dialogs.messages().size(), 2); // the help message, twice
        QTest::keyClick(form.ListView1, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(form.IsEnding());
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
