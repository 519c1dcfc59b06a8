// A shape object's folded form on the live stage (the count of descendants
// that are not shapes, the refresh of flattened shapes, the marks up the
// tree) and its selection feedback (bounds and primitive handles).
#include <gtest/gtest.h>

#include <vector>

#include "ObjectStore/DrawContext.h"
#include "ObjectStore/StageDisplayObject.h"
#include "TestDocument.h"
#include "TimelineFixture.h"

namespace pic_shape_folded_tests {

// A primitive with two handles.
class TwoHandles : public CPicShape
{
public:
    TwoHandles() : CPicShape(false) {}
    int GetPrimitiveControlPts(SPOINT* points) override
    {
        // The caller supplies the array, and the returned 2 says how many of its leading entries
        // were filled.
        points[0] = SPOINT{0, 0};
        points[1] = SPOINT{400, -100};
        return 2;
    }
};

// While a stage player is set, adding the shape can already record flattened bounds, so tests that
// check those bounds clear the recorder's list after building their tree. The tests never delete
// the returned shape themselves.
CPicShape* NewShape(CPicObj* parent)
{
    auto* shape = new CPicShape(false);
    parent->AddChild(shape);
    return shape;
}

// Gives each test a document with one layer, whose frame 0 is the parent for the shapes, and a
// recording player set as the document's live stage.
class PicShapeFoldedTest : public ::testing::Test
{
protected:
    PicShapeFoldedTest() : frame(t.AddLayer({1})->FindFrame(0)) { t.doc.SetStagePlayer(&player); }
    // Members are destroyed in reverse order, so the player goes before the document. Detaching it
    // here keeps the document from holding a dangling player while its objects are torn down.
    ~PicShapeFoldedTest() override { t.doc.SetStagePlayer(nullptr); }

    // Must stay declared above frame, whose initialiser reads the first layer's frame out of this
    // document.
    TimelineDocument t;
    RecordingStagePlayer player;
    CPicFrame* frame;
};

TEST_F(PicShapeFoldedTest, CountsDescendantsThatAreNotShapesThroughEveryAncestor)
{
    CPicShape* group = NewShape(frame);
    CPicShape* inner = NewShape(group);
    EXPECT_EQ(group->GetNonShapeChildCount(), 0);
    EXPECT_EQ(CPicObj(false).GetNonShapeChildCount(), 1);  // any other object counts one

    auto* instance = new Probe("symbol", nullptr, false);
    inner->AddChild(instance);
    auto* other = new Probe("text", nullptr, false);
    group->AddChild(other);
    EXPECT_EQ(inner->GetNonShapeChildCount(), 1);
    // The symbol counts through inner and the text directly: 1 + 1. The two shapes add nothing of
    // their own.
    EXPECT_EQ(group->GetNonShapeChildCount(), 2);
    EXPECT_EQ(frame->GetNonShapeChildCount(), 2);

    // Moving a whole subtree takes its count along.
    inner->Orphan();
    EXPECT_EQ(group->GetNonShapeChildCount(), 1);
    EXPECT_EQ(frame->GetNonShapeChildCount(), 1);
    // The subtree comes back directly under the frame, past the group: 1 for the text in the group
    // plus 1 for the symbol in inner gives 2.
    frame->AddChild(inner);
    EXPECT_EQ(frame->GetNonShapeChildCount(), 2);
    EXPECT_EQ(inner->GetNonShapeChildCount(), 1);
    EXPECT_EQ(frame->GetFirstEntryInContentSprite(), 0);  // no entry for the shape's own edges
    EXPECT_EQ(instance->GetFirstEntryInContentSprite(), 0);
}

TEST_F(PicShapeFoldedTest, AddingAShapeToAFoldedGroupRefreshesTheFlattenedShapes)
{
    CPicShape* group = NewShape(frame);
    // A made-up stage entry (key 11, handle 1100) gives the refresh one flattened shape to report.
    group->symbolStageShapes[11] = 1100;
    player.m_flattenedBounds.clear();

    CPicShape* drawing = NewShape(group);  // count 0: the group stays folded
    ASSERT_EQ(player.m_flattenedBounds.size(), 2u);
    EXPECT_EQ(player.m_flattenedBounds[0].object, frame);  // ancestors first
    EXPECT_EQ(player.m_flattenedBounds[1].object, group);
    ASSERT_EQ(player.m_externalShapes.size(), 1u);
    EXPECT_EQ(player.m_externalShapes[0].handle, 1100);
    EXPECT_EQ(player.m_externalShapes[0].first, 0u);
    EXPECT_EQ(player.m_externalShapes[0].second, 0u);

    // A symbol instance unfolds the group: nothing is refreshed.
    player.m_flattenedBounds.clear();
    // The symbol goes into the drawing, not the group, yet it raises the group's count from 0 to
    // 1, which is enough to end the folding.
    drawing->AddChild(new Probe("symbol", nullptr, false));
    EXPECT_TRUE(player.m_flattenedBounds.empty());
    EXPECT_EQ(group->GetNonShapeChildCount(), 1);

    // Without a live stage the counts change all the same.
    t.doc.SetStagePlayer(nullptr);
    NewShape(group);
    EXPECT_TRUE(player.m_flattenedBounds.empty());
}

TEST_F(PicShapeFoldedTest, UndoAndRedoKeepTheCounts)
{
    CPicShape* group = NewShape(frame);
    auto* instance = new Probe("symbol", nullptr, false);
    group->AddChild(instance);
    // Group and instance were added before this step begins, so the single Undo brings back the
    // instance alone and leaves the group in place.
    t.Begin();
    instance->Clear();
    t.End();
    EXPECT_EQ(frame->GetNonShapeChildCount(), 0);
    t.scene.Undo();
    EXPECT_EQ(group->GetNonShapeChildCount(), 1);
    EXPECT_EQ(frame->GetNonShapeChildCount(), 1);
    t.scene.Redo();
    EXPECT_EQ(frame->GetNonShapeChildCount(), 0);
}

TEST_F(PicShapeFoldedTest, UpdateFoldedObjectMarksEveryShapeUpToTheLayer)
{
    CPicShape* group = NewShape(frame);
    CPicShape* inner = NewShape(group);
    inner->UpdateFoldedObject(&player);
    // The marks run from the shape itself outward to the frame, the reverse of the ancestors-first
    // order in which the refresh after an AddChild reports its bounds.
    EXPECT_EQ(player.m_markedShapes, (std::vector<CPicObj*>{inner, group, frame}));
    player.m_markedShapes.clear();
    inner->UpdateFoldedObject(nullptr);
    EXPECT_TRUE(player.m_markedShapes.empty());
}

TEST_F(PicShapeFoldedTest, RefreshGivesTheFullBoundsToEveryFoldedShape)
{
    CPicShape* group = NewShape(frame);
    auto* child = new Probe("bounded", nullptr, false);
    // The initialiser order is xmin, xmax, ymin, ymax, so this box spans x 100 to 300 and y -50 to
    // 50.
    child->m_ownRect = SRECT{100, 300, -50, 50};
    group->AddChild(child);
    group->symbolStageShapes = {{1, 10}, {2, 20}};
    player.m_flattenedBounds.clear();
    // Called directly, the refresh covers this group alone: one bounds record and no ancestors,
    // but one external shape for each of the two stage entries, both given the group's full
    // bounds.
    group->RefreshFoldedShape(&player);
    ASSERT_EQ(player.m_flattenedBounds.size(), 1u);
    EXPECT_EQ(player.m_flattenedBounds[0].bounds.xmin, 100);
    EXPECT_EQ(player.m_flattenedBounds[0].bounds.ymax, 50);
    ASSERT_EQ(player.m_externalShapes.size(), 2u);
    EXPECT_EQ(player.m_externalShapes[1].handle, 20);
    EXPECT_EQ(player.m_externalShapes[1].bounds.xmax, 300);
}

TEST_F(PicShapeFoldedTest, SelectionBoundsOfAShapeAndOfAnyOtherObject)
{
    CPicShape* group = NewShape(frame);
    auto* early = new Probe("early", nullptr, false);
    early->m_ownRect = SRECT{0, 100, 0, 100};
    // The frame ranges 0-2 and 5-9 don't overlap, so a query at one frame can match only one of
    // the two children.
    early->m_firstFrame = 0;
    early->m_lastFrame = 2;
    auto* late = new Probe("late", nullptr, false);
    late->m_ownRect = SRECT{500, 600, 0, 100};
    late->m_firstFrame = 5;
    late->m_lastFrame = 9;
    group->AddChild(early);
    group->AddChild(late);
    SPOINT centre{9999, 9999};
    group->SetCenter(&centre);  // transformation points never count

    const struct
    {
        long frame;
        SCOORD xmin, xmax;
    } cases[] = {{-1, 0, 600}, {1, 0, 100}, {7, 500, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        SRECT rect;
        bool found = false;
        SRECT& answer = group->GetSelectionBounds(c.frame, rect, found);
        // The returned reference is the caller's own rectangle, not a separate result.
        EXPECT_EQ(&answer, &rect);
        EXPECT_TRUE(found);
        EXPECT_EQ(rect.xmin, c.xmin);
        EXPECT_EQ(rect.xmax, c.xmax);
    }

    // Any other object: its raw bounds, and nothing found.
    Probe object("object", nullptr, false);
    auto* inside = new Probe("inside", nullptr, false);
    inside->m_ownRect = SRECT{10, 20, 30, 40};
    object.AddChild(inside);
    SRECT rect;
    // Starts as true so that the false checked below must have been written by the call.
    bool found = true;
    object.GetSelectionBounds(-1, rect, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(rect.xmin, 10);
    EXPECT_EQ(rect.ymax, 40);
}

TEST_F(PicShapeFoldedTest, DecoratorsArePrimitiveHandlesInPixels)
{
    DrawContext ctx;
    ctx.player = &player;
    ctx.parentKey = 4406;
    TwoHandles primitive;
    MatrixIdentity(&primitive.matrix);
    // The translation moves the handles (0, 0) and (400, -100) to (200, 400) and (600, 300).
    primitive.matrix.tx = 200;
    primitive.matrix.ty = 400;
    StageDisplayObject* display = primitive.CreateDisplayObject(&ctx);
    ASSERT_NE(display, nullptr);
    SRECT rect{0, 0, 0, 0};
    primitive.DrawSelectionDecorators(display, rect);
    // The circles at the placed points, in pixels (the recorder keeps them
    // in twips).
    const std::vector<SPOINT> circles = player.DisplayOf(display).circles;
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].x, 200);
    EXPECT_EQ(circles[0].y, 400);
    EXPECT_EQ(circles[1].x, 600);
    EXPECT_EQ(circles[1].y, 300);
    // The last call belongs to the second handle. At 20 twips to the pixel, (600, 300) becomes
    // (30, 15).
    EXPECT_EQ(player.Numbers(player.LastCall(display->Atom(), "drawFilledCircle")), (std::vector<double>{30, 15}));

    CPicShape plain(false);
    StageDisplayObject* none = plain.CreateDisplayObject(&ctx);
    ASSERT_NE(none, nullptr);
    plain.DrawSelectionDecorators(none, rect);
    EXPECT_TRUE(player.DisplayOf(none).circles.empty());
    primitive.DrawSelectionDecorators(nullptr, rect);   // no display: nothing
    // Still the two calls from the first drawing, one per handle; the call with a null display
    // added none.
    EXPECT_EQ(player.CallCount(display->Atom(), "drawFilledCircle"), 2);
}

} // namespace pic_shape_folded_tests
