// The folders a save's copies go into, made as the copies need them.
#pragma once

#include "results/OutputPlan.h"

#include <QSet>
#include <QString>

namespace Results {

/// Makes the folders a save's copies go into (through Platform::makeSubfolders, so a link on the
/// way is never followed), each once per save.
class OutputFolders {
public:
    explicit OutputFolders(QString outputFolder) : m_output(std::move(outputFolder)) {}
    /// Throws Failure naming the folder and the reason when copy's folder cannot be made.
    void make(const PlannedCopy& copy);

private:
    QString m_output;
    QSet<QString> m_made;
};

} // namespace Results
