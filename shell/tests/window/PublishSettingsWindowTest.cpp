// File > Publish Settings in the whole main window, offscreen: the target,
// compression, wrapper and profile name chosen in the dialog are in the
// document saved in both forms and opened again, and File > Publish then
// writes a movie for that target, read back by Debian's SWF reader.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/ItemTree.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Utility/ConfigurationFolders.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "TarvelDialogs/PublishSettingsModel.h"
#include "TarvelDialogs/tests/PublishDialogDriving.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "testing/FreshProcess.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using namespace nubraui::controls;
using publishtest::Find;

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The wrapper's row of the format tree, checked.
void IncludeWrapper(tarvel::controls::ItemTree& tree)
{
    for (tarvel::controls::ItemTreeNode* row : tree.GetOpenedItems())
        if (CString(row->GetLabel(0)).ToUtf8() == "HTML Wrapper") {
            auto box = tree.GetCellCheckBox(row);
            ASSERT_TRUE(box);
            if (box->GetValue() != 1)
                box->Toggle();
        }
}

CSketchDoc* SketchDoc(kestopro::BaseDocument* document)
{
    auto* ks = dynamic_cast<kestopro::KsDocument*>(document);
    return ks ? ks->GetSketchDoc() : nullptr;
}

TEST(PublishSettingsWindow, ATargetChosenInTheDialogSurvivesBothFormsAndPublishes)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-settings-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchDoc* doc = SketchDoc(h.Open(scratch / "Shapes" / "Shapes.xks"));
    ASSERT_TRUE(doc);

    // The dialog and the name prompt of Rename, as a user answers them: the
    // layouts run on the scripted driver in place of their windows.
    int runs = 0;
    UI_Dialog::Presenter* const presenter = UI_Dialog::SetPresenter(nullptr);
    const auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        ++runs;
        if (auto* name = Find<UI_TextEdit>(window, "UI_INPUT_TEXT")) {
            name->UI_UserEditedText(u"Web");
            window.RequestDefault();
            return;
        }
        auto* players = Find<UI_Popup>(window, "UI_PLAYER_OPTIONS");
        auto* tree = Find<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
        auto* compress = Find<UI_Checkbox>(window, "UI_COMPRESS_MOVIE");
        ASSERT_TRUE(players && tree && compress);
        // Only the shipped players are offered, each with ActionScript 3.0 alone.
        const auto& items = players->GetItems();
        EXPECT_EQ(items, (std::vector<std::u16string>{u"Kesto Player 10", u"Kesto Player 11", u"Kesto Player 12",
                                                      u"Kesto Player 13"}));
        const auto ten = std::find(items.begin(), items.end(), u"Kesto Player 10");
        ASSERT_NE(ten, items.end());
        players->UI_UserChose(static_cast<size_t>(ten - items.begin()));
        if (auto* scripts = Find<UI_Popup>(window, "UI_SCRIPT_OPTIONS"))
            EXPECT_EQ(scripts->GetItems(), std::vector<std::u16string>{u"ActionScript 3.0"});
        else
            ADD_FAILURE() << "no script list";
        compress->UI_UserChangedValue(0);
        IncludeWrapper(*tree);
        Find<UI_Popup>(window, "UI_PICTURE_POPUP")->UI_UserChose(tarvel::model::PublishSettingsModel::kRename);
        Find<UI_TextButton>(window, "UI_OK")->Click();
    });
    ASSERT_TRUE(h.Choose({"File", "Publish Settings..."}));
    UI_Dialog::SetScriptedModalDriver(previous);
    UI_Dialog::SetPresenter(presenter);
    EXPECT_EQ(runs, 2);

    // Saved in both forms, closed, and each opened again.
    const fs::path folderForm = scratch / "Web" / "Web.xks";
    const fs::path packageForm = scratch / "Web.ksa";
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->OnSaveDocument(packageForm.u16string().c_str()));
    fs::create_directories(folderForm.parent_path());
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    for (const fs::path& saved : {packageForm, folderForm}) {
        SCOPED_TRACE(saved.string());
        CSketchDoc* again = SketchDoc(h.Open(saved));
        ASSERT_TRUE(again);
        CString name;
        again->GetCurrentProfileName(name);
        EXPECT_EQ(name.ToUtf8(), "Web");
        EXPECT_EQ(again->GetPublishProfileInt(u"Vector", u"Version", 0), 10);
        EXPECT_EQ(again->GetPublishProfileInt(u"Vector", u"Compress Movie", 7), 0);
        EXPECT_EQ(again->GetPublishProfileInt(u"PublishFormatProperties", u"html", 7), 1);
        EXPECT_FALSE(again->IsModified()) << "opening moved nothing";
        if (saved == packageForm) {
            ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
        }
    }

    // File > Publish of the folder form: an uncompressed movie for player 10.
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    const fs::path movie = scratch / "Web.swf";
    ASSERT_TRUE(fs::exists(movie)) << CString(h.window->GetStatusLine().c_str()).ToUtf8();
    const fs::path lines = scratch / "yaswfp.txt";
    ASSERT_EQ(std::system((std::string("/usr/bin/python3 '") + KESTO_YASWFP_HEADER_SCRIPT + "' '" + movie.string() +
                           "' > '" + lines.string() + "' 2>&1")
                              .c_str()),
              0);
    std::istringstream read(FileText(lines));
    std::string signature;
    int version = 0;
    read >> signature >> version;
    EXPECT_EQ(signature, "FWS") << FileText(lines);
    EXPECT_EQ(version, 10) << FileText(lines);
}

// The movie, wrapper and image pages in the running application: player 13
// with compression, a wrapper of 640 x 480 pixels, a JPEG quality and an
// 8-bit PNG chosen on the pages stay in both saved forms, and File > Publish
// writes a compressed movie and the page at that size.
TEST(PublishSettingsWindow, MovieWrapperAndImageSettingsChosenOnThePagesSurviveBothFormsAndPublish)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-pages-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchDoc* doc = SketchDoc(h.Open(scratch / "Shapes" / "Shapes.xks"));
    ASSERT_TRUE(doc);

    int runs = 0;
    UI_Dialog::Presenter* const presenter = UI_Dialog::SetPresenter(nullptr);
    const auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        ++runs;
        auto* players = Find<UI_Popup>(window, "UI_PLAYER_OPTIONS");
        auto* tree = Find<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
        auto* compress = Find<UI_Checkbox>(window, "UI_COMPRESS_MOVIE");
        auto* quality = Find<UI_HotTextNumber>(window, "UI_EDIT_QUALITY");
        ASSERT_TRUE(players && tree && compress && quality);
        const auto& items = players->GetItems();
        const auto thirteen = std::find(items.begin(), items.end(), u"Kesto Player 13");
        ASSERT_NE(thirteen, items.end());
        players->UI_UserChose(static_cast<size_t>(thirteen - items.begin()));
        compress->UI_UserChangedValue(1);
        quality->BeginInPlaceEdit();
        quality->UI_UserCommittedText(u"65");
        // The shipped players publish hardware acceleration.
        auto* accel = Find<UI_Popup>(window, "UI_HARDWARE_ACCEL");
        ASSERT_TRUE(accel);
        EXPECT_TRUE(accel->IsEnabled());
        accel->UI_UserChose(2);
        publishtest::Click(*tree, "JPEG Image");
        auto* jpeg = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "UI_PUB_JPEG_QUALITY"));
        ASSERT_TRUE(jpeg);
        jpeg->BeginInPlaceEdit();
        jpeg->UI_UserCommittedText(u"55");
        auto* depth = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_POP_BITDEPTH"));
        ASSERT_TRUE(depth);
        depth->UI_UserChose(0);
        // The wrapper page at 640 x 480 pixels.
        IncludeWrapper(*tree);
        publishtest::Click(*tree, "HTML Wrapper");
        auto* units = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_PUB_DIMENSIONS"));
        ASSERT_TRUE(units);
        units->UI_UserChose(1);
        for (auto [id, value] : {std::pair{"UI_PUB_WIDTH", u"640"}, std::pair{"UI_PUB_HEIGHT", u"480"}}) {
            UI_HotTextNumber* field = publishtest::FindShown<UI_HotTextNumber>(window, id);
            ASSERT_TRUE(field);
            field->BeginInPlaceEdit();
            field->UI_UserCommittedText(value);
        }
        Find<UI_TextButton>(window, "UI_OK")->Click();
    });
    ASSERT_TRUE(h.Choose({"File", "Publish Settings..."}));
    UI_Dialog::SetScriptedModalDriver(previous);
    UI_Dialog::SetPresenter(presenter);
    EXPECT_EQ(runs, 1);

    const fs::path folderForm = scratch / "Pages" / "Pages.xks";
    const fs::path packageForm = scratch / "Pages.ksa";
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->OnSaveDocument(packageForm.u16string().c_str()));
    fs::create_directories(folderForm.parent_path());
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    for (const fs::path& saved : {packageForm, folderForm}) {
        SCOPED_TRACE(saved.string());
        CSketchDoc* again = SketchDoc(h.Open(saved));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetPublishProfileInt(u"Vector", u"Version", 0), 13);
        EXPECT_EQ(again->GetPublishProfileInt(u"Vector", u"Compress Movie", 7), 1);
        EXPECT_EQ(again->GetPublishProfileInt(u"Vector", u"Quality", 0), 65);
        EXPECT_EQ(again->GetPublishProfileInt(u"Vector", u"HardwareAcceleration", 0), 2);
        EXPECT_EQ(again->GetPublishProfileString(u"PublishJpegProperties", u"Quality", u"").ToUtf8(), "55");
        EXPECT_EQ(again->GetPublishProfileString(u"PublishPNGProperties", u"BitDepth", u"").ToUtf8(), "8-bit");
        EXPECT_EQ(again->GetPublishProfileInt(u"PublishHtmlProperties", u"Units", 7), 1);
        EXPECT_EQ(again->GetPublishProfileInt(u"PublishHtmlProperties", u"Width", 7), 640);
        EXPECT_EQ(again->GetPublishProfileInt(u"PublishHtmlProperties", u"Height", 7), 480);
        if (saved == packageForm) {
            ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
        }
    }

    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    const fs::path movie = scratch / "Pages.swf";
    ASSERT_TRUE(fs::exists(movie)) << CString(h.window->GetStatusLine().c_str()).ToUtf8();
    const fs::path lines = scratch / "yaswfp.txt";
    ASSERT_EQ(std::system((std::string("/usr/bin/python3 '") + KESTO_YASWFP_HEADER_SCRIPT + "' '" + movie.string() +
                           "' > '" + lines.string() + "' 2>&1")
                              .c_str()),
              0);
    std::istringstream read(FileText(lines));
    std::string signature;
    int version = 0;
    read >> signature >> version;
    EXPECT_EQ(signature, "CWS") << FileText(lines);
    EXPECT_EQ(version, 13) << FileText(lines);
    const std::string page = FileText(scratch / "Pages.html");
    EXPECT_NE(page.find("width=\"640\""), std::string::npos) << page;
    EXPECT_NE(page.find("height=\"480\""), std::string::npos) << page;
}

// A copy of the Shapes example whose profile writes its movie (and no page)
// to `movie`; the copy's document.
fs::path CopyAimedAt(const fs::path& scratch, const fs::path& movie)
{
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    const fs::path settings = scratch / "Shapes" / "PublishSettings.xml";
    std::string xml = FileText(settings);
    const std::pair<std::regex, std::string> values[] = {
        {std::regex("<defaultNames>1</defaultNames>"), "<defaultNames>0</defaultNames>"},
        {std::regex("<kestoDefaultName>1</kestoDefaultName>"), "<kestoDefaultName>0</kestoDefaultName>"},
        {std::regex("<kestoFileName>[^<]*</kestoFileName>"), "<kestoFileName>" + movie.string() + "</kestoFileName>"},
        {std::regex("<html>1</html>"), "<html>0</html>"},
    };
    for (const auto& [value, replacement] : values)
        xml = std::regex_replace(xml, value, replacement);
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << xml;
    return scratch / "Shapes" / "Shapes.xks";
}

// A received document aiming its movie outside its folder: File > Publish
// asks first; No, or nobody to answer, writes nothing and says why; Yes is
// remembered for that output until the document is opened again, when the
// dialog's Publish asks once more.
TEST(PublishSettingsWindow, AnOutputOutsideTheDocumentsFolderIsAskedAboutOnceAfterOpening)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-outside");
    const fs::path elsewhere = kestotest::ScratchFolder("publish-outside-elsewhere");
    const fs::path movie = elsewhere / "m.swf";
    const fs::path document = CopyAimedAt(scratch, movie);
    AppWindowHarness h("kesto_shell_window_tests");
    kestotest::ScriptedAlertHandler alerts;
    ASSERT_TRUE(h.Open(document));

    const struct {
        const char* what;
        std::deque<int> answers;
        bool written;
    } cases[] = {
        {"no", {alertstyle::kAnswerNo}, false},
        {"nobody to answer", {}, false},
        {"yes", {alertstyle::kAnswerYes}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.texts.clear();
        alerts.answers = c.answers;
        EXPECT_EQ(h.Choose({"File", "Publish"}), true);
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(alerts.texts[0].find(kestotest::U16(movie)), std::u16string::npos);
        EXPECT_EQ(fs::exists(movie), c.written);
        if (!c.written) {
            EXPECT_EQ(h.window->GetStatusLine(), u"Not published outside the document's folder: " + kestotest::U16(movie));
        }
    }
    // Agreed once: the next publish there asks nothing.
    fs::remove(movie);
    alerts.texts.clear();
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_TRUE(fs::exists(movie));

    // Opened again, the dialog's Publish asks again; nobody answers.
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    fs::remove(movie);
    ASSERT_TRUE(h.Open(document));
    alerts.texts.clear();
    alerts.answers.clear();
    UI_Dialog::Presenter* const presenter = UI_Dialog::SetPresenter(nullptr);
    const auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        Find<UI_TextButton>(window, "UI_PUBLISH")->Click();
        window.RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"File", "Publish Settings..."}));
    UI_Dialog::SetScriptedModalDriver(previous);
    UI_Dialog::SetPresenter(presenter);
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_FALSE(fs::exists(movie));
}

// A target whose publish object brings a settings dialog: a player
// described in the user's Players folder, its publish object the native
// extension "My" of the user's External Libraries, whose OpenSettingDialog
// the test gives. The movie page shows "Player Settings..." for it and not
// for a shipped player; the button runs OpenSettingDialog with the
// document's and the movie's addresses and the object's version. A drawing
// never saved gives its title as its address.
TEST(PublishSettingsWindow, ATargetWithASettingsDialogShowsPlayerSettingsWhichRunsIt)
{
    // The players are read once in a process, from the Players folders of its
    // first look: this case's own folder is read in a process of its own.
    kestotest::InAFreshProcess([&] {
        const fs::path configuration =
            CString(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig)).ToUtf8();
        ASSERT_FALSE(configuration.empty());
        fs::create_directories(configuration / "External Libraries");
        fs::copy_file(KESTO_TEST_EXTENSION, configuration / "External Libraries" / "My-Ext.so",
                      fs::copy_options::overwrite_existing);
        fs::create_directories(configuration / "Players");
        std::ofstream(configuration / "Players" / "Settings.xml")
            << "<players><player id=\"SettingsTarget\" version=\"13\" asversion=\"3\" minasversion=\"3\">"
               "<name>Settings Target</name><path platform=\"LINUX\">SettingsTarget.so</path>"
               "<publishobject><publishobject2 id=\"My\" version=\"1.5\" intversion=\"15\"/></publishobject>"
               "</player></players>";
        const fs::path scratch = kestotest::ScratchFolder("publish-player-settings");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(SketchDoc(h.Open(scratch / "Shapes" / "Shapes.xks")));
        JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
        ASSERT_TRUE(scope);
        CString result;
        JSInterp::ExecuteScript(scope,
                                u"My.OpenSettingDialog = function (d, m, v) { My.opened = [d, m, v].join(' | '); };"
                                u"typeof My.OpenSettingDialog",
                                CString(u"settings.jsks"), 1, CString(), &result);
        ASSERT_EQ(result.ToUtf8(), "function") << "the extension is loaded";

        int runs = 0;
        UI_Dialog::Presenter* const presenter = UI_Dialog::SetPresenter(nullptr);
        const auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
            ++runs;
            auto* players = Find<UI_Popup>(window, "UI_PLAYER_OPTIONS");
            auto* settings = Find<UI_TextButton>(window, "UI_PLAYER_SETTINGS");
            ASSERT_TRUE(players && settings);
            EXPECT_EQ(settings->GetText(), u"Player Settings...");
            const auto& items = players->GetItems();
            for (const auto& [name, shown] : {std::pair{u"Kesto Player 13", false}, std::pair{u"Settings Target", true}}) {
                SCOPED_TRACE(CString(name).ToUtf8());
                const auto at = std::find(items.begin(), items.end(), name);
                ASSERT_NE(at, items.end());
                players->UI_UserChose(static_cast<size_t>(at - items.begin()));
                EXPECT_EQ(settings->IsVisible(), shown);
                EXPECT_EQ(settings->IsEnabled(), shown);
            }
            settings->Click();
            window.RequestCancel();
        });
        ASSERT_TRUE(h.Choose({"File", "Publish Settings..."}));
        UI_Dialog::SetScriptedModalDriver(previous);
        UI_Dialog::SetPresenter(presenter);
        EXPECT_EQ(runs, 1);
        JSInterp::ExecuteScript(scope, u"String(My.opened)", CString(u"settings.jsks"), 1, CString(), &result);
        const std::string folder = "file://" + scratch.string();
        EXPECT_EQ(result.ToUtf8(), folder + "/Shapes/Shapes.xks | " + folder + "/Shapes.swf | 1.5");

        // A drawing never saved, aimed at the target: its title stands for
        // where it is.
        CSketchView* drawing = h.NewDrawing();
        ASSERT_TRUE(drawing);
        CSketchDoc* untitled = drawing->GetDocument();
        untitled->WritePublishProfileString(u"Vector", u"External Player", u"SettingsTarget");
        untitled->WritePublishProfileInt(u"Vector", u"Version", 13);
        kestotest::ScriptedAlertHandler alerts;
        ASSERT_TRUE(tarvel::sketch_controller::DoVayloSettingsDialog(untitled));
        JSInterp::ExecuteScript(scope, u"String(My.opened)", CString(u"settings.jsks"), 1, CString(), &result);
        const std::string title = CString(untitled->GetTitle()).ToUtf8();
        EXPECT_EQ(result.ToUtf8(), "file://" + title + " | file://" + (fs::temp_directory_path() / title).string() +
                                       ".swf | 1.5");
        EXPECT_TRUE(alerts.texts.empty()) << "the movie's folder is there: nothing to reset";
    });
}

} // namespace
