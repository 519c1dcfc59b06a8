// Drawing objects held as symbols: the queries over the whole drawing's
// fills and strokes.
#include <gtest/gtest.h>

#include "ColorManagement/ColorDef.h"
#include "ObjectStore/ObjectStoreInit.h"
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
    const uint16_t index = ShapeFindLine(shape, &line);
    a = SPOINT{a.x << shapeUnitShift, a.y << shapeUnitShift};
    b = SPOINT{b.x << shapeUnitShift, b.y << shapeUnitShift};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->line = index;
    ASSERT_EQ(ShapeMergeSplitEdge(shape, e), 0);
}

class PicShapeObjTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    // A drawing object of a new symbol with one empty keyframe.
    void Fresh()
    {
        page = d.AddSymbol(m_nextId++, {1}, {0});
        ASSERT_NE(page, nullptr);
        object = new CPicShapeObj(false);
        d.key->AddChild(object, CPicObj::kLast);
        object->Attach(page);
        ASSERT_NE(object->GetTheParent(), nullptr);
    }
    SHAPE* Shape() { return &object->GetTheParent()->shape; }

    symboltest::SymbolDocument d;
    CDocumentPage* page = nullptr;
    CPicShapeObj* object = nullptr;
    uint32_t m_nextId = 7;
};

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
            y += 200;
        }
        SHAPE_FILL start{};
        start.style = SHAPE_FILL::fillSolid;
        start.color.all = 0xff123456;
        CColorDef colour(start);
        EXPECT_EQ(object->GetStrokeColor(&colour), c.answer);
        EXPECT_EQ(colour.GetShapeFill()->color.all, c.colour);
        SHAPE_LINE line;
        EXPECT_EQ(object->GetStroke(&line), !c.strokes.empty());
    }
}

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

}  // namespace picshapeobjtest
