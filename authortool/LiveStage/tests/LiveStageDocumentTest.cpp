// A drawing document owning its live stage: what the stage reads of the
// document, the document's changes reaching its player's queues through the
// object tree's interface (objects without display objects, and objects
// deleted, staying out), and the refresh holds reaching the player.
#include "LiveStage/LiveStageDocument.h"

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeMerge.h"
#include "History/EditType.h"
#include "History/Undo.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/TestDocument.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ProbePageFixture.h"
#include "Utility/ConfigurationFolders.h"

namespace {

using LiveStageDocument = livestagetest::ProbePage;

TEST_F(LiveStageDocument, TheStageReadsTheDocument)
{
    doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
    doc.SetViewAngle3D(40.0);
    doc.SetVanishingPoint(SPOINT{300, 200});
    SketchDocLiveStage& stage = GiveLiveStage(doc).Document();
    const SRECT paper = stage.PaperBounds();
    EXPECT_EQ(paper.xmax, 11000);
    EXPECT_EQ(paper.ymax, 8000);
    EXPECT_DOUBLE_EQ(stage.FieldOfView(), 40.0);
    EXPECT_EQ(stage.VanishingPoint().x, 300);
    EXPECT_EQ(stage.DrawMode(), doc.GetDrawMode());
    EXPECT_EQ(stage.ActionScriptVersion(), doc.GetASVersion());
    EXPECT_EQ(stage.Parent(layer), page);
    EXPECT_EQ(stage.Children(page), std::vector<CPicObj*>{layer});
}

TEST_F(LiveStageDocument, ChangesReachThePlayerThroughTheDocument)
{
    SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
    IStagePlayerManager& stage = doc.GetStagePlayerManager();
    auto* shape = new Probe("shape", nullptr, false);
    layer->AddChild(shape);
    shape->SetStagePlayerId(7);
    EXPECT_FALSE(stage.CacheChangedObjects(shape, true)) << "no player yet: nothing is collected";

    IStagePlayer* seen = stage.GetPlayer(true);
    CStagePlayer* player = manager.Player();
    ASSERT_TRUE(player);
    EXPECT_EQ(seen, player);
    EXPECT_TRUE(player->IsMovieLoaded());
    layer->SetStagePlayerId(3);
    EXPECT_TRUE(stage.CacheChangedObjects(shape, true));
    EXPECT_TRUE(player->ChangedObjects().Contains(shape));

    // An object without display objects is not queued.
    auto* bare = new Probe("bare", nullptr, false);
    layer->AddChild(bare);
    stage.CacheChangedObjects(bare, true);
    EXPECT_FALSE(player->ChangedObjects().Contains(bare));

    // Holds nest on the player too.
    stage.AllowRefresh(false, false, false);
    stage.AllowRefresh(false, false, false);
    EXPECT_EQ(player->RefreshSuspendCount(), 2);
    stage.AllowRefresh(true, false, false);
    stage.AllowRefresh(true, false, false);
    EXPECT_EQ(player->RefreshSuspendCount(), 0);

    // A deleted object leaves the queues and its identifier is forgotten.
    stage.DeleteObject(shape);
    EXPECT_FALSE(player->ChangedObjects().Contains(shape));
    EXPECT_EQ(shape->GetStagePlayerId(), -1);
}

TEST_F(LiveStageDocument, TheObjectTreesDisplayCallsReachTheStageMovie)
{
    GiveLiveStage(doc);
    IStagePlayer* player = doc.GetStagePlayerManager().GetPlayer(true);
    ASSERT_TRUE(player);
    std::int64_t none[1] = {0};
    const std::int64_t parent = player->CreateASObject("kesto.display.Sprite", 0, none);
    const std::int64_t child = player->CreateASObject("kesto.display.Sprite", 0, none);
    ASSERT_NE(parent, 0);
    ASSERT_NE(child, 0);
    EXPECT_EQ(player->ChildCount(parent), 0);
    player->AddChildToParentAt(child, parent, 0);
    EXPECT_EQ(player->ChildCount(parent), 1);
    player->RemoveFromParent(child);
    EXPECT_EQ(player->ChildCount(parent), 0);
    EXPECT_FALSE(player->ApplyFilters(child, static_cast<const CObList*>(nullptr))) << "no filters: cleared";
    EXPECT_FALSE(player->GetKeepAllRenderedCPicASObj());
    EXPECT_FALSE(player->SetKeepAllRenderedCPicASObj(true));
    EXPECT_TRUE(player->SetKeepAllRenderedCPicASObj(false)) << "the setter answers the previous value";
}

// The document's side of a hit test goes through the object's active display
// object to the stage movie, which asks for the shape's edges to test the
// point, once; an object without a display object is never hit. (Here a
// hook answers the stage in place of the builders, with no edges.)
TEST_F(LiveStageDocument, StageHitTestsGoThroughTheObjectsDisplayObject)
{
    SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
    IStagePlayer* player = manager.GetPlayer(true);
    ASSERT_TRUE(player);
    auto* square = new CPicShape(false);
    layer->AddChild(square);
    mergetest::AddSolidFills(&square->shape, 1, 0xFF0000FFu);
    for (const CURVE& c : {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                           mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)}) {
        ASSERT_EQ(mergetest::MergeCurve(&square->shape, c, 0, 0, 1), 0);
    }
    SRECT changed;
    ShapeCalcUpdate(&square->shape, &changed);
    SketchDocLiveStage& tree = manager.Document();
    EXPECT_FALSE(tree.StageHitTest(square, SPOINT{2000, 2000})) << "no display object yet";
    EXPECT_FALSE(tree.StageHitTest(nullptr, SPOINT{2000, 2000}));

    auto* live = dynamic_cast<CStagePlayer*>(player);
    ASSERT_TRUE(live);
    std::vector<std::int64_t> asked;
    live->buildEdgesHook = [&](std::int64_t id, unsigned, void*) { asked.push_back(id); };
    std::int64_t none[1] = {0};
    DrawContext ctx;
    ctx.player = player;
    ctx.parentKey = player->CreateASObject("kesto.display.Sprite", 0, none);
    square->stageDraw(&ctx);
    StageDisplayObject* display = square->ActiveObjectForView(nullptr);
    ASSERT_TRUE(display);
    EXPECT_FALSE(tree.StageHitTest(square, SPOINT{2000, 2000})) << "the hook gave no edges";
    EXPECT_EQ(asked, (std::vector<std::int64_t>{square->GetStagePlayerId()})) << "the edges asked for once";
    EXPECT_FALSE(tree.StageHitTest(square, SPOINT{2000, 2000}));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(tree.StageHitTest(layer, SPOINT{2000, 2000})) << "an object without a display object";
}

TEST_F(LiveStageDocument, AnotherManagerReplacesTheFirstAndNoneCollectsNothing)
{
    SketchDocStagePlayerManager& first = GiveLiveStage(doc);
    ASSERT_TRUE(first.GetPlayer(true));
    GiveLiveStage(doc);
    doc.SetStagePlayerManager(nullptr);
    EXPECT_EQ(doc.GetStagePlayerManager().GetPlayer(true), nullptr);
    EXPECT_FALSE(doc.GetStagePlayerManager().CacheChangedObjects(layer, true));
}

} // namespace

namespace {

// A view of the test's page.
class PageView : public livestagetest::TestView {
public:
    explicit PageView(CPicPage* page) : m_page(page) {}
    CPicPage* PageObj() override { return m_page; }

private:
    CPicPage* m_page;
};

TEST_F(LiveStageDocument, ViewsGetTheDocumentsOnePlayerWithAViewStageEachUntilReleased)
{
    PageView first(page), second(page);
    EXPECT_EQ(doc.GetPlayerForView(&first), nullptr) << "no manager given";
    doc.ReleasePlayerForView(&first);

    SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
    IStagePlayer* player = doc.GetPlayerForView(&first);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player, manager.Player());
    EXPECT_TRUE(player->IsMovieLoaded());
    // The views draw their pages through it while the switch is on.
    const bool was = CStagePlayer::ViewsOnStage();
    for (const bool on : {false, true}) {
        CStagePlayer::SetViewsOnStage(on);
        EXPECT_EQ(player->PagesOnStage(), on);
    }
    CStagePlayer::SetViewsOnStage(was);
    EXPECT_EQ(doc.GetPlayerForView(&second), player);
    ViewStage* stage = manager.Player()->ViewStageOf(&second);
    ASSERT_NE(stage, nullptr);
    EXPECT_NE(stage->Atom(), 0) << "the view's root sprite in the stage movie";
    EXPECT_NE(manager.Player()->ViewStageOf(&first), stage);
    const auto root = stage->Atom();
    EXPECT_EQ(doc.GetPlayerForView(&second), player);
    EXPECT_EQ(manager.Player()->ViewStageOf(&second), stage);
    EXPECT_EQ(stage->Atom(), root) << "a view asking again keeps its root";

    PageView floating(page);
    floating.floating = true;
    EXPECT_EQ(doc.GetPlayerForView(&floating), nullptr);

    doc.ReleasePlayerForView(&first);
    EXPECT_EQ(manager.Player()->ViewStageOf(&first), nullptr);
    EXPECT_EQ(manager.Player(), player) << "another view still draws with it";
    doc.ReleasePlayerForView(&second);
    EXPECT_EQ(manager.Player(), nullptr) << "the last view gone, the player goes";
}

// A view that records what it knows when it hears the movie is loaded.
class LoadedView : public PageView {
public:
    using PageView::PageView;
    void SetStagePlayer(IStagePlayer* p) override { player = p; }
    void OnStageMovieLoaded() override { playerWhenLoaded.push_back(player); }
    IStagePlayer* player = nullptr;
    std::vector<IStagePlayer*> playerWhenLoaded;
};

TEST_F(LiveStageDocument, AViewHearsTheMovieIsLoadedOnceItKnowsItsPlayer)
{
    GiveLiveStage(doc);
    LoadedView first(page), second(page);
    IStagePlayer* player = doc.GetPlayerForView(&first);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(first.playerWhenLoaded, std::vector<IStagePlayer*>{player}) << "the view the player was made for";
    EXPECT_EQ(doc.GetPlayerForView(&second), player);
    EXPECT_EQ(second.playerWhenLoaded, std::vector<IStagePlayer*>{player}) << "a view joining a loaded movie";
    EXPECT_EQ(first.playerWhenLoaded.size(), 1u);
    doc.ReleasePlayerForView(&first);
    doc.ReleasePlayerForView(&second);
}

} // namespace

namespace {

// Undo and redo hold the refreshes of the player the document's views draw
// with while the step runs and refresh it after, in a document of script
// version 2 too (whose manager gives no player without a view); without a
// player they run alone.
TEST_F(LiveStageDocument, UndoAndRedoHoldAndRefreshThePlayerTheViewsDrawWith)
{
    CSketchDoc steps;
    ASSERT_TRUE(steps.OnNewDocument());
    steps.SetASVersion(2);
    SketchDocStagePlayerManager& manager = GiveLiveStage(steps);
    EXPECT_EQ(steps.GetStagePlayerManager().GetPlayer(false), nullptr);
    EXPECT_EQ(steps.GetStagePlayerManager().CurrentPlayer(), nullptr) << "no player yet";

    CDocumentPage* scene = steps.GetFirstPage();
    ASSERT_TRUE(scene && scene->GetContent());
    PageView view(scene->GetContent());
    IStagePlayer* player = steps.GetPlayerForView(&view);
    ASSERT_TRUE(player);
    EXPECT_EQ(steps.GetStagePlayerManager().CurrentPlayer(), player);
    CStagePlayer* live = manager.Player();
    live->SetActiveView(&view);

    // A step whose undo records whether the player's refreshes are held
    // meanwhile (1), or that there is no player (-1).
    struct HeldProbe : CUndoItem {
        HeldProbe(CStagePlayer** p, std::vector<std::int64_t>* s) : player(p), seen(s) {}
        void Apply() override
        {
            seen->push_back(*player ? ((*player)->RefreshSuspendCount() > 0 ? 1 : 0) : -1);
            if (CUndoTransaction::theUndo)
                CUndoTransaction::theUndo->AddItem(new HeldProbe(player, seen));
        }
        CStagePlayer** player;
        std::vector<std::int64_t>* seen;
    };
    std::vector<std::int64_t> seen;
    scene->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(40));
    CUndoTransaction::theUndo->AddItem(new HeldProbe(&live, &seen));
    scene->EndTransaction();
    const int refreshes = live->RefreshCount();
    steps.Undo();
    EXPECT_EQ(seen, std::vector<std::int64_t>{1}) << "held while the step is undone";
    EXPECT_EQ(live->RefreshSuspendCount(), 0);
    EXPECT_EQ(live->RefreshCount(), refreshes + 1) << "refreshed after";
    steps.Redo();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 1})) << "held while the step is redone";
    EXPECT_EQ(live->RefreshSuspendCount(), 0);
    EXPECT_EQ(live->RefreshCount(), refreshes + 2);

    // The last view released, the player goes.
    steps.ReleasePlayerForView(&view);
    live = nullptr;
    EXPECT_EQ(manager.Player(), nullptr);
    EXPECT_EQ(steps.GetStagePlayerManager().CurrentPlayer(), nullptr);
    steps.Undo();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 1, -1})) << "undone without a player";
}

} // namespace
