// Why a file has no reduced copy, in one line the results window can show beside its row.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>

namespace Conversion {

/// The reason for a row that reads "Fail to reduce": the first line the converter printed on its
/// error stream; "did not finish within 5 minutes" when it was stopped at the time-out;
/// "could not be started" when it never ran; otherwise what its exit code says.
[[nodiscard]] QString failureReason(qint32 runResult, const QByteArray& errorOutput,
                                    std::chrono::milliseconds timeout);

} // namespace Conversion
