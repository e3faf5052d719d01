// The results window (being built).
#include "results/Form2.h"

Form2::Form2(AppServices& services, Form1& mainWindow, QWidget* parent)
    : QWidget(parent), m_services(services), m_mainWindow(mainWindow) {}

Form2::~Form2() = default;

void Form2::Form_Load() {}
