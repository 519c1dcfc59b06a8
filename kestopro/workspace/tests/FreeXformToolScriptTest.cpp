// The free transform tool driven through the stage node: a corner drag
// scales, just outside a corner rotates, an edge skews, the transformation
// point moves and resets, each as one step that undoes and redoes; the
// option buttons switch the view's transform mode.
#include <gtest/gtest.h>

#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/ToolManager.h"
#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

SRECT FxBoundsOf(CPicObj* o)
{
    CPicBounds b;
    o->GetBounds(&b);
    return b.m_rect;
}

std::string FxRect(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

bool FxEqual(const SRECT& a, const SRECT& b) { return RectEqual(&a, &b); }

// Equal within two twips on every side.
bool FxNear(const SRECT& a, const SRECT& b)
{
    return std::abs(a.xmin - b.xmin) <= 2 && std::abs(a.xmax - b.xmax) <= 2 && std::abs(a.ymin - b.ymin) <= 2 &&
           std::abs(a.ymax - b.ymax) <= 2;
}

class FreeXformScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Run("snap off");
        drawing = new CPicShape(false);
        s.Frame()->AddChild(drawing);
        picshapetest::AddFilledRect(drawing, SRECT{0, 2000, 0, 1000}, 0xffff0000u);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        s.Doc()->FreeTransactions(0);
        s.Run("tool freeXform; click 50,25");
        ASSERT_TRUE(drawing->IsSelected());
        ASSERT_EQ(s.View()->GetMode(), 7);
    }
    CFreeXformTool* Tool() const { return CKestoToolManager::GetInstance()->FreeXform(); }
    TransformObjectsDragGesture* Drag() const
    {
        return dynamic_cast<TransformObjectsDragGesture*>(Tool()->GetDrag());
    }
    std::vector<int> StepsAfterSelection() const
    {
        std::vector<int> steps = s.UndoTypes();
        if (!steps.empty() && steps.front() == 161)
            steps.erase(steps.begin());
        return steps;
    }

    ToolScriptStage s;
    CPicShape* drawing = nullptr;
};

TEST_F(FreeXformScript, CornerDragsScaleAsOneStepThatUndoesRedoesAndIsSaved)
{
    struct Case {
        const char* name;
        const char* script;
        SRECT expected;   // xmin, xmax, ymin, ymax
    };
    const Case cases[] = {
        // From the opposite corner, which stays: factor 1.5.
        {"free", "down 100,50; move 110,55; move 130,65; move 150,75; up 150,75", {0, 3000, 0, 1500}},
        // Alt: about the transformation point (the centre), factor 2.
        {"alt", "down 100,50 alt; move 130,65 alt; move 150,75 alt; up 150,75 alt", {-1000, 3000, -500, 1500}},
        // Shift keeps proportions: the smaller factor, 1.2, on both axes.
        {"shift", "down 100,50 shift; move 120,55 shift; move 3000,1200tw shift; up 3000,1200tw shift",
         {0, 2400, 0, 1200}},
        // Past the fixed point the selection flips.
        {"flip", "down 100,50; move 80,40; move -50,-25; up -50,-25", {-1000, 0, -500, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SRECT before = FxBoundsOf(drawing);
        const size_t stepsBefore = s.UndoTypes().size();
        s.Run(c.script);
        EXPECT_TRUE(FxNear(FxBoundsOf(drawing), c.expected)) << FxRect(FxBoundsOf(drawing));
        std::vector<int> steps = s.UndoTypes();
        ASSERT_EQ(steps.size(), stepsBefore + 1) << s.History();
        EXPECT_EQ(steps.back(), kEditScale);
        const SRECT after = FxBoundsOf(drawing);
        s.Doc()->Undo();
        EXPECT_TRUE(FxEqual(before, FxBoundsOf(drawing))) << FxRect(FxBoundsOf(drawing));
        s.Doc()->Redo();
        EXPECT_TRUE(FxEqual(after, FxBoundsOf(drawing)));
        const ToolScriptStage::Reopened r = s.SaveAndReopen(false);
        EXPECT_EQ(r.read, r.saved);
        s.Doc()->Undo();
        s.View()->UpdateHandles();
    }
}

TEST_F(FreeXformScript, PixelSnappingPutsTheDraggedCornerOnTheGrid)
{
    // At 400 % the pointer lands on 5-twip steps: the corner (2000,1000) to
    // (3015,1505) scales from the opposite one by 1.5075 and 1.505; snapped
    // to the document's pixels, (3020,1500), by 1.51 and 1.5.
    s.Run("zoom 400");
    for (const bool pixels : {false, true}) {
        SCOPED_TRACE(pixels);
        s.Doc()->SetSnapToPixels(pixels ? 1 : 0);
        s.Run("down 2000,1000tw; move 2500,1250tw; move 3013,1507tw; up 3013,1507tw");
        const SRECT expected = pixels ? SRECT{0, 3020, 0, 1500} : SRECT{0, 3015, 0, 1505};
        EXPECT_TRUE(FxNear(FxBoundsOf(drawing), expected)) << FxRect(FxBoundsOf(drawing));
        EXPECT_EQ(s.UndoTypes().back(), kEditScale) << s.History();
        s.Doc()->Undo();
        s.View()->UpdateHandles();
    }
    s.Doc()->SetSnapToPixels(0);
}

TEST_F(FreeXformScript, ADoubleClickOnATweenedObjectBetweenKeyframesMakesAKeyframe)
{
    CPicFrame* key = s.Frame();
    CPicLayer* layer = key->Layer();
    ASSERT_NE(layer, nullptr);
    key->SetDuration(10);
    key->SetKeyMode(int{CPicFrame::kClassicTween} | int{CPicFrame::kAutoKeyframe});
    s.Doc()->FreeTransactions(0);
    s.View()->SetActiveFrame(4);
    ASSERT_EQ(layer->FindFrame(4)->FrameNum(), 0);
    s.Run("dbl 50,25");
    ASSERT_NE(layer->FindFrame(4), nullptr);
    EXPECT_EQ(layer->FindFrame(4)->FrameNum(), 4);
    EXPECT_EQ(key->GetDuration(), 4);
    ASSERT_FALSE(s.UndoTypes().empty());
    EXPECT_EQ(s.UndoTypes().back(), 162) << s.History();
    s.Doc()->Undo();
    EXPECT_EQ(layer->FindFrame(4)->FrameNum(), 0);
}

// A motion tween's target between its keyframes: the handles stand where
// the tween puts it, a corner drag writes a scale keyframe there, and one
// Undo gives the span back as it was before the drag (the state captured
// when the drag started).
TEST_F(FreeXformScript, ACornerDragOnAMotionTweenTargetScalesItWhereItIsAndUndoesTheSpan)
{
    CString name;
    ASSERT_NE(s.View()->DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr), nullptr);
    CPicFrame* key = s.Frame();
    key->SetDuration(10);
    CPicObj* instance = key->GetFirstChild();
    ASSERT_NE(instance, nullptr);
    int last = 0;
    CFrameSelection grown;
    ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, grown));
    ASSERT_TRUE(key->IsMotionObject(true));
    // Moved 2000 twips right at frame 9: five ninths of it at frame 5.
    s.View()->SetActiveFrame(9);
    {
        MATRIX right{fixed1, 0, 0, fixed1, 2000, 0};
        TransactionBlock block(s.View()->GetPage());
        block.BeginTransaction(256, TransactionDescriptor(1));
        instance->Transform(&right);
        block.EndTransaction();
    }
    s.View()->SetActiveFrame(5);
    key = s.Frame();
    instance = key->GetFirstChild();
    instance->Select(true, true);
    s.Doc()->FreeTransactions(0);
    s.View()->UpdateHandles();
    const CString before = key->GetMotionObjectXML();
    MATRIX placedBefore;
    ASSERT_TRUE(instance->GetAnimationXFormMatrix(&placedBefore, 0, true, true));
    EXPECT_NEAR(placedBefore.tx, 1111, 2);

    // The bottom right corner at (2000,1000) under the tween's placement.
    // Twice as far from the opposite corner, which stays, doubles it.
    SPOINT corner{2000, 1000}, middle{1000, 500}, origin{0, 0}, at, centre, fixed;
    MatrixTransformPoint(&placedBefore, &corner, &at);
    MatrixTransformPoint(&placedBefore, &middle, &centre);
    MatrixTransformPoint(&placedBefore, &origin, &fixed);
    const auto tw = [](SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; };
    const SPOINT twice{2 * at.x - fixed.x, 2 * at.y - fixed.y};
    s.Run("down " + tw(at) + "; move " + tw(SPOINT{at.x + 300, at.y + 150}));
    ASSERT_NE(Drag(), nullptr) << tw(at);
    EXPECT_EQ(Drag()->GetType(), kXformScale);
    s.Run("move " + tw(twice) + "; up " + tw(twice));
    EXPECT_EQ(StepsAfterSelection(), std::vector<int>{kEditScale}) << s.History();
    EXPECT_NE(key->GetMotionObjectXML(), before);
    MATRIX placedAfter;
    ASSERT_TRUE(instance->GetAnimationXFormMatrix(&placedAfter, 0, true, true));
    EXPECT_NEAR(placedAfter.a / 65536.0, 2.0 * placedBefore.a / 65536.0, 0.01);
    EXPECT_NEAR(placedAfter.d / 65536.0, 2.0 * placedBefore.d / 65536.0, 0.01);

    s.Doc()->Undo();
    EXPECT_EQ(key->GetMotionObjectXML(), before);
    MATRIX undone;
    ASSERT_TRUE(instance->GetAnimationXFormMatrix(&undone, 0, true, true));
    EXPECT_EQ(undone.a, placedBefore.a);
    EXPECT_EQ(undone.tx, placedBefore.tx);

    // The transformation point moves in the target's own space from where
    // the tween shows it: (1000,500) dragged 200 right lands at (1200,500).
    s.View()->UpdateHandles();
    s.Run("down " + tw(centre) + "; move " + tw(SPOINT{centre.x + 100, centre.y}) + "; move " +
          tw(SPOINT{centre.x + 200, centre.y}) + "; up " + tw(SPOINT{centre.x + 200, centre.y}));
    EXPECT_EQ(StepsAfterSelection(), std::vector<int>{kEditSetTransformPoint}) << s.History();
    SPOINT local{0, 0};
    instance->GetXformCenter(&local);
    EXPECT_NEAR(local.x, 1200, 2);
    EXPECT_NEAR(local.y, 500, 2);
}

TEST_F(FreeXformScript, TheArrowDragsTheTransformHandlesItShows)
{
    s.Run("tool arrow");
    s.View()->SetMode(7);
    s.View()->UpdateHandles();
    ASSERT_TRUE(drawing->IsSelected());
    s.Run("down 100,50; move 120,60; move 150,75; up 150,75");
    EXPECT_TRUE(FxNear(FxBoundsOf(drawing), SRECT{0, 3000, 0, 1500})) << FxRect(FxBoundsOf(drawing));
    EXPECT_EQ(s.UndoTypes().back(), kEditScale) << s.History();
}

TEST_F(FreeXformScript, OutsideACornerRotatesAboutTheTransformationPointInOneOrthonormalStep)
{
    // (2150,1150) lies beyond the hit distance of corner (2000,1000) but
    // within three times it, outside the box.
    s.Run("down 2150,1150tw; move 2100,1300tw; move 1800,1500tw");
    ASSERT_NE(Drag(), nullptr);
    EXPECT_EQ(Drag()->GetType(), kXformRotate);
    auto* rotation = dynamic_cast<SelectionXFormer*>(Drag()->GetTransformer());
    ASSERT_NE(rotation, nullptr);
    const MATRIX m = rotation->StageMatrix();
    EXPECT_EQ(m.b, -m.c);
    const double a = m.a / 65536.0;
    EXPECT_EQ(std::abs(m.b), static_cast<SFIXED>(std::sqrt(1.0 - a * a) * 65536.0));
    // Shift: whole multiples of 45 degrees; a quarter turn here.
    s.Run("move 350,1600tw shift; up 350,1650tw shift");
    EXPECT_TRUE(FxNear(FxBoundsOf(drawing), SRECT{500, 1500, -500, 1500})) << FxRect(FxBoundsOf(drawing));
    EXPECT_EQ(StepsAfterSelection(), std::vector<int>{kEditRotate}) << s.History();
    s.Doc()->Undo();
    EXPECT_TRUE(FxEqual(FxBoundsOf(drawing), SRECT{0, 2000, 0, 1000}));
}

TEST_F(FreeXformScript, ManyRotationUpdatesEqualOneAndACancelLeavesTheDocumentAsItWas)
{
    // Ten updates then the release: the same as one update to the last
    // point (the live steps never compound).
    s.Run("down 2150,1150tw");
    for (int i = 1; i <= 10; ++i)
        s.Run("move " + std::to_string(2150 - 80 * i) + "," + std::to_string(1150 + 40 * i) + "tw");
    s.Run("up 1350,1550tw");
    const SRECT many = FxBoundsOf(drawing);
    EXPECT_EQ(StepsAfterSelection(), std::vector<int>{kEditRotate}) << s.History();
    s.Doc()->Undo();
    s.View()->UpdateHandles();
    s.Run("down 2150,1150tw; move 1350,1550tw; up 1350,1550tw");
    EXPECT_TRUE(FxEqual(many, FxBoundsOf(drawing))) << FxRect(many) << " " << FxRect(FxBoundsOf(drawing));
    s.Doc()->Undo();
    s.View()->UpdateHandles();

    // Cancelled after committed live steps, and before any: no change, no step.
    for (const char* script : {"down 2150,1150tw; move 2000,1400tw; move 1500,1600tw; cancel",
                               "down 100,50; move 150,75; cancel", "down 100,50; cancel"}) {
        SCOPED_TRACE(script);
        const size_t steps = s.UndoTypes().size();
        s.Run(script);
        EXPECT_TRUE(FxEqual(FxBoundsOf(drawing), SRECT{0, 2000, 0, 1000}))
            << FxRect(FxBoundsOf(drawing));
        EXPECT_EQ(s.UndoTypes().size(), steps) << s.History();
    }
}

TEST_F(FreeXformScript, AnEdgeSkewsAndStopsAtTwo)
{
    // On the right edge between its corner and its middle handle.
    s.Run("down 2000,250tw; move 2000,700tw; move 2000,1250tw");
    ASSERT_NE(Drag(), nullptr);
    EXPECT_EQ(Drag()->GetType(), kXformSkewY);
    EXPECT_EQ(Drag()->GetHandle(), 5);
    auto* skew = dynamic_cast<ObjectSkewer*>(Drag()->GetTransformer());
    ASSERT_NE(skew, nullptr);
    EXPECT_EQ(skew->GetB(), 0x10000);
    EXPECT_EQ(skew->GetC(), 0);
    s.Run("move 2000,9000tw; up 2000,9000tw");
    EXPECT_EQ(StepsAfterSelection(), std::vector<int>{kEditSkew}) << s.History();
    // b = 2: the right side moves down 2000 about the centre's x.
    EXPECT_TRUE(FxNear(FxBoundsOf(drawing), SRECT{0, 2000, -2000, 3000})) << FxRect(FxBoundsOf(drawing));
    s.Doc()->Undo();
    EXPECT_TRUE(FxEqual(FxBoundsOf(drawing), SRECT{0, 2000, 0, 1000}));
}

TEST(FreeXformTerms, ScaleFactorsAndSkewTermsRoundFlipAndSaturate)
{
    struct Factor {
        int32_t handle, pivot, pointer, minimum;
        SFIXED expected;
    };
    const Factor factors[] = {
        {2000, 1000, 3000, 80, 0x20000},   // twice the distance
        {2000, 1000, 0, 80, -0x10000},     // past the pivot: a flip
        {2000, 1000, 1000, 80, 5243},      // onto the pivot: the minimum size (80 of 1000)
        {2000, 1000, 1001, 80, 5243},
        {1003, 1000, 9000, 80, 0x10000},   // under 4 twips: unchanged
        {0, 1000, -1000, 80, 0x20000},     // the handle left of the pivot
    };
    for (const Factor& f : factors) {
        SCOPED_TRACE(f.pointer);
        EXPECT_EQ(ObjectScaler::AxisFactor(f.handle, f.pivot, f.pointer, f.minimum), f.expected);
    }
    struct Skew {
        int32_t offset, distance;
        SFIXED expected;
    };
    const Skew skews[] = {
        {1000, 1000, 0x10000}, {-500, 1000, -0x8000}, {5000, 1000, 0x20000},
        {-5000, 1000, -0x20000}, {100, 0, 0x20000},  // zero distance: saturated, then cut
    };
    for (const Skew& k : skews) {
        SCOPED_TRACE(k.offset);
        EXPECT_EQ(ObjectSkewer::Term(k.offset, k.distance), k.expected);
    }
}

TEST_F(FreeXformScript, TheTransformationPointMovesAndCtrlResetsIt)
{
    // The centre (1000,500) dragged to (1400,700).
    s.Run("down 50,25; move 60,30; move 70,35; up 70,35");
    EXPECT_EQ(StepsAfterSelection(), std::vector<int>{kEditSetTransformPoint}) << s.History();
    ASSERT_TRUE(drawing->HasCenter());
    SPOINT local{0, 0};
    drawing->GetXformCenter(&local);
    EXPECT_EQ(local.x, 1400);
    EXPECT_EQ(local.y, 700);
    EXPECT_TRUE(FxEqual(FxBoundsOf(drawing), SRECT{0, 2000, 0, 1000}));
    // A corner drag with alt now scales about the moved point: 1000 / 600
    // on both axes.
    s.Run("down 100,50 alt; move 120,60 alt; up 120,60 alt");
    EXPECT_TRUE(FxNear(FxBoundsOf(drawing), SRECT{-933, 2400, -467, 1200})) << FxRect(FxBoundsOf(drawing));
    s.Doc()->Undo();
    s.View()->UpdateHandles();
    // Ctrl on the point resets it as its own step.
    s.Run("click 70,35 cmd");
    EXPECT_FALSE(drawing->HasCenter());
    EXPECT_EQ(s.UndoTypes().back(), kEditSetTransformPoint) << s.History();
    s.Doc()->Undo();
    EXPECT_TRUE(drawing->HasCenter());
}

TEST_F(FreeXformScript, OptionButtonsToggleTheModesAndTheHitTestFollowsThem)
{
    CFreeXformTool* tool = Tool();
    EXPECT_TRUE(tool->GetToolPropertyEnabled(CFreeXformTool::kPropScale));
    tool->SetToolProperty(CFreeXformTool::kPropScale, 1);
    EXPECT_EQ(s.View()->GetMode(), 2);
    EXPECT_EQ(tool->GetToolProperty(CFreeXformTool::kPropScale), 1);
    // Scale mode: a corner scales proportionally without shift.
    s.Run("down 100,50; move 120,55; move 3000,1200tw; up 3000,1200tw");
    EXPECT_TRUE(FxNear(FxBoundsOf(drawing), SRECT{0, 2400, 0, 1200})) << FxRect(FxBoundsOf(drawing));
    EXPECT_EQ(s.UndoTypes().back(), kEditScale);
    s.Doc()->Undo();
    s.View()->UpdateHandles();
    // Toggled again: back to free transform, the button off.
    tool->SetToolProperty(CFreeXformTool::kPropScale, 1);
    EXPECT_EQ(s.View()->GetMode(), 7);
    EXPECT_EQ(tool->GetToolProperty(CFreeXformTool::kPropScale), 0);
    // Scale mode: just outside a corner starts no rotation.
    tool->SetToolProperty(CFreeXformTool::kPropScale, 1);
    s.Run("down 2150,1150tw; move 1800,1500tw; up 1800,1500tw");
    for (int step : s.UndoTypes())
        EXPECT_NE(step, kEditRotate);
    s.Run("click 50,25");
    tool->SetToolProperty(CFreeXformTool::kPropScale, 1);
    // Rotate and skew mode: a side handle skews.
    tool->SetToolProperty(CFreeXformTool::kPropSkew, 1);
    EXPECT_EQ(s.View()->GetMode(), 1);
    int handle = 5;
    EXPECT_EQ(TransformObjectsDragGesture::CalcTransformType(1, handle), kXformSkewY);
    handle = 2;
    EXPECT_EQ(TransformObjectsDragGesture::CalcTransformType(1, handle), kXformRotate);
    EXPECT_EQ(TransformObjectsDragGesture::CalcTransformType(2, handle), kXformScale);
    handle = 11;
    EXPECT_EQ(TransformObjectsDragGesture::CalcTransformType(7, handle), kXformRotate);
    EXPECT_EQ(handle, 2);
    handle = 20;
    EXPECT_EQ(TransformObjectsDragGesture::CalcTransformType(7, handle), kXformSkewX);
    EXPECT_EQ(handle, 6);
}

} // namespace

namespace {

TEST(FreeXformRawShape, AClickOnDrawnPartsShowsHandlesAndACornerScalesThem)
{
    tooltest::ToolScriptStage s;
    s.Run("snap off");
    picshapetest::AddFilledRect(s.Frame(), SRECT{0, 2000, 0, 1000}, 0xffff0000u);
    s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
    s.Doc()->FreeTransactions(0);
    s.Run("tool freeXform; click 50,25");
    const SRECT handles = s.View()->GetHandleRect();
    EXPECT_EQ(s.View()->GetMode(), 7);
    EXPECT_FALSE(RectIsEmpty(&handles)) << FxRect(handles);
    s.Run("down 100,50; move 120,60; move 150,75; up 150,75");
    EXPECT_EQ(s.UndoTypes().back(), kEditScale) << s.History();
    // The parts were lifted into a floater, which took the scale.
    CPicObj* floater = s.Frame()->GetFirstChild();
    ASSERT_NE(floater, nullptr) << s.Objects();
    EXPECT_TRUE(FxNear(FxBoundsOf(floater), SRECT{0, 3000, 0, 1500})) << FxRect(FxBoundsOf(floater));
}

// Edit > Undo after a scale of a multiple selection gives back the box of
// the selection as it was: its corner scales again from where it was.
TEST_F(FreeXformScript, EditUndoAfterScalingAMultipleSelectionPutsItsBoxBack)
{
    auto* second = new CPicShape(false);
    s.Frame()->AddChild(second);
    picshapetest::AddFilledRect(second, SRECT{3000, 4000, 0, 1000}, 0xff0000ffu);
    second->SetObjectBits(CPicShape::kDrawingObject);
    s.Run("click 175,25 shift");
    ASSERT_TRUE(drawing->IsSelected());
    ASSERT_TRUE(second->IsSelected());
    s.Doc()->FreeTransactions(0);
    auto both = [&] {
        SRECT r = FxBoundsOf(drawing);
        const SRECT other = FxBoundsOf(second);
        RectUnion(&r, &other, &r);
        return r;
    };
    // The bottom right corner half as far again from the top left one.
    const char* scale = "down 4000,1000tw; move 4500,1100tw; move 6000,1500tw; up 6000,1500tw";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        s.Run(scale);
        EXPECT_TRUE(FxNear(both(), SRECT{0, 6000, 0, 1500})) << FxRect(both());
        ASSERT_FALSE(s.UndoTypes().empty());
        EXPECT_EQ(s.UndoTypes().back(), kEditScale) << s.History();
        s.View()->HandleEditUndo();
        EXPECT_TRUE(FxEqual(both(), SRECT{0, 4000, 0, 1000})) << FxRect(both());
    }
}

} // namespace
