// A document's live stage manager on the stage core: when a document gets
// a player, views attached and released, the change queues (each object
// once, a deleted instance's children out of every queue, objects not done
// staying queued, nothing applied during a transform drag) and the refresh
// holds of manager and player.
#include "LiveStage/LiveStageManager.h"

#include <gtest/gtest.h>

#include <map>

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "StageView/StageView.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"

namespace {

using ManagerDocument = livestagetest::TestDocument;
using ManagerView = livestagetest::TestView;

// Objects by number: a parent, children, presence, and whether an update
// is done.
struct Node {
    CPicObj* parent = nullptr;
    std::vector<CPicObj*> children;
    // When false, the object is expected to stay out of the change queues.
    bool presence = true;
    // UpdateSelf returns this; false makes the refresh pass keep the object queued for another
    // try.
    bool done = true;
    int updates = 0;
};

// Stands in for the document's object tree, answering from the node map and recording the calls
// that tests check. Objects are told apart by address alone and are never dereferenced here, so
// both made-up and real objects can be passed.
class FakeTree : public StageObjectTree {
public:
    // The new object is just the address of an unused storage slot, so it must not be handed to
    // code that reads a CPicObj. Parent and child links are written together, because queue
    // removal needs to walk down from a deleted instance. One tree has room for 64 objects.
    CPicObj* Make(CPicObj* parent = nullptr)
    {
        auto* object = reinterpret_cast<CPicObj*>(&storage[next++]);
        nodes[object].parent = parent;
        if (parent)
            nodes[parent].children.push_back(object);
        return object;
    }
    // Indexing the map adds a default node for an unknown object, which then counts as present,
    // done and without a parent.
    bool HasStagePresence(CPicObj* o) override { return nodes[o].presence; }
    CPicObj* Parent(CPicObj* o) override { return nodes[o].parent; }
    std::vector<CPicObj*> Children(CPicObj* o) override { return nodes[o].children; }
    bool IsLayer(CPicObj*) override { return false; }
    CDocumentPage* OwnerPage(CPicObj*) override { return nullptr; }
    bool UpdateSelf(CPicObj* o, CStagePlayer*) override
    {
        ++nodes[o].updates;
        return nodes[o].done;
    }
    void RedrawLayer(CPicObj*) override {}
    void RedrawSymbolInstances(CDocumentPage*) override {}
    void ForgetIdentifier(CPicObj* o) override { forgotten.push_back(o); }
    bool StageHitTest(CPicObj* o, const SPOINT& p) override
    {
        // Recorded before the answer, so a miss also leaves its object and point to check. With
        // hitObject null, every real object misses.
        hitTests.emplace_back(o, p);
        return o == hitObject;
    }
    std::vector<std::pair<CPicObj*, SPOINT>> hitTests;
    CPicObj* hitObject = nullptr;

    std::map<CPicObj*, Node> nodes;
    // Kept in call order, which lets a test check that an instance is forgotten before its
    // children.
    std::vector<CPicObj*> forgotten;
    long storage[64] = {};
    int next = 0;
};

// Each test gets a fresh fixture, so queues and nodes never carry over. The tests build the
// manager as a local, which is destroyed before the document, tree and views it was given.
class LiveStageManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here ends the test before its body runs, instead of letting it fail later on a
        // movie that did not load.
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
    }
    ManagerDocument doc;
    FakeTree tree;
    ManagerView view, other;
};

TEST_F(LiveStageManager, AnActionScript2DocumentHasAPlayerOnlyWhenForced)
{
    doc.version = 2;
    CStagePlayerManager manager(&doc, &tree);
    // Without force, version 2 gets no player; the forced call below builds one, and a second
    // forced call returns the same one.
    EXPECT_EQ(manager.GetPlayer(false), nullptr);
    CStagePlayer* player = manager.GetPlayer(true);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->IsMovieLoaded());
    EXPECT_EQ(manager.GetPlayer(true), player);
    // Disabling outranks force: even the player that was already there is no longer handed out.
    manager.SetEnabled(false);
    EXPECT_EQ(manager.GetPlayer(true), nullptr);
}

TEST_F(LiveStageManager, ViewsShareThePlayerAndTheLastOneTakesItAway)
{
    CStagePlayerManager manager(&doc, &tree);
    view.floating = true;
    EXPECT_EQ(manager.GetPlayerForView(&view), nullptr) << "a floating symbol view";
    view.floating = false;
    // One hold is enough to stop a player from being built; the matching release below lets the
    // same request succeed.
    manager.AllowRefresh(false, false, false);
    EXPECT_EQ(manager.GetPlayerForView(&view), nullptr) << "refreshes held, no player yet";
    manager.AllowRefresh(true, false, false);
    CStagePlayer* player = manager.GetPlayerForView(&view);
    ASSERT_TRUE(player);
    EXPECT_NE(player->ViewRoot(&view), 0);
    EXPECT_EQ(manager.GetPlayerForView(&other), player);
    EXPECT_TRUE(player->HasView(&other));
    // The other view is still attached, so the player stays.
    manager.ReleasePlayerForView(&view);
    EXPECT_EQ(manager.Player(), player);
    int released = 0;
    // Counts only calls made with this very player, so the 1 expected below means its pages were
    // released exactly once.
    manager.releasePages = [&](CStagePlayer* p) { released += p == player; };
    manager.ReleasePlayerForView(&other);
    EXPECT_EQ(manager.Player(), nullptr);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(manager.GetPlayerForView(&view)) << "built again";
}

TEST_F(LiveStageManager, QueuesHoldEachObjectOnceAndLoseDeletedInstances)
{
    CStagePlayerManager manager(&doc, &tree);
    // The tree is layer, then instance, then child, with absent as a second child of the layer.
    CPicObj* layer = tree.Make();
    CPicObj* instance = tree.Make(layer);
    CPicObj* child = tree.Make(instance);
    CPicObj* absent = tree.Make(layer);
    tree.nodes[absent].presence = false;
    EXPECT_FALSE(manager.CacheChangedObjects(instance, true)) << "no player: dropped";
    CStagePlayer* player = manager.GetPlayerForView(&view);
    ASSERT_TRUE(player);
    EXPECT_FALSE(manager.CacheChangedObjects(instance, false)) << "nothing queued yet and not forced";
    EXPECT_TRUE(manager.CacheChangedObjects(instance, true));
    // The same unforced call that was refused above is accepted now that the queue holds
    // something.
    EXPECT_TRUE(manager.CacheChangedObjects(instance, false));
    EXPECT_TRUE(manager.CacheChangedObjects(child, true));
    // True does not mean the object was queued: absent has no presence, and the size below counts
    // just instance and child.
    EXPECT_TRUE(manager.CacheChangedObjects(absent, true));
    EXPECT_EQ(player->ChangedObjects().Size(), 2u) << "once each; none without presence";
    manager.CacheUpdateTransform(child);
    manager.CacheUpdateTransform(child);
    // The document's objects report connection changes through the
    // manager's interface.
    IStagePlayerManager& reports = manager;
    reports.CacheConnectionChanged(child);
    reports.CacheConnectionChanged(child);
    EXPECT_EQ(player->TransformChanges().Size(), 1u);
    EXPECT_EQ(player->ChangedConnections().Size(), 1u);

    // Only the instance is named, yet the child leaves all three queues too; otherwise a later
    // refresh could reach an object that went with its parent.
    manager.DeleteObject(instance);
    EXPECT_TRUE(player->ChangedObjects().Empty());
    EXPECT_TRUE(player->TransformChanges().Empty());
    EXPECT_TRUE(player->ChangedConnections().Empty());
    EXPECT_EQ(tree.forgotten, (std::vector<CPicObj*>{instance, child}));
}

TEST_F(LiveStageManager, TheRefreshPassKeepsWhatIsNotDoneAndWaitsForDrags)
{
    CStagePlayerManager manager(&doc, &tree);
    CStagePlayer* player = manager.GetPlayerForView(&view);
    ASSERT_TRUE(player);
    CPicObj* layer = tree.Make();
    CPicObj* ready = tree.Make(layer);
    CPicObj* waiting = tree.Make(layer);
    tree.nodes[waiting].done = false;
    manager.CacheChangedObjects(ready, true);
    manager.CacheChangedObjects(waiting, true);

    player->SetTransformDragType(1);
    // Read before both refresh calls, so the difference of 4 checked below covers the held-back
    // pass and the full one together.
    const int steps = player->PlaySteps();
    manager.RedrawStage();
    EXPECT_EQ(player->ChangedObjects().Size(), 2u) << "a scale drag keeps the queues";
    EXPECT_EQ(tree.nodes[ready].updates, 0);
    player->SetTransformDragType(0);

    manager.RedrawStage();
    EXPECT_EQ(tree.nodes[ready].updates, 1);
    EXPECT_EQ(tree.nodes[waiting].updates, 1);
    // The finished object has left the queue and the unfinished one remains, after one update
    // each.
    EXPECT_EQ((std::vector<CPicObj*>(player->ChangedObjects().begin(), player->ChangedObjects().end())),
              std::vector<CPicObj*>{waiting});
    EXPECT_EQ(player->PlaySteps(), steps + 4);
    // True although waiting is still in ChangedObjects, so this call must not be read as a test
    // for that queue being empty.
    EXPECT_TRUE(player->NothingQueued());
}

TEST_F(LiveStageManager, AnAbortTurnsTheDocumentsLiveStageOffWithOneMessage)
{
    kestotest::RecordingAlerts alerts;
    std::vector<std::function<void()>> tasks;
    // Idle tasks are collected instead of run, so the test decides when, and how often, each one
    // runs.
    CStagePlayer::IdleTaskQueue() = [&](std::function<void()> task) { tasks.push_back(std::move(task)); };
    {
        CStagePlayerManager manager(&doc, &tree);
        int invalidations = 0;
        manager.invalidateViews = [&] { ++invalidations; };
        CStagePlayer* player = manager.GetPlayerForView(&view);
        ASSERT_TRUE(player);
        player->QXA_PlayerIsAborting();
        // A second abort before the task has run adds no second task.
        player->QXA_PlayerIsAborting();
        ASSERT_EQ(tasks.size(), 1u);
        tasks[0]();
        // Running the task again must change nothing: the message and the invalidation are still
        // counted once below.
        tasks[0]();
        EXPECT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(alerts.texts.at(0).find(u"Live Preview will be disabled in this document."), std::u16string::npos);
        EXPECT_EQ(manager.Player(), nullptr);
        EXPECT_FALSE(manager.Enabled());
        EXPECT_EQ(invalidations, 1);
        EXPECT_EQ(manager.GetPlayerForView(&view), nullptr) << "no reload";
        // Enabling again permits a new player, whose abort queues the second task; that one is
        // left waiting until the manager has been destroyed.
        manager.SetEnabled(true);
        player = manager.GetPlayerForView(&view);
        ASSERT_TRUE(player);
        player->QXA_PlayerIsAborting();
    }
    ASSERT_EQ(tasks.size(), 2u);
    tasks[1]();   // the manager is gone: nothing happens
    EXPECT_EQ(alerts.texts.size(), 1u);
    // The static hook captures the local task list by reference, so it must be cleared before that
    // list goes out of scope.
    CStagePlayer::IdleTaskQueue() = nullptr;
}

TEST_F(LiveStageManager, TwoHoldsOneReleaseThenTheSecondRefreshes)
{
    CStagePlayerManager manager(&doc, &tree);
    CStagePlayer* player = manager.GetPlayerForView(&view);
    ASSERT_TRUE(player);
    // A release without a hold leaves the count at 0. If it went to -1, the next hold would only
    // bring it back to 0 and hold nothing.
    manager.AllowRefresh(true, true, false);
    EXPECT_EQ(manager.SuspendCount(), 0);
    EXPECT_TRUE(manager.RefreshAllowed());
    // Taken after the unmatched release, so the count below measures the nested holds alone.
    const int before = player->RefreshCount();
    // The hold count goes 1, 2, then 1 after the first release, which refreshes nothing; the
    // second release brings it to 0 and refreshes once.
    manager.AllowRefresh(false, false, false);
    manager.AllowRefresh(false, false, false);
    manager.AllowRefresh(true, true, false);
    EXPECT_FALSE(manager.RefreshAllowed());
    EXPECT_EQ(player->RefreshCount(), before);
    manager.AllowRefresh(true, true, false);
    EXPECT_TRUE(manager.RefreshAllowed());
    EXPECT_EQ(player->RefreshCount(), before + 1);
}

} // namespace

namespace {

TEST_F(LiveStageManager, TheFirstTopLevelSymbolSetIsHitTestedUntilCleared)
{
    CStagePlayerManager manager(&doc, &tree);
    CStagePlayer* player = manager.GetPlayer(true);
    ASSERT_TRUE(player);
    // Real shapes, not slots from Make: the point tested can depend on the object's own in-between
    // matrix, as the tween test below shows.
    CPicShape outerSymbol(false), innerSymbol(false), plainShape(false);
    CPicObj* outer = &outerSymbol;
    CPicObj* inner = &innerSymbol;
    CPicObj* shape = &plainShape;
    tree.hitObject = shape;
    EXPECT_TRUE(player->HitTestObject(shape, SPOINT{5, 6})) << "no symbol set: the object at its point";

    EXPECT_TRUE(player->SetTopLevelHitTestSymbol(outer, SPOINT{100, 200}));
    // The refused call leaves the stored point alone as well: the later test still uses 100, 200
    // and not 1, 2.
    EXPECT_FALSE(player->SetTopLevelHitTestSymbol(inner, SPOINT{1, 2})) << "the first one set holds";
    EXPECT_EQ(player->GetTopLevelHitTestSymbol(), outer);
    // Only outer counts as hit now, so asking about shape succeeds just because outer is tested in
    // its place.
    tree.hitObject = outer;
    EXPECT_TRUE(player->HitTestObject(shape, SPOINT{5, 6}));
    ASSERT_EQ(tree.hitTests.size(), 2u);
    EXPECT_EQ(tree.hitTests[1].first, outer) << "the top-level symbol is tested for any object";
    EXPECT_EQ(tree.hitTests[1].second.x, 100);
    EXPECT_EQ(tree.hitTests[1].second.y, 200);

    // Null is accepted even while a symbol is set, and it is the way to make room for another.
    EXPECT_TRUE(player->SetTopLevelHitTestSymbol(nullptr, SPOINT{0, 0}));
    EXPECT_EQ(player->GetTopLevelHitTestSymbol(), nullptr);
    // The tree still answers true only for outer, so this miss shows that shape itself is being
    // tested again.
    EXPECT_FALSE(player->HitTestObject(shape, SPOINT{5, 6}));
    EXPECT_EQ(tree.hitTests.back().first, shape);
    EXPECT_TRUE(player->SetTopLevelHitTestSymbol(inner, SPOINT{1, 2})) << "cleared: another may be set";
}

} // namespace

namespace {

// An instance of a motion tween is shown moved by its in-between matrix:
// the point tested on the stage is moved the same way, for the top-level
// symbol and for an object tested alone.
TEST_F(LiveStageManager, HitPointsOfATweenedInstanceFollowItsInBetweenMatrix)
{
    symboltest::SymbolDocument d;
    CDocumentPage* symbol = d.AddSymbol(1, {1});
    CPicSymbol* instance = d.Place(symbol);
    d.key->SetDuration(10);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, selection));
    d.content->SetCurrentFrame(5);
    d.Begin();
    // Scale stays at one and only the position changes, by 1000 and 400, so the tween has a shift
    // that can be seen in the hit points.
    MATRIX move{fixed1, 0, 0, fixed1, 1000, 400};
    instance->Transform(&move);
    d.End();
    // Works out the in-between state after the edit; the matrix read below depends on it.
    d.key->CalcMotionObjectBetween(0, -1);
    MATRIX between;
    ASSERT_TRUE(instance->GetAnimationBetweenFrameMatrix(&between, 0, true));
    // With no shift, the moved point would equal the original and the checks below would prove
    // nothing.
    ASSERT_TRUE(between.tx != 0 || between.ty != 0) << "the playhead's frame is moved";

    CStagePlayerManager manager(&doc, &tree);
    CStagePlayer* player = manager.GetPlayer(true);
    ASSERT_TRUE(player);
    const SPOINT at{300, 200};
    SPOINT moved;
    // The expected point comes from the instance's own matrix, so the test does not depend on how
    // the tween spreads the move over its frames.
    MatrixTransformPoint(&between, &at, &moved);
    player->HitTestObject(instance, at);
    ASSERT_FALSE(tree.hitTests.empty());
    EXPECT_EQ(tree.hitTests.back().second.x, moved.x);
    EXPECT_EQ(tree.hitTests.back().second.y, moved.y);
    // The symbol is set with the unmoved point; the matrix must be applied once, giving the same
    // moved point as the direct test above.
    ASSERT_TRUE(player->SetTopLevelHitTestSymbol(instance, at));
    CPicShape other(false);
    // Both the object and the point passed here are ignored in favour of the symbol's.
    player->HitTestObject(&other, SPOINT{1, 2});
    EXPECT_EQ(tree.hitTests.back().first, instance);
    EXPECT_EQ(tree.hitTests.back().second.x, moved.x);
    EXPECT_EQ(tree.hitTests.back().second.y, moved.y);
    // Cleared first, or the next call would test the instance again instead of the plain shape.
    player->SetTopLevelHitTestSymbol(nullptr, at);
    player->HitTestObject(&other, at);
    EXPECT_EQ(tree.hitTests.back().second.x, at.x) << "an object of no tween keeps its point";
}

} // namespace
