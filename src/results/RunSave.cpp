// Saving a run's copies.
#include "results/RunSave.h"

#include "conversion/RunTable.h"
#include "results/OutputName.h"
#include "shell/GuardedHandler.h"
#include "shell/Main.h"

namespace Results {

RunSave::RunSave(std::shared_ptr<const Conversion::RunTable> table, QString outputFolder)
    : m_table(std::move(table)), m_outputFolder(std::move(outputFolder)),
      m_saver(m_table->sources()) {}

RunSave::~RunSave() = default;

QString RunSave::destination(int record) const {
    const QString name = outputName(Main::FileNameFromPath(m_table->at(record).source));
    return name.isEmpty() ? QString() : Main::JoinPath(m_outputFolder, name);
}

bool RunSave::saveRecord(int record) {
    const Conversion::RunRecord& entry = m_table->at(record);
    if (entry.state == Conversion::FileState::Stopped) {
        // The user stopped the run before this file was done: nothing to save, nothing wrong.
        emit copyEnded(record, QString(), QString());
        return false;
    }
    const QString target = destination(record);
    QString failure;
    try {
        if (target.isEmpty()) {
            throw Failure(
                QStringLiteral("No output name for %1.").arg(Main::FileNameFromPath(entry.source)));
        }
        m_saver.save(entry.scratchPath, entry.scratchFile.value_or(Conversion::ScratchFile{}),
                     target, entry.source);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    emit copyEnded(record, target, failure);
    return failure.isEmpty();
}

void RunSave::saveAll() {
    for (int record = 0; record < m_table->size(); ++record) {
        saveRecord(record);
    }
    finish();
}

void RunSave::finish() {
    QString failure;
    try {
        m_saver.finish();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    emit ended(failure);
}

} // namespace Results
