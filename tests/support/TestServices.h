// A complete set of services for window tests: scripted dialogs, a settings file in a temporary
// folder, fixed random draws, and temporary application and scratch folders.
#pragma once

#include "ScriptedDialogs.h"
#include "shell/AppServices.h"
#include "shell/RandomSource.h"
#include "shell/Settings.h"

#include <QQueue>
#include <QTemporaryDir>
#include <memory>

/// Returns queued draws; 0.5 once the queue is empty.
class FixedRandom final : public RandomSource {
public:
    QQueue<double> draws;
    double draw() override { return draws.isEmpty() ? 0.5 : draws.dequeue(); }
};

class TestServices {
public:
    TestServices();

    ScriptedDialogs dialogs;
    FixedRandom random;
    QTemporaryDir root; // holds settings.ini, app/ and temp/
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AppServices> services;

    [[nodiscard]] QString settingsFile() const;
    [[nodiscard]] QString appFolder() const;
    [[nodiscard]] QString tempFolder() const;

    /// Copies a file that the build ships in the application folder (relative path, "/"
    /// separated) into this test's application folder. False when the build's folder lacks it.
    bool copyShippedAsset(const QString& relativePath) const;
};
