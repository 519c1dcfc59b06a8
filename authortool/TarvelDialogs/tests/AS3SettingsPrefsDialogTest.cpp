// The application-wide ActionScript 3.0 settings: reading and writing the
// path lists, the three lists' buttons and choosers and the remembered SWC
// folder.
#include "TarvelDialogs/PackagesSettingsAS3PrefsIlsk.h"

#include <gtest/gtest.h>

#include "AS3SettingsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Dialogs/tests/DialogTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "minizip/ZipArchive.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace {

namespace fs = std::filesystem;
using namespace nubraui::controls;
using tarvel::controls::ItemTree;
using tarvel::dialogs::DoPackagesSettingsAS3PrefsIlskDialog;
using tarvel::model::ClassPathSetting;
using tarvel::model::PathItem;

// Checks the path lists of the application-wide ActionScript settings twice over: through
// ClassPathSetting on a plain string, and through the modal dialog driven by a scripted callback.
// The dialog takes its four strings by reference, so rows and buttons are checked inside the
// callback and the strings after the call returns. The fixture replaces the folder and file
// choosers with backends that hand out queued answers from the front, so a case fills a queue
// before it clicks the button that asks. The remembered SWC folder lives in the preferences, and
// the fixture blanks it before each case.
std::string U8(const std::u16string& text) { return CString(text.c_str()).ToUtf8(); }

// No row count is asked for: the loop ends at the first index that has no top-level row, so an
// empty tree gives an empty vector.
std::vector<std::string> Cells(ItemTree& tree)
{
    std::vector<std::string> cells;
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        cells.push_back(U8(tree.GetCellString(tree.GetTopLevelRow(i), 0)));
    return cells;
}

// A name that is not found and a view of another type both come back as null. EXPECT_NE records
// the failure but does not stop the case, so null still reaches the caller.
template <class T>
T* Control(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

TEST(AS3PrefsLists, StringsReadTrimmedAndWriteJoined)
{
    // The first text splits at the semicolons into " a ", " ", "b" and " ". Trimming leaves "a",
    // "", "b" and "", the blank pieces give no entry, and joining the rest writes "a;b".
    struct Case {
        const char16_t* text;
        std::vector<std::string> entries;
        const char* written;
    } cases[] = {
        {u" a ; ;b; ", {"a", "b"}, "a;b"},
        {u";", {}, ""},
        {u" ", {}, ""},
        {u"", {}, ""},
        {u"/x/;lib.swc", {"/x/", "lib.swc"}, "/x/;lib.swc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        CString text = c.text;
        // The setting gets the address of the string and OnApply writes back through it, so the
        // string is declared first and outlives the setting.
        ClassPathSetting setting(&text);
        setting.AddItems(PathItem::kLibraryPath);
        std::vector<std::string> entries;
        for (const PathItem* item : setting.m_items) {
            entries.push_back(item->mLabel.ToUtf8());
            EXPECT_EQ(item->mType, PathItem::kLibraryPath);
        }
        EXPECT_EQ(entries, c.entries);
        setting.OnApply();
        EXPECT_EQ(text.ToUtf8(), c.written);
    }
    // An empty entry stays in the list but is not written.
    CString text = u"kept";
    ClassPathSetting setting(&text);
    setting.AddItems(PathItem::kSourcePath);
    // Blank pieces are dropped while reading, as the cases above show, so the empty entry is put
    // into the list by hand. At the front it would turn a plain join into ";kept".
    setting.m_items.insert(setting.m_items.begin(), new PathItem(CString(), PathItem::kSourcePath));
    setting.OnApply();
    EXPECT_EQ(text.ToUtf8(), "kept");
    // Removing the last of three selects the new last; the only one, none.
    CString three = u"a;b;c";
    ClassPathSetting list(&three);
    list.AddItems(PathItem::kSourcePath);
    EXPECT_FALSE(list.DeleteEntry()) << "nothing selected";
    // The selection is an item pointer, not an index. Item 2 is "c"; once it is gone index 2 no
    // longer exists, and the selection lands on item 1, "b".
    list.m_selItem = list.m_items[2];
    EXPECT_TRUE(list.DeleteEntry());
    EXPECT_EQ(list.m_selItem, list.m_items[1]);
}

// Members are built in the order they are declared, so the application stands before the alert
// recorder, and the queues exist before the constructor body installs the backends that use them.
struct PrefsFixture : ::testing::Test {
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    as3settingstest::RecordingAlerts alerts;
    // Answers waiting for the choosers, taken from the front. An empty string stands for a
    // cancelled choice, and an empty queue gives a default-built result.
    std::vector<std::u16string> folders, files;
    std::vector<nubraui::dialogs::FileDialogRequest> requests;
    PrefsFixture()
    {
        nubraui::dialogs::SetFolderChooserBackend([this](const nubraui::dialogs::FolderChooserRequest&) {
            nubraui::dialogs::FolderChooserResult result;
            if (!folders.empty()) {
                result.path = folders.front();
                result.chosen = !result.path.empty();
                folders.erase(folders.begin());
            }
            return result;
        });
        nubraui::dialogs::SetFileDialogBackend(
            [this](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
                // The request is recorded before an answer is looked up, so a cancelled chooser
                // counts in the list as well.
                requests.push_back(request);
                nubraui::dialogs::FileDialogResult result;
                if (!files.empty()) {
                    result.chosen = !files.front().empty();
                    if (result.chosen)
                        result.paths.push_back(files.front());
                    files.erase(files.begin());
                }
                return result;
            });
        kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"lastSWCDirectory", u"");
    }
    ~PrefsFixture() override
    {
        // Both backends capture the fixture's this pointer and use its queues, so they are taken
        // out before the members are destroyed.
        nubraui::dialogs::SetFolderChooserBackend(nullptr);
        nubraui::dialogs::SetFileDialogBackend(nullptr);
    }
};

TEST_F(PrefsFixture, CancelLeavesTheStringsAndOKWritesTheEditedLists)
{
    // The source text is left untidy on purpose of the Cancel check: had the list been written
    // back, the string would read "a;b" instead of " a ; ;b; ".
    CString source = u" a ; ;b; ", library = u"/l/one.swc", external = u"", sdk = u"/sdk/";
    {
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            Control<UI_PictureButton>(window, "UI_SRC_ADD")->Click();
            window.RequestCancel();
        });
        DoPackagesSettingsAS3PrefsIlskDialog(source, library, external, sdk);
    }
    EXPECT_EQ(source.ToUtf8(), " a ; ;b; ");
    EXPECT_EQ(library.ToUtf8(), "/l/one.swc");
    EXPECT_EQ(sdk.ToUtf8(), "/sdk/");

    const fs::path folder = fs::path(::testing::TempDir()) / "as3prefs";
    fs::create_directories(folder / "swcs");
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* src = Control<ItemTree>(window, "UI_ITEM_TREE");
        auto* lib = Control<ItemTree>(window, "UI_ITEM_TREE1");
        auto* ext = Control<ItemTree>(window, "UI_ITEM_TREE2");
        ASSERT_TRUE(src && lib && ext);
        EXPECT_EQ(Cells(*src), (std::vector<std::string>{"a", "b"}));
        EXPECT_FLOAT_EQ(src->GetColumnWidth(0), 340);
        EXPECT_EQ(FindViewByID(window, "UI_SRC_SWC"), nullptr) << "the source path has no SWC button";
        EXPECT_FALSE(Control<UI_PictureButton>(window, "UI_SRC_MINUS")->IsEnabled());
        // Select "b" and move it up.
        src->SelectAndRevealRow(src->GetItemTreeNode(src->GetTopLevelRow(1)));
        EXPECT_TRUE(Control<UI_PictureButton>(window, "UI_SRC_UP")->IsEnabled());
        EXPECT_FALSE(Control<UI_PictureButton>(window, "UI_SRC_DOWN")->IsEnabled());
        Control<UI_PictureButton>(window, "UI_SRC_UP")->Click();
        EXPECT_EQ(Cells(*src), (std::vector<std::string>{"b", "a"}));
        // Add, typed in place.
        Control<UI_PictureButton>(window, "UI_EXT_ADD")->Click();
        // The editor is fetched after the click, because it is the Add button that opens one on
        // the new row. FinishInteractiveChange then commits the typed text to the list.
        auto* editor = dynamic_cast<UI_TreeCellTextEdit*>(ext->GetCellEditor());
        ASSERT_NE(editor, nullptr);
        editor->UI_UserEditedText(u"/rsl/");
        editor->FinishInteractiveChange();
        // A folder with nothing selected is appended with its "/".
        lib->DeselectAllRows(true);
        // The chooser runs inside Click, so its answer has to be queued beforehand.
        folders = {u"/more"};
        Control<UI_PictureButton>(window, "UI_LIB_FOLDER")->Click();
        EXPECT_EQ(Cells(*lib), (std::vector<std::string>{"/l/one.swc", "/more/"}));
        // An SWC with the entry selected replaces it; the folder is kept.
        const std::string swc = (folder / "swcs" / "two.swc").string();
        // The content is no zip archive and the list takes the file all the same. The temporary
        // stream closes at the end of the statement, so the text is on disk before the click.
        std::ofstream(swc) << "no zip";
        lib->SelectAndRevealRow(lib->GetItemTreeNode(lib->GetTopLevelRow(0)));
        files = {CString::FromUtf8(swc).Str()};
        Control<UI_PictureButton>(window, "UI_LIB_SWC")->Click();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(U8(requests[0].initialFolder), "/l/") << "the selected entry's folder";
        EXPECT_EQ(Cells(*lib), (std::vector<std::string>{swc, "/more/"}));
        // A long path widens the column by 10.
        Control<UI_TextEdit>(window, "UI_PLYXSDK")->UI_UserEditedText(u"/new/sdk");
        window.RequestDefault();
    });
    DoPackagesSettingsAS3PrefsIlskDialog(source, library, external, sdk);
    EXPECT_EQ(source.ToUtf8(), "b;a");
    EXPECT_EQ(library.ToUtf8(), (folder / "swcs" / "two.swc").string() + ";/more/");
    EXPECT_EQ(external.ToUtf8(), "/rsl/");
    EXPECT_EQ(sdk.ToUtf8(), "/new/sdk");
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"lastSWCDirectory", u"").ToUtf8(),
              (folder / "swcs").string() + "/");
}

TEST_F(PrefsFixture, AnLZMASWCIsRefusedAndTheRememberedFolderStartsTheChooser)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "as3prefs-lzma";
    fs::create_directories(folder / "content");
    // A SWF that begins with "ZWS" is LZMA-compressed. The file is packed into an archive below,
    // so the dialog has to look inside the SWC to find it.
    std::ofstream(folder / "content" / "library.swf", std::ios::binary) << "ZWS\x0d";
    const revozodod::filesupport::Dir base(CString::FromUtf8((folder / "content").string()).Str());
    const std::string swc = (folder / "z.swc").string();
    ASSERT_TRUE(CZipArchive::Zip({revozodod::filesupport::File(
                                     CString::FromUtf8((folder / "content" / "library.swf").string()).Str())},
                                 revozodod::filesupport::File(CString::FromUtf8(swc).Str()), &base));
    // No row is selected in the external list, so the chooser starts in this remembered folder and
    // not in the folder of an entry.
    kestoprocore::KSPreferences::WriteProfileString(u"ActionsInspector", u"lastSWCDirectory",
                                                    CString::FromUtf8(folder.string()).GetString());
    CString source, library, external, sdk;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        files = {CString::FromUtf8(swc).Str()};
        Control<UI_PictureButton>(window, "UI_EXT_SWC")->Click();
        // The refusal comes at the choice, not at OK: the list is still empty when the click
        // returns.
        EXPECT_TRUE(Cells(*Control<ItemTree>(window, "UI_ITEM_TREE2")).empty());
        window.RequestDefault();
    });
    DoPackagesSettingsAS3PrefsIlskDialog(source, library, external, sdk);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(U8(requests[0].initialFolder), folder.string());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], "The selected SWC is LZMA-compressed, which is not allowed.");
    EXPECT_TRUE(external.IsEmpty());
}

} // namespace
