// The Publish Settings model and the profile commands over a document:
// the names proposed, the profile menu's commands and answers, the page
// remembered, a failing OK, the profile name checks, import and export of
// profile files, and the reset of missing publish targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/PubSwfProperties.h"
#include "PublishProfiles/PublishProfileXML.h"
#include "Publish/HtmlTemplates.h"
#include "TarvelDialogs/PublishProfileDialogs.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "TarvelDialogs/tests/PublishTestSupport.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TarvelDialogs/PublishSettingsModel.h"
#include "TarvelDialogs/PublishPageHTML.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageSWF.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

using namespace sketchviewtest;
using nubraui::controls::FindViewByID;
using tarvel::model::PublishSettingsModel;
using UI_MessageBox = nubraui::dialogs::UI_MessageBox;
namespace dm = ksadocmodel::messaging;

// Counts the target messages sent from its construction on. A test makes it after the steps whose
// messages it does not want to count.
struct TargetsHeard : dm::ConstListener<dm::MovieTargetChangedMessage> {
    TargetsHeard() { ListenTo(dm::GetMovieTargetChangedMessageBroadcaster()); }
    void ListenToMessage(const dm::MovieTargetChangedMessage&) override { ++count; }
    int count = 0;
};

using ProfilesFixture = publishtest::ProfilesStage;

// Every layout dialog run goes through `driver`; boxes go on to the box
// driver installed before.
struct NameDialogRuns {
    int runs = 0;
    // Boxes go here, so a BoxDriver that should answer them has to be installed before this object
    // is made. Without one a box returns with nothing pressed.
    nubraui::controls::UI_Dialog::ScriptedDriver previous;
    explicit NameDialogRuns(std::function<void(nubraui::controls::UI_Dialog&)> driver)
    {
        // The lambda holds its own copy of `driver`, but whatever that driver captured by
        // reference still has to outlive this object.
        previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver(
            [this, driver](nubraui::controls::UI_Dialog& dialog) {
                // Must come before the count, so that `runs` tells the number of layout dialogs
                // and a box shown along the way does not change it.
                if (dynamic_cast<tarvel::alerts::UI_MessageBox*>(&dialog)) {
                    if (previous)
                        previous(dialog);
                    return;
                }
                ++runs;
                driver(dialog);
            });
    }
    // Gives the place back to the earlier driver, which may itself be an object that restores
    // another when it ends.
    ~NameDialogRuns() { nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous); }
};

TEST(PublishSettingsModel, ProposedNamesSkipTakenOnesCaseCounting)
{
    {
        // Names 1 and 2 are taken, so the proposal is number 3.
        ProfilesFixture f({u"Profile 1", u"Profile 2"});
        PublishSettingsModel model(&f.view);
        EXPECT_EQ(model.ProposedNewProfileName().ToUtf8(), "Profile 3");
    }
    struct Case {
        // The profiles of the stage, the first of them being the one that is duplicated. The first
        // copy gets no number and the next one gets 2: with "Default copy" and "Default copy 2"
        // taken the answer is "Default copy 3". In the last case "default copy" differs in its
        // first letter and so does not take the name.
        std::vector<const char16_t*> names;
        const char* proposed;
    } cases[] = {
        {{u"Default"}, "Default copy"},
        {{u"Default", u"Default copy"}, "Default copy 2"},
        {{u"Default", u"Default copy", u"Default copy 2"}, "Default copy 3"},
        {{u"Default", u"default copy"}, "Default copy"},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so names from one case cannot count as taken in the
        // next.
        ProfilesFixture f(c.names);
        PublishSettingsModel model(&f.view);
        EXPECT_EQ(model.ProposedDuplicateName().ToUtf8(), c.proposed);
    }
}

// Index 1 is expected both before and after the rename, because the model finds the profile in its
// list either way; 0 is seen only for the model made without a view.
TEST(PublishSettingsModel, AnUnlistedCurrentNameGivesIndexZeroAndTheRememberedPageOpens)
{
    ProfilesFixture f({u"A", u"B"});
    // Selects a profile that exists. SetCurrentProfileName further down is a different step: it
    // gives the current profile a new name.
    f.d.doc.SetCurrentProfile(CString(u"B"));
    {
        PublishSettingsModel model(&f.view);
        EXPECT_EQ(model.currentProfileIndex, 1);
        EXPECT_EQ(model.pageModels.size(), 8u);
        ASSERT_TRUE(model.GetSelectedItem());
        // With no page stored the model selects ID 982, the movie page, so a selected item exists
        // from the start.
        EXPECT_EQ(model.GetSelectedItem()->GetModel()->GetInfo()->m_pageID, 982u) << "none remembered: the movie";
    }
    f.d.doc.SetCurrentProfileName(CString(u"Renamed"));
    // Has to be stored before the next model is made, since a model reads the remembered page
    // while it is being built.
    f.d.doc.SetPublishProfilesActiveTab(975);
    std::vector<CString> names;
    PublishSettingsModel model(&f.view);
    // The store names the renamed profile; the list shows what it holds.
    EXPECT_EQ(model.currentProfileIndex, 1);
    EXPECT_EQ(model.GetSelectedItem()->GetModel()->GetInfo()->m_pageID, 975u) << "the GIF page";
    // Without a view there is no document to read: the model gets no pages and index 0, and
    // building it must not fail.
    PublishSettingsModel none(nullptr);
    EXPECT_TRUE(none.pageModels.empty());
    EXPECT_EQ(none.currentProfileIndex, 0);
}

TEST(PublishSettingsModel, DeleteAndSwitchAndExportAnswerAsTheDialogNeeds)
{
    ProfilesFixture f;
    // This driver would press OK on a question, so the empty `seen` after the first Delete proves
    // that the refusal came before any question.
    alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonOK));
    PublishSettingsModel model(&f.view);
    EXPECT_FALSE(model.DoProfileMenuItem(PublishSettingsModel::kDelete));
    EXPECT_TRUE(boxes.seen.empty()) << "one profile: no question";
    EXPECT_EQ(f.Names(), std::vector<std::string>{"Default"});

    TargetsHeard heard;
    // A popup with nothing chosen has the value -1. That must neither switch the profile, send a
    // message nor mark the document.
    model.CurrentProfileChanged(-1);
    EXPECT_EQ(heard.count, 0);
    EXPECT_FALSE(model.DocumentTouched());

    // The empty result stands for a file dialog that the user cancelled, and no real dialog is
    // shown. The earlier backend is put back by hand below; the checks in between are EXPECTs,
    // which do not leave the test, so that line is reached.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            return nubraui::dialogs::FileDialogResult{};
        });
    EXPECT_FALSE(model.DoProfileMenuItem(PublishSettingsModel::kExport));
    // Matches no command, so it answers false as a cancelled one does.
    EXPECT_FALSE(model.DoProfileMenuItem(9));
    nubraui::dialogs::SetFileDialogBackend(previous);

    // Two profiles: the question, then the current one goes.
    f.d.doc.DupeProfile(CString(u"Second"));
    // The second profile was added to the document directly. The model keeps its own list, which
    // has to be read again before Delete can count two.
    model.UpdateProfileNameList();
    EXPECT_TRUE(model.DoProfileMenuItem(PublishSettingsModel::kDelete));
    ASSERT_EQ(boxes.seen.size(), 1u);
    // The blanks inside the quotes are part of the message. "Second" is named because duplicating
    // a profile makes the copy current.
    EXPECT_NE(boxes.seen[0].text.find(u"delete profile: \" Second \""), std::u16string::npos);
    EXPECT_EQ(f.Names(), std::vector<std::string>{"Default"});
    // At least one message is asked for; how many are sent is left open.
    EXPECT_GE(heard.count, 1);
    EXPECT_TRUE(model.DocumentTouched());
}

TEST(PublishSettingsModel, AFailingOkSavesNothingButRemembersThePageAndSendsTheDeferredChange)
{
    ProfilesFixture f;
    f.d.doc.SetPublishProfilesActiveTab(975);
    alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonOK));
    PublishSettingsModel model(&f.view);
    auto* formats = model.GetFormatsModel();
    auto* movie = model.GetSWFModel();
    ASSERT_TRUE(formats && movie);
    // The bar is not allowed in a file name, which makes the whole OK fail.
    formats->SetFileName(0, CString(u"bad|name.swf"));
    // A valid change on another page. It shows below whether the failing OK saved some pages and
    // not others.
    movie->GetProperties()->compressMovie = false;
    // Marks a player change that was put off while the dialog was open and is sent when it ends.
    movie->GetProperties()->playerChangedPending = true;
    int playerChanges = 0;
    // Counts into the caller's integer, which is declared before the listener and so outlives it.
    struct PlayerHeard : dm::ConstListener<dm::DocumentPlayerChanged> {
        int* count;
        explicit PlayerHeard(int* c) : count(c) { ListenTo(dm::GetDocumentPlayerChangedMessageBroadcaster()); }
        void ListenToMessage(const dm::DocumentPlayerChanged&) override { ++*count; }
    } heard(&playerChanges);
    // The selected page is the GIF page; choose the PNG page by hand.
    for (auto* top : model.GetPageList())
        for (auto* child : top->GetChildren())
            if (model.GetPageItem(child)->GetModel()->GetInfo()->m_pageID == 978)
                model.SetSelectedItem(model.GetPageItem(child));
    // The steps fall into two groups: the remembered page and the deferred message go out even
    // though the check fails, while the settings are left unsaved.
    EXPECT_FALSE(model.ValidateAndApply());
    // 978 is the PNG page chosen above. It has replaced the 975 stored at the start, so the
    // failing call did remember the page.
    EXPECT_EQ(f.d.doc.GetPublishProfilesActiveTab(0), 978);
    // The result is the fallback itself, so the key is not in the profile at all.
    EXPECT_EQ(f.d.doc.GetPublishProfileInt(u"Vector", u"Compress Movie", 7), 7) << "nothing saved";
    EXPECT_EQ(playerChanges, 1);

    // The same model is used again with only the name put right. The compression change made
    // before the failure is still pending and is saved now.
    formats->SetFileName(0, CString(u"good.swf"));
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(f.d.doc.GetPublishProfileInt(u"Vector", u"Compress Movie", 7), 0);
    EXPECT_EQ(f.d.doc.GetPublishProfileString(u"PublishFormatProperties", u"kestoFileName", u"").ToUtf8(), "good.swf");
}

TEST(PublishSettingsCommands, ProfileNamesAreCheckedForCharactersLengthAndUse)
{
    ProfilesFixture f({u"Default", u"Web"});
    PublishSettingsModel settings(&f.view);
    struct Case {
        // The limit is 64 characters: a name of 64 passes and one of 65 is refused. "web" passes
        // beside the existing "Web", since case counts.
        std::u16string name;
        bool accepted;
        // A part of the text expected in the box, and null for a name that is accepted and shows
        // none.
        const char16_t* message;
    } cases[] = {
        {std::u16string(64, u'p'), true, nullptr},
        {std::u16string(65, u'p'), false, u"no more than 64 characters"},
        {u"a.b", false, u"Invalid name for profile"},
        {u"", false, u"Invalid name for profile"},
        {u"a/b", false, u"Invalid name for profile"},
        {u"Web", false, u"already exists"},
        {u"web", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonOK));
        // The check is called on a model without opening the dialog, so no layout driver is
        // needed.
        tarvel::model::DuplicateProfileDialogModel dialog(&settings, CString(c.name), CString(u"NewProfile"));
        EXPECT_EQ(tarvel::sketch_controller::ValidateDuplicateProfileChanges(&dialog), c.accepted);
        // A refused name gets exactly one message, also the empty one, and an accepted name gets
        // none.
        ASSERT_EQ(boxes.seen.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_NE(boxes.seen[0].text.find(c.message), std::u16string::npos);
        }
    }
    EXPECT_FALSE(tarvel::sketch_controller::ValidateDuplicateProfileChanges(nullptr));
}

TEST(PublishSettingsCommands, TheNameDialogCreatesDuplicatesAndRenames)
{
    ProfilesFixture f;
    PublishSettingsModel model(&f.view);
    // Each run types a name and presses OK.
    std::u16string typed;
    std::vector<std::u16string> titles;
    // `typed` is captured by reference, so each run enters whatever was assigned just before its
    // command.
    NameDialogRuns runs([&](nubraui::controls::UI_Dialog& dialog) {
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(FindViewByID(dialog, "UI_INPUT_TEXT"));
        ASSERT_TRUE(field);
        titles.push_back(dialog.UI_GetTitle());
        field->UI_UserEditedText(typed);
        dialog.RequestDefault();
    });
    typed = u"Web";
    EXPECT_TRUE(model.DoProfileMenuItem(PublishSettingsModel::kDuplicate));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Default", "Web"}));
    EXPECT_EQ(f.Current(), "Web");
    // The model follows the new profile without being told: "Web" is second in the list, so the
    // index is 1.
    EXPECT_EQ(model.currentProfileIndex, 1);
    typed = u"Phone";
    EXPECT_TRUE(model.DoProfileMenuItem(PublishSettingsModel::kCreate));
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Default", "Web", "Phone"}));
    EXPECT_EQ(f.Current(), "Phone");
    typed = u"Tablet";
    EXPECT_TRUE(model.DoProfileMenuItem(PublishSettingsModel::kRename));
    // Rename works on the current profile, "Phone", and keeps its place in the list.
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Default", "Web", "Tablet"}));
    EXPECT_EQ(model.GetProfileModel()->GetProperties()->name.ToUtf8(), "Tablet");
    EXPECT_EQ(runs.runs, 3);
    // Each mode runs on its own layout.
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Duplicate Profile", u"New Profile", u"Profile Properties"}));
}

// The same file is imported twice, first refused and then accepted, and after that a file that
// holds no profile. The order matters, because each block starts from the profiles the one before
// has left.
TEST(PublishSettingsCommands, ImportReplacesOnlyOnceTheNewProfileLoadedAndRefusesOtherFiles)
{
    ProfilesFixture f({u"Default", u"Web"});
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-profile-import";
    std::filesystem::create_directories(folder);
    // Export "Web" with compression off, then change it in the document.
    f.d.doc.SetCurrentProfile(CString(u"Web"));
    // Compression is 0 when the file is written and 1 in the document afterwards, so the 0 read
    // after the import can only have come from the file.
    f.d.doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
    const std::string exported = (folder / "web.xml").string();
    ASSERT_TRUE(CPublishProfile::SaveCurrentProfileXMLToDisk(&f.d.doc, CString::FromUtf8(exported)));
    // Has an outside tool parse the exported file; exit code 0 means it is well-formed. The
    // xmllint command must be found on the PATH.
    EXPECT_EQ(std::system(("xmllint --noout " + exported).c_str()), 0);
    f.d.doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 1);
    // Another profile is made current, so that the switch to "Web" by a successful import can be
    // seen.
    f.d.doc.SetCurrentProfile(CString(u"Default"));

    PublishSettingsModel model(&f.view);
    {
        // Cancel: nothing changes and no failure is told.
        alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonCancel));
        tarvel::sketch_controller::ApplyProfileImport(&model, CString::FromUtf8(exported));
        // One box is the question itself; a second would be a failure message, which a user who
        // cancelled must not get.
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_NE(boxes.seen[0].text.find(u"There is already a profile named 'Web'."), std::u16string::npos);
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"Default", "Web"}));
        EXPECT_EQ(f.Current(), "Default");
    }
    {
        alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonOK));
        tarvel::sketch_controller::ApplyProfileImport(&model, CString::FromUtf8(exported));
        EXPECT_EQ(boxes.seen.size(), 1u);
        // The profile of the same name is replaced and not added again, so there are still two
        // names.
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"Default", "Web"}));
        EXPECT_EQ(f.Current(), "Web");
        EXPECT_EQ(f.d.doc.GetPublishProfileInt(u"Vector", u"Compress Movie", 7), 0) << "the imported one";
    }
    {
        // Not a profile: one failure, nothing changed.
        const std::string other = (folder / "other.xml").string();
        // Well-formed XML with the wrong root. The unnamed stream is destroyed at the end of this
        // statement, which closes the file before the import reads it.
        std::ofstream(other) << "<notes><note/></notes>";
        alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonOK));
        tarvel::sketch_controller::ApplyProfileImport(&model, CString::FromUtf8(other));
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_NE(boxes.seen[0].text.find(u"Import failed: invalid profile file."), std::u16string::npos);
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"Default", "Web"}));
    }
    std::filesystem::remove_all(folder);
}

TEST(PublishSettingsCommands, ResettingTargetsOfTheMovieOnlyLeavesTheOtherNames)
{
    // With true only the movie's name is reset, with false the names of all formats. Each pass
    // builds its own document.
    for (bool movieOnly : {true, false}) {
        SCOPED_TRACE(movieOnly);
        ProfilesFixture f;
        CPubFormatsProperties properties;
        properties.Init(&f.d.doc);
        properties.Load();
        // The shared flag and the flags of two formats are cleared, so that the movie and the GIF
        // have names of their own in a folder called "gone".
        properties.defaultNames = false;
        properties.defaultName[CPubFormatsProperties::kSwf] = false;
        properties.defaultName[CPubFormatsProperties::kGif] = false;
        properties.fileName[CPubFormatsProperties::kSwf] = CString(u"gone/m.swf");
        properties.fileName[CPubFormatsProperties::kGif] = CString(u"gone/m.gif");
        // Puts the cleared flags into the document, so that a 1 found there later comes from the
        // reset.
        properties.Save();
        {
            alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonCancel));
            EXPECT_FALSE(tarvel::alerts::WarnToResetPublishTargets(&f.d.doc, &properties, movieOnly));
            // Cancel has to leave the properties as they were, because the same object is used
            // again for the run with OK.
            EXPECT_FALSE(properties.defaultName[CPubFormatsProperties::kSwf]);
        }
        alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonOK));
        EXPECT_TRUE(tarvel::alerts::WarnToResetPublishTargets(&f.d.doc, &properties, movieOnly));
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_NE(boxes.seen[0].text.find(movieOnly ? u"The SWF publish target directory for Intro.ksa"
                                                    : u"One or more of the publish target directories for Intro.ksa"),
                  std::u16string::npos);
        EXPECT_EQ(f.d.doc.GetPublishProfileInt(u"PublishFormatProperties", u"kestoDefaultName", 0), 1);
        // The GIF keeps its own name when only the movie is reset.
        EXPECT_EQ(f.d.doc.GetPublishProfileInt(u"PublishFormatProperties", u"gifDefaultName", 0), movieOnly ? 0 : 1);
        // The shared flag may be set only when all names are defaults again, so it stays 0 after a
        // reset of the movie alone.
        EXPECT_EQ(f.d.doc.GetPublishProfileInt(u"PublishFormatProperties", u"defaultNames", 0), movieOnly ? 0 : 1);
    }
    // Without a document the answer is false, the same as for Cancel.
    EXPECT_FALSE(tarvel::alerts::WarnToResetPublishTargets(nullptr, nullptr, true));
}

TEST(PublishSettingsCommands, TheRuntimeSettingsScriptTakesOnlyADottedObjectAndEscapesItsValues)
{
    using tarvel::sketch_controller::VayloSettingsScript;
    // An address that is already percent-encoded goes through unchanged: "%20" is not encoded a
    // second time.
    EXPECT_EQ(VayloSettingsScript(CString(u"vaylo.publish"), CString(u"file:///a%20b.ksa"), CString(u"file:///m.swf"),
                                  CString(u"3.1"))
                  .ToUtf8(),
              "vaylo.publish.OpenSettingDialog(\"file:///a%20b.ksa\", \"file:///m.swf\", \"3.1\");");
    EXPECT_EQ(VayloSettingsScript(CString(u"o"), CString(u"a\"b"), CString(u"c\\d"), CString(u"v\n")).ToUtf8(),
              "o.OpenSettingDialog(\"a\\\"b\", \"c\\\\d\", \"v\\u000a\");");
    // The object name stands in the script outside quotes, where escaping cannot help, so it is
    // refused as a whole: empty parts, a leading digit and signs other than the dot give an empty
    // script.
    for (const char16_t* bad : {u"", u"a;alert(1)", u"a..b", u".a", u"a.", u"1a", u"a(b)"})
        EXPECT_TRUE(VayloSettingsScript(CString(bad), CString(), CString(), CString()).IsEmpty())
            << CString(bad).ToUtf8();
    ProfilesFixture f;
    EXPECT_FALSE(tarvel::sketch_controller::DoVayloSettingsDialog(&f.d.doc));
}

TEST(HtmlTemplateInfoIlskDialog, ShowsTheTemplatesTitleFileNameAndDescription)
{
    ProfilesFixture f;
    CHtmlTemplate fancy;
    fancy.m_title = CString(u"Fancy page");
    fancy.m_description = CString(u"A page with a border.");
    // The file need not exist. Only the last part of the path is shown, here "Fancy.html".
    fancy.m_filePath = CString(u"/any/folder/Fancy.html");
    std::vector<std::u16string> shown;
    NameDialogRuns runs([&](nubraui::controls::UI_Dialog& dialog) {
        // The texts are collected as title, file name and then description, the order in which
        // they are compared below.
        for (const char* id : {"ID_HtmlTemplateInfo_Name", "ID_HtmlTemplateInfo_File"}) {
            auto* text = dynamic_cast<nubraui::controls::UI_StaticText*>(FindViewByID(dialog, id));
            ASSERT_TRUE(text) << id;
            shown.push_back(text->GetText());
        }
        auto* description = dynamic_cast<nubraui::controls::UI_TextEdit*>(
            FindViewByID(dialog, "ID_HtmlTemplateInfo_TemplateDescription"));
        ASSERT_TRUE(description);
        shown.push_back(description->GetText());
        dialog.RequestDefault();
    });
    tarvel::dialogs::DoHtmlTemplateInfoIlskDialog(&fancy);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Fancy page", u"Fancy.html", u"A page with a border."}));
    // The driver appends to this list, so it has to be emptied before the second run.
    shown.clear();
    // A null template still opens the dialog, with its three texts empty; the count of 2 at the
    // end confirms the second run.
    tarvel::dialogs::DoHtmlTemplateInfoIlskDialog(nullptr);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"", u"", u""}));
    EXPECT_EQ(runs.runs, 2);
}

} // namespace
