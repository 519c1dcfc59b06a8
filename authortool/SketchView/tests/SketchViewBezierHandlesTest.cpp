// The curve handles over the stage: a motion tween's path shows its picked
// curves in its layer's colour while the view shows curve handles.
#include <gtest/gtest.h>

#include <vector>

#include "Geometry/BezierCurveList.h"
#include "MotionPathStage.h"
#include "ObjectStore/PicLayer.h"
#include "Renderer/Draw.h"

namespace {

using namespace sketchviewtest;

// Records the stroke colour of every path drawn.
class CurveHandlesRecordingDraw : public CDraw
{
public:
    void DrawPath(PATH*, SHAPE_LINE* line, SHAPE_FILL*) override { lines.push_back(line ? line->fill.color.all : 0); }
    void DrawHandle(SPOINT*, int, SRGB*) override {}
    std::vector<uint32_t> lines;
};

// The path's handles show on the current layer only, also over onion skins
// and while editing several frames, never on a hidden or locked layer.
TEST(SketchViewBezierHandles, AMotionPathShowsItsPickedCurvesOnTheCurrentLayer)
{
    constexpr uint32_t kPathLayerColour = 0x00336699u;
    struct Case {
        const char* name;
        bool otherLayerCurrent;
        bool hidden;
        bool locked;
        int onionMode;
        bool drawn;
    };
    const Case cases[] = {
        {"current layer", false, false, false, 0, true},
        {"another layer current", true, false, false, 0, false},
        {"hidden", false, true, false, 0, false},
        {"locked", false, false, true, 0, false},
        {"onion skins", false, false, false, CSketchView::kShowBetween, true},
        {"editing several frames", false, false, false, CSketchView::kEditMultiple, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionPathStage s;
        ASSERT_TRUE(s.created);
        s.layer->SetLayerColor(kPathLayerColour);
        CPicLayer* other = s.d.AddLayer({20});
        if (c.otherLayerCurrent)
            other->SetCurrent();
        s.layer->SetHidden(c.hidden, false);
        s.layer->SetLocked(c.locked, false);
        if (c.onionMode) {
            s.view.SetOnionMarkers(0, 19);
            s.view.SetOnionMode(c.onionMode);
        }
        s.view.SetDisplayBezierCurveHandles(true);
        // A new layer colour drops the path; the next evaluation makes it
        // again in that colour.
        s.key->CalcMotionObjectBetween(0, -1);
        CMotionPathShape* path = s.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        CBezierCurveList* curves = path->shape.bezierList;
        ASSERT_NE(curves, nullptr);
        ASSERT_GT(curves->GetNumCurves(), 0);

        curves->SelectAllCurveSegments(0);
        CurveHandlesRecordingDraw unpicked;
        s.view.DrawBezierHandles(&unpicked);
        EXPECT_TRUE(unpicked.lines.empty()) << "only picked curves show";

        curves->SelectAllCurveSegments(1);
        CurveHandlesRecordingDraw draw;
        s.view.DrawBezierHandles(&draw);
        if (!c.drawn) {
            EXPECT_TRUE(draw.lines.empty());
            continue;
        }
        ASSERT_EQ(draw.lines.size(), static_cast<size_t>(curves->GetNumCurves()));
        for (uint32_t colour : draw.lines)
            EXPECT_EQ(colour & 0x00FFFFFFu, kPathLayerColour);
    }
}

} // namespace
