// Form1's set-up: controls, load step, colour choice, pointer convention and closing.
#include "shell/Form1.h"

#include "conversion/DitherChoice.h"
#include "shell/AppServices.h"
#include "shell/ChoiceAccessible.h"
#include "shell/Constants.h"
#include "shell/DialogErrorReporter.h"
#include "shell/Dialogs.h"
#include "shell/Main.h"
#include "shell/OptionsWindow.h"
#include "shell/PaletteEntry.h"
#include "shell/RandomSource.h"
#include "shell/Settings.h"
#include "shell/SkinFramework.h"
#include "shell/Splash.h"
#include "shell/Twips.h"
#include "shell/WindowSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <cmath>

Form1::Form1(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services) {
    // Qt keeps the first accessibility interface made for a control for the control's whole life,
    // and makes one at the control's first accessibility event (naming it is one), whether or not
    // a screen reader listens. So ours must be in place before the first drop-down exists.
    ChoiceAccessible::install();
    buildControls();
}

Form1::~Form1() = default;

void Form1::buildControls() {
    setObjectName(QStringLiteral("Form1"));
    // A fixed single border: minimise and close, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    PushButton5 = MakePushButton(this, "PushButton5", tr("Help"));
    PushButton7 = MakePushButton(this, "PushButton7", tr("Options…"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(1);
    ListView1->setToolTip(tr("Drag and drop files here. Double-click item to remove it. Move bar "
                             "to right and out of window to reveal full names."));
    // Screen readers name controls by their caption; these three have none of their own.
    ListView1->setAccessibleName(tr("PCX File(s)"));
    PushButton1 = MakePushButton(this, "PushButton1", tr("Add PCX File(s)"));
    PushButton3 = MakePushButton(this, "PushButton3", tr("Add All PCX File(s) In Folder"));
    PushButton6 = MakePushButton(this, "PushButton6", tr("Clear List"));
    PushButton4 = MakePushButton(this, "PushButton4", tr("Load Sample/Example Files"));
    Frame1 = new QGroupBox(tr("Colors"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setAccessibleName(tr("Colors"));
    m_paletteEntry = new PaletteEntry(*Combo1, m_services.dialogs, m_services.settings, this);
    Label1 = new QLabel(tr("&Dither:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Combo2 = new QComboBox(Frame1);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setAccessibleName(tr("Dither"));
    // The label names the list for screen readers and its Alt key reaches it.
    Label1->setBuddy(Combo2);
    Combo2->setToolTip(tr("None: drawings, logos and barcodes. Fine dots: photographs. Pattern: "
                          "fewer bytes, for a byte cap"));
    PushButton2 = MakePushButton(this, "PushButton2", tr("Start Reducing"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // Text only while a run goes ("K of N files").
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(tr("Progress"));
    SkinFramework1 = new SkinFramework(this);
    SkinFramework1->setObjectName(QStringLiteral("SkinFramework1"));
    SetBackgroundColor(*this, Qt::white);
    SetBackgroundColor(*Frame1, Qt::white);

    PushButton5->setGeometry(TwipsRect(this, 120, 120, 3840, 405));
    PushButton7->setGeometry(TwipsRect(this, 4080, 120, 3840, 405));
    ListView1->setGeometry(TwipsRect(this, 120, 630, 7800, 1815));
    PushButton1->setGeometry(TwipsRect(this, 120, 2520, 3840, 405));
    PushButton3->setGeometry(TwipsRect(this, 4080, 2520, 3840, 405));
    PushButton6->setGeometry(TwipsRect(this, 120, 3015, 3840, 405));
    PushButton4->setGeometry(TwipsRect(this, 4080, 3015, 3840, 405));
    Frame1->setGeometry(TwipsRect(this, 120, 3465, 7800, 800));
    // The list gives up the frame's right part to the dithering choice, keeping ample room for
    // its longest entry.
    Combo1->setGeometry(TwipsRect(this, 240, 300, 4215, 345));
    Label1->setGeometry(TwipsRect(this, 4575, 300, 900, 345));
    Combo2->setGeometry(TwipsRect(this, 5475, 300, 2085, 345));
    PushButton2->setGeometry(TwipsRect(this, 120, 4365, 7800, 405));
    ProgressBar1->setGeometry(TwipsRect(this, 120, 4890, 7800, 405));
    setFixedSize(TwipsToPixelsX(this, 8040), TwipsToPixelsY(this, 5400));
    CloseOnQuitKey(*this);

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Click(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Click(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Click(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Click(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(PushButton7, &QPushButton::clicked, this, [this] { PushButton7_Click(); });
    auto* optionsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    optionsKey->setContext(Qt::WindowShortcut);
    connect(optionsKey, &QShortcut::activated, this, [this] { PushButton7_Click(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });

    for (QPushButton* button : {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5,
                                PushButton6, PushButton7}) {
        WatchMouseMoves(button, [this] { PushButton_MouseMove(); });
    }
    WatchMouseMoves(this, [this] { Form_MouseMove(); });
    WatchMouseMoves(Frame1, [this] { Frame1_MouseMove(); });
    WatchMouseMoves(ListView1, [this] { ListView1_MouseMove(); });
    setUpFileList();
    m_stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopKey->setContext(Qt::WindowShortcut);
    m_stopKey->setEnabled(false);
    connect(m_stopKey, &QShortcut::activated, this, [this] { StopReducing(); });
}

void Form1::Form_Load() {
    ApplySkin();
    CenterOnScreen(*this);
    setWindowTitle(Constants::kAppTitle);
    setWindowIcon(ApplicationIcon());
    m_pointer.loadShippedHandImage(m_services.applicationFolder);
    OpenHomePageAtRandom();
    if (!m_splash) {
        m_splash = std::make_unique<Splash>(m_services);
    }
    m_splash->SplashShow();

    ListView1->setHeaderLabels({tr("PCX File(s)")});
    ListView1->header()->resizeSection(0, TwipsToPixelsX(this, 7000));
    FitColumnCaptions(*ListView1->header());
    LoadColourList();
    m_paletteEntry->add();
    bool ok = false;
    int index =
        m_services.settings.ReadSetting(QStringLiteral("Combo1"), QStringLiteral("0")).toInt(&ok);
    if (!ok || index < 0 || index >= Combo1->count()) {
        index = 0;
    }
    index = m_paletteEntry->restore(index);
    Combo1->setCurrentIndex(index);
    Combo1_Click();
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    LoadDitherList();
    // An old tick ("1") reads as fine dots, the only dithering there was.
    Combo2->setCurrentIndex(static_cast<int>(Conversion::ditheringFromStored(
        m_services.settings.ReadSetting(Conversion::kDitherKey, QString()))));
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Combo2_Click(); });
}

void Form1::Combo1_Click() {
    if (!m_paletteEntry->follow(Combo1->currentIndex())) {
        return; // the pick was undone, and the entry before stored again
    }
    m_services.settings.WriteSetting(QStringLiteral("Combo1"),
                                     QString::number(Combo1->currentIndex()));
}

void Form1::PushButton7_Click() {
    OptionsWindow window(m_services.settings, m_services.cores, this);
    if (m_services.dialogs.showOptions(window)) {
        window.store();
    }
}

void Form1::Combo2_Click() {
    m_services.settings.WriteSetting(
        Conversion::kDitherKey,
        Conversion::storedDithering(static_cast<Conversion::Dithering>(Combo2->currentIndex())));
}

void Form1::ApplySkin() {
    const QString skinPath = Main::JoinPath(
        Main::JoinPath(m_services.applicationFolder, QStringLiteral("x")), QStringLiteral("o.cjs"));
    if (!Main::IsPlainFile(skinPath)) {
        return;
    }
    SetSystemColors(*this);
    SkinFramework1->LoadSkin(skinPath, QString());
    SkinFramework1->SetApplyOptions(SkinFramework1->ApplyOptions() | SkinFramework::kFusionBase);
    SkinFramework1->SetApplyToApplication(true);
    SkinFramework1->SetEnabled(true);
    SkinFramework1->ApplyWindow(this);
}

void Form1::OpenHomePageAtRandom() {
    if constexpr (!Constants::kHomePageDraw) {
        return;
    }
    // One start in a hundred: the draw falls in [0.06, 0.07). Kept in floating point so that no
    // draw, however odd, can overflow a conversion.
    const double n = std::floor(m_services.random.draw() * 100.0) + 1.0;
    if (n == 7.0) {
        m_services.dialogs.openAddress(Constants::kHomePage);
    }
}

void Form1::PushButton_MouseMove() {
    m_pointer.overButton();
}
void Form1::Form_MouseMove() {
    m_pointer.overOther();
}
void Form1::Frame1_MouseMove() {
    m_pointer.overOther();
}
void Form1::ListView1_MouseMove() {
    m_pointer.overOther();
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program at once, results window and all. A walk may be
    // waiting inside this call (it processes events); it sees the flag and stops. A run's
    // converters are ended here, with whatever they were writing.
    m_ending = true;
    abandonRun();
    event->accept();
    QApplication::exit(0);
}
