// The comparison window's controls, its two decodes and what each pane shows.
#include "compare/CompareWindow.h"

#include "compare/PicturePane.h"
#include "compare/ZoomSteps.h"
#include "conversion/FileSize.h"
#include "shell/Settings.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// Settings keys: the window size is stored as "WxH", and the view as "flip" or "side by side".
const QString kSizeKey = QStringLiteral("Compare Size");
const QString kViewKey = QStringLiteral("Compare View");
const QString kFlipValue = QStringLiteral("flip");
const QString kSideBySideValue = QStringLiteral("side by side");

// Sets an object name so each button can be found by name, plus an accessible name and a tool tip.
QToolButton* makeToolButton(QWidget* parent, const char* name, const QString& text,
                            const QString& accessibleName, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setToolTip(tip);
    return button;
}

// Labels wrap and allow mouse selection, so their text can be selected and copied.
QLabel* makeLabel(QWidget* parent, const char* name, bool bold = false) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

/// "1000x700" as stored; an empty size for anything else.
QSize parseSize(const QString& text) {
    // "1000x700" gives 1000 by 700. "0x5", "abc" and "1x2x3" all give an empty size, which
    // restoreSettings replaces with a default.
    const QStringList parts = text.split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize size =
        parts.size() == 2 ? QSize(parts[0].toInt(&wide), parts[1].toInt(&high)) : QSize();
    return wide && high && size.width() > 0 && size.height() > 0 ? size : QSize();
}

} // namespace

// Two decoder threads let the source and the copy decode side by side. Watching the parent lets
// eventFilter close this window when the parent is hidden.
CompareWindow::CompareWindow(Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_settings(settings) {
    m_decoders.setMaxThreadCount(2);
    buildControls();
    restoreSettings();
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

CompareWindow::~CompareWindow() {
    // Decodes still under way skip their work or have their results dropped.
    ++*m_generation;
}

void CompareWindow::buildControls() {
    setObjectName(QStringLiteral("CompareWindow"));
    // restoreSettings later enforces this minimum on the stored size as well.
    setMinimumSize(360, 280);

    sideBySideButton =
        makeToolButton(this, "sideBySideButton", tr("Side by side"), tr("Side by side view"),
                       tr("The source and its reduced copy next to each other"));
    flipButton = makeToolButton(
        this, "flipButton", tr("Flip"), tr("Flip view"),
        tr("One picture: the reduced copy, or the source while Space or a mouse button is held"));
    fitButton = makeToolButton(this, "fitButton", tr("Fit"), tr("Fit to window"),
                               tr("Fit the picture to the window"));
    actualSizeButton = makeToolButton(this, "actualSizeButton", tr("100 %"), tr("Actual size"),
                                      tr("One picture pixel to one screen pixel"));
    // The zoom-out label is a typographic minus sign, not a hyphen.
    zoomOutButton = makeToolButton(this, "zoomOutButton", QString(QChar(0x2212)), tr("Zoom out"),
                                   tr("Zoom out (-, or Ctrl with the mouse wheel)"));
    zoomInButton = makeToolButton(this, "zoomInButton", tr("+"), tr("Zoom in"),
                                  tr("Zoom in up to 1600 % (+, or Ctrl with the mouse wheel)"));
    // Only the view buttons can be checked. refresh sets which one is checked from m_view.
    sideBySideButton->setCheckable(true);
    flipButton->setCheckable(true);
    zoomText = makeLabel(this, "zoomText");
    // The zoom percentage stays on one line, unlike the other labels.
    zoomText->setWordWrap(false);

    auto* tools = new QHBoxLayout;
    tools->addWidget(sideBySideButton);
    tools->addWidget(flipButton);
    tools->addStretch(1);
    tools->addWidget(zoomText);
    for (QToolButton* button : {fitButton, actualSizeButton, zoomOutButton, zoomInButton}) {
        tools->addWidget(button);
    }

    sourcePane = new PicturePane(this);
    sourcePane->setObjectName(QStringLiteral("sourcePane"));
    copyPane = new PicturePane(this);
    copyPane->setObjectName(QStringLiteral("copyPane"));
    sourceCaption = makeLabel(this, "sourceCaption", true);
    copyCaption = makeLabel(this, "copyCaption", true);
    sourceFacts = makeLabel(this, "sourceFacts");
    copyFacts = makeLabel(this, "copyFacts");
    totals = makeLabel(this, "totals");
    backButton = new QPushButton(tr("< Back"), this);
    backButton->setObjectName(QStringLiteral("backButton"));

    // Each caption and pane sit in a column of their own, so hiding a column gives the other
    // the whole width.
    const auto column = [this](const char* name, QLabel* caption, PicturePane* pane) {
        auto* holder = new QWidget(this);
        holder->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(caption);
        layout->addWidget(pane, 1);
        return holder;
    };
    m_sourceColumn = column("sourceColumn", sourceCaption, sourcePane);
    m_copyColumn = column("copyColumn", copyCaption, copyPane);
    auto* panes = new QHBoxLayout;
    panes->addWidget(m_sourceColumn, 1);
    panes->addWidget(m_copyColumn, 1);
    // The facts stay on screen in the one-pane view too, so they sit in a row of their own.
    auto* facts = new QHBoxLayout;
    facts->addWidget(sourceFacts, 1);
    facts->addWidget(copyFacts, 1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(totals, 1);
    foot->addWidget(backButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(panes, 1);
    layout->addLayout(facts);
    layout->addLayout(foot);

    // Both view buttons go through setView, which stores the choice and refreshes. The zoom
    // buttons step once or set a fixed zoom.
    connect(sideBySideButton, &QToolButton::clicked, this, [this] { setView(View::SideBySide); });
    connect(flipButton, &QToolButton::clicked, this, [this] { setView(View::Flip); });
    connect(fitButton, &QToolButton::clicked, this, [this] { zoomToFit(); });
    connect(actualSizeButton, &QToolButton::clicked, this, [this] { zoomTo(1.0); });
    connect(zoomOutButton, &QToolButton::clicked, this, [this] { zoomInOut(-1); });
    connect(zoomInButton, &QToolButton::clicked, this, [this] { zoomInOut(1); });
    connect(backButton, &QPushButton::clicked, this, &QWidget::close);

    // For each pane: wheel zoom requests go through zoomInOut; a viewport resize refits only while
    // the zoom is in fit mode; each paint lets checkShown test whether both pictures are now on
    // screen.
    for (PicturePane* pane : {sourcePane, copyPane}) {
        connect(pane, &PicturePane::zoomStepsRequested, this,
                [this](int steps, QPointF anchor) { zoomInOut(steps, anchor); });
        connect(pane, &PicturePane::viewportResized, this, [this] {
            if (m_fitting) {
                zoomToFit();
            }
        });
        connect(pane, &PicturePane::picturePainted, this, [this] { checkShown(); });
    }
    // Only the copy pane's held signal is connected, and a hold takes effect only in the flip
    // view.
    connect(copyPane, &PicturePane::held, this, [this](bool down) {
        if (m_view == View::Flip) {
            setHolding(down);
        }
    });
    // Scrolling either pane scrolls the other; equal values never echo back.
    const auto follow = [](QScrollBar* from, QScrollBar* to) {
        connect(from, &QScrollBar::valueChanged, to, &QScrollBar::setValue);
    };
    follow(sourcePane->horizontalScrollBar(), copyPane->horizontalScrollBar());
    follow(copyPane->horizontalScrollBar(), sourcePane->horizontalScrollBar());
    follow(sourcePane->verticalScrollBar(), copyPane->verticalScrollBar());
    follow(copyPane->verticalScrollBar(), sourcePane->verticalScrollBar());
}

// An unknown stored view falls back to side by side. With no valid stored size, the default is
// four fifths of the available screen, capped at 1200 by 800: a 1280 by 720 screen gives 1024 by
// 576. The size is then limited to the screen and raised to the minimum. Without a screen, 1024 by
// 768 is assumed.
void CompareWindow::restoreSettings() {
    m_view = m_settings.ReadSetting(kViewKey, kSideBySideValue) == kFlipValue ? View::Flip
                                                                              : View::SideBySide;
    QSize size = parseSize(m_settings.ReadSetting(kSizeKey, QString()));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize room = screen != nullptr ? screen->availableSize() : QSize(1024, 768);
    if (size.isEmpty()) {
        size = QSize(std::min(1200, room.width() * 4 / 5), std::min(800, room.height() * 4 / 5));
    }
    resize(size.boundedTo(room).expandedTo(minimumSize()));
}

// Raising the generation first drops results from any earlier comparison that are still decoding.
// m_pending counts the decodes that checkShown waits for. refresh runs before the decodes start,
// so the panes first show the "Decoding…" messages.
void CompareWindow::compare(const CompareRequest& request) {
    m_request = request;
    ++*m_generation;
    m_holding = false;
    m_fitting = true;
    m_announced = false;
    const auto start = [](const QString& path, const QString& message) {
        Side side;
        side.path = path;
        side.facts.fileBytes = FileSize::FileSizeOf(path);
        side.message = message;
        return side;
    };
    m_source =
        start(request.sourcePath, tr("Decoding %1…").arg(QFileInfo(request.sourcePath).fileName()));
    // A row that failed has no copy to decode. Its copy side carries the failure reason as its
    // message.
    m_copy = request.reduced ? start(request.copyPath, tr("Decoding the reduced copy…"))
                             : start(QString(), request.failureReason);
    m_pending = request.reduced ? 2 : 1;

    totals->setText(request.runTotals);
    setWindowTitle(tr("%1 – Vantorel").arg(QFileInfo(request.sourcePath).fileName()));
    refresh();
    decode(m_source, Compare::Counting::DistinctColours);
    if (request.reduced) {
        decode(m_copy, Compare::Counting::PaletteEntries);
    }
    show();
    raise();
    activateWindow();
    (copyPane->isVisible() ? copyPane : sourcePane)->setFocus(Qt::OtherFocusReason);
}

// The generation is read before the task starts. A result is used only if no later compare, close
// or destruction has raised the generation since. side refers to m_source or m_copy, members that
// the finished handler fills in.
void CompareWindow::decode(Side& side, Compare::Counting counting) {
    const quint64 generation = m_generation->load();
    auto* watcher = new QFutureWatcher<Compare::DecodedPicture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, &side, generation] {
        // The watcher is freed whether or not its result is still wanted.
        watcher->deleteLater();
        if (m_generation->load() != generation) {
            return;
        }
        // The decode says what went wrong in its result; anything thrown past it still ends
        // as a message in the pane, never as the end of the program.
        Compare::DecodedPicture picture;
        try {
            picture = watcher->result();
        } catch (...) {
            picture.error = tr("Not enough memory to show this picture.");
        }
        decoded(side, std::move(picture));
    });
    watcher->setFuture(QtConcurrent::run(
        &m_decoders, [latest = m_generation, generation, path = side.path, counting] {
            const auto stillWanted = [&latest, generation] { return latest->load() == generation; };
            // A request that was replaced before its turn came costs nothing.
            if (!stillWanted()) {
                // This empty result is never shown: the generation has already moved on, so the
                // finished handler returns before reading it.
                return Compare::DecodedPicture{};
            }
            return Compare::decodePicture(path, counting, stillWanted);
        }));
}

// A null image means the decode failed, and its error text becomes the pane's message. Otherwise
// the facts are filled in from the picture. A refit follows only while in fit mode, and checkShown
// may then announce that the pictures are shown.
void CompareWindow::decoded(Side& side, Compare::DecodedPicture picture) {
    --m_pending;
    if (picture.image.isNull()) {
        side.message = picture.error;
    } else {
        side.image = picture.image;
        side.message.clear();
        side.facts.decoded = true;
        side.facts.width = static_cast<quint32>(picture.image.width());
        side.facts.height = static_cast<quint32>(picture.image.height());
        side.facts.colours = picture.colours;
    }
    refresh();
    if (m_fitting) {
        zoomToFit();
    }
    checkShown();
}

void CompareWindow::showSide(PicturePane& pane, const Side& side) {
    if (!side.image.isNull()) {
        pane.showPicture(side.image);
    } else {
        pane.showMessage(side.message);
    }
}

// A failed row hides the copy column and ignores the flip view. The flip view hides the source
// column. While a hold lasts, the copy pane shows the source: for example, in flip with Space
// held, the copy pane shows m_source and its caption adds "(held)".
void CompareWindow::refresh() {
    const bool failedRow = !m_request.reduced;
    const bool flip = m_view == View::Flip && !failedRow;
    const QString name = QFileInfo(m_request.sourcePath).fileName();

    m_sourceColumn->setVisible(!flip);
    m_copyColumn->setVisible(!failedRow);
    if (!flip) {
        showSide(*sourcePane, m_source);
    }
    if (!failedRow) {
        showSide(*copyPane, flip && m_holding ? m_source : m_copy);
    }

    const QString sourceTitle = tr("Source: %1").arg(name);
    const QString sourceText = Compare::sourceFactsText(m_source.facts);
    const QString copyText = failedRow
                                 ? tr("Fail to reduce: %1").arg(m_request.failureReason)
                                 : Compare::copyFactsText(m_copy.facts, m_source.facts.fileBytes);
    sourceCaption->setText(sourceTitle);
    sourceFacts->setText(sourceText);
    copyFacts->setText(copyText);
    // A pane's painted message ("Not enough memory to show this picture.") is read out after
    // the facts, since a screen reader cannot read paint.
    const auto describe = [](PicturePane& pane, const QString& facts) {
        pane.setAccessibleDescription(
            pane.message().isEmpty() ? facts : facts + QLatin1Char(' ') + pane.message());
    };
    sourcePane->setAccessibleName(tr("Source picture"));
    describe(*sourcePane, sourceTitle + QStringLiteral(". ") + sourceText);
    if (flip && m_holding) {
        copyCaption->setText(tr("Source: %1 (held)").arg(name));
        copyPane->setAccessibleName(tr("Source picture, shown while held"));
        describe(*copyPane, sourceTitle + QStringLiteral(". ") + sourceText);
    } else {
        copyCaption->setText(
            flip ? tr("Reduced copy (hold Space or a mouse button to see the source)")
                 : tr("Reduced copy"));
        copyPane->setAccessibleName(tr("Reduced copy"));
        describe(*copyPane, tr("Reduced copy. %1").arg(copyText));
    }

    sideBySideButton->setChecked(m_view == View::SideBySide);
    flipButton->setChecked(m_view == View::Flip);
    // A failed row has only one picture, so both view buttons are disabled.
    sideBySideButton->setEnabled(!failedRow);
    flipButton->setEnabled(!failedRow);
    updateZoomText();
}

// The setting is written and any hold released only when the view actually changes. The refresh
// runs either way.
void CompareWindow::setView(View view) {
    if (view != m_view) {
        m_view = view;
        m_holding = false;
        m_settings.WriteSetting(kViewKey, view == View::Flip ? kFlipValue : kSideBySideValue);
    }
    refresh();
}

void CompareWindow::setHolding(bool holding) {
    if (holding != m_holding) {
        m_holding = holding;
        refresh();
    }
}

// Uses the source's size, or the copy's while the source has no image.
QSize CompareWindow::pictureSize() const {
    return !m_source.image.isNull() ? m_source.image.size() : m_copy.image.size();
}

// The fit is measured on whichever pane is visible, since the source pane is hidden in the flip
// view. m_fitting stays true, so later resizes and decodes refit. setZoom is called only when the
// window's or either pane's zoom differs from the fit.
void CompareWindow::zoomToFit() {
    const PicturePane* pane = sourcePane->isVisible() ? sourcePane : copyPane;
    const double zoom = Compare::fitZoom(pictureSize(), pane->viewport()->size());
    m_fitting = true;
    if (zoom != m_zoom || sourcePane->zoom() != zoom || copyPane->zoom() != zoom) {
        m_zoom = zoom;
        sourcePane->setZoom(zoom);
        copyPane->setZoom(zoom);
    }
    updateZoomText();
}

// Any explicit zoom leaves fit mode. The zoom is clamped to the smallest and largest zoom steps,
// and both panes get the same zoom and anchor.
void CompareWindow::zoomTo(double zoom, QPointF anchor) {
    m_fitting = false;
    m_zoom = std::clamp(zoom, Compare::kSmallestZoom, Compare::kLargestZoom);
    sourcePane->setZoom(m_zoom, anchor);
    copyPane->setZoom(m_zoom, anchor);
    updateZoomText();
}

// Positive steps zoom in once each and negative steps zoom out once each: -2 applies zoomOut
// twice. zoomTo then clamps the result.
void CompareWindow::zoomInOut(int steps, QPointF anchor) {
    double zoom = m_zoom;
    for (; steps > 0; --steps) {
        zoom = Compare::zoomIn(zoom);
    }
    for (; steps < 0; ++steps) {
        zoom = Compare::zoomOut(zoom);
    }
    zoomTo(zoom, anchor);
}

// A zoom of 0.4567 shows "46 %", or "Fit (46 %)" while fitting. Each zoom button is disabled once
// its limit is reached.
void CompareWindow::updateZoomText() {
    const QString percent = QStringLiteral("%1 %").arg(qRound(m_zoom * 100.0));
    zoomText->setText(m_fitting ? tr("Fit (%1)").arg(percent) : percent);
    zoomInButton->setEnabled(m_zoom < Compare::kLargestZoom);
    zoomOutButton->setEnabled(m_zoom > Compare::kSmallestZoom);
}

// picturesShown is emitted at most once per compare. It waits until no decode is pending and until
// each visible pane that has a picture has painted it. compare resets m_announced.
void CompareWindow::checkShown() {
    if (m_announced || m_pending > 0) {
        return;
    }
    for (const PicturePane* pane : {sourcePane, copyPane}) {
        if (pane->isVisible() && !pane->picture().isNull() && !pane->hasPaintedPicture()) {
            return;
        }
    }
    m_announced = true;
    emit picturesShown();
}

// Only a hide the program itself asks for closes this window. A spontaneous hide, such as one
// coming from the window system, is ignored.
bool CompareWindow::eventFilter(QObject* watched, QEvent* event) {
    // The results window went away (back to the main window, or closed): so does this one.
    if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous()) {
        close();
    }
    return QWidget::eventFilter(watched, event);
}

// Space starts a hold only in the flip view, and key auto-repeat is ignored. Plus and Equal both
// zoom in. Keys not handled here go to QWidget unaccepted.
void CompareWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        if (m_view == View::Flip && !event->isAutoRepeat()) {
            setHolding(true);
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomInOut(1);
        break;
    case Qt::Key_Minus:
        zoomInOut(-1);
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Releasing Space ends any hold in either view. Auto-repeat releases are skipped, so a held key
// does not flicker.
void CompareWindow::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        setHolding(false);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// A spontaneous hide, such as one coming from the window system, keeps everything. A real close
// stores the window size, drops any decodes still running, and lets go of both images and the
// panes' contents.
void CompareWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    m_settings.WriteSetting(kSizeKey,
                            QStringLiteral("%1x%2").arg(size().width()).arg(size().height()));
    // Closed: the decoded pictures are let go, and decodes still under way are dropped.
    ++*m_generation;
    m_pending = 0;
    m_holding = false;
    m_source.image = QImage();
    m_copy.image = QImage();
    sourcePane->showMessage(QString());
    copyPane->showMessage(QString());
}
