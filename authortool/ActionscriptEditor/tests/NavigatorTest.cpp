// The script navigator: its rows' labels, the walk over scenes and the
// symbols they place (each once, nothing in the trash or unplaced), the
// deferred rebuild and navigation, the keys, the remembered closed rows and
// the "No Scripts" notice.
#include "ActionscriptEditor/tests/ActionsPanelTestSupport.h"

#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "nubraui/ui/Input.h"

namespace actionspaneltest {
namespace {

using kestoauth::ActionscriptNavigator;
using kestoauth::ActionscriptNavigatorController;
using kestoauth::ActionscriptNavigatorParser;
using kestoauth::DocPageNode;
using kestoauth::FrameNavNode;
using nubraui::controls::UI_MultiColumnTreeRow;

// The rows' labels, depth first, indented by two blanks a level.
std::vector<std::string> Rows(const ActionscriptNavigator& tree)
{
    // The depth is found by climbing to the top row, which has depth 0. A keyframe under a symbol
    // has two rows above it and so gets four blanks.
    std::vector<std::string> rows;
    for (size_t i = 0; i < tree.CountRows(false); ++i) {
        UI_MultiColumnTreeRow* row = tree.GetRow(i);
        int depth = 0;
        for (UI_MultiColumnTreeRow* p = row->GetParentRow(); p; p = p->GetParentRow())
            ++depth;
        // Relies on every row of this tree being an ActionscriptNavigatorNode, the type that
        // supplies the label.
        const auto* node = dynamic_cast<kestoauth::ActionscriptNavigatorNode*>(row);
        rows.push_back(std::string(2 * depth, ' ') + CString(node->GetLabel().c_str()).ToUtf8());
    }
    return rows;
}

// Makes a press only. The tree acts on the press, so the tests send no matching release.
nubraui::ui::KeyboardEvent Key(int16_t code)
{
    return nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0, code, false);
}

TEST(NavigatorRows, AFrameRowNamesItsLayerItsFrameAndItsLabel)
{
    ScriptDocument d;
    // The numbers are keyframe lengths. 1, 11 and 3 put keyframes at frames 0, 1 and 12 counted
    // from zero, and the labels count from one: Frame 1, Frame 2 and Frame 13.
    CPicLayer* named = d.AddLayer({1, 11, 3}, u"actions");
    CPicLayer* unnamed = d.AddLayer({2}, u"");
    named->FindFrame(0)->SetLabel(CString(u"start"), CPicFrame::kLabelName);
    const struct {
        CPicFrame* frame;
        const char16_t* label;
    } cases[] = {
        {named->FindFrame(0), u"actions : Frame 1, (start)"},
        {named->FindFrame(1), u"actions : Frame 2"},
        {named->FindFrame(12), u"actions : Frame 13"},
        {unnamed->FindFrame(0), u"Frame 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameNavNode(c.frame).GetLabel(), c.label);
    // A null frame gives an empty label instead of failing.
    EXPECT_EQ(FrameNavNode::MakeLabel(nullptr), u"");
    EXPECT_EQ(kestoauth::TopLevelSymbolsNavNode().GetLabel(), u"Symbol Definition(s)");
    // The symbols row is only a heading and stands for no object in the document, unlike a scene's
    // row, which gives its page.
    EXPECT_EQ(kestoauth::TopLevelSymbolsNavNode().GetKestoObject(), nullptr);
    EXPECT_EQ(kestoauth::SceneNavNode(&d.scene).GetLabel(), u"Scene 1");
    EXPECT_EQ(kestoauth::SceneNavNode(&d.scene).GetKestoObject(), &d.scene);
}

// Scene 1 scripts frame 1 and places Clip twice; Scene 2 places Clip again
// and scripts nothing; Clip scripts its frame 1 and places Inner, which
// scripts its frame 2; Lonely is scripted but placed nowhere; Old lies in
// the trash with a script.
struct WalkedDocument : ScriptDocument {
    WalkedDocument()
    {
        // Two keyframes, at frames 0 and 1. Only the first gets a script; the second carries the
        // placed symbols.
        CPicLayer* actions = AddLayer({1, 5}, u"actions");
        Script(actions->FindFrame(0), u"stop();");
        actions->FindFrame(0)->SetLabel(CString(u"start"), CPicFrame::kLabelName);
        clip = AddSymbol(u"Clip");
        inner = AddSymbol(u"Inner");
        CDocumentPage* lonely = AddSymbol(u"Lonely");
        Script(AddLayerTo(lonely, {1}, u"Layer 1")->FindFrame(0), u"play();");
        // Placing Clip twice in one keyframe, and once more in Scene 2, tests that a page already
        // walked is not entered again, both within a scene and across scenes.
        Place(actions->FindFrame(1), clip);
        Place(actions->FindFrame(1), clip);
        second = AddScene(u"Scene 2");
        Place(AddLayerTo(second, {3}, u"Layer 1")->FindFrame(0), clip);
        CPicLayer* clipLayer = AddLayerTo(clip, {2}, u"Layer 1");
        Script(clipLayer->FindFrame(0), u"play();");
        // Inner is placed only inside Clip, so a walk that does not go into placed symbols would
        // miss it.
        Place(clipLayer->FindFrame(0), inner);
        Script(AddLayerTo(inner, {1, 1}, u"Layer 1")->FindFrame(1), u"stop();");
        CDocumentPage* old = AddScene(u"Old");
        Script(AddLayerTo(old, {1}, u"Layer 1")->FindFrame(0), u"trace(1);");
        // Old is added like any scene, so its parent folder alone is what keeps it out of the
        // walk.
        old->SetParentID(kTrashFolderID);
    }
    CDocumentPage* clip;
    CDocumentPage* inner;
    CDocumentPage* second;
};

TEST(NavigatorWalk, EveryPageOnceThroughThePlacedSymbolsAndNothingInTheTrash)
{
    WalkedDocument d;
    std::vector<std::u16string> frames;
    ActionscriptNavigatorParser parser;
    // The parser calls this for each keyframe it walks, with or without a script; choosing the
    // scripted ones is left to the tree. The digit is made by adding the frame number to '1',
    // which reads correctly only for the first nine frames.
    parser.SetParseFrameCallback(std::make_shared<std::function<void(CPicFrame*)>>([&](CPicFrame* frame) {
        frames.push_back(frame->OwnerPage()->GetName().Str() + u":" + std::u16string(1, char16_t(u'1' + frame->FrameNum())));
    }));
    parser.Parse(&d.doc);
    // Depth first: Clip and Inner are walked at Scene 1's second keyframe.
    EXPECT_EQ(frames, (std::vector<std::u16string>{u"Scene 1:1", u"Scene 1:2", u"Clip:1", u"Inner:1", u"Inner:2",
                                                   u"Scene 2:1"}));
    // The four pages are Scene 1, Clip, Inner and Scene 2. Clip's three placements count once.
    EXPECT_EQ(parser.GetWalkedPageCount(), 4u);
    // A callback that holds no function fails as such.
    ActionscriptNavigatorParser empty;
    empty.SetParseFrameCallback(std::make_shared<std::function<void(CPicFrame*)>>());
    EXPECT_THROW(empty.Parse(&d.doc), std::bad_function_call);
}

TEST_F(ActionsPanelTest, TheTreeListsScriptedKeyframesByScenesThenSymbols)
{
    WalkedDocument d;
    Navigator().InitializeWithDocument(&d.doc);
    // Scene 2 has no scripted keyframe and therefore no row. Symbols are listed flat, so Inner
    // stands beside Clip although it is placed inside it. The tree is complete as soon as the
    // document is set, with no wait.
    EXPECT_EQ(Rows(*panel->GetNavigator()),
              (std::vector<std::string>{"Scene 1", "  actions : Frame 1, (start)", "Symbol Definition(s)", "  Clip",
                                        "    Layer 1 : Frame 1", "  Inner", "    Layer 1 : Frame 2"}));
    EXPECT_FALSE(panel->IsEmptyNoticeShown());

    // The row of a keyframe, its selection following the stage, or none.
    CPicFrame* clipFrame = d.clip->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    UI_MultiColumnTreeRow* row = Navigator().FindFrameNode(clipFrame);
    ASSERT_TRUE(row);
    Navigator().UpdateTreeSelectionFromFrame(clipFrame);
    EXPECT_TRUE(row->IsSelected());
    EXPECT_EQ(Navigator().GetNavigationCount(), 0) << "following the stage navigates nowhere";
    // A keyframe without a row must clear the selection; otherwise Clip's row would stay marked
    // for a frame that is no longer current.
    Navigator().UpdateTreeSelectionFromFrame(d.second->GetContent()->GetLayerFromIndex(0)->FindFrame(0));
    EXPECT_TRUE(panel->GetNavigator()->GetSelectedRows().empty()) << "a keyframe without a script";
    // A navigation could still be queued, so the time is run past its delay before the count is
    // checked again.
    Advance(1000);
    EXPECT_EQ(Navigator().GetNavigationCount(), 0);
}

TEST_F(ActionsPanelTest, RebuildsWaitHalfASecondAndANavigationWaitsForTheSelectionToRest)
{
    ScriptDocument d;
    CPicLayer* layer = d.AddLayer({1, 1, 1, 1}, u"Layer 1");
    Navigator().InitializeWithDocument(&d.doc);
    EXPECT_TRUE(panel->IsEmptyNoticeShown()) << "No Scripts";
    EXPECT_EQ(panel->GetEmptyNotice()->GetText(), u"No Scripts");

    // Scripts arrive: one rebuild, half a second after the first request.
    for (int i = 0; i < 4; ++i)
        layer->FindFrame(i)->Actions().SetActionText(CString(u"stop();"), false);
    // The count is taken after four script changes. It may rise by one only, which shows that
    // later requests join the one already pending.
    const int rebuilds = Navigator().GetRebuildCount();
    EXPECT_TRUE(Navigator().IsUpdatePending());
    // One millisecond short of the half second, nothing may have been rebuilt; the next step of 1
    // completes it.
    Advance(499);
    EXPECT_EQ(Navigator().GetRebuildCount(), rebuilds);
    Advance(1);
    EXPECT_EQ(Navigator().GetRebuildCount(), rebuilds + 1);
    EXPECT_FALSE(panel->IsEmptyNoticeShown());
    ASSERT_EQ(panel->GetNavigator()->CountRows(false), 5u);

    // Three arrow keys within 475 ms: one navigation, to the last row.
    std::uint32_t now = 10000;
    // Two clocks are moved by hand here: this source tells how long ago the selection changed, and
    // Advance runs the queued calls. They have to move together, or a due call would find a
    // selection that seems too fresh.
    nubraui::ui::SetTickSource([&now] { return now; });
    ActionscriptNavigator& tree = *panel->GetNavigator();
    tree.SelectRow(tree.GetRow(1), true, true);
    now += 600;
    Advance(600);
    EXPECT_EQ(Navigator().GetNavigationCount(), 1);
    // The selection goes from row 1 to row 4 in steps of 150 ms. No step leaves it at rest long
    // enough, so the count stays at 1 until the 500 ms that follow.
    for (int i = 0; i < 3; ++i) {
        now += 150;
        tree.UI_DoKeyboardEvent(&tree, Key(nubraui::ui::kKeyDown));
        Advance(150);
    }
    EXPECT_EQ(Navigator().GetNavigationCount(), 1);
    now += 500;
    Advance(500);
    EXPECT_EQ(Navigator().GetNavigationCount(), 2);
    EXPECT_EQ(tree.GetSelectedRows().front(), tree.GetRow(4));
    // A call that finds the selection moved 100 ms ago does nothing; the
    // one the selection queued navigates.
    tree.UI_DoKeyboardEvent(&tree, Key(nubraui::ui::kKeyUp));
    now += 100;
    // Called directly, 100 ms after the key, this must return without navigating and without
    // cancelling the queued call. The 400 ms added next bring the selection's rest to 500 ms, so
    // the queued call then counts as the third navigation.
    Navigator().DelayNavigate();
    EXPECT_EQ(Navigator().GetNavigationCount(), 2);
    now += 400;
    Advance(500);
    EXPECT_EQ(Navigator().GetNavigationCount(), 3);
    // The source refers to the local now, so it is removed before the test ends.
    nubraui::ui::SetTickSource(nullptr);

    // Return or Enter hands the keys to the editor.
    EXPECT_TRUE(tree.UI_DoKeyboardEvent(&tree, Key(nubraui::ui::kKeyReturn)));
    EXPECT_TRUE(Editor().UI_HasKeyboardFocus());
    EXPECT_TRUE(Navigator().OnKeyEvent(Key(nubraui::ui::kKeyPadEnter)));
    // False means the key was not taken, which leaves Down to the tree's own movement between
    // rows.
    EXPECT_FALSE(Navigator().OnKeyEvent(Key(nubraui::ui::kKeyDown)));
}

TEST_F(ActionsPanelTest, AClosedRowStaysClosedAfterARebuildAndADocumentSwitch)
{
    WalkedDocument d;
    ScriptDocument other;
    ScriptDocument::Script(other.AddLayer({1}, u"Layer 1")->FindFrame(0), u"stop();");
    ActionscriptNavigator& tree = *panel->GetNavigator();
    Navigator().InitializeWithDocument(&d.doc);
    // The author closes Scene 1 and the symbols row (the left arrow).
    auto close = [&tree](const char16_t* label) {
        // Finds the row by its label, selects it and closes it with the key, then returns it so
        // that the caller can check the result. Closing a row does not move the rows above it, so
        // index i still names the same row.
        for (size_t i = 0; i < tree.CountRows(false); ++i)
            if (dynamic_cast<kestoauth::ActionscriptNavigatorNode*>(tree.GetRow(i))->GetLabel() == label) {
                tree.SelectRow(tree.GetRow(i), true, true);
                tree.UI_DoKeyboardEvent(&tree, Key(nubraui::ui::kKeyLeft));
                return tree.GetRow(i);
            }
        // The cast gives both returns the same type, which a lambda without a declared return type
        // requires.
        return static_cast<UI_MultiColumnTreeRow*>(nullptr);
    };
    ASSERT_FALSE(close(u"Scene 1")->IsOpen());
    ASSERT_FALSE(close(u"Symbol Definition(s)")->IsOpen());
    // Looks the row up anew on each call, because a rebuild lies between the checks. Index 0 is
    // the scene and index 1 the symbols row.
    auto openOf = [&tree](size_t top) { return tree.GetTopLevelRows()[top]->IsOpen(); };
    Navigator().RebuildTreeWithCurrentDoc();
    EXPECT_FALSE(openOf(0)) << "Scene 1 stays closed";
    EXPECT_TRUE(openOf(1)) << "the symbols row is not remembered";
    // The other document's scene has the same label, so it would come up closed if the state were
    // kept by label alone.
    Navigator().InitializeWithDocument(&other.doc);
    EXPECT_TRUE(openOf(0)) << "another document's scene";
    Navigator().InitializeWithDocument(&d.doc);
    EXPECT_FALSE(openOf(0)) << "back again";
    EXPECT_TRUE(Navigator().GetState().HasStateForDoc(&d.doc));
    Navigator().GetState().DiscardStateForDoc(&d.doc);
    // The tree still shows Scene 1 closed at this point. It comes back open, so the rebuild goes
    // by the stored state and not by the rows on view, and a row with no stored state is open.
    Navigator().RebuildTreeWithCurrentDoc();
    EXPECT_TRUE(openOf(0));
    // Selecting rows above queued delayed calls; they come due here, while both documents still
    // exist.
    Advance(1000);
}

TEST_F(ActionsPanelTest, OnlyEditsThatModifyTheDocumentRebuildTheTree)
{
    ScriptDocument d;
    d.AddLayer({1}, u"Layer 1");
    Navigator().InitializeWithDocument(&d.doc);
    // Naming the layer asked for a rebuild.
    Advance(500);
    ASSERT_FALSE(Navigator().IsUpdatePending());
    // The order matters: the selection change comes first, while nothing is pending. After the
    // other edit the flag would be set already and would say nothing about this one.
    for (const EDIT_TYPE type : {edittype::kSelectionChange, edittype::kModifyDocument}) {
        SCOPED_TRACE(type);
        TransactionBlock block(&d.scene);
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(type));
        block.EndTransaction();
        EXPECT_EQ(Navigator().IsUpdatePending(), type == edittype::kModifyDocument);
    }
    // Lets the pending rebuild run while the document it walks still exists.
    Advance(1000);
}

TEST_F(ActionsPanelTest, AHiddenPanelWalksNothingAndShowingItRebuilds)
{
    ScriptDocument d;
    ScriptDocument::Script(d.AddLayer({1}, u"Layer 1")->FindFrame(0), u"stop();");
    Navigator().InitializeWithDocument(&d.doc);
    ASSERT_EQ(panel->GetNavigator()->CountRows(false), 2u);
    // The panel's own flag is set before the notice, so that the panel already gives the new state
    // when it is told of the change.
    panel->shown = false;
    panel->InternalNotifyVisibility(false);
    EXPECT_EQ(panel->GetNavigator()->CountRows(false), 0u) << "hiding empties the tree";
    const int rebuilds = Navigator().GetRebuildCount();
    Navigator().RebuildTreeWithCurrentDoc();
    // The same call rebuilds at once for a visible panel; here an unchanged count shows that it
    // stops before the walk.
    EXPECT_EQ(Navigator().GetRebuildCount(), rebuilds);
    panel->shown = true;
    panel->InternalNotifyVisibility(true);
    // Showing the panel queues its rebuild like any other request, so the two rows, the scene and
    // its keyframe, are back only after the half second.
    Advance(500);
    EXPECT_EQ(panel->GetNavigator()->CountRows(false), 2u);
}

TEST_F(ActionsPanelTest, ACallQueuedBeforeThePanelGoesDoesNothing)
{
    ScriptDocument d;
    CPicLayer* layer = d.AddLayer({1}, u"Layer 1");
    Navigator().InitializeWithDocument(&d.doc);
    layer->FindFrame(0)->Actions().SetActionText(CString(u"stop();"), false);
    ASSERT_TRUE(Navigator().IsUpdatePending());
    ASSERT_TRUE(ActionscriptNavigatorController::IsValidControllerInstance());
    // The panel goes while a rebuild is still queued. The queued call therefore cannot rely on its
    // controller and has to find out that there is none.
    panel.reset();
    EXPECT_FALSE(ActionscriptNavigatorController::IsValidControllerInstance());
    Advance(1000);
    // Taking the script away is a further change with no panel to hear of it. Nothing is checked
    // afterwards; the test passes if both waits end without a crash.
    layer->FindFrame(0)->Actions().SetActionText(CString(), false);
    Advance(1000);
}

} // namespace
} // namespace actionspaneltest
