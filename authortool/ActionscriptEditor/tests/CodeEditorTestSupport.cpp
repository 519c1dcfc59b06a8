#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"

#include <fstream>

#include "ActionscriptEditor/TextEditorColoringManager.h"
#include "ActionscriptEditor/standin/CodeHints.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/QtFront.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/texteditor/TextEditor.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "shell/ResourceManager.h"

namespace codeeditortest {

namespace {

// One toolkit for the whole run, gone before the process's exit handlers.
class ToolkitEnvironment : public ::testing::Environment {
public:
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
    int m_argc = 1;
    char m_name[24] = "kesto_CodeEditor_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<nubraui::Toolkit> m_toolkit;
};
[[maybe_unused]] ::testing::Environment* const s_toolkit =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

} // namespace

void CodeEditorTest::SetUp()
{
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_CODE_EDITOR_RESOURCES));
    kestoauth::TextEditorColoringManager::Instance().Reset();
    using kestoprocore::KSPreferences;
    for (const auto& [key, value] : {std::pair<const char16_t*, int>{u"Word Wrap", 0}, {u"Editor Tab Size", 4},
                                     {u"Editor Color Syntax", 1}, {u"View Line Numbers", 1}})
        KSPreferences::WriteProfileInt(u"Application", key, value);
    KSPreferences::WriteProfileInt(u"ActionsInspector", u"Editor Font Size", 10);
}

void CodeEditorTest::TearDown()
{
    kestoauth::CodeHintManager::Terminate();
    kestoauth::CodeModelManager::Terminate();
}

std::filesystem::path CodeEditorTest::PrefFolder(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(revozodod::utility::UTF16to8(revozodod::filesupport::Dir::PrefDir().FullPath())) / name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder;
}

void CodeEditorTest::WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace codeeditortest
