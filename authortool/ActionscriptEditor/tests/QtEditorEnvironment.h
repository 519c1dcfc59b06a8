// One toolkit on Qt (offscreen) for a whole test run, with the code
// editor's component installed, gone before the process's exit handlers:
// the environment of every test program whose editors edit for real.
//
//   ::testing::AddGlobalTestEnvironment(new codeeditortest::QtEditorEnvironment("my_tests"));
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nubraui/QtFront.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/texteditor/TextEditor.h"

namespace codeeditortest {

class QtEditorEnvironment : public ::testing::Environment {
public:
    explicit QtEditorEnvironment(std::string program) : m_name(std::move(program)) { m_argv[0] = m_name.data(); }
    void SetUp() override
    {
        m_toolkit = std::make_unique<nubraui::Toolkit>(m_argc, m_argv);
        nubratexteditor::InstallQtTextEditor();
    }
    void TearDown() override
    {
        nubratexteditor::SetEngineFactory({});
        m_toolkit.reset();
    }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<nubraui::Toolkit> m_toolkit;
};

} // namespace codeeditortest
