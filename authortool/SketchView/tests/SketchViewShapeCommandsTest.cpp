// Soften Fill Edges and Convert Lines to Fills on the stage's selection:
// what each reaches (the frame's selected parts, selected drawing objects,
// rectangle objects made plain first), one undo step each, and the shapes
// the edge cap leaves whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"

#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "SketchViewFixture.h"
#include "Utility/TraceHost.h"

namespace {

using namespace sketchviewtest;

// Ends the edit that built a shape, as the end of a real edit does.
void ShapeCmdSettle(CPicShape* object)
{
    ShapeSimplify(&object->shape);
    SRECT changed;
    ShapeCalcUpdate(&object->shape, &changed);
}

int ShapeCmdStrokes(SHAPE* s)
{
    int n = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        n += (e->line & styleIndexMask) != 0;
    return n;
}

// The alpha of the fill at a point (twips) of a shape, -1 where none.
int ShapeCmdAlphaAt(SHAPE* s, SCOORD x, SCOORD y)
{
    const SPOINT p{x << shapeUnitShift, y << shapeUnitShift};
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    if (!c || (c->fill & styleIndexMask) == 0)
        return -1;
    SHAPE_FILL fill{};
    ShapeGetFill(s, c->fill, &fill);
    return static_cast<int>(fill.color.all >> 24);
}

class ShapeCmdTraceLog : public kestoprocore::trace::TraceHandler
{
public:
    ShapeCmdTraceLog() { m_previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~ShapeCmdTraceLog() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override { lines += text; }
    std::u16string lines;

private:
    kestoprocore::trace::TraceHandler* m_previous = nullptr;
};

// A keyframe whose drawing holds a red square (2000 twips from the origin)
// and a black stroke below it; beside them two drawing objects with a
// stroke each, the first selected.
struct ShapeCmdScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* chosen = new CPicShape(false);
    CPicShape* other = new CPicShape(false);
    TestSketchView view;
    ShapeCmdScene()
    {
        layer->SetCurrent();
        picshapetest::AddFilledRect(frame, SRECT{0, 2000, 0, 2000}, 0xffff0000u);
        picshapetest::AddStrokeEdge(&frame->shape, SPOINT{0, 3000 << shapeUnitShift},
                                    SPOINT{2000 << shapeUnitShift, 3000 << shapeUnitShift});
        ShapeSimplify(&frame->shape);
        for (CPicShape* drawing : {chosen, other}) {
            drawing->SetObjectBits(CPicShape::kDrawingObject);
            picshapetest::AddStrokeEdge(&drawing->shape, SPOINT{0, 5000 << shapeUnitShift},
                                        SPOINT{2000 << shapeUnitShift, 5000 << shapeUnitShift});
            frame->AddChild(drawing, CPicObj::kLast);
        }
        chosen->Select(true, true);
        for (CPicShape* object : {static_cast<CPicShape*>(frame), chosen, other})
            ShapeCmdSettle(object);
        view.SetPage(&d.scene);
    }
};

TEST(SketchViewShapeCommands, LinesToFillsReachesSelectedStrokesAndDrawingObjects)
{
    struct Case {
        const char* name;
        bool selectFrameStroke;
        int frameStrokesAfter;
    };
    const Case cases[] = {{"frame stroke selected", true, 0}, {"frame stroke not selected", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeCmdScene s;
        if (c.selectFrameStroke) {
            ShapeSelectAll(&s.frame->shape, 1);
            ShapeCmdSettle(s.frame);
        }
        s.view.OnLinestofills();
        EXPECT_EQ(ShapeCmdStrokes(&s.frame->shape), c.frameStrokesAfter);
        EXPECT_EQ(ShapeCmdStrokes(&s.chosen->shape), 0);
        EXPECT_EQ(ShapeCmdAlphaAt(&s.chosen->shape, 1000, 5005), 255);
        EXPECT_EQ(ShapeCmdStrokes(&s.other->shape), 1);
        EXPECT_EQ(ShapeCmdAlphaAt(&s.other->shape, 1000, 5005), -1);
        // The red square stays.
        EXPECT_EQ(ShapeCmdAlphaAt(&s.frame->shape, 1000, 1000), 255);

        // One step.
        CString text;
        EXPECT_TRUE(s.view.CanEditUndo(text));
        EXPECT_EQ(text.ToUtf8(), "Undo Convert Lines to Fills");
        s.view.HandleEditUndo();
        EXPECT_FALSE(s.view.CanEditUndo(text)) << text.ToUtf8();
        EXPECT_EQ(ShapeCmdStrokes(&s.frame->shape), 1);
        EXPECT_EQ(ShapeCmdStrokes(&s.chosen->shape), 1);
    }
}

// The red square selected in the frame's drawing is lifted and softened
// inward; a selected rectangle object becomes a drawing object first.
TEST(SketchViewShapeCommands, SoftenLiftsTheSelectionAndMakesRectanglesPlain)
{
    ShapeCmdScene s;
    SPOINT inside{1000 << shapeUnitShift, 1000 << shapeUnitShift};
    SHAPE_CONTOUR* square = ShapeFindContour(&s.frame->shape, &inside);
    ASSERT_NE(square, nullptr);
    ShapeContourSelect(square, 1);
    s.chosen->Select(false, true);
    auto* rectangle = new CPicShape(false);
    rectangle->SetObjectBits(CPicShape::kRectangleObject);
    picshapetest::AddFilledRect(rectangle, SRECT{4000, 6000, 0, 2000}, 0xff0000ffu);
    s.frame->AddChild(rectangle, CPicObj::kLast);
    rectangle->Select(true, true);
    ShapeCmdSettle(s.frame);
    ShapeCmdSettle(rectangle);

    EXPECT_EQ(s.view.SoftenFillEdges(false, 4, 80), 2);
    CPicShape* lifted = nullptr;
    CPicShape* plain = nullptr;
    int rectangles = 0;
    for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext()) {
        auto* shape = dynamic_cast<CPicShape*>(child);
        ASSERT_NE(shape, nullptr);
        if (shape->IsFloater())
            lifted = shape;
        if (shape->GetObjectBits() == CPicShape::kDrawingObject && shape->IsSelected())
            plain = shape;
        rectangles += (shape->GetObjectBits() & CPicShape::kRectangleObject) != 0;
    }
    EXPECT_EQ(rectangles, 0);
    ASSERT_NE(lifted, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ShapeCmdAlphaAt(&lifted->shape, 5, 1000), 63);
    EXPECT_EQ(ShapeCmdAlphaAt(&lifted->shape, 1000, 1000), 255);
    EXPECT_EQ(ShapeCmdAlphaAt(&plain->shape, 4005, 1000), 63);
    EXPECT_EQ(ShapeCmdAlphaAt(&s.frame->shape, 1000, 1000), -1);
    // The unselected drawing objects are untouched.
    EXPECT_EQ(ShapeCmdStrokes(&s.other->shape), 1);

    s.view.HandleEditUndo();
    EXPECT_EQ(ShapeCmdAlphaAt(&s.frame->shape, 5, 1000), 255);
    EXPECT_EQ(ShapeCmdAlphaAt(&s.frame->shape, 1000, 1000), 255);
    int left = 0;
    for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext())
        left += (static_cast<CPicShape*>(child)->GetObjectBits() & CPicShape::kRectangleObject) != 0;
    EXPECT_EQ(left, 1);
}

// Steps 0 from the preferences softens in one step; a drawing object above
// the edge cap keeps its edges, and a trace line says so.
TEST(SketchViewShapeCommands, SoftenNoStepsAndTooManyEdges)
{
    ShapeCmdScene s;
    picshapetest::AddFilledRect(s.chosen, SRECT{0, 2000, 6000, 8000}, 0xff00ff00u);
    EXPECT_EQ(s.view.SoftenFillEdges(false, 0, 80), 1);
    EXPECT_EQ(ShapeCmdAlphaAt(&s.chosen->shape, 1000, 7000), 255);

    ShapeCmdScene big;
    for (int i = 0; i < 5100; ++i)
        picshapetest::AddStrokeEdge(&big.chosen->shape, SPOINT{(i * 40) << shapeUnitShift, 0},
                                    SPOINT{(i * 40 + 20) << shapeUnitShift, (i % 2 ? 10 : 0) << shapeUnitShift});
    picshapetest::AddFilledRect(big.chosen, SRECT{0, 2000, 6000, 8000}, 0xff00ff00u);
    ShapeSimplify(&big.chosen->shape);
    ASSERT_GT(big.chosen->shape.nEdges, 5000);
    const int32_t edges = big.chosen->shape.nEdges;
    ShapeCmdTraceLog log;
    EXPECT_EQ(big.view.SoftenFillEdges(false, 4, 80), 0);
    EXPECT_EQ(big.chosen->shape.nEdges, edges);
    EXPECT_EQ(ShapeCmdAlphaAt(&big.chosen->shape, 1000, 7000), 255);
    EXPECT_NE(log.lines.find(u"more than 5000 edges"), std::u16string::npos);
}

// Undo gives the frame's drawing back whole, its style tables too: the
// stroke's fill that Convert Lines to Fills appends and the soft rings'
// fills go with the steps that brought them.
TEST(SketchViewShapeCommands, UndoRestoresTheStyleTables)
{
    struct Tables {
        std::vector<uint32_t> fills;
        uint16_t lines = 0;
    };
    auto tablesOf = [](CPicShape* object) {
        Tables t;
        for (uint16_t i = 0; i < object->shape.nFills; ++i)
            t.fills.push_back(object->shape.fills[i].color.all);
        t.lines = object->shape.nLines;
        return t;
    };
    struct Case {
        const char* name;
        bool convert;
        bool soften;
    };
    for (const Case c : {Case{"convert", true, false}, Case{"soften", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        ShapeCmdScene s;
        ShapeSelectAll(&s.frame->shape, 1);
        ShapeCmdSettle(s.frame);
        const Tables before = tablesOf(s.frame);
        int steps = 0;
        if (c.convert) {
            s.view.OnLinestofills();
            ++steps;
        }
        if (c.soften) {
            ASSERT_GT(s.view.SoftenFillEdges(true, 4, 80), 0);
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            s.view.HandleEditUndo();
        const Tables after = tablesOf(s.frame);
        EXPECT_EQ(after.fills, before.fills);
        EXPECT_EQ(after.lines, before.lines);
        EXPECT_EQ(ShapeCmdStrokes(&s.frame->shape), 1);
    }
}

// Every frame's drawing on the first page of a document.
std::vector<CPicShape*> ShapeCmdFrames(CSketchDoc& doc)
{
    std::vector<CPicShape*> frames;
    for (CPicObj* layer = doc.GetFirstPage()->GetContent()->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            if (auto* shape = dynamic_cast<CPicShape*>(frame))
                frames.push_back(shape);
    return frames;
}

// The welcome example's black line, converted with everything selected,
// saved and opened again: no stroke is left and the line's middle is
// filled black.
TEST(SketchViewShapeCommands, WelcomeLineIsAFillAfterSaveAndReopen)
{
    ObjectStoreClassInit();
    namespace fs = std::filesystem;
    // A folder of this process's own: another run of the tests may be at the same step.
    const fs::path folder = fs::temp_directory_path() / ("kesto_shapecmd_welcome_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder, fs::copy_options::recursive);
    const std::string file = (folder / "Welcome.xks").string();
    {
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file).GetString()));
        int strokes = 0;
        for (CPicShape* frame : ShapeCmdFrames(doc))
            strokes += ShapeCmdStrokes(&frame->shape);
        ASSERT_GT(strokes, 0);
        {
            TestSketchView view;
            view.SetPage(doc.GetFirstPage());
            view.SelectAll(true, false, true, nullptr, false);
            view.OnLinestofills();
        }
        ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(file).GetString()));
        doc.FreeTransactions(0);
    }
    CSketchDoc again(0);
    ASSERT_TRUE(again.OnOpenDocument(CString::FromUtf8(file).GetString()));
    int strokes = 0;
    uint32_t middle = 0;
    for (CPicShape* frame : ShapeCmdFrames(again)) {
        strokes += ShapeCmdStrokes(&frame->shape);
        const SPOINT p{(275 * 20) << shapeUnitShift, (320 * 20) << shapeUnitShift};
        if (SHAPE_CONTOUR* c = ShapeFindContour(&frame->shape, &p); c && (c->fill & styleIndexMask)) {
            SHAPE_FILL fill{};
            ShapeGetFill(&frame->shape, c->fill, &fill);
            middle = fill.color.all;
        }
    }
    EXPECT_EQ(strokes, 0);
    EXPECT_EQ(middle, 0xff000000u);
    again.FreeTransactions(0);
    fs::remove_all(folder);
}

} // namespace
