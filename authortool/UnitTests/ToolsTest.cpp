#include "UnitTests/ToolsTest.h"

#include "DrawingTools/BrushStrokeGesture.h"
#include "DrawingTools/BrushTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/LassoTools.h"
#include "DrawingTools/PencilStrokeGesture.h"
#include "DrawingTools/ShapeToolGestures.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicUpdate.h"
#include "SketchView/SketchView.h"
#include "UnitTests/StageTestSupport.h"
#include "nubraui/ui/SubView.h"
#include "shell/App.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

SPOINT P(int x, int y)
{
    return SPOINT{x * 20, y * 20};
}

void UpdateViewNow(CSketchView* view)
{
    if (auto* subView = dynamic_cast<nubraui::ui::UI_SubView*>(view))
        subView->UI_UpdateNow(~0);
}

namespace {

constexpr int kLineTool = 33322;
constexpr int kRectTool = 33325;
constexpr int kOvalTool = 33323;
constexpr int kOvalPrimitiveTool = 33712;
constexpr int kLassoTool = 33510;
constexpr int kBrushTool = 33503;
constexpr int kPencilTool = 33512;

CKestoToolManager& Tools()
{
    return *CKestoToolManager::GetInstance();
}

PENCIL* Pencil()
{
    return Tools().Pencil();
}

// The content bounds of the frame that receives new drawing.
SRECT DestinationBounds(CSketchView* view)
{
    CPicBounds bounds;
    bounds.SetEmpty();
    if (CPicObj* frame = view->DestParent(false, false))
        frame->GetBounds(&bounds, false, true);
    return bounds.m_rect;
}

bool RectEqualWithin(const SRECT& a, const SRECT& b, int tolerance)
{
    return std::abs(a.xmin - b.xmin) <= tolerance && std::abs(a.xmax - b.xmax) <= tolerance &&
           std::abs(a.ymin - b.ymin) <= tolerance && std::abs(a.ymax - b.ymax) <= tolerance;
}

SRECT Spanned(SPOINT a, SPOINT b)
{
    SRECT r;
    RectSetPoint2(&a, &b, &r);
    return r;
}


// The case opening: a new document under its guard and its stage view.
CSketchView* OpenCaseDocument(std::unique_ptr<AutoCloseDocument>& closer)
{
    OpenNewDrawingDocument();
    kestopro::App* app = kestopro::App::GetApp();
    kestopro::BaseDocument* doc = app ? app->GetActiveDocument() : nullptr;
    KS_UNITTEST_ASSERT(doc != NULL);
    closer = std::make_unique<AutoCloseDocument>(doc);
    CSketchView* view = app->GetActiveSketchView();
    KS_UNITTEST_ASSERT(view != NULL);
    return view;
}

// Puts the object drawing setting back when the case ends, by a failure too.
class RestoreObjectDrawing {
public:
    RestoreObjectDrawing() : m_saved(Tools().useObjectDrawingModel) {}
    ~RestoreObjectDrawing() { Tools().SetUseObjectDrawingModel(m_saved ? 1 : 0); }
    RestoreObjectDrawing(const RestoreObjectDrawing&) = delete;
    RestoreObjectDrawing& operator=(const RestoreObjectDrawing&) = delete;

private:
    bool m_saved;
};

// Sets a stroke tool's live drawing for the case and puts it back after.
template <class Tool>
class LiveDrawingFor {
public:
    LiveDrawingFor(Tool* tool, bool on) : m_tool(tool), m_saved(tool->UseLiveDrawing()) { tool->SetUseLiveDrawing(on); }
    ~LiveDrawingFor() { m_tool->SetUseLiveDrawing(m_saved); }
    LiveDrawingFor(const LiveDrawingFor&) = delete;
    LiveDrawingFor& operator=(const LiveDrawingFor&) = delete;

private:
    Tool* m_tool;
    bool m_saved;
};

// Gives the pencil tool a stroke of the given width for the case and puts
// its stroke back after, by a failure too.
class StrokeWidthFor {
public:
    explicit StrokeWidthFor(int16_t width)
        : m_width(Pencil()->strokeStyle.thickness), m_none(Pencil()->strokeIsNone)
    {
        Pencil()->strokeStyle.thickness = width;
        Pencil()->strokeIsNone = false;
    }
    ~StrokeWidthFor()
    {
        Pencil()->strokeStyle.thickness = m_width;
        Pencil()->strokeIsNone = m_none;
    }
    StrokeWidthFor(const StrokeWidthFor&) = delete;
    StrokeWidthFor& operator=(const StrokeWidthFor&) = delete;

private:
    decltype(SHAPE_LINE::thickness) m_width;
    bool m_none;
};

void SetCornerRadii(int32_t radius)
{
    for (int32_t& r : Pencil()->ActiveSettings().rectRadii)
        r = radius;
}

// The zig-zag stroke of the timing cases: rows from y 20 below 400, 55
// points each, 10 pixels off the row in turns. Gives the number of updates.
int DriveZigZagStroke(DragGesture& gesture, CSketchView* view, int rowStep, bool updateView)
{
    int count = 0;
    SPOINT previous = P(0, 0);
    int a = 10;
    for (int base = 20; base < 400; base += rowStep) {
        int y = base;
        for (int x = 0; x <= 540; x += 10) {
            y -= a;
            const SPOINT current = P(x, y);
            gesture.DragUpdate(current, previous, P(0, 0), 0, 0, 0);
            ++count;
            a = -a;
            if (updateView)
                UpdateViewNow(view);
            previous = current;
        }
    }
    gesture.DragFinished(previous, P(0, 0), 0, 0, 0);
    return count;
}

void TraceStrokeCount(const TestContext& ctx, int count)
{
    ctx.TraceOut() << revozodod::utility::AsciiToUTF16("Number of strokes: " + std::to_string(count) + "\n");
}

} // namespace

SRECT ExpectedShapeBounds(SPOINT a, SPOINT b)
{
    SRECT r = Spanned(a, b);
    const PENCIL* pencil = Pencil();
    if (!pencil->strokeIsNone)
        RectInset(static_cast<SCOORD>(-(pencil->strokeStyle.thickness / 2)), &r);
    return r;
}

bool ToolsTest::TestPencilShapeBounds(CSketchView* view, SPOINT a, SPOINT b)
{
    UpdateViewNow(view);
    const SRECT expected = ExpectedShapeBounds(a, b);
    const SRECT actual = DestinationBounds(view);
    return RectEqual(&actual, &expected);
}

bool ToolsTest::TestBrushShapeBounds(CSketchView* view, SPOINT a, SPOINT b)
{
    UpdateViewNow(view);
    const SRECT expected = Spanned(a, b);
    const SRECT actual = DestinationBounds(view);
    const CNibDef nib = Tools().Brush()->nibDef;
    SPOINT scaled{nib.width, nib.height};
    PointScale(&scaled, nib.size * 20);
    const int tolerance = std::max(std::abs(scaled.x), std::abs(scaled.y));
    return RectEqualWithin(actual, expected, tolerance);
}

bool ToolsTest::TestLassoSelection(CSketchView* view, SPOINT a, SPOINT b)
{
    UpdateViewNow(view);
    const SRECT expected = ExpectedShapeBounds(a, b);
    SRECT selection;
    view->SelectionBounds(&selection, false);
    return RectTestIntersect(&selection, &expected);
}

nubraunittesting::Test* ToolsTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    static constexpr struct {
        const char* name;
        void (ToolsTest::*method)(const TestContext&);
    } kCases[] = {
        {"brushPerfLive", &ToolsTest::DragGestureBrushStrokePerfLive},
        {"brushPerfPrev", &ToolsTest::DragGestureBrushStrokePerfPrev},
        {"pencilPerfLive", &ToolsTest::DragGesturePencilStrokePerfLive},
        {"pencilPerfPrev", &ToolsTest::DragGesturePencilStrokePerfPrev},
        {"rectPerf", &ToolsTest::DragGestureRectPerf},
        {"brushTest", &ToolsTest::DragGestureBrushStrokeTest},
        {"pencilTest", &ToolsTest::DragGesturePencilStrokeTest},
        {"lineTest", &ToolsTest::DragGestureLineTest},
        {"lineObjTest", &ToolsTest::DragGestureLineObjTest},
        {"lineLargeTest", &ToolsTest::DragGestureLineLargeTest},
        {"rectTest", &ToolsTest::DragGestureRectTest},
        {"rectObjTest", &ToolsTest::DragGestureRectObjTest},
        {"rectPrimTest", &ToolsTest::DragGestureRectPrimTest},
        {"ovalTest", &ToolsTest::DragGestureOvalTest},
        {"ovalObjTest", &ToolsTest::DragGestureOvalObjTest},
        {"ovalPrimTest", &ToolsTest::DragGestureOvalPrimTest},
        {"ovalManyTest", &ToolsTest::DragGestureManyOvalTest},
        {"lassoTest", &ToolsTest::DragGestureLassoTest},
    };
    for (const auto& c : kCases)
        suite->AddTest(new TestCase<ToolsTest>(c.name, c.method));
    return suite;
}

// ---- The timing cases.

void ToolsTest::DragGestureBrushStrokePerfLive(const TestContext& ctx)
{
    LiveDrawingFor<BRUSH> live(Tools().Brush(), true);
    DragGestureBrushStrokePerf(ctx, 40, true);
}

void ToolsTest::DragGestureBrushStrokePerfPrev(const TestContext& ctx)
{
    LiveDrawingFor<BRUSH> live(Tools().Brush(), false);
    DragGestureBrushStrokePerf(ctx, 40, true);
}

void ToolsTest::DragGesturePencilStrokePerfLive(const TestContext& ctx)
{
    LiveDrawingFor<PENCIL> live(Pencil(), true);
    DragGesturePencilStrokePerf(ctx, 20, true);
}

void ToolsTest::DragGesturePencilStrokePerfPrev(const TestContext& ctx)
{
    LiveDrawingFor<PENCIL> live(Pencil(), false);
    DragGesturePencilStrokePerf(ctx, 20, true);
}

void ToolsTest::DragGestureBrushStrokePerf(const TestContext& ctx, int rowStep, bool updateView)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    Tools().ActivateTool(kBrushTool);
    DragGestureBrushStroke gesture(Tools().Brush(), view, P(0, 0), P(0, 0));
    TraceStrokeCount(ctx, DriveZigZagStroke(gesture, view, rowStep, updateView));
}

void ToolsTest::DragGesturePencilStrokePerf(const TestContext& ctx, int rowStep, bool updateView)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    Tools().ActivateTool(kPencilTool);
    DragGesturePencilTool gesture(Pencil(), view, P(0, 0));
    TraceStrokeCount(ctx, DriveZigZagStroke(gesture, view, rowStep, updateView));
}

void ToolsTest::DragGestureRectPerf(const TestContext&)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    DragGestureRectangleTool gesture(Pencil(), view, P(0, 0), false);
    SPOINT previous = P(50, 50);
    for (int i = 0; i < 300; ++i) {
        const SPOINT current = P(50 + i, 50 + i);
        gesture.DragUpdate(current, previous, P(50, 50), 0, 0, 0);
        UpdateViewNow(view);
        previous = current;
    }
    gesture.DragFinished(P(349, 349), P(50, 50), 0, 0, 0);
}

// ---- The shape cases.

void ToolsTest::DragGestureBrushStrokeTest(const TestContext&)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    const bool checkBoundsDuringDragUpdate = Tools().Brush()->UseLiveDrawing();
    DragGestureBrushStroke gesture(Tools().Brush(), view, P(0, 0), P(0, 0));
    gesture.DragUpdate(P(550, 400), P(0, 0), P(0, 0), 0, 0, 0);
    KS_UNITTEST_ASSERT(!checkBoundsDuringDragUpdate || TestBrushShapeBounds(view, P(0, 0), P(550, 400)));
    gesture.DragFinished(P(550, 400), P(0, 0), 0, 0, 0);
    KS_UNITTEST_ASSERT(TestBrushShapeBounds(view, P(0, 0), P(550, 400)));
}

void ToolsTest::DragGesturePencilStrokeTest(const TestContext&)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    const bool checkBoundsDuringDragUpdate = Pencil()->UseLiveDrawing();
    DragGesturePencilTool gesture(Pencil(), view, P(0, 0));
    gesture.DragUpdate(P(550, 400), P(0, 0), P(0, 0), 0, 0, 0);
    KS_UNITTEST_ASSERT(!checkBoundsDuringDragUpdate || TestPencilShapeBounds(view, P(0, 0), P(550, 400)));
    gesture.DragFinished(P(550, 400), P(0, 0), 0, 0, 0);
    KS_UNITTEST_ASSERT(TestPencilShapeBounds(view, P(0, 0), P(550, 400)));
}

void ToolsTest::DragGestureShapeOptions(Shape shape, const char* msg, CSketchView* view)
{
    std::unique_ptr<DragGesture> gesture;
    switch (shape) {
    case Shape::Line:
        gesture = std::make_unique<DragGestureLineTool>(Pencil(), view, P(0, 0));
        break;
    case Shape::Rectangle:
        gesture = std::make_unique<DragGestureRectangleTool>(Pencil(), view, P(0, 0), false);
        break;
    case Shape::Oval:
        gesture = std::make_unique<DragGestureOvalTool>(Pencil(), view, P(0, 0), false);
        break;
    }
    const bool line = shape == Shape::Line;
    // Each update redraws the shape from the start point: constrain
    // squares a rectangle or oval and puts a line on a multiple of 45
    // degrees; from centre takes the start point as the centre.
    struct Step {
        SPOINT current, previous;
        signed char fromCentre, constrain, third;
        SPOINT a, b;
        const char* text;
    };
    std::vector<Step> steps = {
        {P(100, 50), P(0, 0), 0, 0, 0, P(0, 0), P(100, 50), "P(0,0), P(100,50)"},
        {P(200, 50), P(100, 50), 0, 0, 1, P(0, 0), P(200, 50), "P(0,0), P(200,50)"},
        {P(100, 50), P(200, 50), 0, 1, 0, P(0, 0), P(100, 100), "P(0,0), P(100,100)"},
    };
    if (line) {
        steps.push_back({P(200, 50), P(100, 50), 0, 1, 1, P(0, 0), P(200, 0), "P(0,0), P(200,0)"});
        steps.push_back({P(50, 200), P(200, 50), 0, 1, 1, P(0, 0), P(0, 200), "P(0,0), P(0,200)"});
    } else {
        steps.push_back({P(200, 50), P(100, 50), 0, 1, 1, P(0, 0), P(200, 200), "P(0,0), P(200,200)"});
    }
    steps.push_back({P(100, 50), P(200, 50), 1, 0, 0, P(-100, -50), P(100, 50), "P(-100,-50), P(100,50)"});
    steps.push_back({P(200, 50), P(100, 50), 1, 0, 1, P(-200, -50), P(200, 50), "P(-200,-50), P(200,50)"});
    steps.push_back({P(100, 50), P(200, 50), 1, 1, 0, P(-100, -100), P(100, 100), "P(-100,-100), P(100,100)"});
    // A line constrained toward P(200,50) is horizontal, from the centre too.
    if (line)
        steps.push_back({P(200, 50), P(100, 50), 1, 1, 1, P(-200, 0), P(200, 0), "P(-200,0), P(200,0)"});
    else
        steps.push_back({P(200, 50), P(100, 50), 1, 1, 1, P(-200, -200), P(200, 200), "P(-200,-200), P(200,200)"});
    for (const Step& step : steps) {
        gesture->DragUpdate(step.current, step.previous, P(0, 0), step.fromCentre, step.constrain, step.third);
        KS_UNITTEST_ASSERT_MSG(TestPencilShapeBounds(view, step.a, step.b),
                               "TestPencilShapeBounds(view, " << step.text << ") : " << msg);
    }
    gesture->DragFinished(P(200, 50), P(0, 0), 0, 0, 0);
    KS_UNITTEST_ASSERT_MSG(TestPencilShapeBounds(view, P(0, 0), P(200, 50)), msg);
}

// A rectangle drawn with a stroke of an odd number of twips: its bounds
// grow by half the stroke, the half taken toward zero, on every side. In a
// document of its own, so that no earlier drawing adds to the bounds.
void ToolsTest::DragGestureOddStrokeRect(const char* msg)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    StrokeWidthFor odd(25);
    DragGestureRectangleTool gesture(Pencil(), view, P(0, 0), false);
    gesture.DragFinished(P(200, 50), P(0, 0), 0, 0, 0);
    UpdateViewNow(view);
    const SRECT actual = DestinationBounds(view);
    const SRECT expected{-12, 4012, -12, 1012}; // xmin, xmax, ymin, ymax
    KS_UNITTEST_ASSERT_MSG(RectEqual(&actual, &expected),
                           "odd stroke width: " << actual.xmin << " " << actual.xmax << " " << actual.ymin << " "
                                                << actual.ymax << " : " << msg);
    KS_UNITTEST_ASSERT_MSG(TestPencilShapeBounds(view, P(0, 0), P(200, 50)), "odd stroke width : " << msg);
}

#define KS_SHAPE_CASE(method, tool, shape, objectDrawing, msg)                                              \
    void ToolsTest::method(const TestContext&)                                                              \
    {                                                                                                       \
        std::unique_ptr<AutoCloseDocument> closer;                                                          \
        CSketchView* view = OpenCaseDocument(closer);                                                       \
        RestoreObjectDrawing restore;                                                                       \
        Tools().ActivateTool(tool);                                                                         \
        Tools().SetUseObjectDrawingModel(objectDrawing);                                                    \
        DragGestureShapeOptions(shape, msg, view);                                                          \
        if (shape == Shape::Rectangle)                                                                      \
            DragGestureOddStrokeRect(msg);                                                                  \
    }

KS_SHAPE_CASE(DragGestureLineTest, kLineTool, Shape::Line, 0, "line shape error")
KS_SHAPE_CASE(DragGestureLineObjTest, kLineTool, Shape::Line, 1, "line object error")
KS_SHAPE_CASE(DragGestureRectTest, kRectTool, Shape::Rectangle, 0, "rect shape error")
KS_SHAPE_CASE(DragGestureRectObjTest, kRectTool, Shape::Rectangle, 1, "rect object error")
KS_SHAPE_CASE(DragGestureOvalTest, kOvalTool, Shape::Oval, 0, "oval shape error")
KS_SHAPE_CASE(DragGestureOvalObjTest, kOvalTool, Shape::Oval, 1, "oval object error")
#undef KS_SHAPE_CASE

void ToolsTest::DragGestureRectPrimTest(const TestContext&)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    Tools().ActivateTool(kRectPrimitiveToolId);
    SetCornerRadii(0);
    DragGestureShapeOptions(Shape::Rectangle, "rect primitive error", view);
    view->HandleEditUndo();
    SetCornerRadii(320);
}

void ToolsTest::DragGestureOvalPrimTest(const TestContext&)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    Tools().ActivateTool(kOvalPrimitiveTool);
    DragGestureShapeOptions(Shape::Oval, "oval primitive error", view);
}

void ToolsTest::DragGestureLineLargeTest(const TestContext&)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    RestoreObjectDrawing restore;
    Tools().ActivateTool(kLineTool);
    Tools().SetUseObjectDrawingModel(1);
    DragGestureLineTool gesture(Pencil(), view, P(0, 0));
    gesture.DragFinished(P(-500, -500), P(1000, 1000), 0, 0, 0);
    KS_UNITTEST_ASSERT_MSG(TestPencilShapeBounds(view, P(-500, -500), P(1000, 1000)), "line object error");
}

void ToolsTest::DragGestureManyOvalTest(const TestContext&)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    RestoreObjectDrawing restore;
    Tools().SetUseObjectDrawingModel(1);
    Tools().ActivateTool(kOvalTool);
    DragGestureOvalTool gesture(Pencil(), view, P(0, 0), false);
    // Each finish takes back the oval of the one before: one oval, the latest.
    for (int i = 1; i <= 100; ++i) {
        const int loc = i * (i + 100);
        gesture.DragFinished(P(-loc, -loc), P(loc, loc), 0, 0, 0);
        KS_UNITTEST_ASSERT_MSG(TestPencilShapeBounds(view, P(-loc, -loc), P(loc, loc)),
                               "many objects error at " << loc);
    }
}

void ToolsTest::DragGestureLassoTest(const TestContext& ctx)
{
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = OpenCaseDocument(closer);
    RestoreObjectDrawing restore;
    Tools().ActivateTool(kRectTool);
    Tools().SetUseObjectDrawingModel(0);
    {
        DragGestureRectangleTool gesture(Pencil(), view, P(0, 0), false);
        gesture.DragFinished(P(200, 200), P(0, 0), 0, 0, 0);
        KS_UNITTEST_ASSERT_MSG(TestPencilShapeBounds(view, P(0, 0), P(200, 200)), "rectangle error");
    }
    Tools().ActivateTool(kLassoTool);
    DragGestureLassoOptions("lasso tool error", ctx, view);
}

void ToolsTest::DragGestureLassoOptions(const char* msg, const TestContext&, CSketchView* view)
{
    DragGestureLassoTool gesture(Pencil(), view, P(100, 100));
    gesture.DragUpdate(P(300, 100), P(100, 100), P(100, 100), 0, 0, 0);
    gesture.DragUpdate(P(300, 300), P(300, 100), P(100, 100), 0, 0, 0);
    gesture.DragUpdate(P(100, 300), P(300, 300), P(100, 100), 0, 1, 0);
    gesture.DragFinished(P(100, 100), P(0, 0), 0, 0, 0);
    KS_UNITTEST_ASSERT_MSG(TestLassoSelection(view, P(100, 0), P(300, 300)), msg);
}

} // namespace KestoUnitTests
