// The splash window: the first picture of the application folder's "Splash" folder with a
// "Hide this at next startup" box, shown for four seconds at start-up.
#pragma once

#include "shell/SplashLayout.h"

#include <QWidget>

class QCheckBox;
class QLabel;
struct AppServices;

class Splash : public QWidget {
    Q_OBJECT

public:
    explicit Splash(AppServices& services, QWidget* parent = nullptr);
    ~Splash() override;

    QLabel* Image1 = nullptr;
    QCheckBox* Check1 = nullptr;

    /// Shows the splash window for its full time, unless the user has turned it off or there is
    /// no readable picture; returns once it is hidden again (at once when it is not shown).
    void SplashShow();
    /// Waits the given time while the window keeps handling its events.
    void WaitSeconds(double seconds);
    void Check1_Click();

    /// Decides whether the window is to be shown and, if so, loads the picture and lays the
    /// window out for it. SplashShow runs this first.
    [[nodiscard]] bool Prepare();
    /// The geometry of the last Prepare, in twips.
    [[nodiscard]] const SplashLayout& layout() const { return m_layout; }

private:
    AppServices& m_services;
    QWidget* m_frameLines = nullptr;
    SplashLayout m_layout;
};
