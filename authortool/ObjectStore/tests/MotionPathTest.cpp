// The path of a motion tween span: the path shape built from the motion and
// kept in step with it, its drawing and frame markers, the keyframe groups
// and roving keyframes, and edits of the shape carried back into the motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/CurveFitShape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"

namespace {

using KestoMotion::Kesto2DPathPoint;
using symboltest::SymbolDocument;

// A span whose keyframe holds one instance of a one-box symbol at
// (2000, 1000) twips.
struct PathScene {
    // Sets the span's length before the motion is created, and makes the keyframe's layer current
    // at the end, since DrawMotionPath draws nothing for another layer unless paths are always
    // shown. The result of CreateNewMotionObject is kept in `created` because gtest's ASSERT
    // macros cannot be used in a constructor.
    explicit PathScene(int duration = 20)
    {
        symbol = d.AddSymbol(1, {1});
        instance = d.Place(symbol);
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 1000};
        instance->SetMatrix(&m);
        d.key->SetDuration(duration);
        int last = 0;
        CFrameSelection selection;
        created = d.key->CreateNewMotionObject(nullptr, last, selection);
        d.key->Layer()->SetCurrent();
    }
    // Moves the instance by (dx, dy) twips with the playhead at `frame`,
    // which writes a position keyframe there.
    void MoveAt(int frame, SCOORD dx, SCOORD dy)
    {
        // The move is added to where the motion has the instance at that frame, not to its start.
        // After MoveAt(19, 400, 200), a further MoveAt(19, 100, 0) puts the last point at 500
        // twips, which is 25 pixels.
        d.content->SetCurrentFrame(frame);
        MATRIX move{fixed1, 0, 0, fixed1, dx, dy};
        d.Begin();
        instance->Transform(&move);
        d.End();
        // Recalculates the span's frame records after the edit; tests that read markers or the
        // path shape right after MoveAt count on this.
        d.key->CalcMotionObjectBetween(0, -1);
    }
    KestoMotion::CKestoAnimationCore* Motion() { return d.key->GetAnimationCore(); }
    // Reads the points from the motion itself, not from the path shape, so that the two can be
    // compared. Anchors come in path order, in pixels relative to the target's start: a move by
    // 400 twips reads as 20.
    std::vector<Kesto2DPathPoint> MotionPoints()
    {
        std::vector<Kesto2DPathPoint> out;
        for (unsigned i = 0; i < Motion()->GetTotalPathBezierPoints(); ++i) {
            Kesto2DPathPoint p;
            Motion()->Get2DBezierPointData(i, p.prevX, p.prevY, p.anchorX, p.anchorY, p.nextX, p.nextY);
            out.push_back(p);
        }
        return out;
    }
    // In twips on the stage. It follows the instance's own matrix and not the playhead, so it
    // still gives the start of the path after MoveAt has left the playhead at a later frame.
    SPOINT Centre()
    {
        SPOINT c{0, 0};
        instance->GetCenter(&c);
        return c;
    }
    // Redraws the path shape as a curve tool leaves it: straight cubics
    // through the anchors (pixels relative to the target's centre), the
    // first curve holding the path's start.
    void ReshapePathThrough(const std::vector<std::pair<double, double>>& anchors)
    {
        CMotionPathShape* path = d.key->GetMotionPathShape();
        // On failure this returns from the helper alone; the calling test runs on with the path as
        // it was.
        ASSERT_NE(path, nullptr);
        const SPOINT c = Centre();
        // Only the geometry is thrown away. The CMotionPathShape object stays the same, so
        // pointers to it that a test already holds remain good, while pointers into its old shape
        // do not.
        ShapeFree(&path->shape);
        ShapeInit(&path->shape, nullptr);
        path->ConnectShape();
        // The edges are gathered in a shape of their own and merged into the path at the end,
        // while the curves are entered in the path's own curve list as they are added.
        SHAPE temporary;
        ShapeInit(&temporary, nullptr);
        path->shape.flags |= 0x24;
        temporary.flags |= 0x24;
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 1;
        const uint16_t style = ShapeFindLine(&temporary, &line);
        // Written as k + 1 < size() so that an empty list gives no turn at all; size() - 1 would
        // wrap round to a huge number. Three anchors give two curves.
        for (size_t k = 0; k + 1 < anchors.size(); ++k) {
            // Pixels become twips at 20 to the pixel, added to the centre; an anchor at (0, 15)
            // lands 300 twips below it. The cast drops any fraction of a twip.
            const SPOINT a{c.x + static_cast<SCOORD>(anchors[k].first * 20),
                           c.y + static_cast<SCOORD>(anchors[k].second * 20)};
            const SPOINT b{c.x + static_cast<SCOORD>(anchors[k + 1].first * 20),
                           c.y + static_cast<SCOORD>(anchors[k + 1].second * 20)};
            // Both control points lie on the ends of the curve, which makes the cubic a straight
            // line with its handles on its anchors.
            const SPOINT pts[4] = {a, a, b, b};
            AddCubicPathToShape(&temporary, &path->shape, style, 0, 0, pts, 0);
            // A stroke has no direction of its own, so the first curve is marked as holding the
            // start at its anchor 0. This has to follow the call that adds the curve, since it is
            // reached as the list's current one.
            if (k == 0)
                path->shape.bezierList->GetCurrentBezierCurve()->startsAtAnchor0 = 1;
        }
        ShapeMerge(&temporary, &path->shape, 1);
        ShapeFree(&temporary);
        // The flag is set before the list is revalidated against the merged edges, so that it
        // already holds during that pass.
        path->shape.bezierList->listFlags |= CBezierCurveList::listKeepUnmatched;
        path->shape.bezierList->InvalidateCurveList(0);
        path->shape.bezierList->RevalidateCurveList(0, &path->shape, 0);
    }
    // The anchors without their handles, which is the form ExpectAnchors compares and
    // ReshapePathThrough accepts; the result of one can be handed to the other.
    std::vector<std::pair<double, double>> Anchors()
    {
        std::vector<std::pair<double, double>> out;
        for (const Kesto2DPathPoint& p : MotionPoints())
            out.emplace_back(p.anchorX, p.anchorY);
        return out;
    }

    // The page and the instance below are plain pointers into this document and are good only as
    // long as it lives.
    SymbolDocument d;
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
    bool created = false;
};

// Order matters, and each coordinate may be off by 0.1 pixel, which is 2 twips. Lists of different
// length end the comparison before any element is read.
void ExpectAnchors(const std::vector<std::pair<double, double>>& actual,
    const std::vector<std::pair<double, double>>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].first, expected[i].first, 0.1);
        EXPECT_NEAR(actual[i].second, expected[i].second, 0.1);
    }
}

// Records the handles drawn and the shapes' stroke alpha.
class MotionPathRecordingDraw : public CDraw
{
public:
    // The point is copied, as the pointer is only lent for the call.
    void DrawHandle(SPOINT* point, int kind, SRGB* colour) override
    {
        handles.push_back({*point, kind});
    }
    void DrawShape(SHAPE* shape, bool) override
    {
        ++shapes;
        // Takes the alpha of the first line style only, and that of the last shape drawn. It stays
        // at -1 when no stroked shape was drawn, which no real alpha can equal.
        if (shape->nLines > 0)
            alpha = shape->lines[0].fill.color.rgb.alpha;
    }
    struct Handle {
        SPOINT point;
        int kind;
    };
    std::vector<Handle> handles;
    int shapes = 0;
    int alpha = -1;
};

// The tools' state as the drawing asks it.
class MotionPathToolState : public kestoprocore::toolmanager::ToolManagerHandler
{
public:
    // Puts itself in place of the current handler and remembers that one; the destructor puts it
    // back. Objects of this class must therefore end in the reverse order of their making, which
    // the tests get by keeping each in a block of its own.
    MotionPathToolState() { previous = kestoprocore::toolmanager::InstallMasterToolManagerHandler(this); }
    ~MotionPathToolState() override { kestoprocore::toolmanager::InstallMasterToolManagerHandler(previous); }
    bool TheBezierSelectToolIsActive() override { return subselect; }
    bool TheBezierSelectToolIsInsideDrag() override { return subselectDrag; }
    bool TheBezierPenToolIsActive() override { return pen; }
    bool subselect = false;
    bool subselectDrag = false;
    bool pen = false;
    kestoprocore::toolmanager::ToolManagerHandler* previous = nullptr;
};

TEST(MotionPathShape, IsBuiltFromTheMotionsPointsOneCurveBetweenTwo)
{
    PathScene s;
    ASSERT_TRUE(s.created);
    EXPECT_FALSE(s.d.key->HasAMotionPath());
    // Even after a full recalculation a motion that goes nowhere has a single point, and a curve
    // needs two.
    s.d.key->CalcMotionObjectBetween(0, -1);
    // One path point: no path shape.
    EXPECT_EQ(s.d.key->GetMotionPathShape(), nullptr);

    // Frames count from 0, so 19 is the last frame of the 20-frame span.
    s.MoveAt(19, 400, 200);
    EXPECT_TRUE(s.d.key->HasAMotionPath());
    ASSERT_EQ(s.Motion()->GetTotalPathBezierPoints(), 2u);
    CMotionPathShape* path = s.d.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->IsMotionObjectPath());
    EXPECT_EQ(path->GetPIID(), 16);
    EXPECT_EQ(path->stageType(), 11);
    EXPECT_EQ(path->GetParent(), s.d.key);
    // Never one of the frame's children.
    for (CPicObj* child = s.d.key->GetFirstChild(); child; child = child->GetNext())
        EXPECT_NE(child, path);
    // Two points give one curve; each further point would add one more.
    ASSERT_NE(path->shape.bezierList, nullptr);
    EXPECT_EQ(path->shape.bezierList->GetNumCurves(), 1);
    EXPECT_GT(path->shape.nEdges, 0);
    // The stroke: one twip, the layer colour, translucent while unselected.
    ASSERT_GE(path->shape.nLines, 1);
    EXPECT_EQ(path->shape.lines[0].thickness, 1);
    EXPECT_EQ(path->shape.lines[0].fill.color.rgb.alpha, 64);
    // The top byte is masked off on both sides, since the path's alpha is its own and is checked
    // separately above.
    EXPECT_EQ(path->shape.lines[0].fill.color.all & 0xFFFFFF, s.d.key->Layer()->GetLayerColor() & 0xFFFFFF);

    std::vector<Kesto2DPathPoint> points;
    // Reads the points back out of the path shape, to be held against the motion's own points in
    // the same order.
    ASSERT_EQ(s.d.key->GetMotionPathPointsInOrder(points), 2u);
    const std::vector<Kesto2DPathPoint> motion = s.MotionPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].anchorX, motion[i].anchorX, 0.1);
        EXPECT_NEAR(points[i].anchorY, motion[i].anchorY, 0.1);
    }
    // The move of (400, 200) twips at 20 twips to the pixel gives (20, 10).
    EXPECT_NEAR(points[1].anchorX, 20.0, 0.1);
    EXPECT_NEAR(points[1].anchorY, 10.0, 0.1);
}

// The alpha changes in the line style of the shape itself, between 64 and 255, so selecting alone
// is enough and no rebuild is asked for.
TEST(MotionPathShape, SelectionSetsTheStrokesAlpha)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    CMotionPathShape* path = s.d.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    path->Select(true, true);
    EXPECT_EQ(path->shape.lines[0].fill.color.rgb.alpha, 255);
    path->Select(false, true);
    EXPECT_EQ(path->shape.lines[0].fill.color.rgb.alpha, 64);
}

TEST(MotionPathShape, AnUnchangedPathIsRebuiltOnlyWhenForced)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    CMotionPathShape* path = s.d.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    // The selection serves as the telltale here. No curve is selected after this call, and the
    // update without force leaves it so, while a forced rebuild comes back with selected curves.
    path->shape.bezierList->SelectAllCurveSegments(0);
    s.d.key->UpdateMotionPathFromMotionObject(false, false);
    EXPECT_EQ(s.d.key->GetMotionPathShape(), path);
    EXPECT_FALSE(path->shape.bezierList->AreAnyCurvesSelected());
    // A forced rebuild keeps the shape object and its curve list object
    // (the curve tools may hold the list).
    CBezierCurveList* list = path->shape.bezierList;
    s.d.key->UpdateMotionPathFromMotionObject(true, false);
    EXPECT_EQ(s.d.key->GetMotionPathShape(), path);
    EXPECT_EQ(path->shape.bezierList, list);
    EXPECT_EQ(list->GetNumCurves(), 1);
    EXPECT_TRUE(path->shape.bezierList->AreAnyCurvesSelected());
    // A moved keyframe rebuilds it without force.
    s.MoveAt(19, 100, 0);
    // The last point was at 400 twips and has moved 100 further: 500 / 20 = 25 pixels.
    std::vector<Kesto2DPathPoint> points;
    ASSERT_EQ(s.d.key->GetMotionPathPointsInOrder(points), 2u);
    EXPECT_NEAR(points[1].anchorX, 25.0, 0.1);
    // Clearing drops it.
    s.d.key->ClearMotionPathShape();
    EXPECT_EQ(s.d.key->GetMotionPathShape(), nullptr);
}

TEST(MotionPathShape, FramePositionMarkersFollowThePath)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    // The playhead stands at frame 19 after MoveAt, yet the centre is still that of the start, so
    // it can be compared with the marker of frame 0.
    const SPOINT c = s.Centre();
    const SPOINT first = s.d.key->GetFramePositionMarker(0);
    const SPOINT last = s.d.key->GetFramePositionMarker(19);
    EXPECT_EQ(first.x, c.x);
    EXPECT_EQ(first.y, c.y);
    EXPECT_EQ(last.x, c.x + 400);
    EXPECT_EQ(last.y, c.y + 200);
    // The frame's record holds the same marker that GetFramePositionMarker returns.
    CBetweenInfo* record = s.d.key->GetBetweenInfo(19, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_positionMarker.x, last.x);
    // Both low bits are set on a keyframe that is shown. Bit 1 is cleared when its group is
    // hidden, and bit 2 stays, as GroupsShowAndHide checks.
    EXPECT_EQ(record->m_keyframeFlags & 3, 3);

    // The target's way along its path at a frame.
    const SPOINT twelve = s.d.key->GetFramePositionMarker(12);
    SPOINT along{-1, -1};
    ASSERT_TRUE(s.instance->GetOffsetAlongAnimationPath(&along, 12, false));
    // The offset is the difference between two markers, that of frame 12 less that of frame 0, so
    // it is in twips and does not depend on where the target stands on the stage.
    EXPECT_EQ(along.x, twelve.x - first.x);
    EXPECT_EQ(along.y, twelve.y - first.y);
    EXPECT_NE(along.x, 0);
    // With the playhead on the first frame the target has gone no way along its path, so the
    // offset is zero but the call still succeeds.
    s.d.content->SetCurrentFrame(0);
    ASSERT_TRUE(s.instance->GetOffsetAlongAnimationPath(&along, 0, true));
    EXPECT_EQ(along.x, 0);
    // The last frame of this span is 19, so 20 is refused.
    EXPECT_FALSE(s.instance->GetOffsetAlongAnimationPath(&along, 20, false)); // past the span
    EXPECT_FALSE(s.instance->GetOffsetAlongAnimationPath(nullptr, 12, false));
}

// Up to 100 frames each frame has a marker; 101 frames are stepped by 5 and 200 by 10. The span of
// 200 ends its markers at 190, while the one of 205 gets its last frame, 204, in addition to the
// step's last hit at 200.
TEST(MotionPathDraw, MarkersStepThroughLongSpans)
{
    struct Case {
        int frames;
        std::vector<int> expected;
    };
    // The upper end is included: range(0, 100, 5) gives 21 frames, 0 and 100 among them.
    auto range = [](int from, int to, int step) {
        std::vector<int> v;
        for (int i = from; i <= to; i += step)
            v.push_back(i);
        return v;
    };
    std::vector<Case> cases = {{100, range(0, 99, 1)}, {101, range(0, 100, 5)}, {200, range(0, 190, 10)}};
    std::vector<int> last205 = range(0, 200, 10);
    last205.push_back(204);
    cases.push_back({205, last205});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        PathScene s(c.frames);
        s.MoveAt(c.frames - 1, 400, 200);
        MotionPathRecordingDraw draw;
        s.d.key->DrawMotionPath(&draw);
        std::vector<int> drawn;
        // A handle carries no frame number, so its frame is found by position, the first match
        // winning. This needs markers that differ from frame to frame: over 205 frames the 400
        // twips still leave nearly 2 twips of x for each. A handle that lies on no marker adds
        // nothing to the list, and the comparison then fails.
        for (const auto& h : draw.handles)
            for (int f = 0; f < c.frames; ++f)
                if (s.d.key->GetBetweenInfo(static_cast<unsigned>(f), 0)->m_positionMarker.x == h.point.x &&
                    s.d.key->GetBetweenInfo(static_cast<unsigned>(f), 0)->m_positionMarker.y == h.point.y) {
                    drawn.push_back(f);
                    break;
                }
        EXPECT_EQ(drawn, c.expected);
        EXPECT_EQ(draw.shapes, 1);
    }
}

TEST(MotionPathDraw, KeyframeMarkersInvalidRecordsToolsAndLayers)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    {
        MotionPathRecordingDraw draw;
        s.d.key->DrawMotionPath(&draw);
        // One handle for each of the 20 frames. The two ends hold position keyframes and frame 5
        // does not, which the kind of the handle shows.
        ASSERT_EQ(draw.handles.size(), 20u);
        EXPECT_EQ(draw.handles[0].kind, 130);   // the start: a position keyframe
        EXPECT_EQ(draw.handles[5].kind, 2178);
        EXPECT_EQ(draw.handles[19].kind, 130);
        EXPECT_EQ(draw.alpha, 64);
    }
    // An invalid record shows no marker until recalculated.
    s.d.key->GetBetweenInfo(5, 0)->m_invalid = true;
    {
        MotionPathRecordingDraw draw;
        s.d.key->DrawMotionPath(&draw);
        EXPECT_EQ(draw.handles.size(), 19u);
    }
    // Put back so that the counts in the blocks below start again from 20 markers.
    s.d.key->GetBetweenInfo(5, 0)->m_invalid = false;
    // The subselection or pen tool draws the anchors of a selected path.
    s.d.key->GetMotionPathShape()->Select(true, true);
    // Each turn has its own tool state, so the first tool is off again before the second is tried.
    // The 20 markers are down by two, as many as the path has anchors, and the stroke is opaque
    // because the path was selected just before.
    for (int tool = 0; tool < 2; ++tool) {
        SCOPED_TRACE(tool);
        MotionPathToolState state;
        (tool == 0 ? state.subselect : state.pen) = true;
        MotionPathRecordingDraw draw;
        s.d.key->DrawMotionPath(&draw);
        EXPECT_EQ(draw.handles.size(), 18u);
        EXPECT_EQ(draw.alpha, 255);
    }
    {
        // Nothing of the path while the subselection tool drags.
        MotionPathToolState state;
        // Both flags are needed for the case: the first alone would draw the path with its
        // anchors, as the loop above shows.
        state.subselect = state.subselectDrag = true;
        MotionPathRecordingDraw draw;
        s.d.key->DrawMotionPath(&draw);
        EXPECT_EQ(draw.shapes, 0);
    }
    // Another layer is current: nothing, unless every path is shown.
    auto* other = new CPicLayer;
    s.d.content->AddChild(other, CPicObj::kLast);
    other->SetCurrent();
    ASSERT_FALSE(s.d.key->Layer()->IsCurrent());
    {
        MotionPathRecordingDraw draw;
        s.d.key->DrawMotionPath(&draw);
        EXPECT_TRUE(draw.handles.empty());
        EXPECT_EQ(draw.shapes, 0);
    }
    // The preference is shared by the whole test program, so it is set to 0 again at the end to
    // leave later tests the usual behaviour.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", 1);
    {
        MotionPathRecordingDraw draw;
        s.d.key->DrawMotionPath(&draw);
        EXPECT_EQ(draw.shapes, 1);
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", 0);
}

TEST(MotionPathKeyframes, GroupsShowAndHide)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    // The masks do not overlap. They take 3, 2, 2, 3, 4 and 7 bits from the lowest up, which
    // together fill the 21 bits of 0x1FFFFF.
    struct Case {
        const char* name;
        void (CPicFrame::*set)(bool);
        bool (CPicFrame::*get)() const;
        uint32_t bits;
    } cases[] = {
        {"position", &CPicFrame::SetPositionKeyframesVisible, &CPicFrame::GetPositionKeyframesVisible, 0x7},
        {"scale", &CPicFrame::SetScaleKeyframesVisible, &CPicFrame::GetScaleKeyframesVisible, 0x18},
        {"skew", &CPicFrame::SetSkewKeyframesVisible, &CPicFrame::GetSkewKeyframesVisible, 0x60},
        {"rotation", &CPicFrame::SetRotationKeyframesVisible, &CPicFrame::GetRotationKeyframesVisible, 0x380},
        {"colour", &CPicFrame::SetColorXformKeyframesVisible, &CPicFrame::GetColorXformKeyframesVisible, 0x3C00},
        {"filters", &CPicFrame::SetFilterKeyframesVisible, &CPicFrame::GetFilterKeyframesVisible, 0x1FC000},
    };
    // Each group is shown again before the next is tried, so a turn always starts with its own
    // group visible. The mask keeps the check to the bits of the group in hand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE((s.d.key->*c.get)());
        (s.d.key->*c.set)(false);
        EXPECT_FALSE((s.d.key->*c.get)());
        EXPECT_EQ(s.d.key->GetVisibleAnimationKeyframes() & c.bits, 0u);
        (s.d.key->*c.set)(true);
        EXPECT_EQ(s.d.key->GetVisibleAnimationKeyframes() & c.bits, c.bits);
    }
    // Hiding position keyframes clears the shown-keyframe bit of frame 19.
    EXPECT_TRUE(s.d.key->MotionKeyframeVisible(19));
    s.d.key->SetVisibleAnimationKeyframes(0);
    // Changing the mask does not by itself reach the frame records; this call carries it into
    // their flags, from which MotionKeyframeVisible then answers.
    s.d.key->UpdateMotionObjKeyframeExistsBitfields();
    EXPECT_FALSE(s.d.key->MotionKeyframeVisible(19));
    // The bit for a shown keyframe is gone, and the 2 that remains says that a keyframe is still
    // there.
    EXPECT_EQ(s.d.key->GetBetweenInfo(19, 0)->m_keyframeFlags, 2);
    // Without records the motion answers.
    s.d.key->SetVisibleAnimationKeyframes(KestoMotion::kMotionGroupPosition);
    s.d.key->DeleteBetweenFrameData();
    EXPECT_EQ(s.d.key->GetBetweenInfo(19, 0), nullptr);
    // With the records deleted the answer comes from the motion's keyframes and the mask together:
    // frame 19 has a position keyframe and frame 10 has none.
    EXPECT_TRUE(s.d.key->MotionKeyframeVisible(19));
    EXPECT_FALSE(s.d.key->MotionKeyframeVisible(10));
}

TEST(MotionPathKeyframes, RovingStatusOfTheInnerKeyframes)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    // Two points: no inner keyframes, either answer holds.
    EXPECT_TRUE(s.d.key->GetAllMotionPathKeyframesRovingStatus(true));
    EXPECT_TRUE(s.d.key->GetAllMotionPathKeyframesRovingStatus(false));
    s.MoveAt(10, 0, 300);
    ASSERT_EQ(s.Motion()->GetTotalPathBezierPoints(), 3u);
    // A keyframe made by moving the target does not rove, so with one inner point the two answers
    // now part.
    EXPECT_TRUE(s.d.key->GetAllMotionPathKeyframesRovingStatus(false));
    s.d.Begin();
    s.d.key->SetMotionPathKeyframesRovingStatus(true);
    s.d.End();
    EXPECT_TRUE(s.d.key->GetAllMotionPathKeyframesRovingStatus(true));
    EXPECT_FALSE(s.d.key->GetAllMotionPathKeyframesRovingStatus(false));
}

TEST(MotionPathDelete, TheTargetStaysAtItsStart)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    s.d.Begin();
    s.d.key->DeleteMotionPath();
    s.d.End();
    EXPECT_FALSE(s.d.key->HasAMotionPath());
    // The deletion changes the motion; this recalculation brings the frame records and the path
    // shape into line before they are read.
    s.d.key->CalcMotionObjectBetween(0, -1);
    EXPECT_EQ(s.d.key->GetMotionPathShape(), nullptr);
    const SPOINT c = s.Centre();
    const SPOINT last = s.d.key->GetFramePositionMarker(19);
    EXPECT_EQ(last.x, c.x);
    EXPECT_EQ(last.y, c.y);
}

TEST(MotionPathEdit, ShapeEditsChangeMatchInsertAndRemovePoints)
{
    // Each case starts from the anchors (0, 0), (0, 15) and (20, 10) in pixels. Anchors of the new
    // shape that match one of these keep its point, and those in between come in as roving points:
    // in (0, 0), (0, 5), (0, 15), (20, 10) the new one is index 1. The expected list gives the
    // motion's points after the edit, which may be fewer than the shape's anchors.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> shape;
        bool withDeleted;
        std::vector<std::pair<double, double>> expected;
        std::vector<unsigned> roving; // the indexes of the roving points
    } cases[] = {
        {"one anchor moved", {{0, 0}, {0, 40}, {20, 10}}, false, {{0, 0}, {0, 40}, {20, 10}}, {}},
        {"one anchor added", {{0, 0}, {0, 5}, {0, 15}, {20, 10}}, false, {{0, 0}, {0, 5}, {0, 15}, {20, 10}}, {1}},
        {"one anchor deleted", {{0, 0}, {20, 10}}, true, {{0, 0}, {20, 10}}, {}},
        {"its end moved", {{0, 0}, {0, 15}, {40, 40}}, false, {{0, 0}, {0, 15}, {40, 40}}, {}},
        // Nothing at the end matches: the last point takes the new end and
        // the anchor before it comes in roving after the last match.
        {"extended past its last anchor", {{0, 0}, {0, 15}, {30, 5}, {40, 40}}, false,
            {{0, 0}, {0, 15}, {30, 5}, {40, 40}}, {2}},
        // The end matches again: the points between go, the new ones rove.
        {"its middle redrawn through two anchors", {{0, 0}, {5, 5}, {10, 12}, {20, 10}}, false,
            {{0, 0}, {5, 5}, {10, 12}, {20, 10}}, {1, 2}},
        {"one anchor removed without being named", {{0, 0}, {20, 10}}, false, {{0, 0}, {20, 10}}, {}},
        // No motion point lies before the first: such anchors are dropped,
        // and so is one past the end of a path that matches to its end.
        {"an anchor before the start", {{-10, -10}, {0, 0}, {0, 15}, {20, 10}}, false,
            {{0, 0}, {0, 15}, {20, 10}}, {}},
        {"an anchor after a matching end", {{0, 0}, {0, 15}, {20, 10}, {40, 40}}, false,
            {{0, 0}, {0, 15}, {20, 10}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathScene s;
        s.MoveAt(19, 400, 200);
        // Places the middle anchor at (0, 15) pixels. At frame 10 the tween has already carried
        // the target by 400 * 10 / 19 = 210 and 200 * 10 / 19 = 105 twips, so the move takes those
        // off again: (-210, 195) leads to about (0, 300) twips.
        s.MoveAt(10, -400 * 10 / 19, 300 - 200 * 10 / 19);
        s.d.content->SetCurrentFrame(0);
        // Straighten the path first, so that its handles are on its anchors.
        const std::vector<std::pair<double, double>> start = s.Anchors();
        ASSERT_EQ(start.size(), 3u);
        s.ReshapePathThrough(start);
        s.d.Begin();
        s.d.key->UpdateMotionObjectFromMotionPath(nullptr, false);
        s.d.End();
        // Passing the motion's own anchors back through the shape must leave them where they were;
        // only then does a difference after the second edit come from the case itself.
        const std::vector<std::pair<double, double>> straight = s.Anchors();
        ExpectAnchors(straight, start);

        s.ReshapePathThrough(c.shape);
        std::vector<SPOINT> deleted;
        if (c.withDeleted) {
            // The deleted anchor, where the shape had it (stage twips).
            const SPOINT centre = s.Centre();
            // Deleted anchors are named by their place on the stage in twips, so the motion's
            // relative pixels are turned back: (0, 15) becomes 300 twips below the centre.
            deleted.push_back(SPOINT{centre.x + static_cast<SCOORD>(start[1].first * 20),
                                     centre.y + static_cast<SCOORD>(start[1].second * 20)});
        }
        s.d.Begin();
        // Without a list of deleted anchors the edit has to find the missing one by comparison;
        // the table has a case of each kind with the same shape and result.
        s.d.key->UpdateMotionObjectFromMotionPath(c.withDeleted ? &deleted : nullptr, false);
        s.d.End();
        ExpectAnchors(s.Anchors(), c.expected);
        // Every point is checked, so one that roves without being listed fails as well as one that
        // is listed and does not.
        for (unsigned i = 0; i < s.Motion()->GetTotalPathBezierPoints(); ++i) {
            const bool roving = std::find(c.roving.begin(), c.roving.end(), i) != c.roving.end();
            EXPECT_EQ(s.Motion()->GetPathKeyframeRovingStatus(i), roving) << i;
        }
    }
}

TEST(MotionPathEdit, AReplacedPathWithAPointAFrameIsSimplified)
{
    // Six frames against nine anchors 2.5 pixels apart, which is more than one anchor for each
    // frame.
    PathScene s(6);
    s.MoveAt(5, 400, 0);
    std::vector<std::pair<double, double>> dense;
    for (int i = 0; i <= 8; ++i)
        dense.emplace_back(i * 2.5, 0.0);
    s.ReshapePathThrough(dense);
    s.d.Begin();
    // The true argument marks the path as replaced and not merely edited. As the anchors lie on
    // one line, fewer than nine can describe it, while the ends at 0 and 20 pixels must stay.
    s.d.key->UpdateMotionObjectFromMotionPath(nullptr, true);
    s.d.End();
    const auto anchors = s.Anchors();
    ASSERT_GE(anchors.size(), 2u);
    EXPECT_LT(anchors.size(), dense.size());
    EXPECT_NEAR(anchors.front().first, 0, 0.1);
    EXPECT_NEAR(anchors.back().first, 20, 0.1);
}

TEST(MotionPathEdit, ReverseAndMove)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    const SPOINT a = s.d.key->GetFramePositionMarker(0);
    const SPOINT b = s.d.key->GetFramePositionMarker(19);
    s.d.Begin();
    // The ends change places: the marker of frame 0 is now where that of frame 19 was, and the
    // other way round, give or take a twip of rounding.
    EXPECT_TRUE(s.d.key->ReverseMotionPath());
    s.d.End();
    const SPOINT ra = s.d.key->GetFramePositionMarker(0);
    const SPOINT rb = s.d.key->GetFramePositionMarker(19);
    EXPECT_NEAR(ra.x, b.x, 1);
    EXPECT_NEAR(ra.y, b.y, 1);
    EXPECT_NEAR(rb.x, a.x, 1);
    EXPECT_NEAR(rb.y, a.y, 1);

    MATRIX before;
    s.instance->GetMatrix(&before);
    s.d.Begin();
    // A move by nothing must leave the target's matrix exactly equal, without even a rounding
    // difference.
    s.d.key->MoveMotionPath(0, 0, 0);
    s.d.End();
    MATRIX after;
    s.instance->GetMatrix(&after);
    EXPECT_TRUE(MatrixEqual(&before, &after));
    s.d.Begin();
    // The distances are in pixels, so 10 and 5 come out as 200 and 100 twips, and both ends move
    // alike.
    s.d.key->MoveMotionPath(10, 5, 0);
    s.d.End();
    const SPOINT ma = s.d.key->GetFramePositionMarker(0);
    const SPOINT mb = s.d.key->GetFramePositionMarker(19);
    EXPECT_NEAR(ma.x, ra.x + 200, 1);
    EXPECT_NEAR(ma.y, ra.y + 100, 1);
    EXPECT_NEAR(mb.x, rb.x + 200, 1);
    EXPECT_NEAR(mb.y, rb.y + 100, 1);
}

TEST(MotionPathEdit, APastedShapeBecomesThePathWhenItIsConnected)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    SHAPE empty;
    ShapeInit(&empty, nullptr);
    // Starts as true so that the call has to write false: a shape that cannot be used is turned
    // down without counting as cancelled, and the motion keeps its two points.
    bool cancelled = true;
    s.d.Begin();
    EXPECT_FALSE(s.d.key->UpdateMotionObjectWithNewPath(&empty, false, &cancelled));
    s.d.End();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(s.Motion()->GetTotalPathBezierPoints(), 2u);
    ShapeFree(&empty);

    SHAPE stroke;
    ShapeInit(&stroke, nullptr);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xFF000000u;
    const uint16_t style = ShapeFindLine(&stroke, &line);
    const SPOINT c = s.Centre();
    // Two straight pieces that share p1, 600 twips to the right and then 600 down. Being joined
    // they form one path with three anchors, and these become the motion's three points.
    const SPOINT p0{c.x, c.y}, p1{c.x + 600, c.y}, p2{c.x + 600, c.y + 600};
    const SPOINT first[4] = {p0, p0, p1, p1};
    const SPOINT second[4] = {p1, p1, p2, p2};
    AddCubicPathToShape(&stroke, &stroke, style, 0, 0, first, 0);
    AddCubicPathToShape(&stroke, &stroke, style, 0, 0, second, 0);
    s.d.Begin();
    EXPECT_TRUE(s.d.key->UpdateMotionObjectWithNewPath(&stroke, false, &cancelled));
    s.d.End();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(s.Motion()->GetTotalPathBezierPoints(), 3u);
    const SPOINT end = s.d.key->GetFramePositionMarker(19);
    EXPECT_NEAR(end.x, c.x + 600, 2);
    EXPECT_NEAR(end.y, c.y + 600, 2);
    // The pasted shape is only read by the update, and the caller still has to free it.
    ShapeFree(&stroke);
}

} // namespace

namespace {

// Answers the optimise-or-sample question as told: 0 optimise, 1 sample,
// 2 cancel.
class MotionPathDialogs : public kestoprocore::ui::KestoDialogHandler
{
public:
    // Takes the place of the program's dialog handler for as long as it lives, so the question is
    // answered here without a window; the destructor restores the former handler.
    explicit MotionPathDialogs(int choice) : choice(choice)
    {
        previous = kestoprocore::ui::InstallMasterKestoDialogHandler(this);
    }
    ~MotionPathDialogs() override { kestoprocore::ui::InstallMasterKestoDialogHandler(previous); }
    int DoOptimizeOrSampleMotionAlert(bool& optimize, bool& sample) override
    {
        // Counted so that a test can tell a question that was asked once from one not asked at
        // all.
        ++asked;
        optimize = choice == 0;
        sample = choice == 1;
        // On cancelling, the result is 2 and both flags are false; otherwise it is 1 and exactly
        // one flag is set for the choices 0 and 1.
        return choice == 2 ? 2 : 1;
    }
    int choice;
    int asked = 0;
    kestoprocore::ui::KestoDialogHandler* previous = nullptr;
};

// A stroke zigzagging in `segments` straight pieces from `from` to `to`.
void MotionPathZigzag(SHAPE* stroke, SPOINT from, SPOINT to, int segments)
{
    // Initialises the stroke itself, so the caller passes a bare SHAPE and frees it afterwards.
    ShapeInit(stroke, nullptr);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xFF000000u;
    const uint16_t style = ShapeFindLine(stroke, &line);
    SPOINT previous = from;
    for (int i = 1; i <= segments; ++i) {
        const SCOORD wobble = (i % 2) ? 200 : 0;
        // Odd steps are pushed 200 twips to the right, but not the last, so the stroke ends
        // exactly on `to`. From (0, 9000) to (6000, 4000) in 40 steps, the first point is (350,
        // 8875) and the second (300, 8750).
        SPOINT p{from.x + (to.x - from.x) * i / segments + (i == segments ? 0 : wobble),
                 from.y + (to.y - from.y) * i / segments};
        const SPOINT pts[4] = {previous, previous, p, p};
        AddCubicPathToShape(stroke, stroke, style, 0, 0, pts, 0);
        previous = p;
    }
}

TEST(MotionPathEdit, ADensePastedPathIsSampledFromItsEndNearerTheOrigin)
{
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        PathScene s(5);
        s.MoveAt(4, 400, 200);
        // The end with the smaller x + y lies farther from the origin.
        const SPOINT far{0, 9000}, near{6000, 4000};
        SHAPE stroke;
        MotionPathZigzag(&stroke, far, near, 40);
        // Installed before the update, since the question is asked during that call.
        MotionPathDialogs dialogs(choice);
        bool cancelled = true;
        s.d.Begin();
        ASSERT_TRUE(s.d.key->UpdateMotionObjectWithNewPath(&stroke, true, &cancelled));
        s.d.End();
        EXPECT_FALSE(cancelled);
        // Ten samples a frame are more than five points a frame.
        EXPECT_EQ(dialogs.asked, 1);
        const SPOINT start = s.d.key->GetFramePositionMarker(0);
        const SPOINT end = s.d.key->GetFramePositionMarker(4);
        EXPECT_NEAR(start.x, near.x, 40);
        EXPECT_NEAR(start.y, near.y, 40);
        // The last sample stops one sample short of the far end.
        EXPECT_NEAR(end.x, far.x, 400);
        EXPECT_NEAR(end.y, far.y, 400);
        // Five frames at ten samples each make 50 points. Sampling keeps them all, and optimising
        // must end with fewer.
        if (choice == 1)
            EXPECT_EQ(s.Motion()->GetTotalPathBezierPoints(), 50u);
        else
            EXPECT_LT(s.Motion()->GetTotalPathBezierPoints(), 50u);
        ShapeFree(&stroke);
    }
}

TEST(MotionPathEdit, CancellingTheQuestionKeepsTheMotionAndRebuildsItsPath)
{
    PathScene s(5);
    s.MoveAt(4, 400, 200);
    const std::vector<std::pair<double, double>> before = s.Anchors();
    SHAPE stroke;
    MotionPathZigzag(&stroke, SPOINT{0, 9000}, SPOINT{6000, 4000}, 40);
    MotionPathDialogs dialogs(2);
    // Starts as false here, so that only the cancelled question can make it true.
    bool cancelled = false;
    s.d.Begin();
    EXPECT_FALSE(s.d.key->UpdateMotionObjectWithNewPath(&stroke, true, &cancelled));
    s.d.End();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(dialogs.asked, 1);
    ExpectAnchors(s.Anchors(), before);
    // Reading the points from the path shape shows that it again has the motion's two points and
    // not the many of the pasted stroke.
    std::vector<Kesto2DPathPoint> points;
    EXPECT_EQ(s.d.key->GetMotionPathPointsInOrder(points), 2u);
    ShapeFree(&stroke);
}

} // namespace

namespace {

TEST(MotionPathEdit, ACurveToolsEditOfThePathShapeReachesTheMotion)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    CMotionPathShape* path = s.d.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetPathFrame(), s.d.key);
    // Moves the last anchor from (20, 10) to (30, 0) in the shape alone; the motion does not
    // change until the edit is carried over.
    s.ReshapePathThrough({{0, 0}, {30, 0}});
    SHAPE other;
    ShapeInit(&other, nullptr);
    s.d.Begin();
    // Another shape's edit is none of the path's.
    EXPECT_FALSE(path->CarryEditIntoMotion(&other, nullptr));
    // The path knows an edit as its own by being given its own shape. The true answer says that
    // the motion has taken the edit over.
    EXPECT_TRUE(path->CarryEditIntoMotion(&path->shape, nullptr));
    s.d.End();
    ShapeFree(&other);
    ExpectAnchors(s.Anchors(), {{0, 0}, {30, 0}});
    // The step undoes the motion's change.
    s.d.doc.Undo();
    // Undo puts the motion back, and the recalculation renews what was derived from it before the
    // anchors are read.
    s.d.key->CalcMotionObjectBetween(0, -1);
    ExpectAnchors(s.Anchors(), {{0, 0}, {20, 10}});
}

} // namespace

namespace {

TEST(MotionPathEdit, MovingThePathsStartMovesTheTargetAndKeepsTheRest)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    // Both are taken before the edit, because the edit moves the target and with it the centre
    // that later anchors are measured from.
    const SPOINT end = s.d.key->GetFramePositionMarker(19);
    const SPOINT centre = s.Centre();
    CMotionPathShape* path = s.d.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    // The start dragged 5 pixels right and 30 down.
    s.ReshapePathThrough({{5, 30}, {20, 10}});
    s.d.Begin();
    EXPECT_TRUE(path->CarryEditIntoMotion(&path->shape, nullptr));
    s.d.End();
    s.d.key->CalcMotionObjectBetween(0, -1);
    const SPOINT start = s.d.key->GetFramePositionMarker(0);
    const SPOINT after = s.d.key->GetFramePositionMarker(19);
    // The start was dragged by (5, 30) pixels, hence by 100 and 600 twips, while the end keeps its
    // place on the stage.
    EXPECT_NEAR(start.x, centre.x + 100, 2);
    EXPECT_NEAR(start.y, centre.y + 600, 2);
    EXPECT_NEAR(after.x, end.x, 2);
    EXPECT_NEAR(after.y, end.y, 2);
    // Anchors are relative to the target, which has moved to the new start. The end therefore
    // reads as 20 - 5 = 15 and 10 - 30 = -20, although it has not moved on the stage.
    ExpectAnchors(s.Anchors(), {{0, 0}, {15, -20}});
}

} // namespace

// On the live stage the path is drawn over the stage; for the time of a
// drag it has a display shape of its own, the last child of its keyframe's
// content sprite, released whichever way the drag ends.
TEST(MotionPathStage, ADragGivesThePathADisplayShapeUntilItEnds)
{
    struct Case {
        const char* name;
        bool flagged;    // the keyframe's display object shows the path
        bool transform;  // a transform drag rather than a move
    } cases[] = {
        {"a move", true, false},
        {"a transform", true, true},
        {"a keyframe that shows no path", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathScene s;
        s.MoveAt(19, 400, 200);
        RecordingStagePlayer player;
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 7001;
        // A drawing that shows the selection shows the current layer's path.
        if (c.flagged)
            ctx.flags = kDrawPass | kDrawViewDrawing | kDrawActiveView;
        ASSERT_NE(s.d.key->stageDraw(&ctx), nullptr);
        CMotionPathShape* path = s.d.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        StageDisplayObject* keyDisplay = s.d.key->ActiveObjectForView(nullptr);
        ASSERT_NE(keyDisplay, nullptr);
        EXPECT_EQ(s.d.key->MotionPathShapeOn(keyDisplay) != 0, c.flagged);
        const std::int64_t sprite = keyDisplay->contentSprite();
        // Counts taken before the drag, so that the checks below see just what the drag itself
        // adds and takes away.
        const size_t before = player.m_children[sprite].size();
        const size_t made = player.m_memory.m_made.size();

        std::list<CPicShape*> sized;
        if (c.transform)
            path->SetInTransformDrag(1, sized);
        else
            player.SetInDrag(true, {path});
        // Without a path shown on the keyframe's display object the drag makes nothing. The drag
        // is still ended, so that the player is not left in one.
        if (!c.flagged) {
            EXPECT_EQ(path->DragDisplay(), nullptr);
            EXPECT_EQ(player.m_memory.m_made.size(), made);
            player.SetInDrag(false, {path});
            continue;
        }
        StageDisplayObject* shown = path->DragDisplay();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(player.m_memory.m_made.size(), made + 1);
        EXPECT_EQ(player.m_memory.m_made.back().object, path);
        EXPECT_EQ(player.m_memory.m_made.back().kind, "shape");
        ASSERT_EQ(player.m_children[sprite].size(), before + 1);
        // Being last among the sprite's children puts the path over the rest of the keyframe's
        // content.
        EXPECT_EQ(player.m_children[sprite].back(), shown->Atom());
        EXPECT_EQ(path->ActiveObjectForView(nullptr), shown);
        // A second start keeps the one shape.
        path->BeginDrag();
        EXPECT_EQ(player.m_memory.m_made.size(), made + 1);

        if (c.transform)
            path->SetInTransformDrag(0, sized);
        else
            player.SetInDrag(false, {path});
        EXPECT_EQ(path->DragDisplay(), nullptr);
        EXPECT_EQ(path->ActiveObjectForView(nullptr), nullptr);
        // The sprite is back to its former number of children, and the display object has been
        // handed back to the player's memory, not just unhooked.
        EXPECT_EQ(player.m_children[sprite].size(), before);
        EXPECT_NE(std::find(player.m_memory.m_returned.begin(), player.m_memory.m_returned.end(), shown),
                  player.m_memory.m_returned.end());
    }
}

// The keyframe's display object shows the span's path by a path shape of
// its own, its last child (data word 0x400000, with 0x80000 for a shape
// built in colours of its own, and the path's bounds, a flat path given 20
// twips), while the layer is the current one or paths are always shown, in
// drawings that show the selection; the keyframe's own shape never carries
// the word, so its drawing stays under its children. A drag of the path then
// gives it a display shape of its own.
TEST(MotionPathStage, TheKeyframesPathShapeShowsThePathOnTheCurrentLayerOrAlways)
{
    struct Case {
        const char* name;
        SCOORD dx, dy;
        bool current;
        int always;
        uint32_t flags;
        bool shown;
    } cases[] = {
        {"the current layer", 400, 200, true, 0, kDrawActiveView, true},
        {"another layer current", 400, 200, false, 0, kDrawActiveView, false},
        {"another layer current, paths always shown", 400, 200, false, 1, kDrawActiveView, true},
        {"a drawing that shows no selection", 400, 200, true, 0, 0, false},
        {"a flat path", 400, 0, true, 0, kDrawActiveView, true},
        {"an upright path", 0, 300, true, 0, kDrawActiveView, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathScene s;
        s.MoveAt(19, c.dx, c.dy);
        // The second layer is made current before the first drawing, so in these cases only the
        // preference can make the path show.
        if (!c.current) {
            auto* other = new CPicLayer;
            s.d.content->AddChild(other, CPicObj::kLast);
            other->Create();
            other->SetCurrent();
        }
        // Set for each case before the drawing reads it, and put back to 0 at the end of the turn.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", c.always);
        RecordingStagePlayer player;
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 7001;
        ctx.flags = kDrawPass | kDrawViewDrawing | c.flags;
        StageDisplayObject* d = s.d.key->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        CMotionPathShape* path = s.d.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        EXPECT_FALSE(d->Shape().CheckFlag(0x400000)) << "the keyframe's own shape";
        const std::int64_t shown = s.d.key->MotionPathShapeOn(d);
        EXPECT_EQ(shown != 0, c.shown);
        if (c.shown) {
            ASSERT_FALSE(player.m_children[d->Atom()].empty());
            EXPECT_EQ(player.m_children[d->Atom()].back(), shown) << "over the children";
            EXPECT_TRUE(DisplayShape(&player, shown).CheckFlag(0x400000));
            const RecordingStagePlayer::ShapeState shape = player.ShapeOf(shown);
            EXPECT_EQ(shape.first, 0x400000 | 0x80000);
            SRECT expected = path->strokeBounds;
            EXPECT_FALSE(RectIsEmpty(&expected));
            // Sizes are compared, not positions. A path that goes only sideways has no height of
            // its own and one that goes only down no width, and that side is expected to be 20
            // twips; the other side comes from the stroke bounds.
            EXPECT_EQ(shape.bounds.xmax - shape.bounds.xmin,
                      c.dx == 0 ? 20 : expected.xmax - expected.xmin);
            EXPECT_EQ(shape.bounds.ymax - shape.bounds.ymin,
                      c.dy == 0 ? 20 : expected.ymax - expected.ymin);
        } else {
            // A path that is not shown must not even allocate a shape.
            EXPECT_TRUE(player.m_memory.m_externalShapes.empty());
        }

        const size_t made = player.m_memory.m_made.size();
        // The drag follows what the drawing decided: a path that was shown gets one display object
        // more, and one that was not gets none.
        player.SetInDrag(true, {path});
        EXPECT_EQ(path->DragDisplay() != nullptr, c.shown);
        EXPECT_EQ(player.m_memory.m_made.size(), made + (c.shown ? 1 : 0));
        player.SetInDrag(false, {path});
        EXPECT_EQ(path->DragDisplay(), nullptr);

        // The refresh of the span follows the preference and the layer: a
        // path no longer shown leaves the display object, freed.
        if (c.flags && c.current) {
            // In the cases that come here the path showed because its own layer was current.
            // Making another layer current does not remove anything until UpdateSelf runs.
            auto* other = new CPicLayer;
            s.d.content->AddChild(other, CPicObj::kLast);
            other->Create();
            other->SetCurrent();
            s.d.key->UpdateSelf(&player);
            EXPECT_EQ(s.d.key->MotionPathShapeOn(d), c.always != 0 ? shown : 0);
            const auto& freed = player.m_memory.m_freedShapes;
            EXPECT_EQ(std::find(freed.begin(), freed.end(), shown) != freed.end(), c.always == 0);
            const auto& children = player.m_children[d->Atom()];
            EXPECT_EQ(std::find(children.begin(), children.end(), shown) != children.end(), c.always != 0);
        }
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", 0);
    }
}

// A keyframe display object's path shape goes with it: cleared from its
// parent, the shape leaves the stage freed; the player going, it is let go
// without a free of its own (the player frees its memory); taken by another
// object meanwhile (a removed view's objects are released to the player),
// it is not freed when the path hides; drawn again, the one shape is kept
// and put last again.
TEST(MotionPathStage, TheKeyframesPathShapeGoesWithItsDisplayObject)
{
    enum class Then { kClear, kReleasePlayer, kTakenElsewhere, kDrawnAgain };
    const struct {
        const char* name;
        Then then;
    } cases[] = {
        {"cleared from its parent", Then::kClear},
        {"the player going", Then::kReleasePlayer},
        {"taken by another object", Then::kTakenElsewhere},
        {"drawn again", Then::kDrawnAgain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathScene s;
        s.MoveAt(19, 400, 200);
        RecordingStagePlayer player;
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 7001;
        ctx.flags = kDrawPass | kDrawViewDrawing | kDrawActiveView;
        // Copied before the first drawing, which gets its context by pointer and may change it, so
        // the second drawing starts from the same values.
        DrawContext again = ctx;
        StageDisplayObject* d = s.d.key->stageDraw(&ctx);
        ASSERT_NE(d, nullptr);
        const std::int64_t shape = s.d.key->MotionPathShapeOn(d);
        ASSERT_NE(shape, 0);
        // References into the player's records and not copies, so the two lambdas see what happens
        // after this point.
        const auto& freed = player.m_memory.m_freedShapes;
        auto isFreed = [&] { return std::find(freed.begin(), freed.end(), shape) != freed.end(); };
        auto inKeyframe = [&] {
            const auto& children = player.m_children[d->Atom()];
            return std::find(children.begin(), children.end(), shape) != children.end();
        };
        switch (c.then) {
        case Then::kClear:
            EXPECT_TRUE(s.d.key->ClearStage(7001, &player));
            EXPECT_EQ(s.d.key->MotionPathShapeOn(d), 0);
            EXPECT_TRUE(isFreed());
            EXPECT_FALSE(inKeyframe());
            break;
        case Then::kReleasePlayer:
            s.d.key->ReleaseStagePlayerDisplayObjs(&player);
            EXPECT_EQ(s.d.key->MotionPathShapeOn(d), 0);
            EXPECT_FALSE(isFreed());
            break;
        case Then::kTakenElsewhere: {
            // Puts the shape under another parent behind the keyframe's back. Hiding the path
            // would normally free it, as the other test shows, but the keyframe may only let go of
            // it now, and it stays under 9001.
            player.AddChildToParentAt(shape, 9001, 0);
            auto* other = new CPicLayer;
            s.d.content->AddChild(other, CPicObj::kLast);
            other->Create();
            other->SetCurrent();
            s.d.key->UpdateSelf(&player);
            EXPECT_EQ(s.d.key->MotionPathShapeOn(d), 0);
            EXPECT_FALSE(isFreed());
            ASSERT_EQ(player.m_children[9001].size(), 1u);
            EXPECT_EQ(player.m_children[9001].front(), shape);
            break;
        }
        case Then::kDrawnAgain: {
            const size_t shapes = player.m_memory.m_externalShapes.size();
            // Something drawn into the keyframe since lies under the path.
            player.AddChildToParentAt(9002, d->Atom(), player.ChildCount(d->Atom()));
            again.flags |= 0x40;  // forced
            ASSERT_EQ(s.d.key->stageDraw(&again), d);
            EXPECT_EQ(s.d.key->MotionPathShapeOn(d), shape);
            // No further shape was allocated, so the drawing reused the one it had and moved it
            // behind the child added since.
            EXPECT_EQ(player.m_memory.m_externalShapes.size(), shapes);
            EXPECT_FALSE(isFreed());
            ASSERT_FALSE(player.m_children[d->Atom()].empty());
            EXPECT_EQ(player.m_children[d->Atom()].back(), shape);
            break;
        }
        }
        // The player is declared after the scene and so is destroyed first; the keyframe has to
        // give up its display objects while the player still exists. In the one case left out this
        // has already been done.
        if (c.then != Then::kReleasePlayer)
            s.d.key->ReleaseStagePlayerDisplayObjs(&player);
    }
}

// A drag shows a motion tween's target moved from where the playhead shows
// it (or, not as a motion, from its own matrix), on every display object it
// has.
TEST(MotionPathStage, ADragMovesTheTargetFromWhereThePlayheadShowsIt)
{
    PathScene s;
    s.MoveAt(19, 400, 200);
    s.d.content->SetCurrentFrame(10);
    RecordingStagePlayer player;
    StageDisplayObject* shown[2] = {};
    // Two drawings under different parents give the one instance two display objects, and the drag
    // has to move both.
    for (int i = 0; i < 2; ++i) {
        DrawContext ctx;
        ctx.player = &player;
        ctx.parentKey = 7101 + i;
        ctx.frame = 10;
        ctx.flags = kDrawPass | kDrawActiveView;
        StageDisplayObject* key = s.d.key->stageDraw(&ctx);
        ASSERT_NE(key, nullptr);
        shown[i] = s.instance->DisplayObjectUnder(key->Atom());
        ASSERT_NE(shown[i], nullptr);
    }
    MATRIX atPlayhead, own;
    ASSERT_TRUE(s.instance->GetAnimationXFormMatrix(&atPlayhead, 0, true, true));
    s.instance->GetMatrix(&own);
    // Frame 10 lies between the keyframes, so the two matrices differ; if they were equal, the two
    // kinds of drag below could not be told apart.
    ASSERT_NE(atPlayhead.tx, own.tx) << "the playhead is inside the span";
    MATRIX move{fixed1, 0, 0, fixed1, 60, -20};
    for (const bool motion : {true, false}) {
        SCOPED_TRACE(motion);
        // Each drag starts afresh from its matrix. The second turn expects the instance's own
        // position plus the move, with nothing left over from the first.
        s.instance->DragSelf(&player, &move, motion);
        const MATRIX& from = motion ? atPlayhead : own;
        for (StageDisplayObject* d : shown) {
            EXPECT_EQ(player.DisplayOf(d).transform.tx, from.tx + 60);
            EXPECT_EQ(player.DisplayOf(d).transform.ty, from.ty - 20);
        }
    }
    s.d.key->ReleaseStagePlayerDisplayObjs(&player);
}

// An object with a 3D matrix is dragged through it: its 2D placement, then
// the 3D matrix, then the move.
TEST(MotionPathStage, ADragOfAThreeDObjectMovesItThroughItsThreeDMatrix)
{
    SymbolDocument d;
    CPicSymbol* instance = d.Place(d.AddSymbol(1, {1}));
    MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
    instance->SetMatrix(&at);
    Matrix3D turned;
    // Turned and moved in depth, so that multiplying the matrices in another order would give
    // other numbers.
    turned.rotateAxis(1, 0.5f);
    turned.move(100, 0, 300);
    instance->SetMatrix3D(turned, false);
    ASSERT_TRUE(instance->HasMatrix3D());
    RecordingStagePlayer player;
    DrawContext ctx;
    ctx.player = &player;
    ctx.parentKey = 7201;
    ctx.flags = kDrawPass | kDrawActiveView;
    StageDisplayObject* key = d.key->stageDraw(&ctx);
    ASSERT_NE(key, nullptr);
    StageDisplayObject* shown = instance->DisplayObjectUnder(key->Atom());
    ASSERT_NE(shown, nullptr);

    MATRIX move{fixed1, 0, 0, fixed1, 60, -20};
    instance->DragSelf(&player, &move, 0);
    // The player records the call with its arguments, and the sixteen numbers are the elements of
    // the matrix it was given.
    const std::vector<double> n = player.Numbers(player.LastCall(shown->Atom(), "Apply3DTransform"));
    ASSERT_EQ(n.size(), 16u);
    MATRIX placed;
    instance->GetMatrix(&placed);
    Matrix3D own;
    instance->GetMatrix3D(&own);
    Matrix3D expected;
    // Worked from the back: first the 3D matrix followed by the move, then the 2D placement in
    // front of that product. Swapping the factors would apply the move before the turn.
    Matrix3D::mulInPlace(expected, own, Matrix3D(move));
    Matrix3D::mulInPlace(expected, Matrix3D(placed), expected);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // Elements 12 to 14 are the translation, which the player is given in pixels while the
        // matrices hold twips, so 60 twips of move count as 3. The other elements have no unit and
        // are compared as they are.
        EXPECT_NEAR(n[i], i >= 12 && i <= 14 ? expected.m[i] / 20.0 : expected.m[i], 1e-3);
    }
    EXPECT_NE(expected.m[12], own.m[12]) << "the move is in it";
    d.key->ReleaseStagePlayerDisplayObjs(&player);
}
