// Form1's set-up: controls, load step, colour choice, pointer convention and closing.
#include "shell/Form1.h"

#include "results/Form2.h"
#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/Settings.h"
#include "shell/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}
} // namespace

Form1::Form1(AppServices& services, QWidget* parent) : QWidget(parent), m_services(services) {
    buildControls();
}

Form1::~Form1() = default;

void Form1::buildControls() {
    setObjectName(QStringLiteral("Form1"));
    PushButton5 = makeButton(this, "PushButton5", tr("Help"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(1);
    PushButton1 = makeButton(this, "PushButton1", tr("Add PCX File(s)"));
    PushButton3 = makeButton(this, "PushButton3", tr("Add All PCX File(s) In Folder"));
    PushButton6 = makeButton(this, "PushButton6", tr("Clear List"));
    PushButton4 = makeButton(this, "PushButton4", tr("Load Sample/Example Files"));
    Frame1 = new QGroupBox(tr("Colors"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    PushButton2 = makeButton(this, "PushButton2", tr("Start Reducing"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    PushButton5->setGeometry(TwipsRect(this, 120, 120, 7800, 405));
    ListView1->setGeometry(TwipsRect(this, 120, 630, 7800, 1815));
    PushButton1->setGeometry(TwipsRect(this, 120, 2520, 3840, 405));
    PushButton3->setGeometry(TwipsRect(this, 4080, 2520, 3840, 405));
    PushButton6->setGeometry(TwipsRect(this, 120, 3015, 3840, 405));
    PushButton4->setGeometry(TwipsRect(this, 4080, 3015, 3840, 405));
    Frame1->setGeometry(TwipsRect(this, 120, 3465, 7800, 800));
    Combo1->setGeometry(TwipsRect(this, 240, 300, 7335, 345));
    PushButton2->setGeometry(TwipsRect(this, 120, 4365, 7800, 405));
    ProgressBar1->setGeometry(TwipsRect(this, 120, 4890, 7800, 405));
    setFixedSize(TwipsToPixelsX(this, 8040), TwipsToPixelsY(this, 5400));

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Click(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Click(); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Click(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { PushButton5_Click(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });

    for (QPushButton* button :
         {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton6}) {
        WatchMouseMoves(button, [this] { PushButton_MouseMove(); });
    }
    WatchMouseMoves(this, [this] { Form_MouseMove(); });
    WatchMouseMoves(Frame1, [this] { Frame1_MouseMove(); });
    WatchMouseMoves(ListView1, [this] { ListView1_MouseMove(); });
    setUpFileList();
}

void Form1::Form_Load() {
    setWindowTitle(Constants::kAppTitle);
    ListView1->setHeaderLabels({tr("PCX File(s)")});
    ListView1->header()->resizeSection(0, TwipsToPixelsX(this, 7000));
    for (const char* entry : {"256 colors", "128 colors", "64 colors", "32 colors", "16 colors",
                              "8 colors", "4 colors"}) {
        Combo1->addItem(tr(entry));
    }
    bool ok = false;
    int index =
        m_services.settings.ReadSetting(QStringLiteral("Combo1"), QStringLiteral("0")).toInt(&ok);
    if (!ok || index < 0 || index > 6) {
        index = 0;
    }
    Combo1->setCurrentIndex(index);
    Combo1_Click();
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
}

void Form1::Combo1_Click() {
    m_services.settings.WriteSetting(QStringLiteral("Combo1"),
                                     QString::number(Combo1->currentIndex()));
}

void Form1::ApplySkin() {}
void Form1::OpenHomePageAtRandom() {}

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
    // Closing the main window ends the program at once, results window and all.
    event->accept();
    QApplication::exit(0);
}
