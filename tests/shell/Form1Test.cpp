// The main window's start-up, colour choice, keys and what screen readers get.
#include "shell/Form1.h"
#include "TestServices.h"
#include "results/Form2.h"
#include "results/SaveOptions.h"
#include "shell/OptionsWindow.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Reads Combo1 through a new Settings on the file, so it checks what reached the file rather than
// what the running form holds.
QString storedChoice(const TestServices& t) {
    return Settings(t.settingsFile()).ReadSetting(QStringLiteral("Combo1"), QString());
}

// Returns the path when every byte was written and an empty string otherwise, so a failed write
// later shows up as an empty path.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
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
        // A first start stores index 0 at once, even though nothing was picked.
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("0"));
        QCOMPARE(form.Combo2->currentText(), QStringLiteral("None"));
    }

    // "Dither" held "1" for a ticked box before there were three choices: it reads as fine dots.
    void storedChoicesAreRestoredAndChangingStoresAtOnce_data() {
        // Combo1 is stored as the entry's index: 0 is 256 colors, 4 is 16 colors, 6 is 4 colors
        // and 7 is black and white. Numbers out of range, text and fractions all fall back to 0.
        // Dither is read on its own: 0 is None, 1 Fine dots and 2 Pattern, while any other text, 3
        // and 1.0 among it, gives None.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("storedDither");
        QTest::addColumn<QString>("dither");
        QTest::newRow("4 is 16 colors") << "4"
                                        << "16 colors"
                                        << "0"
                                        << "None";
        QTest::newRow("6 is 4 colors") << "6"
                                       << "4 colors"
                                       << "1"
                                       << "Fine dots";
        QTest::newRow("7 is black and white") << "7"
                                              << "2 colors (black and white)"
                                              << "1"
                                              << "Fine dots";
        QTest::newRow("8 is out of range") << "8"
                                           << "256 colors"
                                           << "2"
                                           << "Pattern";
        QTest::newRow("-1 is out of range") << "-1"
                                            << "256 colors"
                                            << ""
                                            << "None";
        QTest::newRow("text") << "abc"
                              << "256 colors"
                              << "yes"
                              << "None";
        QTest::newRow("fraction") << "2.5"
                                  << "256 colors"
                                  << "1.0"
                                  << "None";
        QTest::newRow("a fourth dithering") << "0"
                                            << "256 colors"
                                            << "3"
                                            << "None";
    }
    void storedChoicesAreRestoredAndChangingStoresAtOnce() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, storedDither);
        QFETCH(QString, dither);
        TestServices t;
        t.settings->WriteSetting(QStringLiteral("Combo1"), stored);
        t.settings->WriteSetting(QStringLiteral("Dither"), storedDither);
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(form.Combo1->currentText(), shown);
        QCOMPARE(form.Combo2->currentText(), dither);
        // Changing an entry stores it at once, with no separate save step, so index 5 is stored as
        // "5".
        form.Combo1->setCurrentIndex(5);
        // Stepping to the next dither entry, modulo 3, is always a change whatever was restored,
        // so a store really happens; from Pattern (2) it wraps to None (0).
        const int next = (form.Combo2->currentIndex() + 1) % 3;
        form.Combo2->setCurrentIndex(next);
        const Settings reopened(t.settingsFile());
        QCOMPARE(reopened.ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("5"));
        QCOMPARE(reopened.ReadSetting(QStringLiteral("Dither"), QString()), QString::number(next));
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
        // The value is the entry's text, and the label relation leads to the caption "Colors".
        QCOMPARE(choice->text(QAccessible::Value), QStringLiteral("256 colors"));
        QCOMPARE(choice->relations(QAccessible::Label).value(0).first->text(QAccessible::Name),
                 QStringLiteral("Colors"));
        // Setting the value to an entry's text picks that entry and stores its index. Text that
        // matches no entry leaves the pick as it was.
        choice->setText(QAccessible::Value, QStringLiteral("16 colors"));
        QCOMPARE(form.Combo1->currentIndex(), 4);
        QCOMPARE(storedChoice(t), QStringLiteral("4"));
        choice->setText(QAccessible::Value, QStringLiteral("17 colors")); // no such entry
        QCOMPARE(form.Combo1->currentIndex(), 4);
        QVERIFY(choice->valueInterface() != nullptr);
        // The value interface takes an index: 7 picks black and white and stores 7.
        choice->valueInterface()->setCurrentValue(7);
        QCOMPARE(choice->text(QAccessible::Value), QStringLiteral("2 colors (black and white)"));
        QCOMPARE(storedChoice(t), QStringLiteral("7"));
        // Increase at the last entry stays there; decrease then steps back to 6 and stores it.
        choice->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        QCOMPARE(form.Combo1->currentIndex(), 7); // already the last entry
        choice->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(storedChoice(t), QStringLiteral("6"));
        // The only child is the list's popup view.
        QCOMPARE(choice->childCount(), 1);
        QCOMPARE(choice->child(0)->object(), form.Combo1->view());

        QAccessibleInterface* dither = QAccessible::queryAccessibleInterface(form.Combo2);
        QCOMPARE(dither->role(), QAccessible::ComboBox);
        QCOMPARE(dither->relations(QAccessible::Label).value(0).first->text(QAccessible::Name),
                 QStringLiteral("Dither:"));
        // The dither list offers the same ways in: Pattern stores 2, and decrease then stores 1.
        dither->setText(QAccessible::Value, QStringLiteral("Pattern"));
        QCOMPARE(dither->text(QAccessible::Value), QStringLiteral("Pattern"));
        QCOMPARE(Settings(t.settingsFile()).ReadSetting(QStringLiteral("Dither"), QString()),
                 QStringLiteral("2"));
        dither->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(Settings(t.settingsFile()).ReadSetting(QStringLiteral("Dither"), QString()),
                 QStringLiteral("1"));

        // Form2's result list is named Results for screen readers.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(form.form2().ListView1)->text(QAccessible::Name),
            QStringLiteral("Results"));
    }

    // The palette entry: picked with the file dialog, however the list is changed; a cancel or a
    // file that gives no palette goes back to the entry before. The palette is stored and named
    // again at the next start, and one that is gone by then gives "256 colors" and a tooltip
    // that says why, never a box.
    void thePaletteEntryIsPickedStoredAndFallsBackWhenItsFileIsGone() {
        TestServices t;
        // A JASC palette with three colours. notes.pal holds text that gives no palette.
        const QString palette = writeFile(t.root.filePath(QStringLiteral("sprites.pal")),
                                          "JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n255 0 255\r\n"
                                          "9 9 9\r\n");
        const QString notes = writeFile(t.root.filePath(QStringLiteral("notes.pal")), "hello");
        {
            Form1 form(*t.services);
            form.Form_Load();
            QCOMPARE(form.Combo1->itemText(8), QStringLiteral("Palette from a file…"));
            form.Combo1->setCurrentIndex(4);
            // No file answer is queued, so the file dialog comes back empty and the pick returns
            // to 4.
            form.Combo1->setCurrentIndex(8); // cancelled
            t.dialogs.fileAnswers.enqueue(notes);
            // Picking through the value interface opens the dialog too. notes.pal gives no
            // palette, so one message is shown and the pick returns to 4.
            QAccessible::queryAccessibleInterface(form.Combo1)
                ->valueInterface()
                ->setCurrentValue(8);
            QCOMPARE(form.Combo1->currentIndex(), 4);
            QCOMPARE(storedChoice(t), QStringLiteral("4"));
            QCOMPARE(t.dialogs.messages().size(), 1);
            QVERIFY2(t.dialogs.messages().at(0).contains(QStringLiteral("gives no palette")),
                     qPrintable(t.dialogs.messages().at(0)));
            // The first dialog shown is the file picker, and its filter includes *.gpl.
            const ScriptedDialogs::Shown asked = t.dialogs.shown.at(0);
            QCOMPARE(asked.kind, QStringLiteral("openFile"));
            QVERIFY2(asked.text.contains(QStringLiteral("*.gpl")), qPrintable(asked.text));

            t.dialogs.fileAnswers.enqueue(palette);
            // End moves to the last entry, the palette one. Once the palette loads, the entry is
            // renamed with the file name and its 3 entries, and index 8 is stored.
            QTest::keyClick(form.Combo1, Qt::Key_End);
            QCOMPARE(form.Combo1->currentText(), QStringLiteral("Palette: sprites.pal, 3 entries"));
            QCOMPARE(storedChoice(t), QStringLiteral("8"));
            // Four dialogs so far: the cancelled picker, the picker for notes.pal, its message and
            // the picker for sprites.pal.
            QCOMPARE(t.dialogs.shown.size(), 4);
        }
        {
            // A second start names the stored palette again without opening any dialog, so the
            // count stays at 4.
            Form1 form(*t.services);
            form.Form_Load();
            QCOMPARE(form.Combo1->currentText(), QStringLiteral("Palette: sprites.pal, 3 entries"));
            QCOMPARE(t.dialogs.shown.size(), 4);
        }
        QVERIFY(QFile::remove(palette));
        // With the file gone, the next start falls back to 256 colors and restores the entry's
        // plain text. It explains why in the tooltip, shows no dialog and stores 0.
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("256 colors"));
        QCOMPARE(form.Combo1->itemText(8), QStringLiteral("Palette from a file…"));
        QVERIFY2(form.Combo1->toolTip().contains(palette) &&
                     form.Combo1->toolTip().contains(QStringLiteral("no such file")),
                 qPrintable(form.Combo1->toolTip()));
        QCOMPARE(t.dialogs.shown.size(), 4);
        QCOMPARE(storedChoice(t), QStringLiteral("0"));
    }

    void enterPressesTheFocusedButtonAndCtrlQCloses() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.PushButton5->setFocus();
        // Return and the keypad's Enter both press the focused button, so PushButton5 shows its
        // help message once for each key.
        QTest::keyClick(form.PushButton5, Qt::Key_Return);
        QTest::keyClick(form.PushButton5, Qt::Key_Enter);
        QCOMPARE(t.dialogs.messages().size(), 2); // the help message, twice
        // Ctrl+Q also works from a child control: it ends the program and hides the window.
        QTest::keyClick(form.ListView1, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(form.IsEnding());
        QVERIFY(!form.isVisible());
    }

    // Worked from the keyboard alone, as a screen reader user would: Ctrl+, opens it, Tab goes
    // through every control, Return is OK; Cancel changes nothing.
    void theOptionsAreStoredOnOkAndShownAgain() {
        TestServices t;
        // With 4 cores, the files-at-once box tops out at 4, as the third answer checks.
        t.services->cores = 4;
        Form1 form(*t.services);
        form.Form_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QStringList names;
        // Each queued answer plays the options window once and returns whether it counts as
        // accepted. Returning false, as here, stores nothing, even though keepTree was ticked.
        t.dialogs.optionAnswers.enqueue([&](OptionsWindow& w) {
            for (QWidget* control : std::initializer_list<QWidget*>{
                     w.filesAtOnce, w.keepTree, w.keepTimes, w.mostBytes, w.runLength}) {
                names.append(
                    QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name));
            }
            // A drop-down list reads its entry as its name and is labelled by its caption.
            names.append(QAccessible::queryAccessibleInterface(w.notSmaller)
                             ->relations(QAccessible::Label)
                             .value(0)
                             .first->text(QAccessible::Name));
            w.keepTree->setChecked(true);
            return false;
        });
        // Ctrl+, opens the options, and this answer leaves the stored options at their defaults.
        QTest::keyClick(&form, Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(names, (QStringList{QStringLiteral("Files at once"),
                                     QStringLiteral("Keep the folder tree"),
                                     QStringLiteral("Keep the source's modification time"),
                                     QStringLiteral("Most bytes per copy"),
                                     QStringLiteral("Compress (run-length)"),
                                     QStringLiteral("Copies that are not smaller:")}));
        QVERIFY(Results::readSaveOptions(*t.settings) == Results::SaveOptions{});

        t.dialogs.optionAnswers.enqueue([](OptionsWindow& w) {
            w.show();
            // The offscreen platform leaves the main window active; exec() would not.
            QApplication::setActiveWindow(&w);
            // The keyboard walk only makes sense when focus starts on filesAtOnce.
            if (!QTest::qWaitForWindowActive(&w) || w.focusWidget() != w.filesAtOnce) {
                return false;
            }
            // Down lowers files at once to 3, Space ticks the tree box, and Down picks the
            // not-smaller list's second entry. Space ticks keeping times, 32768 is typed as the
            // byte cap, Space flips run-length, and Return accepts.
            for (const auto key :
                 {Qt::Key_Down, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Tab,
                  Qt::Key_Space, Qt::Key_Tab, Qt::Key_3, Qt::Key_2, Qt::Key_7, Qt::Key_6, Qt::Key_8,
                  Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return}) {
                QTest::keyClick(w.focusWidget(), key);
            }
            return w.result() == QDialog::Accepted;
        });
        // PushButton7 opens the same options window as Ctrl+,.
        form.PushButton7->click();
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Files at once"), QString()),
                 QStringLiteral("3"));
        Results::SaveOptions all;
        // The not-smaller list's second entry is stored as skipNotSmaller turned on.
        all.keepTree = all.skipNotSmaller = all.keepTimes = true;
        QVERIFY(Results::readSaveOptions(*t.settings) == all);
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Most bytes per copy"), QString()),
                 QStringLiteral("32768"));
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Compress (run-length)"), QString()),
                 QStringLiteral("0"));

        // Shown again as stored; all the cores is stored as no number at all.
        bool restored = false;
        // Choosing all 4 cores stores an empty value, and so does clearing the byte cap. The "x"
        // defaults below show that these keys are there but hold nothing.
        t.dialogs.optionAnswers.enqueue([&](OptionsWindow& w) {
            restored = w.filesAtOnce->value() == 3 && w.filesAtOnce->maximum() == 4 &&
                       w.keepTree->isChecked() && w.notSmaller->currentIndex() == 1 &&
                       w.keepTimes->isChecked() && w.mostBytes->text() == "32768" &&
                       !w.runLength->isChecked();
            w.filesAtOnce->setValue(4);
            w.keepTimes->setChecked(false);
            w.mostBytes->clear();
            return true;
        });
        form.PushButton7->click();
        QVERIFY(restored);
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Files at once"), QStringLiteral("x")),
                 QString());
        QVERIFY(!Results::readSaveOptions(*t.settings).keepTimes);
        QCOMPARE(
            t.settings->ReadSetting(QStringLiteral("Most bytes per copy"), QStringLiteral("x")),
            QString());
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
