// Save as Template: the name checks, the warning, the save into the user's
// category folder, the replace question and the pre-filled name and
// category of a document made from a template.
#include "TarvelDialogs/TemplateSaveIlskDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Utility/ConfigurationFolders.h"
#include "nubraui/controls/Controls.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"

namespace {

namespace fs = std::filesystem;
using namespace nubraui::controls;
using tarvel::model::TemplateSaveIlskDialogModel;

std::string Utf8Of(const std::u16string& text) { return CString(text).ToUtf8(); }

struct TemplateSaveFixture : kestotest::AppFixture {
    kestotest::ScriptedAlertHandler alerts;
    void SetUp() override
    {
        setenv("KESTO_APP_DIR", (fs::path(std::getenv("KESTO_TEST_ROOT")) / "app").c_str(), 1);
        kestotest::AppFixture::SetUp();
        app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    }
    void TearDown() override
    {
        kestotest::AppFixture::TearDown();
        unsetenv("KESTO_APP_DIR");
    }
    fs::path UserTemplates() const
    {
        return fs::u8path(SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true).ToUtf8()) /
               "Templates";
    }
    CSketchDoc* NewDrawing()
    {
        auto* document = dynamic_cast<kestopro::KsDocument*>(app->CreateKSADocument(4));
        return document ? document->GetSketchDoc() : nullptr;
    }
};

using TemplateSaveModel = TemplateSaveFixture;
using TemplateSaveDialog = TemplateSaveFixture;

TEST_F(TemplateSaveModel, NamesAreTrimmedAndRefusedWithTheirMessages)
{
    struct Case {
        std::u16string typed;
        const char* kept;    // after trimming
        const char* message; // null: accepted
    };
    const char* bad = "The name must be less than 250 characters long and cannot contain any of the following "
                      "characters: ./\\[]:;=,*?<>|";
    const Case cases[] = {
        {u"  Banner \t", "Banner", nullptr},
        {u"Banner 2", "Banner 2", nullptr},
        {u"   ", "", "The field cannot be left blank."},
        {u"Banner v1.2", "Banner v1.2", bad},
        {u"Ads/Banner", "Ads/Banner", bad},
        {std::u16string(249, u'x'), nullptr, nullptr},
        {std::u16string(250, u'x'), nullptr, bad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Of(c.typed).substr(0, 20));
        alerts.texts.clear();
        CString text(c.typed);
        EXPECT_EQ(TemplateSaveIlskDialogModel::IsValidFilename(text, true), c.message == nullptr);
        if (c.kept) {
            EXPECT_EQ(text.ToUtf8(), c.kept);
        }
        if (c.message) {
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_EQ(Utf8Of(alerts.texts[0]), c.message);
            EXPECT_EQ(alerts.flags[0] & 0xF0u, 0x10u) << "a stop icon";
        } else {
            EXPECT_TRUE(alerts.texts.empty());
        }
    }
    alerts.texts.clear();
    CString quiet(u"");
    EXPECT_FALSE(TemplateSaveIlskDialogModel::IsValidFilename(quiet, false));
    EXPECT_EQ(alerts.texts.size(), 0u);
}

TEST_F(TemplateSaveDialog, OKSavesTheDocumentIntoTheCategoryFolderAndTheNextRunShowsWhereItWent)
{
    CSketchDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    doc->SetTemplateDescription(CString(u"A wide banner"));
    alerttest::BoxDriver boxes(alerttest::Press(alerttest::UI_MessageBox::kButtonOK));
    {
        dialogtest::LayoutRuns runs([](UI_Dialog& window) {
            auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_NAME"));
            auto* category = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_POPUP_CATEGORY"));
            auto* description = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_DESCRIPTION"));
            ASSERT_TRUE(name && category && description);
            EXPECT_EQ(Utf8Of(description->GetText()), "A wide banner");
            EXPECT_EQ(category->GetPopupType(), 1) << "a category can be typed";
            EXPECT_TRUE(name->GetText().empty());
            name->UI_UserEditedText(u"  Banner ");
            category->SetValueString(u"Ads");
            category->UI_UserChangedValue(0);
            window.RequestDefault();
        });
        tarvel::dialogs::DoTemplateSaveIlskDialog(doc);
        EXPECT_EQ(runs.runs, 1);
    }
    ASSERT_EQ(boxes.seen.size(), 1u) << "the SWF history warning";
    EXPECT_EQ(Utf8Of(boxes.seen[0].text), "SWF history data will be cleared if saved as template.");
    const fs::path file = UserTemplates() / "Ads" / "Banner.ksa";
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(fs::u8path(doc->GetTemplateFilename().ToUtf8()), file);
    EXPECT_EQ(doc->GetTemplateDescription().ToUtf8(), "A wide banner");
    EXPECT_FALSE(doc->IsModified());
    auto* tab = dynamic_cast<kestopro::KsDocument*>(app->GetActiveDocument());
    ASSERT_TRUE(tab && tab->GetFile());
    EXPECT_EQ(fs::path(Utf8Of(tab->GetFile()->FullPath())), file) << "the tab refers to the template";

    // Again: the name and category come back; the same name asks, and
    // Cancel keeps the dialog open with the focus on the name.
    alerts.answers = {2, 1};
    int shown = 0;
    dialogtest::LayoutRuns again([&](UI_Dialog& window) {
        auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_NAME"));
        auto* category = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_POPUP_CATEGORY"));
        ASSERT_TRUE(name && category);
        EXPECT_EQ(Utf8Of(name->GetText()), "Banner");
        EXPECT_EQ(Utf8Of(category->GetValueString()), "Ads");
        ASSERT_EQ(category->GetItems().size(), 1u) << "the saved category is listed";
        EXPECT_EQ(Utf8Of(category->GetItems()[0]), "Ads");
        window.RequestDefault();
        EXPECT_FALSE(window.IsClosed()) << "Cancel in the replace question";
        ++shown;
        window.RequestDefault();
    });
    alerts.texts.clear();
    tarvel::dialogs::DoTemplateSaveIlskDialog(doc);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_EQ(Utf8Of(alerts.texts[0]), "Banner already exists.\n\nDo you want to replace it?");
}

TEST_F(TemplateSaveDialog, CancelInTheWarningOpensNoDialogAndChangesNothing)
{
    CSketchDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    alerttest::BoxDriver boxes(alerttest::Press(alerttest::UI_MessageBox::kButtonCancel));
    dialogtest::LayoutRuns runs([](UI_Dialog& window) { window.RequestDefault(); });
    tarvel::dialogs::DoTemplateSaveIlskDialog(doc);
    EXPECT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(runs.runs, 0);
    EXPECT_TRUE(doc->GetTemplateFilename().IsEmpty());
    EXPECT_FALSE(fs::exists(UserTemplates()));
}

TEST_F(TemplateSaveDialog, ADocumentFolderIsSavedAsAFolderNamedAfterTheTemplate)
{
    const fs::path work = kestotest::MakeDrawingDocument(fs::path(std::getenv("KESTO_TEST_ROOT")) / "Work" / "Work.xks");
    revozodod::filesupport::File file(CString::FromUtf8(work.string()).Str());
    auto* tab = dynamic_cast<kestopro::KsDocument*>(app->OpenDocument(&file));
    ASSERT_TRUE(tab && tab->GetSketchDoc());
    CSketchDoc* doc = tab->GetSketchDoc();
    ASSERT_TRUE(doc->IsFolderFormat());
    TemplateSaveIlskDialogModel model(doc);
    model.templateName = CString(u"Banner");
    model.category = CString(u"Ads");
    ASSERT_TRUE(model.ValidateAndApply());
    const fs::path saved = UserTemplates() / "Ads" / "Banner" / "Banner.xks";
    EXPECT_EQ(fs::u8path(doc->GetTemplateFilename().ToUtf8()), saved);
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_TRUE(fs::is_regular_file(saved.parent_path() / "DOMDocument.xml"));
}

// Without a user templates folder that can be made nothing is saved
// anywhere: the permissions message shows and the dialog stays.
TEST_F(TemplateSaveModel, NoUserTemplatesFolderRefusesTheSaveWithThePermissionsMessage)
{
    CSketchDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    const fs::path blocked = UserTemplates();
    fs::remove_all(blocked);
    fs::create_directories(blocked.parent_path());
    std::ofstream(blocked) << "not a folder";
    const fs::path appTemplates =
        fs::u8path(SketchUtilities::GetConfigurationPath(false, SketchUtilities::kLocAppConfig, true).ToUtf8()) /
        "Templates";
    const bool appHadTemplates = fs::exists(appTemplates);

    TemplateSaveIlskDialogModel model(doc);
    model.templateName = CString(u"Banner");
    model.category = CString(u"Ads");
    alerts.texts.clear();
    EXPECT_FALSE(model.ValidateAndApply());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(Utf8Of(alerts.texts[0]), "\nIf you cannot change the permissions,\nyou must create a new Templates "
                                       "directory\nin your user-level configuration folder.");
    EXPECT_EQ(alerts.flags[0] & 0xF0u, 0x10u) << "a stop icon";
    EXPECT_TRUE(doc->GetTemplateFilename().IsEmpty()) << "the document is not touched";
    EXPECT_EQ(fs::exists(appTemplates), appHadTemplates);
    EXPECT_FALSE(fs::exists(appTemplates / "Ads"));
    fs::remove(blocked);
}

// The binary form keeps the template's preview frame, and the preview of
// the file on disk starts there.
TEST_F(TemplateSaveDialog, TheBinaryFormKeepsThePreviewFrameAndThePreviewStartsThere)
{
    CSketchDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    doc->SetTemplatePreviewFrame(4);
    TemplateSaveIlskDialogModel model(doc);
    model.templateName = CString(u"Banner");
    model.category = CString(u"Ads");
    ASSERT_TRUE(model.ValidateAndApply());
    const fs::path saved = UserTemplates() / "Ads" / "Banner.ksa";
    ASSERT_TRUE(fs::is_regular_file(saved));
    ASSERT_TRUE(app->CloseAllOpenDocuments(false));

    tarvel::TemplatePreview preview;
    ASSERT_TRUE(preview.PreviewFromDisk(CString::FromUtf8(saved.string())));
    ASSERT_TRUE(preview.GetPreviewedDocument());
    EXPECT_EQ(preview.GetPreviewedDocument()->GetTemplatePreviewFrame(), 4u);
    EXPECT_EQ(preview.GetActiveFrame(), 4);
    preview.Destroy();
}

} // namespace
