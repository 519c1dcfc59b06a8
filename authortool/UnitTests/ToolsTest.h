// The "tools" suite: the drawing tools' drags driven without a mouse — a
// gesture object gets updates and a finish with chosen points and
// modifiers — and what lands in the document measured; five of its cases
// time long strokes.
//
// P and the three checks are for other suites that draw through the
// tools too.
#pragma once

#include "playerengine/Geometry.h"
#include "selftest/harness/KestoTestSuites.h"

class CSketchView;

namespace KestoUnitTests {

// A point given in pixels, in twips (20 to a pixel).
SPOINT P(int x, int y);

// Repaints the stage view at once, so that pending drawing happens now.
void UpdateViewNow(CSketchView* view);

// The rectangle of a and b grown on every side by half the pencil tool's
// stroke width (halved toward zero) when the tool draws a stroke: the
// bounds of a shape the pencil, line, rectangle and oval tools draw there.
SRECT ExpectedShapeBounds(SPOINT a, SPOINT b);

// The rectangle primitive tool's command id.
constexpr int kRectPrimitiveToolId = 33713;

class ToolsTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "tools";
    static nubraunittesting::Test* CreateTest();

    // The content bounds of the view's destination frame against the
    // rectangle of a and b grown by half the pencil's stroke width: exact.
    static bool TestPencilShapeBounds(CSketchView* view, SPOINT a, SPOINT b);
    // The same within the brush's size, the rectangle not grown.
    static bool TestBrushShapeBounds(CSketchView* view, SPOINT a, SPOINT b);
    // Whether the view's selection bounds overlap the rectangle of a and b
    // grown by half the pencil's stroke width.
    static bool TestLassoSelection(CSketchView* view, SPOINT a, SPOINT b);

    void DragGestureBrushStrokePerfLive(const nubraunittesting::TestContext& ctx);
    void DragGestureBrushStrokePerfPrev(const nubraunittesting::TestContext& ctx);
    void DragGesturePencilStrokePerfLive(const nubraunittesting::TestContext& ctx);
    void DragGesturePencilStrokePerfPrev(const nubraunittesting::TestContext& ctx);
    void DragGestureRectPerf(const nubraunittesting::TestContext& ctx);
    void DragGestureBrushStrokeTest(const nubraunittesting::TestContext& ctx);
    void DragGesturePencilStrokeTest(const nubraunittesting::TestContext& ctx);
    void DragGestureLineTest(const nubraunittesting::TestContext& ctx);
    void DragGestureLineObjTest(const nubraunittesting::TestContext& ctx);
    void DragGestureLineLargeTest(const nubraunittesting::TestContext& ctx);
    void DragGestureRectTest(const nubraunittesting::TestContext& ctx);
    void DragGestureRectObjTest(const nubraunittesting::TestContext& ctx);
    void DragGestureRectPrimTest(const nubraunittesting::TestContext& ctx);
    void DragGestureOvalTest(const nubraunittesting::TestContext& ctx);
    void DragGestureOvalObjTest(const nubraunittesting::TestContext& ctx);
    void DragGestureOvalPrimTest(const nubraunittesting::TestContext& ctx);
    void DragGestureManyOvalTest(const nubraunittesting::TestContext& ctx);
    void DragGestureLassoTest(const nubraunittesting::TestContext& ctx);

    // One long zig-zag stroke, rows `rowStep` pixels apart; with
    // `updateView` the view repaints after every update. Writes the number
    // of updates to the trace.
    void DragGestureBrushStrokePerf(const nubraunittesting::TestContext& ctx, int rowStep, bool updateView);
    void DragGesturePencilStrokePerf(const nubraunittesting::TestContext& ctx, int rowStep, bool updateView);

    enum class Shape { Line, Rectangle, Oval };
    // The option sequence of updates with every modifier, checked after each.
    void DragGestureShapeOptions(Shape shape, const char* msg, CSketchView* view);
    // A rectangle with a stroke of an odd number of twips, in a new document.
    void DragGestureOddStrokeRect(const char* msg);
    void DragGestureLassoOptions(const char* msg, const nubraunittesting::TestContext& ctx, CSketchView* view);
};

} // namespace KestoUnitTests
