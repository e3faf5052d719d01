// The test-only start mode.
#include "shell/SmokeTest.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace SmokeTest {

// Only the exact value "1" turns the mode on; an unset variable reads as empty, and values such as
// "true" or "0" leave it off.
bool isRequested() {
    return qEnvironmentVariable("VANTOREL_SMOKE_TEST") == QLatin1String("1");
}

void SmokeDialogs::openAddress(const QString& address) {
    std::fprintf(stderr, "smoke test: would open %s\n", qPrintable(address));
}

Dialogs::Answer SmokeDialogs::messageBox(QWidget* /*owner*/, const QString& text,
                                         const QString& /*title*/, Icon /*icon*/, Buttons buttons) {
    // Line breaks become '|' so each message box stays on one line of the error output.
    std::fprintf(stderr, "smoke test: message box: %s\n",
                 qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    // A Yes/No question is declined, so no step that waits on a yes goes ahead; every other button
    // set gets Ok.
    return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
}

void closeWhenShown(QWidget& window, std::function<QStringList()> listed) {
    // Parented to the window, the timer is deleted with it; it polls until the platform window is
    // actually exposed.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, listed] {
        const QWindow* handle = window.windowHandle();
        if (handle == nullptr || !handle->isExposed()) {
            return;
        }
        // Stopping first means the report and the delayed close happen once, not on every later
        // tick.
        poll->stop();
        const QRect frame = window.frameGeometry();
        std::fprintf(stderr, "smoke test: main window exposed, \"%s\", %dx%d at %d,%d\n",
                     qPrintable(window.windowTitle()), window.width(), window.height(), frame.x(),
                     frame.y());
        for (const QString& entry : listed()) {
            std::fprintf(stderr, "smoke test: listed %s\n", qPrintable(entry));
        }
        // Closing goes the user's way, through the window's own close handling.
        QTimer::singleShot(200, &window, &QWidget::close);
    });
    poll->start(50);
}

} // namespace SmokeTest
