// What screen readers see of a drop-down list: its choice as a value they can read and change,
// and actions to step through the entries, besides opening the list as a click does.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

class ChoiceAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ChoiceAccessible(QComboBox* box);

    /// Makes every drop-down list that cannot be typed into use this interface; safe to call
    /// more than once. Lists made before the first call keep Qt's own interface, which Qt has
    /// cached by then.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;

    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    [[nodiscard]] QStringList keyBindingsForAction(const QString& actionName) const override;

    // The value is the index of the chosen entry.
    [[nodiscard]] QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    [[nodiscard]] QVariant maximumValue() const override;
    [[nodiscard]] QVariant minimumValue() const override;
    [[nodiscard]] QVariant minimumStepSize() const override;

private:
    [[nodiscard]] QComboBox* box() const;
    void choose(int index);
};
