// The Options window's "Given palette" group: the indices no pixel of a palette from a file takes,
// the transparent index and the key colour that lands on it.
#pragma once

#include <QGroupBox>

class QLineEdit;
class QSpinBox;
class Settings;

class GivenPaletteGroup : public QGroupBox {
    Q_OBJECT

public:
    /// Shows what settings holds.
    GivenPaletteGroup(const Settings& settings, QWidget* parent);

    QLineEdit* reservedIndices = nullptr; // "224-254, 0"
    QSpinBox* transparentIndex = nullptr; // -1 reads "None"
    QLineEdit* keyColour = nullptr;       // "255,0,255"

    /// Whether every field reads; OK waits until they do.
    [[nodiscard]] bool acceptable() const;
    /// Writes the shown choices into the store.
    void store(Settings& settings) const;

signals:
    void acceptableChanged(bool acceptable);
};
