// The free transform tool on a live stage, driven through the stage node:
// while a handle drag runs the stage player shows it (the drag's matrix,
// distortion or envelope, one player step per distort or envelope update)
// and the document keeps still; the release leaves the same document and
// the same steps as without a player; a cancel leaves nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/FMatrix.h"
#include "Geometry/Path.h"
#include "Library/LibraryItem.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Renderer/Draw.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

std::string LvRect(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

bool LvNear(const SRECT& a, const SRECT& b, int within)
{
    return std::abs(a.xmin - b.xmin) <= within && std::abs(a.xmax - b.xmax) <= within &&
           std::abs(a.ymin - b.ymin) <= within && std::abs(a.ymax - b.ymax) <= within;
}

// The corners of the box the stage view draws round the selection.
class LvBoxRecorder : public CDraw
{
public:
    void DrawPathPlain(PATH* path, SHAPE_LINE*, SHAPE_FILL*, bool) override
    {
        for (int i = 0; i < path->nPoints; ++i)
            RectUnionPoint(&path->points[i].pt, &box);
        ++sides;
    }
    void DrawHandle(SPOINT*, int, SRGB*) override {}
    using CDraw::DrawHandle;
    SRECT box{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    int sides = 0;
};

class LiveXformScript : public ::testing::Test {
protected:
    // A red square drawn into the keyframe, its fill selected.
    void SetUp() override
    {
        s.Run("snap off");
        picshapetest::AddFilledRect(s.Frame(), SRECT{0, 2000, 0, 2000}, 0xffff0000u);
        s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
        s.Doc()->FreeTransactions(0);
        s.Run("tool freeXform; click 50,50");
        ASSERT_EQ(s.View()->GetMode(), 7);
    }
    SRECT Drawn() const
    {
        CPicBounds b;
        s.Frame()->GetBounds(&b);
        return b.m_rect;
    }
    void UndoBackTo(size_t count)
    {
        while (s.UndoTypes().size() > count)
            s.Doc()->Undo();
        s.View()->SetProxyDistortPoints(nullptr);
        s.View()->SetProxyEnvelopePoints(nullptr);
        s.View()->UpdateHandles();
    }
    void Mode(unsigned property)
    {
        CFreeXformTool* tool = CKestoToolManager::GetInstance()->FreeXform();
        const int mode = property == CFreeXformTool::kPropDistort ? 8 : property ? 9 : 7;
        if (s.View()->GetMode() != mode) {
            if (property)
                tool->SetToolProperty(property, 1);
            else
                s.View()->SetMode(7);
        }
        ASSERT_EQ(s.View()->GetMode(), mode);
        s.View()->UpdateHandles();
    }
    void Attach(RecordingStagePlayer* player) { s.View()->SetStagePlayer(player); }

    ToolScriptStage s;
};

struct LvCase {
    const char* name;
    unsigned property;    // the option button, or 0 for free transform
    const char* drag;     // the press and the moves
    const char* release;
    // What the player was told while the drag ran.
    std::vector<int> kinds;   // the transform drag kinds, in order
    bool moveDrag;            // a rotation: the player's move drag
    int matrixUpdates;
    int distortUpdates;
    int envelopeUpdates;
};

TEST_F(LiveXformScript, APlayerShowsEachDragAndTheReleaseEditsAsWithoutOne)
{
    const LvCase cases[] = {
        {"scale", 0, "down 100,100; move 110,110; move 120,120", "up 120,120", {1}, false, 2, 0, 0},
        {"rotate", 0, "down 2150,2150tw; move 2100,2300tw; move 1800,2500tw", "up 1800,2500tw", {}, true, 2, 0, 0},
        {"skew", 0, "down 2000,500tw; move 2000,900tw; move 2000,1300tw", "up 2000,1300tw", {1}, false, 2, 0, 0},
        {"ctrl distorts", 0, "down 100,0; move 110,0 cmd; move 120,0 cmd", "up 120,0 cmd", {1, 2}, false, 0, 2, 0},
        {"ctrl released", 0, "down 100,0; move 110,0 cmd; move 120,10", "up 120,10", {1, 2, 1}, false, 1, 1, 0},
        {"distort", CFreeXformTool::kPropDistort, "down 100,0; move 110,0; move 120,0", "up 120,0", {2}, false, 0,
         2, 0},
        {"envelope", CFreeXformTool::kPropEnvelope, "down 50,0; move 50,-10; move 50,-15", "up 50,-15", {4}, false,
         0, 0, 2},
    };
    for (const LvCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRECT start = Drawn();
        const size_t stepsBefore = s.UndoTypes().size();

        // Without a player.
        Mode(c.property);
        s.Run(std::string(c.drag) + "; " + c.release);
        const SRECT plain = Drawn();
        const std::string plainShapes = s.Shapes();
        const std::vector<int> plainSteps = s.UndoTypes();
        ASSERT_GT(plainSteps.size(), stepsBefore) << s.History();
        UndoBackTo(stepsBefore);
        ASSERT_TRUE(LvNear(Drawn(), start, 0)) << LvRect(Drawn());

        // With one: the drag is the player's, the release the document's.
        RecordingStagePlayer live;
        Attach(&live);
        Mode(c.property);
        s.Run(c.drag);
        const SRECT during = Drawn();
        EXPECT_EQ(live.m_transformDragKinds, c.kinds);
        EXPECT_EQ(live.IsInDrag(), c.moveDrag);
        EXPECT_EQ(live.m_dragMatrixUpdates, c.matrixUpdates);
        EXPECT_EQ(live.m_distortUpdates, c.distortUpdates);
        EXPECT_EQ(live.m_envelopeUpdates, c.envelopeUpdates);
        EXPECT_EQ(live.m_qxpPlaySteps, c.distortUpdates + c.envelopeUpdates);
        EXPECT_EQ(CKestoToolManager::GetInstance()->FreeXform()->DragInProgressSuppressesPI(s.View()),
                  c.envelopeUpdates > 0);
        if (c.matrixUpdates > 0) {
            // The proxy outline under the shown matrix is where the release
            // puts the drawing.
            SRECT shown;
            MatrixTransformRect(&live.m_dragMatrix, &live.m_proxyBounds, &shown);
            EXPECT_TRUE(LvNear(shown, plain, 3)) << LvRect(shown) << " " << LvRect(plain);
            // The handles' box follows the drag there.
            LvBoxRecorder box;
            s.View()->DrawHandles(&box);
            EXPECT_EQ(box.sides, 4);
            EXPECT_TRUE(LvNear(box.box, plain, 3)) << LvRect(box.box) << " " << LvRect(plain);
        }
        if (c.distortUpdates > 0 && c.matrixUpdates == 0) {
            // The top right corner, 20 pixels right.
            const SPOINT corner{2000, 0};
            SPOINT moved;
            FMatrixTransformPoint(&live.m_distortion, &corner, &moved);
            EXPECT_NEAR(moved.x, 2400, 3);
            EXPECT_NEAR(moved.y, 0, 3);
        }
        s.Run(c.release);
        EXPECT_EQ(live.m_transformDragKind, 0);
        EXPECT_FALSE(live.IsInDrag());
        EXPECT_TRUE(LvNear(Drawn(), plain, 0)) << LvRect(Drawn()) << " " << LvRect(plain);
        EXPECT_EQ(s.Shapes(), plainShapes);
        EXPECT_EQ(s.UndoTypes(), plainSteps) << s.History();
        UndoBackTo(stepsBefore);
        EXPECT_TRUE(LvNear(Drawn(), start, 0)) << LvRect(Drawn());
        // The drawing kept still while the player showed the drag (the
        // first handle drag only lifted the fill into a floater); an
        // envelope drag holds the drawing's edges in its own edge trees
        // until it bends them at the release.
        if (c.envelopeUpdates == 0) {
            EXPECT_TRUE(LvNear(during, start, 0)) << LvRect(during);
        }

        // A cancel: nothing changes, no step, the player out of the drag.
        Mode(c.property);
        s.Run(std::string(c.drag) + "; cancel");
        EXPECT_EQ(live.m_transformDragKind, 0);
        EXPECT_FALSE(live.IsInDrag());
        const std::vector<int> afterCancel = s.UndoTypes();
        for (size_t i = stepsBefore; i < afterCancel.size(); ++i)
            for (int edit : {kEditRotate, kEditSkew, kEditScale, kEditDistort, kEditEnvelope})
                EXPECT_NE(afterCancel[i], edit) << s.History();
        EXPECT_TRUE(LvNear(Drawn(), start, 0)) << LvRect(Drawn());
        UndoBackTo(stepsBefore);
        EXPECT_TRUE(LvNear(Drawn(), start, 0)) << LvRect(Drawn());
        Attach(nullptr);
        Mode(0);
    }
}

} // namespace

namespace {

// A clip with a 3D placement: the handles stand on the selection proxy;
// a rotation turns it about the transformation point through the pure
// rotation (the live stage shows its placement at the start, then that
// turn) and the release turns it as it does without a player.
class LiveXform3DScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.Run("snap off");
        auto* drawing = new CPicShape(false);
        s.Frame()->AddChild(drawing);
        picshapetest::AddFilledRect(drawing, SRECT{0, 2000, 0, 1000}, 0xffff0000u);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        drawing->Select(true, true);
        CString name;
        ASSERT_NE(s.View()->DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr), nullptr);
        clip = s.Frame()->GetFirstChild();
        ASSERT_NE(clip, nullptr);
        Matrix3D lifted;
        // Depth only: the flat clip stays where it was on the stage.
        lifted.scale(1, 1, 2);
        clip->SetMatrix3D(lifted, false);
        ASSERT_TRUE(clip->Has3DInside(true, false));
        s.Doc()->FreeTransactions(0);
        s.Run("tool freeXform; click 50,25");
        ASSERT_TRUE(clip->IsSelected());
        s.View()->RebuildSelProxy();
        s.View()->UpdateHandles();
    }
    SRECT Bounds() const
    {
        CPicBounds b;
        clip->GetBounds(&b);
        return b.m_rect;
    }
    ToolScriptStage s;
    CPicObj* clip = nullptr;
};

TEST_F(LiveXform3DScript, ARotationTurnsThe3DClipAboutItsPointWithAndWithoutAPlayer)
{
    // The box the handles stand on, and just outside its bottom right
    // corner a rotation zone; the pointer then turns a quarter about the
    // transformation point (the middle).
    SRECT box;
    MATRIX m;
    SPOINT centre;
    CPicObj* single = nullptr;
    ASSERT_TRUE(TransformHandleFrame(s.View(), box, m, centre, single));
    EXPECT_EQ(single, nullptr);
    const SPOINT mid{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
    const SPOINT press{box.xmax + 150, box.ymax + 150};
    const SPOINT turned{mid.x - (press.y - mid.y), mid.y + (press.x - mid.x)};
    auto tw = [](SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; };
    const std::string drag = "down " + tw(press) + "; move " + tw(SPOINT{press.x - 50, press.y + 150}) + "; move " +
                             tw(turned) + " shift";
    const std::string release = "up " + tw(turned) + " shift";
    const SRECT start = Bounds();
    s.Run(drag + "; " + release);
    ASSERT_FALSE(s.UndoTypes().empty()) << s.History();
    EXPECT_EQ(s.UndoTypes().back(), kEditRotate) << s.History();
    const SRECT plain = Bounds();
    // A quarter turn of its flat placement about the middle of the box.
    MATRIX flat;
    clip->GetMatrix(&flat);
    EXPECT_EQ(flat.a, 0);
    EXPECT_EQ(std::abs(flat.b), fixed1);
    EXPECT_EQ(flat.c, -flat.b);
    SPOINT kept;
    MatrixTransformPoint(&flat, &mid, &kept);
    EXPECT_NEAR(kept.x, mid.x, 2);
    EXPECT_NEAR(kept.y, mid.y, 2);
    s.Doc()->Undo();
    EXPECT_TRUE(LvNear(Bounds(), start, 0)) << LvRect(Bounds());
    s.View()->RebuildSelProxy();
    s.View()->UpdateHandles();

    RecordingStagePlayer live;
    s.View()->SetStagePlayer(&live);
    struct Unset {
        TarvelSketchView* view;
        ~Unset() { view->SetStagePlayer(nullptr); }
    } unset{s.View()};
    Matrix3D saved;
    clip->GetMatrix3D(&saved);
    s.Run(drag);
    EXPECT_TRUE(live.IsInDrag());
    EXPECT_TRUE(LvNear(Bounds(), start, 0)) << LvRect(Bounds());
    EXPECT_EQ(live.m_transform3DUpdates, 2);
    ASSERT_EQ(live.m_transforms3D.count(clip), 1u);
    // The placement at the start (depth only), then the quarter turn.
    const Matrix3D& shown = live.m_transforms3D[clip];
    EXPECT_NEAR(shown.m[0], 0, 1e-3);
    EXPECT_NEAR(std::fabs(shown.m[1]), 1, 1e-3);
    EXPECT_NEAR(std::fabs(shown.m[4]), 1, 1e-3);
    EXPECT_NEAR(shown.m[10], 2, 1e-3);
    s.Run(release);
    EXPECT_FALSE(live.IsInDrag());
    EXPECT_EQ(s.UndoTypes().back(), kEditRotate) << s.History();
    EXPECT_TRUE(LvNear(Bounds(), plain, 0)) << LvRect(Bounds()) << " " << LvRect(plain);
    Matrix3D after;
    clip->GetMatrix3D(&after);
    EXPECT_TRUE(after.nearEqual(saved));
}

} // namespace

namespace {

// The placements a drag saves at its start come back as they were, in the
// order of the objects; none of these is on a tween.
TEST_F(LiveXform3DScript, SavedPlacementsComeBackInOrder)
{
    auto* second = new CPicShape(false);
    s.Frame()->AddChild(second);
    Matrix3D tilted;
    tilted.rotateAxis(0, 0.5f);
    Matrix3D before;
    clip->GetMatrix3D(&before);
    std::vector<Matrix3D> saved, tweens;
    const std::vector<CPicObj*> objects{clip, second};
    EXPECT_EQ(SaveOriginalMatrix3D(objects, saved, tweens), 0);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(tweens.empty());
    EXPECT_TRUE(saved[0].nearEqual(before));
    clip->SetMatrix3D(tilted, false);
    RestoreOriginalMatrix3D(objects, saved);
    Matrix3D after;
    clip->GetMatrix3D(&after);
    EXPECT_TRUE(after.nearEqual(before));
    EXPECT_EQ(SaveOriginalMatrix3D({}, saved, tweens), 0);
    EXPECT_TRUE(saved.empty());
}

} // namespace

namespace {

// The transformation point of a motion tween's target moved at a later
// frame of the span: the motion path follows, so that the point stays
// where it was dropped at that frame, and the live stage is refreshed.
TEST(LiveXformMotionTween, APointMovedLaterInTheSpanStaysWhereItWasDropped)
{
    ToolScriptStage s;
    s.Run("snap off");
    auto* drawing = new CPicShape(false);
    s.Frame()->AddChild(drawing);
    picshapetest::AddFilledRect(drawing, SRECT{0, 2000, 0, 1000}, 0xffff0000u);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    drawing->Select(true, true);
    CString name;
    ASSERT_NE(s.View()->DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr), nullptr);
    CPicFrame* key = s.Frame();
    key->SetDuration(10);
    int last = 0;
    CFrameSelection grown;
    ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, grown));
    s.View()->SetActiveFrame(9);
    {
        CPicObj* target = key->GetFirstChild();
        MATRIX right{fixed1, 0, 0, fixed1, 2000, 0};
        TransactionBlock block(s.View()->GetPage());
        block.BeginTransaction(256, TransactionDescriptor(1));
        target->Transform(&right);
        block.EndTransaction();
    }
    RecordingStagePlayer live;
    s.View()->SetStagePlayer(&live);
    struct Unset {
        TarvelSketchView* view;
        ~Unset() { view->SetStagePlayer(nullptr); }
    } unset{s.View()};
    auto tw = [](SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; };
    for (int frame : {0, 5}) {
        SCOPED_TRACE(frame);
        s.View()->SetActiveFrame(frame);
        key = s.Frame();
        CPicObj* target = key->GetFirstChild();
        s.Run("tool freeXform");
        target->Select(true, true);
        s.Doc()->FreeTransactions(0);
        s.View()->UpdateHandles();
        MATRIX placed;
        ASSERT_TRUE(target->GetAnimationXFormMatrix(&placed, 0, true, true));
        SPOINT local{0, 0}, at;
        target->GetXformCenter(&local);
        MatrixTransformPoint(&placed, &local, &at);
        const SPOINT drop{at.x + 300, at.y + 100};
        const int refreshes = live.m_forcedRefreshes;
        s.Run("down " + tw(at) + "; move " + tw(SPOINT{at.x + 100, at.y}) + "; move " + tw(drop) + "; up " + tw(drop));
        ASSERT_FALSE(s.UndoTypes().empty());
        EXPECT_EQ(s.UndoTypes().back(), kEditSetTransformPoint) << s.History();
        EXPECT_GT(live.m_forcedRefreshes, refreshes);
        ASSERT_TRUE(target->GetAnimationXFormMatrix(&placed, 0, true, true));
        target->GetXformCenter(&local);
        MatrixTransformPoint(&placed, &local, &at);
        EXPECT_NEAR(at.x, drop.x, 3);
        EXPECT_NEAR(at.y, drop.y, 3);
    }
}

} // namespace

namespace {

// A script-class object (a component instance the player runs).
class LvScriptObject : public CPicSymbol
{
public:
    LvScriptObject() : CPicSymbol(false) {}
    bool IsPicASObj() const override { return true; }
};

// A double click on a tweened object between keyframes makes a keyframe
// there; the frame's script-class objects are rebuilt on the live stage
// first, those of its other objects are not asked for.
TEST(LiveXformDoubleClick, ANewKeyframeRebuildsTheFramesScriptObjects)
{
    ToolScriptStage s;
    s.Run("snap off");
    auto* drawing = new CPicShape(false);
    s.Frame()->AddChild(drawing);
    picshapetest::AddFilledRect(drawing, SRECT{0, 2000, 0, 1000}, 0xffff0000u);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    auto* script = new LvScriptObject;
    s.Frame()->AddChild(script, CPicObj::kLast);
    CPicFrame* key = s.Frame();
    CPicLayer* layer = key->Layer();
    ASSERT_NE(layer, nullptr);
    key->SetDuration(10);
    key->SetKeyMode(int{CPicFrame::kClassicTween} | int{CPicFrame::kAutoKeyframe});
    s.Doc()->FreeTransactions(0);
    RecordingStagePlayerManager& stage = RecordStage(*s.Doc());
    stage.m_scriptObjectRefreshes.clear();
    s.Run("tool freeXform");
    s.View()->SetActiveFrame(4);
    s.Run("dbl 50,25");
    ASSERT_NE(layer->FindFrame(4), nullptr);
    EXPECT_EQ(layer->FindFrame(4)->FrameNum(), 4);
    ASSERT_EQ(stage.m_scriptObjectRefreshes.size(), 1u);
    EXPECT_EQ(stage.m_scriptObjectRefreshes[0], std::vector<CPicObj*>{script});
    ASSERT_FALSE(s.UndoTypes().empty());
    EXPECT_EQ(s.UndoTypes().back(), 162) << s.History();
}

} // namespace

namespace {

// A rotation of a 3D motion tween's target turns about the target's 3D
// centre where the stage shows it (projected by the live stage, straight
// on without one), not about the transformation point.
TEST(LiveXformMotionTween, A3DTweensTargetTurnsAboutItsCentreOnTheStage)
{
    ToolScriptStage s;
    s.Doc()->SetASVersionCache(3);
    auto* clip = new CPicSymbol(false);
    s.Frame()->AddChild(clip);
    clip->SetBehavior(2);
    s.Frame()->SetDuration(10);
    int last = 0;
    CFrameSelection selection;
    ASSERT_TRUE(s.Frame()->CreateNewMotionObject(nullptr, last, selection));
    s.Frame()->ConvertMotionObject2Dto3D(false);
    Matrix3D placement;
    placement.move(300, 0, 500);
    clip->SetMatrix3D(placement, false);
    ASSERT_TRUE(clip->BelongsTo3DMotionObject());
    clip->Select(true, true);
    SPOINT3D centre3D{0, 0, 0};
    ASSERT_TRUE(clip->Get3DCenterPointForMotionTarget(centre3D, 0, true));

    RecordingStagePlayer live;
    live.m_projection = [](float x, float y, float) { return SPOINT{SCOORD(x) + 1000, SCOORD(y)}; };
    for (bool withPlayer : {false, true}) {
        SCOPED_TRACE(withPlayer ? "live stage" : "no player");
        s.View()->SetStagePlayer(withPlayer ? &live : nullptr);
        const SPOINT expected{centre3D.x + (withPlayer ? 1000 : 0), centre3D.y};
        // About the transformation point (0,0) the press and the pointer
        // would make a quarter turn.
        ObjectTransformer turn(s.View(), SPOINT{0, 0}, SPOINT{0, 0}, SPOINT{4000, 0}, SPOINT{4000, 0}, kXformRotate, 2);
        turn.DragUpdate(SPOINT{0, 4000}, false, false, false);
        const MATRIX m = turn.StageMatrix();
        SPOINT kept;
        MatrixTransformPoint(&m, &expected, &kept);
        EXPECT_NEAR(kept.x, expected.x, 2);
        EXPECT_NEAR(kept.y, expected.y, 2);
        turn.DragAborted(true);
    }
    s.View()->SetStagePlayer(nullptr);
}

} // namespace

namespace {

// Two objects selected: the handles stand on the selection proxy; the
// player gets each object's own placement followed by the drag, and its
// children's update, and the release scales both as without a player.
TEST(LiveXformSelection, EachObjectOfASelectionIsShownUnderTheDrag)
{
    ToolScriptStage s;
    s.Run("snap off");
    std::vector<CPicShape*> objects;
    for (SRECT r : {SRECT{0, 1000, 0, 1000}, SRECT{2000, 3000, 0, 1000}}) {
        auto* drawing = new CPicShape(false);
        s.Frame()->AddChild(drawing);
        picshapetest::AddFilledRect(drawing, r, 0xffff0000u);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        objects.push_back(drawing);
    }
    s.Doc()->FreeTransactions(0);
    s.Run("tool freeXform; click 25,25; click 125,25 shift");
    ASSERT_TRUE(objects[0]->IsSelected() && objects[1]->IsSelected());
    auto bounds = [&](CPicObj* o) {
        CPicBounds b;
        o->GetBounds(&b);
        return b.m_rect;
    };
    // The bottom right corner of the box (3000,1000) to (3600,1300), about
    // the middle (1500,500): 1.4 by 1.6.
    const std::string drag = "down 3000,1000tw; move 3100,1050tw; move 3600,1300tw";
    const std::string release = "up 3600,1300tw";
    s.Run(drag + "; " + release);
    const SRECT plain[2] = {bounds(objects[0]), bounds(objects[1])};
    ASSERT_FALSE(s.UndoTypes().empty());
    EXPECT_EQ(s.UndoTypes().back(), kEditScale) << s.History();
    s.View()->HandleEditUndo();
    s.View()->UpdateHandles();

    RecordingStagePlayer live;
    s.View()->SetStagePlayer(&live);
    struct Unset {
        TarvelSketchView* view;
        ~Unset() { view->SetStagePlayer(nullptr); }
    } unset{s.View()};
    s.Run(drag);
    EXPECT_EQ(live.m_transformDragKinds, std::vector<int>{1});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(live.m_transforms.count(objects[i]), 1u);
        CPicBounds raw;
        objects[i]->GetRawBounds(&raw);
        SRECT shown;
        MatrixTransformRect(&live.m_transforms[objects[i]], &raw.m_rect, &shown);
        EXPECT_TRUE(LvNear(shown, plain[i], 3)) << LvRect(shown) << " " << LvRect(plain[i]);
    }
    EXPECT_EQ(live.m_childTransforms.size(), 4u);
    s.Run(release);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(LvNear(bounds(objects[i]), plain[i], 0)) << LvRect(bounds(objects[i]));
    EXPECT_EQ(s.UndoTypes().back(), kEditScale) << s.History();
}

} // namespace
