// The Create Class dialog through the layout engine's scripted modal runs:
// which layout shows, the name checks of either editor, the saved editor
// choice, and the pending request that creates a class document from the
// template or opens an existing class file.
#include "Preferences/tests/UsageEventRecorder.h"
#include "Dialogs/CreateClassDialog.h"

#include <gtest/gtest.h>

#include "AS3SettingsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"
#include "AppDocuments/TextDocument.h"

namespace {

namespace fs = std::filesystem;
using namespace nubraui::controls;
using tarvel::dialogs::CreateClassIlskDialog;
using tarvel::dialogs::DoCreateClassIlskDialog;
using tarvel::dialogs::DoScriptDocCreate;
using tarvel::dialogs::sSDC;

std::string U8(const std::u16string& text) { return CString(text.c_str()).ToUtf8(); }

// Each test gets its own instance, but the preferences, the builder hook and sSDC are reached
// through names outside it and outlive it. The constructor therefore puts all three into a known
// state, and the destructor takes the hook and the request away again.
struct CreateClassFixture : ::testing::Test {
    kestotest::UsageEventRecorder usage;
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    CSketchDoc doc;
    as3settingstest::RecordingAlerts alerts;
    bool builderInstalled = false;

    CreateClassFixture()
    {
        doc.AddProfile(CString(u"Default"));
        // The hook reads builderInstalled at the time of the call, so a test can switch the
        // external editor on after construction. It holds this, which is why the destructor has to
        // clear it before the fixture is gone.
        tarvel::dialogs::GetBuilderInstalledTest() = [this] { return builderInstalled; };
        // TheExternalEditorSwapsTheRulesAndIsRemembered leaves another editor and a 1 for not
        // asking. Without these two writes, a test that runs after it in the same process could
        // start from those values.
        kestoprocore::KSPreferences::WriteProfileString(u"Application", u"ClassEditor", u"Kesto Professional");
        kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"DontAskForClassEditor", 0);
        sSDC = {};
    }
    ~CreateClassFixture() override
    {
        tarvel::dialogs::GetBuilderInstalledTest() = nullptr;
        sSDC = {};
    }
};

TEST(CreateClassNames, TheExternalEditorsRuleTakesLettersDigitsAmpersandDotAndUnderscore)
{
    // Digits are accepted after the first character only, so _x9 passes and 2D fails. The empty
    // name passes this rule although the dialog, with our editor, refuses it with a message of its
    // own.
    const std::vector<std::pair<const char16_t*, bool>> cases = {
        {u"com.example.Shape", true}, {u"a&b", true}, {u"_x9", true}, {u"", true},
        {u"a$b", false},  {u"2D", false},   {u"a-b", false}, {u"caf\u00e9", false}, {u"a b", false},
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(CString(name).ToUtf8());
        EXPECT_EQ(CreateClassIlskDialog::IsValidClassnameIdentifier(CString(name)), valid);
    }
}

TEST_F(CreateClassFixture, OurEditorChecksTheNameWhileItIsTypedAndOKMakesTheRequest)
{
    std::string layout;
    // The lambda runs while the modal call further down is under way, so what the call returns and
    // stores can be checked only after it. A failing ASSERT inside returns from the lambda, not
    // from the test.
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_CLASSNAME_EDIT"));
        auto* error = dynamic_cast<UI_StaticText*>(FindViewByID(window, "UI_CLASSNAME_ERROR"));
        auto* ok = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_OK"));
        ASSERT_TRUE(field && error && ok);
        EXPECT_EQ(FindViewByID(window, "UI_KESTOPRO_RADIO"), nullptr) << "no editor choice without the external one";
        // The order matters at the end: the last name stays in the field when the default button
        // is requested, so it has to be an accepted one, and it is the name expected back from the
        // call.
        struct Case {
            const char16_t* typed;
            const char* message;  // empty: accepted
        } cases[] = {
            {u"", "Please enter a class name."},
            {u"2D", "Error: Invalid characters"},
            {u"a-b", "Error: Invalid characters"},
            {u"a&b", "Error: Invalid characters"},
            {u"a$b", ""},
            {u"com.example.Shape", ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(U8(c.typed));
            field->UI_UserEditedText(c.typed);
            // An empty message stands for acceptance: OK enabled and the error hidden. The text of
            // the error is compared only when it should be visible.
            EXPECT_EQ(ok->IsEnabled(), *c.message == 0);
            EXPECT_EQ(error->IsVisible(), *c.message != 0);
            if (*c.message) {
                EXPECT_EQ(U8(error->GetText()), c.message);
            }
        }
        window.RequestDefault();
    });
    CString name;
    // The result names the editor: 1 for ours, 2 for the external one, -1 for Cancel or a refused
    // name. With true as the last argument the request stays in sSDC until DoScriptDocCreate
    // carries it out.
    EXPECT_EQ(DoCreateClassIlskDialog(&doc, false, false, nullptr, nullptr, &name, true), 1);
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_EQ(name.ToUtf8(), "com.example.Shape");
    EXPECT_TRUE(sSDC.pending) << "deferred";
    EXPECT_TRUE(sSDC.createNew);
    EXPECT_EQ(sSDC.className.ToUtf8(), "com.example.Shape");
    ASSERT_FALSE(usage.Names().empty());
    EXPECT_EQ(usage.Names().back(), "New AS3 Class file Created in Kesto Pro");
    // Without the external editor OK leaves the choice unset.
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileString(u"Application", u"ClassEditor", u"x").IsEmpty());
    // The fallbacks x and 9 differ from the expected values, so a key that could not be found
    // would fail these two checks instead of passing through its default.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Application", u"DontAskForClassEditor", 9), 0);

    // The pending request: a new class document from the template, current
    // and modified.
    kestopro::BaseDocument* created = DoScriptDocCreate();
    // The cast gives null both for no document and for one of another type, so the next check
    // covers both.
    auto* classDocument = dynamic_cast<kestopro::ASClassDocument*>(created);
    ASSERT_NE(classDocument, nullptr);
    // The typed name is split at its last dot: com.example.Shape gives the package com.example and
    // the class Shape.
    EXPECT_EQ(classDocument->GetPackageName(), u"com.example");
    EXPECT_EQ(classDocument->GetClassName(), u"Shape");
    EXPECT_NE(classDocument->GetBuffer().find("public class Shape"), std::string::npos) << classDocument->GetBuffer();
    EXPECT_EQ(app.Get().GetActiveDocument(), created);
    // Carrying out a request uses it up, so a second call has nothing to do and returns null.
    EXPECT_FALSE(sSDC.pending);
    EXPECT_EQ(DoScriptDocCreate(), nullptr) << "nothing pending";
}

TEST_F(CreateClassFixture, TheExternalEditorSwapsTheRulesAndIsRemembered)
{
    // This has to be set before the dialog is opened: with false, as in the test above, the layout
    // has no editor radio buttons to find.
    builderInstalled = true;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_CLASSNAME_EDIT"));
        auto* ok = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_OK"));
        auto* pro = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "UI_KESTOPRO_RADIO"));
        auto* builder = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "UI_KESTOBUILDER_RADIO"));
        ASSERT_TRUE(field && ok && pro && builder) << "the editor choice of \"CreateInterface\"";
        // Our editor is preselected because the fixture stored Kesto Professional.
        EXPECT_EQ(pro->GetValue(), 1);
        // The two names are ones the rules disagree on: ours refuses a&b and accepts a$b, the
        // external editor's does the opposite. The state of OK therefore shows which rule is in
        // force.
        field->UI_UserEditedText(u"a&b");
        EXPECT_FALSE(ok->IsEnabled());
        builder->UI_UserChangedValue(1);
        EXPECT_TRUE(ok->IsEnabled()) << "switching re-checks at once";
        EXPECT_EQ(pro->GetValue(), 0);
        field->UI_UserEditedText(u"a$b");
        EXPECT_FALSE(ok->IsEnabled());
        field->UI_UserEditedText(u"IShape");
        dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_DONTSHOWAGAIN_CHECK"))->UI_UserChangedValue(1);
        window.RequestDefault();
    });
    CString name;
    EXPECT_EQ(DoCreateClassIlskDialog(&doc, true, false, nullptr, u"kesto.events.EventDispatcher", &name, true), 2);
    EXPECT_EQ(name.ToUtf8(), "IShape");
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Application", u"ClassEditor", u"").ToUtf8(),
              "Kesto Builder");
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Application", u"DontAskForClassEditor", 0), 1);
    // The recorded text carries the fifth argument of the call, not the typed name IShape, and the
    // second argument makes it an interface.
    EXPECT_EQ(usage.Names().back(),
              "New AS3 Interface kesto.events.EventDispatcher Created in Kesto Builder");
    EXPECT_FALSE(sSDC.pending) << "the external editor takes the request";

    // Asked not to ask again, an edit request shows nothing; a stored choice
    // in other letter case still names the external editor.
    kestoprocore::KSPreferences::WriteProfileString(u"Application", u"ClassEditor", u"kesto BUILDER");
    EXPECT_EQ(DoCreateClassIlskDialog(&doc, false, true, u"Main", nullptr, nullptr, true), 2);
    // The count is still that of the first call, so the edit request opened no dialog.
    EXPECT_EQ(run.Runs(), 1);
    // An edit request for a name the external editor refuses.
    EXPECT_EQ(DoCreateClassIlskDialog(&doc, false, true, u"a$b", nullptr, nullptr, true), -1);
    // The refused name raised the first alert of this test; the two calls before it raised none.
    ASSERT_EQ(alerts.texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // and leaves the rest of the message open.
    EXPECT_EQ(alerts.texts[0].rfind("Class names must be valid identifiers", 0), 0u);
}

TEST_F(CreateClassFixture, CancelGivesMinusOneAndEditingAsksNothingWithoutTheExternalEditor)
{
    dialogtest::ScriptedRun run([&](UI_Dialog& window) { window.RequestCancel(); });
    const size_t events = usage.Names().size();
    // The starting value differs from the suggested name, so finding Given afterwards proves that
    // the call wrote to it.
    CString name = u"old";
    EXPECT_EQ(DoCreateClassIlskDialog(&doc, false, false, u"Given", nullptr, &name, true), -1);
    EXPECT_EQ(name.ToUtf8(), "Given") << "the name comes back on Cancel too";
    EXPECT_FALSE(sSDC.pending);
    EXPECT_EQ(usage.Names().size(), events);

    EXPECT_EQ(DoCreateClassIlskDialog(&doc, false, true, u"Main", nullptr, nullptr, true), 1);
    EXPECT_EQ(run.Runs(), 1) << "an edit request shows no dialog";
    EXPECT_TRUE(sSDC.pending);
}

TEST_F(CreateClassFixture, AnExistingClassFileOpensInAScriptTabAndAMissingOneIsReported)
{
    const char* root = std::getenv("TEST_TMPDIR");
    // The string from TempDir lives to the end of this statement, long enough for the path to copy
    // its characters.
    const fs::path folder = fs::path(root ? root : ::testing::TempDir().c_str()) / "createclass";
    fs::create_directories(folder);
    const fs::path file = folder / "Main.as";
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
    // text is complete before the document is opened.
    std::ofstream(file) << "package { public class Main {} }\n";

    // Pending, with both later flags false and a full path at the end: a request to open a file,
    // not to create a class.
    sSDC = {true, CString(u"Main"), CString(), false, false, CString::FromUtf8(file.string())};
    kestopro::BaseDocument* opened = DoScriptDocCreate();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsASDocument());
    EXPECT_EQ(app.Get().GetActiveDocument(), opened);
    // The first call used the request up, so it has to be filled in again.
    sSDC = {true, CString(u"Main"), CString(), false, false, CString::FromUtf8(file.string())};
    EXPECT_EQ(DoScriptDocCreate(), opened) << "an open file comes to the front";

    // An edit request for a class the document's source path defines
    // opens its file, asking nothing.
    dialogtest::ScriptedRun run([](UI_Dialog& window) { window.RequestCancel(); });
    // The class is looked up by name in this folder, where Main.as was written above.
    doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8(folder.string()));
    EXPECT_EQ(DoCreateClassIlskDialog(&doc, false, true, u"Main", nullptr, nullptr, false), 1);
    EXPECT_EQ(run.Runs(), 0);
    // The streamed text is evaluated only if the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    EXPECT_EQ(app.Get().GetActiveDocument(), opened) << "the class file, already open, comes to the front";

    // Gone.as is not created anywhere in this test, so opening it must fail.
    const std::string missing = (folder / "Gone.as").string();
    sSDC = {true, CString(u"Gone"), CString(), false, false, CString::FromUtf8(missing)};
    EXPECT_EQ(DoScriptDocCreate(), nullptr);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "Failed to open ActionScript file: " + missing);
    // A request that fails is cleared as well, so it is not tried again by the next call.
    EXPECT_FALSE(sSDC.pending);
}

} // namespace
