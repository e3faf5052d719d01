// The splash window.
#include "shell/Splash.h"

#include "shell/AppServices.h"
#include "shell/Constants.h"
#include "shell/Main.h"
#include "shell/Settings.h"
#include "shell/Twips.h"
#include "shell/WindowSetup.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cmath>

namespace {
/// Draws the one-pixel frame lines above the picture; clicks pass through to the check box.
class FrameLines final : public QWidget {
public:
    FrameLines(QWidget* parent, const std::array<QLineF, 4>& lines)
        : QWidget(parent), m_lines(lines) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLines(const std::array<QLineF, 4>& lines) {
        m_lines = lines;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
        for (const QLineF& line : m_lines) {
            painter.drawLine(TwipsToPixelsX(this, line.x1()), TwipsToPixelsY(this, line.y1()),
                             TwipsToPixelsX(this, line.x2()), TwipsToPixelsY(this, line.y2()));
        }
    }

private:
    std::array<QLineF, 4> m_lines;
};

QRect toPixels(const QWidget* widget, const QRectF& twips) {
    return TwipsRect(widget, twips.left(), twips.top(), twips.width(), twips.height());
}
} // namespace

Splash::Splash(AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_services(services) {
    setObjectName(QStringLiteral("Splash"));
    // The splash is no reason for the program to end when it goes.
    setAttribute(Qt::WA_QuitOnClose, false);
    SetBackgroundColor(*this, Qt::white);
    setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    Image1->setAccessibleName(Constants::kAppTitle);

    Check1 = new QCheckBox(tr("Hide this at next startup"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    SetBackgroundColor(*Check1, Qt::white);
    // A skin laid on the whole program would otherwise repaint the box in its own colours.
    Check1->setStyleSheet(QStringLiteral("QCheckBox { background-color: white; color: black; }"));
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });

    m_frameLines = new FrameLines(this, m_layout.lines);
}

Splash::~Splash() = default;

bool Splash::Prepare() {
    bool isNumber = false;
    double showAgain =
        m_services.settings.ReadSetting(QStringLiteral("ShowAgain"), QStringLiteral("0"))
            .toDouble(&isNumber);
    if (!isNumber) {
        // Only "0" and "1" are ever written; anything else is taken as the default.
        showAgain = 0;
    }
    if (showAgain != 0) {
        return false;
    }

    const QString folder = Main::JoinPath(m_services.applicationFolder, QStringLiteral("Splash"));
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        return false;
    }
    const QString picturePath = Main::JoinPath(folder, names.first());
    if (!Main::FileExists(picturePath)) {
        return false;
    }

    setWindowTitle(Constants::kAppTitle);
    const QPixmap picture(picturePath);
    if (picture.isNull()) {
        return false;
    }
    Image1->setPixmap(picture);
    const QSizeF pictureTwips(picture.width() * 1440.0 / logicalDpiX(),
                              picture.height() * 1440.0 / logicalDpiY());
    m_layout = LayoutSplash(pictureTwips);
    // The picture keeps its own pixel size; only the strip below it comes from twips.
    QRect imageRect = toPixels(this, m_layout.image);
    imageRect.setWidth(picture.width());
    Image1->setGeometry(imageRect);
    setFixedSize(imageRect.width(), imageRect.height());
    Check1->setGeometry(toPixels(this, m_layout.checkBox));
    auto* lines = static_cast<FrameLines*>(m_frameLines);
    lines->setLines(m_layout.lines);
    lines->setGeometry(rect());
    lines->raise();
    return true;
}

void Splash::SplashShow() {
    if (!Prepare()) {
        return;
    }
    show();
    CenterOnScreen(*this);
    WaitSeconds(4);
    hide();
}

void Splash::WaitSeconds(double seconds) {
    // A local event loop with a timer keeps the window live without spinning the processor, and a
    // monotonic timer is untouched by midnight or clock changes.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

void Splash::Check1_Click() {
    m_services.settings.WriteSetting(QStringLiteral("ShowAgain"), Check1->isChecked()
                                                                      ? QStringLiteral("1")
                                                                      : QStringLiteral("0"));
}
