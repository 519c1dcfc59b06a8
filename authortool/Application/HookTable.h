// Ordered tables of named hooks: start-up and shut-down run their steps in
// one fixed order, and each subsystem hangs its work on the step it belongs
// to. A step nobody has registered for does nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kestopro {

class HookTable {
public:
    HookTable(std::string name, std::vector<std::string> steps);

    // Adds a hook to a step; hooks of one step run in the order they were
    // added. An unknown step raises std::invalid_argument.
    void Register(const std::string& step, std::function<void()> hook);
    bool HasHooks(const std::string& step) const;
    const std::vector<std::string>& GetSteps() const { return m_steps; }
    const std::string& GetName() const { return m_name; }

    // Runs the steps in table order. With stopOnError a throwing hook ends
    // the run and its exception goes on; without, every hook still runs and
    // the first exception goes on at the end.
    void Run(bool stopOnError);

private:
    std::string m_name;
    std::vector<std::string> m_steps;
    std::vector<std::vector<std::function<void()>>> m_hooks;
};

// The steps of the application's start-up, of InitApplication within it and
// of TerminateApplication, in the order they run.
const std::vector<std::string>& InitializationSteps();
const std::vector<std::string>& InitApplicationSteps();
const std::vector<std::string>& TerminationSteps();

} // namespace kestopro
