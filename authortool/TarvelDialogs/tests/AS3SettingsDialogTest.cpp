// The ActionScript 3.0 Settings dialog through the layout engine's scripted
// modal runs: the source path, library path and configuration constants
// tabs, the class checks, the export frame, the remembered tab, and what OK
// and Cancel leave in the movie's settings.
#include "TarvelDialogs/PackagesSettingsAS3Ilsk.h"

#include <gtest/gtest.h>

#include "AS3SettingsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubSwfProperties.h"
#include "minizip/ZipArchive.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace {

namespace fs = std::filesystem;
using namespace nubraui::controls;
using tarvel::controls::ItemTree;
using tarvel::dialogs::DoPackagesSettingsAS3Ilsk;

// Two overloads bring both string types the dialog's controls use to UTF-8, so expectations can
// compare plain literals and a failure prints readable text.
std::string U8(const CString& text) { return text.ToUtf8(); }
// Only the pointer is handed on, without the length, so text with an embedded null would end
// there.
std::string U8(const std::u16string& text) { return CString(text.c_str()).ToUtf8(); }

// A view that is missing and a view of another class both come out as null. The failure recorded
// here names the control but does not stop the script, so a caller that goes on using the pointer
// needs its own ASSERT.
template <class T>
T* Control(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// A missing view answers false, which would satisfy an EXPECT_FALSE by accident; the EXPECT_NE
// below still makes the test fail in that case.
bool Enabled(UI_Dialog& window, const char* name)
{
    UI_View* view = FindViewByID(window, name);
    EXPECT_NE(view, nullptr) << name;
    return view && view->IsEnabled();
}

// The top rows' first cells.
std::vector<std::string> TopCells(ItemTree& tree)
{
    // The loop ends at the first index that gives no row. Child rows are not visited, so an opened
    // entry counts once.
    std::vector<std::string> cells;
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        cells.push_back(U8(tree.GetCellString(tree.GetTopLevelRow(i), 0)));
    return cells;
}

void Select(ItemTree& tree, unsigned topRow)
{
    // The selection is kept by tree node, not by row, which is why the row is mapped to its node
    // first; the tests compare GetSingleSelectedItem with nodes for the same reason.
    tree.SelectAndRevealRow(tree.GetItemTreeNode(tree.GetTopLevelRow(topRow)));
}

// Commits the open cell editor with the text.
void Commit(ItemTree& tree, const std::u16string& text)
{
    // Only a text editor can be driven here. The ASSERT leaves this helper alone, not the calling
    // script, which goes on with the cell unchanged.
    auto* editor = dynamic_cast<UI_TreeCellTextEdit*>(tree.GetCellEditor());
    ASSERT_NE(editor, nullptr) << "a cell is open for editing";
    // The text has to be in the editor before the change is finished, since finishing is what
    // hands it to the tree and closes the edit.
    editor->UI_UserEditedText(text);
    editor->FinishInteractiveChange();
}

// Gives an empty folder under the test's temporary root. Each call wipes what an earlier one left
// under the same name, so a test must call it once per name and tests must not share names.
fs::path Scratch(const std::string& name)
{
    const char* root = std::getenv("TEST_TMPDIR");
    // The string TempDir returns lives until the end of this whole expression, long enough for the
    // path to copy its characters.
    const fs::path folder = fs::path(root ? root : ::testing::TempDir().c_str()) / "as3dialog" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// An SWC whose movie starts with the signature.
std::u16string MakeSWC(const fs::path& folder, const std::string& name, const std::string& signature)
{
    // The content folder carries the SWC's name, so several archives can be built side by side in
    // one scratch folder without overwriting each other's movie.
    const fs::path content = folder / (name + ".content");
    fs::create_directories(content);
    // Both streams are temporaries and close at the end of their statements, so the files are
    // complete on disk before they are zipped. The movie is the signature and 64 filler bytes;
    // nothing after the signature is a real SWF.
    std::ofstream(content / "library.swf", std::ios::binary) << signature << std::string(64, '\x01');
    std::ofstream(content / "catalog.xml", std::ios::binary) << "<swc/>";
    std::vector<revozodod::filesupport::File> files;
    files.emplace_back(CString::FromUtf8((content / "library.swf").string()).Str());
    files.emplace_back(CString::FromUtf8((content / "catalog.xml").string()).Str());
    // The check looks for an entry named library.swf, so the content folder is given as the base
    // of the entries' names.
    const revozodod::filesupport::Dir base(CString::FromUtf8(content.string()).Str());
    const fs::path swc = folder / (name + ".swc");
    EXPECT_TRUE(CZipArchive::Zip(files, revozodod::filesupport::File(CString::FromUtf8(swc.string()).Str()), &base));
    return CString::FromUtf8(swc.string()).Str();
}

// A document with one profile, its movie settings, the choosers answered
// from queues (an empty answer cancels) and a measure of 10 a character.
struct DialogFixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the application exists before the
    // document, and the settings, which are initialised with the document's address, go before it
    // does.
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    CSketchDoc doc;
    CPubSwfProperties properties;
    as3settingstest::RecordingAlerts alerts;
    // Each request takes one answer from the front. A queue that has run dry answers like a
    // cancelled chooser, so a script that clicks once too often sees no change rather than a
    // crash.
    std::vector<std::u16string> folders;   // answers of the folder chooser
    std::vector<std::u16string> files;     // answers of the file dialog
    std::vector<nubraui::dialogs::FileDialogRequest> fileRequests;

    DialogFixture()
    {
        // The profile is added before the settings are initialised and loaded from the document.
        doc.AddProfile(CString(u"Default"));
        properties.Init(&doc);
        properties.Load();
        // Whatever the load brought in is cleared here, so the scripts can count on an empty
        // source path, no constants and no document class.
        properties.as3PackagePaths = CString();
        properties.as3ConfigConst = CString();
        properties.documentClass = CString();
        // The backend is process-wide and the lambda keeps a pointer to this fixture, so it must
        // be taken out again before the fixture dies.
        nubraui::dialogs::SetFolderChooserBackend([this](const nubraui::dialogs::FolderChooserRequest&) {
            nubraui::dialogs::FolderChooserResult result;
            if (!folders.empty()) {
                result.path = folders.front();
                // An empty answer is still used up but reported as not chosen: with {"/work/src",
                // ""} the first click chooses and the second cancels.
                result.chosen = !result.path.empty();
                folders.erase(folders.begin());
            }
            return result;
        });
        nubraui::dialogs::SetFileDialogBackend(
            [this](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
                // Recorded before the answer is looked up, so cancelled requests and those whose
                // file is refused later are counted too.
                fileRequests.push_back(request);
                nubraui::dialogs::FileDialogResult result;
                if (!files.empty()) {
                    if (!files.front().empty()) {
                        result.chosen = true;
                        result.paths.push_back(files.front());
                    }
                    files.erase(files.begin());
                }
                return result;
            });
        // Replaces real font metrics, which makes column widths exact: a path of 40 characters
        // measures 400.
        tarvel::dialogs::AS3SettingsCellMeasure() = [](const std::u16string& text) {
            return 10.0f * static_cast<float>(text.size());
        };
        // The remembered tab lives in the preferences, outside the fixture. Without this reset a
        // test that confirms another tab would change where the next dialog opens.
        kestoprocore::KSPreferences::WriteProfileInt(u"VectorDefault", u"Active AS3 Tab", 0);
    }
    ~DialogFixture() override
    {
        // The hooks are globals whose lambdas refer to this fixture or, for the item dialog
        // runner, to a test's locals. Leaving one set would let a later test call into destroyed
        // objects.
        nubraui::dialogs::SetFolderChooserBackend(nullptr);
        nubraui::dialogs::SetFileDialogBackend(nullptr);
        tarvel::dialogs::AS3SettingsCellMeasure() = nullptr;
        tarvel::dialogs::LibPathPropPage::GetItemDialogRunner() = nullptr;
    }

    // Runs the dialog with the driver; the dialog's answer.
    int Run(std::function<void(UI_Dialog&)> driver)
    {
        // The scripted run has to be in place before the modal call below and stay alive until it
        // returns, since the driver is called from inside that call. The answer is 1 for OK and 2
        // for Cancel.
        dialogtest::ScriptedRun run(std::move(driver));
        return DoPackagesSettingsAS3Ilsk(&properties, &doc);
    }
};

// ---------------------------------------------------------------------------
// Source path tab

TEST_F(DialogFixture, SourcePathWidthsButtonsAddAndTheFolderChooser)
{
    const std::u16string longPath(40, u'p');  // measures 400
    // The script runs inside the modal call, so an ASSERT in it leaves only the lambda. The checks
    // on the settings come after the call, when OK or Cancel has taken effect.
    EXPECT_EQ(Run([&](UI_Dialog& window) {
                  auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
                  ASSERT_TRUE(tree);
                  EXPECT_FLOAT_EQ(tree->GetColumnWidth(0), 350) << "an empty list";
                  // One EXPECT_FALSE over an "or" demands that all three buttons are disabled; a
                  // single enabled one fails it.
                  EXPECT_FALSE(Enabled(window, "UI_SP_MINUS") || Enabled(window, "UI_SP_UP") ||
                               Enabled(window, "UI_SP_DOWN"));
                  EXPECT_TRUE(Enabled(window, "UI_SP_PLUS") && Enabled(window, "UI_SP_LIBFODER"));

                  // Browsing with nothing selected appends the folder and
                  // selects it; a cancelled chooser changes nothing.
                  folders = {u"/work/src", u""};
                  Control<UI_PictureButton>(window, "UI_SP_LIBFODER")->Click();
                  Control<UI_PictureButton>(window, "UI_SP_LIBFODER")->Click();
                  // The chosen folder gains a trailing slash, and one row after two clicks shows
                  // that the cancelled second click added nothing.
                  EXPECT_EQ(TopCells(*tree), (std::vector<std::string>{"/work/src/"}));
                  EXPECT_EQ(tree->GetSingleSelectedItem(), tree->GetItemTreeNode(tree->GetTopLevelRow(0)));
                  EXPECT_TRUE(Enabled(window, "UI_SP_MINUS"));
                  EXPECT_FALSE(Enabled(window, "UI_SP_UP") || Enabled(window, "UI_SP_DOWN")) << "a single entry";

                  // Add: an empty row at the end, selected and open.
                  Control<UI_PictureButton>(window, "UI_SP_PLUS")->Click();
                  ASSERT_EQ(TopCells(*tree), (std::vector<std::string>{"/work/src/", ""}));
                  EXPECT_EQ(tree->GetSingleSelectedItem(), tree->GetItemTreeNode(tree->GetTopLevelRow(1)));
                  EXPECT_EQ(tree->GetEditRow(), tree->GetTopLevelRow(1));
                  Commit(*tree, longPath);
                  // The width follows the longest path plus a margin of 40, and is 350 at the
                  // least.
                  EXPECT_FLOAT_EQ(tree->GetColumnWidth(0), 440) << "400 and 40";
                  EXPECT_TRUE(Enabled(window, "UI_SP_UP"));
                  EXPECT_FALSE(Enabled(window, "UI_SP_DOWN")) << "the last entry";

                  // Browsing with an entry selected replaces its path.
                  folders = {u"/work/alpha"};
                  // The committed row is still selected, so this choice overwrites the long path
                  // in place instead of adding a third row.
                  Control<UI_PictureButton>(window, "UI_SP_LIBFODER")->Click();
                  EXPECT_EQ(TopCells(*tree), (std::vector<std::string>{"/work/src/", "/work/alpha/"}))
                      << "the list's order, not sorted";
                  // The replacement measures 120, and 120 plus 40 is under the minimum, so the
                  // column shrinks back to 350: the width is worked out anew, not just grown.
                  EXPECT_FLOAT_EQ(tree->GetColumnWidth(0), 350);
                  Control<UI_PictureButton>(window, "UI_SP_UP")->Click();
                  EXPECT_EQ(TopCells(*tree), (std::vector<std::string>{"/work/alpha/", "/work/src/"}));
                  // The selection moves along with the entry. It is now the first of two, so Up
                  // goes off and Down comes on.
                  EXPECT_FALSE(Enabled(window, "UI_SP_UP"));
                  EXPECT_TRUE(Enabled(window, "UI_SP_DOWN"));

                  // Add, then an empty commit keeps an empty entry.
                  Control<UI_PictureButton>(window, "UI_SP_PLUS")->Click();
                  Commit(*tree, u"");
                  // The empty row counts as an entry while the dialog is open, though the stored
                  // string checked after OK holds just the two real folders.
                  EXPECT_EQ(TopCells(*tree).size(), 3u);
                  window.RequestDefault();
              }),
              1);
    // Written in the list's order after the move and joined by semicolons; the empty third entry
    // leaves no trace, not even a separator.
    EXPECT_EQ(U8(properties.as3PackagePaths), "/work/alpha/;/work/src/");
}

// ---------------------------------------------------------------------------
// Library path tab

TEST_F(DialogFixture, LibraryPathEnablingFollowsTheSelectedRow)
{
    properties.OwnLibraryPaths();
    // The path string is split at the semicolon into a linked list of two entries, an SWC and a
    // folder, which become the tree's two top rows.
    properties.libraryPaths = LibraryPathInfo::CreateListFromPathString(CString(u"/l/a.swc;/l/folder"), 0, false,
                                                                        nullptr);
    Run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE1");
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->GetTopLevelRows().size(), 2u);
        // The initialisers below are positional, so the flags must stay in this order; swapping
        // two would test the wrong buttons without a compile error.
        struct Case {
            const char* selected;
            bool info, minus, swc, xve, folder, up, down;
        };
        // EXPECT rather than ASSERT lets one wrong state report all its wrong buttons, and the
        // trace names the state. Add is expected in each state, so it has no column.
        auto check = [&](const Case& c) {
            SCOPED_TRACE(c.selected);
            EXPECT_EQ(Enabled(window, "UI_LP_INFO"), c.info);
            EXPECT_EQ(Enabled(window, "UI_LP_MINUS"), c.minus);
            EXPECT_EQ(Enabled(window, "UI_LP_SWC"), c.swc);
            EXPECT_EQ(Enabled(window, "UI_LP_XVE"), c.xve);
            EXPECT_EQ(Enabled(window, "UI_LP_FOLDER"), c.folder);
            EXPECT_EQ(Enabled(window, "UI_LP_UP"), c.up);
            EXPECT_EQ(Enabled(window, "UI_LP_DOWN"), c.down);
            EXPECT_TRUE(Enabled(window, "UI_LP_ADD"));
        };
        // With no selection the three browse buttons stay enabled, because they can append a new
        // entry; only the buttons that act on an existing entry go off.
        check({"nothing", false, false, true, true, true, false, false});
        Select(*tree, 0);
        check({"the first entry", true, true, true, true, true, false, true});
        Select(*tree, 1);
        check({"the last entry", true, true, true, true, true, true, false});
        // A detail row of the SWC (its link type row).
        ItemTree::Row* entry = tree->GetTopLevelRow(0);
        tree->OpenRow(entry);
        // Guards the front() below, which is undefined on an empty list.
        ASSERT_FALSE(entry->GetChildRows().empty());
        tree->SelectAndRevealRow(tree->GetItemTreeNode(entry->GetChildRows().front().get()));
        // A detail row belongs to its entry and can be neither moved, removed nor given another
        // path, so only the info button stays on.
        check({"a detail row", true, false, false, false, false, false, false});
        window.RequestCancel();
    });
}

TEST_F(DialogFixture, LibraryPathColumnWidthsAndTheLZMARefusal)
{
    const fs::path folder = Scratch("lzma");
    // The four archives differ in name and signature. The distinct names let the script tell from
    // a row's label which archive was taken.
    const std::u16string lzma = MakeSWC(folder, "zlib", "ZWS");
    const std::u16string compressed = MakeSWC(folder, "clib", "CWS");
    const std::u16string plain = MakeSWC(folder, "flib", "FWS");
    const std::u16string damaged = MakeSWC(folder, "dlib", "Zap");
    Run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE1");
        ASSERT_TRUE(tree);
        EXPECT_FLOAT_EQ(tree->GetColumnWidth(0), 330) << "an empty list";

        files = {lzma};
        Control<UI_PictureButton>(window, "UI_LP_SWC")->Click();
        // The alerts pile up over the whole script, so each later count includes this one.
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(alerts.texts[0], "The selected SWC is LZMA-compressed, which is not allowed.");
        EXPECT_TRUE(tree->GetTopLevelRows().empty()) << "nothing added";
        ASSERT_EQ(fileRequests.size(), 1u);
        ASSERT_EQ(fileRequests[0].filters.size(), 1u);
        EXPECT_EQ(fileRequests[0].filters[0].extension, u"swc");
        // A movie starting with 'Z' that is no LZMA-compressed movie.
        files = {damaged};
        Control<UI_PictureButton>(window, "UI_LP_SWC")->Click();
        ASSERT_EQ(alerts.texts.size(), 2u);
        EXPECT_EQ(alerts.texts[1], "The selected SWC is damaged: its movie cannot be read.");
        EXPECT_TRUE(tree->GetTopLevelRows().empty()) << "nothing added";
        // Drops the second alert so that the count of 1 further down proves that neither accepted
        // SWC raised a message.
        alerts.texts.erase(alerts.texts.begin() + 1);

        // Two answers for two clicks: the first adds an entry, the second cancels and must leave
        // it alone.
        files = {compressed, u""};
        Control<UI_PictureButton>(window, "UI_LP_SWC")->Click();
        ASSERT_EQ(tree->GetTopLevelRows().size(), 1u) << "'C' is taken";
        // The new entry is selected at once, which is why the next accepted choice replaces it
        // rather than adding a second row.
        EXPECT_EQ(tree->GetSingleSelectedItem(), tree->GetItemTreeNode(tree->GetTopLevelRow(0)));
        Control<UI_PictureButton>(window, "UI_LP_SWC")->Click();  // cancelled
        EXPECT_EQ(tree->GetTopLevelRows().size(), 1u);
        // With the entry selected the choice replaces its path.
        files = {plain};
        Control<UI_PictureButton>(window, "UI_LP_SWC")->Click();
        ASSERT_EQ(tree->GetTopLevelRows().size(), 1u);
        // The cell shows a label built around the path, not the bare path, so the file name is
        // searched for instead of compared.
        EXPECT_NE(U8(tree->GetCellString(tree->GetTopLevelRow(0), 0)).find("flib.swc"), std::string::npos)
            << "'F' is taken";
        EXPECT_EQ(alerts.texts.size(), 1u);

        // Widths: the label of an SWC entry plus 60, a detail row's plus
        // 100, never below 330.
        ItemTree::Row* swcRow = tree->GetTopLevelRow(0);
        ASSERT_FALSE(swcRow->GetChildRows().empty());
        // Both texts are read before the measure is replaced, as the new measure recognises the
        // two rows by them.
        const std::u16string swcLabel = tree->GetCellString(swcRow, 0);
        const std::u16string detail = tree->GetCellString(swcRow->GetChildRows().front().get(), 0);
        auto remeasure = [&](float swcWidth, float detailWidth) {
            // The strings and widths are captured by copy, because the measure stays installed
            // after this lambda returns. Other texts measure 0, so each case depends on these two
            // numbers alone.
            tarvel::dialogs::AS3SettingsCellMeasure() = [=](const std::u16string& text) {
                return text == swcLabel ? swcWidth : text == detail ? detailWidth : 0.0f;
            };
            // A default linkage change rebuilds the tree.
            auto* linkage = Control<UI_Popup>(window, "UI_LP_DEFAULT");
            // Choosing 1 and then 0 is there for the rebuild, which measures again, and ends on
            // the choice the popup had before.
            linkage->UI_UserChose(1);
            linkage->UI_UserChose(0);
            return tree->GetColumnWidth(0);
        };
        // 300 plus 60 gives 360, while the detail row's 0 plus 100 stays below it.
        EXPECT_FLOAT_EQ(remeasure(300, 0), 360);
        // Here the detail row wins with 240 plus 100, against 0 plus 60 for the entry.
        EXPECT_FLOAT_EQ(remeasure(0, 240), 340);
        // The two sums are 160 and 200, so the minimum of 330 applies.
        EXPECT_FLOAT_EQ(remeasure(100, 100), 330);
        window.RequestDefault();
    });
    ASSERT_NE(properties.libraryPaths, nullptr);
    // A single entry in the end: the refused files and the cancelled choice left nothing, and the
    // last choice replaced the first.
    EXPECT_EQ(properties.libraryPaths->next, nullptr);
    EXPECT_EQ(U8(properties.libraryPaths->swcPath), U8(plain));
}

TEST_F(DialogFixture, DefaultLinkageMergesDefaultEntriesAndThePreloaderKeepsTheChosenPath)
{
    properties.OwnLibraryPaths();
    properties.libraryPaths = LibraryPathInfo::CreateListFromPathString(CString(u"/l/a.swc;/l/b.swc"), 2, false,
                                                                        nullptr);
    // Both entries start with link type 2 and differ only in whether they follow the default, so a
    // change at the end can come from that flag alone.
    properties.libraryPaths->usesDefaultLinkage = true;
    properties.libraryPaths->linkType = 2;
    properties.libraryPaths->next->usesDefaultLinkage = false;
    properties.libraryPaths->next->linkType = 2;
    properties.defaultLibraryLinkage = 0;
    properties.rslPreloaderMethod = 0;
    properties.rslPreloaderSWF = u"/my/loader.swf";
    const std::string defaultPath = "$(AppConfig)/ActionScript 3.0/rsls/loader_animation.swf";
    Run([&](UI_Dialog& window) {
        auto* linkage = Control<UI_Popup>(window, "UI_LP_DEFAULT");
        auto* field = Control<UI_TextEdit>(window, "UI_LP_PRESWF");
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE1");
        ASSERT_TRUE(linkage && field && tree);
        EXPECT_EQ(U8(field->GetText()), "/my/loader.swf");
        // The second entry open, the first closed: both survive the edits.
        tree->OpenRow(tree->GetTopLevelRow(1));
        // Choice 1 needs no preloader, so the method, the field and the browse button are disabled
        // together.
        linkage->UI_UserChose(1);
        EXPECT_FALSE(Enabled(window, "UI_LP_PREMETHOD") || Enabled(window, "UI_LP_PRESWF") ||
                     Enabled(window, "UI_LP_BROWSER"));
        EXPECT_TRUE(field->GetText().empty()) << "a disabled field is emptied";
        // Changing the default rebuilds the tree, so the open state must be carried over per
        // entry. One open and one closed row would expose a rebuild that opens or closes them all.
        EXPECT_FALSE(tree->IsRowOpen(tree->GetTopLevelRow(0)));
        EXPECT_TRUE(tree->IsRowOpen(tree->GetTopLevelRow(1)));
        linkage->UI_UserChose(0);
        EXPECT_TRUE(Enabled(window, "UI_LP_PRESWF") && Enabled(window, "UI_LP_BROWSER"));
        // The field was empty a moment ago, so the path must have been remembered apart from the
        // field's text.
        EXPECT_EQ(U8(field->GetText()), "/my/loader.swf") << "the chosen path comes back, not the default";
        EXPECT_TRUE(tree->IsRowOpen(tree->GetTopLevelRow(1)));
        EXPECT_FALSE(tree->IsRowOpen(tree->GetTopLevelRow(0)));
        linkage->UI_UserChose(1);
        // Clearing the field puts the default back.
        linkage->UI_UserChose(0);
        field->UI_UserEditedText(u"");
        // Emptying by the user differs from emptying by disabling: the field is enabled here, so
        // it takes the default path straight away.
        EXPECT_EQ(U8(field->GetText()), defaultPath);
        // Browse: the chooser starts in the field's folder.
        files = {u"/other/pre.swf"};
        Control<UI_PictureButton>(window, "UI_LP_BROWSER")->Click();
        ASSERT_FALSE(fileRequests.empty());
        // The start folder is the field's path without its file name, with the $(AppConfig) part
        // passed on unexpanded.
        EXPECT_EQ(U8(fileRequests.back().initialFolder), "$(AppConfig)/ActionScript 3.0/rsls");
        EXPECT_EQ(U8(field->GetText()), "/other/pre.swf");
        // The preloader is disabled again right before OK, so the field is empty when the settings
        // are written. The path expected after the run can only come from the remembered one.
        linkage->UI_UserChose(1);
        window.RequestDefault();
    });
    EXPECT_EQ(properties.defaultLibraryLinkage, 1);
    ASSERT_NE(properties.libraryPaths, nullptr);
    // The popup ends on choice 1, yet the merged entry has link type 0: the two are numbered
    // differently and must not be compared directly.
    EXPECT_EQ(properties.libraryPaths->linkType, 0) << "the entry that uses the default is merged";
    ASSERT_NE(properties.libraryPaths->next, nullptr);
    EXPECT_EQ(properties.libraryPaths->next->linkType, 2) << "an entry with its own link type keeps it";
    EXPECT_EQ(U8(properties.rslPreloaderSWF), "/other/pre.swf");
}

TEST_F(DialogFixture, LibraryPathDoubleClicksAndTheItemDialogKeepOpenRows)
{
    properties.OwnLibraryPaths();
    properties.libraryPaths = LibraryPathInfo::CreateListFromPathString(CString(u"/l/a.swc;/l/b.swc"), 2, false,
                                                                        nullptr);
    int itemDialogs = 0;
    // Stands in for the nested item dialog: it counts the call, changes the entry it is given and
    // answers true as a confirmed dialog would. It captures a local by reference, so it must not
    // be called once this test has ended.
    tarvel::dialogs::LibPathPropPage::GetItemDialogRunner() = [&](LibraryPathInfo* entry, int) {
        ++itemDialogs;
        entry->linkType = 1;
        return true;
    };
    Run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE1");
        ASSERT_TRUE(tree);
        tree->OpenRow(tree->GetTopLevelRow(0));
        ItemTree::Row* detail = tree->GetTopLevelRow(0)->GetChildRows().front().get();
        tree->SelectAndRevealRow(tree->GetItemTreeNode(detail));
        tree->NotifyOfRowDoubleClicked(detail, {5, 5}, 0, 2);
        EXPECT_EQ(itemDialogs, 1) << "a detail row opens the item dialog";
        // Confirming the item dialog must leave the first row open and the second closed, as they
        // were before.
        EXPECT_TRUE(tree->IsRowOpen(tree->GetTopLevelRow(0)));
        EXPECT_FALSE(tree->IsRowOpen(tree->GetTopLevelRow(1)));
        // An SWC entry edits its stored path, not its label.
        Select(*tree, 1);
        tree->NotifyOfRowDoubleClicked(tree->GetTopLevelRow(1), {5, 5}, 0, 2);
        // The same double click on a top row opens a text editor in the cell instead of the item
        // dialog.
        auto* editor = dynamic_cast<UI_TreeCellTextEdit*>(tree->GetCellEditor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(U8(editor->GetText()), "/l/b.swc");
        Commit(*tree, u"/l/c.swc");
        EXPECT_TRUE(tree->IsRowOpen(tree->GetTopLevelRow(0))) << "the edit keeps the open row";
        window.RequestDefault();
    });
    ASSERT_NE(properties.libraryPaths, nullptr);
    // The link type set by the runner on the entry it received reaches the movie's settings
    // through OK.
    EXPECT_EQ(properties.libraryPaths->linkType, 1);
    ASSERT_NE(properties.libraryPaths->next, nullptr);
    EXPECT_EQ(U8(properties.libraryPaths->next->swcPath), "/l/c.swc");
}

// ---------------------------------------------------------------------------
// Configuration constants tab

TEST_F(DialogFixture, ConstantsAddOpenTheDefaultNameAndEditsReachTheSettings)
{
    EXPECT_EQ(Run([&](UI_Dialog& window) {
                  auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE2");
                  ASSERT_TRUE(tree);
                  EXPECT_FLOAT_EQ(tree->GetColumnWidth(0), 180);
                  EXPECT_FLOAT_EQ(tree->GetColumnWidth(1), 160);
                  UI_MultiColumnTreeHeaderRow* header = tree->GetHeaderRow();
                  ASSERT_NE(header, nullptr);
                  EXPECT_EQ(header->GetColumnTitle(header->GetColumnAt(0)), u"Name");
                  EXPECT_EQ(header->GetColumnTitle(header->GetColumnAt(1)), u"Value");
                  // A result of 0 means that no column is sorted; it is not the index of the Name
                  // column.
                  EXPECT_EQ(header->GetSortColumn(), 0u) << "no sort indicator";
                  EXPECT_FALSE(Enabled(window, "UI_CC_MINUS"));

                  Control<UI_PictureButton>(window, "UI_CC_PLUS")->Click();
                  EXPECT_EQ(TopCells(*tree), (std::vector<std::string>{"CONFIG::CONFIG_CONST"}));
                  // Adding opens the Name cell of the new row at once, so the Commit below needs
                  // no EditItem call first.
                  EXPECT_EQ(tree->GetEditRow(), tree->GetTopLevelRow(0));
                  EXPECT_EQ(tree->GetEditColumn(), 0u);
                  Commit(*tree, u"DEBUG");
                  // The typed name has no namespace, so CONFIG:: is put in front of it.
                  EXPECT_EQ(TopCells(*tree), (std::vector<std::string>{"CONFIG::DEBUG"}));
                  // The Value cell, column 1, is not opened by itself after the name and has to be
                  // opened explicitly.
                  tree->EditItem(tree->GetTopLevelRow(0), 1, false);
                  Commit(*tree, u"true");
                  EXPECT_TRUE(Enabled(window, "UI_CC_MINUS"));
                  // A second one after the selected, then removed.
                  Control<UI_PictureButton>(window, "UI_CC_PLUS")->Click();
                  // A name starting with a digit is no identifier. The edit is dropped but the row
                  // stays, under its default name.
                  Commit(*tree, u"1bad");
                  EXPECT_EQ(TopCells(*tree), (std::vector<std::string>{"CONFIG::DEBUG", "CONFIG::CONFIG_CONST"}))
                      << "an invalid name keeps the default";
                  // The row just added is the selected one, so Remove takes it and leaves
                  // CONFIG::DEBUG.
                  Control<UI_PictureButton>(window, "UI_CC_MINUS")->Click();
                  EXPECT_EQ(TopCells(*tree), (std::vector<std::string>{"CONFIG::DEBUG"}));
                  window.RequestDefault();
              }),
              1);
    // The value is stored in double quotes although it was typed without them, and even a single
    // constant ends with a semicolon.
    EXPECT_EQ(U8(properties.as3ConfigConst), "CONFIG::DEBUG=\"true\";");
}

// ---------------------------------------------------------------------------
// The dialog

TEST_F(DialogFixture, TheTabConfirmedLastOpensAndACancelledChoiceIsForgotten)
{
    // Opens the dialog once, clicks the tab and closes it by OK or Cancel, giving back the
    // dialog's answer.
    auto choose = [&](size_t tab, bool ok) {
        return Run([&](UI_Dialog& window) {
            auto* tabs = Control<UI_TabContainer>(window, "UI_TAB_GROUP");
            ASSERT_TRUE(tabs);
            EXPECT_TRUE(tabs->UI_UserClickedTab(tab));
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
    };
    EXPECT_EQ(choose(2, true), 1);
    // The confirmed run may have marked the document as modified, so the flag is cleared to make
    // the next check speak for the cancelled run alone.
    doc.SetModifiedFlag(false, false);
    EXPECT_EQ(choose(1, false), 2);
    EXPECT_FALSE(doc.IsModified()) << "Cancel leaves the document as it was";
    // 99 is no tab's index, so the final comparison also fails if the driver never runs.
    size_t shown = 99;
    // This run clicks no tab, so what it sees is the tab the dialog chose on opening.
    Run([&](UI_Dialog& window) {
        shown = Control<UI_TabContainer>(window, "UI_TAB_GROUP")->GetCurrentTab();
        window.RequestCancel();
    });
    // Tab 2 was confirmed and tab 1 was cancelled later: only OK stores the tab.
    EXPECT_EQ(shown, 2u);
}

TEST_F(DialogFixture, CheckFindsAClassInAFolderJustAddedAndRefusesAnEmptyOne)
{
    const fs::path src = Scratch("check") / "src";
    fs::create_directories(src);
    std::ofstream(src / "Main.as") << "package {\n  public class Main { public function Main() {} }\n}\n";
    Run([&](UI_Dialog& window) {
        auto* field = Control<UI_TextEdit>(window, "ID_As3Settings_DocclassSettings");
        auto* check = Control<UI_PictureButton>(window, "ID_As3Settings_As3DefcheckBtn");
        ASSERT_TRUE(field && check);
        EXPECT_TRUE(field->UI_HasKeyboardFocus()) << "the class field holds the focus at the start";
        // The class field is still empty here, since the fixture cleared the document class, so
        // the first check has nothing to find.
        check->Click();
        ASSERT_EQ(alerts.texts.size(), 1u);
        // rfind with position 0 is a prefix test; the rest of the message is left open.
        EXPECT_EQ(alerts.texts[0].rfind("A definition for the document class could not be found", 0), 0u);
        EXPECT_TRUE(field->UI_HasKeyboardFocus());

        // The folder is added in the dialog but not yet confirmed, so the second check can find
        // Main.as only by searching the dialog's current list rather than the stored settings.
        folders = {CString::FromUtf8(src.string()).Str()};
        Control<UI_PictureButton>(window, "UI_SP_LIBFODER")->Click();
        field->UI_UserEditedText(u"Main");
        check->Click();
        ASSERT_EQ(alerts.texts.size(), 2u);
        EXPECT_EQ(alerts.texts[1].rfind("The definition for this class was found at ", 0), 0u) << alerts.texts[1];
        // The flags run parallel to the texts, one per alert. The mask leaves just the icon bits,
        // so the choice of buttons does not matter here.
        EXPECT_EQ(alerts.flags[1] & alertstyle::kIconMask, alertstyle::kIconInformation) << "good news";
        EXPECT_NE(alerts.flags[0] & alertstyle::kIconMask, alertstyle::kIconInformation) << "not found";
        EXPECT_NE(alerts.texts[1].find("Main.as"), std::string::npos) << alerts.texts[1];
        window.RequestCancel();
    });
    // A successful check stores nothing: after Cancel both the class and the source path are as
    // empty as at the start.
    EXPECT_TRUE(properties.documentClass.IsEmpty()) << "Cancel";
    EXPECT_TRUE(properties.as3PackagePaths.IsEmpty());
}

TEST_F(DialogFixture, TheFrameTruncatesAndARefusedClassKeepsTheDialogOpenWithTheFieldSelected)
{
    int passes = 0;
    EXPECT_EQ(Run([&](UI_Dialog& window) {
                  ++passes;
                  auto* field = Control<UI_TextEdit>(window, "ID_As3Settings_DocclassSettings");
                  auto* frame = Control<UI_HotTextNumber>(window, "ID_As3Settings_As3Expframe");
                  ASSERT_TRUE(field && frame);
                  // 2.9 would round to 3, so the stored frame of 2 at the end shows that the
                  // fraction is cut off.
                  frame->UI_UserCommittedText(u"2.9");
                  Control<UI_Checkbox>(window, "ID_As3Settings_As3Strict")->UI_UserChangedValue(1);
                  Control<UI_Popup>(window, "ID_As3Settings_As3Dialect")->UI_UserChose(1);
                  field->UI_UserEditedText(u"1a");
                  // A refused OK returns here with the window still open, so the script simply
                  // goes on and asks again below.
                  window.RequestDefault();
                  EXPECT_EQ(alerts.texts.size(), 1u) << "the identifier message";
                  EXPECT_TRUE(field->UI_HasKeyboardFocus());
                  // The selection from 0 to 2 covers both characters of "1a", so typing replaces
                  // the refused name.
                  EXPECT_EQ(field->GetSelectionStart(), 0);
                  EXPECT_EQ(field->GetSelectionEnd(), 2);
                  // An empty class name is allowed, so the second OK goes through.
                  field->UI_UserEditedText(u"");
                  window.RequestDefault();
              }),
              1);
    EXPECT_EQ(passes, 1) << "the refused OK left the dialog open";
    EXPECT_EQ(properties.as3ExportFrame, 2);
    // Just the bit set by the strict checkbox is tested, as other flags may be on as well.
    EXPECT_NE(properties.as3Flags & 0x2, 0);
    EXPECT_FALSE(properties.useAS3Namespace);
}

// Needs no fixture: the signature check and the path split are called directly, without a dialog
// or a document.
TEST(AS3SettingsSWC, TheMovieCheckReadsTheSignatureOfAnyArchive)
{
    using tarvel::dialogs::ChosenSWC;
    const fs::path folder = Scratch("swc");
    std::ofstream(folder / "junk.swc") << "not a zip";
    const struct {
        const char* what;
        std::u16string path;
        ChosenSWC answer;
    } cases[] = {
        {"LZMA-compressed", MakeSWC(folder, "z", "ZWS"), ChosenSWC::kLZMACompressed},
        {"zlib-compressed", MakeSWC(folder, "c", "CWS"), ChosenSWC::kAccepted},
        {"uncompressed", MakeSWC(folder, "f", "FWS"), ChosenSWC::kAccepted},
        {"a damaged movie starting with Z", MakeSWC(folder, "zx", "Zxy"), ChosenSWC::kDamaged},
        {"a damaged movie of a Z alone", MakeSWC(folder, "zz", "ZZS"), ChosenSWC::kDamaged},
        {"no zip archive", CString::FromUtf8((folder / "junk.swc").string()).Str(), ChosenSWC::kAccepted},
        {"no file", u"/no/such.swc", ChosenSWC::kAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal takes a movie that was read and begins with Z. An archive that cannot be
        // opened, or is not there, is therefore accepted at this point.
        EXPECT_EQ(tarvel::dialogs::CheckChosenSWC(CString(c.path)), c.answer);
    }
    CString name, ext, dir;
    // Either kind of slash separates folders and the last one counts; the extension starts after
    // the last dot, so "c.d.swc" splits into "c.d" and "swc". The separators themselves are
    // dropped.
    tarvel::dialogs::SplitLongPath(CString(u"a/b\\c.d.swc"), &dir, &name, &ext);
    EXPECT_EQ(U8(dir), "a/b");
    EXPECT_EQ(U8(name), "c.d");
    EXPECT_EQ(U8(ext), "swc");
    // Parts that are not wanted may be null. The folder still holds "a/b" from the call above, so
    // finding it empty proves that it is cleared when the path has no slash.
    tarvel::dialogs::SplitLongPath(CString(u"plain"), &dir, nullptr, nullptr);
    EXPECT_TRUE(dir.IsEmpty());
}

} // namespace
