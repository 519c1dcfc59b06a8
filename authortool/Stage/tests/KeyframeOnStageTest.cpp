// A motion span's keyframe drawn on the stage core: while the layer is
// current its display object holds a path shape, its last child, that
// carries the path's data word, so a drag of the path puts a display shape
// of the path last in the keyframe's content sprite, gone again when the
// drag ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"

namespace {

// Keeps two things side by side: a page shown on a view stage of a loaded player, and a separate
// symbol document d whose keyframe the tests draw into that stage's level. Tests act through the
// document's objects and then read the core's nodes to see what arrived.
class KeyframeOnTheCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT inside a helper returns from that helper only; the wrapper makes SetUp stop
        // too, so the level is not read through a null stage.
        ASSERT_NO_FATAL_FAILURE(livestagetest::LoadedStagePlayer(player, view, doc, manager));
        ViewStage* stage = nullptr;
        ASSERT_NO_FATAL_FAILURE(livestagetest::PageOnViewStage(*player, view, page, stage));
        level = stage->Levels()[0].sprite;
        viewStage = stage;
    }
    // Runs before the members are destroyed, so the keyframe gives up its display objects while
    // both it and the player still exist.
    void TearDown() override
    {
        if (d.key)
            d.key->ReleaseStagePlayerDisplayObjs(player.get());
    }
    // Gives the core's own node, not a copy: a test may hold the pointer and read later changes
    // through it.
    stagecore::DisplayNode* Node(std::int64_t atom) { return stagecore::Player::Of(player->GetPlayer())->NodeOf(atom); }
    // A clip instance moved over 20 frames.
    void MakeMotion()
    {
        CDocumentPage* symbol = d.AddSymbol(1, {1});
        CPicSymbol* instance = d.Place(symbol);
        MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
        instance->SetMatrix(&at);
        d.key->SetDuration(20);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, selection));
        d.key->Layer()->SetCurrent();
        // Frame 19 is the last of the 20 frames, counted from 0. Moving the instance there by 400,
        // 200 takes it from 2000, 1000 to 2400, 1200, so the start and end of the span differ and
        // there is a path to show.
        d.content->SetCurrentFrame(19);
        MATRIX move{fixed1, 0, 0, fixed1, 400, 200};
        d.Begin();
        instance->Transform(&move);
        d.End();
        d.key->CalcMotionObjectBetween(0, -1);
    }

    // Members are destroyed from the last one up, so the order matters: d goes first, then the
    // page and the player, and only then the document, the view and the manager the player was
    // loaded with.
    PlayerManager manager;
    livestagetest::TestView view;
    livestagetest::TestDocument doc;
    std::unique_ptr<CStagePlayer> player;
    CPicPage page;
    std::int64_t level = 0;
    ViewStage* viewStage = nullptr;
    symboltest::SymbolDocument d;
};

// Goes through four states on the same nodes: path shown, path dragged, drag ended, and path
// hidden because another layer is current.
TEST_F(KeyframeOnTheCore, APathDragOfAKeyframeShowingItsPathAddsOneShapeLastInItsContentSprite)
{
    MakeMotion();
    DrawContext ctx;
    ctx.player = player.get();
    ctx.parentKey = level;
    ctx.flags = kDrawPass | kDrawActiveView;
    StageDisplayObject* key = d.key->stageDraw(&ctx);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->Shape().CheckFlag(0x400000)) << "the keyframe's own shape stays under its children";
    // The result is an atom, and 0 stands for no path shape, as the last part of the test expects.
    const std::int64_t pathShape = d.key->MotionPathShapeOn(key);
    ASSERT_NE(pathShape, 0);
    stagecore::DisplayNode* shape = Node(pathShape);
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->flag1 & 0x400000) << "the data word the core keeps";
    EXPECT_TRUE(shape->hasBounds);
    stagecore::DisplayNode* keyNode = Node(key->Atom());
    ASSERT_NE(keyNode, nullptr);
    ASSERT_FALSE(keyNode->children.empty());
    EXPECT_EQ(keyNode->children.back()->self, pathShape) << "the path over the keyframe's children";

    CMotionPathShape* path = d.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    // Two nodes are watched: the keyframe's own, whose last child is the path shape, and its
    // content sprite, which receives the drag's shape.
    const std::int64_t sprite = key->contentSprite();
    stagecore::DisplayNode* inside = Node(sprite);
    ASSERT_NE(inside, nullptr);
    const size_t before = inside->children.size();
    // Remembered for the last count. If the path shape is among the sprite's children, hiding the
    // path lowers the count by one: 3 children become 2, otherwise they stay 3.
    const bool pathInside = std::any_of(inside->children.begin(), inside->children.end(),
                                        [&](const auto* child) { return child->self == pathShape; });
    MATRIX device{fixed1, 0, 0, fixed1, 0, 0};
    path->SetInDrag(&device, true);
    StageDisplayObject* dragged = path->DragDisplay();
    ASSERT_NE(dragged, nullptr);
    // Fatal on failure, because back() on the next line needs at least one child.
    ASSERT_EQ(inside->children.size(), before + 1);
    EXPECT_EQ(inside->children.back()->self, dragged->Atom());
    EXPECT_TRUE(Node(dragged->Atom())->inDrag) << "the drag's bounds given";

    path->SetInDrag(&device, false);
    EXPECT_EQ(path->DragDisplay(), nullptr);
    EXPECT_EQ(inside->children.size(), before);

    // The path no longer shown: no path shape, so no shape for a drag.
    auto* other = new CPicLayer;
    d.content->AddChild(other, CPicObj::kLast);
    other->Create();
    other->SetCurrent();
    ctx.flags |= 0x40;
    // The same display object must come back, since the nodes looked up earlier are still used
    // below.
    ASSERT_EQ(d.key->stageDraw(&ctx), key);
    EXPECT_EQ(d.key->MotionPathShapeOn(key), 0);
    EXPECT_TRUE(std::none_of(keyNode->children.begin(), keyNode->children.end(),
                             [&](const auto* child) { return child->self == pathShape; }))
        << "the path shape left the keyframe";
    path->SetInDrag(&device, true);
    EXPECT_EQ(path->DragDisplay(), nullptr);
    EXPECT_EQ(inside->children.size(), before - (pathInside ? 1 : 0));
    // Ends the drag even though it showed nothing, so the path is not left in a drag at teardown.
    path->SetInDrag(&device, false);
}

// A drag of an object on the stage: its display object on the core is told
// the drag with the bounds it starts from, then that it makes a copy, then
// its end.
TEST_F(KeyframeOnTheCore, AnObjectsDragReachesItsDisplayObjectOnTheCore)
{
    CPicSymbol* instance = d.Place(d.AddSymbol(1, {1}));
    MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
    instance->SetMatrix(&at);
    DrawContext ctx;
    ctx.player = player.get();
    ctx.parentKey = level;
    ctx.flags = kDrawPass | kDrawActiveView;
    StageDisplayObject* shown = instance->stageDraw(&ctx);
    ASSERT_NE(shown, nullptr);
    stagecore::DisplayNode* node = Node(shown->Atom());
    ASSERT_NE(node, nullptr);

    CPicBounds bounds;
    bounds.m_includeCenters = true;
    instance->GetBounds(&bounds, false, true);
    // An empty rectangle would give zero sizes and make the comparisons of the bounds below say
    // little.
    ASSERT_FALSE(RectIsEmpty(&bounds.m_rect));
    MATRIX device{fixed1, 0, 0, fixed1, 0, 0};
    instance->SetInDrag(&device, true);
    EXPECT_TRUE(node->inDrag);
    EXPECT_FALSE(node->dragCopy);
    // The node holds x, y, width and height in pixels, the rectangle its edges in twips, 20 to a
    // pixel: edges at 2000 and 3000 give 100 and a width of 50.
    EXPECT_DOUBLE_EQ(node->dragBounds[0], bounds.m_rect.xmin / 20.0);
    EXPECT_DOUBLE_EQ(node->dragBounds[1], bounds.m_rect.ymin / 20.0);
    EXPECT_DOUBLE_EQ(node->dragBounds[2], (bounds.m_rect.xmax - bounds.m_rect.xmin) / 20.0);
    EXPECT_DOUBLE_EQ(node->dragBounds[3], (bounds.m_rect.ymax - bounds.m_rect.ymin) / 20.0);
    instance->SetInCopyDrag(true);
    EXPECT_TRUE(node->dragCopy);
    instance->SetInCopyDrag(false);
    EXPECT_FALSE(node->dragCopy);
    // The copy is switched on again so that the drag ends with it still set.
    instance->SetInCopyDrag(true);
    instance->SetInDrag(&device, false);
    EXPECT_FALSE(node->inDrag);
    EXPECT_FALSE(node->dragCopy) << "the copy ends with the drag";
    instance->SetInCopyDrag(true);
    EXPECT_FALSE(node->dragCopy) << "no copy outside a drag";
    // The instance was drawn directly under the level, not through the keyframe that TearDown
    // releases, so it is released here.
    instance->ReleaseStagePlayerDisplayObjs(player.get());
}

// The player takes a view's point into the level the view edits in place,
// as the objects' hit tests on the stage need it.
TEST_F(KeyframeOnTheCore, APointIsTakenIntoTheLevelEditedInPlace)
{
    struct Shown : CPicSymbol {
        Shown() : CPicSymbol(false) {}
        // The display object comes from the player's memory manager; the pointer is cleared before
        // the base destructor runs.
        ~Shown() override { m_activeDisplay = nullptr; }
        void Show(StageDisplayObject* display) { m_activeDisplay = display; }
    };
    // Declared before the instance so that it is destroyed after it and the instance's library
    // link stays valid.
    CDocumentPage symbolPage;
    symbolPage.SetContent(new CPicPage);
    Shown instance;
    instance.SetLibraryPageLink(&symbolPage);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 0};
    instance.SetMatrix(&placed);
    StageDisplayObject* display = player->GetMemoryManager().CreateStageDisplayObject(&instance);
    player->AddChildToParentAt(display->Atom(), level, 0);
    instance.Show(display);
    // Empty handlers, so entering and leaving in-place editing redraws nothing through them.
    viewStage->clearSymbolStage = [](CPicObj*, StageDisplayObject*) {};
    viewStage->redrawSymbolGuts = [](CPicObj*, StageDisplayObject*) {};

    const SPOINT p{1000, 300};
    SPOINT expected = p;
    viewStage->PushInPlaceEditing(&instance);
    viewStage->AdjustPointForInPlaceEditMatrix(expected);
    // Without this, the comparison below would also pass if neither call moved the point.
    EXPECT_NE(expected.x, p.x) << "the level has a matrix of its own";
    const SPOINT adjusted = player->AdjustPointForInPlaceEditMatrix(&view, p);
    EXPECT_EQ(adjusted.x, expected.x);
    EXPECT_EQ(adjusted.y, expected.y);
    livestagetest::TestView other;
    const SPOINT unknown = player->AdjustPointForInPlaceEditMatrix(&other, p);
    EXPECT_EQ(unknown.x, p.x) << "a view without a stage keeps the point";
    // The stage outlives this local instance, so it must leave in-place editing before the
    // instance goes.
    viewStage->PopInPlaceEditing(&instance);
}

} // namespace

// A keyframe drawn again on the core, forced: its shapes stay where they
// are among its children, none taken out and put back (which would have
// the core find again where each of them lies).
TEST_F(KeyframeOnTheCore, AKeyframeDrawnAgainLeavesItsChildrenWhereTheyAre)
{
    auto* first = new CPicShape(false);
    auto* second = new CPicShape(false);
    auto* third = new CPicShape(false);
    for (CPicShape* shape : {first, second, third})
        d.key->AddChild(shape);
    DrawContext ctx;
    ctx.player = player.get();
    ctx.parentKey = level;
    ctx.flags = kDrawPass | kDrawActiveView;
    StageDisplayObject* key = d.key->stageDraw(&ctx);
    ASSERT_NE(key, nullptr);
    stagecore::DisplayNode* node = Node(key->contentSprite());
    ASSERT_NE(node, nullptr);
    std::vector<std::int64_t> order;
    for (CPicShape* shape : {first, second, third}) {
        // Display objects are looked up by parent, here the keyframe's own atom, although the
        // shapes are listed in its content sprite.
        StageDisplayObject* shown = shape->DisplayObjectUnder(key->Atom());
        ASSERT_NE(shown, nullptr);
        order.push_back(shown->Atom());
    }
    auto children = [&] {
        std::vector<std::int64_t> atoms;
        for (const auto* child : node->children)
            atoms.push_back(child->self);
        return atoms;
    };
    ASSERT_EQ(children(), order);
    // Order alone can't show a child taken out and put back: a, b, c without b, then with b again
    // in the middle, is a, b, c once more. The stamp tells the two apart.
    const std::uint64_t stamp = node->childrenStamp;

    // The context went to the first draw by pointer, so its parent and child index are set again
    // before it is reused.
    ctx.parentKey = level;
    ctx.childIndex = 0;
    ctx.flags = kDrawPass | kDrawActiveView | 0x40;
    ASSERT_EQ(d.key->stageDraw(&ctx), key);
    EXPECT_EQ(children(), order);
    EXPECT_EQ(node->childrenStamp, stamp) << "a child was taken out and put back";
}
