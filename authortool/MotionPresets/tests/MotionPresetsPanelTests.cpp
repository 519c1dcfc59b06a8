// The Motion Presets panel over its own layout and two presets folders of
// the test: which files become rows (and their localised names), keeping
// the rows in step with the disk, the search and its flat list, the item
// count, the enabling of the commands and buttons by the selection and the
// active view, New Folder, Remove, Rename and Save, applying a preset to
// the stage selection, the split, and that nothing outside the custom
// presets folder is ever deleted; and the default presets the application
// ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

#include "Alerts/tests/AlertTestSupport.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "MotionPresets/MotionPresetsPanel.h"
#include "MotionPresets/tests/MotionPresetsTestSupport.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/SubView.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"
#include "revozodod/PropList.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;
using tarvel::MotionPresetsPanel;
using tarvel::MotionPresetsPanelController;
using tarvel::MotionPresetsTreeNode;
using tarvel::MotionPresetsTree;
using Command = MotionPresetsPanelController::Command;

// A bare AnimationCore root element is enough for the panel to take a file as a preset; files
// whose root has another name are turned down in the tests below. Several tests also compare a
// file's bytes with this text to tell whether it was replaced.
constexpr char kMotion[] = "<AnimationCore TimeScale=\"24000\" duration=\"24000\" Version=\"1\"/>";

// Makes the parent folders first, so a test may name a file in a folder that does not exist yet. A
// file already there is overwritten. The stream is a temporary and is closed at the end of its
// statement, so the text is on disk before the panel reads it.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the layout from the resource folder rather than from a copy in the test, so the tests run
// over the layout the panel really has. A file that cannot be opened gives an empty text.
std::string Layout()
{
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / "motionPresetsPanel.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The order in a test is: write files, change `defaults` if need be, call Open, then act through
// the controller or the tree. Files written after Open become rows only once the tree is
// refreshed. The files made in SetUp give eight rows: the two top rows, Bounce, Moves and Slide
// below Default Presets, and Mine, Tricks and Spin below Custom Presets. The item counts expected
// below all start from that eight.
class PresetsPanelTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        // The page is taken from the base fixture's view before the stage gets it, so that the
        // document's first page is shown by the stage of this fixture.
        view.SetPage(nullptr);
        stage.SetPage(doc->GetFirstPage());
        // Both view lookups of the application now lead to the stage: the view in front, and the
        // view of a document. Asked for the view of another document, the second one answers null.
        fakeViews.emplace([this] { return &stage; },
                          [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &stage : nullptr; });
        // These are only paths until Open hands them to the panel, which is why a test can point
        // `defaults` at another folder between SetUp and Open.
        defaults = m_folder / "shipped";
        custom = m_folder / "user" / "Motion Presets";
        localized = m_folder / "localized";
        Write(defaults / "Bounce.xml", kMotion);
        Write(defaults / "Moves" / "Slide.xml", kMotion);
        Write(custom / "Mine.xml", kMotion);
        // A preview movie beside its preset. It gets no row of its own, and its content is no real
        // movie, so a load of it is tried but shows nothing.
        Write(custom / "Mine.swf", "movie");
        Write(custom / "Tricks" / "Spin.xml", kMotion);
    }
    // The panel goes first, while the places and views it was given still exist. The places are
    // emptied next, as their view callback holds a pointer to this fixture. The stage lets go of
    // its page before the base class takes the document down.
    void TearDown() override
    {
        panel.reset();
        MotionPresetsPanel::SetPlaces({});
        // A Shift key left down by a test would otherwise change what Apply does in the next one.
        nubraui::ui::ScriptedKeyState::Get().Reset();
        fakeViews.reset();
        stage.SetPage(nullptr);
        StageDocumentTest::TearDown();
    }
    // The places belong to the class, not to one panel, so they have to be set before the panel is
    // made. With `withView` false the panel asks for its stage view and gets null, as when no
    // document is in front. Boxes shown while the panel is built are dropped at the end, so a test
    // counts only the boxes its own actions raise.
    MotionPresetsPanel& Open(bool withView = true)
    {
        MotionPresetsPanel::SetPlaces({CString::FromUtf8(defaults.string()), CString::FromUtf8(custom.string()),
                                       [this, withView]() -> CSketchView* { return withView ? &stage : nullptr; },
                                       CString::FromUtf8(localized.string())});
        panel = std::static_pointer_cast<MotionPresetsPanel>(
            MotionPresetsPanel::Make(MotionPresetsPanel::kPanelID, u"Motion Presets"));
        EXPECT_TRUE(panel->BuildControls(Layout()));
        panel->UI_SetSize(240, 400);
        panel->UI_SizeChanged();
        // The preview's player is not installed beside the tests: its
        // message is not the panel's.
        alerts.boxes.clear();
        return *panel;
    }
    // Every row of the main tree by name path.
    std::vector<CString> Paths(bool customOnly = false) const
    {
        // With `customOnly` the rows are chosen by not being read-only. That takes in the Custom
        // Presets row itself, so the list has one entry even when the custom folder is empty.
        std::vector<MotionPresetsTreeNode*> rows;
        panel->GetMainTree()->GetAllRows(rows);
        std::vector<CString> paths;
        for (MotionPresetsTreeNode* row : rows)
            if (!customOnly || !row->readOnly)
                paths.push_back(row->GetNamePath());
        return paths;
    }
    // Looks the row up on every call and answers null when there is none. A refresh may remove
    // rows, so tests that follow a row across one compare its serial number and do not keep the
    // pointer.
    MotionPresetsTreeNode* Row(const char16_t* path) const
    {
        return panel->GetMainTree()->FindRowByPath(CString(path));
    }
    // The rows join the selection one after the other, and the panel hears of each step: for Mine
    // and Spin it first sees Mine alone, then both. The preview test counts its loads by that.
    // Each path has to name an existing row.
    void Select(const std::vector<const char16_t*>& paths)
    {
        panel->GetMainTree()->DeselectAllRows(true);
        for (const char16_t* path : paths)
            panel->GetMainTree()->SelectRow(Row(path), true, false);
    }
    CString Info() const { return CString(panel->GetInfoText()->GetText()); }

    // A movie clip alone on the first keyframe of ten frames, selected on
    // the stage with the frames; `more` runs before the selection is made
    // (`tl` is the timeline).
    void PlaceClip(const std::u16string& more = u"")
    {
        // One frame and nine inserted ones make ten, numbered 0 to 9; setSelectedFrames leaves its
        // end out, so (0, 10) selects them all. `more` runs while the timeline already has its ten
        // frames, so it can put a keyframe at 9.
        RunScript(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
                  u"document.selectAll(); document.convertToSymbol('movie clip', 'Clip', 'top left');"
                  u"var tl = document.getTimeline(); tl.insertFrames(9);" +
                      more + u"tl.setSelectedFrames(0, 10); tl.currentFrame = 0; document.selectAll();",
                  u"scene.jsks");
    }
    // The keyframe PlaceClip puts the clip on: frame 0 of the first layer.
    CPicFrame* Key() const { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0); }
    // Makes the selected frames a motion tween that keeps the clip where it is.
    void Tween()
    {
        CPicPage* page = doc->GetFirstPage()->GetContent();
        int frames = -1;
        CFrameSelection span;
        // A failed assertion here leaves only this helper; the calling test runs on with the clip
        // untweened. The frame count and the span are filled for the caller but not needed.
        ASSERT_TRUE(page->CreateNewMotionObject(&page->GetFrameSelection(), u"", frames, span, nullptr));
    }
    // Counts the transactions from the newest back to the oldest. Tests compare the count before
    // and after an action, so the steps left by PlaceClip and Tween do not matter.
    int Steps() const
    {
        int n = 0;
        for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
    // The clip's place on the motion path at a frame of the tween.
    // Where the clip stands on the stage at a frame of the span, in pixels:
    // its registration point, or with `centre` the middle of its 100 by 50
    // pixel rectangle.
    std::pair<double, double> StageAt(int frame, bool centre = false) const
    {
        CPicFrame* key = Key();
        // The records of the frames are worked out before one is read, so that the place answered
        // belongs to the motion the keyframe has now.
        key->CalcMotionObjectBetween(0, -1);
        CPicObj* clip = key->GetKeyObject();
        // Without a clip the answer is a point far from any expected one, so the comparison fails
        // with a message and no null pointer is used.
        if (!clip)
            return {-1e9, -1e9};
        MATRIX own, placed;
        clip->GetMatrix(&own);
        placed = own;
        // The record's matrix is joined to the clip's own. A frame without a record keeps the
        // clip's own matrix, so an untweened clip answers where it simply stands.
        if (CBetweenInfo* record = key->GetBetweenInfo(static_cast<unsigned>(frame), 0))
            MatrixConcat(&own, &record->m_matrix, &placed);
        // Matrices and points count 20 units to a pixel. The middle of the 100 by 50 rectangle is
        // therefore (1000, 500) in the clip's own space, and the result is divided by 20 again.
        // The middle is the better point for a motion that zooms or turns the clip, as the top
        // left registration point may move although the clip stays in place.
        const SPOINT local{centre ? 50 * 20 : 0, centre ? 25 * 20 : 0};
        SPOINT at;
        MatrixTransformPoint(&placed, &local, &at);
        return {at.x / 20.0, at.y / 20.0};
    }
    // Asks the motion itself and leaves the clip's matrix out, so the answer is relative to the
    // start of the path and stays the same wherever the clip stands. A keyframe without a motion
    // gives the far-off point, as StageAt does.
    std::pair<double, double> PathAt(int frame) const
    {
        std::pair<double, double> at{-1e9, -1e9};
        if (KestoMotion::CKestoAnimationCore* motion = Key()->GetAnimationCore())
            motion->Get2DPosition(Key()->MotionTimeOfFrame(static_cast<unsigned>(frame)), at.first, at.second);
        return at;
    }

    // `localized` is only a path at first: it holds no names.xml until a test writes one, and the
    // default rows then show their names on disk.
    fs::path defaults, custom, localized;
    // Null until Open is called; every helper that looks at rows or texts needs it.
    std::shared_ptr<MotionPresetsPanel> panel;
    // Keeps each alert box that is raised and replies with the numbers in `answers`. In the
    // questions of these tests 6 is Yes and 7 is No.
    RecordingAlerts alerts;
    // Stands in for the document window. It outlives the panel, which TearDown lets go first.
    TimelineStageView stage;
};

// These messages are compared as whole texts, so a change to the wording the user sees has to be
// made here too.
constexpr char16_t kSelectPreset[] = u"In order to apply a motion preset, you need to select a preset in the panel.";
constexpr char16_t kSelectObject[] = u"In order to apply a motion preset, you need to select an object on the stage.";
constexpr char16_t kOldTween[] =
    u"You cannot apply a preset to the selected tween. Please first remove the old tween or apply a preset to a "
    u"Symbol.";
constexpr char16_t kReplace[] = u"Do you want to replace the current motion object with the new selection?";

// Of the files added to the shipped folder only Upper.XML, Names.xml and Wave.jsks become rows.
// The extension is matched in any letter case, but the names file is set apart by its exact name,
// so Names.xml is a preset and names.xml is not. The test needs a disk that tells letter case
// apart. The wrong root in Other.xml and the cut-off text in Broken.xml keep those two out.
TEST_F(PresetsPanelTest, MotionXmlAndScriptFilesAreRowsAndDefaultRowsTakeTheirLocalisedNames)
{
    Write(defaults / "Upper.XML", kMotion);
    Write(defaults / "Names.xml", kMotion);
    Write(defaults / "names.xml", kMotion);
    Write(defaults / "Other.xml", "<Motion/>");
    Write(defaults / "Broken.xml", "<AnimationCore");
    Write(defaults / "Bounce.swf", "movie");
    Write(defaults / "notes.txt", "text");
    Write(defaults / "Wave.jsks", "fl.trace(1);");
    Write(custom / "Moves" / "Slide.xml", kMotion);
    // The entries are found at any depth. Bounce has no target and keeps its name; Slide is listed
    // twice and the later target, Glide, is the one shown.
    Write(localized / "names.xml", "<names><a source=\"Moves\" target=\"Moving\"/><a source=\"Bounce\"/>"
                                   "<b><c source=\"Slide\" target=\"First\"/><c source=\"Slide\" target=\"Glide\"/></b>"
                                   "</names>");
    Open();
    // Only the shipped rows are renamed: the custom folder has a Moves and a Slide too, and both
    // keep their names. The order follows the names shown, not those on disk.
    EXPECT_EQ(Paths(), (std::vector<CString>{u"Default Presets", u"Default Presets/Bounce", u"Default Presets/Moving",
                                             u"Default Presets/Moving/Glide", u"Default Presets/Names",
                                             u"Default Presets/Upper", u"Default Presets/Wave", u"Custom Presets",
                                             u"Custom Presets/Mine", u"Custom Presets/Moves",
                                             u"Custom Presets/Moves/Slide", u"Custom Presets/Tricks",
                                             u"Custom Presets/Tricks/Spin"}));
    // The localised name is for display only. The row still holds the name on disk, from which its
    // full path is built.
    EXPECT_EQ(Row(u"Default Presets/Moving")->fileName, CString(u"Moves"));
    EXPECT_EQ(Row(u"Default Presets/Upper")->fileName, CString(u"Upper.XML"));
    EXPECT_TRUE(Row(u"Default Presets/Moving/Glide")->readOnly);
    EXPECT_FALSE(Row(u"Custom Presets/Moves/Slide")->readOnly);
    EXPECT_FALSE(Row(u"Default Presets")->IsOpen()) << "the shipped presets start closed";
    // The eight rows of SetUp, three more presets in the shipped folder and the custom Moves with
    // its Slide make 13.
    EXPECT_EQ(Info(), CString(u"13 items")) << "closed folders count too";
}

TEST_F(PresetsPanelTest, ABrokenNamesFileLeavesTheNamesOnDiskAndAMissingCustomFolderIsMade)
{
    // The first entry is complete and the file breaks off in the second. Not even the first may be
    // used, so Moves must keep its name.
    Write(localized / "names.xml", "<names><a source=\"Moves\" target=\"Moving\"/><a source=");
    fs::remove_all(custom);
    Open();
    EXPECT_NE(Row(u"Default Presets/Moves"), nullptr);
    EXPECT_TRUE(fs::is_directory(custom));
    EXPECT_EQ(Paths(true), std::vector<CString>{CString(u"Custom Presets")});
    // Default Presets, Bounce, Moves, Slide and the Custom Presets row.
    EXPECT_EQ(Info(), CString(u"5 items"));
}

// Rows are matched to files by name, so an untouched file keeps its row. A serial number belongs
// to one row object: an equal one shows that the row was kept, another one that it was made anew.
TEST_F(PresetsPanelTest, ARefreshFollowsTheDiskAndKeepsTheRowsOfFilesStillThere)
{
    Open();
    const uint64_t mine = Row(u"Custom Presets/Mine")->GetSerial();
    const uint64_t spin = Row(u"Custom Presets/Tricks/Spin")->GetSerial();
    fs::remove(custom / "Mine.xml");
    Write(custom / "New.xml", kMotion);
    Write(custom / "Junk.xml", "<Other/>");
    // The new name differs in its first letter only, so this step too needs a disk that tells
    // letter case apart.
    fs::rename(custom / "Tricks" / "Spin.xml", custom / "Tricks" / "spin.xml");
    // The refresh comes in as a message here, the way a part of the application that does not know
    // the panel asks for it; further down RefreshTree is called directly.
    kestopro::messaging::GetRefreshMotionPresetsMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(Paths(true), (std::vector<CString>{u"Custom Presets", u"Custom Presets/New", u"Custom Presets/Tricks",
                                                 u"Custom Presets/Tricks/spin"}));
    EXPECT_NE(Row(u"Custom Presets/Tricks/spin")->GetSerial(), spin) << "a change of case is another file";
    // Another file of the same name keeps its row as it was.
    const uint64_t added = Row(u"Custom Presets/New")->GetSerial();
    // The new content would not pass as a preset, yet the row stays: a row already there is
    // matched by its file name and the file is not judged again.
    Write(custom / "New.xml", "<Other/>");
    panel->RefreshTree();
    EXPECT_EQ(Row(u"Custom Presets/New")->GetSerial(), added);
    EXPECT_NE(added, mine);
    // A refresh asked for while a question is open waits.
    panel->GetController()->refreshSuppressed = true;
    Write(custom / "Later.xml", kMotion);
    kestopro::messaging::GetRefreshMotionPresetsMessageBroadcaster().BroadcastMessage({});
    // The same broadcast added New above, so it is the flag alone that keeps Later out.
    EXPECT_EQ(Row(u"Custom Presets/Later"), nullptr);
}

// The search fills a second tree with copies of the matching rows and puts it in the place of the
// main tree. The selection goes along only as far as its rows match, and comes back to the main
// tree when the search ends.
TEST_F(PresetsPanelTest, TheSearchShowsFlatCopiesOfTheMatchingRowsAndCarriesTheSelection)
{
    Open();
    MotionPresetsPanelController& commands = *panel->GetController();
    // An empty search field that reports a change reads the folders again.
    Write(custom / "Early.xml", kMotion);
    commands.TypeSearchText(u"");
    EXPECT_NE(Row(u"Custom Presets/Early"), nullptr);
    Select({u"Custom Presets/Tricks/Spin"});
    // Letter case is ignored, and of the names only Default Presets and Custom Presets contain the
    // text. Their children do not match and are not shown below them.
    commands.TypeSearchText(u"PRE");
    ASSERT_EQ(panel->GetTreeInUse(), panel->GetFilteredTree());
    EXPECT_FALSE(panel->GetMainTree()->IsVisible());
    std::vector<MotionPresetsTreeNode*> rows;
    panel->GetFilteredTree()->GetAllRows(rows);
    ASSERT_EQ(rows.size(), 2u) << "the two top rows, without their children";
    // The copy has no folder above it in the list, yet it answers the custom folder's absolute
    // path, as a copy of a top row holds that path itself.
    EXPECT_EQ(rows[1]->GetFullPath(), CString::FromUtf8(custom.string()));
    EXPECT_EQ(Info(), CString(u"2 items found"));
    EXPECT_TRUE(panel->GetFilteredTree()->GetSelectedItems().empty()) << "Spin does not match";

    commands.TypeSearchText(u"sp");
    rows.clear();
    panel->GetFilteredTree()->GetAllRows(rows);
    ASSERT_EQ(rows.size(), 1u);
    // The list is flat, but the name path still has Custom Presets and Tricks in it, since the
    // copy climbs through its source row's parent.
    EXPECT_EQ(rows[0]->GetNamePath(), CString(u"Custom Presets/Tricks/Spin"));
    EXPECT_EQ(rows[0]->GetParentRowReal(), Row(u"Custom Presets/Tricks"));
    EXPECT_EQ(Info(), CString(u"1 item found"));
    panel->GetFilteredTree()->SelectRow(rows[0], true, true);
    commands.TypeSearchText(u"zzz");
    EXPECT_EQ(Info(), CString(u"0 items found"));
    // The list is built anew by each search, so the rows found before are gone. The row to select
    // is therefore taken from the tree again and not from `rows`.
    commands.TypeSearchText(u"sp");
    panel->GetFilteredTree()->SelectRow(panel->GetFilteredTree()->GetTopLevelRows()[0].get(), true, true);

    // Emptying the field reads the folders again and shows the tree with
    // the selection of the list.
    Write(custom / "Fresh.xml", kMotion);
    commands.TypeSearchText(u"");
    EXPECT_EQ(panel->GetTreeInUse(), panel->GetMainTree());
    EXPECT_NE(Row(u"Custom Presets/Fresh"), nullptr);
    EXPECT_EQ(panel->GetMainTree()->GetSingleSelectedItem(), Row(u"Custom Presets/Tricks/Spin"));
    EXPECT_TRUE(Row(u"Custom Presets/Tricks")->IsOpen()) << "revealed";
    // The eight rows of SetUp with Early and Fresh.
    EXPECT_EQ(Info(), CString(u"10 items"));

    // The clear button does the same.
    commands.TypeSearchText(u"fresh");
    ASSERT_EQ(panel->GetTreeInUse(), panel->GetFilteredTree());
    Write(custom / "Cleared.xml", kMotion);
    // This is the field's own report of its clear button, another way in than a typed change to an
    // empty text.
    panel->GetSearchField()->UI_UserClearedText();
    EXPECT_EQ(panel->GetTreeInUse(), panel->GetMainTree());
    EXPECT_NE(Row(u"Custom Presets/Cleared"), nullptr);
    EXPECT_EQ(Info(), CString(u"11 items"));
}

// The rename is made on a copy in the flat list, so the panel has to rename the file, rebuild the
// sorted list, and find, select and reveal the row under its new name. Step 10 starts as the first
// of twenty rows and ends as the last.
TEST_F(PresetsPanelTest, ARenameInTheSearchListSelectsTheRenamedRowAndScrollsToIt)
{
    for (int i = 10; i < 30; ++i)
        Write(custom / ("Step " + std::to_string(i) + ".xml"), kMotion);
    Open();
    panel->GetController()->TypeSearchText(u"step");
    MotionPresetsTree* list = panel->GetFilteredTree();
    ASSERT_EQ(panel->GetTreeInUse(), list);
    // The list shown two rows at a time; put back where it was at the end.
    nubraui::ui::UI_ScrollView scroll;
    // Twenty rows of 18 pixels are 360 high. In a view of 40 the last row, from 342 to 360, can be
    // seen only after scrolling.
    scroll.UI_SetSize(240, 40);
    // Puts the list back into the panel on every way out of the test, also when an assertion ends
    // it early. The parent is noted when `shown` is made, before the scroll view takes the list.
    // As `scroll` is declared earlier it is destroyed later, so it still exists when the
    // destructor empties it.
    struct Shown {
        nubraui::ui::UI_ScrollView& scroll;
        MotionPresetsTree* list;
        nubraui::ui::UI_SubView* parent = list->UI_GetParent();
        ~Shown()
        {
            scroll.SetContent(nullptr);
            list->UI_SetParent(parent);
        }
    } shown{scroll, list};
    scroll.SetContent(list);
    // The rows need their places before a scroll position or a cell rectangle means anything. The
    // check for position 0 then makes sure that the scrolling seen later comes from the rename.
    list->LayoutRows();
    ASSERT_FLOAT_EQ(scroll.GetScrollPosition().y, 0);
    ASSERT_TRUE(list->GetController()->FinishEditNameInRow(list->FindRowByPath(CString(u"Step 10")), CString(u"Step 99")));
    EXPECT_TRUE(fs::exists(custom / "Step 99.xml"));
    // The row is asked for again through the selection, as the one given to the rename may not
    // have outlived the rebuilding of the list.
    MotionPresetsTreeNode* renamed = list->GetSingleSelectedItem();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->displayName, CString(u"Step 99"));
    EXPECT_EQ(renamed, list->GetTopLevelRows().back().get()) << "sorted last";
    const nubraui::ui::RectF cell = renamed->GetCellRect(0);
    const nubraui::ui::RectF viewed = list->GetViewedContentRectF();
    // The whole cell has to lie inside the viewed part; a row shown in part would not do.
    EXPECT_GE(cell.y, viewed.y);
    EXPECT_LE(cell.y + cell.height, viewed.y + viewed.height) << "scrolled to " << viewed.y;
}

// The table goes through selections in the main tree. After it the search and then the loss of the
// stage view are tried, each of which turns commands off on its own.
TEST_F(PresetsPanelTest, CommandsAndButtonsFollowTheSelectionTheSearchAndTheActiveView)
{
    Open();
    MotionPresetsPanelController& commands = *panel->GetController();
    struct Case {
        std::vector<const char16_t*> selected;
        // Apply, Export, Rename, Remove item; Apply and Remove buttons.
        bool apply, exportItem, rename, remove, applyButton, removeButton;
    };
    // Apply and Export want one preset. Rename takes a single custom row, a folder as well. The
    // Remove item and the Remove button part in the third case: with Mine and the shipped Bounce
    // selected the item is on and the button off, while with two custom rows both are on.
    const std::vector<Case> cases{
        {{u"Default Presets/Bounce"}, true, true, false, false, true, false},
        {{u"Custom Presets"}, false, false, false, false, false, false},
        {{u"Custom Presets/Mine", u"Default Presets/Bounce"}, false, false, false, true, false, false},
        {{u"Custom Presets/Mine", u"Custom Presets/Tricks/Spin"}, false, false, false, true, false, true},
        {{u"Custom Presets/Tricks"}, false, false, true, true, false, true},
        {{}, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        panel->GetMainTree()->DeselectAllRows(true);
        for (const char16_t* path : c.selected)
            panel->GetMainTree()->SelectRow(Row(path), true, false);
        // The last case selects nothing, so there is no first path to name it by.
        const std::string label = c.selected.empty() ? "nothing" : CString(c.selected[0]).ToUtf8();
        EXPECT_EQ(commands.IsCommandEnabled(Command::kApply), c.apply) << label;
        EXPECT_EQ(commands.IsCommandEnabled(Command::kExport), c.exportItem) << label;
        EXPECT_EQ(commands.IsCommandEnabled(Command::kRename), c.rename) << label;
        EXPECT_EQ(commands.IsCommandEnabled(Command::kRemove), c.remove) << label;
        EXPECT_EQ(panel->GetApplyButton()->IsEnabled(), c.applyButton) << label;
        EXPECT_EQ(panel->GetRemoveButton()->IsEnabled(), c.removeButton) << label;
        // Save, Import and New Folder do not depend on the selection and stay on in each case.
        EXPECT_TRUE(commands.IsCommandEnabled(Command::kSave) && commands.IsCommandEnabled(Command::kImport) &&
                    commands.IsCommandEnabled(Command::kNewFolder));
    }
    commands.TypeSearchText(u"m");
    for (Command id : {Command::kImport, Command::kNewFolder, Command::kSave})
        EXPECT_FALSE(commands.IsCommandEnabled(id)) << id;
    EXPECT_FALSE(panel->GetSaveButton()->IsEnabled() || panel->GetNewFolderButton()->IsEnabled());
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    // The separators are counted among the ten items, so the positions used here and in the test
    // of ending at the current location shift when an item or a separator is added.
    ASSERT_EQ(menu.items.size(), 10u);
    EXPECT_EQ(menu.items[0].text, u"Import...");
    EXPECT_FALSE(menu.items[0].enabled);
    EXPECT_EQ(menu.items[7].text, u"Apply at current location");
    // The search is ended first, so that what is off below is off because of the view and not
    // because of the search.
    commands.TypeSearchText(u"");

    // A view that is no stage view disables the panel and every command.
    Select({u"Default Presets/Bounce"});
    commands.ListenToMessage(kestopro::DocumentViewActivationChangedMessage(nullptr));
    EXPECT_FALSE(panel->IsPanelActive());
    const auto disabled = panel->BuildContextMenu();
    // A separator has the command 0 and is passed over.
    for (int i = 0; i < disabled->GetItemCount(); ++i)
        if (disabled->GetItemCommand(i)) {
            EXPECT_FALSE(disabled->GetItem(i).enabled) << CString(disabled->GetItemText(i)).ToUtf8();
        }
    EXPECT_FALSE(panel->GetApplyButton()->IsEnabled());
    // A command that cannot run does nothing.
    commands.HandleMenuCommands(Command::kNewFolder);
    EXPECT_EQ(Row(u"Custom Presets/untitled folder 1"), nullptr);
}

// Answers a context menu for the user, keeping what it showed.
class ChoosingPresenter : public nubraui::ui::ContextMenuPresenter {
public:
    // Takes the place of the system's menu: it notes the texts, commands and states, and answers
    // at once with `choice`, so the caller goes on as if the user had picked that command.
    std::int32_t Present(const orrin::uisupport::Menu& menu, nubraui::ui::UI_Node* node,
                         nubraui::ui::PointF) override
    {
        // Only the last menu is kept, so each check sees the menu of the click just before it.
        shown.clear();
        for (int i = 0; i < menu.GetItemCount(); ++i)
            shown.push_back({CString(menu.GetItemText(i)).ToUtf8(), menu.GetItemCommand(i), menu.GetItem(i).enabled});
        over = node;
        return choice;
    }
    struct Item {
        std::string text;
        std::int32_t id;
        bool enabled;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> shown;
    nubraui::ui::UI_Node* over = nullptr;
    // The command to answer with; 0 means that the menu was dismissed.
    std::int32_t choice = 0;
};

// A right-click on a row shows the menu through the system's menus over
// the tree, enabled by the selection, and runs what is chosen.
TEST_F(PresetsPanelTest, TheTreesContextMenuShowsOverTheTreeAndRunsTheChoice)
{
    Open();
    ChoosingPresenter presenter;
    nubraui::ui::SetContextMenuPresenter(&presenter);
    MotionPresetsTree* tree = panel->GetMainTree();
    // Mine lies in a closed branch at first. Its cell has a place to click on only once the branch
    // is open and the rows are laid out.
    Row(u"Custom Presets")->OpenRow(true, true);
    tree->LayoutRows();
    MotionPresetsTreeNode* mine = Row(u"Custom Presets/Mine");
    presenter.choice = Command::kRename;
    EXPECT_TRUE(tree->NotifyOfRowContextMenu(mine, {20, mine->GetCellRect(0).y + 4}));
    using Item = ChoosingPresenter::Item;
    // The separator appears as an item with no text and the command 0. No row was selected before
    // the click, so the states come from the row that was clicked.
    EXPECT_EQ(presenter.shown,
              (std::vector<Item>{{"Export...", Command::kExport, true}, {"Rename...", Command::kRename, true},
                                 {"Remove", Command::kRemove, true}, {"", 0, true},
                                 {"Apply at current location", Command::kApply, true},
                                 {"End at current location", Command::kApplyAtEnd, true}}));
    EXPECT_EQ(presenter.over, tree);
    EXPECT_EQ(tree->GetEditRow(), mine) << "Rename chosen: the name is edited in place";
    // The edit has to end here, or the later check that no row is being edited would find this
    // one.
    tree->EndEditCellOfRow();

    // On a default preset Rename and Remove are off; a dismissed menu runs
    // nothing.
    presenter.choice = 0;
    MotionPresetsTreeNode* bounce = Row(u"Default Presets/Bounce");
    tree->NotifyOfRowContextMenu(bounce, {20, 4});
    ASSERT_EQ(presenter.shown.size(), 6u);
    EXPECT_TRUE(presenter.shown[0].enabled);
    EXPECT_FALSE(presenter.shown[1].enabled);
    EXPECT_FALSE(presenter.shown[2].enabled);
    EXPECT_EQ(tree->GetEditRow(), nullptr);
    // The presenter lives in this function and the menus hold only a pointer to it, so it is taken
    // out before it goes.
    nubraui::ui::SetContextMenuPresenter(nullptr);
}

// The panel acts through its controller here, and each step is checked on disk as well as in the
// tree. The steps build on one another: what one of them makes, moves or deletes is what the next
// one starts from.
TEST_F(PresetsPanelTest, NewFolderRemoveAndRenameChangeTheCustomFolderOnly)
{
    Open();
    MotionPresetsPanelController& commands = *panel->GetController();
    Select({u"Default Presets/Bounce"});
    commands.AddFolderButtonChanged();
    EXPECT_TRUE(fs::is_directory(custom / "untitled folder 1")) << "beside no default row: at the top";
    Select({u"Custom Presets/Tricks/Spin"});
    commands.AddFolderButtonChanged();
    // The new folder is selected: the next one goes into it.
    commands.AddFolderButtonChanged();
    // With Spin selected again the folder is made beside Spin. "untitled folder 1" is taken in
    // Tricks, so this one gets the number 2, while the folder inside the first could begin at 1
    // again: the numbers count within one parent.
    Select({u"Custom Presets/Tricks/Spin"});
    commands.AddFolderButtonChanged();
    EXPECT_TRUE(fs::is_directory(custom / "Tricks" / "untitled folder 1" / "untitled folder 1"));
    EXPECT_TRUE(fs::is_directory(custom / "Tricks" / "untitled folder 2"));

    // Remove asks only when a custom row is selected, and takes the
    // preview movie with the preset.
    // The warning has Delete and Cancel and no box to turn it off.
    alerttest::BoxDriver warnings(alerttest::Press(alerttest::UI_MessageBox::kButtonCancel));
    // Both rows are shipped ones, so there is nothing to delete and no question is asked.
    Select({u"Default Presets/Bounce", u"Default Presets"});
    commands.DeleteButtonChanged();
    EXPECT_TRUE(warnings.seen.empty());
    // One custom row among the selected is enough for the question. Bounce is selected with it and
    // must outlive the deletion.
    Select({u"Custom Presets/Mine", u"Default Presets/Bounce"});
    commands.DeleteButtonChanged();
    EXPECT_TRUE(fs::exists(custom / "Mine.xml")) << "Cancel";
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(warnings.seen[0].buttons, u"Delete* Cancel");
    EXPECT_EQ(warnings.seen[0].checkBoxes, u"");
    EXPECT_NE(warnings.seen[0].text.find(u"This action cannot be undone."), std::u16string::npos);
    // The Delete button of the warning answers as the OK button. Cancel has left the selection as
    // it was, so the same command can simply be given again.
    warnings.SetAct(alerttest::Press(alerttest::UI_MessageBox::kButtonOK));
    commands.DeleteButtonChanged();
    ASSERT_EQ(warnings.seen.size(), 2u);
    EXPECT_FALSE(fs::exists(custom / "Mine.xml") || fs::exists(custom / "Mine.swf"));
    EXPECT_TRUE(fs::exists(defaults / "Bounce.xml"));
    EXPECT_EQ(Row(u"Custom Presets/Mine"), nullptr);

    // Renaming moves the file or folder; a taken name, a name with a
    // separator and a default row refuse.
    tarvel::MotionPresetsTreeController& rows = *panel->GetMainTree()->GetController();
    // The controller is called as the tree calls it when an in-place edit is committed, with the
    // row and the text typed.
    EXPECT_TRUE(rows.FinishEditNameInRow(Row(u"Custom Presets/Tricks"), CString(u"Stunts")));
    EXPECT_TRUE(fs::exists(custom / "Stunts" / "Spin.xml"));
    // Spin's own row is not changed by the renaming of its folder. Its path is right because it is
    // built from the parents each time it is asked for.
    EXPECT_EQ(Row(u"Custom Presets/Stunts/Spin")->GetFullPath(),
              CString::FromUtf8((custom / "Stunts" / "Spin.xml").string()));
    Write(custom / "Stunts" / "Taken.xml", kMotion);
    panel->RefreshTree();
    EXPECT_FALSE(rows.FinishEditNameInRow(Row(u"Custom Presets/Stunts/Spin"), CString(u"Taken")));
    // Taken as a path this name would move the file out of Stunts, so a name with a separator has
    // to be refused before the disk is touched.
    EXPECT_FALSE(rows.FinishEditNameInRow(Row(u"Custom Presets/Stunts/Spin"), CString(u"../Out")));
    EXPECT_FALSE(rows.FinishEditNameInRow(Row(u"Default Presets/Bounce"), CString(u"Mine")));
    // An empty name counts as handled and answers true, but changes nothing: the file is still
    // there under its old name.
    EXPECT_TRUE(rows.FinishEditNameInRow(Row(u"Custom Presets/Stunts/Spin"), CString(u"")));
    EXPECT_TRUE(fs::exists(custom / "Stunts" / "Spin.xml"));
    EXPECT_TRUE(fs::exists(defaults / "Bounce.xml"));

    // A script preset keeps its extension, and a preview goes with its
    // preset.
    Write(custom / "Wave.jsks", "fl.trace('wave');");
    Write(custom / "Wave.swf", "movie");
    Write(custom / "Stunts" / "Spin.swf", "movie");
    panel->RefreshTree();
    // The user types the name without an extension. The row's own extension is put back, so
    // Wave.jsks becomes Ripple.jsks and not Ripple.xml, and the movie moves along as Ripple.swf.
    EXPECT_TRUE(rows.FinishEditNameInRow(Row(u"Custom Presets/Wave"), CString(u"Ripple")));
    EXPECT_TRUE(fs::exists(custom / "Ripple.jsks"));
    EXPECT_TRUE(fs::exists(custom / "Ripple.swf"));
    EXPECT_FALSE(fs::exists(custom / "Wave.jsks") || fs::exists(custom / "Wave.swf") || fs::exists(custom / "Ripple.xml"));
    EXPECT_EQ(Row(u"Custom Presets/Ripple")->fileName, CString(u"Ripple.jsks"));
    EXPECT_TRUE(rows.FinishEditNameInRow(Row(u"Custom Presets/Stunts/Spin"), CString(u"Twirl")));
    EXPECT_TRUE(fs::exists(custom / "Stunts" / "Twirl.xml") && fs::exists(custom / "Stunts" / "Twirl.swf"));
    EXPECT_FALSE(fs::exists(custom / "Stunts" / "Spin.swf"));
}

TEST_F(PresetsPanelTest, ADropOnATakenNameAsksWhetherToReplaceIt)
{
    // The two presets named Mine differ in content, so the bytes tell afterwards which of them is
    // in Tricks.
    Write(custom / "Tricks" / "Mine.xml", "<AnimationCore duration=\"1\"/>");
    Write(custom / "Fade.xml", kMotion);
    Open();
    tarvel::MotionPresetsTreeController& rows = *panel->GetMainTree()->GetController();
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    using tarvel::alerts::UI_MessageBox;
    {
        // Rows already in the folder stay; Cancel moves nothing.
        alerttest::BoxDriver boxes(alerttest::Press(UI_MessageBox::kButtonCancel));
        // Mine already lies in the folder it is dropped on. That is a success without any change,
        // and its own file must not count as a taken name.
        EXPECT_TRUE(rows.MoveItemsIntoFolder(Row(u"Custom Presets"), {Row(u"Custom Presets/Mine")}, true));
        EXPECT_TRUE(boxes.seen.empty());
        // Only Mine clashes, but Cancel stops the whole drop, so Fade stays where it was too.
        EXPECT_FALSE(rows.MoveItemsIntoFolder(Row(u"Custom Presets/Tricks"),
                                              {Row(u"Custom Presets/Mine"), Row(u"Custom Presets/Fade")}, true));
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].title, u"Resolve Preset Conflict");
        EXPECT_TRUE(fs::exists(custom / "Fade.xml"));
    }
    {
        // Don't replace: the other rows go, the one of a taken name stays.
        alerttest::BoxDriver boxes(alerttest::ChooseRadioAndPress(0, UI_MessageBox::kButtonOK));
        EXPECT_TRUE(rows.MoveItemsIntoFolder(Row(u"Custom Presets/Tricks"),
                                             {Row(u"Custom Presets/Mine"), Row(u"Custom Presets/Fade")}, true));
        EXPECT_TRUE(fs::exists(custom / "Tricks" / "Fade.xml"));
        EXPECT_NE(Row(u"Custom Presets/Tricks/Fade"), nullptr);
        EXPECT_TRUE(fs::exists(custom / "Mine.xml"));
        // The preset already in Tricks still has its own content, so the dropped Mine was left out
        // and not written over it.
        EXPECT_EQ(read(custom / "Tricks" / "Mine.xml"), "<AnimationCore duration=\"1\"/>");
    }
    {
        // Replace: one file of that name in the folder, with the dropped
        // preset's content.
        alerttest::BoxDriver boxes(alerttest::ChooseRadioAndPress(1, UI_MessageBox::kButtonOK));
        EXPECT_TRUE(rows.MoveItemsIntoFolder(Row(u"Custom Presets/Tricks"), {Row(u"Custom Presets/Mine")}, true));
        EXPECT_FALSE(fs::exists(custom / "Mine.xml"));
        EXPECT_EQ(read(custom / "Tricks" / "Mine.xml"), kMotion);
        EXPECT_EQ(Row(u"Custom Presets/Mine"), nullptr);
        EXPECT_NE(Row(u"Custom Presets/Tricks/Mine"), nullptr);
        // Spin.xml from SetUp, Fade.xml from the drop before and the replaced Mine.xml. A second
        // copy or a leftover of the move would make it more.
        EXPECT_EQ(std::distance(fs::directory_iterator(custom / "Tricks"), fs::directory_iterator()), 3);
    }
}

// A link in the custom folder looks like a part of it but leads elsewhere. Links to folders and to
// files are both left out of the tree, and DeleteFileOrFolder refuses each path that is a link,
// passes through one or ends outside the folder.
TEST_F(PresetsPanelTest, NothingOutsideTheCustomFolderIsDeletedAndLinksAreNotFollowed)
{
    const fs::path outside = m_folder / "outside";
    Write(outside / "Keep.xml", kMotion);
    fs::create_directory_symlink(outside, custom / "Linked");
    fs::create_symlink(outside / "Keep.xml", custom / "Keep.xml");
    Open();
    EXPECT_EQ(Row(u"Custom Presets/Linked"), nullptr);
    EXPECT_EQ(Row(u"Custom Presets/Keep"), nullptr);
    EXPECT_FALSE(panel->DeleteFileOrFolder(CString::FromUtf8((custom / "Linked").string()), true));
    EXPECT_FALSE(panel->DeleteFileOrFolder(CString::FromUtf8((custom / "Linked" / "Keep.xml").string()), false));
    EXPECT_FALSE(panel->DeleteFileOrFolder(CString::FromUtf8((defaults / "Bounce.xml").string()), false));
    // The path begins inside the custom folder, but the first ".." leads to "user" and the second
    // to the test's folder, so it names the shipped presets. Comparing the beginnings of the texts
    // would let it through.
    EXPECT_FALSE(panel->DeleteFileOrFolder(CString::FromUtf8((custom / ".." / ".." / "shipped").string()), true));
    // The custom folder itself is refused too; only what lies below it may go.
    EXPECT_FALSE(panel->DeleteFileOrFolder(CString::FromUtf8(custom.string()), true));
    EXPECT_TRUE(fs::exists(outside / "Keep.xml"));
    EXPECT_TRUE(fs::exists(defaults / "Bounce.xml"));
    // An ordinary subfolder is deleted with what it holds, which shows that the refusals above
    // come from the paths and not from the call.
    EXPECT_TRUE(panel->DeleteFileOrFolder(CString::FromUtf8((custom / "Tricks").string()), true));
    EXPECT_FALSE(fs::exists(custom / "Tricks"));
}

TEST_F(PresetsPanelTest, ImportCopiesValidPresetsBesideTheSelectionAndExportCopiesOneOut)
{
    Write(m_folder / "in" / "Hop.xml", kMotion);
    Write(m_folder / "in" / "Mine.xml", "<AnimationCore duration=\"2\"/>");
    Write(m_folder / "in" / "Bad.xml", "<Other/>");
    Open();
    std::vector<nubraui::dialogs::FileDialogRequest> asked;
    std::vector<std::u16string> chosen;
    // Answers every file dialog at once with the paths in `chosen` and keeps the request. The
    // lambda refers to the two variables, so a step sets `chosen` just before its command. The
    // backend that was there is put back at the end.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            asked.push_back(request);
            return nubraui::dialogs::FileDialogResult{true, chosen, 0};
        });
    auto path = [&](const char* name) { return CString::FromUtf8((m_folder / "in" / name).string()).Str(); };
    MotionPresetsPanelController& commands = *panel->GetController();
    Select({u"Custom Presets/Tricks/Spin"});
    // A valid and an invalid file in one import: the valid one is copied and selected, and the
    // other one does not stop it.
    chosen = {path("Hop.xml"), path("Bad.xml")};
    commands.HandleMenuCommands(Command::kImport);
    EXPECT_TRUE(fs::exists(custom / "Tricks" / "Hop.xml")) << "beside the selected preset";
    EXPECT_EQ(panel->GetMainTree()->GetSingleSelectedItem(), Row(u"Custom Presets/Tricks/Hop"));
    EXPECT_FALSE(fs::exists(custom / "Tricks" / "Bad.xml"));
    ASSERT_EQ(alerts.boxes.size(), 1u) << "one message for the file that is no preset";
    EXPECT_EQ(asked.at(0).filters.at(0).extension, u"xml");
    // A name that is taken asks first; No keeps the file there.
    Select({u"Default Presets/Bounce"});
    chosen = {path("Mine.xml")};
    // 7 is No. Bounce is a shipped row, so the import goes to the top of the custom folder, where
    // SetUp has put a Mine.xml.
    alerts.answers = {7};
    commands.HandleMenuCommands(Command::kImport);
    // The boxes are not cleared in between: one for Bad.xml and one for this question.
    EXPECT_EQ(alerts.boxes.size(), 2u);
    std::ifstream kept(custom / "Mine.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), kMotion);

    Select({u"Custom Presets/Tricks/Spin"});
    // For an export the dialog answers the full target path, so the copy may have another name
    // than the preset. The suggested name is the file name with its extension.
    chosen = {CString::FromUtf8((m_folder / "out" / "Spin copy.xml").string()).Str()};
    fs::create_directories(m_folder / "out");
    commands.HandleMenuCommands(Command::kExport);
    EXPECT_EQ(asked.back().suggestedName, u"Spin.xml");
    EXPECT_TRUE(fs::exists(m_folder / "out" / "Spin copy.xml"));
    nubraui::dialogs::SetFileDialogBackend(previous);
}

TEST_F(PresetsPanelTest, SaveAsksForATweenAndDoesNothingWhileSearching)
{
    Open();
    MotionPresetsPanelController& commands = *panel->GetController();
    commands.TypeSearchText(u"m");
    // The handler is called directly, past the greyed button, so it has to notice the search by
    // itself. No box at all shows that it stopped before looking at the stage.
    commands.SaveButtonChanged();
    EXPECT_TRUE(alerts.boxes.empty());
    commands.TypeSearchText(u"");
    commands.SaveButtonChanged();
    ASSERT_EQ(alerts.boxes.size(), 1u);
    // Only the beginning of the message is compared; position 0 means that the text starts with
    // it.
    EXPECT_EQ(alerts.boxes[0].text.find(u"In order to save your animation"), 0u);
}

// Apply over each kind of selection: in the panel (`presets`; "search"
// finds the one preset by a search and selects it in the flat list) and on
// the stage (`scene` runs before the clip's frames and the clip are
// selected, null: no clip; `after` runs once they are).
struct ApplyCase {
    const char* name;
    std::vector<const char16_t*> presets;
    const char16_t* scene;
    const char16_t* after;
    bool withView;
    const char16_t* message;  // null: none
    // Whether the clip is a motion tween afterwards. It also decides the undo count: one step
    // more, or none.
    bool tweened;
};

// Printed by name (its raw bytes hold unset padding).
void PrintTo(const ApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class PresetsApplyTest : public PresetsPanelTest, public ::testing::WithParamInterface<ApplyCase> {};

// Checks three things for each case: the message shown, whether the clip became a tween, and how
// many undo steps were added. A refusal must leave no step behind.
TEST_P(PresetsApplyTest, ApplyTellsWhatToSelectOrTweensTheSelectedClipAsOneStep)
{
    const ApplyCase& c = GetParam();
    if (c.scene)
        PlaceClip(c.scene);
    Open(c.withView);
    // "search" is no path but a sign for this test to find the preset through the search field.
    // The text "min" matches Mine alone.
    const bool search = c.presets.size() == 1 && CString(c.presets[0]) == CString(u"search");
    // This is a script of its own and declares `tl` again. It runs after Open, so the panel sees
    // the stage selection change while it is there.
    if (c.after)
        RunScript(u"var tl = document.getTimeline();" + std::u16string(c.after), u"scene.jsks");
    if (search) {
        panel->GetController()->TypeSearchText(u"min");
        ASSERT_EQ(panel->GetTreeInUse(), panel->GetFilteredTree());
        panel->GetFilteredTree()->SelectRow(panel->GetFilteredTree()->GetTopLevelRows().at(0).get(), true, true);
    } else {
        Select(c.presets);
    }
    // Counted after all scripts have run, so only what Apply does is measured.
    const int steps = Steps();
    panel->GetController()->ApplyButtonOrMenu(false);
    if (c.message) {
        ASSERT_EQ(alerts.boxes.size(), 1u);
        EXPECT_EQ(alerts.boxes[0].text, c.message);
        EXPECT_EQ(alerts.boxes[0].flags, 0u) << "OK only";
    } else {
        EXPECT_TRUE(alerts.boxes.empty()) << CString(alerts.boxes.empty() ? u"" : alerts.boxes[0].text).ToUtf8();
    }
    // Without a scene no clip was placed, and the keyframe is not asked at all.
    EXPECT_EQ(c.scene && Key()->IsMotionObject(true), c.tweened);
    EXPECT_EQ(Steps(), steps + (c.tweened ? 1 : 0));
}

// The first four cases fail on the preset, the later messages on the stage selection. Without a
// stage view nothing is said and nothing changes. The frames 20 to 21 lie past the ten of the
// clip, so the clip is selected without its frames. The classic tween needs the keyframe at 9 to
// run to. The name of a case becomes part of the test's name and has to be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Selections, PresetsApplyTest,
    ::testing::Values(
        ApplyCase{"NoPresetSelected", {}, u"", nullptr, true, kSelectPreset, false},
        ApplyCase{"TwoPresets", {u"Custom Presets/Mine", u"Default Presets/Bounce"}, u"", nullptr, true, kSelectPreset,
                  false},
        ApplyCase{"AFolder", {u"Custom Presets/Tricks"}, u"", nullptr, true, kSelectPreset, false},
        ApplyCase{"ATopRow", {u"Custom Presets"}, u"", nullptr, true, kSelectPreset, false},
        ApplyCase{"NoStageView", {u"Custom Presets/Mine"}, u"", nullptr, false, nullptr, false},
        ApplyCase{"NothingOnTheStage", {u"Custom Presets/Mine"}, nullptr, nullptr, true, kSelectObject, false},
        ApplyCase{"TheClipWithoutItsFrames", {u"Custom Presets/Mine"}, u"", u"tl.setSelectedFrames(20, 21);", true,
                  kSelectObject, false},
        ApplyCase{"TheFramesWithoutTheClip", {u"Custom Presets/Mine"}, u"", u"document.selectNone();", true,
                  kSelectObject, false},
        ApplyCase{"ALockedLayer", {u"Custom Presets/Mine"}, u"", u"tl.layers[0].locked = true;", true, kSelectObject,
                  false},
        ApplyCase{"AClassicTween", {u"Custom Presets/Mine"},
                  u"tl.insertKeyframe(9); tl.layers[0].frames[0].tweenType = 'motion';", nullptr, true, kOldTween,
                  false},
        ApplyCase{"AClip", {u"Custom Presets/Mine"}, u"", nullptr, true, nullptr, true},
        ApplyCase{"AClipWithThePresetFoundByASearch", {u"search"}, u"", nullptr, true, nullptr, true}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

TEST_F(PresetsPanelTest, EndAtCurrentLocationAndShiftApplyEndTheMotionWhereTheClipStands)
{
    PlaceClip();
    Tween();
    // Mine moves the clip 100 pixels right and 50 down over the ten frames.
    KestoMotion::CKestoAnimationCore moving;
    ASSERT_TRUE(moving.SetXmlDescription(Key()->GetMotionObjectXML().GetString(), true));
    ASSERT_TRUE(moving.SetPosition(Key()->MotionTimeOfFrame(9), 100, 50, 0));
    AnimationCore::Utilities::UTF16String text;
    ASSERT_TRUE(moving.GetXmlDescription(text));
    Write(custom / "Mine.xml", CString(text.c_str()).ToUtf8());
    Open();
    MotionPresetsPanelController& commands = *panel->GetController();
    Select({u"Custom Presets/Mine"});
    EXPECT_TRUE(commands.IsCommandEnabled(Command::kApplyAtEnd));
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    ASSERT_EQ(menu.items.size(), 10u);
    EXPECT_EQ(menu.items[8].text, u"End at current location");
    EXPECT_TRUE(menu.items[8].enabled);
    const auto context = panel->BuildContextMenu();
    ASSERT_EQ(context->GetItemCount(), 6);
    EXPECT_TRUE(context->GetItem(5).enabled);

    // Each way of applying replaces the tween, after a question. The path
    // always starts at the clip; ending at the current location moves the
    // clip with its path so that the span ends where the clip stood at the
    // playhead, applying at it starts there.
    struct Way {
        const char* name;
        std::function<void()> apply;
        bool atEnd;
    };
    // Apply looks at the Shift key at the moment of the click, so the key goes down before it and
    // up after it; otherwise it would reach the next way of applying.
    auto shift = [](bool down) { nubraui::ui::ScriptedKeyState::Get().SetKeyDown(nubraui::ui::kKeyShift, down); };
    const std::vector<Way> ways{
        {"Apply at current location", [&] { commands.HandleMenuCommands(Command::kApply); }, false},
        {"End at current location", [&] { commands.HandleMenuCommands(Command::kApplyAtEnd); }, true},
        {"Apply", [&] { panel->GetApplyButton()->Click(); }, false},
        {"Shift and Apply", [&] { shift(true); panel->GetApplyButton()->Click(); shift(false); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        alerts.boxes.clear();
        alerts.answers = {6};
        const int steps = Steps();
        // Measured anew in each round, since a round that ends at the current location moves the
        // clip. With the clip at (0, 0) the second way puts frame 0 at (-100, -50) and frame 9 at
        // (0, 0); the third way then starts from (-100, -50).
        const auto stood = StageAt(0);
        way.apply();
        ASSERT_EQ(alerts.boxes.size(), 1u);
        EXPECT_EQ(alerts.boxes[0].text, kReplace);
        EXPECT_EQ(alerts.boxes[0].flags, 4u) << "Yes and No";
        EXPECT_EQ(Steps(), steps + 1);
        // The path is the same for all four ways, from (0, 0) to (100, 50). What differs is the
        // place of the clip on the stage, which is checked after it.
        EXPECT_NEAR(PathAt(0).first, 0, 0.01);
        EXPECT_NEAR(PathAt(0).second, 0, 0.01);
        EXPECT_NEAR(PathAt(9).first, 100, 0.01);
        EXPECT_NEAR(PathAt(9).second, 50, 0.01);
        // The shift of the whole motion: ending at the current location takes back the full way of
        // 100 and 50 in advance, so that frame 9 lands where the clip stood.
        const double dx = way.atEnd ? -100 : 0, dy = way.atEnd ? -50 : 0;
        EXPECT_NEAR(StageAt(0).first, stood.first + dx, 0.01);
        EXPECT_NEAR(StageAt(0).second, stood.second + dy, 0.01);
        EXPECT_NEAR(StageAt(9).first, stood.first + dx + 100, 0.01);
        EXPECT_NEAR(StageAt(9).second, stood.second + dy + 50, 0.01);
    }
}

TEST_F(PresetsPanelTest, DecliningToReplaceATweenChangesNothing)
{
    PlaceClip();
    Tween();
    Open();
    Select({u"Default Presets/Bounce"});
    const CString before = Key()->GetMotionObjectXML();
    const int steps = Steps();
    // 7 is No, and the other two are not the 6 that means Yes either. Whatever the box answers
    // besides Yes must leave the tween as it was.
    for (int answer : {7, 2, 0}) {
        alerts.boxes.clear();
        alerts.answers = {answer};
        panel->GetController()->HandleMenuCommands(Command::kApplyAtEnd);
        ASSERT_EQ(alerts.boxes.size(), 1u) << answer;
        EXPECT_EQ(alerts.boxes[0].text, kReplace);
        // The whole description is compared, so even a small change to the motion would show.
        EXPECT_EQ(Key()->GetMotionObjectXML(), before) << answer;
        EXPECT_EQ(Steps(), steps) << answer;
    }
}

TEST_F(PresetsPanelTest, AScriptPresetRunsOnceAsOneStepWhateverIsSelected)
{
    // One trace and two rectangles: the output tells how often the script ran, and the two edits,
    // each a step if made alone, have to come out as a single one.
    Write(custom / "Stamp.jsks",
          "ks.trace('stamp'); document.addNewRectangle({left:0,top:0,right:10,bottom:10}, 0, false, true);"
          "document.addNewRectangle({left:20,top:0,right:30,bottom:10}, 0, false, true);");
    // The script finds its document through the host, so the host has to know which one is active
    // before the preset is applied.
    Host().DocumentActivated(doc.get());
    Open();
    Select({u"Custom Presets/Stamp"});
    const int steps = Steps();
    panel->GetController()->ApplyButtonOrMenu(true);
    EXPECT_TRUE(alerts.boxes.empty()) << "nothing is selected on the stage, and nothing is asked";
    EXPECT_EQ(m_output.text_, u"stamp\n");
    EXPECT_EQ(Steps(), steps + 1);
    TransactionDescriptor newest;
    ASSERT_TRUE(doc->GetNextUndoDescriptor(newest));
    // The step is recorded as a run command, not as a tween or as the last of the edits made by
    // the script.
    EXPECT_EQ(newest.GetEditType(), edittype::kRunCommand);
    // Gone from the disk since the panel read it: nothing runs, nothing is
    // shown.
    fs::remove(custom / "Stamp.jsks");
    panel->GetController()->ApplyButtonOrMenu(false);
    EXPECT_TRUE(alerts.boxes.empty());
    EXPECT_EQ(m_output.text_, u"stamp\n");
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(PresetsPanelTest, SaveWritesTheSelectedTweensMotionBesideTheSelectedPreset)
{
    PlaceClip();
    Tween();
    Open();
    Select({u"Custom Presets/Tricks/Spin"});
    // The name dialog, with its field empty at first, over the shipped
    // layouts.
    std::unique_ptr<kestopro::App> app;
    // The dialog needs an application object. One is made only when there is none yet, and `app`
    // keeps it for the length of the test.
    if (!kestopro::App::GetApp())
        app = std::make_unique<kestopro::App>();
    kestopro::App::GetApp()->SetResourceManager(
        std::make_unique<kestopro::ResourceManager>(kestopro::ResourceManager::FindResourceFolder()));
    // The application installs its own stage views: the stage stays the
    // view the scripts find.
    applicationviews::testsupport::FakeApplicationViews<> stageViews(fakeViews->viewInFront, fakeViews->viewOfDrawing);
    std::u16string shown = u"unset";
    // Runs in place of the user when the dialog opens: it notes the text in the field, types a
    // name and presses the default button. It refers to variables of this test, so it is removed
    // as soon as the save is over.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_INPUT_TEXT"));
        ASSERT_TRUE(field);
        shown = field->GetText();
        field->UI_UserEditedText(u"Hop");
        window.RequestDefault();
    });
    panel->GetController()->SaveButtonChanged();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    EXPECT_EQ(shown, u"");
    EXPECT_TRUE(alerts.boxes.empty());

    // A taken name asks first. No keeps the file; so does a write that
    // fails; Yes replaces it, keeping its row and its preview movie.
    const fs::path hop = custom / "Tricks" / "Hop.xml";
    fs::path blocker = hop;
    blocker += ".writing";
    // Puts the bare motion in place of the preset just saved, so that any content other than
    // kMotion afterwards means that the file was replaced.
    Write(hop, kMotion);
    Write(custom / "Tricks" / "Hop.swf", "movie");
    const uint64_t hopRow = Row(u"Custom Presets/Tricks/Hop")->GetSerial();
    auto content = [&hop] {
        std::ifstream in(hop, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* what;
        int answer;
        bool writeFails;
        bool replaced;
        const char16_t* message;  // after the question; null: none
    };
    // The replacing case comes last, as the two before it need Hop.xml still in its first state.
    const std::vector<Case> cases{
        {"No", 7, false, false, nullptr},
        {"Yes, the write fails", 6, true, false, u"The preset could not be saved."},
        {"Yes", 6, false, true, nullptr},
    };
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([](nubraui::controls::UI_Dialog& window) {
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_INPUT_TEXT"));
        ASSERT_TRUE(field);
        field->UI_UserEditedText(u"Hop");
        window.RequestDefault();
    });
    for (const Case& c : cases) {
        alerts.boxes.clear();
        alerts.answers = {c.answer};
        if (c.writeFails)
            fs::create_directory(blocker);
        // Saving may move the selection to the saved preset, so Spin is selected again and each
        // case goes into Tricks.
        Select({u"Custom Presets/Tricks/Spin"});
        panel->GetController()->SaveButtonChanged();
        fs::remove_all(blocker);
        ASSERT_EQ(alerts.boxes.size(), c.message ? 2u : 1u) << c.what;
        EXPECT_EQ(alerts.boxes[0].text.find(u"A preset named 'Hop' already exists at this location."), 0u) << c.what;
        if (c.message)
            EXPECT_EQ(alerts.boxes[1].text, c.message) << c.what;
        EXPECT_EQ(content() != kMotion, c.replaced) << c.what;
        ASSERT_NE(Row(u"Custom Presets/Tricks/Hop"), nullptr) << c.what;
        // The same serial number shows that the row stayed and was not removed and added again.
        EXPECT_EQ(Row(u"Custom Presets/Tricks/Hop")->GetSerial(), hopRow) << c.what;
        EXPECT_TRUE(fs::exists(custom / "Tricks" / "Hop.swf")) << c.what;
    }
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    alerts.boxes.clear();
    alerts.answers.clear();

    // The clip let go while the name is asked: no motion to save, and the
    // message says what to select.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_INPUT_TEXT"));
        ASSERT_TRUE(field);
        // The selection is dropped while the dialog is open. The panel therefore has to look at
        // the stage again after the name is given and not rely on what it saw before.
        RunScript(u"document.selectNone();", u"deselect.jsks");
        field->UI_UserEditedText(u"Gone");
        window.RequestDefault();
    });
    panel->GetController()->SaveButtonChanged();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    ASSERT_EQ(alerts.boxes.size(), 1u);
    EXPECT_EQ(alerts.boxes[0].text.find(u"In order to save your animation"), 0u) << CString(alerts.boxes[0].text).ToUtf8();
    EXPECT_FALSE(fs::exists(custom / "Tricks" / "Gone.xml"));

    std::ifstream in(custom / "Tricks" / "Hop.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The saved text begins with the root element, so neither a byte-order mark nor an XML
    // declaration comes before it.
    EXPECT_EQ(text.rfind("<AnimationCore", 0), 0u) << text.substr(0, 40);
    EXPECT_TRUE(MotionPresetsPanel::IsExistingPresetFile(CString::FromUtf8((custom / "Tricks" / "Hop.xml").string())));
    EXPECT_NE(Row(u"Custom Presets/Tricks/Hop"), nullptr);
}

TEST_F(PresetsPanelTest, APresetsPreviewMovieLoadsWhenItIsSelectedAloneAndOnlyOnce)
{
    Open();
    tarvel::MotionPresetsItemPreview& preview = *panel->GetPreview();
    EXPECT_FALSE(preview.ShowingPreview());
    EXPECT_TRUE(panel->GetPreviewText()->IsVisible());
    Select({u"Custom Presets/Mine"});
    // The count goes up with each attempt, also when the movie turns out to be unreadable as it
    // does here.
    EXPECT_EQ(preview.GetLoadCount(), 1) << "Mine.swf lies beside it";
    EXPECT_FALSE(preview.ShowingPreview()) << "a movie that does not load shows nothing";
    EXPECT_TRUE(panel->GetPreviewText()->IsVisible());
    panel->GetMainTree()->SelectRow(Row(u"Custom Presets/Mine"), true, true);
    // The same row selected alone again is no change, and the movie is not loaded a second time.
    EXPECT_EQ(preview.GetLoadCount(), 1);
    Select({u"Custom Presets/Tricks/Spin"});
    EXPECT_EQ(preview.GetLoadCount(), 1) << "no movie beside Spin";
    // Mine alone first (a load), then with Spin: two rows stop it.
    Select({u"Custom Presets/Mine", u"Custom Presets/Tricks/Spin"});
    EXPECT_EQ(preview.GetLoadCount(), 2);
    EXPECT_FALSE(preview.ShowingPreview());
    Select({u"Custom Presets/Mine"});
    EXPECT_EQ(preview.GetLoadCount(), 3) << "after another selection the movie loads again";
}

// ----- The default presets the application ships (KESTO_SHIPPED_PRESETS_DIR)

std::string ReadAll(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, which the checks for a beginning then
    // report.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lead byte tells the length of a character, and each byte after it must have the form
// 10xxxxxx. For the bytes c3 a9, c3 shifted right by 5 is 6, so the length is 2, and a9 masked
// with c0 is 80, which fits. A continuation byte where a lead is due, or a character cut off at
// the end, gives false. Overlong forms are not looked for.
bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The shipped preset files of a kind (motion ".xml", script ".jsks") by path
// below the shipped folder, without the extension.
std::vector<std::string> ShippedPresets(const char* extension = ".xml")
{
    // "Moves/Spin.xml" is listed as "Moves/Spin". The disk gives its entries in no fixed order, so
    // the list is sorted to keep the cases and comparisons steady. A folder that cannot be opened
    // gives an empty list. The extension has to match in letter case too.
    std::vector<std::string> presets;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(KESTO_SHIPPED_PRESETS_DIR, error))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            presets.push_back(
                fs::relative(entry.path(), KESTO_SHIPPED_PRESETS_DIR).replace_extension().generic_string());
    std::sort(presets.begin(), presets.end());
    return presets;
}

// The shipped folder holds preset files and their preview movies only, and
// the panel shows each preset as a read-only row of Default Presets.
TEST_F(PresetsPanelTest, TheShippedDefaultPresetsAreRowsAndHoldNothingElse)
{
    const std::vector<std::string> presets = ShippedPresets();
    const std::vector<std::string> landing = ShippedPresets(".jsks");
    EXPECT_GE(presets.size() + landing.size(), 6u);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(KESTO_SHIPPED_PRESETS_DIR, error)) {
        if (entry.is_directory())
            continue;
        const fs::path file = fs::relative(entry.path(), KESTO_SHIPPED_PRESETS_DIR);
        EXPECT_TRUE(entry.is_regular_file()) << file;
        EXPECT_TRUE(file.extension() == ".xml" || file.extension() == ".jsks" || file.extension() == ".swf") << file;
        const std::string base = fs::path(file).replace_extension().generic_string();
        // Counts the presets with the same path and base name. A movie without a preset gives 0,
        // and a motion and a script preset that share a name, and so one movie, give 2; both fail.
        EXPECT_EQ(std::count(presets.begin(), presets.end(), base) + std::count(landing.begin(), landing.end(), base),
                  1)
            << file << " is a preset or a preset's preview";
    }
    defaults = KESTO_SHIPPED_PRESETS_DIR;
    Open();
    std::vector<CString> shown;
    std::vector<MotionPresetsTreeNode*> rows;
    panel->GetMainTree()->GetAllRows(rows);
    for (MotionPresetsTreeNode* row : rows)
        if (row->readOnly && !row->folder)
            shown.push_back(row->GetNamePath());
    std::vector<CString> expected;
    // The expected paths are made from file names, which works because no names.xml is written
    // here and the rows show their names on disk. Both lists are sorted, as the tree's own order
    // ignores letter case.
    for (const auto* kind : {&presets, &landing})
        for (const std::string& preset : *kind)
            expected.push_back(CString(u"Default Presets/") + CString::FromUtf8(preset));
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
}

// The parameter is the path of a motion preset below the shipped folder, without its extension.
class ShippedPresetTest : public PresetsPanelTest, public ::testing::WithParamInterface<std::string> {};

// Each shipped preset, one case a file: read as a preset by the panel's
// rules, its preview movie beside it and loaded when it is selected, and
// applied to a clip as one step that tweens the clip just as the preset
// does, frame by frame.
TEST_P(ShippedPresetTest, IsAPresetWithItsPreviewAndAppliesToAClipAsOneStep)
{
    const fs::path file = fs::path(KESTO_SHIPPED_PRESETS_DIR) / (GetParam() + ".xml");
    const CString path = CString::FromUtf8(file.string());
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.rfind("<AnimationCore", 0), 0u) << "no byte-order mark, no declaration: " << text.substr(0, 40);
    EXPECT_TRUE(IsUtf8(text));
    EXPECT_TRUE(MotionPresetsPanel::IsExistingPresetFile(path));
    const std::string movie = ReadAll(MotionPresetsPanel::PreviewPathOf(path).ToUtf8());
    // An SWF file begins with FWS, or with CWS when its body is compressed.
    EXPECT_TRUE(movie.rfind("FWS", 0) == 0 || movie.rfind("CWS", 0) == 0) << "a movie lies beside it";

    defaults = KESTO_SHIPPED_PRESETS_DIR;
    // The clip is placed before the panel is opened, so it is already selected with its frames
    // when the preset is applied.
    PlaceClip();
    Open();
    const std::u16string rowPath = u"Default Presets/" + CString::FromUtf8(GetParam()).Str();
    MotionPresetsTreeNode* row = Row(rowPath.c_str());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->readOnly);
    Select({rowPath.c_str()});
    EXPECT_EQ(panel->GetPreview()->GetLoadCount(), 1);

    const int steps = Steps();
    panel->GetController()->ApplyButtonOrMenu(false);
    EXPECT_TRUE(alerts.boxes.empty()) << CString(alerts.boxes.empty() ? u"" : alerts.boxes[0].text).ToUtf8();
    ASSERT_TRUE(Key()->IsMotionObject(true));
    EXPECT_EQ(Steps(), steps + 1);
    // The preset file is read into a motion of its own as the measure. The one on the clip is
    // compared with it, so nothing about a preset has to be written down in the test.
    KestoMotion::CKestoAnimationCore preset;
    ASSERT_TRUE(preset.SetXmlDescription(CString::FromUtf8(text).Str().c_str(), true));
    KestoMotion::CKestoAnimationCore* applied = Key()->GetAnimationCore();
    ASSERT_NE(applied, nullptr);
    EXPECT_TRUE(applied->GetDuration() == preset.GetDuration());
    // Place, scale, rotation and alpha at each frame.
    using Values = std::array<double, 6>;
    // Both motions are asked at the time the keyframe gives for a frame, so the same frame means
    // the same moment in both.
    auto at = [&](KestoMotion::CKestoAnimationCore& motion, int frame) {
        const auto time = Key()->MotionTimeOfFrame(static_cast<unsigned>(frame));
        Values v{};
        motion.Get2DPosition(time, v[0], v[1]);
        motion.GetScale(time, v[2], v[3]);
        motion.Get2DRotation(time, v[4]);
        motion.GetAlphaValue(time, v[5]);
        return v;
    };
    bool moves = false;
    for (int frame = 0; frame < Key()->GetDuration(); ++frame) {
        const Values want = at(preset, frame), got = at(*applied, frame), first = at(preset, 0);
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k], want[k], 0.01) << "frame " << frame << ", value " << k;
            // One value that differs by more than 1 from the first frame, at any frame, is enough.
            // Without this a preset that does nothing would pass, as both motions would agree.
            moves = moves || std::abs(want[k] - first[k]) > 1;
        }
    }
    EXPECT_TRUE(moves) << "the preset changes the clip over its frames";
    doc->Undo();
    EXPECT_FALSE(Key()->IsMotionObject(true)) << "one undo takes the whole preset away";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedPresetTest, ::testing::ValuesIn(ShippedPresets()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // A test name may hold only letters, digits and underscores.
                             // "Moves/Fly In From Left" becomes "Moves_FlyInFromLeft": the slash
                             // turns into an underscore and the spaces are dropped.
                             std::string name;
                             for (char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                                 else if (c == '/')
                                     name += '_';
                             return name;
                         });

// Every shipped preset, applied from the panel to a clip, moves it the way
// its name says: one that flies in starts off on the side it names and
// lands where the clip stood; the others keep it in place.
TEST_F(PresetsPanelTest, EveryShippedPresetMovesTheClipTheWayItsNameSaysAndLandsWhereItStood)
{
    // The offset in pixels, at the first frame, of the clip's middle from the place where it
    // stood. A preset that flies in from the left starts 300 to the left, which is negative, and
    // one from the top starts 200 above.
    const std::map<std::string, std::pair<double, double>> starts{
        {"Fade and Zoom/Fade In", {0, 0}},   {"Fade and Zoom/Fade Out", {0, 0}},
        {"Fade and Zoom/Zoom In", {0, 0}},   {"Fade and Zoom/Zoom Out", {0, 0}},
        {"Moves/Fly In From Left", {-300, 0}}, {"Moves/Fly In From Right", {300, 0}},
        {"Moves/Fly In From Top", {0, -200}},  {"Moves/Fly In From Bottom", {0, 200}},
        {"Moves/Bounce", {0, -160}},         {"Moves/Spin", {0, 0}},
    };
    std::vector<std::string> shipped = ShippedPresets();
    for (const std::string& landing : ShippedPresets(".jsks"))
        shipped.push_back(landing);
    std::sort(shipped.begin(), shipped.end());
    std::vector<std::string> named;
    for (const auto& [name, start] : starts)
        named.push_back(name);
    // The map keeps its keys sorted, so both lists are in the same order. A new shipped preset
    // fails here until its start is added to the table.
    EXPECT_EQ(shipped, named) << "each shipped preset has its row here";
    defaults = KESTO_SHIPPED_PRESETS_DIR;
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        // Each preset gets a fresh document, stage and panel within the one test. The fixture's
        // own SetUp ran before the first round, and its own TearDown follows the last, so the
        // pairs stay even.
        TearDown();
        SetUp();
        // SetUp has just pointed `defaults` at the test's own folder, so it is set again before
        // Open reads it.
        defaults = KESTO_SHIPPED_PRESETS_DIR;
        PlaceClip();
        Open();
        const std::u16string rowPath = u"Default Presets/" + CString::FromUtf8(name).Str();
        ASSERT_NE(Row(rowPath.c_str()), nullptr);
        Select({rowPath.c_str()});
        // A script preset works on the stage the script host holds active.
        JSInterp::GetInstance()->SketchViewActivated(&stage);
        // The middle of the clip is measured, so that zooming and spinning presets count as
        // staying in place.
        const auto stood = StageAt(0, true);
        const int steps = Steps();
        panel->GetController()->ApplyButtonOrMenu(false);
        EXPECT_TRUE(alerts.boxes.empty()) << CString(alerts.boxes.empty() ? u"" : alerts.boxes[0].text).ToUtf8();
        ASSERT_TRUE(Key()->IsMotionObject(true));
        EXPECT_EQ(Steps(), steps + 1);
        const int last = Key()->GetDuration() - 1;
        // The clip had ten frames. The span takes its length from the preset and has 24 frames
        // afterwards, 0 to 23.
        EXPECT_EQ(last, 23);
        // To the twips of a scaled placement.
        EXPECT_NEAR(StageAt(0, true).first, stood.first + start.first, 0.25);
        EXPECT_NEAR(StageAt(0, true).second, stood.second + start.second, 0.25);
        EXPECT_NEAR(StageAt(last, true).first, stood.first, 0.25) << "it lands where it stood";
        EXPECT_NEAR(StageAt(last, true).second, stood.second, 0.25);
        // The script host lets go of the stage before the next round takes the stage's page and
        // document away.
        JSInterp::GetInstance()->SketchViewActivated(nullptr);
    }
}

TEST_F(PresetsPanelTest, TheSplitKeepsFortyPixelsBelowTheDividerAndIsSaved)
{
    // At a height of 400 a split of 0.95 would lie at 380; it is cut to 357, which leaves 43 below
    // it. 0.5 lies at 200 and is kept. At a height of 40 there is no room to keep anything free,
    // and 0.99 is left as it is.
    for (const auto& [split, height, expected] :
         std::vector<std::tuple<float, float, float>>{{0.95f, 400, 1 - 43.0f / 400}, {0.5f, 400, 0.5f}, {0.99f, 40, 0.99f}})
        EXPECT_FLOAT_EQ(MotionPresetsPanel::ValidateSplitPercentage(split, height, 6), expected);
    Open();
    revozodod::proplist::PropList state;
    // The state holds no split yet, so the panel falls back to the middle.
    panel->DoLoadStateData(state);
    EXPECT_FLOAT_EQ(panel->GetSplitPercentage(), 0.5f);
    panel->SetSplitPercentage(0.3f);
    panel->DoSaveStateData(state);
    float saved = 0;
    ASSERT_TRUE(state.GetValue(tarvel::kPanelMotionPresetsSplitterPercent, saved));
    EXPECT_FLOAT_EQ(saved, 0.3f);
}

// The divider between the preview and the rest is dragged with the mouse;
// the search field, the tree and the buttons follow it, and it stops 40
// pixels above the panel's bottom.
TEST_F(PresetsPanelTest, DraggingTheDividerMovesTheLowerViewAndKeepsFortyPixelsBelowIt)
{
    Open();
    ASSERT_TRUE(panel->GetSplitter());
    panel->UI_SetSize(240, 400);
    // Split 0.5 of 400: the preview 194 high, the divider 6, then the rest.
    EXPECT_FLOAT_EQ(panel->GetSplitter()->GetFirstPaneLength(), 194);
    EXPECT_FLOAT_EQ(panel->GetSearchField()->GetRootFrame().y, 200);
    using nubraui::ui::MouseEvent;
    // The splitter takes the mouse itself (it lies at the panel's top
    // left corner).
    tarvel::SplitterView_Kesto* splitter = panel->GetSplitter();
    // A press, one move halfway and a release at the end. The way from press to release counts, so
    // a drag may begin anywhere on the divider.
    auto drag = [&](float from, float to) {
        splitter->UI_DoMouseEvent(splitter, MouseEvent(MouseEvent::kPress, 1, 1, {100, from}, 0));
        splitter->UI_DoMouseEvent(splitter, MouseEvent(MouseEvent::kMove, 1, 1, {100, (from + to) / 2}, 0));
        splitter->UI_DoMouseEvent(splitter, MouseEvent(MouseEvent::kRelease, 1, 1, {100, to}, 0));
    };
    struct Step {
        const char* what;
        float from, to;
        float preview;  // the first pane's height afterwards
    };
    // Each step starts where the one before left the divider. It lies from 194 to 200 at first; a
    // press at 197 moved up by 100 gives 94. A press at 300 is off the divider and changes
    // nothing. From 97 down to 395 would give 392 but stops at 351. From there a press at 354
    // moved up by 200 gives 151.
    for (const Step& step : {Step{"up by 100", 197, 97, 94}, Step{"a press off the divider", 300, 200, 94},
                             Step{"down to the bottom", 97, 395, 351}, Step{"back up", 354, 154, 151}}) {
        SCOPED_TRACE(step.what);
        drag(step.from, step.to);
        const float preview = panel->GetSplitter()->GetFirstPaneLength();
        EXPECT_FLOAT_EQ(preview, step.preview);
        // The search field, the tree and the bar start below the divider.
        EXPECT_FLOAT_EQ(panel->GetSearchField()->GetRootFrame().y, preview + 6);
        EXPECT_GT(panel->GetMainTree()->GetRootFrame().y, preview + 6);
        // The buttons stay inside the panel, below the search field.
        const float bar = panel->GetApplyButton()->GetRootFrame().y;
        // The bar keeps its place 2 pixels above the panel's bottom wherever the divider is, so a
        // drag changes only the room between the search field and the bar.
        EXPECT_FLOAT_EQ(bar + panel->GetApplyButton()->GetFrame().height, 400 - 2) << "at the bottom";
        EXPECT_LE(panel->GetSearchField()->GetRootFrame().y + panel->GetSearchField()->GetFrame().height, bar);
        EXPECT_LE(panel->GetPreviewText()->GetRootFrame().y + 18, preview) << "the text lies over the preview";
    }
    revozodod::proplist::PropList state;
    panel->DoSaveStateData(state);
    float saved = 0;
    ASSERT_TRUE(state.GetValue(tarvel::kPanelMotionPresetsSplitterPercent, saved));
    // The saved part is the lower edge of the divider over the height: 157 of 400, or 0.3925.
    EXPECT_FLOAT_EQ(saved, (151.0f + 6) / 400);
}

}  // namespace
}  // namespace jstest
