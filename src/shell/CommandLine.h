// The program's own command line: help, the version, or files and folders for the list.
#pragma once

#include <QString>
#include <QStringList>

namespace CommandLine {

struct Request {
    enum class Action { Start, Help, Version, Error };
    Action action = Action::Start;
    /// For Start: the files and folders named, in the order given, as written.
    QStringList paths;
    /// For Error: what is wrong, one line.
    QString error;
};

/// Reads the arguments that follow the program's name. "--" ends the options, so a file whose
/// name begins with "-" can still be named.
[[nodiscard]] Request Parse(const QStringList& arguments);

/// How many of the arguments Qt's own option parser may see: those before the first "--".
[[nodiscard]] qsizetype QtArgumentCount(const QStringList& arguments);

[[nodiscard]] QString HelpText();
[[nodiscard]] QString VersionText();

/// The full path, with the platform's separators, of a path as a user or a file manager passes
/// it: relative to workingFolder, or a file: address.
[[nodiscard]] QString FullPath(const QString& argument, const QString& workingFolder);

} // namespace CommandLine
