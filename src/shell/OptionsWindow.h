// The Options window: the run's, the save's and the printers' choices that are not on the main
// window, kept in the settings store per user. Modal, opened through Dialogs so tests answer it
// without blocking.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class GivenPaletteGroup;
class QLineEdit;
class QSpinBox;
class Settings;

class OptionsWindow : public QDialog {
    Q_OBJECT

public:
    /// Shows what settings holds; cores bounds "Files at once".
    OptionsWindow(Settings& settings, int cores, QWidget* parent = nullptr);

    QSpinBox* filesAtOnce = nullptr;
    QCheckBox* keepTree = nullptr;
    QComboBox* notSmaller = nullptr; // "Save them anyway", "Skip them"
    QCheckBox* keepTimes = nullptr;
    QLineEdit* mostBytes = nullptr; // "Most bytes per copy", empty for no cap
    QCheckBox* runLength = nullptr; // "Compress (run-length)"
    /// Reserved and transparent indices and the key colour of the colour list's palette entry.
    GivenPaletteGroup* givenPalette = nullptr;
    QDialogButtonBox* buttons = nullptr;

    /// Writes the shown choices into the store (what OK does).
    void store();

private:
    Settings& m_settings;
    int m_cores;
};
