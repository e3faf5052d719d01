// The skinning component on Qt style sheets.
#include "shell/SkinFramework.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {
// Null when the running application has no widgets, so the style sheet and style helpers below
// then do nothing.
QApplication* widgetApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}
} // namespace

SkinFramework::SkinFramework(QObject* parent) : QObject(parent) {}

SkinFramework::~SkinFramework() {
    // The application outlives the window that owns this component (and tests build many), so
    // what was set on the application is put back.
    setApplicationSkin(false);
    setFusionBase(false);
}

// Each call drops the previous skin first, so a refused section or an unreadable file leaves none;
// refresh runs on every path, so windows already skinned lose the old sheet too.
bool SkinFramework::LoadSkin(const QString& skinPath, const QString& section) {
    record(kLoadSkin, CallKind::Method);
    m_loaded = false;
    m_styleSheet.clear();
    if (!section.isEmpty()) {
        refresh();
        return false;
    }
    QFile file(skinPath);
    if (!file.open(QIODevice::ReadOnly)) {
        refresh();
        return false;
    }
    m_styleSheet = QString::fromUtf8(file.readAll());
    m_loaded = true;
    refresh();
    return true;
}

int SkinFramework::ApplyOptions() {
    // Reading the options is logged as well, so it appears in calls() between the writes.
    record(kApplyOptions, CallKind::PropertyGet);
    return m_options;
}

void SkinFramework::SetApplyOptions(int options) {
    record(kApplyOptions, CallKind::PropertyPut);
    m_options = options;
    refresh();
}

void SkinFramework::SetApplyToApplication(bool value) {
    record(kApplyToApplication, CallKind::PropertyPut);
    m_applyToApplication = value;
    refresh();
}

void SkinFramework::SetEnabled(bool value) {
    record(kEnabled, CallKind::PropertyPut);
    m_enabled = value;
    refresh();
}

void SkinFramework::ApplyWindow(QWidget* window) {
    record(kApplyWindow, CallKind::Method);
    // Null and repeated windows are skipped; each entry is a QPointer that turns null once its
    // window is destroyed, which refresh then passes over.
    if (window != nullptr && !m_windows.contains(window)) {
        m_windows.append(window);
    }
    refresh();
}

void SkinFramework::refresh() {
    // Nothing is laid on any window before the first ApplyWindow: loading and setting options
    // only prepare the skin.
    const bool active = m_loaded && m_enabled && !m_windows.isEmpty();
    // When the skin goes to the whole application, the windows' own sheets are emptied, so the
    // skin is set in one place only.
    const bool onWindows = active && !m_applyToApplication;
    // Windows are touched only when they get the skin now or had it last time, so a window never
    // skinned keeps its own sheet; for example, SetEnabled(false) after skinning empties each
    // sheet once and clears the flag.
    if (onWindows || m_windowsSkinned) {
        for (const QPointer<QWidget>& window : m_windows) {
            if (window) {
                window->setStyleSheet(onWindows ? m_styleSheet : QString());
            }
        }
        m_windowsSkinned = onWindows;
    }
    setApplicationSkin(active && m_applyToApplication);
    setFusionBase(active && (m_options & kFusionBase) != 0);
}

void SkinFramework::setApplicationSkin(bool on) {
    QApplication* application = widgetApplication();
    if (application == nullptr) {
        return;
    }
    if (on) {
        // The sheet in place before the first skinning is kept only once, so later refreshes never
        // save the skin itself as the sheet to restore.
        if (!m_applicationSkinned) {
            m_previousApplicationSheet = application->styleSheet();
            m_applicationSkinned = true;
        }
        application->setStyleSheet(m_styleSheet);
    } else if (m_applicationSkinned) {
        application->setStyleSheet(m_previousApplicationSheet);
        m_applicationSkinned = false;
    }
}

void SkinFramework::setFusionBase(bool on) {
    if (widgetApplication() == nullptr) {
        return;
    }
    if (on && !m_fusionBaseSet) {
        // The previous style is kept by name and restored through setStyle by name when the base
        // is taken off.
        m_previousStyleName = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        m_fusionBaseSet = true;
    } else if (!on && m_fusionBaseSet) {
        QApplication::setStyle(m_previousStyleName);
        m_fusionBaseSet = false;
    }
}
