// The windows under the shipped skin read well whatever the desktop's palette and font size.
#include "TestServices.h"
#include "results/Form2.h"
#include "shell/Form1.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QPalette>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between a pixel of the area and the colour most of the area shows.
double inkContrast(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    }
    return best;
}

// The strongest contrast between a frame's title and the background around it. The title's
// pixels are those that drawing the frame without its title changes.
double titleContrast(QGroupBox* frame) {
    const QImage withTitle = frame->grab().toImage();
    const QString title = frame->title();
    frame->setTitle(QString());
    const QImage without = frame->grab().toImage();
    frame->setTitle(title);
    QRect changed;
    for (int y = 0; y < withTitle.height(); ++y) {
        for (int x = 0; x < withTitle.width(); ++x) {
            if (withTitle.pixel(x, y) != without.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed.isEmpty() ? 1 : inkContrast(withTitle, changed);
}

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return dark;
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    void titlesAndTheDropDownArrowReadUnderAnyPalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << false;
        QTest::newRow("dark desktop") << true;
    }
    void titlesAndTheDropDownArrowReadUnderAnyPalette() {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark) {
            QApplication::setPalette(darkPalette());
        }
        {
            TestServices t;
            QVERIFY(t.copyShippedAsset(QStringLiteral("x/o.cjs")));
            Form1 form(*t.services);
            form.Form_Load();
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY2(titleContrast(form.Frame1) >= 4.5, "the Colors title");
            // The arrow of the drop-down part, inside the box's border.
            const QImage box = form.Combo1->grab().toImage();
            const QRect dropDown(box.width() - 22, 3, 19, box.height() - 6);
            QVERIFY2(inkContrast(box, dropDown) >= 3, "the drop-down arrow");

            Form2& results = form.form2();
            results.show();
            QVERIFY(QTest::qWaitForWindowExposed(&results));
            QVERIFY2(titleContrast(results.Frame1) >= 4.5, "the output folder's title");
        }
        QApplication::setPalette(before);
    }

    // Column headers take the desktop's own font for them, not the window's.
    void columnCaptionsFitAtOneAndAHalfTimesTheDesktopFont() {
        const QFont before = QApplication::font();
        QFont larger = before;
        larger.setPointSizeF(larger.pointSizeF() * 1.5);
        QApplication::setFont(larger);
        TestServices t;
        QVERIFY(t.copyShippedAsset(QStringLiteral("x/o.cjs")));
        Form1 form(*t.services);
        form.Form_Load();
        Form2 results(*t.services);
        results.Form_Load();
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        const QHeaderView* header = results.ListView1->header();
        const QFontMetrics metrics(header->font());
        int total = 0;
        for (int i = 0; i < header->count(); ++i) {
            const QString caption = results.ListView1->headerItem()->text(i);
            // The skin pads a caption by 6 pixels on either side.
            QVERIFY2(header->sectionSize(i) >= metrics.horizontalAdvance(caption) + 12,
                     qPrintable(caption));
            total += header->sectionSize(i);
        }
        // The first column gave up the room, so nothing runs past the list.
        QVERIFY(total <= results.ListView1->viewport()->width());
        QApplication::setFont(before);
    }
};

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
