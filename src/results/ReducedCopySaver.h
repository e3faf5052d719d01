// Copies reduced scratch files to their destinations for one save, refusing what would destroy
// data: a listed source, or a copy already made in this save from another source of that name.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace Results {

class ReducedCopySaver {
public:
    /// sourcePaths: every listed source; none of them is ever written to.
    explicit ReducedCopySaver(const QStringList& sourcePaths);

    /// Copies scratchPath to destination, replacing an earlier save's copy. The destination only
    /// ever holds a complete copy: the bytes go to a temporary file beside it that is renamed into
    /// place. Throws Failure, naming the cause, when the copy is refused or fails; the
    /// destination is then as it was.
    void save(const QString& scratchPath, const QString& destination);

private:
    QSet<QString> m_sourceKeys;
    QSet<QString> m_savedKeys;
};

} // namespace Results
