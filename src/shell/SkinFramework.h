// The skinning component: loads a skin (a Qt style sheet) and lays it on windows. Its members are
// known by dispatch identifier, and it keeps a log of every call so that the order can be checked.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class SkinFramework : public QObject {
    Q_OBJECT

public:
    /// The members' dispatch identifiers.
    enum DispatchId : int {
        kApplyOptions = 1,       // property, flags (ApplyOption)
        kLoadSkin = 2,           // method (skin path, section)
        kApplyWindow = 3,        // method (window)
        kApplyToApplication = 5, // property, bool
        kEnabled = 10,           // property, bool
    };
    enum ApplyOption : int {
        /// Draw the skin over the platform-independent Fusion style, so that it looks the same on
        /// every desktop. A style reaches every window of the program, so this one does too.
        kFusionBase = 1,
    };
    enum class CallKind { Method, PropertyGet, PropertyPut };
    struct Call {
        int dispatchId;
        CallKind kind;
        bool operator==(const Call&) const = default;
    };

    explicit SkinFramework(QObject* parent = nullptr);
    /// Takes the skin off again wherever this component put it.
    ~SkinFramework() override;

    /// Reads the skin file. section names a part of the skin file; our skins have one part, named
    /// by the empty text. Returns false (and keeps no skin) when the file cannot be read.
    bool LoadSkin(const QString& skinPath, const QString& section);
    [[nodiscard]] int ApplyOptions();
    void SetApplyOptions(int options);
    /// When true the skin reaches every window and dialog of the program, also those opened later;
    /// otherwise only the windows handed to ApplyWindow.
    void SetApplyToApplication(bool value);
    /// The skin shows while this is true; false takes it off again.
    void SetEnabled(bool value);
    /// Lays the loaded skin on window (and its controls).
    void ApplyWindow(QWidget* window);

    [[nodiscard]] const QList<Call>& calls() const { return m_calls; }
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] QString styleSheet() const { return m_styleSheet; }

private:
    void record(int dispatchId, CallKind kind) { m_calls.append({dispatchId, kind}); }
    void refresh();
    void setApplicationSkin(bool on);
    void setFusionBase(bool on);

    QList<Call> m_calls;
    QString m_styleSheet;
    bool m_loaded = false;
    int m_options = 0;
    bool m_applyToApplication = false;
    bool m_enabled = false;
    QList<QPointer<QWidget>> m_windows;
    bool m_windowsSkinned = false;
    bool m_applicationSkinned = false;
    QString m_previousApplicationSheet;
    bool m_fusionBaseSet = false;
    QString m_previousStyleName;
};
