// The output plan: destinations, kept trees and clash numbers.
#include "results/OutputPlan.h"

#include "conversion/RunTable.h"
#include "results/OutputName.h"

namespace Results {

// The case rule may be empty; ignoresCase then reports false for every folder.
OutputPlan::OutputPlan(QString outputFolder, bool keepTree, CaseRule ignoresCase, QChar separator)
    : m_output(std::move(outputFolder)), m_keepTree(keepTree), m_caseRule(std::move(ignoresCase)),
      m_separator(separator) {}

PlannedCopy OutputPlan::place(const QString& source, const QString& base) {
    return plan(source, base, true);
}

PlannedCopy OutputPlan::preview(const QString& source, const QString& base) {
    return plan(source, base, false);
}

bool OutputPlan::ignoresCase(const QString& folder) {
    // Each folder's case rule is asked at most once per plan, and the answer is cached.
    auto known = m_caseOfFolder.constFind(folder);
    if (known == m_caseOfFolder.constEnd()) {
        known = m_caseOfFolder.insert(folder, m_caseRule && m_caseRule(folder));
    }
    return *known;
}

PlannedCopy OutputPlan::plan(const QString& source, const QString& base, bool take) {
    PlannedCopy copy;
    // For example, "/data/game/menu/title.pcx" with base "/data" gives "game/menu/title.pcx",
    // which splits into [game, menu, title.pcx]; dropping the file name leaves [game, menu].
    if (m_keepTree && !base.isEmpty()) {
        const QString below = pathBelowBase(source, base, m_separator);
        if (!below.isEmpty()) {
            copy.subfolders = below.split(m_separator);
            copy.subfolders.removeLast();
        }
    }
    QString folder = m_output;
    for (const QString& subfolder : std::as_const(copy.subfolders)) {
        folder = Main::JoinPath(folder, subfolder, m_separator);
    }
    const QString name = outputName(Main::FileNameFromPath(source, m_separator));
    // The whole path is compared, so "OUT/Game" and "OUT/game" are one folder where case is
    // ignored; the output folder's own part is the same for every copy.
    // Nothing taken yet needs no probe: a plan that only looks (a dry run) writes nothing.
    const bool folded = (take || !m_taken.isEmpty()) && ignoresCase(folder);
    const auto keyOf = [folded](const QString& path) {
        return folded ? path.toCaseFolded() : path;
    };
    const QString first = Main::JoinPath(folder, name, m_separator);
    // This is a reference into the hash; a fresh entry is 0, meaning no number has been tried yet,
    // so counting starts at 1.
    int& next = m_nextNumber[keyOf(first)];
    // For example, once "title-reduced.pcx" is taken, next is 2 and the second copy becomes
    // "title-reduced-2.pcx". If that name was already taken by a source really called so, the loop
    // goes on to 3.
    for (int number = next == 0 ? 1 : next;; ++number) {
        const QString destination =
            number == 1 ? first : Main::JoinPath(folder, numberedName(name, number), m_separator);
        const QString key = keyOf(destination);
        if (!m_taken.contains(key)) {
            // A preview returns the free name but changes neither m_taken nor next, so it never
            // pushes a later copy's number up.
            if (take) {
                m_taken.insert(key);
                next = number + 1;
            }
            copy.destination = destination;
            copy.numbered = number > 1;
            return copy;
        }
    }
}

PlannedCopy planRecord(OutputPlan& plan, const Conversion::RunRecord& record,
                       const SaveOptions& options, bool take) {
    // The checks run in order: stopped, too large, then not smaller. Failed, waiting and running
    // records keep the Save fate.
    const bool reduced = record.state == Conversion::FileState::Reduced;
    PlannedCopy copy;
    if (record.state == Conversion::FileState::Stopped) {
        copy.fate = PlannedCopy::Fate::Stopped;
    } else if (record.state == Conversion::FileState::TooLarge) {
        copy.fate = PlannedCopy::Fate::TooLarge;
    } else if (reduced && options.skipNotSmaller &&
               isNotSmaller(record.sizeBefore, record.sizeAfter)) {
        copy.fate = PlannedCopy::Fate::NotSmaller;
    } else {
        // A row without a copy still names where it would have gone, taking nothing.
        copy = reduced && take ? plan.place(record.source, record.base)
                               : plan.preview(record.source, record.base);
    }
    return copy;
}

std::vector<PlannedCopy> planSave(const Conversion::RunTable& run, const QString& outputFolder,
                                  const SaveOptions& options, OutputPlan::CaseRule ignoresCase) {
    OutputPlan plan(outputFolder, options.keepTree,
                    ignoresCase ? std::move(ignoresCase) : folderCaseOnce());
    std::vector<PlannedCopy> copies;
    copies.reserve(static_cast<std::size_t>(run.size()));
    for (int i = 0; i < run.size(); ++i) {
        // take keeps its default of true, so reduced records claim their names in table order.
        copies.push_back(planRecord(plan, run.at(i), options));
    }
    return copies;
}

QString pathBelowBase(const QString& source, const QString& base, QChar separator) {
    // The separator is added so that "/data2/x" is not taken to lie below "/data".
    const QString prefix = base.endsWith(separator) ? base : base + separator;
    // Windows spells one path in any case; elsewhere the list holds the text the walk made.
    const Qt::CaseSensitivity sensitivity =
        separator == QLatin1Char('\\') ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An empty base, or a source outside it, gives "".
    if (base.isEmpty() || !source.startsWith(prefix, sensitivity)) {
        return QString();
    }
    const QString below = source.mid(prefix.size());
    // Any empty part (from a doubled or trailing separator), "." or ".." rejects the whole path,
    // so "game/../x" gives "".
    for (const QString& part : below.split(separator)) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            return QString();
        }
    }
    return below;
}

QString numberedName(const QString& name, int number) {
    // The number goes before the last dot: ("title-reduced.pcx", 2) gives "title-reduced-2.pcx",
    // and ("readme-reduced", 3) gives "readme-reduced-3".
    const QString suffix = QStringLiteral("-%1").arg(number);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

} // namespace Results
