// Message texts keep the line breaks they are built with (CR LF, lone CR); Qt's labels break
// lines only at LF, so texts are turned into that form when they are shown.
#pragma once

#include <QString>

[[nodiscard]] inline QString WithDisplayedLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
