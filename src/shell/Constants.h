// Fixed texts and addresses of the product.
#pragma once

#include <QString>

namespace Constants {

inline const QString kAppTitle = QStringLiteral("Vantorel");
inline const QString kOrganisation = QStringLiteral("Tarnwick");
inline const QString kSettingsSection = QStringLiteral("Vantorel");
/// The desktop's name for the program: its .desktop file, icon and metainfo carry it.
inline const QString kAppId = QStringLiteral("example.vantorel.Vantorel");
inline const QString kHomePage = QStringLiteral("https://vantorel.example/");
#ifndef VANTOREL_HOME_PAGE_DRAW
#define VANTOREL_HOME_PAGE_DRAW 1
#endif
/// Whether a start may open the home page (one in a hundred); packages build without it.
inline constexpr bool kHomePageDraw = VANTOREL_HOME_PAGE_DRAW != 0;
inline const QString kSupportAddress = QStringLiteral("support@vantorel.example");

/// The location text that the error box names for a guarded handler, for example
/// "in Kovrak11/7/2013.Form1.PushButton1_Click ".
inline QString location(const QString& window, const QString& handler) {
    return QStringLiteral("in Kovrak11/7/2013.") + window + QLatin1Char('.') + handler +
           QLatin1Char(' ');
}

} // namespace Constants
