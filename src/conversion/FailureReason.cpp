// The one-line reason kept with a failed row.
#include "conversion/FailureReason.h"

#include "conversion/Shell32.h"

#include <QCoreApplication>

namespace {

// A converter gone wrong could print a whole file; a tooltip needs one line of it.
constexpr qsizetype kLongestReason = 300;

QString tr(const char* text) {
    return QCoreApplication::translate("Conversion", text);
}

QString firstLine(const QByteArray& output) {
    for (const QByteArray& line : output.split('\n')) {
        QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty()) {
            if (text.size() > kLongestReason) {
                text = text.left(kLongestReason - 1) + QChar(0x2026);
            }
            return text;
        }
    }
    return {};
}

QString timeoutText(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    if (ms >= 60000 && ms % 60000 == 0) {
        const auto minutes = ms / 60000;
        return minutes == 1 ? tr("did not finish within 1 minute")
                            : tr("did not finish within %1 minutes").arg(minutes);
    }
    // Time-outs shorter than a minute only occur in tests; still say them exactly.
    return tr("did not finish within %1 ms").arg(ms);
}

} // namespace

namespace Conversion {

QString failureReason(qint32 runResult, const QByteArray& errorOutput,
                      std::chrono::milliseconds timeout) {
    if (runResult == Shell32::kTimedOut) {
        return timeoutText(timeout);
    }
    if (runResult == Shell32::kStopped) {
        return tr("was stopped");
    }
    if (runResult > Shell32::kEndedBySignalBase &&
        runResult <= Shell32::kEndedBySignalBase + Shell32::kHighestSignal) {
        return tr("ended by signal %1").arg(runResult - Shell32::kEndedBySignalBase);
    }
    if (runResult < 0) {
        return tr("could not be started");
    }
    if (QString line = firstLine(errorOutput); !line.isEmpty()) {
        return line;
    }
    return runResult == 0 ? tr("ended without writing a file")
                          : tr("ended with code %1 and no message").arg(runResult);
}

} // namespace Conversion
