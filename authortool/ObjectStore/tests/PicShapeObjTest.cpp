// Drawing objects held as symbols: the queries over the whole drawing's
// fills and strokes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ColorManagement/ColorDef.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace picshapeobjtest {

using picshapetest::AddFilledRect;

// Adds a stroke of `argb` from a to b (twips).
void AddColouredStroke(SHAPE* shape, SPOINT a, SPOINT b, uint32_t argb)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = argb;
    // An edge names its line style by an index into this shape's own styles, so the style is
    // registered first and the index is of no use in another shape.
    const uint16_t index = ShapeFindLine(shape, &line);
    // Twips become shape units here, so callers can pass plain twip coordinates.
    a = SPOINT{a.x << shapeUnitShift, a.y << shapeUnitShift};
    b = SPOINT{b.x << shapeUnitShift, b.y << shapeUnitShift};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    // A failed ASSERT leaves just this helper; the calling test carries on without the stroke.
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    // The style is set before the edge is merged, because merging may split the edge and the
    // pieces need to carry the style along.
    e->line = index;
    ASSERT_EQ(ShapeMergeSplitEdge(shape, e), 0);
}

// Holds one document for a whole test. Fresh() can be called repeatedly: it adds another symbol
// and drawing and turns page and object to the newest, while earlier drawings stay in the
// document's keyframe.
class PicShapeObjTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the object classes are set up before any of
    // them is created.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    // A drawing object of a new symbol with one empty keyframe.
    void Fresh()
    {
        // The id rises with each call so that symbols made in a loop do not clash.
        page = d.AddSymbol(m_nextId++, {1}, {0});
        ASSERT_NE(page, nullptr);
        object = new CPicShapeObj(false);
        d.key->AddChild(object, CPicObj::kLast);
        object->Attach(page);
        // The queries and setters reach the artwork through this frame, which is there once the
        // page is attached.
        ASSERT_NE(object->GetTheParent(), nullptr);
    }
    // Needs Fresh() first, as object is null until then.
    SHAPE* Shape() { return &object->GetTheParent()->shape; }

    symboltest::SymbolDocument d;
    CDocumentPage* page = nullptr;
    CPicShapeObj* object = nullptr;
    uint32_t m_nextId = 7;
};

// An unstroked drawing counts as common: the answer is true and the colour is left as it was.
// GetStroke tells that case apart, being false only when there is no stroke.
TEST_F(PicShapeObjTest, StrokeColourIsCommonOnlyWhenAllStrokesShareIt)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> strokes;
        bool answer;
        uint32_t colour;  // what the colour argument holds after
    } cases[] = {
        {"nothing stroked", {}, true, 0xff123456},
        {"one colour", {0xffff0000, 0xffff0000}, true, 0xffff0000},
        {"two colours", {0xffff0000, 0xff0000ff}, false, 0xff123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        SCOORD y = 0;
        for (uint32_t argb : c.strokes) {
            AddColouredStroke(Shape(), SPOINT{0, y}, SPOINT{500, y}, argb);
            // Rows 200 twips apart keep the strokes from touching and being merged into one
            // another.
            y += 200;
        }
        SHAPE_FILL start{};
        start.style = SHAPE_FILL::fillSolid;
        // A colour that no stroke uses, so a value still in place afterwards shows that the call
        // did not write it.
        start.color.all = 0xff123456;
        CColorDef colour(start);
        EXPECT_EQ(object->GetStrokeColor(&colour), c.answer);
        EXPECT_EQ(colour.GetShapeFill()->color.all, c.colour);
        SHAPE_LINE line;
        EXPECT_EQ(object->GetStroke(&line), !c.strokes.empty());
    }
}

// Differs from the stroke query in two cases: with nothing filled the answer is false, and with
// mixed fills it is true while uniform turns false. In both the colour is left alone.
TEST_F(PicShapeObjTest, FillColourIsAnsweredOnlyWhileUniform)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> fills;
        bool answer;
        bool uniform;
        uint32_t colour;
    } cases[] = {
        {"nothing filled", {}, false, true, 0xff123456},
        {"one red area", {0xffff0000}, true, true, 0xffff0000},
        {"red and blue", {0xffff0000, 0xff0000ff}, true, false, 0xff123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        SCOORD x = 0;
        for (uint32_t argb : c.fills) {
            // The rectangle is given as left, right, top, bottom. The areas span 0 to 400 and 1000
            // to 1400, so they stay separate.
            AddFilledRect(object->GetTheParent(), SRECT{x, x + 400, 0, 400}, argb);
            x += 1000;
        }
        SHAPE_FILL start{};
        start.style = SHAPE_FILL::fillSolid;
        start.color.all = 0xff123456;
        CColorDef colour(start);
        bool uniform = true;
        EXPECT_EQ(object->GetFillColor(&colour, &uniform), c.answer);
        EXPECT_EQ(uniform, c.uniform);
        EXPECT_EQ(colour.GetShapeFill()->color.all, c.colour);
        SHAPE_FILL fill{};
        EXPECT_EQ(object->GetFill(&fill), !c.fills.empty());
    }
}

// An object that was never attached has no frame to look in. The queries must answer false, and
// ClearForUndo must return normally.
TEST_F(PicShapeObjTest, WithoutItsFrameEveryQueryAnswersFalse)
{
    CPicShapeObj detached(false);
    EXPECT_EQ(detached.GetTheParent(), nullptr);
    SHAPE_LINE line;
    SHAPE_FILL fill{};
    CColorDef colour;
    bool uniform = true;
    EXPECT_FALSE(detached.GetStroke(&line));
    EXPECT_FALSE(detached.GetStrokeColor(&colour));
    EXPECT_FALSE(detached.GetFill(&fill));
    EXPECT_FALSE(detached.GetFillColor(&colour, &uniform));
    detached.ClearForUndo();
    EXPECT_EQ(detached.GetPIID(), 6);
    EXPECT_EQ(detached.GetBehavior(), 0);
    EXPECT_TRUE(detached.IsKindOf(RUNTIME_CLASS(CPicSymbol)));
}

// A paint double: records each call with whether the whole shape was
// selected then.
struct PaintLog
{
    // The operations below are lambdas without captures, so the log has to be static. It outlives
    // a test, and each one clears it before the calls it checks.
    static inline std::vector<std::string> calls;
    static inline std::vector<MATRIX> centresSeen;
    // Looks at filled contours alone and skips those whose style index is zero. A shape with no
    // filled contour answers false, so a test needs an area in the drawing to see the " sel" mark.
    static bool AllSelected(SHAPE* shape)
    {
        SHAPE_CONTOUR_ITER iter;
        ShapeContourIterInit(&iter, shape);
        bool any = false;
        while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
            if (!(c->fill & styleIndexMask))
                continue;
            any = true;
            if (!(c->fill & styleSelectBit))
                return false;
        }
        return any;
    }
    static void Log(std::string what, SHAPE* shape) { calls.push_back(what + (AllSelected(shape) ? " sel" : "")); }
    static const ShapeObjectPaint* Table()
    {
        // The lambdas are matched to the table's members by position, so their order must follow
        // the declaration of ShapeObjectPaint. Being static, the table remains valid for as long
        // as it is installed.
        static const ShapeObjectPaint table{
            [](SHAPE* s, const SHAPE_FILL& f, bool all, bool bare, bool given) {
                // Logs the lowest byte of the colour and then the three flags as digits: "fill 0
                // 110" means all and bare were set and given was not.
                Log("fill " + std::to_string(f.color.all & 0xff) + " " + std::to_string(all) + std::to_string(bare) +
                        std::to_string(given),
                    s);
            },
            [](SHAPE* s, const CColorDef&, bool all, bool bare, bool given) {
                Log("stroke colour " + std::to_string(all) + std::to_string(bare) + std::to_string(given), s);
            },
            [](SHAPE* s, const SHAPE_LINE& l, bool all) {
                Log("size " + std::to_string(l.thickness) + " " + std::to_string(all), s);
            },
            [](SHAPE* s, const SHAPE_LINE&, bool all) { Log("pattern " + std::to_string(all), s); },
            [](SHAPE* s, const SHAPE_LINE&, bool all, bool force) {
                Log("style " + std::to_string(all) + std::to_string(force), s);
            },
            [](SHAPE* s, const SHAPE_LINE&, int which, bool all) {
                Log("parameter " + std::to_string(which) + " " + std::to_string(all), s);
            },
            [](SHAPE_FILL* f, SHAPE* s, SHAPE_CONTOUR*, bool, const SPOINT* centre, bool* moved, bool, bool) {
                Log("fit " + std::to_string(centre->x) + "," + std::to_string(centre->y), s);
                // A fixed placement that the tests can recognise by its tx of 11.
                f->matrix = MATRIX{fixed1, 0, 0, fixed1, 11, 22};
                if (moved)
                    *moved = false;
                return true;
            },
        };
        return &table;
    }
};

// Each setter must select the whole drawing, call its one paint operation and clear the selection
// again. The selection is seen from inside the call through the " sel" mark and checked as gone
// afterwards.
TEST_F(PicShapeObjTest, EachSetterPaintsTheWholeDrawingSelectedAndLeavesItDeselected)
{
    struct Case
    {
        const char* name;
        std::function<void(CPicShapeObj*)> call;
        std::string logged;
    } cases[] = {
        {"fill", [](CPicShapeObj* o) { o->SetFillColor(SHAPE_FILL{}); }, "fill 0 110 sel"},
        {"stroke colour", [](CPicShapeObj* o) { o->SetStrokeColor(CColorDef()); }, "stroke colour 110 sel"},
        {"size", [](CPicShapeObj* o) {
             SHAPE_LINE l;
             ShapeEmptyLine(&l);
             l.thickness = 60;
             o->SetStrokeSize(l);
         }, "size 60 0 sel"},
        {"pattern", [](CPicShapeObj* o) { SHAPE_LINE l; ShapeEmptyLine(&l); o->SetStrokePattern(l); }, "pattern 0 sel"},
        {"style", [](CPicShapeObj* o) { SHAPE_LINE l; ShapeEmptyLine(&l); o->SetStrokeStyle(l); }, "style 00 sel"},
        {"parameter", [](CPicShapeObj* o) { SHAPE_LINE l; ShapeEmptyLine(&l); o->SetStrokeParameters(l, 3); },
         "parameter 3 0 sel"},
    };
    CPicShapeObj::InstallPaint(PaintLog::Table());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Gives the selection something to show on, as an empty drawing would log no " sel".
        AddFilledRect(object->GetTheParent(), SRECT{0, 400, 0, 400}, 0xffff0000);
        PaintLog::calls.clear();
        CUndoTransaction step(nullptr);
        CUndoTransaction* before = CUndoTransaction::theUndo;
        // The transaction is made current for the setter alone and the former one put back right
        // after, since step is a local that ends with the loop pass.
        CUndoTransaction::theUndo = &step;
        c.call(object);
        CUndoTransaction::theUndo = before;
        EXPECT_EQ(PaintLog::calls, std::vector<std::string>{c.logged});
        EXPECT_FALSE(ShapeHasSelection(Shape()));
        // The drawing's frame is recorded for undo.
        EXPECT_FALSE(step.IsEmpty());
    }
    // Without the paint operations, or without the frame, nothing happens.
    CPicShapeObj::InstallPaint(nullptr);
    PaintLog::calls.clear();
    // This object does have its frame, so the missing paint table is the one thing that can stop
    // the call. The detached object below tests the reverse.
    object->SetFillColor(SHAPE_FILL{});
    CPicShapeObj detached(false);
    CPicShapeObj::InstallPaint(PaintLog::Table());
    detached.SetStrokeStyle(SHAPE_LINE{});
    EXPECT_TRUE(PaintLog::calls.empty());
    // The table is shared by all drawing objects, so it is taken out again before other tests run.
    CPicShapeObj::InstallPaint(nullptr);
}

// The point arrives in the coordinates of the drawing's parent and must be taken back through the
// matrix: (1200, 2200) less (1000, 2000) is (200, 200), the centre the fit call logs in twips.
TEST_F(PicShapeObjTest, AFillAtAPointPlacesItsGradientOnTheAreaUnderIt)
{
    CPicShapeObj::InstallPaint(PaintLog::Table());
    Fresh();
    // Placed at (1000, 2000): the area (0,0)-(400,400) lies under (1200, 2200).
    MATRIX m{fixed1, 0, 0, fixed1, 1000, 2000};
    object->SetMatrix(&m);
    SHAPE_FILL old{};
    old.style = SHAPE_FILL::fillLinearGradient;
    old.gradCount = 2;
    old.colorArray[0].all = 0xff00ff00;
    old.colorArray[1].all = 0xff0000ff;
    // The tx of 77 marks the old placement, against the 11 that the fit operation returns.
    old.matrix = MATRIX{fixed1, 0, 0, fixed1, 77, 88};
    AddFilledRect(object->GetTheParent(), SRECT{0, 400, 0, 400}, 0xffff0000);
    SPOINT inside{200 << shapeUnitShift, 200 << shapeUnitShift};
    SHAPE_CONTOUR* area = ShapeFindContour(Shape(), &inside);
    ASSERT_NE(area, nullptr);
    // Gives the area its gradient directly, without going through the setter under test.
    ShapeContourSetFill(Shape(), area, ShapeFindFill(Shape(), &old));
    struct Case
    {
        const char* name;
        uint32_t first;
        uint8_t style;
        SPOINT at;
        std::vector<std::string> logged;
        // These cases share one drawing and depend on their order. The first turns green to red
        // and keeps 77; the second finds the red already there and takes 11; the third maps (0, 0)
        // to (-1000, -2000), misses the area and leaves 11.
        SCOORD tx;  // the area's placement after
    } cases[] = {
        {"other colours of its kind keep the placement", 0xffff0000, SHAPE_FILL::fillLinearGradient, {1200, 2200},
         {"fit 200,200", "fill 0 110 sel"}, 77},
        {"the same colours take the new placement", 0xffff0000, SHAPE_FILL::fillLinearGradient, {1200, 2200},
         {"fit 200,200", "fill 0 110 sel"}, 11},
        {"outside the artwork only the whole fill", 0xff0000ff, SHAPE_FILL::fillLinearGradient, {0, 0},
         {"fill 0 110 sel"}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHAPE_FILL next = old;
        next.style = c.style;
        next.colorArray[0].all = c.first;
        PaintLog::calls.clear();
        object->SetFillColor(next, &c.at);
        EXPECT_EQ(PaintLog::calls, c.logged);
        SHAPE_FILL now{};
        // Looked up again after each call rather than kept, since setting fills may change the
        // shape's contours.
        area = ShapeFindContour(Shape(), &inside);
        ShapeGetFill(Shape(), area->fill, &now);
        EXPECT_EQ(now.matrix.tx, c.tx);
    }
    CPicShapeObj::InstallPaint(nullptr);
}

// Attaching an ordinary symbol instance leaves its page listed, so it is the drawing object's own
// Attach that takes the page off the list.
TEST_F(PicShapeObjTest, AttachingTakesThePageOutOfTheLibraryListAndShapeTypeMarksToolDrawings)
{
    CDocumentPage* plain = d.AddSymbol(m_nextId++, {1}, {0});
    EXPECT_TRUE(plain->IsListedInLibrary());
    auto* instance = new CPicSymbol(false);
    d.key->AddChild(instance, CPicObj::kLast);
    instance->Attach(plain);
    EXPECT_TRUE(plain->IsListedInLibrary());
    Fresh();
    EXPECT_FALSE(page->IsListedInLibrary());
    // The change marks go.
    AddFilledRect(object->GetTheParent(), SRECT{0, 400, 0, 400}, 0xffff0000);
    // Marks each edge and the shape itself by hand, so that ClearForUndo has both kinds of mark to
    // remove.
    QTREE_ITER iter;
    QTreeIterInit(&iter, &Shape()->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        edge->flags |= SHAPE_EDGE::edgeChanged;
    Shape()->flags |= SHAPE::shapeChangeNotified;
    object->ClearForUndo();
    // The first walk ran to its end, so the iterator is set up anew before the edges are checked.
    QTreeIterInit(&iter, &Shape()->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        EXPECT_FALSE(edge->flags & SHAPE_EDGE::edgeChanged);
    EXPECT_FALSE(Shape()->flags & SHAPE::shapeChangeNotified);
    EXPECT_FALSE(object->HasShapeType());
    // Added after the first answer of false, so the change to true comes from this item. The
    // oval's geometry plays no part: the drawing still holds the rectangle.
    object->AddPersistentDataItem(new CStringPersistentData(CString(u"shapeType"), CString(u"oval")));
    EXPECT_TRUE(object->HasShapeType());
}

}  // namespace picshapeobjtest
