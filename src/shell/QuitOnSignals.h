// Ending the program when it is asked to from outside its windows: a logout or kill (SIGTERM),
// Ctrl+C (SIGINT), a closed terminal (SIGHUP).
#pragma once

#include "shell/Platform.h"

class QuitOnSignals {
public:
    /// From now on a request closes every shown window through its own close handling, as the
    /// user would (the results window deletes its scratch files, the main window stops a running
    /// converter), and then ends the event loop.
    QuitOnSignals();

    /// True once a request has come. One that came before the event loop started cannot end it:
    /// the caller does not start it then.
    [[nodiscard]] bool requested() const { return m_requested; }

private:
    bool m_requested = false;
    Platform::QuitSignals m_signals;
};
