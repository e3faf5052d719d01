// Wildcard matching of file names.
#include "filelist/WildcardPattern.h"

WildcardPattern::WildcardPattern(const QString& pattern)
    : m_folded(pattern.toCaseFolded()), m_dotStarOptional(pattern.endsWith(QStringLiteral(".*"))) {}

bool WildcardPattern::matches(const QString& name) const {
    const QString folded = name.toCaseFolded();
    if (matchFolded(m_folded, folded)) {
        return true;
    }
    return m_dotStarOptional && matchFolded(QStringView(m_folded).chopped(2), folded);
}

bool WildcardPattern::matchFolded(QStringView pattern, QStringView name) {
    // Greedy scan that, on a mismatch, retries from the last "*" one character further on:
    // linear in practice and never exponential, whatever the number of stars.
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
        ++p;
    }
    return p == pattern.size();
}
