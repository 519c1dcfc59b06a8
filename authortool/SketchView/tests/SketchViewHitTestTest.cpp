// What a point of the stage hits: guides before objects, the objects of a
// frame before its own drawing, locks, outline view, tweens, and the view's
// tolerances.
#include <gtest/gtest.h>

#include <memory>

#include "AppFramework/SketchDoc.h"
#include "DrawingAssistant/Assistant.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/ui/Input.h"
#include "DrawingTools/Tool.h"
#include "ObjectStore/StageViewMatrix.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// Tolerances scale with the view's pixel size, so the tests set that size directly and can give
// exact twip distances whatever the zoom.
class HitView : public TestSketchView
{
public:
    void SetPixelSize(int32_t twips) { m_pixelSize = twips; }
};

// A scene with a raw red square in the bottom layer's keyframe (0..1000)
// and a top layer holding a plain object square at 2000..3000 and a
// drawing object at 4000..5000. Pixel size 20 twips, "Tap" level 2: the
// maximum tolerance is 80 twips.
struct HitScene {
    // Members are built in this order, and the later ones depend on it: the layers need the
    // document, and the frames need the layers. The view comes last, so it is destroyed while the
    // document it shows still exists.
    StageDocument d;
    CPicLayer* top = d.AddLayer({1}, u"top");
    CPicLayer* bottom = d.AddLayer({1}, u"bottom");
    CPicFrame* topFrame = top->FindFrame(0);
    CPicFrame* bottomFrame = bottom->FindFrame(0);
    CPicShape* plain = new CPicShape(false);
    CPicShape* drawing = new CPicShape(false);
    HitView view;
    HitScene()
    {
        // The assistant settings are global, so an earlier test may have changed them. Each scene
        // sets both levels again and calls Update before any hit is tested.
        gAssistant.tap = 2;
        gAssistant.connect = 2;
        gAssistant.Update();
        AddFilledRect(bottomFrame, SRECT{0, 1000, 0, 1000}, kRed);
        topFrame->AddChild(plain);
        AddFilledRect(plain, SRECT{2000, 3000, 0, 1000}, kRed);
        plain->SetFloater(true);
        topFrame->AddChild(drawing);
        AddFilledRect(drawing, SRECT{4000, 5000, 0, 1000}, kRed);
        // This bit is what sets the two objects apart for hit testing: a hit on this one also
        // reports its shape and contour, while a hit on the plain one reports only the object.
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        view.SetPage(&d.scene);
        view.SetPixelSize(20);
    }
    // Each query gets a new target, so nothing carries over from an earlier hit. The result of
    // FindTarget is dropped here; tests that check it build their own target.
    CSketchViewTarget At(SCOORD x, SCOORD y)
    {
        CSketchViewTarget t;
        t.point = SPOINT{x, y};
        view.FindTarget(&t);
        return t;
    }
};

TEST(SketchViewHitTest, Tolerances)
{
    HitView view;
    view.SetPixelSize(20);
    // The distances are in twips at 20 twips a pixel. "Tap" sets the first three: level 2 gives 2,
    // 4 and 7 pixels, so 40, 80 and 140. "Connect" sets only the drag distance: level 3 gives 16
    // pixels, so 320.
    struct Case {
        uint16_t tap, connect;
        int32_t min, max, handle, drag;
    } cases[] = {
        {2, 2, 40, 80, 140, 200},
        {0, 0, 20, 40, 80, 200},   // "Connect" 0 snaps at 10 pixels, not 0
        {3, 3, 80, 160, 200, 320},
        {1, 1, 20, 40, 80, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap);
        gAssistant.tap = c.tap;
        gAssistant.connect = c.connect;
        gAssistant.Update();
        EXPECT_EQ(view.HitMinErr(), c.min);
        EXPECT_EQ(view.HitMaxErr(), c.max);
        EXPECT_EQ(view.HitHandleErr(), c.handle);
        EXPECT_EQ(view.DragErr(), c.drag);
    }
    // The levels outlive this test, so they go back to 2. A test that uses a HitView without a
    // HitScene does not set them itself.
    gAssistant.tap = 2;
    gAssistant.connect = 2;
    gAssistant.Update();
}

TEST(SketchViewHitTest, WhatEachKindOfObjectAnswers)
{
    HitScene s;
    {
        SCOPED_TRACE("raw shape");
        const CSketchViewTarget t = s.At(500, 500);
        EXPECT_EQ(t.obj, nullptr);
        // A raw shape belongs to the keyframe's own drawing, so the frame is reported as the shape
        // holder and there is no object.
        EXPECT_EQ(t.shapeObj, s.bottomFrame);
        EXPECT_NE(t.contour, nullptr);
        EXPECT_EQ(t.frameNum, 0);
    }
    {
        SCOPED_TRACE("drawing object");
        const CSketchViewTarget t = s.At(4500, 500);
        EXPECT_EQ(t.obj, s.drawing);
        EXPECT_EQ(t.shapeObj, s.drawing);
        EXPECT_NE(t.contour, nullptr);
    }
    {
        SCOPED_TRACE("object that holds no drawing of its own to pick");
        const CSketchViewTarget t = s.At(2500, 500);
        EXPECT_EQ(t.obj, s.plain);
        EXPECT_EQ(t.shapeObj, nullptr);
        EXPECT_EQ(t.contour, nullptr);
    }
    {
        SCOPED_TRACE("empty stage");
        // The point is 3000 twips right of the last square, far beyond any tolerance.
        CSketchViewTarget t;
        t.point = SPOINT{8000, 6000};
        EXPECT_FALSE(s.view.FindTarget(&t));
        EXPECT_EQ(t.obj, nullptr);
        EXPECT_EQ(t.shapeObj, nullptr);
    }
}

TEST(SketchViewHitTest, LockedObjectsAndOutlineView)
{
    HitScene s;
    s.drawing->Lock(true, false);
    EXPECT_EQ(s.At(4500, 500).obj, nullptr);
    // Unlocked again before the outline checks; a drawing object still locked would give the null
    // expected at the end for the wrong reason.
    s.drawing->Lock(false, false);

    // Outline view: a fill away from its edges is not hit, its edge is.
    s.bottom->SetOutlineViewMode(true);
    // The middle of the square is 500 twips from its nearest edge, well over the 80 twip
    // tolerance, while x = 1000 lies on the right edge.
    EXPECT_EQ(s.At(500, 500).shapeObj, nullptr);
    EXPECT_EQ(s.At(1000, 500).shapeObj, s.bottomFrame);
    // The layer's own outline mode goes off first, so the misses below come from the view's draw
    // mode alone. They cover both layers, the top one never having been in outline mode itself.
    s.bottom->SetOutlineViewMode(false);
    s.view.SetDrawMode(CStageView::kDrawOutlines);
    EXPECT_EQ(s.At(4500, 500).obj, nullptr);
    EXPECT_EQ(s.At(500, 500).shapeObj, nullptr);
}

TEST(SketchViewHitTest, GuidesComeFirst)
{
    HitScene s;
    // The tap at x = 4500 is 40 twips from both vertical guides, a tie in which the one added
    // first, at 4460, is expected. The horizontal guide at y = 3000 serves the tolerance rows:
    // 3080 is 80 away and misses, 3079 is 79 away and hits.
    for (CGuideLine guide : {CGuideLine(true, 4460), CGuideLine(true, 4540), CGuideLine(false, 3000)})
        s.d.content->AddGuide(guide);
    struct Case {
        const char* name;
        bool visible, locked;
        SPOINT point;
        int guideIndex;   // -1: no guide, the object under it
    } cases[] = {
        {"visible unlocked guide over the object", true, false, {4500, 500}, 0},
        {"hidden guides", false, false, {4500, 500}, -1},
        {"locked guides", true, true, {4500, 500}, -1},
        {"exactly at the tolerance", true, false, {6000, 3080}, -1},
        {"just inside the tolerance", true, false, {6000, 3079}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.d.doc.ShowGuides(c.visible);
        s.d.doc.LockGuides(c.locked);
        CSketchViewTarget t;
        t.point = c.point;
        s.view.FindTarget(&t);
        if (c.guideIndex < 0) {
            EXPECT_EQ(t.guide, nullptr);
        } else {
            ASSERT_NE(t.guide, nullptr);
            // Index 0 stands for 4460 and any other index for 3000, so a row expecting the guide
            // at 4540 would need this line extended.
            EXPECT_EQ(t.guide->Location(), c.guideIndex == 0 ? 4460 : 3000);
            // The guide hides the drawing object under the same point: a target names one or the
            // other.
            EXPECT_EQ(t.obj, nullptr);
            EXPECT_EQ(t.frameNum, 0);
        }
        // Only the taps at x = 4500 have an object beneath them; the missed tap at 6000 lies over
        // empty stage.
        if (c.guideIndex < 0 && c.point.x == 4500) {
            EXPECT_EQ(t.obj, s.drawing);
        }
    }
}

TEST(SketchViewHitTest, TransformationPointOfASelectedObject)
{
    HitScene s;
    // The point is put 3000 twips from its own square and 1000 from the nearest other one, so a
    // hit there can come only from the transformation point.
    const SPOINT centre{6000, 500};
    s.plain->SetCenter(&centre);
    s.plain->Select(true, true);
    // 80 twips away is outside the tolerance, 79 inside.
    EXPECT_EQ(s.At(6080, 500).obj, nullptr);
    EXPECT_EQ(s.At(6079, 500).obj, s.plain);
    // Unselected, the point means nothing.
    s.plain->Select(false, true);
    EXPECT_EQ(s.At(6000, 500).obj, nullptr);
}

TEST(SketchViewHitTest, InBetweenFramesOfAShapeTween)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({5});
    CPicFrame* key = layer->FindFrame(0);
    AddFilledRect(key, SRECT{0, 1000, 0, 1000}, kRed);
    key->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kShapeTween | CPicFrame::kDefaultKeyMode));
    HitView view;
    view.SetPage(&d.scene);
    view.SetPixelSize(20);
    // Frame 2 lies inside the five-frame span that starts at keyframe 0, so the stage shows an
    // in-between shape there and not the key's drawing.
    view.SetActiveFrame(2);
    CSketchViewTarget t;
    t.point = SPOINT{500, 500};
    // The search reports no hit but still fills in the tween's keyframe, so a false result does
    // not mean the target was left untouched.
    EXPECT_FALSE(view.FindTarget(&t));
    EXPECT_EQ(t.tweenFrame, key);
    EXPECT_EQ(t.obj, nullptr);
    EXPECT_EQ(t.shapeObj, nullptr);
    // At the keyframe itself the drawing is hit.
    view.SetActiveFrame(0);
    // A new target, so the tween frame found above cannot be taken for a result of this search.
    CSketchViewTarget atKey;
    atKey.point = SPOINT{500, 500};
    EXPECT_TRUE(view.FindTarget(&atKey));
    EXPECT_EQ(atKey.shapeObj, key);
    EXPECT_EQ(atKey.tweenFrame, nullptr);
}

TEST(SketchViewHitTest, MotionPathsFollowThePreference)
{
    // A motion tween span on the bottom layer while the top one is current.
    HitScene s;
    s.bottomFrame->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
    s.top->SetCurrent();
    CSketchViewTarget t;
    // A path can be hit when the preference is on or its layer is current, and never during
    // playback: the last row has both in its favour and still fails because the view is playing.
    struct Case {
        int always;
        bool current, playing, hittable;
    } cases[] = {
        {0, false, false, false}, {1, false, false, true}, {0, true, false, true}, {1, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.always << c.current << c.playing);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", c.always);
        (c.current ? s.bottom : s.top)->SetCurrent();
        s.view.SetPlaying(c.playing);
        EXPECT_EQ(s.view.MotionPathHittable(&t, s.bottomFrame), c.hittable);
        // The last row leaves the view playing, which alone would make the checks after the loop
        // false. With playback off, the preference on and the bottom layer current, only the
        // motionPaths flag or the frame's key mode can decide them.
        s.view.SetPlaying(false);
    }
    t.motionPaths = false;
    EXPECT_FALSE(s.view.MotionPathHittable(&t, s.bottomFrame));
    // A span that is no motion tween never has a path.
    t.motionPaths = true;
    EXPECT_FALSE(s.view.MotionPathHittable(&t, s.topFrame));
    // The preference is stored outside the scene, so it is put back to 0 for the tests that
    // follow.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", 0);
}

} // namespace

namespace {

TEST(SketchViewHitTest, TheActiveViewWithALiveStageShowsItsDisplayObjects)
{
    HitScene s;
    RecordingStagePlayer recording;
    // The display object belongs to a different player from the one given to the view below. The
    // matrix is still found, so what counts is that the active view has a live stage, not whose
    // player it is.
    StageDisplayObject display(&recording, 1, nullptr);
    MATRIX m;
    // Not the active view, or no live stage: no view shows it.
    EXPECT_FALSE(GetStageViewMatrix(&display, &m));
    SetActiveSketchView(&s.view);
    // The view is active now but has no player yet, so this covers the second of the two
    // conditions alone.
    EXPECT_FALSE(GetStageViewMatrix(&display, &m));
    RecordingStagePlayer player;
    s.view.SetStagePlayer(&player);
    ASSERT_TRUE(GetStageViewMatrix(&display, &m));
    MATRIX expected;
    s.view.DocToDevice(&expected, false, false);
    EXPECT_TRUE(MatrixEqual(&m, &expected));
    EXPECT_FALSE(GetStageViewMatrix(nullptr, &m));
    // The player is a local destroyed before the scene, and the active view pointer is global, so
    // both links are cleared before either object goes away.
    s.view.SetStagePlayer(nullptr);
    SetActiveSketchView(nullptr);
}

} // namespace

namespace {

// A node that plays a movie of its own, or an ordinary one.
class CaptureNode : public nubraui::ui::UI_Node {
public:
    explicit CaptureNode(bool player) : m_player(player) {}
    bool IsEmbeddedPlayer() const override { return m_player; }

private:
    bool m_player;
};

// A mouse capture holds the stage's layer updates back, except one of an
// embedded player; asked to skip, the answer is left as it was.
TEST(SketchViewHitTest, OnlyACaptureOutsideAnEmbeddedPlayerIsActive)
{
    using nubraui::ui::MouseEvent;
    nubraui::ui::UI_NodeManager* manager = nubraui::ui::UI_NodeManager::Get(true);
    // Starts as true, so the false expected below shows that the call wrote the answer.
    bool active = true;
    CheckActiveInputCapture(false, active);
    EXPECT_FALSE(active) << "no capture";
    struct Case {
        bool player;
        bool active;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        // The capture holds the address of this local node, so it has to end before the loop body
        // does.
        CaptureNode node(c.player);
        manager->BeginInputCapture(
            std::make_shared<nubraui::ui::InputCapture>(&node, MouseEvent(MouseEvent::kPress, 1, 1, {0, 0}, 0)));
        // The flag starts as the opposite of the expected answer, so a call that wrote nothing
        // would fail. With an ordinary node it starts false and must become true.
        active = !c.active;
        CheckActiveInputCapture(false, active);
        EXPECT_EQ(active, c.active) << c.player;
        bool untouched = !c.active;
        // The same capture is still on, and the call above has just shown that it would flip this
        // value. Finding it unchanged proves that skipping writes nothing.
        CheckActiveInputCapture(true, untouched);
        EXPECT_EQ(untouched, !c.active);
        manager->EndInputCapture(true);
    }
}

} // namespace
