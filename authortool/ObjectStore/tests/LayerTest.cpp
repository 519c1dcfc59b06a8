// Layers: defaults, names, user-facing types, row state with undo, folders,
// and the layer's undo record.
#include <gtest/gtest.h>

#include "TimelineFixture.h"

namespace layer_tests {

// Checks the state a layer keeps and the parent links that tie neighbouring rows into folders,
// masks and guides. Layers are added from the bottom row up, so a container is usually created
// after its children and linked to them afterwards. Changes between t.Begin and t.End form one
// undo step, which the tests walk with Undo and Redo; changes outside are plain setup and stay.
// The later tests cover which parents a row may have and the type changes a user asks for, where
// an alert may have to be answered.
class LayerTest : public ::testing::Test
{
protected:
    TimelineDocument t;
};

TEST_F(LayerTest, NewLayerIsOpaqueRedAndNamesAreCleanedUp)
{
    CPicLayer* layer = t.AddLayer({1});
    EXPECT_EQ(layer->GetLayerColor(), 0xFFFF0000u);
    EXPECT_EQ(layer->GetLayerType(), CPicLayer::normalType);
    EXPECT_TRUE(layer->IsFolderOpen());

    // A carriage return becomes a space and a line feed is dropped, so "a\rb\nc" gives "a bc" and
    // a name of line feeds alone ends up empty.
    const struct
    {
        const char16_t* given;
        const char16_t* stored;
    } cases[] = {
        {u"a\rb\nc", u"a bc"},
        {u"\r\n", u" "},
        {u"plain", u"plain"},
        {u"\n\n", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.given).ToUtf8());
        layer->SetName(c.given, true);
        EXPECT_EQ(layer->GetName(), CString(c.stored));
        EXPECT_TRUE(layer->IsAutoNamed());
    }
}

TEST_F(LayerTest, HeightMultiplierIsStoredUnclampedButAnsweredInRange)
{
    CPicLayer* layer = t.AddLayer({1});
    layer->SetHeight(20);
    layer->SetHeightMultiplier(7);
    EXPECT_EQ(layer->GetRawHeightMultiplier(), 7);
    EXPECT_EQ(layer->GetHeightMultiplier(), 1);
    // The height is worked from the raw multiplier, 20 times 7, and not from the 1 that
    // GetHeightMultiplier answers for an out-of-range value.
    EXPECT_EQ(layer->GetHeight(), 140);
    layer->SetHeightMultiplier(0);  // ignored
    EXPECT_EQ(layer->GetRawHeightMultiplier(), 7);
}

TEST_F(LayerTest, UserFacingTypeFollowsKindAndParent)
{
    CPicLayer* bottom = t.AddLayer({1}, u"bottom");
    CPicLayer* folder = t.AddLayer({1}, u"folder");
    folder->SetFolder();
    bottom->SetParentFolder(folder);
    EXPECT_EQ(bottom->GetLayerUIType(), CPicLayer::normalLayerIndex);
    EXPECT_EQ(folder->GetLayerUIType(), CPicLayer::folderLayerIndex);
    EXPECT_EQ(bottom->GetParentFolder(), folder);

    CPicLayer* masked = t.AddLayer({1}, u"masked");
    CPicLayer* mask = t.AddLayer({1}, u"mask");
    // With the second argument true the mask also takes the row below as its masked layer and
    // locks both; no AttachMask call is needed.
    mask->SetClipper(true, true);
    EXPECT_EQ(mask->GetLayerUIType(), CPicLayer::maskLayerIndex);
    EXPECT_EQ(masked->GetLayerUIType(), CPicLayer::maskedLayerIndex);
    EXPECT_TRUE(masked->IsLayerLocked());
    EXPECT_TRUE(mask->IsLayerLocked());

    CPicLayer* guided = t.AddLayer({1}, u"guided");
    CPicLayer* guide = t.AddLayer({1}, u"guide");
    // Attaching is enough to make the other layer a guide, though SetGuide is never called on it.
    guided->AttachGuide(guide);
    EXPECT_EQ(guide->GetLayerUIType(), CPicLayer::guideLayerIndex);
    EXPECT_EQ(guided->GetLayerUIType(), CPicLayer::guidedLayerIndex);
    EXPECT_TRUE(guide->IsMotionGuide());

    // A guide whose row below is not guided by it is no motion guide.
    guided->Detach();
    EXPECT_EQ(guided->GetParentLayer(), nullptr);
    EXPECT_FALSE(guide->IsMotionGuide());

    // Making a guide a mask detaches its guided layers first.
    guided->AttachGuide(guide);
    // With false as the second argument the row below is not taken as masked, so the former guided
    // layer ends up with no parent.
    guide->SetClipper(true, false);
    EXPECT_EQ(guided->GetParentLayer(), nullptr);
    EXPECT_TRUE(guide->IsClipper());
}

TEST_F(LayerTest, HidingAFolderHidesEveryDescendantAndUndoRestoresEach)
{
    // Top to bottom: outer folder, a, inner folder, b; then c at top level.
    CPicLayer* c = t.AddLayer({1}, u"c");
    CPicLayer* b = t.AddLayer({1}, u"b");
    CPicLayer* inner = t.AddLayer({1}, u"inner");
    CPicLayer* a = t.AddLayer({1}, u"a");
    CPicLayer* outer = t.AddLayer({1}, u"outer");
    outer->SetFolder();
    inner->SetFolder();
    a->SetParentFolder(outer);
    inner->SetParentFolder(outer);
    b->SetParentFolder(inner);
    // Done outside the transaction, so undoing the folder's change must leave b hidden. Simply
    // showing every descendant again would be wrong.
    b->SetHidden(true, false);  // already hidden before the edit

    t.Begin();
    outer->SetHidden(true, true);
    t.End();
    for (CPicLayer* l : {outer, a, inner, b}) {
        SCOPED_TRACE(l->GetName().ToUtf8());
        EXPECT_TRUE(l->IsHidden());
    }
    EXPECT_FALSE(c->IsHidden());
    // Four layers changed, but they share one transaction and so one step.
    EXPECT_EQ(t.UndoCount(), 1);

    t.scene.Undo();
    EXPECT_FALSE(outer->IsHidden());
    EXPECT_FALSE(a->IsHidden());
    EXPECT_FALSE(inner->IsHidden());
    EXPECT_TRUE(b->IsHidden());  // its own earlier state
    EXPECT_FALSE(c->IsHidden());

    t.scene.Redo();
    for (CPicLayer* l : {outer, a, inner, b})
        EXPECT_TRUE(l->IsHidden());
}

TEST_F(LayerTest, HeightInAClosedFolderIsZero)
{
    CPicLayer* child = t.AddLayer({1}, u"child");
    CPicLayer* folder = t.AddLayer({1}, u"folder");
    folder->SetFolder();
    child->SetParentFolder(folder);
    child->SetHeight(30);
    EXPECT_EQ(child->GetHeight(), 30);
    folder->SetFolderOpen(false);
    // The height of 30 no longer counts while the folder is closed, so the row takes no space.
    EXPECT_EQ(child->GetHeight(), 0);
    EXPECT_FALSE(child->InOpenFolder());
    // The folder is the only ancestor and it is closed, so there is no open one to find.
    EXPECT_EQ(child->FindOpenAncestor(), nullptr);
}

TEST_F(LayerTest, SettersInOneTransactionSaveOneUndoItem)
{
    CPicLayer* layer = t.AddLayer({1});
    t.Begin();
    layer->SetName(u"first", false);
    layer->SetLayerColor(0xFF00FF00);
    layer->SetLocked(true, true);
    // The first setter saves the layer's state and the later ones in the transaction find it
    // already saved. One undo then takes back name, colour and lock together.
    EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 1);
    t.End();

    t.Begin();
    layer->SetName(u"second", false);
    // A new transaction starts its own record, so the layer is saved again and the count is 1, not
    // 2.
    EXPECT_EQ(ItemCount(CUndoTransaction::theUndo), 1);
    t.End();
    EXPECT_EQ(t.UndoCount(), 2);

    t.scene.Undo();
    EXPECT_EQ(layer->GetName(), CString(u"first"));
    t.scene.Undo();
    // The second undo goes back to before the first transaction, when the layer had no name.
    EXPECT_EQ(layer->GetName(), CString(u""));
    EXPECT_EQ(layer->GetLayerColor(), 0xFFFF0000u);
    EXPECT_FALSE(layer->IsLayerLocked());
    t.scene.Redo();
    EXPECT_EQ(layer->GetName(), CString(u"first"));
    EXPECT_EQ(layer->GetLayerColor(), 0xFF00FF00u);
    EXPECT_TRUE(layer->IsLayerLocked());
}

TEST_F(LayerTest, KindChangeIsUndoneWithItsParent)
{
    CPicLayer* masked = t.AddLayer({1}, u"masked");
    CPicLayer* mask = t.AddLayer({1}, u"mask");
    t.Begin();
    // Also changes the row below, which gets a parent and a lock. Both layers must be saved in
    // this step, or undo would leave the lower one tied to a layer that is no longer a mask.
    mask->SetClipper(true, true);
    t.End();
    EXPECT_EQ(masked->ClippedBy(), mask);
    t.scene.Undo();
    EXPECT_EQ(mask->GetLayerType(), CPicLayer::normalType);
    EXPECT_EQ(masked->GetParentLayer(), nullptr);
    EXPECT_FALSE(masked->IsLayerLocked());
}

TEST_F(LayerTest, CurrentLayerIsExclusive)
{
    CPicLayer* lower = t.AddLayer({1});
    CPicLayer* upper = t.AddLayer({1});
    lower->SetCurrent();
    EXPECT_EQ(t.content->GetCurrentLayer(), lower);
    // No call clears the flag on lower; making one layer current takes it from the other.
    upper->SetCurrent();
    EXPECT_FALSE(lower->IsCurrent());
    EXPECT_EQ(t.content->GetCurrentLayer(), upper);
}

TEST_F(LayerTest, ParentMayOnlyBeAContainerThatEnclosesTheRowAbove)
{
    // Top to bottom: folder, child (in folder), free.
    CPicLayer* free = t.AddLayer({1}, u"free");
    CPicLayer* child = t.AddLayer({1}, u"child");
    CPicLayer* folder = t.AddLayer({1}, u"folder");
    folder->SetFolder();
    child->SetParentFolder(folder);

    // With no row above, the top row can only stand at the top level.
    EXPECT_TRUE(folder->CanHaveParent(nullptr));   // top row
    EXPECT_FALSE(folder->CanHaveParent(child));
    EXPECT_TRUE(child->CanHaveParent(folder));
    // The child is the folder's last row, so it can leave without cutting another row off from the
    // folder.
    EXPECT_TRUE(child->CanHaveParent(nullptr));    // the row below is at top level
    EXPECT_TRUE(free->CanHaveParent(nullptr));
    // The row above, child, is inside the folder, so free would simply extend it by one row.
    EXPECT_TRUE(free->CanHaveParent(folder));

    // A new layer between the folder and its child cannot leave the folder.
    CPicLayer* between = new CPicLayer;
    // A later sibling is a higher row, so the new layer lands above child and directly below the
    // folder.
    t.content->AddChild(between, CPicObj::kAfterSibling, child);
    // Its lower neighbour is in the folder; a top-level row here would split that group.
    EXPECT_FALSE(between->CanHaveParent(nullptr));
    EXPECT_TRUE(between->CanHaveParent(folder));
}

TEST_F(LayerTest, ParentFolderRefusesACycle)
{
    CPicLayer* inner = t.AddLayer({1}, u"inner");
    CPicLayer* outer = t.AddLayer({1}, u"outer");
    outer->SetFolder();
    inner->SetFolder();
    inner->SetParentFolder(outer);
    // inner already lies in outer, so this link would make each the ancestor of the other. The
    // call is ignored without an error and the existing link stays.
    outer->SetParentFolder(inner);
    EXPECT_EQ(outer->GetParentLayer(), nullptr);
    EXPECT_EQ(inner->GetParentLayer(), outer);
}

TEST_F(LayerTest, UserTypeChangesNeedAGroupAbove)
{
    // Top to bottom: guide, guided, plain.
    CPicLayer* plain = t.AddLayer({1}, u"plain");
    CPicLayer* guided = t.AddLayer({1}, u"guided");
    CPicLayer* guide = t.AddLayer({1}, u"guide");
    // A guided layer needs a guide or a guided row above it. The top row has neither, so the
    // request changes nothing.
    guide->SetLayerUIType(CPicLayer::guidedLayerIndex, false);  // top row: nothing above
    EXPECT_EQ(guide->GetLayerUIType(), CPicLayer::normalLayerIndex);
    // The guide has to become one first, since the next call looks for a group in the row above.
    guide->SetLayerUIType(CPicLayer::guideLayerIndex, false);
    guided->SetLayerUIType(CPicLayer::guidedLayerIndex, false);
    EXPECT_EQ(guided->GetGuide(), guide);
    // Below a guided layer the layer joins that layer's guide.
    plain->SetLayerUIType(CPicLayer::guidedLayerIndex, false);
    EXPECT_EQ(plain->GetGuide(), guide);
    plain->SetLayerUIType(CPicLayer::normalLayerIndex, false);
    EXPECT_EQ(plain->GetParentLayer(), nullptr);
    // Changing the guide into a mask frees its guided layers first.
    guide->SetLayerUIType(CPicLayer::maskLayerIndex, false);
    EXPECT_TRUE(guide->IsClipper());
    EXPECT_EQ(guided->GetParentLayer(), nullptr);
}

TEST_F(LayerTest, FolderChangeOfALayerWithContentAsksFirst)
{
    RecordingAlerts alerts;
    CPicLayer* layer = t.AddLayer({2, 3});
    // A label is enough for the layer to count as having content; blank keyframes alone do not
    // bring up the question.
    layer->FindFrame(0)->SetLabel(u"content", CPicFrame::kLabelName);
    alerts.answer = alertstyle::kAnswerNo;
    layer->SetLayerUIType(CPicLayer::folderLayerIndex, true);
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_FALSE(layer->IsFolder());
    // After "no" both keyframes are still there, 2 + 3 frames.
    EXPECT_EQ(layer->GetNumFrames(), 5);

    alerts.answer = alertstyle::kAnswerYes;
    layer->SetLayerUIType(CPicLayer::folderLayerIndex, true);
    EXPECT_TRUE(layer->IsFolder());
    // A folder holds no frames, so "yes" removes the keyframes along with the old type.
    EXPECT_EQ(layer->GetFirstChild(), nullptr);
    EXPECT_EQ(layer->GetNumFrames(), 0);

    // A layer of blank keyframes becomes a folder without a question.
    CPicLayer* blank = t.AddLayer({4});
    blank->SetLayerUIType(CPicLayer::folderLayerIndex, true);
    EXPECT_TRUE(blank->IsFolder());
    // Still the two questions asked for the first layer; the blank one added none.
    EXPECT_EQ(alerts.texts.size(), 2u);
}

} // namespace layer_tests
