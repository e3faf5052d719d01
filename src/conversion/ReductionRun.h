// What one "Start Reducing" run holds while it goes: its table, its choice, its converters and
// how far it has come.
#pragma once

#include "conversion/ConverterProcesses.h"
#include "conversion/ReductionChoice.h"
#include "conversion/RunTable.h"
#include "shell/DialogErrorReporter.h"
#include "shell/GuardedHandler.h"

#include <QString>
#include <chrono>
#include <memory>

struct ReductionRun {
    ReductionRun(DialogErrorReporter reporterToUse, const QString& location,
                 std::chrono::milliseconds timeout, Conversion::ConverterProcesses::Ended onEnded)
        : reporter(reporterToUse), handler(&reporter, location),
          processes(timeout, std::move(onEnded)) {}

    DialogErrorReporter reporter;
    /// Step numbers and error boxes for the whole run, from its start to its last file's end.
    GuardedHandler handler;
    std::shared_ptr<Conversion::RunTable> table = std::make_shared<Conversion::RunTable>();
    Conversion::ReductionChoice choice;
    QString converter;
    int atOnce = 1;
    /// The next record to start; records start in list order.
    int next = 0;
    /// Records that have reached an end.
    int finished = 0;
    bool stopping = false;
    bool ended = false;
    Conversion::ConverterProcesses processes;
};
