// A window's one pointer setting: 0 the default arrow, 99 the window's hand image, 11 the busy
// hourglass. Moves over push buttons ask for the hand, moves elsewhere for the arrow; neither
// replaces the hourglass, which only the long actions set and clear.
#pragma once

#include <QCursor>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

class PointerSetting {
public:
    static constexpr int kDefault = 0;
    static constexpr int kHand = 99;
    static constexpr int kBusy = 11;

    explicit PointerSetting(QWidget* window) : m_window(window) {}

    /// Loads the hand image from a Windows cursor file; without it the hand shows the arrow.
    void loadHandImage(const QString& cursorFile);
    /// Loads the hand image shipped as HAND-M.CUR in applicationFolder, when it is there.
    void loadShippedHandImage(const QString& applicationFolder);
    [[nodiscard]] bool hasHandImage() const { return m_hand.has_value(); }
    /// The loaded hand image, hot spot included; empty without one.
    [[nodiscard]] const std::optional<QCursor>& handImage() const { return m_hand; }

    [[nodiscard]] int value() const { return m_value; }
    void set(int value);

    /// The pointer moved over a push button.
    void overButton();
    /// The pointer moved over the window or one of its other controls.
    void overOther();

private:
    QWidget* m_window;
    std::optional<QCursor> m_hand;
    int m_value = kDefault;
};

/// Calls onMove whenever the pointer moves over widget (mouse tracking on, buttons held or not).
void WatchMouseMoves(QWidget* widget, std::function<void()> onMove);
