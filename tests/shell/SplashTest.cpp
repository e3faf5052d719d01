// The splash window: when it shows, how it is laid out, and its check box.
#include "shell/Splash.h"
#include "TestServices.h"
#include "shell/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {
// Writes a solid dark blue PNG and creates its folders first. A failed QVERIFY returns only from
// this helper: the test is marked failed, but the caller goes on.
void writePicture(const QString& path, QSize size) {
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(path, "PNG"));
}

// Writes raw bytes, so a file can carry a picture's extension without holding a picture.
void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

class SplashTest : public QObject {
    Q_OBJECT

private slots:
    // In this table, a stored value that reads as zero shows the splash and any other number hides
    // it. The Splash folder counts only when it holds a visible file that decodes as a picture.
    void showsOnlyWithAReadablePictureAndNotTurnedOff_data() {
        QTest::addColumn<QString>("showAgain"); // "-" for no stored value
        QTest::addColumn<QString>("content");   // what the Splash folder holds
        QTest::addColumn<bool>("shown");
        QTest::newRow("new user") << "-"
                                  << "picture" << true;
        QTest::newRow("unticked") << "0"
                                  << "picture" << true;
        QTest::newRow("ticked") << "1"
                                << "picture" << false;
        // A number other than 1 also turns the splash off, so the rule is "nonzero", not "equals
        // 1".
        QTest::newRow("any other number") << "-1"
                                          << "picture" << false;
        QTest::newRow("zero written otherwise") << "0.0"
                                                << "picture" << true;
        QTest::newRow("not a number counts as 0") << "yes"
                                                  << "picture" << true;
        QTest::newRow("no folder") << "-"
                                   << "none" << false;
        QTest::newRow("empty folder") << "-"
                                      << "empty" << false;
        // A folder whose name ends in .png is not taken for a picture.
        QTest::newRow("only a sub-folder") << "-"
                                           << "subfolder" << false;
        // A dot-file is skipped even though it is a valid PNG.
        QTest::newRow("only a hidden file") << "-"
                                            << "hidden" << false;
        // The name says PNG but the bytes do not decode, so the file must really load.
        QTest::newRow("not a picture") << "-"
                                       << "text" << false;
    }
    void showsOnlyWithAReadablePictureAndNotTurnedOff() {
        QFETCH(QString, showAgain);
        QFETCH(QString, content);
        QFETCH(bool, shown);
        TestServices t;
        // The setting is written only when the row gives one, so "new user" starts with no key at
        // all.
        if (showAgain != QLatin1String("-")) {
            t.settings->WriteSetting(QStringLiteral("ShowAgain"), showAgain);
        }
        const QDir app(t.appFolder());
        if (content == QLatin1String("picture")) {
            writePicture(app.filePath(QStringLiteral("Splash/logo.png")), QSize(40, 30));
        } else if (content == QLatin1String("empty")) {
            QVERIFY(app.mkpath(QStringLiteral("Splash")));
        } else if (content == QLatin1String("subfolder")) {
            QVERIFY(app.mkpath(QStringLiteral("Splash/inner.png")));
        } else if (content == QLatin1String("hidden")) {
            writePicture(app.filePath(QStringLiteral("Splash/.logo.png")), QSize(40, 30));
        } else if (content == QLatin1String("text")) {
            writeText(app.filePath(QStringLiteral("Splash/readme.png")), "not a picture");
        }
        // The result of Prepare alone is taken as whether the splash would show.
        Splash splash(*t.services);
        QCOMPARE(splash.Prepare(), shown);
    }

    void layoutFollowsThePictureSize() {
        TestServices t;
        writePicture(QDir(t.appFolder()).filePath(QStringLiteral("Splash/logo.png")),
                     QSize(400, 240));
        Splash splash(*t.services);
        QVERIFY(splash.Prepare());
        // Converts the picture's pixel height to twips. At 96 dpi this is 240 * 1440 / 96 = 3600,
        // and the window is then 3600 + 415 = 4015 twips tall.
        const double pictureHeight = 240 * 1440.0 / splash.logicalDpiY();
        const int windowHeight = TwipsToPixelsY(&splash, pictureHeight + 415);
        QCOMPARE(splash.size(), QSize(400, windowHeight));
        QCOMPARE(splash.Image1->geometry(), QRect(0, 0, 400, windowHeight));
        // The pixmap keeps the picture's own size, while the label stretches over the strip below
        // it as well.
        QCOMPARE(splash.Image1->pixmap().size(), QSize(400, 240));
        QCOMPARE(splash.Check1->geometry(), TwipsRect(&splash, 120, pictureHeight + 20, 4215, 375));
        // The box sits in the strip below the picture and ends inside the window.
        QVERIFY(splash.Check1->geometry().top() >= 240);
        QVERIFY(splash.Check1->geometry().bottom() < windowHeight);
        QCOMPARE(splash.Check1->text(), QStringLiteral("Hide this at next startup"));
        QVERIFY(!splash.Check1->isChecked());
        QCOMPARE(splash.windowTitle(), QStringLiteral("Vantorel"));
    }

    // The skin reaches every window of the program; the splash keeps its white all the same.
    void staysWhiteUnderTheSkin() {
        // Fails when VANTOREL_APP_DIR is not set, because copyShippedAsset then returns false.
        TestServices t;
        QVERIFY(t.copyShippedAsset(QStringLiteral("x/o.cjs")));
        QFile skin(QDir(t.appFolder()).filePath(QStringLiteral("x/o.cjs")));
        QVERIFY(skin.open(QIODevice::ReadOnly));
        // The skin is applied to the whole application before the splash is built, so the splash
        // is styled from the start.
        qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
        writePicture(QDir(t.appFolder()).filePath(QStringLiteral("Splash/logo.png")),
                     QSize(400, 240));
        Splash splash(*t.services);
        QVERIFY(splash.Prepare());
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // The grab comes before the style sheet is cleared, so the shot shows the skinned look.
        const QImage shot = splash.grab().toImage();
        // Cleared so that later tests in this process run without the skin.
        qApp->setStyleSheet(QString());
        const QRect box = splash.Check1->geometry();
        // Samples just inside the box's right edge and 4 pixels past it, both at its vertical
        // centre.
        QCOMPARE(shot.pixelColor(box.right() - 2, box.center().y()), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(box.right() + 4, box.center().y()), QColor(Qt::white));
        // The frame along the four edges.
        const QColor ink = splash.palette().color(QPalette::WindowText);
        const int right = shot.width() - 1;
        const int bottom = shot.height() - 1;
        // Each point is 50 pixels along one edge. The last one also checks the bottom line near
        // its right end.
        for (const QPoint edge : {QPoint(0, 50), QPoint(50, 0), QPoint(right, 50),
                                  QPoint(50, bottom), QPoint(right - 50, bottom)}) {
            QCOMPARE(shot.pixelColor(edge), ink);
        }
    }

    // Each click is read back through a new Settings object on the same file, so the value must
    // already be on disk. The first click gives "1" and the second "0", with no call to Prepare.
    void tickingAndUntickingStoreAtOnce() {
        TestServices t;
        Splash splash(*t.services);
        splash.Check1->click();
        QCOMPARE(Settings(t.settingsFile()).ReadSetting(QStringLiteral("ShowAgain"), QString()),
                 QStringLiteral("1"));
        splash.Check1->click();
        QCOMPARE(Settings(t.settingsFile()).ReadSetting(QStringLiteral("ShowAgain"), QString()),
                 QStringLiteral("0"));
    }

    void waitingKeepsHandlingEvents() {
        TestServices t;
        Splash splash(*t.services);
        bool handled = false;
        // The 50 ms timer fires within the 0.3 s wait only if WaitSeconds keeps running the event
        // loop.
        QTimer::singleShot(50, [&] { handled = true; });
        splash.WaitSeconds(0.3);
        QVERIFY(handled);
    }
};

// The macro builds the application object that widgets need. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(SplashTest)
#include "SplashTest.moc"
