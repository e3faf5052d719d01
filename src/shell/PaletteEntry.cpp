// The palette entry of the colour list.
#include "shell/PaletteEntry.h"

#include "conversion/GivenPalette.h"
#include "shell/Constants.h"
#include "shell/Dialogs.h"
#include "shell/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

PaletteEntry::PaletteEntry(QComboBox& list, Dialogs& dialogs, Settings& settings, QWidget* owner)
    : QObject(&list), m_list(list), m_dialogs(dialogs), m_settings(settings), m_owner(owner) {
    // Picking the entry already shown is the way to change its palette.
    connect(&m_list, &QComboBox::activated, this, [this](int index) {
        if (index == kIndex && m_activationHolds == 0) {
            chooseHeld();
        }
    });
}

void PaletteEntry::add() {
    m_file = m_settings.ReadSetting(Conversion::kPaletteFileKey, QString());
    m_list.addItem(QString());
    if (!m_file.isEmpty()) {
        const Conversion::PaletteSummary summary = Conversion::readPaletteSummary(m_file);
        if (summary.ok()) {
            m_entries = summary.entries;
        } else {
            // Said where the choice is made, not in a box at start, which would stand between
            // the user and every other choice.
            m_list.setToolTip(tr("The palette %1 cannot be read (%2): \"256 colors\" is used "
                                 "until another palette is picked.")
                                  .arg(QDir::toNativeSeparators(m_file), summary.error));
        }
    }
    showPalette();
}

int PaletteEntry::restore(int storedIndex) {
    m_shown = storedIndex == kIndex && m_entries == 0 ? 0 : storedIndex;
    return m_shown;
}

bool PaletteEntry::follow(int index) {
    if (index == m_shown) {
        return true; // the entry shown since the start: nothing was picked
    }
    m_list.setToolTip(QString());
    if (index != kIndex) {
        m_shown = index;
        return true;
    }
    if (chooseHeld()) {
        m_shown = kIndex;
        return true;
    }
    // Back to the entry before; its handler stores it again.
    m_list.setCurrentIndex(m_shown);
    return false;
}

bool PaletteEntry::choose() {
    const QString file = m_dialogs.openFile(
        m_owner, tr("Choose a Palette File"),
        tr("Palette Files (*.pal *.gpl *.act *.lmp *.pcx *.bmp);;All Files (*)"), m_file);
    if (file.isEmpty()) {
        return false;
    }
    const Conversion::PaletteSummary summary = Conversion::readPaletteSummary(file);
    if (!summary.ok()) {
        m_dialogs.messageBox(m_owner, tr("%1 gives no palette: %2").arg(file, summary.error),
                             Constants::kAppTitle, Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        return false;
    }
    m_file = file;
    m_entries = summary.entries;
    m_settings.WriteSetting(Conversion::kPaletteFileKey, file);
    m_list.setToolTip(QString());
    showPalette();
    return true;
}

void PaletteEntry::showPalette() {
    QString caption = tr("Palette from a file…");
    if (m_entries > 0) {
        const QString name = QFileInfo(m_file).fileName();
        caption = m_entries == 1 ? tr("Palette: %1, 1 entry").arg(name)
                                 : tr("Palette: %1, %2 entries").arg(name).arg(m_entries);
    }
    m_list.setItemText(kIndex, caption);
    // The whole path, which the caption leaves out.
    m_list.setItemData(kIndex, m_entries > 0 ? QDir::toNativeSeparators(m_file) : QString(),
                       Qt::ToolTipRole);
}

bool PaletteEntry::chooseHeld() {
    // Held from before the dialog until the list's activation for this pick has come and gone.
    // Counted: the dialog's own event loop may end the hold of an earlier pick meanwhile.
    ++m_activationHolds;
    const bool taken = choose();
    QTimer::singleShot(0, this, [this] { --m_activationHolds; });
    return taken;
}
