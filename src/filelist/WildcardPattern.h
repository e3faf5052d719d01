// A file-name wildcard pattern, matched the way the desktop's file search matches one.
#pragma once

#include <QString>
#include <QStringView>

/// "*" stands for any run of characters, "?" for any one character, everything else for itself;
/// letter case is ignored. A pattern ending in ".*" also matches names without that part, so
/// "*.*" matches every name, also one without a dot. "[" and "]" are plain characters.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);

    [[nodiscard]] bool matches(const QString& name) const;

private:
    [[nodiscard]] static bool matchFolded(QStringView pattern, QStringView name);

    QString m_folded;
    bool m_dotStarOptional = false;
};
