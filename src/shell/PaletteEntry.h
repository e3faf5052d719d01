// The colour list's last entry: a palette from a file, picked with the file dialog, named with its
// file and entry count, and kept in the settings store.
#pragma once

#include "conversion/ReductionChoice.h"

#include <QObject>
#include <QString>

class Dialogs;
class QComboBox;
class QWidget;
class Settings;

class PaletteEntry : public QObject {
    Q_OBJECT

public:
    /// The entry's place in the list: after every entry of the colour list.
    static constexpr int kIndex = static_cast<int>(Conversion::kColourList.size());

    /// owner: the window the dialogs belong to.
    PaletteEntry(QComboBox& list, Dialogs& dialogs, Settings& settings, QWidget* owner);

    /// Appends the entry to the list, named after the stored palette when its file still reads.
    void add();
    /// The entry to show for the stored one: storedIndex, or 0 ("256 colors") when it is this
    /// entry and its palette cannot be read any more, which the list's tooltip then says.
    [[nodiscard]] int restore(int storedIndex);
    /// Follows a change of the list's entry, however it was made (mouse, keys, screen reader).
    /// Picking this entry opens the file dialog; false when the pick was undone (cancelled, or
    /// the file gives no palette): the list is back on the entry before, stored again.
    [[nodiscard]] bool follow(int index);

private:
    /// The file dialog, started at the palette in use; true when a palette was taken.
    bool choose();
    void showPalette();
    /// choose(), with the list's activations held: the list's own picks arrive once more as an
    /// activation right after the change they made, and those are not picks of a new palette.
    bool chooseHeld();

    QComboBox& m_list;
    Dialogs& m_dialogs;
    Settings& m_settings;
    QWidget* m_owner;
    QString m_file;
    int m_entries = 0;
    int m_shown = 0;
    int m_activationHolds = 0;
};
