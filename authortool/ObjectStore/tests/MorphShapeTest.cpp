// The shape tween object: in-betweens at a ratio, style interpolation,
// drawing, bounds, hit tests, path comparison and the stored forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "PicShapeFixtures.h"
#include "ObjectStore/MorphHint.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace morphtest {

namespace {

SRGB Colour(uint32_t all)
{
    SRGB c;
    c.all = all;
    return c;
}

// The record is zeroed first, so two fills built from the same colour are equal in the fields left
// unset too. The style table test relies on this when it adds red a second time.
SHAPE_FILL Solid(uint32_t colour)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color = Colour(colour);
    return f;
}

// Each pair is an entry's position and its packed colour. The matrix starts as the identity, so a
// test that wants the gradient moved has to change it. Entries are copied in the order given and
// are not sorted.
SHAPE_FILL Gradient(uint8_t kind, std::vector<std::pair<uint8_t, uint32_t>> entries)
{
    SHAPE_FILL f{};
    f.style = kind;
    f.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    f.gradCount = static_cast<uint8_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        f.posArray[i] = entries[i].first;
        f.colorArray[i] = Colour(entries[i].second);
    }
    return f;
}

// A straight piece is stored as a curve whose control point lies halfway between its ends, so
// (0,0) to (1000,0) gets control (500,0). The isLine flag then marks it as straight.
CURVE Line(SPOINT a, SPOINT b)
{
    CURVE c{};
    c.anchor1 = a;
    c.anchor2 = b;
    // The midpoint in 64 bits: the ends may lie at the ends of the range.
    c.control = SPOINT{static_cast<SCOORD>((int64_t{a.x} + b.x) / 2), static_cast<SCOORD>((int64_t{a.y} + b.y) / 2)};
    c.isLine = 1;
    return c;
}

// The corners of a rectangle, clockwise from the top left.
std::vector<SPOINT> Corners(const SRECT& r)
{
    return {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
}

// A segment pairing the outline of `a` with that of `b` side by side
// (`sides` of the four, 4 closes it).
CMorphSegment* RectSegment(const SRECT& a, const SRECT& b, int sides = 4)
{
    auto* s = new CMorphSegment;
    const auto ca = Corners(a), cb = Corners(b);
    // The modulo joins the last corner back to the first. With three sides the loop stops at the
    // bottom left corner, so the left side is missing and the contour stays open.
    for (int i = 0; i < sides; ++i) {
        const CURVE la = Line(ca[i], ca[(i + 1) % 4]);
        const CURVE lb = Line(cb[i], cb[(i + 1) % 4]);
        s->AddCurve(&la, &lb);
    }
    return s;
}

// A filled tween of one rectangle into another.
std::unique_ptr<CPicMorphShape> FilledTween(const SRECT& a, const SRECT& b, SHAPE_FILL fa, SHAPE_FILL fb)
{
    auto t = std::make_unique<CPicMorphShape>();
    CMorphSegment* s = RectSegment(a, b);
    // Start and end fills go into the same table, and the segment keeps only their indexes. Two
    // different fills get 0 and 1, while two equal ones share an index.
    s->fillIndexStart = t->AddFillStyle(&fa);
    s->fillIndexEnd = t->AddFillStyle(&fb);
    t->segments.AddTail(s);
    return t;
}

SRECT BoundsAt(const CPicMorphShape& t, int ratio)
{
    // The rectangle must be set empty first, because GetBounds adds to what it is given and leaves
    // it untouched for an empty tween. The false argument leaves stroke widths out, so this is the
    // extent of the outline alone.
    SRECT r;
    RectSetEmpty(&r);
    t.GetBounds(&r, ratio, false, nullptr);
    return r;
}

void ExpectRect(const SRECT& got, const SRECT& want, const std::string& what)
{
    EXPECT_EQ(got.xmin, want.xmin) << what;
    EXPECT_EQ(got.xmax, want.xmax) << what;
    EXPECT_EQ(got.ymin, want.ymin) << what;
    EXPECT_EQ(got.ymax, want.ymax) << what;
}

// Goes through signed integers because the move may be downwards. By the rounding the tests
// expect, 255 to 100 at half is 255 + ((-155 * 0x8000 + 0x8000) >> 16) = 255 - 77 = 178.
uint32_t Lerp(uint32_t a, uint32_t b, int ratio)
{
    return static_cast<uint32_t>(MorphLerp(static_cast<int32_t>(a), static_cast<int32_t>(b), ratio));
}

} // namespace

TEST(MorphShape, InBetweensAreExactAtEveryRatio)
{
    const SRECT square{0, 100, 0, 100}, wide{0, 200, 0, 100};
    auto t = FilledTween(square, wide, Solid(0xFFFF0000u), Solid(0xFF0000FFu));
    struct Case
    {
        // A 16.16 fraction: 0 is the start shape, 0x8000 halfway and 0x10000 the end shape.
        int ratio;
        // The right side is the one edge that differs between the two rectangles, so the other
        // three must hold still at each ratio.
        SCOORD right;
    };
    // 100 + (((200 - 100) * ratio + 0x8000) >> 16).
    const Case cases[] = {{0, 100}, {0x8000, 150}, {21845, 133}, {65535, 200}, {65536, 200}};
    // Ratio 21845 gives (2184500 + 32768) >> 16 = 33, hence 133. Ratio 65535 gives (6553500 +
    // 32768) >> 16 = 100, so rounding already reaches the end value one step before the end.
    for (const Case& c : cases)
        ExpectRect(BoundsAt(*t, c.ratio), SRECT{0, c.right, 0, 100}, "ratio " + std::to_string(c.ratio));

    // The in-between shape has the rectangle's edges and the colour halfway
    // from red to blue.
    SHAPE shape;
    ASSERT_EQ(ShapeInit(&shape, nullptr), 0);
    t->BuildShape(&shape, 0x8000);
    ASSERT_EQ(shape.nFills, 1);
    SHAPE_FILL fill;
    // Fills in a shape are numbered from 1, unlike the tween's style table, which starts at 0.
    ShapeGetFill(&shape, 1, &fill);
    // Both channels land on 0x80: red falls from 255 by 127 to 128, and blue rises from 0 by 128.
    // The rounding is the same as for coordinates, applied to each channel separately.
    EXPECT_EQ(fill.color.all, 0xFF800080u);
    int edges = 0;
    SRECT extent;
    RectSetEmpty(&extent);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        ++edges;
        // The anchors alone give the extent, since all four edges are straight and cannot bulge
        // past their ends.
        RectUnionPoint(&e->curve.anchor1, &extent);
        RectUnionPoint(&e->curve.anchor2, &extent);
    }
    EXPECT_EQ(edges, 4);
    // Shape coordinates are 256 times the tween's own, so the right side at 150 becomes 150 << 8 =
    // 38400.
    ExpectRect(extent, SRECT{0, 150 << 8, 0, 100 << 8}, "edges in shape units");
    ShapeFree(&shape);

    // The matrices move too.
    t->endMatrix.tx = 1000;
    // The start matrix has no offset, so halfway the offset is 500. It is applied on top of the
    // in-between outline, and 0 to 150 becomes 500 to 650.
    ExpectRect(BoundsAt(*t, 0x8000), SRECT{500, 650, 0, 100}, "moved halfway");
}

TEST(MorphShape, FillAndLineStylesInterpolate)
{
    const int half = 0x8000;
    SHAPE_FILL out;

    // Solid into a two-entry gradient: the gradient's ratios, colours
    // halfway from the solid colour to each entry.
    SHAPE_FILL red = Solid(0xFFFF0000u);
    SHAPE_FILL two = Gradient(SHAPE_FILL::fillLinearGradient, {{0, 0xFF0000FFu}, {255, 0xFF00FF00u}});
    // The solid side acts as a gradient with that one colour in each entry. For entry 1, red to
    // green at half gives 0x80 in both channels, hence 0xFF808000.
    Interpolate(&red, &two, half, &out);
    EXPECT_EQ(out.style, SHAPE_FILL::fillLinearGradient);
    ASSERT_EQ(out.gradCount, 2);
    EXPECT_EQ(out.posArray[1], 255);
    EXPECT_EQ(out.colorArray[0].all, 0xFF800080u);
    EXPECT_EQ(out.colorArray[1].all, 0xFF808000u);

    // Two entries into three: three, the third from the first's last.
    SHAPE_FILL three = Gradient(SHAPE_FILL::fillRadialGradient, {{0, 0xFF000000u}, {100, 0xFF000000u}, {200, 0xFFFFFFFFu}});
    // The shorter gradient is stretched by repeating its last entry, here position 255 in green.
    // The third entry thus runs from 255 to 200, giving 228, and from green to white, giving
    // 0xFF80FF80.
    Interpolate(&two, &three, half, &out);
    ASSERT_EQ(out.gradCount, 3);
    EXPECT_EQ(out.style, SHAPE_FILL::fillLinearGradient) << "linear into radial stays linear";
    EXPECT_EQ(out.posArray[1], Lerp(255, 100, half));
    EXPECT_EQ(out.posArray[2], Lerp(255, 200, half));
    EXPECT_EQ(out.colorArray[2].all, 0xFF80FF80u);

    // Gradient into solid keeps the ratios.
    Interpolate(&two, &red, half, &out);
    // The entry count and positions come from the gradient whichever side it is on; only the
    // colours move towards the solid one.
    EXPECT_EQ(out.gradCount, 2);
    EXPECT_EQ(out.posArray[1], 255);
    EXPECT_EQ(out.colorArray[1].all, 0xFF808000u);

    // Bitmap fills: another bitmap or a solid keeps the start fill; the
    // same bitmap moves its matrix.
    SBitmap b1, b2;
    SHAPE_FILL bitmap1{}, bitmap2{};
    bitmap1.style = bitmap2.style = SHAPE_FILL::fillBitmap;
    // The two fills are told apart by these pointers. The bitmaps hold no picture, as the test
    // looks at style, pointer and matrix only.
    bitmap1.bits = &b1;
    bitmap2.bits = &b2;
    bitmap1.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    bitmap2.matrix = MATRIX{fixed1, 0, 0, fixed1, 200, 0};
    Interpolate(&bitmap1, &bitmap2, half, &out);
    EXPECT_EQ(out.bits, &b1);
    // The end fill is moved by 200, so a 0 here shows that the start fill is kept whole, matrix
    // included, and not just its bitmap.
    EXPECT_EQ(out.matrix.tx, 0);
    Interpolate(&bitmap1, &red, half, &out);
    EXPECT_EQ(out.style, SHAPE_FILL::fillBitmap);
    EXPECT_EQ(out.bits, &b1);
    SHAPE_FILL sameBitmap = bitmap2;
    sameBitmap.bits = &b1;
    Interpolate(&bitmap1, &sameBitmap, half, &out);
    // With the same bitmap on both sides the matrices can be blended: halfway from 0 to 200 is
    // 100.
    EXPECT_EQ(out.matrix.tx, 100);

    // Lines: widths move, caps and joins stay.
    SHAPE_LINE thin{}, thick{};
    thin.thickness = 20;
    thin.capType = 1;
    thin.joinType = 2;
    thin.fill = Solid(0xFF000000u);
    thick.thickness = 120;
    thick.capType = 2;
    thick.joinType = 0;
    thick.fill = Solid(0xFFFFFFFFu);
    SHAPE_LINE mid;
    Interpolate(&thin, &thick, half, &mid);
    // 20 + (120 - 20) / 2 = 70. Cap and join are codes, not amounts, so they cannot be blended and
    // come from the start line.
    EXPECT_EQ(mid.thickness, 70);
    EXPECT_EQ(mid.capType, 1);
    EXPECT_EQ(mid.joinType, 2);
    EXPECT_EQ(mid.fill.color.all, 0xFF808080u);

    // Style tables keep one copy of equal records; bad indexes read as the
    // defaults.
    CPicMorphShape t;
    // The result is the index of the record in the table. A null style gives -1, the same value a
    // segment carries when it has no style.
    EXPECT_EQ(t.AddFillStyle(&red), 0);
    EXPECT_EQ(t.AddFillStyle(&two), 1);
    // A separate object with the same contents: getting index 0 back shows that records are
    // matched by value and not by address.
    SHAPE_FILL redAgain = Solid(0xFFFF0000u);
    EXPECT_EQ(t.AddFillStyle(&redAgain), 0);
    EXPECT_EQ(t.AddFillStyle(nullptr), -1);
    EXPECT_EQ(t.AddLineStyle(nullptr), -1);
    t.GetFillStyle(7, &out);
    EXPECT_EQ(out.style, 0);
    EXPECT_EQ(out.color.all, 0u);
    // The default line is not all zeros: its width is 0, but cap and join are 1 and the miter
    // limit is 0x300. A reader of a bad index gets these values instead of an error.
    t.GetLineStyle(-1, &mid);
    EXPECT_EQ(mid.thickness, 0);
    EXPECT_EQ(mid.capType, 1);
    EXPECT_EQ(mid.joinType, 1);
    EXPECT_EQ(mid.miterLimit, 0x300);
}

namespace {

// A renderer that records the strokes it is handed.
class StrokeRecorder : public CRender
{
public:
    explicit StrokeRecorder(CBitBuffer* bits) : CRender(bits, nullptr, nullptr, 0, 0) {}
    // Each override writes its log entry and then passes the call on to CRender, so one drawing
    // can be checked both by its stroke calls and by its pixels. Without the forwarding the
    // strokes would never reach the bitmap.
    bool BeginStroke(SHAPE_LINE* line, SPOINT* start, bool joinedStart) override
    {
        log.push_back("begin " + std::to_string(start->x) + "," + std::to_string(start->y) + " width " +
                      std::to_string(line->thickness));
        return CRender::BeginStroke(line, start, joinedStart);
    }
    void AddStrokeLine(SPOINT* anchor, bool joinedEnd) override
    {
        log.push_back("line " + std::to_string(anchor->x) + "," + std::to_string(anchor->y));
        CRender::AddStrokeLine(anchor, joinedEnd);
    }
    // Only the end of the curve is logged. Its control point is passed on but leaves no trace in
    // the log.
    void AddStrokeCurve(SPOINT* control, SPOINT* anchor, bool joinedEnd) override
    {
        log.push_back("curve " + std::to_string(anchor->x) + "," + std::to_string(anchor->y));
        CRender::AddStrokeCurve(control, anchor, joinedEnd);
    }
    void EndStroke(bool joinedEnd) override
    {
        log.push_back("end");
        CRender::EndStroke(joinedEnd);
    }
    // One entry per call in the order received, so a stroke that is begun twice, closed or left
    // unended shows up in the comparison.
    std::vector<std::string> log;
};

} // namespace

TEST(MorphShape, RendererFillsOpenContoursClosedAndNeverClosesStrokes)
{
    // Three sides of a 40 by 40 square, filled and stroked, drawn at pixel
    // scale (one twip a pixel).
    auto t = std::make_unique<CPicMorphShape>();
    // Both sides of the tween are the same three lines, so the ratio has no effect on the outline:
    // top, right and bottom, ending at (10,50).
    CMorphSegment* s = RectSegment(SRECT{10, 50, 10, 50}, SRECT{10, 50, 10, 50}, 3);
    SHAPE_FILL red = Solid(0xFFFF0000u);
    SHAPE_LINE line{};
    line.thickness = 2;
    line.capType = 1;
    line.joinType = 1;
    line.fill = Solid(0xFF0000FFu);
    s->fillIndexStart = s->fillIndexEnd = t->AddFillStyle(&red);
    s->lineIndexStart = s->lineIndexEnd = t->AddLineStyle(&line);
    // With this off, Draw still paints the inside of the contour, while BuildShape further down
    // yields a shape without fills.
    s->fillEnabled = false;
    t->segments.AddTail(s);

    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(60, 60));
    CDraw draw;
    StrokeRecorder render(&bits);
    draw.renderer = &render;
    draw.deviceBounds = SRECT{0, 60, 0, 60};
    draw.UpdateMat();
    t->Draw(&draw, 0);
    // Flushed before the pixels are read, so that they show the finished drawing.
    draw.DrawFlush();
    EXPECT_EQ(bits.Pixel(30, 30), 0xFFFF0000u) << "the open contour is filled closed";
    // The log ends at (10,50). A renderer that closed the contour for the stroke, as it does for
    // the fill, would add a line back to (10,10) before the end.
    const std::vector<std::string> strokes{"begin 10,10 width 2", "line 50,10", "line 50,50", "line 10,50", "end"};
    EXPECT_EQ(render.log, strokes);
    // A stroke 2 wide down x = 10 would cover pixel 9, so its zero alpha shows that the left side
    // was not drawn.
    EXPECT_EQ(bits.Pixel(9, 30) >> 24, 0u) << "no stroke back to the start";

    // Built as a shape, the open contour carries no fill.
    SHAPE shape;
    ASSERT_EQ(ShapeInit(&shape, nullptr), 0);
    t->BuildShape(&shape, 0);
    EXPECT_EQ(shape.nFills, 0);
    EXPECT_EQ(shape.nLines, 1);
    ShapeFree(&shape);
}

TEST(MorphShape, HitTestsBoundsAndPathComparison)
{
    auto filled = FilledTween(SRECT{0, 100, 0, 100}, SRECT{0, 200, 0, 100}, Solid(0xFFFF0000u), Solid(0xFF0000FFu));
    CPicHitTest probe;
    // The right side stands at 150 halfway and at 100 at the start, so x = 140 is inside for the
    // first ratio and outside for the second.
    probe.point = SPOINT{140, 50};
    EXPECT_TRUE(filled->HitTest(&probe, 0x8000));
    EXPECT_FALSE(filled->HitTest(&probe, 0));

    // A stroke is hit within its width at the ratio.
    CPicMorphShape stroke;
    auto* s = new CMorphSegment;
    const CURVE a = Line(SPOINT{0, 0}, SPOINT{1000, 0}), b = Line(SPOINT{0, 0}, SPOINT{1000, 0});
    s->AddCurve(&a, &b);
    SHAPE_LINE w20{}, w100{};
    w20.thickness = 20;
    w100.thickness = 100;
    s->lineIndexStart = stroke.AddLineStyle(&w20);
    s->lineIndexEnd = stroke.AddLineStyle(&w100);
    stroke.segments.AddTail(s);
    // The point lies 40 off the line. Half the width is 10 at the start, too little to reach it,
    // and 50 at the end, which is enough.
    probe.point = SPOINT{500, 40};
    EXPECT_FALSE(stroke.HitTest(&probe, 0));
    EXPECT_TRUE(stroke.HitTest(&probe, 0x10000));
    // With strokes, the bounds grow by half the width (60 at the middle).
    SRECT r;
    RectSetEmpty(&r);
    stroke.GetBounds(&r, 0x8000, true, nullptr);
    ExpectRect(r, SRECT{-30, 1030, -30, 30}, "stroke bounds");

    // Path comparison: inside, outside, crossing.
    PATH around;
    PathInit(&around);
    const SRECT all{-10, 300, -10, 110};
    PathMakeRect(&around, &all);
    // The answers are 1 for outside, 2 for inside, 3 for crossing and 0 for an empty tween. Here
    // the in-between spans 0 to 150 by 0 to 100, well within the path. The path object is then
    // freed and filled again for each case without a new PathInit.
    EXPECT_EQ(filled->PathCompare(&around, 0x8000), 2);
    PathFree(&around);
    const SRECT farAway{1000, 2000, 1000, 2000};
    PathMakeRect(&around, &farAway);
    EXPECT_EQ(filled->PathCompare(&around, 0x8000), 1);
    PathFree(&around);
    const SRECT half{-10, 120, -10, 110};
    PathMakeRect(&around, &half);
    // At the end ratio the tween reaches x = 200, past the path's right side at 120, so the two
    // cross.
    EXPECT_EQ(filled->PathCompare(&around, 0x10000), 3);
    PathFree(&around);

    // An empty tween draws nothing and answers nothing.
    CPicMorphShape empty;
    // Four different values, so that any write by GetBounds, even one that swaps two sides, would
    // be noticed.
    SRECT untouched{1, 2, 3, 4};
    empty.GetBounds(&untouched, 0x8000, true, nullptr);
    ExpectRect(untouched, SRECT{1, 2, 3, 4}, "empty tween bounds");
    probe.point = SPOINT{0, 0};
    EXPECT_FALSE(empty.HitTest(&probe, 0));
    PathMakeRect(&around, &half);
    EXPECT_EQ(empty.PathCompare(&around, 0), 0);
    PathFree(&around);
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(4, 4));
    CDrawBits draw(&bits, false, false);
    empty.Draw(&draw, 0);
    draw.DrawFlush();
    EXPECT_EQ(bits.Pixel(1, 1), 0u);
}

namespace {

std::vector<uint8_t> Store(CObject* object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << object;
        // The archive is closed, and its scope left, before the file's data is read, because an
        // archive may still hold bytes in its buffer until then.
        ar.Close();
    }
    // The bytes are copied out because the memory file, and its data with it, goes away on return.
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// Reads one object from the bytes. The caller owns the result and must delete it; refused input
// leaves by exception, so no pointer is returned then. The vector is taken by value and outlives
// the file and archive that work on it.
CPicMorphShape* Load(std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CPicMorphShape* out = nullptr;
    ar >> out;
    return out;
}

} // namespace

TEST(MorphShape, BinaryRecordRoundTripsAndRefusesOtherClasses)
{
    ObjectStoreClassInit();
    auto t = FilledTween(SRECT{0, 100, 0, 100}, SRECT{0, 200, 0, 100}, Solid(0xFFFF0000u),
                         Gradient(SHAPE_FILL::fillRadialGradient, {{0, 0xFF0000FFu}, {255, 0xFF00FF00u}}));
    SHAPE_LINE line{};
    line.thickness = 40;
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 0x300;
    line.fill = Solid(0xFF123456u);
    auto* s = static_cast<CMorphSegment*>(t->segments.GetHead());
    s->lineIndexStart = s->lineIndexEnd = t->AddLineStyle(&line);
    t->startMatrix = MATRIX{fixed1 * 2, 0, 0, fixed1, 20, -40};
    // Different values with different signs, so swapped fields or a lost sign would show after
    // reading.
    t->reservedA = 7;
    t->reservedB = -9;
    auto* hint = new CMorphHintItem;
    hint->startPoint = SPOINT{1, 2};
    hint->endPoint = SPOINT{3, 4};
    t->hints.AddTail(hint);

    const std::vector<uint8_t> bytes = Store(t.get());
    const std::string text(bytes.begin(), bytes.end());
    // The stored class name is the name with its length in front, such as 14 for the fourteen
    // letters of CPicMorphShape. These strings are part of the stored form, so renaming a class
    // changes the bytes written.
    for (const char* name : {"14CPicMorphShape", "13CMorphSegment", "11CMorphCurve", "14CMorphHintItem"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    std::unique_ptr<CPicMorphShape> back(Load(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(MatrixEqual(&back->startMatrix, &t->startMatrix));
    EXPECT_EQ(back->reservedA, 7);
    EXPECT_EQ(back->reservedB, -9);
    ASSERT_EQ(back->segments.GetCount(), 1);
    ASSERT_EQ(back->hints.GetCount(), 1);
    EXPECT_EQ(static_cast<CMorphHintItem*>(back->hints.GetHead())->endPoint.y, 4);
    EXPECT_EQ(back->FillStyleCount(), 2);
    EXPECT_EQ(back->LineStyleCount(), 1);
    SHAPE_LINE readLine;
    back->GetLineStyle(0, &readLine);
    EXPECT_EQ(readLine.thickness, 40);
    EXPECT_EQ(readLine.fill.color.all, 0xFF123456u);
    for (int ratio : {0, 0x4000, 0x10000}) {
        ExpectRect(BoundsAt(*back, ratio), BoundsAt(*t, ratio), "read tween at " + std::to_string(ratio));
        CPicHitTest probe;
        probe.point = SPOINT{150, 50};
        EXPECT_EQ(back->HitTest(&probe, ratio), t->HitTest(&probe, ratio));
    }
    // Storing the read object again also covers fields that the checks above don't look at, as far
    // as they are written.
    EXPECT_EQ(Store(back.get()), bytes) << "written again byte for byte";

    // Schema 1: no reserved integers. Schema 3: nothing more is read.
    std::vector<uint8_t> older;
    {
        CPicMorphShape blank;
        // Set to something other than 0, so that the 0 read from the schema 1 record below can't
        // be a stored value.
        blank.reservedA = 5;
        older = Store(&blank);
    }
    const std::string blankText(older.begin(), older.end());
    // The schema number is the byte right after the class name. The assertion that it is 2 guards
    // the byte surgery below, which depends on this layout.
    const size_t schemaAt = blankText.find("14CPicMorphShape") + std::strlen("14CPicMorphShape");
    ASSERT_EQ(older[schemaAt], 2);
    std::vector<uint8_t> schema1 = older;
    schema1[schemaAt] = 1;
    // Cuts out the eight bytes of the two reserved integers, which begin 48 bytes after the schema
    // byte. If a field is added or resized before them, these offsets must move as well.
    schema1.erase(schema1.begin() + static_cast<long>(schemaAt) + 1 + 48,
                  schema1.begin() + static_cast<long>(schemaAt) + 1 + 56);
    std::unique_ptr<CPicMorphShape> one(Load(schema1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->reservedA, 0);
    // The record is cut off straight after the schema byte, so there is nothing left for a reader
    // that goes on. An object that comes back with empty lists shows that reading stopped there.
    std::vector<uint8_t> schema3(older.begin(), older.begin() + static_cast<long>(schemaAt) + 1);
    schema3[schemaAt] = 3;
    std::unique_ptr<CPicMorphShape> three(Load(schema3));
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(three->segments.IsEmpty());

    // A segment list holding a hint, or one segment twice, is refused.
    CPicMorphShape wrong;
    wrong.segments.AddTail(new CMorphHintItem);
    const std::vector<uint8_t> foreign = Store(&wrong);
    // If the load were wrongly accepted, the delete would free the object; when it throws as
    // expected, the delete is never reached.
    EXPECT_THROW(delete Load(foreign), CArchiveException);
    // The hints are deleted through their real type and the list is emptied by hand, so the tween
    // is back to no segments for the next case.
    for (POSITION pos = wrong.segments.GetHeadPosition(); pos;)
        delete static_cast<CMorphHintItem*>(wrong.segments.GetNext(pos));
    wrong.segments.RemoveAll();
    auto* shared = new CMorphSegment;
    wrong.segments.AddTail(shared);
    wrong.segments.AddTail(shared);
    const std::vector<uint8_t> twice = Store(&wrong);
    // Both entries are taken out of the list before the segment is deleted, so that it is freed
    // once and the tween keeps no pointer to it.
    wrong.segments.RemoveAll();
    delete shared;
    EXPECT_THROW(delete Load(twice), CArchiveException);
}

TEST(MorphShape, FolderFormWritesMatricesOnlyWhenMoved)
{
    auto t = FilledTween(SRECT{0, 100, 0, 100}, SRECT{0, 200, 0, 100}, Solid(0xFFFF0000u), Solid(0xFF0000FFu));
    t->hints.AddTail(new CMorphHintItem);
    wadr::shapetest::NullHandler plain;
    ASSERT_TRUE(t->WriteXKS(&plain, 1, nullptr));
    // Two property blocks: the first holds the segment with one addMorphCurves for each side of
    // the rectangle, the second the hint. No addMatrix appears, as neither matrix has been
    // changed.
    const std::vector<std::string> expected{"startMorphShape", "startProperty", "startMorphSegment", "addMorphCurves",
                                            "addMorphCurves",  "addMorphCurves", "addMorphCurves", "endMorphSegment",
                                            "endProperty",     "startProperty", "addMorphHint",   "endProperty",
                                            "endMorphShape"};
    EXPECT_EQ(plain.calls, expected);
    t->endMatrix.tx = 400;
    wadr::shapetest::NullHandler moved;
    ASSERT_TRUE(t->WriteXKS(&moved, 7, nullptr));
    // Only the end matrix was moved, yet two matrices are written: one change is enough to bring
    // out both.
    EXPECT_EQ(std::count(moved.calls.begin(), moved.calls.end(), "addMatrix"), 2);
}

TEST(MorphShape, KeyframeRatioEndsExactlyForEveryEase)
{
    for (int acceleration : {-100, -37, 0, 50, 100}) {
        // Durations such as 7 and 1000 don't divide 0x10000 evenly, so they would show a last
        // frame that stops just short of the end through rounding.
        for (int duration : {1, 7, 24, 1000}) {
            EXPECT_EQ(MorphRatio(acceleration, duration, 0), 0) << acceleration << " " << duration;
            EXPECT_EQ(MorphRatio(acceleration, duration, duration), 0x10000) << acceleration << " " << duration;
        }
    }
    // Half way: linear, slow start (f squared), slow end (2f - f squared).
    EXPECT_EQ(MorphRatio(0, 4, 2), 0x8000);
    // With f = 2/4, f squared is 1/4, or 0x4000, and 2f - f squared is 3/4, or 0xC000. Positive
    // acceleration is therefore the slow start and negative the slow end.
    EXPECT_EQ(MorphRatio(100, 4, 2), 0x4000);
    EXPECT_EQ(MorphRatio(-100, 4, 2), 0xC000);
    // A zero duration saturates instead of dividing by zero.
    EXPECT_EQ(MorphRatio(0, 0, 1), INT32_MAX);
    EXPECT_EQ(MorphRatio(100, 0, 3), INT32_MAX);
}

TEST(MorphShape, WhichKeyframesCanShapeTween)
{
    // Makes a shape with a single stroked edge, since a shape without edges would give nothing to
    // tween. The floater flag turns it into a drawing object.
    auto shapeWithEdges = [](bool floater) {
        auto* s = new CPicShape(false);
        picshapetest::AddStrokeEdge(&s->shape, SPOINT{0, 0}, SPOINT{2560, 0});
        if (floater)
            s->SetFloater(true);
        return s;
    };
    struct Case
    {
        const char* what;
        bool ownEdges;
        int drawingObjects;
        int symbols;
        // Applies to each symbol in the row, so the last case has two floating ones.
        bool floatingSymbol;
        bool want;
    };
    // The rows show that the frame's own edges or drawing objects can tween, that one plain symbol
    // instance rules it out even beside a shape, and that a single floating instance is tolerated
    // where two are not.
    const Case cases[] = {
        {"empty", false, 0, 0, false, false},
        {"own shape", true, 0, 0, false, true},
        {"one plain symbol instance", false, 0, 1, false, false},
        {"shape and a plain symbol instance", true, 0, 1, false, false},
        {"shape and a floating symbol instance", true, 0, 1, true, true},
        {"two drawing-object shapes", false, 2, 0, false, true},
        {"two symbol instances", true, 0, 2, true, false},
    };
    for (const Case& c : cases) {
        CPicFrame frame;
        if (c.ownEdges)
            picshapetest::AddStrokeEdge(&frame.shape, SPOINT{0, 0}, SPOINT{0, 2560});
        for (int i = 0; i < c.drawingObjects; ++i)
            frame.AddChild(shapeWithEdges(true), CPicObj::kLast);
        for (int i = 0; i < c.symbols; ++i) {
            auto* symbol = new CPicSymbol(false);
            if (c.floatingSymbol)
                symbol->SetFloater(true);
            frame.AddChild(symbol, CPicObj::kLast);
        }
        frame.CalcUpdateSelf();
        EXPECT_EQ(CanShapeTween(&frame), c.want) << c.what;
    }
}

TEST(MorphShape, LineIndexesFromTheWorkingShapesAndFillsInSegmentOrder)
{
    // Line style 1 of each working shape goes into the table once per
    // distinct record; without working shapes the indexes are -1.
    SHAPE start, end;
    ASSERT_EQ(ShapeInit(&start, nullptr), 0);
    ASSERT_EQ(ShapeInit(&end, nullptr), 0);
    picshapetest::AddStrokeEdge(&start, SPOINT{0, 0}, SPOINT{2560, 0});
    picshapetest::AddStrokeEdge(&end, SPOINT{0, 0}, SPOINT{0, 2560});
    CPicMorphShape t;
    CMorphSegment segment;
    // No working shapes are set yet, so there is nowhere to look up style 1 and both indexes must
    // come out as -1.
    t.SetLineIndexes(&segment, 1, 1);
    EXPECT_EQ(segment.lineIndexStart, -1);
    EXPECT_EQ(segment.lineIndexEnd, -1);
    t.startShape = &start;
    t.endShape = &end;
    t.SetLineIndexes(&segment, 1, 1);
    EXPECT_EQ(segment.lineIndexStart, 0);
    // The two edges run in different directions, but only their line records are compared.
    EXPECT_EQ(segment.lineIndexEnd, 0) << "both shapes' strokes are equal records";
    EXPECT_EQ(t.LineStyleCount(), 1);
    // The tween is made to forget the working shapes before they are freed, as it would otherwise
    // hold pointers to freed data.
    t.startShape = t.endShape = nullptr;
    ShapeFree(&start);
    ShapeFree(&end);

    // GetNextFill walks the segments: the start fill, or null for none.
    SHAPE_FILL red = Solid(0xFFFF0000u), blue = Solid(0xFF0000FFu);
    auto* first = new CMorphSegment;
    first->fillIndexStart = t.AddFillStyle(&blue);
    // This segment is given no fill and must yield null without ending the walk, so the third one
    // is still reached.
    auto* second = new CMorphSegment;
    auto* third = new CMorphSegment;
    third->fillIndexStart = t.AddFillStyle(&red);
    t.segments.AddTail(first);
    t.segments.AddTail(second);
    t.segments.AddTail(third);
    std::vector<uint32_t> seen;
    for (POSITION pos = t.segments.GetHeadPosition(); pos;) {
        // GetNextFill moves the position on by itself, which is what ends this loop.
        const SHAPE_FILL* fill = t.GetNextFill(pos);
        seen.push_back(fill ? fill->color.all : 0u);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0xFF0000FFu, 0u, 0xFFFF0000u}));
}

TEST(MorphShape, MiterJoinsAndSquareCapsReachBeyondHalfTheWidth)
{
    // An open right angle stroked 40 twips wide: round joins and caps stay
    // within half the width; a miter join reaches the outer corner and
    // square caps reach past both ends.
    auto bounds = [](uint8_t cap, uint8_t join) {
        CPicMorphShape t;
        auto* s = new CMorphSegment;
        const CURVE a = Line(SPOINT{0, 0}, SPOINT{1000, 0}), b = Line(SPOINT{1000, 0}, SPOINT{1000, 1000});
        // The same curve serves as start and end, so the outline is the same at any ratio.
        s->AddCurve(&a, &a);
        s->AddCurve(&b, &b);
        SHAPE_LINE line{};
        line.thickness = 40;
        line.capType = cap;
        line.joinType = join;
        line.miterLimit = 0x300;
        s->lineIndexStart = s->lineIndexEnd = t.AddLineStyle(&line);
        t.segments.AddTail(s);
        SRECT r;
        RectSetEmpty(&r);
        t.GetBounds(&r, 0, true, nullptr);
        return r;
    };
    // Half of 40 is 20, added on all sides of the outline from 0 to 1000.
    ExpectRect(bounds(1, 1), SRECT{-20, 1020, -20, 1020}, "round");
    const SRECT mitered = bounds(1, 0);
    // The outer corner of the miter is (1020,-20). The bounds have to contain it but may be
    // larger, hence the one-sided checks.
    EXPECT_GE(mitered.xmax, 1020);
    EXPECT_LE(mitered.ymin, -20);
    const SRECT square = bounds(2, 1);
    // For square caps the bounds allow 40 beyond each end, twice what a round cap gets.
    EXPECT_EQ(square.xmin, -40) << "the square cap before the start";
    EXPECT_EQ(square.ymax, 1040) << "the square cap after the end";
}

TEST(MorphShape, StrokesNearTheCoordinateEndsStayWithinThemInBoundsAndHitTests)
{
    // A damaged tween may put points anywhere: mitered joins between nearly
    // parallel legs, square caps and hit tests of straight pieces near the
    // 32-bit ends give bounds inside the coordinate range, never wrapped.
    const SCOORD big = 0x7FFFFF00;
    struct Case
    {
        const char* what;
        SPOINT a, b, c;
    };
    // In the first two rows the points lie almost 2^32 apart, so even the difference of two
    // coordinates no longer fits in 32 bits. The first and last rows turn back almost on
    // themselves, which is where a miter tip runs furthest out.
    const Case cases[] = {
        {"far right, sharp turn", {big, 0}, {-big, 3}, {big, 7}},
        {"far corners", {-big, -big}, {big, big}, {-big, big}},
        {"nearly parallel", {0, 0}, {big, 1}, {0, 2}},
    };
    for (const Case& c : cases) {
        for (uint8_t cap : {1, 2}) {
            CPicMorphShape t;
            auto* s = new CMorphSegment;
            const CURVE first = Line(c.a, c.b), second = Line(c.b, c.c);
            s->AddCurve(&first, &first);
            s->AddCurve(&second, &second);
            SHAPE_LINE line{};
            // Half the width is 16000, while big is only 255 short of the largest 32-bit value, so
            // growing the bounds by it must stop at the end of the range.
            line.thickness = 32000;
            line.capType = cap;
            line.joinType = 0;
            // The largest 16-bit value, so the limit does little to shorten the long tips these
            // sharp turns produce.
            line.miterLimit = 0xFFFF;
            s->lineIndexStart = s->lineIndexEnd = t.AddLineStyle(&line);
            t.segments.AddTail(s);
            SRECT r;
            RectSetEmpty(&r);
            t.GetBounds(&r, 0x8000, true, nullptr);
            SCOPED_TRACE(c.what);
            ASSERT_FALSE(RectIsEmpty(&r));
            // A bound that wrapped round would turn up at the opposite end of the range, putting
            // xmin above the smallest point or xmax below the largest.
            EXPECT_LE(r.xmin, std::min({c.a.x, c.b.x, c.c.x}));
            EXPECT_GE(r.xmax, std::max({c.a.x, c.b.x, c.c.x}));
            EXPECT_LE(r.ymin, r.ymax);
            CPicHitTest probe;
            // The middle point belongs to both pieces and lies on the stroke's centre line, so it
            // must be hit whatever the cap.
            probe.point = c.b;
            EXPECT_TRUE(t.HitTest(&probe, 0x8000));
        }
    }
}

} // namespace morphtest
