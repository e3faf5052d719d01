// Form2's set-up: window and controls, the load step and the pointer convention.
#include "results/Form2.h"

#include "conversion/FileSize.h"
#include "conversion/RunTable.h"
#include "results/OutputName.h"
#include "results/RunTotals.h"
#include "results/SaveOptions.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/Main.h"
#include "shell/Settings.h"
#include "shell/Twips.h"
#include "shell/WindowSetup.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <algorithm>

namespace {

// How long a change to the rows may wait to be shown with others.
constexpr int kGatheringMs = 200;

// QStandardPaths gives an empty string where it knows no desktop location, and defaultOutputFolder
// then falls back to the home folder.
QString desktopFolder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

} // namespace

// The table starts out empty rather than null, so runTable(), mColFiles() and showEvent can
// dereference m_table before any run has set one.
Form2::Form2(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_table(std::make_shared<Conversion::RunTable>()) {
    buildControls();
}

Form2::~Form2() = default;

void Form2::buildControls() {
    // Each control gets the object name of its member, so a lookup by name finds the field it is
    // stored in.
    setObjectName(QStringLiteral("Form2"));
    // A fixed single border with a minimise box and no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The font is set on the window, so every control built below inherits bold Arial 9.
    QFont font(QStringLiteral("Arial"), 9, QFont::Bold);
    setFont(font);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    // The list starts without columns; setHeaderLabels in Form_Load makes the three.
    ListView1->setColumnCount(0);
    ListView1->setAccessibleName(tr("Results"));
    // Every row is one line of text; telling the view so keeps a run of many thousand files
    // quick to show.
    ListView1->setUniformRowHeights(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(tr("Run totals"));
    // Only selection is allowed, so the totals can be copied with the mouse but not edited.
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Frame1 = new QGroupBox(tr("Save Files(s) To This Folder"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Text1 and PushButton7 are children of Frame1, so their rectangles below are measured inside
    // the group box and not the window.
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(tr("Output folder"));
    PushButton7 = MakePushButton(Frame1, "PushButton7", tr("..."));
    PushButton7->setAccessibleName(tr("Browse for the output folder"));
    PushButton8 = MakePushButton(this, "PushButton8", tr("< Back"));
    PushButton6 = MakePushButton(this, "PushButton6", tr("Save Results"));

    ListView1->setGeometry(TwipsRect(this, 120, 120, 7800, 2880));
    Label1->setGeometry(TwipsRect(this, 120, 3030, 7800, 240));
    Frame1->setGeometry(TwipsRect(this, 120, 3300, 7800, 810));
    Text1->setGeometry(TwipsRect(this, 240, 300, 6540, 345));
    PushButton7->setGeometry(TwipsRect(this, 6960, 300, 600, 345));
    PushButton8->setGeometry(TwipsRect(this, 120, 4215, 3720, 405));
    PushButton6->setGeometry(TwipsRect(this, 3960, 4215, 3960, 405));
    // The fixed size follows from the layout: 120 + 7800 + 120 = 8040 twips across, and the
    // buttons end at 4215 + 405 = 4620, leaving a margin to 4725.
    setFixedSize(TwipsToPixelsX(this, 8040), TwipsToPixelsY(this, 4725));
    CloseOnQuitKey(*this);

    // Every change reaches the setting, both typing and setText from code such as Form_Load and
    // the folder browser.
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(PushButton7, &QPushButton::clicked, this, [this] { PushButton7_Click(); });
    connect(PushButton8, &QPushButton::clicked, this, [this] { PushButton8_Click(); });

    // The three push buttons share one handler, which asks for the hand pointer; every other area
    // asks for the default.
    for (QPushButton* button : {PushButton6, PushButton7, PushButton8}) {
        WatchMouseMoves(button, [this] { PushButton_MouseMove(); });
    }
    WatchMouseMoves(this, [this] { Form_MouseMove(); });
    WatchMouseMoves(Frame1, [this] { Frame1_MouseMove(); });
    WatchMouseMoves(ListView1, [this] { ListView1_MouseMove(); });
    WatchMouseMoves(Text1, [this] { Text1_MouseMove(); });
    // This needs ListView1 to exist already, since it connects to the list and filters its keys.
    setUpComparison();
    // The timer fires once. QueueRecord only starts it when it is idle, so the first change of a
    // batch waits at most 200 ms, however many follow it.
    m_gathering.setSingleShot(true);
    m_gathering.setInterval(kGatheringMs);
    connect(&m_gathering, &QTimer::timeout, this, [this] { ShowQueuedRecords(); });
}

// The stored output folder is written into Text1 here. Its textChanged handler writes it back, so
// the default becomes stored as soon as it is shown.
void Form2::Form_Load() {
    SetSystemColors(*this);
    CenterOnScreen(*this);
    setWindowTitle(Constants::kAppTitle);
    setWindowIcon(ApplicationIcon());

    // This loads the image that pointer value 99 shows.
    m_pointer.loadShippedHandImage(m_services.applicationFolder);

    // Read once: later runs keep whatever the box holds by then.
    const QString stored = m_services.settings.ReadSetting(
        QStringLiteral("Output Folder"),
        Results::defaultOutputFolder(desktopFolder(), QDir::toNativeSeparators(QDir::homePath())));
    Text1->setText(stored);
    if (stored.isEmpty()) {
        // The box was empty already, so setText() reported no change; store the value anyway.
        Text1_Change();
    }

    // Setting the labels sets the column count to three.
    ListView1->setHeaderLabels({tr("Preview"), tr("Size Before"), tr("Size After")});
    // The widths are 5000 + 1300 + 1300 = 7600 twips, within the list's 7800.
    ListView1->header()->resizeSection(0, TwipsToPixelsX(this, 5000));
    ListView1->header()->resizeSection(1, TwipsToPixelsX(this, 1300));
    ListView1->header()->resizeSection(2, TwipsToPixelsX(this, 1300));
    FitColumnCaptions(*ListView1->header());
}

// The totals and the "Size After" cells are worked out again on every show, so they follow both
// the latest table and the current Options.
void Form2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Label1->setText(Results::runTotalsText(*m_table));
    const bool skip = Results::readSaveOptions(m_services.settings).skipNotSmaller;
    // Only rows already in the list are touched; a record whose row was never added is skipped.
    const int rows = std::min(ListView1->topLevelItemCount(), m_table->size());
    for (int i = 0; i < rows; ++i) {
        const Conversion::RunRecord& entry = m_table->at(i);
        // Both ways are written, so turning the skip option on or off between two shows switches
        // the cell between "Not smaller" and the size.
        if (entry.state == Conversion::FileState::Reduced &&
            Results::isNotSmaller(entry.sizeBefore, entry.sizeAfter)) {
            ListView1->topLevelItem(i)->setText(
                2, skip ? tr("Not smaller") : FileSize::FormatFileSize(entry.sizeAfter));
        }
    }
}

void Form2::SetRunTable(std::shared_ptr<const Conversion::RunTable> table) {
    // A null table is replaced by an empty one, which keeps m_table non-null.
    m_table = table ? std::move(table) : std::make_shared<Conversion::RunTable>();
    // What was queued belongs to the table before.
    m_queued.clear();
    m_gathering.stop();
}

QStringList Form2::mColFiles() const {
    return m_table->scratchPaths();
}

void Form2::QueueRecord(int record) {
    // The set drops duplicates, so a record changed several times in one batch is shown once, with
    // its latest state.
    m_queued.insert(record);
    if (!m_gathering.isActive()) {
        m_gathering.start();
    }
}

void Form2::ShowQueuedRecords() {
    // Stopping first means a direct call also cancels the pending timeout, so the same batch is
    // not shown twice.
    m_gathering.stop();
    QList<int> records = m_queued.values();
    m_queued.clear();
    // The records are shown in ascending order, so rows are appended in list order.
    std::sort(records.begin(), records.end());
    for (const int record : std::as_const(records)) {
        ShowRecord(record);
    }
}

void Form2::ShowRecord(int record) {
    // Indices outside the table are ignored, so a stale or negative index does nothing.
    if (record < 0 || record >= m_table->size()) {
        return;
    }
    // This fills any gap with name-only rows. With rows 0 to 2 present and record 5 arriving, rows
    // 3, 4 and 5 are added; rows 3 and 4 get their sizes when they are shown themselves.
    while (ListView1->topLevelItemCount() <= record) {
        const Conversion::RunRecord& shown = m_table->at(ListView1->topLevelItemCount());
        auto* row = new QTreeWidgetItem(ListView1);
        row->setText(0, Main::FileNameFromPath(shown.source));
    }
    const Conversion::RunRecord& shown = m_table->at(record);
    QTreeWidgetItem* row = ListView1->topLevelItem(record);
    row->setText(1, FileSize::FormatFileSize(shown.sizeBefore));
    QString after;
    QString reason;
    switch (shown.state) {
    // Waiting and running leave the cell and the reason empty, which clears any text from an
    // earlier state.
    case Conversion::FileState::Waiting:
    case Conversion::FileState::Running:
        break;
    case Conversion::FileState::Reduced:
        after = FileSize::FormatFileSize(shown.sizeAfter);
        break;
    case Conversion::FileState::Failed:
        after = tr("Fail to reduce");
        reason = shown.failureReason;
        break;
    case Conversion::FileState::Stopped:
        after = tr("Stopped");
        reason = shown.failureReason;
        break;
    case Conversion::FileState::TooLarge:
        after = tr("Too large");
        reason = shown.failureReason;
        break;
    }
    row->setText(2, after);
    // An empty reason is stored as an invalid QVariant, so the role reads as null rather than as
    // an empty string.
    row->setData(2, kFailureReasonRole, reason.isEmpty() ? QVariant() : QVariant(reason));
    row->setToolTip(2, reason);
    // A screen reader reads the description where a mouse user points for the tooltip.
    row->setData(2, Qt::AccessibleDescriptionRole, reason);
}

void Form2::PushButton_MouseMove() {
    // The hand image shows over buttons; the four handlers below all ask for the default pointer.
    m_pointer.overButton();
}
void Form2::Form_MouseMove() {
    m_pointer.overOther();
}
void Form2::Frame1_MouseMove() {
    m_pointer.overOther();
}
void Form2::ListView1_MouseMove() {
    m_pointer.overOther();
}
void Form2::Text1_MouseMove() {
    m_pointer.overOther();
}
