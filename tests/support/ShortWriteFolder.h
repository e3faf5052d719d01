// A folder where writing stops part-way, as on a disk that fills up: the system takes part of a
// write, then refuses the rest with its own reason. Real writes, real refusals: nothing is faked.
#pragma once

#include <QString>
#include <QtGlobal>

class ShortWriteFolder {
public:
    /// From now on, no file written in folder (an empty folder) grows beyond room bytes. When
    /// this account may mount, folder becomes a file system of that size; elsewhere a limit on
    /// the size of every file the process writes stands in, until this object goes.
    ShortWriteFolder(const QString& folder, qint64 room);
    ~ShortWriteFolder();
    ShortWriteFolder(const ShortWriteFolder&) = delete;
    ShortWriteFolder& operator=(const ShortWriteFolder&) = delete;

    /// The system's own words for the refusal: "No space left on device" or "File too large".
    [[nodiscard]] QString reason() const;

private:
    QString m_folder;
    bool m_mounted = false;
    unsigned long long m_previousLimit = 0;
};
