// Requests to quit from outside, handled as closing the windows.
#include "shell/QuitOnSignals.h"

#include <QApplication>

QuitOnSignals::QuitOnSignals()
    : m_signals([this] {
          m_requested = true;
          QApplication::closeAllWindows();
          QCoreApplication::exit(0);
      }) {}
