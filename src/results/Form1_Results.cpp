// Form1's results window: loaded at the first run, its rows following the run's records, shown
// when the run has ended; its "< Back" shows the main window again.
#include "conversion/ReductionRun.h"
#include "results/Form2.h"
#include "shell/Form1.h"

#include <QTreeWidget>

Form2& Form1::form2() {
    if (!m_form2) {
        m_form2 = std::make_shared<Form2>(m_services);
        m_form2->Form_Load();
        connect(m_form2.get(), &Form2::backRequested, this, [this] { show(); });
    }
    return *m_form2;
}

void Form1::ClearResults() {
    form2().ListView1->clear();
}

void Form1::ShowRunInResults(const Conversion::ReductionRun& run) {
    Form2& results = form2();
    results.SetRunTable(run.table());
    connect(&run, &Conversion::ReductionRun::recordChanged, &results,
            [&results](int record) { results.QueueRecord(record); });
}

void Form1::ShowResults() {
    form2().ShowQueuedRecords();
    form2().show();
}
