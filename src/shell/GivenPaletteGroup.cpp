// The "Given palette" group of the Options window.
#include "shell/GivenPaletteGroup.h"

#include "conversion/GivenPalette.h"
#include "shell/Settings.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>
#include <functional>

namespace {

/// Keeps out characters the field never holds; text that does not read yet is allowed while it
/// is typed, and holds back OK.
class FieldRule final : public QValidator {
public:
    // characters lists what the field may hold besides digits and white space; reads decides
    // whether the text as a whole reads, and so whether it counts as finished.
    FieldRule(QString characters, std::function<bool(const QString&)> reads, QObject* parent)
        : QValidator(parent), m_characters(std::move(characters)), m_reads(std::move(reads)) {}

    // Any other character makes the edit Invalid, so the keystroke or paste is refused outright.
    // Otherwise the text stays, and it is Intermediate when reads returns false, which leaves
    // hasAcceptableInput() false. For example, "224-25x" is refused because of the x.
    State validate(QString& text, int& /*position*/) const override {
        for (const QChar c : text) {
            if (!c.isSpace() && (c < QLatin1Char('0') || c > QLatin1Char('9')) &&
                !m_characters.contains(c)) {
                return Invalid;
            }
        }
        // Acceptable only when the whole text reads, so a half-typed range can sit in the field
        // without being rejected.
        return m_reads(text) ? Acceptable : Intermediate;
    }

private:
    QString m_characters;
    std::function<bool(const QString&)> m_reads;
};

} // namespace

GivenPaletteGroup::GivenPaletteGroup(const Settings& settings, QWidget* parent)
    : QGroupBox(tr("Given palette"), parent) {
    setObjectName(QStringLiteral("givenPalette"));
    reservedIndices = new QLineEdit(this);
    reservedIndices->setObjectName(QStringLiteral("reservedIndices"));
    reservedIndices->setAccessibleName(tr("Reserved indices"));
    reservedIndices->setPlaceholderText(tr("e.g. 224-254, 0"));
    reservedIndices->setToolTip(tr("Palette indices no pixel takes: indices and ranges A-B from 0 "
                                   "to 255, separated by commas"));
    // Reserved indices allow commas and hyphens, for lists such as "224-254, 0"; spaces pass
    // through the isSpace test.
    reservedIndices->setValidator(new FieldRule(
        QStringLiteral(",-"),
        [](const QString& text) { return Conversion::parseIndexRanges(text).has_value(); },
        reservedIndices));

    transparentIndex = new QSpinBox(this);
    transparentIndex->setObjectName(QStringLiteral("transparentIndex"));
    transparentIndex->setAccessibleName(tr("Transparent index"));
    // -1 is the spin box minimum, and QSpinBox shows the special value text at its minimum, so -1
    // is how "no transparent index" is held.
    transparentIndex->setRange(-1, 255);
    transparentIndex->setSpecialValueText(tr("None"));
    transparentIndex->setToolTip(tr("The index for pixels that are more transparent than opaque "
                                    "and for the key colour; no other pixel takes it"));

    keyColour = new QLineEdit(this);
    keyColour->setObjectName(QStringLiteral("keyColour"));
    keyColour->setAccessibleName(tr("Key colour"));
    keyColour->setPlaceholderText(tr("R,G,B, e.g. 255,0,255"));
    keyColour->setToolTip(tr("Pixels of exactly this colour take the transparent index"));
    keyColour->setValidator(new FieldRule(
        QStringLiteral(","),
        [](const QString& text) {
            // An empty or all-blank key colour counts as acceptable, so the field can be left
            // without a key colour.
            return text.trimmed().isEmpty() || Conversion::parseKeyColour(text).has_value();
        },
        keyColour));

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("&Reserved indices:"), reservedIndices);
    layout->addRow(tr("&Transparent index:"), transparentIndex);
    layout->addRow(tr("&Key colour:"), keyColour);

    // The fields are filled before the textChanged connections below, so loading the stored values
    // emits no acceptableChanged.
    const Conversion::GivenPalette stored = Conversion::readGivenPalette(settings);
    reservedIndices->setText(Conversion::indexRangesText(stored.reserved));
    transparentIndex->setValue(stored.transparent);
    keyColour->setText(stored.key ? Conversion::keyColourText(*stored.key) : QString());

    // The transparent index is left out because its spin box range already keeps it to -1..255.
    for (QLineEdit* field : {reservedIndices, keyColour}) {
        connect(field, &QLineEdit::textChanged, this,
                [this] { emit acceptableChanged(acceptable()); });
    }
}

bool GivenPaletteGroup::acceptable() const {
    return reservedIndices->hasAcceptableInput() && keyColour->hasAcceptableInput();
}

void GivenPaletteGroup::store(Settings& settings) const {
    Conversion::GivenPalette palette;
    // Text that does not parse is stored as an empty list of reserved ranges.
    palette.reserved = Conversion::parseIndexRanges(reservedIndices->text())
                           .value_or(std::vector<Conversion::IndexRange>{});
    palette.transparent = transparentIndex->value();
    palette.key = Conversion::parseKeyColour(keyColour->text());
    Conversion::writePaletteIndices(settings, palette);
}
