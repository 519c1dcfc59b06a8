// The HTML wrapper page: its template list (order, fallbacks, titles that
// repeat), the size modes, a template change bringing the loaded settings
// back, the version check that follows the template and the target, and
// what OK writes into the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Alerts/tests/AlertTestSupport.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/tests/HtmlTestSupport.h"
#include "TarvelDialogs/PublishPageHTML.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "TarvelDialogs/PublishSettingsDialog.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TarvelDialogs/tests/PublishDialogDriving.h"
#include "TarvelDialogs/tests/PublishTestSupport.h"
#include "Dialogs/ItemTree.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"

namespace htmlpage {

using namespace nubraui::controls;
using namespace htmltests;
using tarvel::controls::ItemTree;
using tarvel::model::PublishPageHTMLModel;
using publishtest::Click;
using publishtest::Find;
using publishtest::FindShown;

// Asks the settings manager for the page by its id, so a test works on the same model object as
// the dialog. The cast gives null if that id belongs to another kind of page.
PublishPageHTMLModel* HtmlModel()
{
    return dynamic_cast<PublishPageHTMLModel*>(
        tarvel::PublishSettingsMgr::Instance()->GetModel(CString(u"PublishHTMLSettings_hc")));
}

// Converts the titles so that a failed comparison prints readable text.
std::vector<std::string> Utf8(const std::vector<CString>& names)
{
    std::vector<std::string> out;
    for (const CString& name : names)
        out.push_back(name.ToUtf8());
    return out;
}

// A detection-capable template names its checking variant.
std::string CheckingTemplate(const std::string& title)
{
    // The dialog tests depend on the difference this makes: with this template the version check
    // box can be used, while with the one titled "Plain" it is disabled.
    return "$TT" + title + "\n$DXcheck.html\n$DS\nChecks.\n$DF\n<p>$TI</p>\n";
}

// The page model of the stage's document, loaded.
PublishPageHTMLModel* Loaded(publishtest::ProfilesStage& s)
{
    // The model belongs to the manager, and the document is set before its properties are read. A
    // test may change the profile and call this again: the same model is then loaded anew, and
    // earlier edits to it are dropped.
    PublishPageHTMLModel* model = HtmlModel();
    model->InitProperties(&s.d.doc);
    model->LoadProperties();
    return model;
}

// By code unit the capital B (66) comes before a (97) and b (98), so the titles are listed as B,
// a, a, b. The file names do not take part in that order, which is why Default.html, titled "b",
// is last at index 3.
TEST(PublishPageHTMLModel, TemplatesSortByCodeUnitAndTheStoredPathFallsBackByFileName)
{
    publishtest::ProfilesStage s;
    WriteFile(HtmlFolder() / "Default.html", Template("b"));
    WriteFile(HtmlFolder() / "Upper.html", Template("B"));
    WriteFile(HtmlFolder() / "Lower.html", Template("a"));
    WriteFile(HtmlFolder() / "Twin.html", Template("a"));

    // A path from another machine: the template of the same file name.
    s.d.doc.WritePublishProfileString(u"PublishHtmlProperties", u"TemplateFileName", CString(u"/elsewhere/Upper.html"));
    PublishPageHTMLModel* model = Loaded(s);
    EXPECT_EQ(Utf8(model->m_templateNames), (std::vector<std::string>{"B", "a", "a", "b"}));
    ASSERT_TRUE(model->m_currentTemplate);
    EXPECT_EQ(model->m_currentTemplate->m_title.ToUtf8(), "B");
    EXPECT_EQ(model->m_selectedTemplate, 0);
    // The stored path is replaced by that of the template really found, not just matched in
    // memory.
    EXPECT_EQ(model->GetProperties()->templateFileName, Path(HtmlFolder() / "Upper.html"));

    // A repeated title picks the first of the list's order.
    model->m_selectedTemplate = 2;
    model->OnTemplateChanged();
    ASSERT_TRUE(model->m_currentTemplate);
    EXPECT_EQ(model->m_currentTemplate->m_filePath, CHtmlTemplateList::Instance().FindName(CString(u"a"))->m_filePath);
    EXPECT_EQ(model->GetProperties()->templateFileName, model->m_currentTemplate->m_filePath);

    // No such file anywhere: the default template.
    s.d.doc.WritePublishProfileString(u"PublishHtmlProperties", u"TemplateFileName", CString(u"/gone/Missing.html"));
    model = Loaded(s);
    ASSERT_TRUE(model->m_currentTemplate);
    EXPECT_EQ(model->m_currentTemplate->m_title.ToUtf8(), "b");
    EXPECT_EQ(model->m_selectedTemplate, 3);
}

// With an empty template folder the stored name must survive, so that the profile does not lose
// its choice on a machine without the templates. The page still counts as valid, so the other
// settings can be saved.
TEST(PublishPageHTMLModel, WithoutTemplatesThePageKeepsTheStoredNameAndListsNothing)
{
    publishtest::ProfilesStage s;
    s.d.doc.WritePublishProfileString(u"PublishHtmlProperties", u"TemplateFileName", CString(u"/gone/Mine.html"));
    PublishPageHTMLModel* model = Loaded(s);
    EXPECT_TRUE(model->m_templateNames.empty());
    EXPECT_EQ(model->m_currentTemplate, nullptr);
    EXPECT_EQ(model->m_templates, nullptr);
    EXPECT_EQ(model->GetProperties()->templateFileName.ToUtf8(), "/gone/Mine.html");
    EXPECT_TRUE(model->ValidateProperties());
}

// Runs the dialog once with `script` on its window.
struct DialogRun {
    // The driver that was installed before this one. It still gets the message boxes and is put
    // back at the end, so runs may be nested as long as they end in reverse order, as local
    // variables do.
    UI_Dialog::ScriptedDriver previous;
    explicit DialogRun(std::function<void(UI_Dialog&)> script)
    {
        // Setting a driver returns the one it replaces. The new one refers to this object, so the
        // object has to stay where it is until the dialog has closed.
        previous = UI_Dialog::SetScriptedModalDriver([this, script](UI_Dialog& dialog) {
            // Message boxes are dialogs too and arrive at the same driver. Without this branch the
            // script would look for the page's controls in an alert. The earlier driver may be
            // empty, hence the test before the call.
            if (dynamic_cast<tarvel::alerts::UI_MessageBox*>(&dialog)) {
                if (previous)
                    previous(dialog);
                return;
            }
            script(dialog);
        });
    }
    ~DialogRun() { UI_Dialog::SetScriptedModalDriver(previous); }
};

TEST(PublishSettingsDialog, TheHtmlPageSizesByModeAndATemplateBringsTheLoadedSettingsBack)
{
    publishtest::ProfilesStage s;
    // The stage is given in twentieths of a pixel: 11000 / 20 = 550 wide and 8000 / 20 = 400 high,
    // the numbers expected below.
    s.d.doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
    WriteFile(HtmlFolder() / "Default.html", Template("Plain"));
    WriteFile(HtmlFolder() / "Check.html", CheckingTemplate("Checking"));
    s.d.doc.WritePublishProfileString(u"PublishHtmlProperties", u"TemplateFileName", Path(HtmlFolder() / "Check.html"));
    s.d.doc.WritePublishProfileInt(u"PublishHtmlProperties", u"VersionDetectionIfAvailable", 1);
    s.d.doc.WritePublishProfileInt(u"PublishHtmlProperties", u"Quality", 2);
    s.d.doc.WritePublishProfileInt(u"PublishHtmlProperties", u"Units", 1);
    s.d.doc.WritePublishProfileInt(u"PublishHtmlProperties", u"Width", 320);
    s.d.doc.WritePublishProfileInt(u"PublishHtmlProperties", u"Height", 240);
    DialogRun run([&](UI_Dialog& window) {
        auto* tree = Find<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(tree);
        // The row is clicked first because FindShown, used for the size fields, passes over views
        // that are not visible. Those ids occur on several pages, so a plain search could return
        // the field of another page.
        Click(*tree, "HTML Wrapper");
        auto* templates = Find<UI_Popup>(window, "UI_TEMPLATE");
        auto* units = Find<UI_Popup>(window, "UI_PUB_DIMENSIONS");
        auto* quality = Find<UI_Popup>(window, "UI_QUALITY");
        auto* width = FindShown<UI_HotTextNumber>(window, "UI_PUB_WIDTH");
        auto* height = FindShown<UI_HotTextNumber>(window, "UI_PUB_HEIGHT");
        auto* detect = Find<UI_Checkbox>(window, "UI_DETECT_VERSION");
        auto* minor = Find<UI_HotTextNumber>(window, "UI_VER_MINOR");
        ASSERT_TRUE(templates && units && quality && width && height && detect && minor);
        ASSERT_EQ(templates->GetItems(), (std::vector<std::u16string>{u"Checking", u"Plain"}));
        EXPECT_EQ(templates->GetValue(), 0);
        EXPECT_EQ(width->GetNumber(), 320);
        EXPECT_EQ(width->GetMaximum(), 32000);
        EXPECT_EQ(minor->GetMaximum(), 999);
        EXPECT_EQ(minor->GetUnitLabel(), u".");
        EXPECT_TRUE(detect->IsEnabled());

        // Units 2 is percent, 1 is pixels and 0 follows the stage. Each change of mode sets its
        // own size: percent starts at 100 by 100, and going back to pixels gives the stage's 550
        // by 400, not the loaded 320 by 240. Mode 0 shows the stage's size but locks the fields.
        units->UI_UserChose(2);
        EXPECT_EQ(width->GetNumber(), 100);
        EXPECT_EQ(height->GetNumber(), 100);
        EXPECT_EQ(width->GetUnitLabel(), u" percent");
        units->UI_UserChose(1);
        EXPECT_EQ(width->GetNumber(), 550) << "the stage in pixels";
        EXPECT_EQ(height->GetNumber(), 400);
        EXPECT_EQ(width->GetUnitLabel(), u" px");
        units->UI_UserChose(0);
        EXPECT_EQ(width->GetNumber(), 550);
        EXPECT_FALSE(width->IsEnabled());
        EXPECT_FALSE(height->IsEnabled());

        // Another template: the loaded quality and size come back, the mode
        // stays; this one has no version check.
        units->UI_UserChose(2);
        quality->UI_UserChose(5);
        templates->UI_UserChose(1);
        EXPECT_EQ(quality->GetValue(), 2);
        EXPECT_EQ(units->GetValue(), 2);
        EXPECT_EQ(width->GetNumber(), 100) << "percent again";
        EXPECT_FALSE(detect->IsEnabled());
        // The box shows 0 because this template cannot check versions, but the model keeps the
        // loaded setting. OK therefore still writes 1 for it, and a later template with a check
        // finds it on.
        EXPECT_EQ(detect->GetValue(), 0);
        EXPECT_FALSE(minor->IsEnabled());
        EXPECT_TRUE(HtmlModel()->GetProperties()->versionDetectionIfAvailable) << "the setting stays";
        Find<UI_TextButton>(window, "UI_OK")->Click();
    });
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 1);
    const CString section(u"PublishHtmlProperties");
    // The fallback of 7 is none of the expected values, so a key that OK failed to write shows up
    // as a failure.
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(section, u"Units", 7), 2);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(section, u"Width", 7), 100);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(section, u"Quality", 7), 2);
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(section, u"VersionDetectionIfAvailable", 7), 1);
    EXPECT_EQ(s.d.doc.GetPublishProfileString(section, u"TemplateFileName", u""), Path(HtmlFolder() / "Default.html"));
}

TEST(PublishSettingsDialog, TheHtmlVersionNumbersFollowTheTargetAndTheirFields)
{
    publishtest::ProfilesStage s;
    WriteFile(HtmlFolder() / "Default.html", CheckingTemplate("Checking"));
    s.d.doc.WritePublishProfileInt(u"PublishHtmlProperties", u"VersionDetectionIfAvailable", 1);
    // Each entry ends with a semicolon and starts with its major version. For player 10 the page
    // takes "10,2,152,0" and shows 10 as text, with 2 and 152 in the two number fields.
    s.d.doc.WritePublishProfileString(u"PublishHtmlProperties", u"VersionInfo", CString(u"9,0,115,0;10,2,152,0;"));
    DialogRun run([&](UI_Dialog& window) {
        auto* tree = Find<ItemTree>(window, "UI_ITEM_TREE");
        auto* players = Find<UI_Popup>(window, "UI_PLAYER_OPTIONS");
        ASSERT_TRUE(tree && players);
        const auto& items = players->GetItems();
        // The player is found by its label, so the test does not depend on its place in the list.
        // The iterator is checked before its distance from the start is used as an index.
        auto ten = std::find(items.begin(), items.end(), u"Kesto Player 10");
        ASSERT_NE(ten, items.end());
        players->UI_UserChose(static_cast<size_t>(ten - items.begin()));
        Click(*tree, "HTML Wrapper");
        auto* major = Find<UI_StaticText>(window, "UI_VER_MAJOR");
        auto* minor = Find<UI_HotTextNumber>(window, "UI_VER_MINOR");
        auto* incremental = Find<UI_HotTextNumber>(window, "UI_VER_INCRE");
        auto* detect = Find<UI_Checkbox>(window, "UI_DETECT_VERSION");
        ASSERT_TRUE(major && minor && incremental && detect);
        EXPECT_EQ(CString(major->GetText()).ToUtf8(), "Version: 10 .");
        EXPECT_EQ(minor->GetNumber(), 2);
        EXPECT_EQ(incremental->GetNumber(), 152);
        EXPECT_EQ(detect->GetValue(), 1);
        EXPECT_TRUE(minor->IsEnabled());
        // The typed 47 replaces 152 in the entry of player 10. The check is switched off
        // afterwards, which disables the fields but does not discard the number: OK writes it all
        // the same.
        incremental->BeginInPlaceEdit();
        incremental->UI_UserCommittedText(u"47");
        detect->UI_UserChangedValue(0);
        EXPECT_FALSE(minor->IsEnabled());
        Find<UI_TextButton>(window, "UI_OK")->Click();
    });
    EXPECT_EQ(tarvel::dialogs::DoPublishSettingsDialog(&s.view), 1);
    const CString section(u"PublishHtmlProperties");
    EXPECT_EQ(s.d.doc.GetPublishProfileInt(section, u"VersionDetectionIfAvailable", 7), 0);
    // Looks for the two entries inside the stored text, because the list may hold other versions
    // as well. The entry of player 9 has to be there unchanged, as the edit concerned the chosen
    // target alone.
    const std::string versions = s.d.doc.GetPublishProfileString(section, u"VersionInfo", u"").ToUtf8();
    EXPECT_NE(versions.find("10,2,47,0;"), std::string::npos) << versions;
    EXPECT_NE(versions.find("9,0,115,0;"), std::string::npos) << versions;
}

} // namespace htmlpage
