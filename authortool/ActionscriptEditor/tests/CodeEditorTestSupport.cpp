/*
 * Gives each code editor test the same start: resources, coloring and preferences are set before
 * the case, and the shared hint and code-model managers are ended after it. A fixture that
 * overrides these steps calls the base SetUp first and the base TearDown last.
 */
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"

#include <fstream>

#include "ActionscriptEditor/TextEditorColoringManager.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "Preferences/KSPreferences.h"
#include "ActionscriptEditor/tests/QtEditorEnvironment.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"

namespace codeeditortest {

namespace {

// Registered during static initialization, before the tests run; GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const s_toolkit =
    ::testing::AddGlobalTestEnvironment(new QtEditorEnvironment("kesto_CodeEditor_tests"));

} // namespace

void CodeEditorTest::SetUp()
{
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_CODE_EDITOR_RESOURCES));
    kestoauth::TextEditorColoringManager::Instance().Reset();
    using kestoprocore::KSPreferences;
    // Written for each case, so a value one case changes does not carry into the next.
    for (const auto& [key, value] : {std::pair<const char16_t*, int>{u"Word Wrap", 0}, {u"Editor Tab Size", 4},
                                     {u"Editor Color Syntax", 1}, {u"View Line Numbers", 1}})
        KSPreferences::WriteProfileInt(u"Application", key, value);
    KSPreferences::WriteProfileInt(u"ActionsInspector", u"Editor Font Size", 10);
}

void CodeEditorTest::TearDown()
{
    // The app member outlives this call, so both managers end while the application still exists.
    kestoauth::CodeHintManager::Terminate();
    kestoauth::CodeModelManager::Terminate();
}

std::filesystem::path CodeEditorTest::PrefFolder(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(revozodod::utility::UTF16to8(revozodod::filesupport::Dir::PrefDir().FullPath())) / name;
    std::error_code error;
    // This overload does not throw, and a folder that does not exist yet is no error.
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder;
}

void CodeEditorTest::WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps line endings as given; an existing file is overwritten.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace codeeditortest
