// What `vantorel --reduce` is asked to do: the choices, the output folder and the paths, read
// from the arguments with built-in defaults only (the window's stored choices play no part).
#pragma once

#include "conversion/ReductionChoice.h"
#include "results/SaveOptions.h"

#include <QString>
#include <QStringList>

namespace Batch {

struct ReduceOptions {
    Conversion::ReductionChoice choice;
    /// Converters at once as asked; 0 for one per core.
    int filesAtOnce = 0;
    QString outputFolder;
    /// --keep-tree, --skip-larger, --keep-times.
    Results::SaveOptions save;
    /// Files and folders, as written, in the order given.
    QStringList paths;
    bool json = false;
    bool dryRun = false;
    bool help = false;
    /// What is wrong with the arguments, one line; "" when nothing is.
    QString error;
};

/// True when the arguments (those after the program's name) ask for a batch run: "--reduce"
/// before any "--".
[[nodiscard]] bool IsRequested(const QStringList& arguments);

/// Reads the arguments after the program's name. "--" ends the options.
[[nodiscard]] ReduceOptions ParseReduceOptions(const QStringList& arguments);

} // namespace Batch
