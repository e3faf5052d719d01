// Set-up routines every window shares: placement, system colours, designed backgrounds, icon.
#pragma once

#include <QColor>
#include <QIcon>

class QHeaderView;
class QPushButton;
class QString;
class QWidget;

/// Places the window, frame included, in the middle of its screen. Changes nothing else: not the
/// size, not the stacking order, not the focus.
void CenterOnScreen(QWidget& window);

/// The platform's colour for button faces.
[[nodiscard]] QColor SystemButtonFaceColor();

/// Gives the window and its option buttons, check boxes, frames and labels (those inside frames
/// included) the button-face colour. Controls of every other kind keep theirs.
void SetSystemColors(QWidget& window);

/// Fills the widget's background with colour, as its designed colour (white on the main window),
/// and gives its text a colour that reads on it whatever the desktop's palette.
void SetBackgroundColor(QWidget& widget, const QColor& colour);

/// Widens every column whose caption does not fit its designed width; the first column gives up
/// the room the others take, as far as its own caption allows.
void FitColumnCaptions(QHeaderView& header);

/// Ctrl+Q on the window closes it as its close button does.
void CloseOnQuitKey(QWidget& window);

/// The application's icon, in every size it ships.
[[nodiscard]] QIcon ApplicationIcon();

/// A push button with its object name and caption in the push buttons' font, Arial bold 11.25
/// point. Enter presses it while it has the focus, as Space does.
[[nodiscard]] QPushButton* MakePushButton(QWidget* parent, const char* name,
                                          const QString& caption);
