// Form1's "Start Reducing" run (being built).
#include "results/Form2.h"
#include "shell/AppServices.h"
#include "shell/Form1.h"

void Form1::PushButton2_Click() {}

Form2& Form1::form2() {
    if (!m_form2) {
        m_form2 = std::make_unique<Form2>(m_services, *this);
        m_form2->Form_Load();
    }
    return *m_form2;
}
