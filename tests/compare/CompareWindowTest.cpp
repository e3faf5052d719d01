// Opening the comparison window from the results and what it shows, after runs with stand-in
// converters over small PCX files made by the converter's own encoder.
#include "compare/CompareWindow.h"
#include "ConverterFixtures.h"
#include "TestServices.h"
#include "compare/PicturePane.h"
#include "compare/SpareMemory.h"
#include "conversion/FileSize.h"
#include "nconv/PcxEncoder.h"
#include "results/Form2.h"
#include "shell/Form1.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

using namespace std::chrono_literals;
using ConverterFixtures::installScriptedConverter;
using ConverterFixtures::writeFile;

namespace {

/// A PCX picture of the given size whose pixels use `colours` palette entries in turn.
QByteArray pcx(std::uint32_t width, std::uint32_t height, int colours) {
    // Cycling the indices over `colours` entries means every entry is used once the picture has at
    // least that many pixels, so pcx(5, 3, 3) gives 0,1,2,0,1,… and shows as "3 colours" and "3
    // palette entries in use".
    nconv::IndexedImage image{width, height, {}, {}};
    for (int c = 0; c < colours; ++c) {
        // Entries differ only in red (0, 40, 80, 120 for four), so each entry is a distinct colour
        // and the distinct-colour count equals the number of entries.
        image.palette.push_back({static_cast<std::uint8_t>(c * 40), 200, 10});
    }
    for (std::uint32_t i = 0; i < width * height; ++i) {
        image.indices.push_back(static_cast<std::uint8_t>(i % static_cast<std::uint32_t>(colours)));
    }
    const std::vector<std::uint8_t> bytes = nconv::encodePcx(image);
    // Copies the encoder's bytes into a QByteArray that outlives the local vector.
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

/// A valid 16384 x 16384 true-colour picture of one colour: 25 MB of runs that decode to 768 MiB.
QByteArray hugePcx() {
    constexpr int kSide = 16384;
    QByteArray file(128, '\0');
    // Only the opening header bytes are set; the remaining bytes of the 128-byte header stay zero.
    const char header[] = {0x0A, 5, 1, 8, 0, 0, 0, 0, char(0xFF), 0x3F, char(0xFF), 0x3F};
    std::copy(std::begin(header), std::end(header), file.begin());
    file[65] = 3;                             // planes
    file[67] = static_cast<char>(kSide >> 8); // bytes per line, high byte
    QByteArray plane;
    // Each scan line of one plane is 16384 bytes, written as PCX runs (0xC0 | count, then the
    // byte) of at most 63: 260 runs of 63 cover 16380 and a last run of 4, so 261 pairs or 522
    // bytes per line.
    for (int left = kSide; left > 0; left -= 63) {
        plane += static_cast<char>(0xC0 | std::min(63, left));
        plane += static_cast<char>(0x50);
    }
    // 3 planes × 16384 lines of 522 bytes is about 25.7 million bytes on disk, while decoding
    // yields 16384 × 16384 × 3 = 805306368 bytes, 768 MiB.
    return file + plane.repeated(3 * kSide);
}

/// A finished run with a stand-in converter: the results window shown.
struct Run {
    TestServices t;
    Form1 form{*t.services};
    QStringList sources;

    // The form is loaded and shown before the scripted converter is installed; the 400 ms time-out
    // is the value the time-out row expects in its reason.
    explicit Run(const QByteArray& converterBody) {
        form.Form_Load();
        form.show();
        installScriptedConverter(t.appFolder(), converterBody);
        form.setConverterTimeout(400ms);
    }
    void add(const QString& name, const QByteArray& bytes) {
        sources << writeFile(t.root.filePath(QStringLiteral("src/") + name), bytes);
        form.AppendEntry(sources.last());
        // A different scratch name for every entry.
        for (int digit = 0; digit < 8; ++digit) {
            // The draw for the n-th entry is the middle of the n-th ninth of [0, 1), e.g. 0.5 / 9
            // ≈ 0.056 for the first and 1.5 / 9 ≈ 0.167 for the second, so all eight draws of one
            // entry are equal and those of different entries differ.
            t.random.draws.enqueue((static_cast<double>(sources.size()) - 0.5) / 9.0);
        }
    }
    Form2& results() {
        // The run starts only when the results window is not yet up, so later calls return the
        // same results without converting again; the wait's outcome is not checked here.
        if (!form.form2().isVisible()) {
            QSignalSpy ended(&form, &Form1::runEnded);
            form.PushButton2_Click();
            ended.wait(20000);
        }
        return form.form2();
    }
    CompareWindow& openRow(int row) {
        // CompareRow on an open comparison reuses the window, so the reference stays valid across
        // rows.
        results().CompareRow(row);
        return *results().comparison();
    }
};

bool waitUntilShown(CompareWindow& window) {
    // The spy records only signals emitted after it is made, so this works only when picturesShown
    // arrives after the call that opened the row has returned.
    QSignalSpy shown(&window, &CompareWindow::picturesShown);
    return shown.wait(20000);
}

} // namespace

class CompareWindowTest : public QObject {
    Q_OBJECT

private slots:
    void aDoubleClickOrEnterOpensThatRowsFilesInOneWindow() {
        // The converter copies its input to its output, so each copy has exactly the source's size
        // and the facts end in "same size".
        Run r("cp \"$7\" \"$6\"");
        r.add(QStringLiteral("a.pcx"), pcx(4, 3, 2));
        r.add(QStringLiteral("b.pcx"), pcx(5, 3, 3));
        r.add(QStringLiteral("c.pcx"), pcx(6, 2, 4));
        Form2& results = r.results();
        QTreeWidget* list = results.ListView1;
        const QPoint second = list->visualItemRect(list->topLevelItem(1)).center();

        // A single click only selects; no comparison is opened.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(results.comparison() == nullptr);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        CompareWindow* window = results.comparison();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->request().sourcePath, r.sources.at(1));
        QCOMPARE(window->request().copyPath, results.mColFiles().at(1));
        QVERIFY(waitUntilShown(*window));

        const QString size = FileSize::FormatFileSize(pcx(5, 3, 3).size());
        QCOMPARE(window->sourceFacts->text(),
                 QStringLiteral("5 \u00d7 3 pixels, %1, 3 colours").arg(size));
        QCOMPARE(
            window->copyFacts->text(),
            QStringLiteral("5 \u00d7 3 pixels, %1, 3 palette entries in use, same size").arg(size));
        QVERIFY(window->copyPane->accessibleDescription().contains(window->copyFacts->text()));
        QVERIFY(window->sourcePane->accessibleDescription().contains(window->sourceFacts->text()));
        QVERIFY(window->totals->text().startsWith(QStringLiteral("3 files: ")));

        // Enter on another row must load that row into the same window rather than open a second
        // one.
        list->setCurrentItem(list->topLevelItem(2));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(results.comparison(), window);
        QCOMPARE(window->request().sourcePath, r.sources.at(2));
    }

    void aFailedRowKeepsTheConvertersReason_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        // Only the first non-empty line of the converter's error output is kept: the leading
        // newline and the "more" line are dropped.
        QTest::newRow("message") << QByteArray("printf '\\nnconvert: broken.pcx: truncated\\n"
                                               "more\\n' >&2; exit 1")
                                 << "nconvert: broken.pcx: truncated";
        // Three million bytes of output are cut to 299 characters followed by an ellipsis.
        QTest::newRow("endless message")
            << QByteArray("head -c 3000000 /dev/zero | tr '\\000' x >&2; exit 1")
            << QString(299, QLatin1Char('x')) + QChar(0x2026);
        QTest::newRow("silent") << QByteArray("exit 3") << "ended with code 3 and no message";
        // exec replaces the shell with sleep, so the 30 s sleep is what the 400 ms time-out must
        // end.
        QTest::newRow("time-out") << QByteArray("exec sleep 30") << "did not finish within 400 ms";
    }
    void aFailedRowKeepsTheConvertersReason() {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        Run r(body);
        r.add(QStringLiteral("broken.pcx"), pcx(3, 3, 2));
        QTreeWidgetItem* row = r.results().ListView1->topLevelItem(0);
        QCOMPARE(row->text(2), QStringLiteral("Fail to reduce"));
        QCOMPARE(row->toolTip(2), reason);

        CompareWindow& window = r.openRow(0);
        QVERIFY(waitUntilShown(window));
        QVERIFY(window.sourcePane->isVisible());
        QVERIFY(!window.sourcePane->picture().isNull());
        // A failed row has no copy, so only the source pane is shown and the copy's facts carry
        // the reason.
        QVERIFY(!window.copyPane->isVisible());
        QCOMPARE(window.copyFacts->text(), QStringLiteral("Fail to reduce: ") + reason);
        QCOMPARE(window.totals->text(), QStringLiteral("1 file: failed"));

        r.results().PushButton8_Click(); // "< Back" of the results window
        QVERIFY(!window.isVisible());
    }

    void aStartFailureIsSaidSo() {
        Run r("exit 0");
        // Deleting the installed converter after installation makes the start itself fail instead
        // of the script.
        QFile::remove(r.t.appFolder() + QStringLiteral("/nconvert"));
        r.add(QStringLiteral("a.pcx"), pcx(3, 3, 2));
        QCOMPARE(r.results().ListView1->topLevelItem(0)->toolTip(2),
                 QStringLiteral("could not be started"));
    }

    void aCopyThatCannotBeDecodedShowsWhy() {
        // The converter writes text into its output, so a copy exists but the PCX decoder rejects
        // it.
        Run r("printf 'not a picture' > \"$6\"");
        r.add(QStringLiteral("a.pcx"), pcx(3, 3, 2));
        CompareWindow& window = r.openRow(0);
        QVERIFY(waitUntilShown(window));
        QVERIFY(!window.sourcePane->picture().isNull());
        QVERIFY(window.copyPane->picture().isNull());
        QCOMPARE(window.copyPane->message(),
                 QStringLiteral("Cannot show this picture: not a PCX file."));
        QVERIFY(QAccessible::queryAccessibleInterface(window.copyPane)
                    ->text(QAccessible::Description)
                    .endsWith(window.copyPane->message()));

        window.backButton->click();
        QVERIFY(!window.isVisible());
        QVERIFY(r.results().isVisible());
    }

    void theFlipViewShowsTheSourceWhileHeldAndIsRemembered() {
        TestServices other;
        const QString copy =
            writeFile(other.root.filePath(QStringLiteral("copy.pcx")), pcx(2, 2, 2));
        // The copy is always 2 × 2 while the source is 8 × 6, so the picture size tells which of
        // the two a pane shows.
        Run r("cp '" + copy.toUtf8() + "' \"$6\"");
        r.add(QStringLiteral("a.pcx"), pcx(8, 6, 4));
        CompareWindow& window = r.openRow(0);
        QVERIFY(waitUntilShown(window));
        window.flipButton->click();
        QVERIFY(!window.sourcePane->isVisible());
        QCOMPARE(window.copyPane->picture().size(), QSize(2, 2));
        QTest::keyPress(window.copyPane, Qt::Key_Space);
        QCOMPARE(window.copyPane->picture().size(), QSize(8, 6));
        QTest::keyRelease(window.copyPane, Qt::Key_Space);
        QCOMPARE(window.copyPane->picture().size(), QSize(2, 2));

        // At zoom 16 Plus changes nothing, both panes keep the same zoom and zooming in is
        // disabled.
        window.zoomTo(16.0);
        QTest::keyClick(window.copyPane, Qt::Key_Plus);
        QCOMPARE(window.copyPane->zoom(), 16.0);
        QCOMPARE(window.sourcePane->zoom(), 16.0);
        QVERIFY(!window.zoomInButton->isEnabled());

        window.resize(700, 500);
        window.close();
        // A new window reads the flip view and the size that closing the previous one stored in
        // the same settings.
        CompareWindow again(*r.t.settings, nullptr);
        QCOMPARE(again.view(), CompareWindow::View::Flip);
        QCOMPARE(again.size(), QSize(700, 500));
    }

    void aPictureTooLargeForTheMemoryLeftIsSaidSoAndTheWindowWorksOn() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves terabytes of address space, so no limit fits");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("the address sanitizer reserves terabytes of address space, so no limit fits");
#endif
#endif
#if defined(_WIN32)
        QSKIP("no address-space limit to set");
#else
        TestServices other;
        const QString copy =
            writeFile(other.root.filePath(QStringLiteral("copy.pcx")), pcx(2, 2, 2));
        Run r("cp '" + copy.toUtf8() + "' \"$6\"");
        r.add(QStringLiteral("huge.pcx"), hugePcx());
        r.add(QStringLiteral("small.pcx"), pcx(8, 6, 4));
        Form2& results = r.results();

        // Room for a few threads and the small pictures, far from enough for 768 MiB.
        const std::optional<std::uint64_t> used = Compare::currentMemoryFacts().addressSpaceUsed;
        QVERIFY(used.has_value());
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_AS, &before), 0);
        rlimit limited = before;
        limited.rlim_cur = static_cast<rlim_t>(*used + (std::uint64_t{400} << 20));
        QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
        // The guard restores the old limit when the scope ends, also when a QVERIFY returns early.
        const auto restore = qScopeGuard([&before] { setrlimit(RLIMIT_AS, &before); });

        CompareWindow& window = r.openRow(0);
        QVERIFY(waitUntilShown(window));
        QCOMPARE(window.sourcePane->message(),
                 QStringLiteral("Not enough memory to show this picture."));
        QCOMPARE(window.copyPane->picture().size(), QSize(2, 2));
        // After the failed source the window still responds: zooming out leaves fit mode.
        window.zoomOutButton->click();
        QVERIFY(!window.isFitting());

        // Row 1 then loads into the same window and both its pictures decode under the same limit.
        results.CompareRow(1);
        QVERIFY(waitUntilShown(window));
        QCOMPARE(window.sourcePane->picture().size(), QSize(8, 6));
        QCOMPARE(window.copyPane->picture().size(), QSize(2, 2));
#endif
    }
};

QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
