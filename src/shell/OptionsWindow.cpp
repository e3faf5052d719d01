// The Options window's controls, read from and written to the settings store.
#include "shell/OptionsWindow.h"

#include "conversion/CoreShare.h"
#include "conversion/PrinterOptions.h"
#include "results/SaveOptions.h"
#include "shell/GivenPaletteGroup.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

OptionsWindow::OptionsWindow(Settings& settings, int cores, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_cores(std::max(1, cores)) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(tr("Options"));
    setModal(true);

    auto* run = new QGroupBox(tr("Reducing"), this);
    filesAtOnce = new QSpinBox(run);
    filesAtOnce->setObjectName(QStringLiteral("filesAtOnce"));
    filesAtOnce->setRange(1, m_cores);
    filesAtOnce->setAccessibleName(tr("Files at once"));
    filesAtOnce->setToolTip(tr("How many files are converted at the same time (1 to %1, the "
                               "processor cores)")
                                .arg(m_cores));
    auto* runLayout = new QFormLayout(run);
    runLayout->addRow(tr("&Files at once:"), filesAtOnce);

    auto* save = new QGroupBox(tr("Saving"), this);
    keepTree = new QCheckBox(tr("&Keep the folder tree"), save);
    keepTree->setObjectName(QStringLiteral("keepTree"));
    keepTree->setToolTip(tr("Files from an added folder are saved in the same sub-folders below "
                            "the output folder"));
    notSmaller = new QComboBox(save);
    notSmaller->setObjectName(QStringLiteral("notSmaller"));
    // The order of these items is part of the stored meaning: index 1 is "Skip them" both when
    // loading and in store().
    notSmaller->addItems({tr("Save them anyway"), tr("Skip them")});
    notSmaller->setAccessibleName(tr("Copies that are not smaller"));
    keepTimes = new QCheckBox(tr("Keep the source's &modification time"), save);
    keepTimes->setObjectName(QStringLiteral("keepTimes"));
    auto* saveLayout = new QFormLayout(save);
    saveLayout->addRow(keepTree);
    saveLayout->addRow(tr("Copies that are &not smaller:"), notSmaller);
    saveLayout->addRow(keepTimes);

    auto* printers = new QGroupBox(tr("For printers"), this);
    mostBytes = new QLineEdit(printers);
    mostBytes->setObjectName(QStringLiteral("mostBytes"));
    mostBytes->setAccessibleName(tr("Most bytes per copy"));
    mostBytes->setPlaceholderText(tr("no cap"));
    // Digits only; twelve of them already pass any printer's memory.
    mostBytes->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,12}")), mostBytes));
    mostBytes->setToolTip(tr("A copy that cannot be made this small is not written; its row "
                             "reads \"Too large\". Empty: no cap"));
    runLength = new QCheckBox(tr("&Compress (run-length)"), printers);
    runLength->setObjectName(QStringLiteral("runLength"));
    runLength->setToolTip(tr("Off for printers that refuse run-length coded PCX files"));
    auto* printersLayout = new QFormLayout(printers);
    printersLayout->addRow(tr("Most &bytes per copy:"), mostBytes);
    printersLayout->addRow(runLength);

    // The group reads its own fields from settings and writes them back in store().
    givenPalette = new GivenPaletteGroup(settings, this);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The OK button follows acceptableChanged, which the group emits when its reserved indices or
    // key colour text changes.
    connect(givenPalette, &GivenPaletteGroup::acceptableChanged,
            buttons->button(QDialogButtonBox::Ok), &QPushButton::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(run);
    layout->addWidget(save);
    layout->addWidget(printers);
    layout->addWidget(givenPalette);
    layout->addWidget(buttons);

    // QSpinBox clamps setValue to 1..m_cores, so a stored count above this machine's cores shows
    // as the highest allowed value.
    filesAtOnce->setValue(Conversion::filesAtOnce(
        settings.ReadSetting(Conversion::kFilesAtOnceKey, QString()), m_cores));
    const Results::SaveOptions options = Results::readSaveOptions(settings);
    keepTree->setChecked(options.keepTree);
    notSmaller->setCurrentIndex(options.skipNotSmaller ? 1 : 0);
    keepTimes->setChecked(options.keepTimes);
    const Conversion::PrinterOptions printing = Conversion::readPrinterOptions(settings);
    // A cap of 0 or below shows as the empty field, which means no cap.
    mostBytes->setText(printing.maxBytes > 0 ? QString::number(printing.maxBytes) : QString());
    runLength->setChecked(printing.runLength);
}

void OptionsWindow::store() {
    // All the cores is stored as no value, so a machine with more cores later uses them all.
    const int atOnce = filesAtOnce->value();
    // With 8 cores, picking 8 stores an empty value and picking 3 stores "3".
    m_settings.WriteSetting(Conversion::kFilesAtOnceKey,
                            atOnce >= m_cores ? QString() : QString::number(atOnce));
    Results::SaveOptions options;
    options.keepTree = keepTree->isChecked();
    // Index 1 is "Skip them"; any other index, including -1 when nothing is selected, means the
    // copies are saved anyway.
    options.skipNotSmaller = notSmaller->currentIndex() == 1;
    options.keepTimes = keepTimes->isChecked();
    Results::writeSaveOptions(m_settings, options);
    Conversion::PrinterOptions printing;
    // The validator limits the field to at most twelve digits or nothing, so this text is only
    // digits, or empty for no cap.
    printing.maxBytes = Conversion::byteCapFromText(mostBytes->text());
    printing.runLength = runLength->isChecked();
    Conversion::writePrinterOptions(m_settings, printing);
    // accepted only closes the dialog through QDialog::accept, so the choices reach the store only
    // when store() is called.
    givenPalette->store(m_settings);
}
