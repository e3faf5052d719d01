// Accessibility of the drop-down lists.
#include "shell/ChoiceAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {
QAccessibleInterface* choiceFactory(const QString& /*className*/, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    if (box == nullptr || box->isEditable()) {
        return nullptr;
    }
    return new ChoiceAccessible(box);
}
} // namespace

ChoiceAccessible::ChoiceAccessible(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox) {}

void ChoiceAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(choiceFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QComboBox* ChoiceAccessible::box() const {
    return static_cast<QComboBox*>(widget());
}

void ChoiceAccessible::choose(int index) {
    // Chosen as a user's pick is: the box reports the change and its handlers store it.
    if (index >= 0 && index < box()->count()) {
        box()->setCurrentIndex(index);
    }
}

void* ChoiceAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString ChoiceAccessible::text(QAccessible::Text kind) const {
#ifdef Q_OS_UNIX
    // Screen readers here take a drop-down's name for the entry it shows, and its caption from the
    // label relation (the frame around it), as they do for Qt's own drop-downs; elsewhere the name
    // is the caption.
    const bool nameIsEntry = kind == QAccessible::Name;
#else
    const bool nameIsEntry = false;
#endif
    if (kind == QAccessible::Value || nameIsEntry) {
        return box()->currentText();
    }
    return QAccessibleWidget::text(kind);
}

void ChoiceAccessible::setText(QAccessible::Text kind, const QString& text) {
    if (kind == QAccessible::Value) {
        choose(box()->findText(text, Qt::MatchFixedString));
        return;
    }
    QAccessibleWidget::setText(kind, text);
}

// The entries themselves are reached through the list that opens, as with any drop-down.
int ChoiceAccessible::childCount() const {
    return 1;
}

QAccessibleInterface* ChoiceAccessible::child(int index) const {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

int ChoiceAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child != nullptr && child->object() == box()->view() ? 0 : -1;
}

QStringList ChoiceAccessible::actionNames() const {
    return QStringList{showMenuAction(), pressAction(), increaseAction(), decreaseAction()} +
           QAccessibleWidget::actionNames();
}

void ChoiceAccessible::doAction(const QString& actionName) {
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    } else if (actionName == increaseAction()) {
        choose(box()->currentIndex() + 1);
    } else if (actionName == decreaseAction()) {
        choose(box()->currentIndex() - 1);
    } else {
        QAccessibleWidget::doAction(actionName);
    }
}

QStringList ChoiceAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == increaseAction()) {
        return {QStringLiteral("Down")};
    }
    if (actionName == decreaseAction()) {
        return {QStringLiteral("Up")};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QVariant ChoiceAccessible::currentValue() const {
    return box()->currentIndex();
}

void ChoiceAccessible::setCurrentValue(const QVariant& value) {
    bool isNumber = false;
    const int index = value.toInt(&isNumber);
    if (isNumber) {
        choose(index);
    }
}

QVariant ChoiceAccessible::maximumValue() const {
    return box()->count() - 1;
}

QVariant ChoiceAccessible::minimumValue() const {
    return 0;
}

QVariant ChoiceAccessible::minimumStepSize() const {
    return 1;
}
