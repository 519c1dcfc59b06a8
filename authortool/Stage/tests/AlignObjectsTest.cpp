// The align operation on drawing objects of one keyframe: the align,
// distribute, match and space passes against the selection and the stage,
// the step each run makes and the align-to-stage toggle.
#include "Stage/AlignObjects.h"

#include <gtest/gtest.h>

#include <vector>

#include "SketchView/tests/SketchViewFixture.h"
#include "Geometry/ShapeSelect.h"
#include "Preferences/KSPreferences.h"

using namespace sketchviewtest;

namespace {

// Builds a filled drawing object from r and appends it as the frame's last child, so children
// stand in the order of the calls. SRECT lists xmin, xmax, ymin, ymax, which is how the brace
// lists in these tests read. The caller gets a plain pointer to look at and does not delete it.
CPicShape* Box(CPicFrame* frame, SRECT r)
{
    auto* object = new CPicShape(false);
    object->SetObjectBits(CPicShape::kDrawingObject);
    AddFilledRect(object, r, 0xff0000ffu);
    ShapeSimplify(&object->shape);
    SRECT changed;
    ShapeCalcUpdate(&object->shape, &changed);
    frame->AddChild(object, CPicObj::kLast);
    return object;
}

SRECT BoundsOf(CPicObj* object)
{
    SRECT r;
    object->GetExtents(&r);
    return r;
}

class AlignObjectsTest : public ::testing::Test {
protected:
    // The align-to-stage setting lives in the profile, outside the fixture, and the toggle test
    // leaves it on. It is cleared both before and after each test, so that no run without a flag
    // depends on the order of the tests.
    void SetUp() override
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
    }
    void TearDown() override { kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0); }
    // Returns the boxes in the order given, which need not be their order on the stage. Select is
    // applied per box as it is made, so the selection grows in that same order.
    std::vector<CPicShape*> Boxes(std::initializer_list<SRECT> rects, bool select = true)
    {
        std::vector<CPicShape*> out;
        for (const SRECT& r : rects) {
            out.push_back(Box(frame, r));
            if (select)
                out.back()->Select(true, true);
        }
        return out;
    }
    // Passes an explicit flag, which decides between selection and stage in place of the stored
    // setting. A null flag would fall back to the setting.
    void Run(unsigned code, bool toStage)
    {
        const signed char flag = toStage ? 1 : 0;
        TarvelOnAlign(&view, code, &flag);
    }

    // The order of these members matters: layer is made from d and frame from layer, and the view,
    // declared last, is destroyed before the document whose page it shows.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
};

// Two boxes make the results easy to work out. Their union is 0..9000, so a centre align puts each
// 1000-unit box at 4500 - 500 = 4000. With only two boxes, distribute and space have nothing
// between the ends to move, yet the run still names its undo step.
TEST_F(AlignObjectsTest, AlignCodesMoveEdgesAndCentresAndUndoAsOneStep)
{
    struct Case {
        const char* name;
        unsigned code;
        SRECT aAfter;
        SRECT bAfter;
        const char* undo;
    };
    // a at 0..1000 square, b at 8000..9000 square.
    const Case cases[] = {
        {"left", 1, {0, 1000, 0, 1000}, {0, 1000, 8000, 9000}, "on Undo Align"},
        {"vertical centres", 2, {0, 1000, 4000, 5000}, {8000, 9000, 4000, 5000}, "on Undo Align"},
        {"right", 3, {8000, 9000, 0, 1000}, {8000, 9000, 8000, 9000}, "on Undo Align"},
        {"top", 4, {0, 1000, 0, 1000}, {8000, 9000, 0, 1000}, "on Undo Align"},
        {"horizontal centres", 5, {4000, 5000, 0, 1000}, {4000, 5000, 8000, 9000}, "on Undo Align"},
        {"bottom", 6, {0, 1000, 8000, 9000}, {8000, 9000, 8000, 9000}, "on Undo Align"},
        {"distribute centres across", 13, {0, 1000, 0, 1000}, {8000, 9000, 8000, 9000}, "on Undo Distribute"},
        {"space across", 19, {0, 1000, 0, 1000}, {8000, 9000, 8000, 9000}, "on Undo Space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document and view for each case, since every case starts from boxes at their
        // first places and reads the text of its own undo step.
        StageDocument doc;
        CPicLayer* l = doc.AddLayer({1});
        CPicFrame* f = l->FindFrame(0);
        l->SetCurrent();
        TestSketchView v;
        v.SetPage(&doc.scene);
        CPicShape* a = Box(f, SRECT{0, 1000, 0, 1000});
        CPicShape* b = Box(f, SRECT{8000, 9000, 8000, 9000});
        a->Select(true, true);
        b->Select(true, true);
        const signed char flag = 0;
        TarvelOnAlign(&v, c.code, &flag);
        const SRECT ra = BoundsOf(a), rb = BoundsOf(b);
        EXPECT_EQ(ra.xmin, c.aAfter.xmin);
        EXPECT_EQ(ra.ymin, c.aAfter.ymin);
        EXPECT_EQ(rb.xmin, c.bAfter.xmin);
        EXPECT_EQ(rb.ymin, c.bAfter.ymin);
        EXPECT_EQ(UndoText(v), c.undo);
        v.HandleEditUndo();
        // In the left case b went from 8000 to 0, so a single undo must bring it all the way back.
        EXPECT_EQ(BoundsOf(b).xmin, 8000);
        EXPECT_EQ(BoundsOf(b).ymin, 8000);
    }
}

TEST_F(AlignObjectsTest, DistributeLeftEdgesSpreadsFromTheFirstToTheLast)
{
    // Lefts 0, 100, 300; widths 50, 50, 100: the step is (400 - 0 - 100) / 2.
    std::vector<CPicShape*> boxes = Boxes({{100, 150, 0, 50}, {0, 50, 0, 50}, {300, 400, 0, 50}});
    Run(12, false);
    // boxes[1] is the leftmost although it was made second, so the ends are found by position and
    // not by order of selection. Only the middle box moves, from 100 to 150, giving lefts 0, 150
    // and 300.
    EXPECT_EQ(BoundsOf(boxes[1]).xmin, 0);
    EXPECT_EQ(BoundsOf(boxes[0]).xmin, 150);
    EXPECT_EQ(BoundsOf(boxes[2]).xmin, 300);
    EXPECT_EQ(UndoText(view), "on Undo Distribute");
}

TEST_F(AlignObjectsTest, MatchWidthKeepsTheCentreOfTheNarrower)
{
    std::vector<CPicShape*> boxes = Boxes({{0, 100, 0, 100}, {1000, 1051, 0, 100}});
    Run(10, false);
    const SRECT r = BoundsOf(boxes[1]);
    // The widths are 100 and 51. The difference of 49 is halved to 24 in whole units, so the
    // narrower box goes from 1000..1051 to 976..1076.
    EXPECT_EQ(r.xmin, 1000 - 24);
    EXPECT_EQ(r.xmax, r.xmin + 100);
    EXPECT_EQ(BoundsOf(boxes[1]).ymax - BoundsOf(boxes[1]).ymin, 100) << "the height stays";
    EXPECT_EQ(UndoText(view), "on Undo Match Size");
}

// The runs build on each other: the box is at 0 after the second run, and the third takes it to
// 5000 on a stage 11000 wide.
TEST_F(AlignObjectsTest, OneObjectAlignsOnlyToTheStageAndDistributeActsAsAlign)
{
    std::vector<CPicShape*> boxes = Boxes({{2000, 3000, 2000, 3000}});
    Run(1, false);
    EXPECT_EQ(BoundsOf(boxes[0]).xmin, 2000) << "one object against itself stays";
    Run(12, true);
    EXPECT_EQ(BoundsOf(boxes[0]).xmin, 0) << "distribute left edges to the stage is align left";
    Run(19, true);
    EXPECT_EQ(BoundsOf(boxes[0]).xmin, (11000 - 1000) / 2) << "space across is centre";
}

TEST_F(AlignObjectsTest, InASymbolTheStageIsTheRegistrationPoint)
{
    // A page number other than 0 makes the page count as a symbol. The stage is then the single
    // point 0, 0, so centring a box 1000 wide gives -500..500, and a point has no width for the
    // match pass to copy.
    d.scene.SetSymbolNumber(7);
    std::vector<CPicShape*> boxes = Boxes({{2000, 3000, 0, 100}, {-5000, -4000, 0, 100}});
    Run(1, true);
    EXPECT_EQ(BoundsOf(boxes[0]).xmin, 0);
    EXPECT_EQ(BoundsOf(boxes[1]).xmin, 0);
    Run(5, true);
    EXPECT_EQ(BoundsOf(boxes[0]).xmin, -500);
    Run(10, true);
    EXPECT_EQ(BoundsOf(boxes[0]).xmax - BoundsOf(boxes[0]).xmin, 1000) << "no size to match";
    d.scene.SetSymbolNumber(0);
}

TEST_F(AlignObjectsTest, TheToggleFlipsTheSettingAndTellsItsListeners)
{
    struct Counter : orrin::messaging::Listener<const kestopro::messaging::AlignToStageMessage&> {
        int heard = 0;
        void ListenToMessage(const kestopro::messaging::AlignToStageMessage&) override { ++heard; }
    } counter;
    // Listening has to start before the first toggle, or that message would not be counted.
    counter.ListenTo(kestopro::messaging::GetAlignToStageMessageBroadcaster());
    TarvelOnAlign(&view, 20, nullptr);
    EXPECT_TRUE(AlignToStagePreference());
    EXPECT_EQ(counter.heard, 1);
    // Without a flag the setting decides: the single box goes to the stage.
    std::vector<CPicShape*> boxes = Boxes({{2000, 3000, 2000, 3000}});
    TarvelOnAlign(&view, 4, nullptr);
    EXPECT_EQ(BoundsOf(boxes[0]).ymin, 0);
    // The setting is on at this point. Negating the flag 0 gives on, while negating the setting
    // would give off, so this call tells the two apart.
    const signed char off = 0;
    TarvelOnAlign(&view, 20, &off);
    EXPECT_TRUE(AlignToStagePreference()) << "the toggle negates the flag it is given";
    TarvelOnAlign(&view, 21, nullptr);
    TarvelOnAlign(nullptr, 1, nullptr);
    // The second toggle sends its message although the setting stays on. Code 21 and the null view
    // add none.
    EXPECT_EQ(counter.heard, 2);
}

}  // namespace

#include "SketchView/tests/MotionPathStage.h"

namespace {

// A selected motion path is one item: aligning it moves the tween.
TEST(AlignObjectsMotion, ASelectedMotionPathMovesTheTween)
{
    MotionPathStage s;
    ASSERT_TRUE(s.created);
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    CPicLayer* other = s.d.AddLayer({20});
    CPicShape* box = Box(other->FindFrame(0), SRECT{-3000, -2000, 0, 1000});
    box->Select(true, true);
    path->Select(true, true);
    SRECT before;
    RectSetEmpty(&before);
    path->GetFrame(&before, 16000);
    ASSERT_FALSE(RectIsEmpty(&before));
    // The box must be the leftmost item; if the path already began at -3000 or further left, it
    // would have no reason to move.
    ASSERT_GT(before.xmin, -3000);
    const signed char flag = 0;
    TarvelOnAlign(&s.view, 1, &flag);
    SRECT after;
    RectSetEmpty(&after);
    // The shape is asked from the key again, so the check reads the path the key holds after the
    // align.
    s.key->GetMotionPathShape()->GetFrame(&after, 16000);
    EXPECT_EQ(after.xmin, -3000) << "the path moved to the left edge";
    EXPECT_EQ(BoundsOf(box).xmin, -3000) << "the leftmost item stays";
    EXPECT_EQ(UndoText(s.view), "on Undo Align");
}

}  // namespace

TEST_F(AlignObjectsTest, LooseDrawingArtIsSplitIntoPiecesThatMove)
{
    // Two separate areas of loose art, selected: each piece moves, and
    // stays loose art: lifted off the drawing, not a drawing object, and
    // back in the keyframe's drawing once the selection merges.
    AddFilledRect(frame, SRECT{2000, 4000, 2000, 3000}, 0xffff0000u);
    AddFilledRect(frame, SRECT{6000, 7000, 5000, 6000}, 0xff00ff00u);
    ShapeSimplify(&frame->shape);
    SRECT changed;
    ShapeCalcUpdate(&frame->shape, &changed);
    // The rectangles were added to the frame's own shape, so the frame has no child objects yet
    // and the selection is of the drawing itself. The children walked below exist only because the
    // align lifted them.
    ShapeSelectAll(&frame->shape, 1);
    Run(1, true);
    std::vector<int32_t> lefts;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        EXPECT_TRUE(child->IsSelected()) << "the pieces stay selected";
        EXPECT_TRUE(child->IsFloater()) << "lifted loose art";
        EXPECT_EQ(child->GetObjectBits() & CPicShape::kDrawingObject, 0) << "not a drawing object";
        lefts.push_back(BoundsOf(child).xmin);
    }
    // Comparing the whole list also checks that there are exactly two pieces, one for each area.
    EXPECT_EQ(lefts, (std::vector<int32_t>{0, 0})) << "against the stage's left edge";
    EXPECT_EQ(UndoText(view), "on Undo Align");
    view.MergeSelection(false, false);
    EXPECT_EQ(frame->GetFirstChild(), nullptr) << "merged back into the drawing";
    SRECT merged;
    frame->GetExtents(&merged);
    EXPECT_EQ(merged.xmin, 0);
    // The areas are 2000 and 1000 wide, so the wider one sets the right edge. Their heights,
    // 2000..3000 and 5000..6000, do not overlap, so they stay apart when merged.
    EXPECT_EQ(merged.xmax, 2000) << "both areas at the left edge";
    // Two undos take back the merge and the align, after which the left edge is again the first
    // area's 2000.
    view.HandleEditUndo();
    view.HandleEditUndo();
    SRECT all;
    frame->GetExtents(&all);
    EXPECT_EQ(all.xmin, 2000);
}

