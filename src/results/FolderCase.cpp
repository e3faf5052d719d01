// The letter-case probe: an existing entry looked up by its other-case spelling, or a probe file.
#include "results/FolderCase.h"

#include "results/FileIdentity.h"
#include "results/SystemPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <memory>
#include <optional>

namespace Results {

namespace {

/// The nearest folder at or above folder that exists.
QString existingFolder(QString folder) {
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) {
            return QString();
        }
        folder = parent;
    }
    return folder;
}

QString otherCase(const QString& name) {
    const QString upper = name.toUpper();
    return upper != name ? upper : name.toLower();
}

/// Whether the entry called name in folder is found by its other-case spelling as itself; nothing
/// when that spelling names a different entry (or case cannot change the name).
std::optional<bool> sameEntryByOtherCase(const QDir& folder, const QString& name) {
    const QString swapped = otherCase(name);
    if (swapped == name) {
        return std::nullopt;
    }
    const auto own = fileIdentity(systemPath(folder.filePath(name)), LinkAtPath::Own);
    const auto other = fileIdentity(systemPath(folder.filePath(swapped)), LinkAtPath::Own);
    if (!own) {
        return std::nullopt;
    }
    if (!other) {
        return false;
    }
    // Some network and FUSE file systems number an entry by the spelling asked for.
    if (*own == *other) {
        return true;
    }
    return std::nullopt;
}

} // namespace

CaseRule folderCaseOnce() {
    // A kept tree of thousands of new folders all lies in folders that exist already: an empty
    // output folder is probed with one file, not one per folder.
    auto known = std::make_shared<QHash<QString, bool>>();
    return [known](const QString& folder) {
        const QString existing = existingFolder(folder);
        auto found = known->constFind(existing);
        if (found == known->constEnd()) {
            found = known->insert(existing, folderIgnoresCase(existing));
        }
        return *found;
    };
}

bool folderIgnoresCase(const QString& folder) {
    const QString existing = existingFolder(folder);
    if (existing.isEmpty()) {
        return false;
    }
    const QDir dir(existing);
    // A few entries are enough: one whose other spelling is missing settles it. A folder of
    // millions is never listed whole.
    QDirIterator entries(existing,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (int looked = 0; looked < 16 && entries.hasNext(); ++looked) {
        if (const auto answer = sameEntryByOtherCase(dir, entries.nextFileInfo().fileName())) {
            return *answer;
        }
    }
    const QString probeName =
        QStringLiteral(".vantorel-case-probe-%1")
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QFile probe(dir.filePath(probeName));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return false;
    }
    probe.close();
    const std::optional<bool> answer = sameEntryByOtherCase(dir, probeName);
    probe.remove();
    return answer.value_or(false);
}

} // namespace Results
