// The fill and stroke setters of a shape: gradient and bitmap placement
// kept or fitted, focal points, bare shapes taking the current stroke,
// style changes that keep colours, temporary and special strokes, emptied
// objects and the undo descriptors of stroke parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ColorManagement/ColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/ShapePaint.h"
#include "playerengine/Bitmap.h"

namespace {

// The memset leaves every other field zero, so the matrix is all zeros rather than the identity
// and the bitmap pointer is null. The bitmap test relies on that null to build a bitmap fill
// without a bitmap.
SHAPE_FILL SpSolid(uint32_t argb)
{
    SHAPE_FILL f;
    std::memset(&f, 0, sizeof f);
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

// Builds on SpSolid, so the plain colour field also holds the first stop. The stops sit at the two
// ends, 0 and 255. The identity matrix is recognisable as not yet fitted: the fits expected in
// these tests give other numbers.
SHAPE_FILL SpGradient(uint8_t kind, uint32_t first, uint32_t last, int16_t focal = 0)
{
    SHAPE_FILL f = SpSolid(first);
    f.style = kind;
    f.gradCount = 2;
    f.posArray[0] = 0;
    f.posArray[1] = 255;
    f.colorArray[0].all = first;
    f.colorArray[1].all = last;
    f.focalPoint = focal;
    MatrixIdentity(&f.matrix);
    return f;
}

// The fields not set here come from ShapeEmptyLine. The settings test counts on them being a solid
// style, cap type 1 and a miter limit of 0x300.
SHAPE_LINE SpLine(int16_t width, uint32_t argb)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = width;
    l.fill = SpSolid(argb);
    return l;
}

SRECT SpRect(SCOORD l, SCOORD t, SCOORD r, SCOORD b)
{
    SRECT out;
    RectSet(l, t, r, b, &out);
    return out;
}

// A shape of rectangles (twips), each filled and stroked as asked.
struct SpShape {
    // Set up by the constructor and released by the destructor, so a case that makes its own
    // SpShape starts with no edges and no styles left from the case before.
    SHAPE shape;
    SpShape() { ShapeInit(&shape, nullptr); }
    ~SpShape() { ShapeFree(&shape); }

    // The path goes in with its stroke and no fill on either side; the fill is then set on the
    // face found at the rectangle's centre. That centre must lie in the new face, so a face with a
    // hole has to be added before the hole. A failed assertion returns from this method only, and
    // the test runs on.
    void AddRect(SRECT r, const SHAPE_FILL* fill, const SHAPE_LINE* line, bool selectFill = false)
    {
        // Index 0 stands for no stroke; a real stroke gets its index in the shape's line table.
        const uint16_t lineIndex = line ? ShapeFindLine(&shape, line) : uint16_t{0};
        PATH path;
        PathMakeRect(&path, &r);
        ASSERT_EQ(0, ShapeAddPath(&shape, &path, lineIndex, 0, 0));
        // Without a fill the method ends here, so selectFill has no effect on an unfilled
        // rectangle.
        if (!fill)
            return;
        SHAPE_CONTOUR* c = Contour({(r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2});
        ASSERT_NE(c, nullptr);
        ShapeContourSetFill(&shape, c, ShapeFindFill(&shape, fill));
        if (selectFill)
            ShapeContourSelect(c, 1);
    }
    SHAPE_CONTOUR* Contour(SPOINT twips)
    {
        // The shape stores coordinates in finer units than twips, so the point is shifted up
        // before the lookup. The recolouring test shifts edge anchors down again for the same
        // reason.
        SPOINT p{twips.x << shapeUnitShift, twips.y << shapeUnitShift};
        return ShapeFindContour(&shape, &p);
    }
    // The fill of the face at the point; kind 0xFF when there is none.
    SHAPE_FILL FillAt(SPOINT twips)
    {
        SHAPE_FILL f = SpSolid(0);
        f.style = 0xFF;
        SHAPE_CONTOUR* c = Contour(twips);
        // The fill word holds the index together with flags such as styleSelectBit, so it must be
        // masked before use. A masked index of 0 means the face is there but unfilled.
        if (c && (c->fill & styleIndexMask))
            ShapeGetFill(&shape, c->fill & styleIndexMask, &f);
        return f;
    }
    // The lines of the edges, in the walk's order (0 width for none).
    std::vector<SHAPE_LINE> Lines()
    {
        // Gets one entry for each edge, not for each style, so a rectangle standing alone gives
        // four entries even when its edges share one stroke.
        std::vector<SHAPE_LINE> out;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            SHAPE_LINE l;
            ShapeGetLine(&shape, e->line & styleIndexMask, &l);
            // Only the thickness means anything for an edge without a stroke. The other fields
            // hold what ShapeGetLine gave for index 0, so tests look at the width before they
            // compare them.
            if (!(e->line & styleIndexMask))
                l.thickness = 0;
            out.push_back(l);
        }
        return out;
    }
    // Marks the stroke side of every edge, including edges that carry no stroke. AddRect can
    // select fills only, so tests of selected strokes need this.
    void SelectAllStrokes()
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            ShapeEdgeSelectLine(&shape, e, 1);
    }
};

// 4000 by 2000 twips from (1000, 2000): the gradient square maps with
// 8000/65536 across and 4000/65536 down, centred at (3000, 3000).
const SRECT kSpFace = SpRect(1000, 2000, 5000, 4000);
// The middle of kSpFace. It serves to find the face and is also the translation expected of a
// gradient centred on it.
constexpr SPOINT kSpInside{3000, 3000};

// Compares exactly, with a to d in 16.16 fixed point and tx and ty in twips. A linear fit gives
// twice the face's size, because the gradient square is 32768 units wide: 32768 * 8000 / 65536 =
// 4000 twips across.
void SpExpectMatrix(const MATRIX& m, SFIXED a, SFIXED b, SFIXED c, SFIXED d, SCOORD tx, SCOORD ty)
{
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.b, b);
    EXPECT_EQ(m.c, c);
    EXPECT_EQ(m.d, d);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
}

// Three calls on the same face show the three outcomes: a fit when a solid is replaced, the old
// placement when a gradient of the same kind is replaced, and the caller's own matrix when the
// last flag is set.
TEST(ShapePaintFill, ANewGradientSpansItsFaceAndASecondKeepsThePlacement)
{
    SpShape s;
    const SHAPE_FILL red = SpSolid(0xFFFF0000u);
    s.AddRect(kSpFace, &red, nullptr, true);
    // The flags mean, in order: reach every filled face and not just the selected ones, also fill
    // a shape that has no fill, and use the matrix in the given fill as it is.
    SetFillColor(&s.shape, SpGradient(SHAPE_FILL::fillLinearGradient, 0xFF000000u, 0xFFFFFFFFu), false, false, false);
    SHAPE_FILL first = s.FillAt(kSpInside);
    ASSERT_EQ(first.style, SHAPE_FILL::fillLinearGradient);
    SpExpectMatrix(first.matrix, 8000, 0, 0, 4000, 3000, 3000);
    EXPECT_TRUE(s.Contour(kSpInside)->fill & styleSelectBit) << "the face stays selected";

    // The placement is moved by hand; gradients of the same kind keep it,
    // unless the given matrix is asked for.
    const uint16_t index = s.Contour(kSpInside)->fill & styleIndexMask;
    // Indexes count from 1, so style n lies at fills[n - 1]. A fresh fit would give tx 3000, so
    // reading 2500 back later proves that the placement was carried over and not computed again.
    s.shape.fills[index - 1].matrix.tx = 2500;
    SHAPE_FILL second = SpGradient(SHAPE_FILL::fillLinearGradient, 0xFF00FF00u, 0xFF0000FFu);
    SetFillColor(&s.shape, second, false, false, false);
    EXPECT_EQ(s.FillAt(kSpInside).colorArray[0].all, 0xFF00FF00u);
    SpExpectMatrix(s.FillAt(kSpInside).matrix, 8000, 0, 0, 4000, 2500, 3000);
    second.colorArray[0].all = 0xFF123456u;
    // With the last flag set, the identity from SpGradient must come back untouched, neither
    // fitted to the face nor replaced by the moved placement.
    SetFillColor(&s.shape, second, false, false, true);
    const SHAPE_FILL given = s.FillAt(kSpInside);
    EXPECT_TRUE(MatrixIsIdentity(&given.matrix));
}

TEST(ShapePaintFill, EachSelectedFaceIsFittedOnItsOwn)
{
    SpShape s;
    const SHAPE_FILL red = SpSolid(0xFFFF0000u);
    s.AddRect(SpRect(0, 0, 1000, 1000), &red, nullptr, true);
    s.AddRect(SpRect(3000, 0, 7000, 2000), &red, nullptr, true);
    SetFillColor(&s.shape, SpGradient(SHAPE_FILL::fillRadialGradient, 0xFF000000u, 0xFFFFFFFFu), false, false, false);
    // Half-diagonals: 707 and 2236 twips.
    SpExpectMatrix(s.FillAt({500, 500}).matrix, 2828, 0, 0, 2828, 500, 500);
    // The radial scale is four times the half-diagonal, as the gradient's radius is 16384 units.
    // Here sqrt(2000² + 1000²) = 2236.07, and four times that is 8944. One fit over both faces
    // would have given them a common centre.
    SpExpectMatrix(s.FillAt({5000, 1000}).matrix, 8944, 0, 0, 8944, 5000, 1000);
    // Edges bordering one contour only; selected fills; everything.
    SHAPE_CONTOUR* left = s.Contour({500, 500});
    // One walk counts three ways of choosing edges. The two squares lie apart and share no edge,
    // so the counts are plain multiples of four.
    int bordering = 0, selected = 0, every = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s.shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        bordering += GradChooseEdge(e, left, 0);
        selected += GradChooseEdge(e, nullptr, 1);
        every += GradChooseEdge(e, nullptr, 0);
        // EdgeFillSelected must agree, edge by edge, with GradChooseEdge given no contour and the
        // selected-only flag.
        EXPECT_EQ(EdgeFillSelected(&s.shape, e), GradChooseEdge(e, nullptr, 1));
    }
    EXPECT_EQ(bordering, 4);
    EXPECT_EQ(selected, 8);
    EXPECT_EQ(every, 8);
    ShapeContourSelect(left, 0);
    int stillSelected = 0;
    // The first walk has run to its end, so the iterator has to be set up again before the edges
    // can be counted a second time.
    QTreeIterInit(&iter, &s.shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        stillSelected += GradChooseEdge(e, nullptr, 1);
    EXPECT_EQ(stillSelected, 4);
}

// Setting the fill on many faces in one call must give each face the same matrix as CalcGradient
// run on its contour alone. Widths, heights and a hole vary the faces so that bounds mixed up
// between neighbours would show.
TEST(ShapePaintFill, FittingManyFacesAtOnceAgreesWithFittingEachContour)
{
    for (uint8_t kind : {SHAPE_FILL::fillLinearGradient, SHAPE_FILL::fillRadialGradient}) {
        SCOPED_TRACE(int{kind});
        SpShape s;
        const SHAPE_FILL red = SpSolid(0xFFFF0000u);
        std::vector<SPOINT> insides;
        for (int i = 0; i < 12; ++i) {
            // Widths grow from 300 to 1367 while heights shrink from 1700 to 457, so the faces
            // pass from portrait to landscape. The step of 2000 exceeds the largest width, so no
            // two faces touch.
            const SCOORD x = i * 2000, w = 300 + 97 * i, h = 1700 - 113 * i;
            // Every third face stays unselected. The call below asks for all faces, so these must
            // be fitted as well.
            s.AddRect(SpRect(x, 0, x + w, h), &red, nullptr, i % 3 != 2);
            insides.push_back({x + w / 2, h / 2});
        }
        // A face with a hole, and an unfilled square inside the hole.
        s.AddRect(SpRect(0, 3000, 3000, 6000), &red, nullptr, true);
        // This square has the same centre as the face around it. It must come second, because
        // AddRect would otherwise look up the hole when filling the outer face.
        s.AddRect(SpRect(1000, 4000, 2000, 5000), nullptr, nullptr);
        // The sample point lies in the ring between the outer edge and the hole; the outer
        // rectangle's centre would find the hole instead.
        insides.push_back({500, 3500});
        const SHAPE_FILL gradient = SpGradient(kind, 0xFF000000u, 0xFFFFFFFFu);
        std::vector<MATRIX> expected;
        for (const SPOINT& p : insides) {
            SHAPE_FILL one = gradient;
            // The expected matrices are taken before SetFillColor runs, while the faces still hold
            // the solid red. Each face works on its own copy of the gradient, so no placement
            // leaks into the next.
            CalcGradient(&one, &s.shape, s.Contour(p), true, nullptr, nullptr, false, true);
            expected.push_back(one.matrix);
        }
        SetFillColor(&s.shape, gradient, true, false, false);
        for (size_t i = 0; i < insides.size(); ++i) {
            SCOPED_TRACE(i);
            const SHAPE_FILL f = s.FillAt(insides[i]);
            EXPECT_EQ(f.style, kind);
            EXPECT_TRUE(MatrixEqual(&f.matrix, &expected[i])) << f.matrix.a << " " << f.matrix.tx;
        }
    }
}

TEST(ShapePaintFill, FocalPointsNotGivenComeFromAGradientOfTheSameKind)
{
    struct Case {
        const char* name;
        SHAPE_FILL old;
        int16_t focal;
    } cases[] = {
        {"radial with its focal point", SpGradient(SHAPE_FILL::fillRadialGradient, 0xFF000000u, 0xFFFF0000u, 77), 77},
        {"a solid colour", SpSolid(0xFFFF0000u), 0},
        {"a linear gradient", SpGradient(SHAPE_FILL::fillLinearGradient, 0xFF000000u, 0xFFFF0000u, 77), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpShape s;
        s.AddRect(kSpFace, &c.old, nullptr, true);
        // kFocalPointUnset only marks the value as not given and must not end up in the stored
        // fill. It becomes 77 when the replaced gradient is radial too; the linear gradient also
        // carries 77, but its kind differs, so the result is 0.
        SetFillColor(&s.shape, SpGradient(SHAPE_FILL::fillRadialGradient, 0xFF00FF00u, 0xFF0000FFu, kFocalPointUnset),
                     false, false, false);
        const SHAPE_FILL now = s.FillAt(kSpInside);
        EXPECT_EQ(now.style, SHAPE_FILL::fillRadialGradient);
        EXPECT_EQ(now.focalPoint, c.focal);
    }
}

TEST(ShapePaintFill, WhichFacesTakeTheFill)
{
    // Two filled faces, the left one selected, and an unfilled face.
    struct Case {
        const char* name;
        bool all;
        // Lets the fill reach a shape that has no fill anywhere. A single filled face is enough to
        // rule this out: in the third row the hollow face stays empty although both flags are set.
        bool bare;
        bool emptyShape;   // the shape has no fill at all
        // The colours expected afterwards, with 0 for a face that has no fill.
        uint32_t left, right, hollow;
    } cases[] = {
        {"selected faces only", false, false, false, 0xFF0000FFu, 0xFFFF0000u, 0},
        {"every filled face", true, false, false, 0xFF0000FFu, 0xFF0000FFu, 0},
        {"bare does not reach an unfilled face of a filled shape", true, true, false, 0xFF0000FFu, 0xFF0000FFu, 0},
        {"a shape without fill takes it everywhere", true, true, true, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu},
        {"a shape without fill and not bare", true, false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpShape s;
        const SHAPE_FILL red = SpSolid(0xFFFF0000u);
        const SHAPE_LINE black = SpLine(20, 0xFF000000u);
        // In the rows with an empty shape the selection request is dropped along with the fill, so
        // those rows start with nothing selected.
        s.AddRect(SpRect(0, 0, 1000, 1000), c.emptyShape ? nullptr : &red, &black, true);
        s.AddRect(SpRect(2000, 0, 3000, 1000), c.emptyShape ? nullptr : &red, &black);
        s.AddRect(SpRect(4000, 0, 5000, 1000), nullptr, &black);
        SetFillColor(&s.shape, SpSolid(0xFF0000FFu), c.all, c.bare, false);
        // Turns a missing fill into 0. This cannot be confused with a real colour here, since the
        // colours used have full alpha.
        auto colour = [&](SPOINT p) {
            const SHAPE_FILL f = s.FillAt(p);
            return f.style == 0xFF ? 0u : f.color.all;
        };
        EXPECT_EQ(colour({500, 500}), c.left);
        EXPECT_EQ(colour({2500, 500}), c.right);
        EXPECT_EQ(colour({4500, 500}), c.hollow);
    }
}

TEST(ShapePaintFill, ABitmapIsPlacedAtNaturalSizeOrFittedToCover)
{
    struct Case {
        const char* name;
        int32_t width, height;   // pixels
        bool fit;
        // Natural size is 20 twips to a pixel, hence 20 * fixed1. Covering the face, 4000 by 2000
        // twips, takes the larger of the two ratios: for 200 by 50 pixels, 4000 / 200 = 20 and
        // 2000 / 50 = 40, so 40.
        SFIXED scale;
        // Where the bitmap's top left corner lands, with the bitmap centred on (3000, 3000). At 40
        // twips a pixel, 200 pixels are 8000 twips, so tx = 3000 - 4000 = -1000. The portrait
        // bitmap uses the smaller ratio, 20, and is 1000 wide, which gives 2500.
        SCOORD tx, ty;
    } cases[] = {
        {"natural size, centred", 100, 50, false, 20 * fixed1, 2000, 2500},
        {"fitted, same shape as the face", 100, 50, true, 40 * fixed1, 1000, 2000},
        {"fitted, a wider bitmap covers the height", 200, 50, true, 40 * fixed1, -1000, 2000},
        {"fitted, a square bitmap covers the width", 100, 100, true, 40 * fixed1, 1000, 1000},
        {"fitted, a portrait bitmap on a landscape face is contained", 50, 100, true, 20 * fixed1, 2500, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpShape s;
        const SHAPE_FILL red = SpSolid(0xFFFF0000u);
        s.AddRect(kSpFace, &red, nullptr, true);
        SBitmap bitmap;
        bitmap.width = c.width;
        bitmap.height = c.height;
        SHAPE_FILL fill = SpSolid(0xFF808080u);
        fill.style = SHAPE_FILL::fillBitmap;
        fill.bits = &bitmap;
        ASSERT_TRUE(CalcDefaultBitmapFillMatrix(&fill, &s.shape, s.Contour(kSpInside), c.fit, true));
        SpExpectMatrix(fill.matrix, c.scale, 0, 0, c.scale, c.tx, c.ty);
        // The setter places a new bitmap at natural size, so only the unfitted row can be carried
        // on through SetFillColor.
        if (c.fit)
            continue;
        SetFillColor(&s.shape, fill, false, false, false);
        const SHAPE_FILL applied = s.FillAt(kSpInside);
        EXPECT_EQ(applied.style, SHAPE_FILL::fillBitmap);
        SpExpectMatrix(applied.matrix, c.scale, 0, 0, c.scale, c.tx, c.ty);
        // The same bitmap again keeps the placement; another bitmap is placed anew.
        const uint16_t index = s.Contour(kSpInside)->fill & styleIndexMask;
        s.shape.fills[index - 1].matrix.tx += 300;
        // The fill now differs from the stored one in colour but not in bitmap, so the kept offset
        // shows that the bitmap alone decides.
        fill.color.all = 0xFF707070u;
        SetFillColor(&s.shape, fill, false, false, false);
        EXPECT_EQ(s.FillAt(kSpInside).matrix.tx, c.tx + 300);
        // The same size as the first bitmap on purpose: a different bitmap object is enough to
        // have the placement computed anew.
        SBitmap other;
        other.width = c.width;
        other.height = c.height;
        fill.bits = &other;
        SetFillColor(&s.shape, fill, false, false, false);
        EXPECT_EQ(s.FillAt(kSpInside).matrix.tx, c.tx);
    }
    SpShape s;
    SHAPE_FILL noBitmap = SpSolid(0);
    noBitmap.style = SHAPE_FILL::fillBitmap;
    // A bitmap fill whose bitmap pointer is null is turned down, here with an empty shape and no
    // contour.
    EXPECT_FALSE(CalcDefaultBitmapFillMatrix(&noBitmap, &s.shape, nullptr, false, false));
}

TEST(ShapePaintFill, GradientFittingByKind)
{
    // The face of kSpFace with a 40-twip stroke.
    struct Case {
        const char* name;
        SHAPE_FILL fill;
        // Widens the box by half the stroke on each side. With the 40-twip stroke the face is 4040
        // by 2040, and twice that gives 8080 and 4080.
        bool whole;
        // Keeps the rotation found in the fill's matrix and fits the gradient along the turned
        // axes; otherwise the fit starts from an upright one.
        bool keep;
        const SPOINT* centre;
        bool fitted;
        // Read only in the rows that are fitted. The others are compared with the matrix they came
        // in with.
        MATRIX expected;
    };
    const SPOINT corner{1000, 2000};
    MATRIX turned;
    MatrixIdentity(&turned);
    MatrixRotate(&turned, 90 * fixed1);
    SHAPE_FILL rotatedLinear = SpGradient(SHAPE_FILL::fillLinearGradient, 0xFF000000u, 0xFFFFFFFFu);
    rotatedLinear.matrix = turned;
    SHAPE_FILL fancy = SpSolid(0xFF000000u);
    fancy.style = 0x21;
    fancy.matrix = turned;
    // Stretching one axis and adding an offset spoils the pure rotation. The row expects the plain
    // quarter turn back, so scale and translation must be dropped and only the angle kept.
    fancy.matrix.b *= 3;
    fancy.matrix.tx = 500;
    // The row with a given centre asks for widening too, yet expects 4 * 4472 = 17888, the
    // distance measured to the bare face's far corner without the stroke.
    const Case cases[] = {
        {"linear over the face", SpGradient(0x10, 0, ~0u), false, true, nullptr, true, {8000, 0, 0, 4000, 3000, 3000}},
        {"linear widened by half the stroke", SpGradient(0x10, 0, ~0u), true, true, nullptr, true,
         {8080, 0, 0, 4080, 3000, 3000}},
        // Turned by 90 degrees the face is 2000 across and 4000 down.
        {"linear keeping a quarter turn", rotatedLinear, false, true, nullptr, true, {0, 4000, -8000, 0, 3000, 3000}},
        {"linear without keeping the turn", rotatedLinear, false, false, nullptr, true, {8000, 0, 0, 4000, 3000, 3000}},
        // Corner distance from the middle: sqrt(2000² + 1000²) = 2236.
        {"radial around the middle", SpGradient(0x12, 0, ~0u), false, true, nullptr, true,
         {8944, 0, 0, 8944, 3000, 3000}},
        // From the corner the far corner lies sqrt(4000² + 2000²) = 4472 away.
        {"radial around a given centre", SpGradient(0x12, 0, ~0u), true, true, &corner, true,
         {17888, 0, 0, 17888, 1000, 2000}},
        {"rotation only", fancy, false, true, nullptr, true, turned},
        {"solid", SpSolid(0xFF00FF00u), false, true, nullptr, false, {}},
        {"radial with a focal point kind", SpGradient(0x13, 0, ~0u), false, true, nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpShape s;
        const SHAPE_FILL red = SpSolid(0xFFFF0000u);
        const SHAPE_LINE line = SpLine(40, 0xFF000000u);
        s.AddRect(kSpFace, &red, &line, true);
        SHAPE_FILL fill = c.fill;
        // Starts as true so that the call has to clear it. That is expected in every row,
        // including those where nothing is fitted.
        bool flag = true;
        EXPECT_EQ(CalcGradient(&fill, &s.shape, nullptr, true, c.centre, &flag, c.whole, c.keep), c.fitted);
        EXPECT_FALSE(flag);
        // When CalcGradient returns false, it must have left the fill's matrix as it was.
        const MATRIX& e = c.fitted ? c.expected : c.fill.matrix;
        SpExpectMatrix(fill.matrix, e.a, e.b, e.c, e.d, e.tx, e.ty);
    }
}

TEST(ShapePaintFill, APathTakesItsGradient)
{
    SpShape s;
    PATH path;
    PathMakeRect(&path, &kSpFace);
    SHAPE_FILL linear = SpGradient(SHAPE_FILL::fillLinearGradient, 0, ~0u);
    // The shape is empty here: the geometry comes from the path, and the box to span is passed
    // separately.
    EXPECT_TRUE(CalcPathGradient(&s.shape, &path, &linear, &kSpFace, nullptr));
    SpExpectMatrix(linear.matrix, 8000, 0, 0, 4000, 3000, 3000);
    // A given matrix is inverted in place and follows the map.
    MATRIX doubled;
    MatrixIdentity(&doubled);
    doubled.a = doubled.d = 2 * fixed1;
    // The matrix passed in is changed by the call and must not be reused as the original. Doubling
    // inverts to one half, so the scale falls from 8000 to 4000 and the centre from 3000 to 1500.
    EXPECT_TRUE(CalcPathGradient(&s.shape, &path, &linear, &kSpFace, &doubled));
    EXPECT_EQ(doubled.a, fixed1 / 2);
    SpExpectMatrix(linear.matrix, 4000, 0, 0, 2000, 1500, 1500);
    SHAPE_FILL radial = SpGradient(SHAPE_FILL::fillRadialGradient, 0, ~0u);
    EXPECT_TRUE(CalcPathGradient(&s.shape, &path, &radial, &kSpFace, nullptr));
    SpExpectMatrix(radial.matrix, 8944, 0, 0, 8944, 3000, 3000);
    SHAPE_FILL solid = SpSolid(0xFF000000u);
    EXPECT_FALSE(CalcPathGradient(&s.shape, &path, &solid, &kSpFace, nullptr));
}

// The colour manager's stroke for the cases that stroke bare edges.
struct SpStrokeSettings {
    // The stroke lives in the global colour manager, so it must be set before a setter strokes
    // bare edges. Width 60, the dashes and cap type 2 all differ from what SpLine gives, which
    // lets a test see where a new stroke came from.
    SpStrokeSettings()
    {
        SHAPE_LINE dashed = SpLine(60, 0xFF000000u);
        dashed.style = SHAPE_LINE::lineDashed;
        dashed.capType = 2;
        theColorManager.SetStrokeStyle(dashed, 1, true);
    }
    // Puts in a plain 20-twip black stroke so that the dashed one does not reach later tests. It
    // does not bring back the stroke that was set before the constructor ran.
    ~SpStrokeSettings()
    {
        SHAPE_LINE plain = SpLine(20, 0xFF000000u);
        theColorManager.SetStrokeStyle(plain, 1, true);
    }
};

TEST(ShapePaintStroke, RecolouringReachesTheStrokesItShould)
{
    SpStrokeSettings settings;
    struct Case {
        const char* name;
        bool stroked;   // the left square has a stroke (the right one never)
        // Marks the bare edges of the right square too. They must still end without a stroke, as
        // selecting an edge does not give it one.
        bool selectStrokes;
        bool all, bare;
        int16_t leftWidth;
        uint32_t leftColour;
        int16_t rightWidth;
    } cases[] = {
        {"an unstroked shape takes the current stroke", false, false, true, true, 60, 0xFF00FF00u, 60},
        {"a stroked shape changes only its strokes", true, false, true, true, 20, 0xFF00FF00u, 0},
        {"not all: only the selected strokes", true, true, false, false, 20, 0xFF00FF00u, 0},
        {"not all and nothing selected", true, false, false, false, 20, 0xFF000000u, 0},
        {"all without bare leaves an unstroked shape", false, false, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpShape s;
        const SHAPE_FILL red = SpSolid(0xFFFF0000u);
        const SHAPE_LINE black = SpLine(20, 0xFF000000u);
        s.AddRect(SpRect(0, 0, 1000, 1000), &red, c.stroked ? &black : nullptr);
        s.AddRect(SpRect(3000, 0, 4000, 1000), &red, nullptr);
        if (c.selectStrokes)
            s.SelectAllStrokes();
        SetStrokeColor(&s.shape, CColorDef(SpSolid(0xFF00FF00u)), c.all, c.bare, false);
        const std::vector<SHAPE_LINE> lines = s.Lines();
        ASSERT_EQ(lines.size(), 8u);
        int left = 0, right = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.shape.qtree, 0, nullptr);
        // Pairs this walk with the one made by Lines. The index matches only because both go
        // through the same edges in the same order and the shape is not changed in between.
        size_t i = 0;
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            const SHAPE_LINE& l = lines[i++];
            // The squares end at 1000 and begin at 3000, so 2000 falls in the gap and any anchor
            // tells which square its edge belongs to.
            const bool isLeft = (e->curve.anchor1.x >> shapeUnitShift) < 2000;
            (isLeft ? left : right) += 1;
            EXPECT_EQ(l.thickness, isLeft ? c.leftWidth : c.rightWidth);
            if (isLeft && c.leftWidth) {
                EXPECT_EQ(l.fill.color.all, c.leftColour);
            }
            if (l.thickness && !c.stroked && isLeft) {
                EXPECT_EQ(l.style, SHAPE_LINE::lineDashed) << "the current stroke's settings";
                EXPECT_EQ(l.capType, 2);
            }
        }
        // Makes sure that edges of both squares were checked and that none was counted for the
        // wrong one.
        EXPECT_EQ(left, 4);
        EXPECT_EQ(right, 4);
    }
}

TEST(ShapePaintStroke, AGradientStrokeIsFittedOnceToTheWholeShapeAndKeptAfterwards)
{
    SpShape s;
    const SHAPE_LINE wide = SpLine(40, 0xFF000000u);
    s.AddRect(kSpFace, nullptr, &wide);
    SHAPE_FILL gradient = SpGradient(SHAPE_FILL::fillLinearGradient, 0xFFFF0000u, 0xFF0000FFu, kFocalPointUnset);
    SetStrokeColor(&s.shape, CColorDef(gradient), true, true, false);
    const std::vector<SHAPE_LINE> first = s.Lines();
    ASSERT_EQ(first.size(), 4u);
    for (const SHAPE_LINE& l : first) {
        EXPECT_EQ(l.thickness, 40);
        EXPECT_EQ(l.fill.style, SHAPE_FILL::fillLinearGradient);
        EXPECT_EQ(l.fill.focalPoint, 0);
        SpExpectMatrix(l.fill.matrix, 8080, 0, 0, 4080, 3000, 3000);
    }
    // The table holds the black stroke the rectangle was added with and one gradient stroke shared
    // by the four edges. Fitting each edge by itself would have added more.
    EXPECT_EQ(s.shape.nLines, 2) << "one stroke for every edge";

    gradient.colorArray[1].all = 0xFF00FF00u;
    SetStrokeColor(&s.shape, CColorDef(gradient), true, true, false);
    for (const SHAPE_LINE& l : s.Lines()) {
        EXPECT_EQ(l.fill.colorArray[1].all, 0xFF00FF00u);
        SpExpectMatrix(l.fill.matrix, 8080, 0, 0, 4080, 3000, 3000);
    }
}

TEST(ShapePaintStroke, SettingsChangeTheirOwnFieldsOnly)
{
    SpStrokeSettings settings;
    struct Case {
        const char* name;
        int what;   // 0 style, 1 style forcing the colour, 2 size, 3 pattern, 4 cap, 5 miter
        SHAPE_LINE given;
        int16_t width;
        uint8_t style, cap;
        uint16_t miter;
        uint32_t colour;   // 0: no stroke left
    };
    // Colour word 0 is read as no colour given by the unforced call, which keeps the red. The
    // forced call takes it literally and the stroke disappears.
    SHAPE_LINE uncoloured = SpLine(80, 0);
    uncoloured.style = SHAPE_LINE::lineDotted;
    // A given width of 1 is applied by SetStrokePattern, while 300 in the copy below is ignored
    // and the edge stays 20 wide.
    SHAPE_LINE pattern = SpLine(1, 0xFF00FF00u);
    pattern.style = SHAPE_LINE::lineHatched;
    SHAPE_LINE patternKeepsWidth = pattern;
    patternKeepsWidth.thickness = 300;
    // The width 300 and the green colour are there to be ignored: apart from the size row, only
    // the one parameter asked for may change, so a setter that copied the whole line would be
    // noticed.
    SHAPE_LINE cap = SpLine(300, 0xFF00FF00u);
    cap.capType = 0;
    SHAPE_LINE miter = cap;
    miter.miterLimit = 0x500;
    const Case cases[] = {
        {"a style without colour keeps each colour", 0, uncoloured, 80, SHAPE_LINE::lineDotted, 1, 0x300, 0xFFFF0000u},
        {"forcing the colour word 0 removes the stroke", 1, uncoloured, 0, 0, 0, 0, 0},
        {"size", 2, cap, 300, SHAPE_LINE::lineSolid, 1, 0x300, 0xFFFF0000u},
        {"pattern with width 1 takes the width", 3, pattern, 1, SHAPE_LINE::lineHatched, 1, 0x300, 0xFFFF0000u},
        {"pattern of another width keeps it", 3, patternKeepsWidth, 20, SHAPE_LINE::lineHatched, 1, 0x300,
         0xFFFF0000u},
        {"cap", 4, cap, 20, SHAPE_LINE::lineSolid, 0, 0x300, 0xFFFF0000u},
        {"miter limit", 5, miter, 20, SHAPE_LINE::lineSolid, 1, 0x500, 0xFFFF0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpShape s;
        const SHAPE_LINE red = SpLine(20, 0xFFFF0000u);
        s.AddRect(kSpFace, nullptr, &red);
        switch (c.what) {
        case 0: SetStrokeStyle(&s.shape, c.given, true, false); break;
        case 1: SetStrokeStyle(&s.shape, c.given, true, true); break;
        case 2: SetStrokeSize(&s.shape, c.given, true); break;
        case 3: SetStrokePattern(&s.shape, c.given, true); break;
        // Parameter 2 is the cap and 4 the miter limit, the same numbers that
        // SetDescriptorForStroke takes.
        case 4: SetStrokeParameters(&s.shape, c.given, 2, true); break;
        default: SetStrokeParameters(&s.shape, c.given, 4, true); break;
        }
        for (const SHAPE_LINE& l : s.Lines()) {
            EXPECT_EQ(l.thickness, c.width);
            // For a removed stroke only the width of 0 can be checked; the remaining fields belong
            // to no stroke.
            if (!c.colour)
                continue;
            EXPECT_EQ(l.style, c.style);
            EXPECT_EQ(l.capType, c.cap);
            // The miter word carries other bits besides the limit, so it is masked before the
            // comparison.
            EXPECT_EQ(l.miterLimit & SHAPE_LINE::miterLimitMask, c.miter);
            EXPECT_EQ(l.fill.color.all, c.colour);
        }
    }
}

TEST(ShapePaintStroke, ASizeReachesSelectedStrokesOrABareShapeWhole)
{
    SpStrokeSettings settings;
    struct Case {
        const char* name;
        bool stroked, select, all;
        int16_t width;
    } cases[] = {
        {"selected strokes", true, true, false, 100},
        {"unselected strokes, not all", true, false, false, 20},
        {"a shape without strokes, all", false, false, true, 100},
        {"a shape without strokes, not all", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpShape s;
        const SHAPE_LINE red = SpLine(20, 0xFFFF0000u);
        const SHAPE_FILL fill = SpSolid(0xFF0000FFu);
        s.AddRect(kSpFace, &fill, c.stroked ? &red : nullptr);
        if (c.select)
            s.SelectAllStrokes();
        // The colour word 0 does no harm here: a size change takes only the width, so the stroke
        // is not removed as it is by a forced style.
        SetStrokeSize(&s.shape, SpLine(100, 0), c.all);
        for (const SHAPE_LINE& l : s.Lines())
            EXPECT_EQ(l.thickness, c.width);
    }
}

TEST(ShapePaintCombine, TemporaryStrokesComeAndGoAndSpecialMarksStay)
{
    SpShape s;
    const SHAPE_FILL blue = SpSolid(0xFF0000FFu);
    const SHAPE_LINE red = SpLine(20, 0xFFFF0000u);
    s.AddRect(SpRect(0, 0, 1000, 1000), &blue, nullptr);
    s.AddRect(SpRect(3000, 0, 4000, 1000), nullptr, &red);
    // Gives the first square's four bare edges a stroke marked as temporary and leaves the red
    // strokes of the second alone.
    AddTempStroke(&s.shape);
    int temporary = 0;
    for (const SHAPE_LINE& l : s.Lines()) {
        ASSERT_NE(l.thickness, 0) << "every edge is stroked";
        if (l.lineFlags & SHAPE_LINE::temporaryMark) {
            ++temporary;
            // The temporary stroke takes the blue of the face it borders, but with an alpha of 0.
            EXPECT_EQ(l.fill.color.all, 0x000000FFu);
            EXPECT_EQ(l.miterLimit, 0x300);
        }
    }
    EXPECT_EQ(temporary, 4);

    // Marks the real strokes and widens them from 20 to 22, passing over the temporary ones. It
    // must run while these are still present for the test to see that they are spared.
    SetStrokeSpecialStyle(&s.shape, true);
    for (const SHAPE_LINE& l : s.Lines()) {
        const bool temp = (l.lineFlags & SHAPE_LINE::temporaryMark) != 0;
        EXPECT_EQ((l.lineFlags & SHAPE_LINE::specialMark) != 0, !temp);
        EXPECT_EQ(l.thickness, temp ? 20 : 22);
    }
    EXPECT_TRUE(s.FillAt({500, 500}).auxKind & SHAPE_FILL::specialMark);

    DeleteTempStroke(&s.shape);
    int stroked = 0;
    for (const SHAPE_LINE& l : s.Lines())
        if (l.thickness) {
            ++stroked;
            // Removal goes by the temporary mark, so the real strokes keep the special mark they
            // were given.
            EXPECT_TRUE(l.lineFlags & SHAPE_LINE::specialMark);
        }
    EXPECT_EQ(stroked, 4) << "only the real strokes are left";
}

TEST(ShapePaintObjects, AnObjectWithoutFillOrStrokeIsRemoved)
{
    struct Case {
        const char* name;
        bool fill, stroke;
        bool removed;
    } cases[] = {
        {"nothing", false, false, true},
        {"a fill", true, false, false},
        {"a stroke", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_unique<CPicShape>();
        auto* child = new CPicShape;
        // The child is handed to its parent as a raw pointer and may be gone after
        // DeleteEmptyShapeObject, so the check below asks the parent and does not touch the child.
        parent->AddChild(child);
        // An ordinary 20-twip black stroke, entered in the child's table only in the row that
        // wants one.
        SHAPE_LINE none = SpLine(20, 0xFF000000u);
        SHAPE_FILL blue = SpSolid(0xFF0000FFu);
        SRECT r = kSpFace;
        const uint16_t line = c.stroke ? ShapeFindLine(&child->shape, &none) : uint16_t{0};
        PATH path;
        PathMakeRect(&path, &r);
        ASSERT_EQ(0, ShapeAddPath(&child->shape, &path, line, 0, 0));
        if (c.fill) {
            SPOINT inside{kSpInside.x << shapeUnitShift, kSpInside.y << shapeUnitShift};
            // The face can be looked up only once the path is in the shape, so the fill has to
            // follow ShapeAddPath.
            ShapeContourSetFill(&child->shape, ShapeFindContour(&child->shape, &inside),
                                ShapeFindFill(&child->shape, &blue));
        }
        DeleteEmptyShapeObject(child, false);
        EXPECT_EQ(parent->GetFirstChild() == nullptr, c.removed);
    }
    // A null object is accepted and nothing happens.
    DeleteEmptyShapeObject(nullptr, true);
}

TEST(ShapePaintDescriptor, StrokeParametersNameTheirEditAndArgument)
{
    struct Case {
        // 0 is hinting, 1 the scale mode, 2 the cap, 3 the join and 4 the miter limit. For 7 the
        // descriptor must keep its edit type.
        int parameter;
        SHAPE_LINE line;
        int type;
        const char* text;   // null: a number
        double number;
    };
    // Starts each row from the same plain line and changes one field. The lambdas capture nothing,
    // so they convert to the function pointer taken here.
    auto with = [](void (*set)(SHAPE_LINE&)) {
        SHAPE_LINE l = SpLine(20, 0);
        set(l);
        return l;
    };
    // Values out of range fall to the last choice: scale 9 gives none, cap 7 square, join 5 bevel.
    // Miter limits have 8 fraction bits, so 0x380 is 3 + 128 / 256 = 3.5, and the top bits of
    // 0xC380 lie outside the limit.
    const Case cases[] = {
        {0, with([](SHAPE_LINE& l) { l.strokeHinting = 1; }), 331, nullptr, 1},
        {1, with([](SHAPE_LINE& l) { l.scaleType = 0; }), 329, "normal", 0},
        {1, with([](SHAPE_LINE& l) { l.scaleType = 1; }), 329, "horizonal", 0},
        {1, with([](SHAPE_LINE& l) { l.scaleType = 2; }), 329, "vertical", 0},
        {1, with([](SHAPE_LINE& l) { l.scaleType = 9; }), 329, "none", 0},
        {2, with([](SHAPE_LINE& l) { l.capType = 0; }), 327, "none", 0},
        {2, with([](SHAPE_LINE& l) { l.capType = 7; }), 327, "square", 0},
        {3, with([](SHAPE_LINE& l) { l.joinType = 1; }), 328, "round", 0},
        {3, with([](SHAPE_LINE& l) { l.joinType = 5; }), 328, "bevel", 0},
        // 2.949 is held as 2.95, which the step's one-decimal text rounds up.
        {4, with([](SHAPE_LINE& l) { l.miterLimit = 0x2F3; }), 330, nullptr, 3},
        {4, with([](SHAPE_LINE& l) { l.miterLimit = 0xC380; }), 330, nullptr, 3.5},
        {7, SpLine(20, 0), 97, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parameter << " " << (c.text ? c.text : ""));
        // Starts with edit type 97, which no valid parameter yields, so an unknown parameter can
        // be seen to leave the type alone.
        TransactionDescriptor d(97);
        d.SetArguments(1, "untouched");
        SetDescriptorForStroke(c.line, c.parameter, d);
        EXPECT_EQ(d.GetEditType(), c.type);
        if (c.type == 97) {
            continue;
        } else if (c.text) {
            CString text;
            d.GetArguments(1, &text);
            EXPECT_EQ(text.ToUtf8(), c.text);
        } else if (c.type == 331) {
            // The argument is read back in the type it was stored as: text for names, a signed
            // char for the hinting switch and a double for the miter limit.
            signed char on = 0;
            d.GetArguments(1, &on);
            EXPECT_EQ(on, 1);
        } else {
            double value = 0;
            d.GetArguments(1, &value);
            EXPECT_DOUBLE_EQ(value, c.number);
        }
    }
    // The descriptor writes this spelling, so the reader has to accept it along with the usual
    // one. Unknown words give -1.
    EXPECT_EQ(StrokeScaleModeFromText(u"horizonal"), 1);
    EXPECT_EQ(StrokeScaleModeFromText(u"horizontal"), 1);
    EXPECT_EQ(StrokeScaleModeFromText(u"none"), 3);
    EXPECT_EQ(StrokeScaleModeFromText(u"sideways"), -1);
}

} // namespace
