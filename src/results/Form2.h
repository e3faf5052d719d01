// The results window: one row per source of the last run, the output folder, saving and going
// back.
#pragma once

#include <QStringList>
#include <QWidget>

class Form1;
struct AppServices;

class Form2 : public QWidget {
    Q_OBJECT

public:
    Form2(AppServices& services, Form1& mainWindow, QWidget* parent = nullptr);
    ~Form2() override;

    void Form_Load();

    /// The scratch path of every source of the last run, in list order (item i = row i).
    QStringList mColFiles;

private:
    AppServices& m_services;
    Form1& m_mainWindow;
};
