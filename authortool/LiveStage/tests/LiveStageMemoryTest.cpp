// The live stage's memory manager on the stage core: display objects of the
// pool's class, reused from their pools; external shapes reused last in
// first out; the stage movie's releases by index, refused outside 0 to 10;
// identifiers after a shut-down starting again at 1.
#include "LiveStage/LiveStageMemory.h"

#include <gtest/gtest.h>

#include <string>

#include "ObjectStore/PicShape.h"
#include "StageView/StageView.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"

namespace {

struct Thing {
    std::int64_t id = 0;
    std::int64_t GetStagePlayerId() const { return id; }
    void SetStagePlayerId(std::int64_t v) { id = v; }
};

class LiveStageMemoryManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        player = std::make_unique<CStagePlayer>(nullptr, nullptr, &manager);
        player->LoadStageMovie(nullptr);
        ASSERT_TRUE(player->IsMovieLoaded());
        memory = std::make_unique<LiveStageMemory<Thing>>(player.get());
        memory->ConnectToStagePlayer();
        ASSERT_NE(memory->ManagerObject(), 0);
    }
    stagecore::Player& Core() { return *stagecore::Player::Of(player->GetPlayer()); }
    std::string ClassOf(QXAtom atom)
    {
        stagecore::Object* o = Core().heap().ObjectOf(atom);
        return o && o->cls ? o->cls->name : "none";
    }
    int Locks(QXAtom atom)
    {
        stagecore::Object* o = Core().heap().ObjectOf(atom);
        return o ? o->locks : -1;
    }

    PlayerManager manager;
    std::unique_ptr<CStagePlayer> player;
    std::unique_ptr<LiveStageMemory<Thing>> memory;
};

TEST_F(LiveStageMemoryManager, DisplayObjectsComeFromTheirOwnPools)
{
    Thing a, b;
    StageDisplayObject* plain = memory->CreateStageDisplayShape(&a, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(ClassOf(plain->Atom()), "ZuzorArod.display.StageDisplayShape");
    EXPECT_EQ(Locks(plain->Atom()), 1);
    EXPECT_EQ(a.id, 1);
    memory->Release(plain);
    // Only a plain shape is pooled: a selectable one is made new.
    StageDisplayObject* selectable = memory->CreateStageDisplayShape(&b, true);
    EXPECT_EQ(ClassOf(selectable->Atom()), "ZuzorArod.display.StageDisplayShapeSelectable");
    EXPECT_EQ(memory->PoolSize(kPoolShapes), 1u);
    // A plain one comes from the pool, renamed for its object.
    StageDisplayObject* again = memory->CreateStageDisplayShape(&b, false);
    EXPECT_EQ(again, plain);
    EXPECT_EQ(Core().NodeOf(again->Atom())->id, b.id);
    EXPECT_EQ(memory->PoolSize(kPoolShapes), 0u);
}

// A display object made from the plain pool of a kind that has a
// selectable one shows no selection, also when it comes back from its pool;
// layers and plain objects have no other kind.
TEST_F(LiveStageMemoryManager, OnlyTheSelectablePoolsOfAKindMakeSelectableObjects)
{
    Thing a;
    for (bool selectable : {false, true}) {
        SCOPED_TRACE(selectable);
        EXPECT_EQ(memory->CreateStageDisplayShape(&a, selectable)->IsSelectable(), selectable);
        EXPECT_EQ(memory->CreateStageDisplayLeaf(&a, 0, selectable)->IsSelectable(), selectable);
    }
    EXPECT_TRUE(memory->CreateStageDisplayObject(&a)->IsSelectable());
    EXPECT_TRUE(memory->CreateStageDisplayLayer(&a)->IsSelectable());
    StageDisplayObject* plain = memory->CreateStageDisplayShape(&a, false);
    memory->Release(plain);
    StageDisplayObject* again = memory->CreateStageDisplayShape(&a, false);
    ASSERT_EQ(again, plain);
    EXPECT_FALSE(again->IsSelectable());
}

// A classic text's display object (a leaf round its glyphs' external
// shape) is of the selectable kind exactly when it is asked for as
// cacheable; the first flag makes no difference.
TEST_F(LiveStageMemoryManager, ATextsDisplayObjectIsOfTheSelectableKindWhenCacheable)
{
    StageMemoryManager& documents = player->GetMemoryManager();
    CPicShape text(false);
    const struct
    {
        bool first;
        bool cacheable;
        const char* kind;
    } cases[] = {
        {false, false, "ZuzorArod.display.StageDisplayLeaf"},
        {true, false, "ZuzorArod.display.StageDisplayLeaf"},
        {false, true, "ZuzorArod.display.StageDisplayLeafSelectable"},
        {true, true, "ZuzorArod.display.StageDisplayLeafSelectable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first ? "first flag set, " : "first flag clear, ") +
                     (c.cacheable ? "cacheable" : "not cacheable"));
        StageDisplayObject* d = documents.CreateStageDisplayText(&text, c.first, c.cacheable);
        ASSERT_TRUE(d);
        EXPECT_EQ(ClassOf(d->Atom()), c.kind);
        EXPECT_EQ(d->IsSelectable(), c.cacheable);
        d->Destroy();
    }
}

TEST_F(LiveStageMemoryManager, ReleasedExternalShapesComeBackLastInFirstOut)
{
    Thing a, b, c;
    const QXAtom first = memory->CreateExternalShapeFor(&a);
    const QXAtom second = memory->CreateExternalShapeFor(&b);
    EXPECT_EQ(ClassOf(first), "authoring.authExternalShape");
    // The stage movie releases both (callback 10), in order.
    QXAtom args[2] = {memory->ManagerObject(), first};
    EXPECT_EQ(memory->Released(10, 1, args), 0);
    args[1] = second;
    EXPECT_EQ(memory->Released(10, 1, args), 0);
    EXPECT_EQ(Locks(first), 2) << "locked again by the release";
    EXPECT_EQ(memory->CreateExternalShapeFor(&c), second);
    EXPECT_EQ(Core().NodeOf(second)->id, c.id);
    EXPECT_EQ(memory->CreateExternalShapeFor(&c), first);
    EXPECT_EQ(memory->FreeShapes(), 0u);
    for (std::int64_t bad : {-1, 11, 99})
        EXPECT_EQ(memory->Released(bad, 1, args), 1) << bad;
    EXPECT_EQ(memory->Released(3, 0, args), 1) << "no released object";
}

// A shape released with a removed view's objects and then freed by the
// object that made it is one free shape: it serves one object, not two.
TEST_F(LiveStageMemoryManager, AnExternalShapeFreedTwiceComesBackOnce)
{
    Thing a, b, c;
    const QXAtom shape = memory->CreateExternalShapeFor(&a);
    QXAtom args[2] = {memory->ManagerObject(), shape};
    EXPECT_EQ(memory->Released(10, 1, args), 0);
    memory->FreeExternalShape(shape);
    EXPECT_EQ(memory->FreeShapes(), 1u);
    EXPECT_EQ(memory->CreateExternalShapeFor(&b), shape);
    EXPECT_NE(memory->CreateExternalShapeFor(&c), shape);
    // Taken again, it may be freed again.
    memory->FreeExternalShape(shape);
    EXPECT_EQ(memory->FreeShapes(), 1u);
}

TEST_F(LiveStageMemoryManager, AShutDownForgetsIdentifiersAndUnlocksThePools)
{
    Thing a, b;
    StageDisplayObject* layer = memory->CreateStageDisplayLayer(&a);
    const QXAtom atom = layer->Atom();
    memory->CreateStageDisplayObject(&b);
    memory->Release(layer);
    EXPECT_EQ(memory->GetPicObjForStagePlayerID(2), &b);
    memory->Shutdown();
    EXPECT_EQ(a.id, -1);
    EXPECT_EQ(b.id, -1);
    EXPECT_EQ(Locks(atom), 0);
    EXPECT_EQ(memory->GetStagePlayerIDForPicObj(&b), 1) << "from 1 again";
}

TEST_F(LiveStageMemoryManager, TheProxiesDriveTheStageMoviesDisplayList)
{
    // The player's own memory manager: display objects of document objects.
    CPicShape shape(false);
    StageMemoryManager& documents = player->GetMemoryManager();
    StageDisplayObject* d = documents.CreateStageDisplayShape(&shape, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(ClassOf(d->Atom()), "ZuzorArod.display.StageDisplayShape");
    EXPECT_EQ(documents.GetPicObjForStagePlayerID(shape.GetStagePlayerId()), &shape);
    EXPECT_EQ(player->AtomToPicObj(player->PicObjToAtom(&shape)), &shape);
    stagecore::DisplayNode* node = Core().NodeOf(d->Atom());
    ASSERT_TRUE(node);

    EXPECT_TRUE(d->visible());
    d->visible(false);
    EXPECT_FALSE(d->visible());
    EXPECT_FALSE(node->visible);
    d->Transform(MATRIX{fixed1 * 2, 0, 0, fixed1, 200, 40});
    EXPECT_DOUBLE_EQ(node->a, 2);
    EXPECT_DOUBLE_EQ(node->tx, 10) << "pixels";
    d->ApplyBlendMode(3);
    EXPECT_EQ(node->blend, 2);
    d->ShowSelectionSprite(false);
    EXPECT_FALSE(node->selectionSprite);

    // Children through the shared sprite's members.
    EXPECT_EQ(d->numChildren(), 0);
    const QXAtom child = d->createAndAddChild("kesto.display.Sprite");
    ASSERT_NE(child, 0);
    EXPECT_EQ(d->numChildren(), 1);
    EXPECT_EQ(d->getChildAt(0), child);
    EXPECT_EQ(DisplayObject(player.get(), child).parent(), d->Atom());
    d->removeChild(child);
    EXPECT_EQ(d->numChildren(), 0);

    // Destroyed: back to its pool and reused for the next shape.
    const std::size_t pooled = memory->PoolSize(kPoolShapes);
    d->Destroy();
    CPicShape other(false);
    EXPECT_EQ(documents.CreateStageDisplayShape(&other, false), d);
    EXPECT_EQ(Core().NodeOf(d->Atom())->id, other.GetStagePlayerId());
    EXPECT_EQ(memory->PoolSize(kPoolShapes), pooled) << "another manager's pools are its own";
}

// A view that leaves the player (a Library preview closing, a second
// window on the page) is forgotten by the display objects drawn for it:
// they kept pointing at it, and the next refresh after an undo read the
// deleted view.
TEST_F(LiveStageMemoryManager, AViewLeavingThePlayerIsForgottenByTheDisplayObjectsDrawnForIt)
{
    livestagetest::TestView leaving, staying;
    player->AddView(&leaving);
    player->AddView(&staying);
    CPicShape a(false), b(false);
    StageMemoryManager& documents = player->GetMemoryManager();
    StageDisplayObject* forLeaving = documents.CreateStageDisplayShape(&a, true);
    StageDisplayObject* forStaying = documents.CreateStageDisplayShape(&b, true);
    ASSERT_TRUE(forLeaving && forStaying);
    forLeaving->SetView(&leaving);
    forStaying->SetView(&staying);
    EXPECT_FALSE(player->RemoveView(&leaving)) << "one view is left";
    EXPECT_EQ(forLeaving->View(), nullptr);
    EXPECT_EQ(forStaying->View(), &staying);
    EXPECT_TRUE(player->RemoveView(&staying));
    EXPECT_EQ(forStaying->View(), nullptr);
}

// The active view leaving while others stay hands its part to one of them
// (one that says it is active, else the first), so the stage still
// refreshes for the views left; another view leaving changes nothing.
TEST_F(LiveStageMemoryManager, TheActiveViewLeavingHandsTheStageToAViewThatStays)
{
    struct ActiveTestView : livestagetest::TestView {
        bool IsActiveView() override { return active; }
        bool active = false;
    };
    const struct {
        const char* name;
        bool leavingActive;  // the view leaving is the player's active one
        int saysActive;      // which staying view says it is active (-1 none)
        int expected;        // the player's active view after (index; -1 the leaving one's stays)
    } cases[] = {
        {"the active view leaves, none says it is active", true, -1, 0},
        {"the active view leaves, the second says it is active", true, 1, 1},
        {"another view leaves", false, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveTestView leaving, staying[2];
        player->AddView(&leaving);
        for (ActiveTestView& view : staying)
            player->AddView(&view);
        if (c.saysActive >= 0)
            staying[c.saysActive].active = true;
        player->SetActiveView(c.leavingActive ? static_cast<CStagePlayerView*>(&leaving) : &staying[0]);
        EXPECT_FALSE(player->RemoveView(&leaving));
        EXPECT_EQ(player->ActiveViewOf(), c.expected >= 0 ? &staying[c.expected] : &staying[0]);
        for (ActiveTestView& view : staying)
            player->RemoveView(&view);
        EXPECT_EQ(player->ActiveViewOf(), nullptr) << "no view left";
    }
}

// A view leaving while others stay takes back the bitmap it lent the
// player (it goes with the view); a bitmap lent by a view that stays is kept.
TEST_F(LiveStageMemoryManager, AViewLeavingThePlayerTakesBackTheBitmapItLent)
{
    for (const bool leavingLent : {true, false}) {
        SCOPED_TRACE(leavingLent ? "the leaving view lent the bitmap" : "the staying view lent it");
        livestagetest::TestView leaving, staying;
        player->AddView(&leaving);
        player->AddView(&staying);
        CBitBuffer bits;
        ASSERT_TRUE(bits.CreateBits(64, 64));
        player->SetViewAndBitmap(leavingLent ? &leaving : &staying, &bits);
        ASSERT_EQ(player->GetBitmap(), &bits);
        EXPECT_FALSE(player->RemoveView(&leaving));
        EXPECT_EQ(player->GetBitmap(), leavingLent ? nullptr : &bits);
        player->SetViewAndBitmap(nullptr, nullptr);
        player->RemoveView(&staying);
    }
}

} // namespace
