// Test support of the layout dialogs: an application whose resources are a
// given folder, and a scripted modal run.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "nubraui/controls/Dialog.h"
#include "shell/App.h"

namespace dialogtest {

// The application with the test resources (or another folder).
class TestApp {
public:
    explicit TestApp(const std::filesystem::path& folder = KESTO_DIALOG_TEST_RESOURCES);
    kestopro::App& Get() { return m_app; }

private:
    kestopro::App m_app;
};

// Installs a driver for the modal runs while it lives.
class ScriptedRun {
public:
    explicit ScriptedRun(std::function<void(nubraui::controls::UI_Dialog&)> driver);
    ~ScriptedRun();
    int Runs() const { return *m_runs; }

private:
    std::shared_ptr<int> m_runs = std::make_shared<int>(0);
};

} // namespace dialogtest
