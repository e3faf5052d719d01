// A path as the system takes it: the bytes the file name codec gives on POSIX systems, UTF-16 on
// Windows.
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace Results {

[[nodiscard]] inline std::filesystem::path systemPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace Results
