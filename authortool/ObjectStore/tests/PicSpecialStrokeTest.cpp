// Removing the special and temporary strokes that the shape-combining edits
// leave on a shape object's own shape, and the special fills with them.
#include "ObjectStore/PicShape.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Geometry/Path.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicBitmap.h"

namespace pic_special_stroke_tests {

constexpr uint8_t kSpecial = SHAPE_LINE::specialMark;
constexpr uint8_t kTemporary = SHAPE_LINE::temporaryMark;

// A square of 2000 twips at x (twips) with a stroke of the given width and
// marks, filled (fill colour not 0) with a fill of the given marks, merged
// into the shape. No fill and no stroke for 0.
void AddSquare(SHAPE* shape, SCOORD x, int16_t strokeWidth, uint8_t lineMarks, uint32_t fillColour,
               uint8_t fillMarks = 0)
{
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    PATH path;
    PathInit(&path);
    SRECT r{x, x + 2000, 0, 2000};
    PathMakeRect(&path, &r);
    uint16_t line = 0;
    if (strokeWidth > 0) {
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = strokeWidth;
        l.lineFlags = lineMarks;
        l.fill.color.all = 0xFF000000;
        line = ShapeFindLine(&temp, &l);
    }
    ShapeAddPath(&temp, &path, line, 0, 0);
    if (fillColour) {
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = fillColour;
        fill.auxKind = fillMarks;
        ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
    }
    ShapeMerge(&temp, shape, 3);
    ShapeFree(&temp);
    PathFree(&path);
}

// What is left of each square (by its x in twips): the number of edges, the
// stroke widths they carry (0 none) and the fill colours beside them.
struct Square
{
    int edges = 0;
    std::map<int, int> strokeWidths;  // width -> edges
    std::map<uint32_t, int> fills;    // colour -> edge sides
};

std::map<SCOORD, Square> Squares(SHAPE* shape)
{
    std::map<SCOORD, Square> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const SCOORD x = std::min(e->curve.anchor1.x, e->curve.anchor2.x) >> shapeUnitShift;
        Square& square = out[x / 4000 * 4000];
        ++square.edges;
        SHAPE_LINE line;
        ShapeGetLine(shape, e->line, &line);
        ++square.strokeWidths[(e->line & styleIndexMask) ? line.thickness : 0];
        for (const SHAPE_EDGE_HALF& half : e->half) {
            if (half.fill & styleIndexMask) {
                SHAPE_FILL fill;
                ShapeGetFill(shape, half.fill, &fill);
                ++out[x / 4000 * 4000].fills[fill.color.all];
            }
        }
    }
    return out;
}

// Squares at 0, 4000, 8000, 12000 and 16000 twips:
//   0      a plain fill under a special stroke (40 twips): the edges stay
//   4000   a marked fill under a temporary stroke (30): the square goes
//   8000   a special stroke (50) and no fill: the square goes
//   12000  a plain stroke (20), the shape's first one, around a marked fill
//   16000  a plain fill under a temporary stroke (30): the edges stay
constexpr uint32_t kPlainRed = 0xFFCC0000, kMarkedGreen = 0xFF00CC00, kMarkedBlue = 0xFF0000CC,
                   kPlainGrey = 0xFF888888;

void MakeShape(SHAPE* shape)
{
    AddSquare(shape, 12000, 20, 0, kMarkedBlue, SHAPE_FILL::specialMark);
    AddSquare(shape, 0, 40, kSpecial, kPlainRed);
    AddSquare(shape, 4000, 30, kTemporary, kMarkedGreen, SHAPE_FILL::specialMark);
    AddSquare(shape, 8000, 50, kSpecial | kTemporary, 0);
    AddSquare(shape, 16000, 30, kTemporary, kPlainGrey);
}

TEST(PicSpecialStroke, MarkedStrokesStayOnlyBesidePlainFills)
{
    struct Case
    {
        bool replaceStroke;
        bool clearFills;
        int keptWidth;  // the stroke the kept edges get
    };
    for (const Case& c : {Case{true, false, 20}, Case{false, false, 0}, Case{true, true, 20}, Case{false, true, 0}}) {
        SCOPED_TRACE(::testing::Message() << "replace " << c.replaceStroke << " clear fills " << c.clearFills);
        CPicShape object(false);
        MakeShape(&object.shape);
        ASSERT_EQ(Squares(&object.shape).size(), 5u);

        object.DeleteSpecialFillStroke(c.replaceStroke, true, c.clearFills);
        auto squares = Squares(&object.shape);

        for (SCOORD x : {0, 16000}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(squares[x].edges, 4);
            EXPECT_EQ(squares[x].strokeWidths, (std::map<int, int>{{c.keptWidth, 4}}));
        }
        EXPECT_EQ(squares[0].fills, (std::map<uint32_t, int>{{kPlainRed, 4}}));
        EXPECT_EQ(squares[16000].fills, (std::map<uint32_t, int>{{kPlainGrey, 4}}));
        EXPECT_FALSE(squares.count(4000)) << "a marked stroke beside a marked fill goes, and the fill with it";
        EXPECT_FALSE(squares.count(8000)) << "a marked stroke beside nothing goes";
        // An unmarked stroke stays whatever it borders; its marked fill goes
        // only when fills are cleared.
        EXPECT_EQ(squares[12000].strokeWidths, (std::map<int, int>{{20, 4}}));
        const std::map<uint32_t, int> blue = c.clearFills ? std::map<uint32_t, int>() : std::map<uint32_t, int>{{kMarkedBlue, 4}};
        EXPECT_EQ(squares[12000].fills, blue);
    }
}

TEST(PicSpecialStroke, WithoutAPlainStrokeTheKeptEdgesLoseTheirsAndOtherObjectsAreLeftAlone)
{
    CPicShape object(false);
    AddSquare(&object.shape, 0, 40, kSpecial, kPlainRed);
    object.DeleteSpecialFillStroke(true, false, false);
    auto squares = Squares(&object.shape);
    EXPECT_EQ(squares[0].strokeWidths, (std::map<int, int>{{0, 4}}));
    EXPECT_EQ(squares[0].fills, (std::map<uint32_t, int>{{kPlainRed, 4}}));

    // An empty shape and an object that holds no shape of its own.
    CPicShape empty(false);
    empty.DeleteSpecialFillStroke(true, false, true);
    EXPECT_EQ(empty.shape.nEdges, 0);
    CPicBitmap bitmap;
    bitmap.DeleteSpecialFillStroke(true, false, true);
}

}  // namespace pic_special_stroke_tests
