// `vantorel --reduce`: a whole batch through the same run and save as the window's, without a
// window or a display. Each copy is saved as soon as it and every file listed before it have
// ended, so a stop keeps every copy finished by then and the copies are the window's, clash for
// clash.
#pragma once

#include "batch/ReduceOptions.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace Batch {

/// What the batch takes from the program around it.
struct BatchEnvironment {
    /// The folder of the program, where the converter is.
    QString applicationFolder;
    /// The private scratch folder; "" when none could be made (then scratchProblem says why).
    QString scratchFolder;
    QString scratchProblem;
    int cores = 1;
    QString workingFolder;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    /// Whether err is a terminal, where the count is rewritten in place.
    bool errIsTerminal = false;
};

/// Exit codes: every copy saved; a file failed or its copy was not saved; the arguments were
/// wrong and nothing ran; SIGINT or SIGTERM stopped the run.
inline constexpr int kAllSaved = 0;
inline constexpr int kSomeNotSaved = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kInterrupted = 130;

/// Runs the batch the options ask for inside the running QCoreApplication; returns the exit code.
/// unnamable: arguments that were not valid text, which name nothing this program can open.
[[nodiscard]] int RunBatch(const ReduceOptions& options, const BatchEnvironment& environment,
                           int unnamable = 0);

} // namespace Batch
