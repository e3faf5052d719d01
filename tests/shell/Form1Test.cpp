// The main window's start-up and colour choice.
#include "shell/Form1.h"
#include "TestServices.h"

#include <QComboBox>
#include <QtTest>

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void firstStartStoresZeroAndShows256() {
        TestServices t;
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("256 colors"));
        QCOMPARE(t.settings->ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("0"));
    }

    void storedChoiceIsRestoredAndPickingStoresAtOnce_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4 is 16 colors") << "4"
                                        << "16 colors";
        QTest::newRow("6 is 4 colors") << "6"
                                       << "4 colors";
        QTest::newRow("7 is out of range") << "7"
                                           << "256 colors";
        QTest::newRow("-1 is out of range") << "-1"
                                            << "256 colors";
        QTest::newRow("text") << "abc"
                              << "256 colors";
        QTest::newRow("fraction") << "2.5"
                                  << "256 colors";
    }
    void storedChoiceIsRestoredAndPickingStoresAtOnce() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestServices t;
        t.settings->WriteSetting(QStringLiteral("Combo1"), stored);
        Form1 form(*t.services);
        form.Form_Load();
        QCOMPARE(form.Combo1->currentText(), shown);
        form.Combo1->setCurrentIndex(5);
        const Settings reopened(t.settingsFile());
        QCOMPARE(reopened.ReadSetting(QStringLiteral("Combo1"), QString()), QStringLiteral("5"));
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
