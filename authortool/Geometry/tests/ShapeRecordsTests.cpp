/*
 * Checks the two stored forms of a shape: binary records written through an archive, and XML shape
 * elements. Most tests build a shape, write it, read it into a second shape and compare both
 * through EdgeSet, whose text does not depend on edge direction or style numbers. Others pin exact
 * bytes, the order of elements, converted attribute values, or how damaged and out-of-range input
 * is refused. For XML a Collector stands in as the handler, and fills and lines are restored from
 * its tables before the edges that refer to them.
 */
#include "Geometry/ShapeRecords.h"

#include "Geometry/ShapeXKS.h"
#include "Geometry/tests/ShapeXKSCollector.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "Geometry/tests/PlanarMapCheck.h"
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "wadrel/WadrelEventIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RecHex(const char* text)
{
    Bytes out;
    unsigned v;
    int n;
    // Takes up to two hex digits at a time; %n gives the characters used, blanks included, and
    // does not count in sscanf's result. So "0064" and "00 64" give the same two bytes, and the
    // loop ends at the end of the text or at the first thing that is not hex.
    while (std::sscanf(text, " %2x%n", &v, &n) == 1) {
        out.push_back(static_cast<uint8_t>(v));
        text += n;
    }
    return out;
}

std::string RecToHex(const Bytes& b)
{
    std::string s;
    // Room for two digits, the blank and the closing zero. Bytes are compared in this text form so
    // that a failed test prints them readably.
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02x ", v);
        s += buf;
    }
    return s;
}

Bytes SaveShape(SHAPE* shape, int version)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(ShapeSave(shape, ar, version), 0);
        // The archive is closed before the file's bytes are taken, so that nothing is still
        // waiting in its buffer.
        ar.Close();
    }
    const uint8_t* d = file.GetData();
    // The bytes are copied out because the memory file ends with this function.
    return Bytes(d, d + file.GetLength());
}

int RestoreShape(SHAPE* shape, const Bytes& bytes, int version)
{
    // The file's constructor takes a pointer to writable bytes, hence the cast; the archive is
    // opened for loading, so the caller's bytes are just read. The version is passed in by the
    // caller and has to be the one the bytes were saved with.
    CMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size());
    CArchive ar(&file, CArchive::load);
    return ShapeRestore(shape, ar, version);
}

// Restores and answers the archive exception's cause, or -1 without one.
int RestoreCause(const Bytes& bytes, int version)
{
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    int cause = -1;
    try {
        // The return code is dropped here: an answer of -1 means that no archive exception was
        // raised, not that the restore succeeded.
        RestoreShape(&shape, bytes, version);
    } catch (const CArchiveException& e) {
        cause = e.m_cause;
    }
    // Reached after an exception as well, so whatever was read before the error is freed too.
    ShapeFree(&shape);
    return cause;
}

// With a control point the edge is a curve, without one a straight line. f0 goes to half 0 and f1
// to half 1; going round a square in the order BuildSample uses, half 1 is the inside.
SHAPE_EDGE* AddEdge(SHAPE* shape, SPOINT a, SPOINT b, uint16_t line, uint16_t f0, uint16_t f1, const SPOINT* control = nullptr)
{
    CURVE c;
    if (control)
        CurveSet(&a, control, &b, &c);
    else
        CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    EXPECT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->line = line;
    e->half[0].fill = f0;
    e->half[1].fill = f1;
    EXPECT_EQ(ShapeMergeSplitEdge(shape, e), 0);
    // The edge is handed back so that a caller can still change it after the merge, as BuildSample
    // does for the style bit.
    return e;
}

SHAPE_LINE SolidLine(int16_t twips, uint32_t argb)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = twips;
    l.fill.color.all = argb;
    // The limit is 8.8 fixed point, so 0x300 is 3.0.
    l.miterLimit = 0x300;
    return l;
}

SHAPE_FILL SolidFill(uint32_t argb)
{
    SHAPE_FILL f{};
    f.color.all = argb;
    return f;
}

// The edges as text independent of direction and table numbering: each in
// the direction of its smaller anchor, with the fills and line it shows.
std::multiset<std::string> EdgeSet(SHAPE* shape, bool withStyleBit = true)
{
    // A multiset, so that two equal edges count twice and a lost duplicate shows up.
    std::multiset<std::string> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        // Works on a copy, so turning the curve round below leaves the shape itself as it was.
        CURVE c = e->curve;
        uint16_t f0 = e->half[0].fill, f1 = e->half[1].fill;
        // Puts each edge in one direction, by x and then by y. An edge from (1280, 0) to (0, 0)
        // with fills 0 and 2 is listed as (0, 0) to (1280, 0) with fills 2 and 0: the sides change
        // places with the direction, so the fills must be swapped along with it.
        if (c.anchor2.x < c.anchor1.x || (c.anchor2.x == c.anchor1.x && c.anchor2.y < c.anchor1.y)) {
            CurveReverse(&c);
            std::swap(f0, f1);
        }
        // Shows what the fill looks like instead of its number, since saving may renumber the
        // table; of the index just the select bit is kept. A gradient's matrix, stops and focal
        // point are not part of the text, so tests that care about them check them separately.
        auto fillText = [shape](uint16_t i) {
            SHAPE_FILL f;
            ShapeGetFill(shape, i, &f);
            return std::to_string(i & styleSelectBit) + ":" + std::to_string(f.color.all) + "/" + std::to_string(f.style)
                + "/" + std::to_string(f.gradCount);
        };
        SHAPE_LINE l;
        ShapeGetLine(shape, e->line, &l);
        // A straight edge shows "-" for its control point, so whatever that field holds does not
        // count as a difference.
        std::string s = std::to_string(c.anchor1.x) + "," + std::to_string(c.anchor1.y) + " "
            + (c.isLine ? std::string("-") : std::to_string(c.control.x) + "," + std::to_string(c.control.y)) + " "
            + std::to_string(c.anchor2.x) + "," + std::to_string(c.anchor2.y) + " F" + fillText(f0) + " " + fillText(f1)
            + " L" + std::to_string(e->line & styleSelectBit) + ":" + std::to_string(l.thickness) + "/"
            + std::to_string(l.fill.color.all) + "/" + std::to_string(l.style) + "/" + std::to_string(l.param1);
        if (withStyleBit && (e->flags & SHAPE_EDGE::edgeStyleBit))
            s += " s";
        out.insert(s);
        // An edge taken from a finished shape must have a vertex at both ends, whichever way the
        // shape was made.
        EXPECT_NE(e->half[0].vertex, nullptr);
        EXPECT_NE(e->half[1].vertex, nullptr);
    }
    return out;
}

struct ShapeHolder {
    SHAPE shape;
    ShapeHolder() { ShapeInit(&shape, nullptr); }
    // A failed ASSERT returns from the test at once, and the shape is still freed here.
    ~ShapeHolder() { ShapeFree(&shape); }
};

// A square filled on its inside with a curved side, a gradient, a dashed
// stroke, a selected fill, a style bit and a detached curved stroke.
void BuildSample(SHAPE* s)
{
    SHAPE_FILL red = SolidFill(0xffff0000);
    SHAPE_FILL grad{};
    grad.style = SHAPE_FILL::fillRadialGradient;
    // Scale, offset and the fields after them are all away from zero, so that one lost on the way
    // shows up as a difference.
    grad.matrix = MATRIX{fixed1 * 2, 0, 0, fixed1, 100, -200};
    grad.gradCount = 3;
    grad.focalPoint = -128;
    grad.gradFlags = SHAPE_FILL::gradReflect | SHAPE_FILL::gradLinearRGB;
    grad.posArray[0] = 0;
    grad.posArray[1] = 128;
    grad.posArray[2] = 255;
    grad.colorArray[0].all = 0xff00ff00;
    grad.colorArray[1].all = 0x80112233;
    grad.colorArray[2].all = 0xff0000ff;
    const uint16_t fRed = ShapeFindFill(s, &red);
    const uint16_t fGrad = ShapeFindFill(s, &grad);
    SHAPE_LINE black = SolidLine(20, 0xff000000);
    SHAPE_LINE dashed = SolidLine(40, 0xff336699);
    dashed.style = SHAPE_LINE::lineDashed;
    dashed.param1 = 60;   // whole pixels: the folder form keeps dashes in pixels
    dashed.param2 = 20;
    const uint16_t lBlack = ShapeFindLine(s, &black);
    const uint16_t lDashed = ShapeFindLine(s, &dashed);

    const SPOINT p0{0, 0}, p1{25600, 0}, p2{25600, 25600}, p3{0, 25600};
    const SPOINT bulge{12800, 38400};
    AddEdge(s, p0, p1, lBlack, 0, fRed);
    // The same red fill as the neighbouring sides, but with the select bit set: the bit has to
    // survive when the style number under it changes.
    AddEdge(s, p1, p2, lDashed, 0, static_cast<uint16_t>(fRed | styleSelectBit));
    AddEdge(s, p2, p3, lBlack, 0, fRed, &bulge)->flags |= 0;
    // This side has no line and carries the gradient. Since saving drops styles that no edge uses,
    // the gradient would not be written at all without this edge.
    SHAPE_EDGE* e = AddEdge(s, p3, p0, 0, 0, fGrad);
    e->flags |= SHAPE_EDGE::edgeStyleBit;
    // Far away, large deltas of every class.
    const SPOINT q0{4096000, 4096000}, q1{4096000 + 38400, 4096000 - 640}, q2{4096000 + 38400 + 32767 * 128, 4096000};
    // The step is (38400, -640), too wide for 16 bits as it stands but a multiple of 128 on both
    // axes: 300 and -5 half twips.
    AddEdge(s, q0, q1, static_cast<uint16_t>(lDashed | styleSelectBit), 0, 0);
    // The control point is 1000001 and 7 units from the start, so it is off the 128-unit grid and
    // has to be written in full. The anchors q1 and q2 are on the grid, as the records demand of
    // anchors.
    const SPOINT qc{q1.x + 1000001, q1.y + 7};
    AddEdge(s, q1, q2, lBlack, 0, 0, &qc);
}

TEST(ShapeRecords, OneStraightEdgeAtSchemaFourGivesTheKnownBytes)
{
    ShapeHolder h;
    SHAPE_LINE line = SolidLine(20, 0xff000000);   // round cap and join from the empty line
    // Style numbers start at 1, because 0 stands for no style; number 1 is therefore lines[0].
    ASSERT_EQ(ShapeFindLine(&h.shape, &line), 1);
    AddEdge(&h.shape, SPOINT{0, 0}, SPOINT{25600, 0}, 1, 0, 0);
    // Numbers stand with the low byte first: the edge's end at x = 25600 is 0x6400 and appears as
    // 00 64. Its start needs no bytes, as it is where the pen already stands.
    const Bytes expected = RecHex(
        "05 01000000"            // format, edge count
        "0000"                   // no fills
        "0100"                   // one line
        "000000ff 1400 0000 0000" // colour word, 20 twips, solid style words
        "00 00 01 01 0003"       // hinting, scale, round cap, round join, miter 3.0
        "000000ff 00 00"         // the stroke fill: opaque black solid
        "d0 01 00 00 0064 0000"  // styles in bytes (line 1), anchor delta class 1
        "00"                     // style bit
        "00"                     // end of edges
        "00000000");             // no cubic curves
    EXPECT_EQ(RecToHex(SaveShape(&h.shape, 2)), RecToHex(expected));
}

TEST(ShapeRecords, DeltaSizeClasses)
{
    struct Case { int64_t dx, dy; int cls; };
    // Class 0 is no move at all. Class 1 takes steps of up to 32767 either way on both axes. Class
    // 3 takes steps that are both multiples of 128 and fit that range once divided: 0x3fff80 / 128
    // = 32767 fits, 0x400000 / 128 = 32768 does not. Everything else is class 2. The range is the
    // same on both sides, so -32768 falls out of class 1, and -32768 * 128 out of class 3.
    const Case cases[] = {
        {0, 0, 0},          {1, -1, 1},          {32767, -32767, 1}, {32767, -32768, 2},
        {38400, -640, 3},   {-32768 * 128, 0, 2}, {0x3fff80, 128, 3}, {0x400000, 0, 2},
        {40000, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(ShapeDeltaClass(c.dx, c.dy), c.cls);
    }
}

TEST(ShapeRecords, UnusedStylesAreDroppedAndTheRestRenumbered)
{
    ShapeHolder h;
    for (uint32_t c : {0xff000001u, 0xff000002u, 0xff000003u}) {
        SHAPE_FILL f = SolidFill(c);
        ShapeFindFill(&h.shape, &f);
        SHAPE_LINE l = SolidLine(20, c);
        ShapeFindLine(&h.shape, &l);
    }
    AddEdge(&h.shape, SPOINT{0, 0}, SPOINT{1280, 0}, static_cast<uint16_t>(3 | styleSelectBit), 2, 0);
    AddEdge(&h.shape, SPOINT{1280, 0}, SPOINT{1280, 1280}, 3, 0, 2);
    // An index beyond the table is stored unchanged.
    AddEdge(&h.shape, SPOINT{0, 5120}, SPOINT{1280, 5120}, 0, 40, 0);
    // Taken while the old numbers still stand; the restored edges must give the same text although
    // their styles are numbered afresh.
    const auto before = EdgeSet(&h.shape);
    const Bytes bytes = SaveShape(&h.shape, 4);

    ShapeHolder back;
    ASSERT_EQ(RestoreShape(&back.shape, bytes, 4), 0);
    ASSERT_EQ(back.shape.nFills, 1);
    ASSERT_EQ(back.shape.nLines, 1);
    EXPECT_EQ(back.shape.fills[0].color.all, 0xff000002u);
    EXPECT_EQ(back.shape.lines[0].fill.color.all, 0xff000003u);
    std::set<uint16_t> lines, fills;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &back.shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        lines.insert(e->line);
        fills.insert(e->half[0].fill);
        fills.insert(e->half[1].fill);
    }
    EXPECT_EQ(lines, (std::set<uint16_t>{0, 1, static_cast<uint16_t>(1 | styleSelectBit)}));
    // Fill 2 has become 1, while 40 points beyond the table in both shapes and stays as it was.
    EXPECT_EQ(fills, (std::set<uint16_t>{0, 1, 40}));
    EXPECT_EQ(EdgeSet(&back.shape), before);
}

TEST(ShapeRecords, EveryVersionReadsBackAnEqualEdgeSet)
{
    for (int v = 0; v <= shapeRecordMaxVersion; ++v) {
        SCOPED_TRACE(v);
        ShapeHolder h;
        BuildSample(&h.shape);
        const Bytes bytes = SaveShape(&h.shape, v);
        ShapeHolder back;
        ASSERT_EQ(RestoreShape(&back.shape, bytes, v), 0);
        // Below version 2 the style bit is left out of the comparison on both sides, so that the
        // rest of the edge is still checked there.
        EXPECT_EQ(EdgeSet(&back.shape, v >= 2), EdgeSet(&h.shape, v >= 2));
        EXPECT_EQ(back.shape.nEdges, h.shape.nEdges);
        // The gradient keeps its extended fields from version 1 on.
        bool gradient = false;
        for (uint16_t i = 0; i < back.shape.nFills; ++i) {
            const SHAPE_FILL& f = back.shape.fills[i];
            if (f.style != SHAPE_FILL::fillRadialGradient)
                continue;
            gradient = true;
            EXPECT_EQ(f.matrix.a, fixed1 * 2);
            EXPECT_EQ(f.matrix.ty, -200);
            EXPECT_EQ(f.colorArray[1].all, 0x80112233u);
            // At version 0 the focal point and the gradient flags come back as 0, while matrix and
            // colours are kept at all versions.
            EXPECT_EQ(f.focalPoint, v >= 1 ? -128 : 0);
            EXPECT_EQ(f.gradFlags, v >= 1 ? (SHAPE_FILL::gradReflect | SHAPE_FILL::gradLinearRGB) : 0);
        }
        // Without this the loop above could pass by finding no gradient and checking nothing.
        EXPECT_TRUE(gradient);
        // Saving the restored shape again gives the same edge set once more.
        ShapeHolder again;
        // The second trip starts from the restored shape, so it also shows that a shape made by
        // reading can be saved again without loss.
        ASSERT_EQ(RestoreShape(&again.shape, SaveShape(&back.shape, v), v), 0);
        EXPECT_EQ(EdgeSet(&again.shape, v >= 2), EdgeSet(&h.shape, v >= 2));
    }
}

TEST(ShapeRecords, ZeroLengthStraightEdgeAtThePenDoesNotEndTheList)
{
    ShapeHolder h;
    SHAPE_LINE line = SolidLine(20, 0xff000000);
    ShapeFindLine(&h.shape, &line);
    // The only edge starts at the pen with the styles (0, 0, 0): it would
    // code as a lone 0 byte.
    AddEdge(&h.shape, SPOINT{0, 0}, SPOINT{0, 0}, 0, 0, 0);
    h.shape.bezierList = new CBezierCurveList;
    // The list holds a pointer back to its shape, set here by hand since the list is made outside
    // the library code.
    h.shape.bezierList->shape = &h.shape;
    const SPOINT pts[4] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
    // Four points make one cubic; the flag marks the two in the middle as control points.
    for (int k = 0; k < 4; ++k)
        h.shape.bezierList->AddPoint(pts[k], static_cast<int8_t>(k == 1 || k == 2), nullptr);
    const Bytes bytes = SaveShape(&h.shape, 4);
    ShapeHolder back;
    ASSERT_EQ(RestoreShape(&back.shape, bytes, 4), 0);
    EXPECT_EQ(EdgeSet(&back.shape), EdgeSet(&h.shape));
    ASSERT_NE(back.shape.bezierList, nullptr);
    // The cubic curves follow the end of the edge list. Had the edge been taken for that end, the
    // bytes after it would be read as the curve count, and one curve would not come back.
    EXPECT_EQ(back.shape.bezierList->GetNumCurves(), 1);
}

TEST(ShapeRecords, CubicCurvesKeepPathsAndHandlesAndLongPathsAreRebuilt)
{
    ShapeHolder h;
    h.shape.bezierList = new CBezierCurveList;
    h.shape.bezierList->shape = &h.shape;
    CBezierCurveList* list = h.shape.bezierList;
    const SPOINT a[4] = {{0, 0}, {100, 200}, {300, 200}, {400, 0}};
    for (int k = 0; k < 4; ++k)
        list->AddPoint(a[k], static_cast<int8_t>(k == 1 || k == 2), nullptr);
    CBezierCurveDef* d0 = list->GetCurrentBezierCurve();
    d0->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    // Marks the handle as set; the point assigned below is negative on both axes, so a lost sign
    // would show.
    d0->SetValidPrevBCP(true);
    d0->prevBCP = SPOINT{-50, -60};
    const SPOINT b[4] = {{400, 0}, {500, -200}, {700, -200}, {800, 0}};
    for (int k = 0; k < 4; ++k)
        list->AddPoint(b[k], static_cast<int8_t>(k == 1 || k == 2), nullptr);
    CBezierCurveDef* d1 = list->GetCurrentBezierCurve();
    PATH longPath;
    for (int k = 0; k < 300; ++k) {
        SPOINT p{400 + k, k % 2};
        PathAddPoint(&longPath, &p, 0, 0, 300);
    }
    d1->AddPath(&longPath);
    // Makes sure the path really is too long for a count of one byte; otherwise the end of this
    // test would prove nothing about rebuilding.
    ASSERT_GT(d1->path.nPoints, 255);

    const Bytes bytes = SaveShape(&h.shape, 4);
    ShapeHolder back;
    ASSERT_EQ(RestoreShape(&back.shape, bytes, 4), 0);
    ASSERT_NE(back.shape.bezierList, nullptr);
    ASSERT_EQ(back.shape.bezierList->GetNumCurves(), 2);
    CBezierCurveDef* r0 = back.shape.bezierList->GetCurveSegment(0);
    CBezierCurveDef* r1 = back.shape.bezierList->GetCurveSegment(1);
    // The short path must come back point for point, including which points are controls.
    ASSERT_EQ(r0->path.nPoints, d0->path.nPoints);
    for (int k = 0; k < r0->path.nPoints; ++k) {
        EXPECT_EQ(r0->path.points[k].pt.x, d0->path.points[k].pt.x);
        EXPECT_EQ(r0->path.points[k].pt.y, d0->path.points[k].pt.y);
        EXPECT_EQ(r0->path.points[k].isControl, d0->path.points[k].isControl);
    }
    EXPECT_EQ(r0->validBCPs & CBezierCurveDef::validPrev, CBezierCurveDef::validPrev);
    EXPECT_EQ(r0->prevBCP.x, -50);
    EXPECT_EQ(r0->prevBCP.y, -60);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r1->bcps[k].pt.x, b[k].x);
    // The 300-point path did not fit its count byte: rebuilt from the curve.
    EXPECT_GT(r1->path.nPoints, 0);
    EXPECT_LE(r1->path.nPoints, 255);
}

TEST(ShapeRecords, CompressedLineStylesRoundTrip)
{
    struct Case { uint8_t style; int16_t p[6]; bool corners; };
    // Parameters a style does not use stay 0 from the initializer, and the restored line also
    // starts out zeroed, so they compare equal.
    const Case cases[] = {
        {SHAPE_LINE::lineSolid, {}, false},
        {SHAPE_LINE::lineDashed, {7, 32000}, true},
        {SHAPE_LINE::lineDotted, {4095}, false},
        {SHAPE_LINE::lineRagged, {6, 3, 2}, true},
        {SHAPE_LINE::lineStipple, {1, 2, 3}, false},
        {SHAPE_LINE::lineHatched, {3, 2, 1, 0, 3, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.style});
        SHAPE_LINE l{};
        l.style = c.style;
        l.param1 = c.p[0];
        l.param2 = c.p[1];
        l.param3 = c.p[2];
        l.param4 = c.p[3];
        l.param5 = c.p[4];
        l.param6 = c.p[5];
        l.lineFlags = c.corners ? SHAPE_LINE::breakAtCorners : 0;
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ShapeSaveCompressedLineStyle(&l, ar);
            ar.Close();
        }
        // All styles take the same four bytes, with the corner flag packed in among them.
        ASSERT_EQ(file.GetLength(), 4u);
        // Storing left the position at the end of the file, so it has to go back before loading.
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        SHAPE_LINE r{};
        ShapeRestoreCompressedLineStyle(&r, ar);
        EXPECT_EQ(r.style, l.style);
        EXPECT_EQ(r.param1, l.param1);
        EXPECT_EQ(r.param2, l.param2);
        EXPECT_EQ(r.param3, l.param3);
        EXPECT_EQ(r.param6, l.param6);
        EXPECT_EQ(r.lineFlags, l.lineFlags);
    }
}

TEST(ShapeRecords, OldFormatsReadColoursOpaque)
{
    // Format 3: one solid fill of alpha 0x10, one line whose colour has alpha
    // 0, one edge; no cubic section.
    const Bytes bytes = RecHex(
        "03 01000000"
        "0100 33221110 00 00"
        "0100 33221100 1400 0000 0000"
        "d0 01 01 00 0064 0000 00"
        "00");
    ShapeHolder h;
    ASSERT_EQ(RestoreShape(&h.shape, bytes, 0), 0);
    ASSERT_EQ(h.shape.nFills, 1);
    // Both stored alphas, 0x10 and 0, come back as 0xff, here and in the line's colour below.
    EXPECT_EQ(h.shape.fills[0].color.all, 0xff332211u);   // word: red in the low byte
    ASSERT_EQ(h.shape.nLines, 1);
    EXPECT_EQ(h.shape.lines[0].fill.color.all, 0xff332211u);
    // This line record holds no cap, join or miter, so the reader fills in defaults: a round cap,
    // and a miter limit of 768, which is 3.0 in 8.8.
    EXPECT_EQ(h.shape.lines[0].capType, 1);
    EXPECT_EQ(h.shape.lines[0].miterLimit, 768);
    EXPECT_EQ(h.shape.nEdges, 1);
    // The format has no section for cubic curves, so no list is made, not even an empty one.
    EXPECT_EQ(h.shape.bezierList, nullptr);
}

TEST(ShapeRecords, DamagedAndNewerRecordsRaiseArchiveExceptions)
{
    struct Case { const char* name; const char* hex; int version; int cause; };
    // A format or version newer than the reader knows reports the same cause as a record cut
    // short, endOfFile. The generic cause is for data that is all there but breaks a rule of the
    // records, such as an anchor off the grid. The "whole" record is the counter-check: it is
    // written in the same short way and raises nothing, so the other results come from the damage.
    const Case cases[] = {
        {"newer format", "06 00000000 0000 0000 00 00000000", 4, CArchiveException::endOfFile},
        {"newer version", "05 00000000 0000 0000 00 00000000", 5, CArchiveException::endOfFile},
        {"truncated", "05 01000000 0000 0000 10 0064", 4, CArchiveException::endOfFile},
        {"anchor off the grid", "05 01000000 0000 0000 10 0100 0000 00 00 00000000", 4,
         CArchiveException::genericException},
        {"pen overflows", "05 02000000 0000 0000 20 ffffff3f 00000000 00 20 ffffff3f 00000000 00 00 00000000", 4,
         CArchiveException::genericException},
        {"fill table too large", "05 00000000 ffff", 4, CArchiveException::genericException},
        {"whole", "05 01000000 0000 0000 30 c800 0000 00 00 00000000", 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RestoreCause(RecHex(c.hex), c.version), c.cause);
    }
}

TEST(ShapeRecords, TooManyCubicCurvesLeaveAnEmptyList)
{
    Bytes bytes = RecHex("05 00000000 0000 0000 00 10270000");   // 10,000 curves
    // All 10,000 curves are really there, 34 bytes each, so the empty list comes from the limit on
    // their number and not from running out of data.
    for (int i = 0; i < 10000; ++i) {
        const Bytes curve = RecHex("00000000 00000000 0a000000 00000000 14000000 00000000 1e000000 00000000 00 00");
        bytes.insert(bytes.end(), curve.begin(), curve.end());
    }
    ShapeHolder h;
    // Too many curves do not make the restore fail: it answers 0 and leaves a list without curves.
    ASSERT_EQ(RestoreShape(&h.shape, bytes, 4), 0);
    ASSERT_NE(h.shape.bezierList, nullptr);
    EXPECT_EQ(h.shape.bezierList->GetNumCurves(), 0);
}

// ---------------------------------------------------------------------------
// The XML shape elements.

using wadr::shapetest::Collector;

// Writes the shape through the collector and rebuilds it as the folder
// reader does.
void XKSRoundTrip(SHAPE* from, SHAPE* to, Collector& c, int version = 6)
{
    // The XML functions answer a null error pointer on success, while the restoring ones answer 0.
    EXPECT_EQ(ShapeSaveXKS(from, &c, nullptr, version, nullptr), nullptr);
    std::vector<SHAPE_FILL*> fills = c.FillTable();
    std::vector<SHAPE_LINE*> lines = c.LineTable();
    // Fills and lines go in before the edges, which name them by index. A failed ASSERT ends just
    // this helper: the calling test goes on with an incomplete shape.
    ASSERT_EQ(FillsRestoreXKS(to, version, fills.data()), 0);
    ASSERT_EQ(LinesRestoreXKS(to, version, lines.data()), 0);
    // The last argument asks for snapping to the grid; false takes records on the grid exactly as
    // they stand.
    ASSERT_EQ(EdgesRestoreXKS(to, version, c.edges, c.cubics, false), 0);
}

TEST(ShapeXKS, SampleShapeRoundTripsWithExactCoordinates)
{
    ShapeHolder h;
    BuildSample(&h.shape);
    // Far coordinates with odd control points: carried as exact integers.
    const SPOINT far1{shapeRecordCoordLimit - 128, -(shapeRecordCoordLimit - 256)};
    const SPOINT far2{far1.x - 1280, far1.y + 128 * 3};
    // The anchors are whole steps of 128 from each other, but this point is off the grid on both
    // axes and must not be rounded.
    const SPOINT oddControl{far1.x - 77777, far1.y + 33333};
    AddEdge(&h.shape, far1, far2, 1, 0, 0, &oddControl);
    Collector c;
    ShapeHolder back;
    XKSRoundTrip(&h.shape, &back.shape, c);
    EXPECT_EQ(EdgeSet(&back.shape), EdgeSet(&h.shape));
    // Fills, then strokes, then edges.
    std::vector<std::string> props;
    for (const std::string& d : c.detail) {
        // rfind at position 0 is a test for the start of the text. Properties 13 and 21 are passed
        // over, which leaves one entry for each of the three groups whose order matters.
        if (d.rfind("startProperty", 0) == 0 && d != "startProperty 13" && d != "startProperty 21")
            props.push_back(d);
    }
    EXPECT_EQ(props, (std::vector<std::string>{"startProperty 14", "startProperty 32", "startProperty 9"}));
    bool radial = false;
    for (uint16_t i = 0; i < back.shape.nFills; ++i) {
        const SHAPE_FILL& f = back.shape.fills[i];
        if (f.style != SHAPE_FILL::fillRadialGradient)
            continue;
        radial = true;
        EXPECT_EQ(f.focalPoint, -128);
        EXPECT_EQ(f.matrix.a, fixed1 * 2);
        EXPECT_EQ(f.matrix.ty, -200);
        EXPECT_EQ(f.gradFlags, SHAPE_FILL::gradReflect | SHAPE_FILL::gradLinearRGB);
        EXPECT_EQ(f.colorArray[1].all, 0x80112233u);
    }
    EXPECT_TRUE(radial);
}

TEST(ShapeXKS, EmptyShapeWritesNothingAndFirstEdgeOpensAnElement)
{
    {
        ShapeHolder h;
        SHAPE_FILL f = SolidFill(0xff00ff00);
        ShapeFindFill(&h.shape, &f);   // unused: no fill property
        Collector c;
        // A fill in the table is not enough to write anything: no edge uses it, so the handler
        // gets no call at all.
        EXPECT_EQ(ShapeSaveXKS(&h.shape, &c, nullptr, 6, nullptr), nullptr);
        EXPECT_TRUE(c.calls.empty());
    }
    ShapeHolder h;
    AddEdge(&h.shape, SPOINT{0, 0}, SPOINT{1280, 0}, 0, 0, 0);
    Collector c;
    EXPECT_EQ(ShapeSaveXKS(&h.shape, &c, nullptr, 6, nullptr), nullptr);
    // The edge has neither line nor fills, so no style property comes first. The start point is
    // set before the line is added, and both stand inside the edge.
    EXPECT_EQ(c.calls, (std::vector<std::string>{"startProperty", "startEdge", "setEdgeAnchorPoint", "addLineEdge",
                                                 "endEdge", "endProperty"}));
}

TEST(ShapeXKS, StrokeAttributes)
{
    struct Case { uint8_t join; uint16_t miter; int16_t width; uint8_t style; const char* expect; };
    // The miter is 8.8 fixed point held to 1 to 60: 0x0001 is 1/256 and is raised to 1, 0xffff is
    // almost 256 and is cut to 60. Join 1 writes 3 whatever the line holds. Dashes go out in whole
    // pixels of 20 twips with the rest dropped: 35 / 20 and 39 / 20 both give 1.
    const Case cases[] = {
        {0, 0x0300, 20, SHAPE_LINE::lineSolid, "stroke miter 3.000000"},
        {0, 0x0001, 20, SHAPE_LINE::lineSolid, "stroke miter 1.000000"},
        {0, 0xffff, 20, SHAPE_LINE::lineSolid, "stroke miter 60.000000"},
        {1, 0x0001, 20, SHAPE_LINE::lineSolid, "stroke miter 3.000000"},
        {1, 0x0300, 35, SHAPE_LINE::lineDashed, "dash 1.000000 1.000000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expect);
        SHAPE_LINE l = SolidLine(k.width, 0xff000000);
        l.joinType = k.join;
        l.miterLimit = k.miter;
        l.style = k.style;
        l.param1 = 35;
        l.param2 = 39;
        Collector c;
        EXPECT_EQ(ShapeSaveStrokeStyleXKS(&l, &c, nullptr, 0, nullptr), nullptr);
        EXPECT_NE(std::find(c.detail.begin(), c.detail.end(), k.expect), c.detail.end());
    }
}

TEST(ShapeXKS, GradientFocalPoints)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillRadialGradient;
    // The focal point is written as a share of 255, so -255 becomes -1. The linear gradient below
    // holds the same value but writes 0, since the field counts for radial gradients.
    f.focalPoint = -255;
    MatrixIdentity(&f.matrix);
    Collector c;
    ShapeSaveFillStyleXKS(1, &f, &c, nullptr, 0, 0, 0, nullptr);
    f.style = SHAPE_FILL::fillLinearGradient;
    ShapeSaveFillStyleXKS(2, &f, &c, nullptr, 0, 0, 0, nullptr);
    EXPECT_EQ(c.detail, (std::vector<std::string>{"focal -1.000000", "focal 0.000000"}));
    // An identity matrix writes no matrix property.
    EXPECT_EQ(std::count(c.calls.begin(), c.calls.end(), "addMatrix"), 0);
}

TEST(ShapeXKS, CubicRecordsHoldAtMostSixtyPathPoints)
{
    ShapeHolder h;
    AddEdge(&h.shape, SPOINT{0, 0}, SPOINT{1280, 0}, 0, 0, 0);
    h.shape.bezierList = new CBezierCurveList;
    h.shape.bezierList->shape = &h.shape;
    CBezierCurveList* list = h.shape.bezierList;
    // One path below the limit of sixty points and one just above it. The second control point
    // depends on n, so the two curves differ.
    for (int n : {40, 61}) {
        const SPOINT pts[4] = {{0, 0}, {10, 20 + n}, {30, 20}, {40, 0}};
        for (int k = 0; k < 4; ++k)
            list->AddPoint(pts[k], static_cast<int8_t>(k == 1 || k == 2), nullptr);
        PATH path;
        for (int k = 0; k < n; ++k) {
            SPOINT p{k * 3, (k % 2) * 5};
            PathAddPoint(&path, &p, static_cast<int8_t>(k % 2), 0, n);
        }
        list->GetCurrentBezierCurve()->AddPath(&path);
        list->GetCurrentBezierCurve()->SetValidNextBCP(true);
        list->GetCurrentBezierCurve()->nextBCP = SPOINT{-7, 9};
    }
    Collector c;
    ShapeHolder back;
    XKSRoundTrip(&h.shape, &back.shape, c);
    ASSERT_EQ(c.cubics.size(), 2u);
    EXPECT_EQ(c.cubics[0].nPoints, 40);
    // A path that is too long is left out whole, not cut to sixty points; the four curve points
    // are still in the record.
    EXPECT_EQ(c.cubics[1].nPoints, 0);
    ASSERT_NE(back.shape.bezierList, nullptr);
    ASSERT_EQ(back.shape.bezierList->GetNumCurves(), 2);
    CBezierCurveDef* r0 = back.shape.bezierList->GetCurveSegment(0);
    CBezierCurveDef* d0 = list->GetCurveSegment(0);
    ASSERT_EQ(r0->path.nPoints, d0->path.nPoints);
    for (int k = 0; k < r0->path.nPoints; ++k)
        EXPECT_EQ(r0->path.points[k].pt.x, d0->path.points[k].pt.x);
    EXPECT_EQ(r0->nextBCP.x, -7);
    // With no points in the record, the reader has built the path again from the curve itself.
    EXPECT_GT(back.shape.bezierList->GetCurveSegment(1)->path.nPoints, 0);
    // A hostile record count beyond the array is clamped on reading.
    c.cubics[0].nPoints = 100000;
    ShapeHolder hostile;
    EXPECT_EQ(CubicBezierRestoreXKS(&hostile.shape, 6, c.cubics), 0);
}

// Records on the half-twip grid are taken exactly as they stand; one with an
// anchor off it is moved onto it as snapping moves it (its control point by
// the mean of its anchors' moves), so that edges that met off the grid still
// share one vertex, and one that becomes a point is left out. A record
// beyond the coordinate range is refused before anything is added.
TEST(ShapeXKS, EdgeRecordsOffTheGridAreMovedOntoItAndOutOfRangeOnesAreRefused)
{
    std::vector<XKS_CUBIC_CURVE> none;
    {
        ShapeHolder h;
        // Each record gives start, control point and end, then 1 for a straight edge. The first
        // two meet at (1281, -65), off the grid; the third has its anchors on it; the fourth
        // shrinks to a point, as (5130, 40) goes to (5120, 0), where it starts.
        std::vector<XKS_EDGE> edges{{{0, 0}, {0, 0}, {1281, -65}, 1, 0, 0, 0, 0},
                                    {{1281, -65}, {700, 901}, {-3, 7}, 0, 0, 0, 0, 0},
                                    {{2560, 0}, {3000, 200}, {3840, 128}, 0, 0, 0, 0, 0},
                                    {{5120, 0}, {0, 0}, {5130, 40}, 1, 0, 0, 0, 0}};
        ASSERT_EQ(EdgesRestoreXKS(&h.shape, 6, edges, none, false), 0);
        // (1281, -65) goes to the nearest grid point (1280, -128), a move of (-1, -63), and (-3,
        // 7) goes to (0, 0), a move of (3, -7). The mean move is (1, -35), so the control point
        // (700, 901) becomes (701, 866). The third record keeps its control point (3000, 200)
        // although that is off the grid.
        EXPECT_EQ(EdgeSet(&h.shape, false),
                  (std::multiset<std::string>{"0,0 - 1280,-128 F0:0/0/0 0:0/0/0 L0:0/0/0/0",
                                              "0,0 701,866 1280,-128 F0:0/0/0 0:0/0/0 L0:0/0/0/0",
                                              "2560,0 3000,200 3840,128 F0:0/0/0 0:0/0/0 L0:0/0/0/0"}));
        QTREE_ITER iter;
        QTreeIterInit(&iter, &h.shape.qtree, 0, nullptr);
        std::vector<SHAPE_VERTEX*> atJoin;
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            for (int half = 0; half < 2; ++half) {
                // Half 0 has its vertex at anchor 1 and half 1 at anchor 2, so this picks the edge
                // ends that lie on the join.
                const SPOINT& p = half == 0 ? e->curve.anchor1 : e->curve.anchor2;
                if (p.x == 1280 && p.y == -128)
                    atJoin.push_back(e->half[half].vertex);
            }
        }
        // Two edges end there, and both must name the same vertex object: equal coordinates alone
        // would not make them connected.
        ASSERT_EQ(atJoin.size(), 2u);
        EXPECT_EQ(atJoin[0], atJoin[1]);
        EXPECT_EQ(PlanarMapCheck(&h.shape, PlanarCheckOptions{true, true}), "");
    }
    XKS_EDGE off{{0, 0}, {0, 0}, {1281, 0}, 1, 0, 0, 0, 0};
    XKS_EDGE far{{0, 0}, {0, 0}, {shapeRecordCoordLimit, 0}, 1, 0, 0, 0, 0};
    XKS_EDGE farControl{{0, 0}, {0, -shapeRecordCoordLimit}, {1280, 0}, 0, 0, 0, 0, 0};
    // In range as read, beyond it once moved onto the grid.
    XKS_EDGE farOnceSnapped{{0, 0}, {0, 0}, {shapeRecordCoordLimit - 1, 0}, 1, 0, 0, 0, 0};
    for (XKS_EDGE e : {far, farControl, farOnceSnapped}) {
        ShapeHolder h;
        // The good record comes first, so a count of 0 edges shows that the whole list is checked
        // before the first edge is added.
        std::vector<XKS_EDGE> edges{off, e};
        EXPECT_EQ(EdgesRestoreXKS(&h.shape, 6, edges, none, false), -3);
        EXPECT_EQ(h.shape.nEdges, 0);
    }
    // Snapping asked for moves every record, as it moves records off the grid.
    ShapeHolder h;
    // Ten units round to 0, so this record becomes a point and is dropped, which leaves one edge
    // from the two.
    XKS_EDGE tiny{{0, 0}, {0, 0}, {10, 0}, 1, 0, 0, 0, 0};
    std::vector<XKS_EDGE> edges{off, tiny};
    EXPECT_EQ(EdgesRestoreXKS(&h.shape, 6, edges, none, true), 0);
    EXPECT_EQ(EdgeSet(&h.shape, false), (std::multiset<std::string>{"0,0 - 1280,0 F0:0/0/0 0:0/0/0 L0:0/0/0/0"}));
}

// The sample shapes written as XML by the format library's writer and read
// back through its reader table give the records a direct collector gets.
// KESTO_GEOMETRY_WRITE_SEEDS=<folder> keeps each text there as a seed of the
// shape element fuzz target (the version byte, then the XML).
TEST(ShapeXKS, SamplesReadBackFromTheLibrarysXml)
{
    // The writer class is set up once here, before the loop makes the first writer.
    ASSERT_EQ(wadr::ZXKSWriterHandler::initialize(), 0);
    struct Sample {
        const char* name;
        int version;
        void (*build)(SHAPE*);
    };
    const Sample samples[] = {
        {"sample", 6, [](SHAPE* s) { BuildSample(s); }},
        {"cubics", 4,
         [](SHAPE* s) {
             AddEdge(s, SPOINT{0, 0}, SPOINT{1280, 0}, 0, 0, 0);
             s->bezierList = new CBezierCurveList;
             s->bezierList->shape = s;
             const SPOINT pts[4] = {{0, 0}, {10, 60}, {30, 20}, {40, 0}};
             for (int k = 0; k < 4; ++k)
                 s->bezierList->AddPoint(pts[k], static_cast<int8_t>(k == 1 || k == 2), nullptr);
             s->bezierList->GetCurrentBezierCurve()->BuildPathFromBCP(nullptr, nullptr, 1, 16);
             s->bezierList->GetCurrentBezierCurve()->SetValidNextBCP(true);
             s->bezierList->GetCurrentBezierCurve()->nextBCP = SPOINT{-7, 9};
         }},
        {"line", 2, [](SHAPE* s) { AddEdge(s, SPOINT{-128, 256}, SPOINT{1280, 0}, 0, 0, 0); }},
    };
    // When the variable is not set this is null, and the test writes no files.
    const char* seeds = std::getenv("KESTO_GEOMETRY_WRITE_SEEDS");
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        ShapeHolder h;
        sample.build(&h.shape);
        Collector direct;
        // The yardstick: the same shape sent straight to a collector, without any XML in between.
        ASSERT_EQ(ShapeSaveXKS(&h.shape, &direct, nullptr, sample.version, nullptr), nullptr);
        void* w = wadrel::events::NewXmlWriter();
        std::string xml;
        {
            // The shape's properties stand in a shape element.
            wadr::ZXKSWriterHandler writer(nullptr, w);
            ASSERT_EQ(writer.startDOMShape(wadr::CXKElementAttrs{}, false, false), nullptr);
            ASSERT_EQ(ShapeSaveXKS(&h.shape, &writer, nullptr, sample.version, nullptr), nullptr);
            ASSERT_EQ(writer.endDOMShape(), nullptr);
            // The text is taken after the shape element has been closed, so that it is complete
            // when it is parsed.
            xml = wadrel::events::XmlWriterText(w);
        }
        Collector read;
        ASSERT_EQ(wadrel::events::ParseXml(xml.data(), xml.size(), wadr::GetZXKS_READER_Interface(), &read, "s.xml"),
                  nullptr)
            << xml;
        ASSERT_GE(read.calls.size(), 2u);
        // The read calls start and end with those of the surrounding shape element, which the
        // direct collector did not get, so the first and the last are left out.
        EXPECT_EQ(std::vector<std::string>(read.calls.begin() + 1, read.calls.end() - 1), direct.calls);
        EXPECT_EQ(read.detail, direct.detail);
        ASSERT_EQ(read.edges.size(), direct.edges.size());
        // A comparison byte for byte, so fields that a straight edge does not use must agree as
        // well.
        EXPECT_EQ(std::memcmp(read.edges.data(), direct.edges.data(), read.edges.size() * sizeof(XKS_EDGE)), 0);
        ASSERT_EQ(read.cubics.size(), direct.cubics.size());
        ShapeHolder back;
        std::vector<SHAPE_FILL*> fills = read.FillTable();
        std::vector<SHAPE_LINE*> lines = read.LineTable();
        ASSERT_EQ(FillsRestoreXKS(&back.shape, sample.version, fills.data()), 0);
        ASSERT_EQ(LinesRestoreXKS(&back.shape, sample.version, lines.data()), 0);
        ASSERT_EQ(EdgesRestoreXKS(&back.shape, sample.version, read.edges, read.cubics, false), 0);
        EXPECT_EQ(EdgeSet(&back.shape), EdgeSet(&h.shape));
        if (seeds) {
            std::FILE* f = std::fopen((std::string(seeds) + "/" + sample.name + ".bin").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // The last one asks for anchors snapped to the grid.
            std::fputc(sample.version | (&sample == &samples[2] ? 8 : 0), f);
            std::fwrite(xml.data(), 1, xml.size(), f);
            std::fclose(f);
        }
    }
}

TEST(ShapeXKS, SpecialStrokes)
{
    ShapeHolder h;
    EXPECT_FALSE(HasSpecialStroke(nullptr));
    SHAPE_LINE solid = SolidLine(20, 0xff000000);
    SHAPE_LINE dashed = SolidLine(20, 0xff000000);
    dashed.style = SHAPE_LINE::lineDashed;
    dashed.param1 = 20;
    const uint16_t ls = ShapeFindLine(&h.shape, &solid);
    const uint16_t ld = ShapeFindLine(&h.shape, &dashed);
    AddEdge(&h.shape, SPOINT{0, 0}, SPOINT{1280, 0}, ls, 0, 0);
    // A solid line does not count as special, and neither does a missing shape above.
    EXPECT_FALSE(HasSpecialStroke(&h.shape));
    // The select bit is set on the line number, so the search has to look the style up without
    // that bit.
    AddEdge(&h.shape, SPOINT{0, 1280}, SPOINT{1280, 1280}, static_cast<uint16_t>(ld | styleSelectBit), 0, 0);
    EXPECT_TRUE(HasSpecialStroke(&h.shape));
}

TEST(ShapeXKS, CommonStrokeAttributesRead)
{
    // Weights are pixels of 20 twips: 0.994 gives 19 and 0.996 gives 20, which is what rounding to
    // hundredths first (0.99 and 1.00) and then dropping the fraction of a twip leads to. The
    // miter is kept just for joint kind 1, where 2.5 becomes 640. The unknown joint kind 9 falls
    // back to the same join type, yet its miter 4.0 is replaced by 768.
    const struct {
        double weight;
        int32_t scale, caps, joints;
        double miter;
        bool hinting, corners;
        int16_t thickness;
        uint8_t scaleType, capType, joinType;
        uint16_t miterLimit;
    } cases[] = {
        {1.0, 1, 0, 0, 9.0, true, false, 20, 0, 1, 1, 768},     // round joins: miter limit 3
        {0.994, 0, 1, 1, 2.5, false, true, 19, 3, 2, 0, 640},   // miters keep theirs (8.8)
        {0.996, 2, 2, 2, 4.0, false, false, 20, 2, 0, 2, 768},
        {12.35, 3, 7, 9, 4.0, false, false, 247, 1, 0, 0, 768}, // unknown kinds: defaults
        {2.0, 9, 0, 0, 1.0, false, false, 40, 0, 1, 1, 768},    // scale mode 9: normal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        wadr::CXKSStrokeAttr attr;
        attr.m_weight = wadr::CKSReal(c.weight);
        attr.m_scaleMode = c.scale;
        attr.m_caps = c.caps;
        attr.m_joints = c.joints;
        attr.m_miterLimit = wadr::CKSReal(c.miter);
        attr.m_pixelHinting = c.hinting;
        attr.m_lastFlag = c.corners;
        SHAPE_LINE line{};
        // All flags are set beforehand, so the check below fails unless the call replaces the
        // whole field instead of adding to it.
        line.lineFlags = 0xFF;
        SetLineCommonAttr(attr, &line);
        EXPECT_EQ(line.thickness, c.thickness);
        EXPECT_EQ(line.scaleType, c.scaleType);
        EXPECT_EQ(line.capType, c.capType);
        EXPECT_EQ(line.joinType, c.joinType);
        EXPECT_EQ(line.miterLimit, c.miterLimit);
        EXPECT_EQ(line.strokeHinting, c.hinting ? 1 : 0);
        EXPECT_EQ(line.lineFlags, c.corners ? SHAPE_LINE::breakAtCorners : 0);
    }
}

TEST(ShapeXKS, HatchKindsTravelInTheRecordsOrder)
{
    // Parameters: thickness, space, rotate, jiggle, curve, length.
    SHAPE_LINE line = SolidLine(20, 0xff000000);
    line.style = SHAPE_LINE::lineHatched;
    line.param1 = 3, line.param2 = 0, line.param3 = 1, line.param4 = 2, line.param5 = 0, line.param6 = 3;
    wadr::CXKSHatchedStrokeAttrs hatch;
    XKSUtilities::RandomHashToXKS(&line, hatch);
    // Record: curve, thickness, jiggle, length, rotate, space.
    EXPECT_EQ(std::vector<int32_t>(hatch.m_values, hatch.m_values + 6), (std::vector<int32_t>{0, 3, 2, 3, 1, 0}));

    // What the writer hands over is that record.
    struct Hatches : wadr::shapetest::NullHandler {
        wadr::CXKSHatchedStrokeAttrs seen;
        wadr::QELTErrorPtr startHatchedStroke(const wadr::CXKSStrokeAttr&,
                                              const wadr::CXKSHatchedStrokeAttrs& h) override
        {
            // Copies the values, because the reference is handed over for the call and the test
            // looks at them afterwards.
            seen = h;
            return nullptr;
        }
    } writer;
    EXPECT_EQ(ShapeSaveStrokeStyleXKS(&line, &writer, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(std::vector<int32_t>(writer.seen.m_values, writer.seen.m_values + 6),
              (std::vector<int32_t>{0, 3, 2, 3, 1, 0}));

    SHAPE_LINE back{};
    // The same record read back must put each value into the parameter it came from, so the two
    // orders undo each other.
    XKSUtilities::XKSToRandomHash(&back, hatch);
    EXPECT_EQ(std::vector<int16_t>({back.param1, back.param2, back.param3, back.param4, back.param5, back.param6}),
              (std::vector<int16_t>{3, 0, 1, 2, 0, 3}));

    // Out-of-range kinds take each kind's default: space 7 becomes close (1).
    wadr::CXKSHatchedStrokeAttrs odd;
    for (int32_t& v : odd.m_values)
        v = 7;
    XKSUtilities::XKSToRandomHash(&back, odd);
    EXPECT_EQ(std::vector<int16_t>({back.param1, back.param2, back.param3, back.param4, back.param5, back.param6}),
              (std::vector<int16_t>{2, 1, 2, 0, 2, 0}));
    // The defaults apply on the way out as well: space is the second parameter but the last value
    // of the record, and -4 is replaced there by 1.
    line.param2 = -4;
    XKSUtilities::RandomHashToXKS(&line, hatch);
    EXPECT_EQ(hatch.m_values[5], 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Shapes built by merging (cut edges, shared vertices, fills on both sides,
// curves crossing straight edges) come back equal from both file forms, and
// the restored shape is a consistent planar map with the same areas.

namespace {

constexpr SCOORD kTw = mergetest::kTwip;

int MergeIn(SHAPE* s, SPOINT a, SPOINT b, uint16_t line, uint16_t f0, uint16_t f1, const SPOINT* control = nullptr)
{
    CURVE c;
    if (control)
        CurveSet(&a, control, &b, &c);
    else
        CurveSetLine(&a, &b, &c);
    return mergetest::MergeCurve(s, c, line, f0, f1);
}

// A square in twips whose inside (on the side of half 1) takes `fill`.
void MergeSquare(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t line, uint16_t fill)
{
    const SPOINT p[4] = {{x0 * kTw, y0 * kTw}, {x1 * kTw, y0 * kTw}, {x1 * kTw, y1 * kTw}, {x0 * kTw, y1 * kTw}};
    // The corners are joined in the order given and % 4 leads the last one back to the first, so
    // the inside stays on the same half all the way round.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(MergeIn(s, p[i], p[(i + 1) % 4], line, 0, fill), 0);
}

struct MergedCase {
    const char* name;
    void (*build)(SHAPE*);
};

void OverlappingSquares(SHAPE* s)
{
    SHAPE_FILL red = SolidFill(0xffff0000);
    SHAPE_FILL grad{};
    grad.style = SHAPE_FILL::fillLinearGradient;
    grad.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    grad.gradCount = 2;
    grad.posArray[1] = 255;
    grad.colorArray[0].all = 0xff00ff00;
    grad.colorArray[1].all = 0xff0000ff;
    SHAPE_LINE black = SolidLine(20, 0xff000000);
    const uint16_t fRed = ShapeFindFill(s, &red), fGrad = ShapeFindFill(s, &grad), l = ShapeFindLine(s, &black);
    MergeSquare(s, 0, 0, 100, 100, l, fRed);
    // The second square crosses the first at (100, 50) and (50, 100). Each crossing cuts two
    // sides, so the 8 sides become 12 pieces, and the overlap has an outline from both squares.
    MergeSquare(s, 50, 50, 150, 150, l, fGrad);
    ShapeSimplify(s);
}

void CurvesThroughLines(SHAPE* s)
{
    SHAPE_LINE thin = SolidLine(10, 0xff336699);
    SHAPE_FILL blue = SolidFill(0xff0000ff);
    const uint16_t l = ShapeFindLine(s, &thin), f = ShapeFindFill(s, &blue);
    MergeSquare(s, 0, 0, 200, 200, l, f);
    for (int i = 1; i < 8; ++i) {
        // The middle of curve i lies at y = 150 + 12.5 * i twips. Curves 1 to 3 stay above the
        // square's lower side at 200, curve 4 just touches it, and curves 5 to 7 cross it and come
        // back.
        const SPOINT c{i * 25 * kTw, 300 * kTw};
        ASSERT_EQ(MergeIn(s, SPOINT{0, i * 25 * kTw}, SPOINT{200 * kTw, i * 25 * kTw}, l, f, f, &c), 0);
    }
    // The diagonal goes through two corners of the square, where vertices already stand, and cuts
    // all seven curves: each starts on one side of it and ends on the other.
    ASSERT_EQ(MergeIn(s, SPOINT{-20 * kTw, -20 * kTw}, SPOINT{220 * kTw, 220 * kTw}, l, 0, 0), 0);
    ShapeSimplify(s);
}

void StarOfLongLines(SHAPE* s)
{
    SHAPE_LINE line = SolidLine(20, 0xff112233);
    const uint16_t l = ShapeFindLine(s, &line);
    // Fixed numbers give the same lines on each run, so a failure can be repeated.
    mergetest::Lcg rng{12345, 1103515245u, 12345u};
    auto next = [&rng] { return rng.Next(400) * (kTw / 2); };   // 0 to 200 twips on the half-twip grid
    for (int i = 0; i < 40; ++i) {
        // Values in braces are worked out from left to right, so the random numbers go to the same
        // coordinates with any compiler; with function arguments the order would be open.
        const SPOINT a{next(), next()}, b{next(), next()};
        ASSERT_EQ(MergeIn(s, a, b, l, 0, 0), 0);
    }
}

} // namespace

TEST(ShapeRecords, MergedShapesComeBackEqualFromBothForms)
{
    const MergedCase cases[] = {
        {"overlapping squares", OverlappingSquares},
        {"curves through lines", CurvesThroughLines},
        {"long crossing lines", StarOfLongLines},
    };
    for (const MergedCase& k : cases) {
        SCOPED_TRACE(k.name);
        ShapeHolder h;
        k.build(&h.shape);
        ASSERT_GT(h.shape.nEdges, 8);
        // The source is checked before it is saved, so that a bad map found after restoring is
        // down to the saving or reading.
        ASSERT_EQ(PlanarMapCheck(&h.shape, {true, false}), "");
        const std::multiset<std::string> want = EdgeSet(&h.shape);
        auto sameAreas = [&](SHAPE* back) {
            for (SCOORD y = 5; y < 200; y += 10) {
                for (SCOORD x = 5; x < 200; x += 10) {
                    // Samples 20 by 20 points, 10 twips apart. The extra 128 is half a twip and
                    // keeps them off the sides of the squares, which lie on whole twips.
                    SPOINT p{x * kTw + 128, y * kTw + 128};
                    SHAPE_CONTOUR* a = ShapeFindContour(&h.shape, &p);
                    SHAPE_CONTOUR* b = ShapeFindContour(back, &p);
                    SHAPE_FILL fa{}, fb{};
                    // No contour and fill 0 both leave the zeroed fill, so an empty area has to be
                    // empty in both shapes. Otherwise colour and style are compared, not the
                    // numbers, as the tables may be numbered differently.
                    if (a && a->fill)
                        ShapeGetFill(&h.shape, a->fill, &fa);
                    if (b && b->fill)
                        ShapeGetFill(back, b->fill, &fb);
                    // A mismatch leaves just the lambda, which ends the scan at the first bad
                    // point; the caller then carries on.
                    ASSERT_EQ(fa.color.all, fb.color.all) << x << "," << y;
                    ASSERT_EQ(fa.style, fb.style) << x << "," << y;
                }
            }
        };
        // The edge texts here include the style bit, which the comparison of all versions above
        // counts from version 2 on.
        for (int v = 2; v <= shapeRecordMaxVersion; ++v) {
            SCOPED_TRACE(v);
            ShapeHolder back;
            ASSERT_EQ(RestoreShape(&back.shape, SaveShape(&h.shape, v), v), 0);
            EXPECT_EQ(EdgeSet(&back.shape), want);
            EXPECT_EQ(PlanarMapCheck(&back.shape, {true, false}), "");
            sameAreas(&back.shape);
        }
        Collector c;
        ShapeHolder back;
        XKSRoundTrip(&h.shape, &back.shape, c);
        EXPECT_EQ(EdgeSet(&back.shape), want);
        EXPECT_EQ(PlanarMapCheck(&back.shape, {true, false}), "");
        sameAreas(&back.shape);
    }
}

namespace {

// Three stripes side by side: the shared sides meet the outline at
// vertices of three edges.
struct StripeEdge {
    SPOINT a, b;
    uint16_t f0, f1;
};

std::vector<StripeEdge> StripeEdges()
{
    std::vector<StripeEdge> out;
    const SCOORD h = 100 * kTw;
    for (uint16_t i = 0; i < 3; ++i) {
        const SCOORD x0 = i * 40 * kTw, x1 = (i + 1) * 40 * kTw;
        const uint16_t fill = static_cast<uint16_t>(i + 1);
        out.push_back({{x0, 0}, {x1, 0}, 0, fill});
        // The lower side runs from right to left, so that the stripe's own fill is on half 1 here
        // as on its upper side.
        out.push_back({{x1, h}, {x0, h}, 0, fill});
        // The right side is shared: its half 0 takes the next stripe's fill, 2 and then 3, and 0
        // for the last stripe, which has nothing beside it. Each shared side is thus a single edge
        // with a fill on both halves.
        out.push_back({{x1, 0}, {x1, h}, static_cast<uint16_t>(i < 2 ? fill + 1 : 0), fill});
    }
    // Closes the first stripe on the left and brings the count to 3 * 3 + 1 = 10 edges.
    out.push_back({{0, h}, {0, 0}, 0, 1});
    return out;
}

} // namespace

// The records follow what the shape holds, not the order its edges were
// made in: the same stripes built in any order, or read back from what was
// written, are written as the same bytes.
TEST(ShapeRecords, TheSameEdgesInAnyOrderAreWrittenAlike)
{
    const std::vector<StripeEdge> edges = StripeEdges();
    // Each row names all ten edges once: as built, backwards, and twice mixed.
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {2, 5, 0, 9, 3, 8, 1, 6, 4, 7},
        {5, 2, 8, 0, 3, 6, 9, 1, 4, 7}};
    SHAPE_FILL fills[3] = {SolidFill(0xff3366cc), SolidFill(0xffffcc33), SolidFill(0xff33aa55)};
    Bytes first;
    for (size_t o = 0; o < orders.size(); ++o) {
        SCOPED_TRACE(o);
        ShapeHolder h;
        // The fills are added in the same order each time, so they get the numbers 1 to 3 that the
        // stripe edges use; just the order of the edges varies.
        for (SHAPE_FILL& f : fills)
            ShapeFindFill(&h.shape, &f);
        for (size_t i : orders[o])
            AddEdge(&h.shape, edges[i].a, edges[i].b, 0, edges[i].f0, edges[i].f1);
        // Called once all edges are in and before saving. The shape read back below is saved
        // without this call and must still give the same bytes.
        ShapeSortVerticies(&h.shape);
        ASSERT_EQ(h.shape.nEdges, 10);
        const Bytes bytes = SaveShape(&h.shape, shapeRecordMaxVersion);
        if (o == 0)
            first = bytes;
        // For the first order this compares the bytes with themselves; the later ones are held
        // against that first result.
        EXPECT_EQ(RecToHex(bytes), RecToHex(first));
        ShapeHolder back;
        ASSERT_EQ(RestoreShape(&back.shape, bytes, shapeRecordMaxVersion), 0);
        EXPECT_EQ(RecToHex(SaveShape(&back.shape, shapeRecordMaxVersion)), RecToHex(bytes)) << "read back";
    }
}
