// Set-up routines every window shares: placement, system colours, designed backgrounds, icon.
#pragma once

#include <QColor>
#include <QIcon>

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

/// Fills the widget's background with colour, as its designed colour (white on the main window).
void SetBackgroundColor(QWidget& widget, const QColor& colour);

/// The application's icon, in every size it ships.
[[nodiscard]] QIcon ApplicationIcon();

/// A push button with its object name and caption in the push buttons' font, Arial bold 11.25
/// point.
[[nodiscard]] QPushButton* MakePushButton(QWidget* parent, const char* name,
                                          const QString& caption);
