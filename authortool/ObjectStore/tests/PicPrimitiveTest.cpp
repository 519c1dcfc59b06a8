// The oval and rectangle primitives: the shapes their parameters give, their
// handles, undo, transforms and both stored forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "AppFramework/SketchDoc.h"
#include "TestDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace pic_primitive_tests {

// ShapeEmptyLine fills in the whole struct first, since the local starts uninitialised and just
// two of its fields are set here.
SHAPE_LINE Stroke(int16_t width, uint32_t argb)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = width;
    l.fill.color.all = argb;
    return l;
}

// The empty braces zero the remaining fields, so fills made here differ in nothing but colour.
SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.color.all = argb;
    return f;
}

// An oval with a stroke and a fill over rect, built.
void MakeOval(CPicOval& oval, SRECT rect, float start, float end, float inner, bool close)
{
    oval.rect = rect;
    oval.startAngle = start;
    oval.endAngle = end;
    oval.innerRadius = inner;
    oval.closePath = close;
    oval.stroke = Stroke(20, 0xff000000u);
    oval.fill = Solid(0xffff0000u);
    // Has to come last: the edges are built from the fields as they stand now, and assigning the
    // fields alone leaves the old shape in place.
    oval.UpdatePrimitiveShape();
}

// The radii are passed top left, bottom left, top right, bottom right. That is the binary record's
// order; the folder element swaps the middle two.
void MakeRect(CPicRect& r, SRECT keyline, int32_t tl, int32_t bl, int32_t tr, int32_t br, bool lock)
{
    r.keyline = keyline;
    r.topLeftRadius = tl;
    r.bottomLeftRadius = bl;
    r.topRightRadius = tr;
    r.bottomRightRadius = br;
    r.lockFlag = lock;
    r.stroke = Stroke(20, 0xff000000u);
    r.fill = Solid(0xff00ff00u);
    r.UpdatePrimitiveShape();
}

// Takes twips and shifts them up to shape units for the contour search. A null contour counts as
// unfilled, and so does a contour whose fill index is 0.
bool FilledAt(CPicShape& object, SCOORD x, SCOORD y)
{
    const SPOINT p{x << shapeUnitShift, y << shapeUnitShift};
    SHAPE_CONTOUR* c = ShapeFindContour(&object.shape, &p);
    return c && (c->fill & styleIndexMask) != 0;
}

// Bounds in twips, shifted back down from shape units. Callers allow one twip of slack around the
// ideal values.
SRECT EdgeBounds(CPicShape& object)
{
    SRECT r;
    ShapeBounds(&object.shape, 0, &r, nullptr);
    RectShift(&r, -shapeUnitShift);
    return r;
}

// The edges as direction-free keys of their points, sorted.
using EdgeKey = std::tuple<SCOORD, SCOORD, SCOORD, SCOORD, SCOORD, SCOORD, bool>;
// Makes two shapes comparable whatever order the quadtree yields their edges in. The key holds the
// geometry and whether the edge has a line style; fill indexes are not compared.
std::vector<EdgeKey> EdgeKeys(SHAPE* s)
{
    std::vector<EdgeKey> keys;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SPOINT a = e->curve.anchor1, b = e->curve.anchor2;
        // Puts the smaller anchor first, by x and then by y, so an edge from (10, 0) to (0, 0)
        // gets the same key as its reverse. The control point stays as it is, because a quadratic
        // curve has the same one in both directions.
        if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
            std::swap(a, b);
        keys.emplace_back(a.x, a.y, b.x, b.y, e->curve.control.x, e->curve.control.y, (e->line & styleIndexMask) != 0);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The point of the oval's ellipse at an angle, in its own space.
SPOINT OvalPoint(CPicOval& oval, double degrees, double scale = 1.0)
{
    // A circle of radius 65536 is mapped from this square onto the oval's rect, so angles are
    // those of the circle before stretching. For a rect of 0 to 2000 by 0 to 1000, 90 degrees
    // gives (1000, 1000). A scale of 0.5 lands half way from the centre to the rim, and a negative
    // one beyond the centre.
    const SRECT unit{-65536, 65536, -65536, 65536};
    MATRIX m;
    MatrixMap(&unit, &oval.rect, &m);
    const double r = degrees * M_PI / 180;
    const SPOINT u{static_cast<SCOORD>(std::lround(65536 * scale * std::cos(r))),
                   static_cast<SCOORD>(std::lround(65536 * scale * std::sin(r)))};
    SPOINT p;
    MatrixTransformPoint(&m, &u, &p);
    return p;
}

// Returns the bytes of one object as stored for the given version, which the archive finds through
// its document. With shapePartOnly the base class part alone is written; its length is the offset
// at which the primitive's own record starts in a full save.
std::vector<uint8_t> Save(CPicShape& object, int version, bool shapePartOnly = false)
{
    CSketchDoc doc;
    doc.SetKsaVersionForSaveAs(version);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(&doc);
        if (shapePartOnly)
            object.CPicShape::Serialize(ar);
        else
            object.Serialize(ar);
        // The archive is closed before the file's buffer is read, so that nothing is still held
        // back in the archive.
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// Takes the bytes by value, so the buffer belongs to this call and outlives the archive that reads
// it. A CArchiveException from the read passes through to the test.
template <class T>
void Load(T& object, std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

// The folder writer's calls for a primitive: its element's values and its
// fill and stroke, collected as the reader would collect them.
class PrimitiveRecorder : public wadr::shapetest::Collector
{
public:
    // Index under which the element's own fill and stroke are filed in the collector's maps, so
    // that OwnFill and OwnStroke can find them again.
    static constexpr unsigned kOwn = 900;
    // Turns the element's properties into the collector's style calls: 31 opens the stroke and 13
    // the fill. A 13 inside a 31 is the stroke's own fill, so it goes to the base class and does
    // not replace the element's fill.
    wadr::QELTErrorPtr startProperty(wadr::CXKSPropertyType p) override
    {
        if (int{p} == 31) {
            inStroke = true;
            return startStrokeStyle(kOwn);
        }
        if (int{p} == 13 && !inStroke)
            return startFillStyle(kOwn);
        return Collector::startProperty(p);
    }
    // Leaves the stroke on 31, after which a 13 means the element's fill again. The end is passed
    // on for these properties too, although their starts were diverted.
    wadr::QELTErrorPtr endProperty(wadr::CXKSPropertyType p) override
    {
        if (int{p} == 31)
            inStroke = false;
        return Collector::endProperty(p);
    }
    // Keeps the numbers as width, height, x, y, start angle, end angle, inner radius, which is the
    // order CPicOval::ReadXKS takes them in.
    wadr::QELTErrorPtr startDOMOvalObject(const wadr::CKSReal& w, const wadr::CKSReal& h, const wadr::CKSReal& x,
                                          const wadr::CKSReal& y, const wadr::CXKElementAttrs& a, bool close,
                                          const wadr::CKSReal& s, const wadr::CKSReal& e,
                                          const wadr::CKSReal& r) override
    {
        values = {w.toDouble(), h.toDouble(), x.toDouble(), y.toDouble(), s.toDouble(), e.toDouble(), r.toDouble()};
        flag = close;
        attrs = a;
        return nullptr;
    }
    // Keeps width, height, x, y and then the radii as top left, top right, bottom left, bottom
    // right, the order CPicRect::ReadXKS takes.
    wadr::QELTErrorPtr startDOMRectangleObject(const wadr::CKSReal& w, const wadr::CKSReal& h, const wadr::CKSReal& x,
                                               const wadr::CKSReal& y, const wadr::CXKElementAttrs& a, bool lock,
                                               const wadr::CKSReal& tl, const wadr::CKSReal& tr,
                                               const wadr::CKSReal& bl, const wadr::CKSReal& br) override
    {
        values = {w.toDouble(), h.toDouble(), x.toDouble(), y.toDouble(), tl.toDouble(), tr.toDouble(),
                  bl.toDouble(), br.toDouble()};
        flag = lock;
        attrs = a;
        return nullptr;
    }
    // Null when no fill was written; the count check keeps operator[] from adding an empty entry.
    // The collector still owns the result, so it is valid while the recorder lives.
    SHAPE_FILL* OwnFill() { return fills.count(kOwn) ? fills[kOwn].get() : nullptr; }
    SHAPE_LINE* OwnStroke() { return lines.count(kOwn) ? lines[kOwn].get() : nullptr; }

    std::vector<double> values;
    bool flag = false;
    wadr::CXKElementAttrs attrs;
    // True between the start and the end of property 31.
    bool inStroke = false;
};

// ---------------------------------------------------------------------------
// The oval

TEST(PicOvalTest, EqualAnglesGiveAFullEllipse)
{
    CPicOval plain;
    MakeOval(plain, SRECT{0, 1000, 0, 600}, 0, 0, 0, true);
    // Equal angles mean a whole turn and not an empty arc. The ring below uses 90 and 90 to show
    // that being equal is what counts, not being 0.
    EXPECT_DOUBLE_EQ(plain.Sweep(), 360.0);
    const SRECT b = EdgeBounds(plain);
    EXPECT_NEAR(b.xmin, 0, 1);
    EXPECT_NEAR(b.xmax, 1000, 1);
    EXPECT_NEAR(b.ymax, 600, 1);
    EXPECT_TRUE(FilledAt(plain, 500, 300));
    EXPECT_TRUE(FilledAt(plain, 20, 300));

    // An inner radius of 50 adds the inner ellipse of half the size: the
    // ring is filled, the hole is not.
    CPicOval ring;
    MakeOval(ring, SRECT{0, 1000, 0, 600}, 90, 90, 50, true);
    // The inner ellipse reaches 250 twips to each side of x = 500, so the hole runs from 250 to
    // 750: 700 lies in it, 100 and 800 lie in the ring.
    EXPECT_FALSE(FilledAt(ring, 500, 300));
    EXPECT_TRUE(FilledAt(ring, 100, 300));
    EXPECT_FALSE(FilledAt(ring, 700, 300));
    EXPECT_TRUE(FilledAt(ring, 800, 300));
}

TEST(PicOvalTest, OpenArcsAreUnfilledClosedOnesFilled)
{
    struct Case {
        const char* name;
        bool close;
        float inner;
        bool filled;
        // A lower bound, as an arc may be split into several curves. A pie needs its arc and two
        // radii, hence 3; a ring segment needs two arcs and two sides, hence 4.
        size_t minEdges;
    } cases[] = {
        {"open quarter arc", false, 0, false, 1},
        {"open quarter arc with an inner arc", false, 50, false, 2},
        {"pie", true, 0, true, 3},
        {"ring segment", true, 50, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicOval oval;
        MakeOval(oval, SRECT{0, 1000, 0, 1000}, 0, 90, c.inner, c.close);
        EXPECT_EQ(ShapeHasFill(&oval.shape), c.filled);
        EXPECT_TRUE(ShapeHasStroke(&oval.shape));
        EXPECT_GE(static_cast<size_t>(oval.shape.nEdges), c.minEdges);
        // The quarter lies towards larger x and larger y.
        const SRECT b = EdgeBounds(oval);
        // The centre is at (500, 500), so the quarter spans 500 to 1000 both ways; 499 leaves a
        // twip for rounding.
        EXPECT_GE(b.xmin, 499);
        EXPECT_GE(b.ymin, 499);
    }
}

TEST(PicOvalTest, AnglesFromFilesCannotHang)
{
    const float bad[] = {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, 725.0f};
    for (float a : bad) {
        SCOPED_TRACE(a);
        CPicOval oval;
        oval.rect = SRECT{0, 1000, 0, 1000};
        oval.startAngle = a;
        oval.endAngle = 10;
        // Whatever the start angle, the sweep has to stay above 0 and at most 360, since the shape
        // is built by walking it.
        const double sweep = oval.Sweep();
        EXPECT_GT(sweep, 0);
        EXPECT_LE(sweep, 360);
        // Building the shape and asking for the handles have no expected result here; the test is
        // that both return.
        oval.UpdatePrimitiveShape();
        SPOINT points[8];
        oval.GetPrimitiveControlPts(points);
        const float reduced = CPicOval::ReduceAngle(a);
        EXPECT_TRUE(std::isfinite(reduced));
        EXPECT_LT(std::fabs(reduced), 360.0f);
    }
    // Whole turns are taken off: 725 - 720 = 5.
    EXPECT_EQ(CPicOval::ReduceAngle(725.0f), 5.0f);
    // An inner radius that is not a number becomes 0, and a huge one is held at 99 percent, so the
    // inner ellipse stays short of the rim.
    EXPECT_EQ(CPicOval::ClampInnerRadius(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(CPicOval::ClampInnerRadius(1e30f), 99.0f);
}

TEST(PicOvalTest, HandlesSnapAndInnerRadiusDrags)
{
    CPicOval oval;
    MakeOval(oval, SRECT{0, 2000, 0, 1000}, 0, 90, 0, true);
    SPOINT pts[8];
    // Handle 2 marks the start angle and handle 3 the end angle. Handle 0 belongs to the inner
    // radius and sits on the centre while that radius is 0.
    ASSERT_EQ(oval.GetPrimitiveControlPts(pts), 4);
    EXPECT_EQ(pts[2], OvalPoint(oval, 0));
    EXPECT_EQ(pts[3], OvalPoint(oval, 90));
    EXPECT_EQ(pts[0], (SPOINT{1000, 500}));

    // The rect as it was when the drag began; each call is given this same copy.
    SRECT keyline = oval.rect;
    // The start handle dragged to within 2 degrees of the end angle takes it.
    SPOINT near = OvalPoint(oval, 88.6);
    // The answer is a bit for the parameter that changed: 1 for the start angle, 2 for the end
    // angle, 4 for the inner radius, and 0 for a handle that does not exist. Here 88.6 is 1.4
    // degrees from the end angle, so the start becomes 90 and the oval closes to a full turn.
    EXPECT_EQ(oval.ResizePrimitiveControlPt(2, &near, &keyline), 1);
    EXPECT_EQ(oval.startAngle, 90.0f);
    EXPECT_DOUBLE_EQ(oval.Sweep(), 360.0);
    SPOINT away = OvalPoint(oval, 45);
    EXPECT_EQ(oval.ResizePrimitiveControlPt(2, &away, &keyline), 1);
    // The dragged point is rounded to whole twips and so is not exactly at 45 degrees. An exact 45
    // therefore relies on the drag rounding the angle.
    EXPECT_EQ(oval.startAngle, 45.0f);
    SPOINT end = OvalPoint(oval, 200);
    EXPECT_EQ(oval.ResizePrimitiveControlPt(3, &end, &keyline), 2);
    EXPECT_EQ(oval.endAngle, 200.0f);

    // Inner radius: half way, beyond the rim, past the centre.
    struct Case {
        double scale;
        float radius;
    } cases[] = {{0.5, 50}, {0.25, 25}, {1.5, 99}, {1.0, 99}, {-0.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The start angle was left at 45 by the drag above, so the point moves along the start ray
        // and its scale reads as a percentage: 0.25 gives 25. The rim and anything beyond give 99,
        // the far side of the centre gives 0.
        SPOINT p = OvalPoint(oval, 45, c.scale);
        EXPECT_EQ(oval.ResizePrimitiveControlPt(0, &p, &keyline), 4);
        EXPECT_NEAR(oval.innerRadius, c.radius, 1);
    }
    SPOINT p = OvalPoint(oval, 45);
    EXPECT_EQ(oval.ResizePrimitiveControlPt(5, &p, &keyline), 0);
}

TEST(PicOvalTest, CoincidingAngleHandlesFollowTheDrag)
{
    CPicOval oval;
    MakeOval(oval, SRECT{-1000, 1000, -1000, 1000}, 0, 0, 0, true);
    const SPOINT at = OvalPoint(oval, 0);
    // Dragging on toward larger angles moves the start, back the end.
    SPOINT forward = OvalPoint(oval, 10), back = OvalPoint(oval, -10);
    SPOINT from = at;
    // With both angles at 0, moving the start on to 10 leaves a sweep of 350, and so does moving
    // the end back to -10. Choosing the other handle would cut the full oval down to a sliver of
    // 10 degrees.
    EXPECT_EQ(oval.ResolveHandleOverLap(2, &forward, &from), 2);
    EXPECT_EQ(oval.ResolveHandleOverLap(2, &back, &from), 3);
    // Both handles on one point: the hit reports the overlap.
    SPOINT out;
    bool overlap = false;
    SPOINT probe = at;
    // For coinciding handles the hit gives the lower index and sets the flag. The handle to drag
    // can be settled by ResolveHandleOverLap once the direction of the drag is known.
    EXPECT_EQ(oval.HitHandle(&out, &probe, 40, &overlap), 2);
    EXPECT_TRUE(overlap);
}

TEST(PicOvalTest, AnUnfilledOvalIsHitOnItsHandles)
{
    CPicOval oval;
    // Set up by hand, because MakeOval gives its ovals a fill and closes the path as the caller
    // asks, while this one has to be open and unfilled.
    oval.rect = SRECT{0, 2000, 0, 2000};
    oval.stroke = Stroke(20, 0xff000000u);
    oval.fill = SHAPE_FILL{};
    oval.closePath = false;
    oval.endAngle = 90;
    oval.UpdatePrimitiveShape();
    ASSERT_FALSE(ShapeHasFill(&oval.shape));
    // The test point is in the parent's space, so the centre at x = 1000 is hit at x = 1500.
    oval.matrix.tx = 500;
    CPicHitTest test;
    test.tolerance = 40;
    test.point = SPOINT{1500, 1000};   // handles 0 and 1 at the centre
    // The centre is 1000 twips away from the arc and there is no fill under it, so the point
    // counts as a hit only once handles are included.
    EXPECT_FALSE(oval.HitTest(&test));
    test.hitHandles = true;
    EXPECT_TRUE(oval.HitTest(&test));
    // In the oval's own space this is (1000, 1500), 500 twips from the centre and from the end
    // handle at (1000, 2000), far more than the tolerance of 40.
    test.point = SPOINT{1500, 1500};
    EXPECT_FALSE(oval.HitTest(&test));
    // No stroke and no fill: no handles at all.
    CPicOval empty;
    empty.rect = SRECT{0, 2000, 0, 2000};
    empty.stroke = SHAPE_LINE{};
    empty.fill = SHAPE_FILL{};
    empty.UpdatePrimitiveShape();
    SPOINT pts[8];
    EXPECT_EQ(empty.GetPrimitiveControlPts(pts), 0);
}

TEST(PicOvalTest, UndoRestoresTheParameters)
{
    TestDocument t;
    auto* oval = new CPicOval;
    t.keyframe->AddChild(oval);
    MakeOval(*oval, SRECT{0, 1000, 0, 1000}, 0, 90, 0, true);
    // Taken before Begin, so that the edges after the undo can be checked as well as the radius.
    const std::vector<EdgeKey> before = EdgeKeys(&oval->shape);
    t.Begin();
    SRECT keyline = oval->rect;
    // The start angle is 0, so a point half way out along that ray drags the inner radius to about
    // 50.
    SPOINT p = OvalPoint(*oval, 0, 0.5);
    oval->ResizePrimitiveControlPt(0, &p, &keyline);
    EXPECT_NEAR(oval->innerRadius, 50, 1);
    t.End();
    t.Undo();
    EXPECT_EQ(oval->innerRadius, 0.0f);
    // Restoring the parameter alone is not enough: the edges have to match the restored parameter
    // too.
    EXPECT_EQ(EdgeKeys(&oval->shape), before);
    t.Redo();
    EXPECT_NEAR(oval->innerRadius, 50, 1);
}

TEST(PicOvalTest, BinaryRecordRoundTripAndSchemas)
{
    CPicOval oval;
    MakeOval(oval, SRECT{-100, 900, 50, 650}, 30, 250, 40, true);
    oval.SetObjectBits(CPicShape::kOvalObject);
    // The schema byte follows the version being saved: version 8 gets schema 2, and the tested
    // versions from 9 on get 3. The length of the record is the same for both.
    struct Case {
        int version;
        uint8_t schema;
    } cases[] = {{8, 2}, {9, 3}, {10, 3}, {130, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = Save(oval, c.version);
        const size_t prefix = Save(oval, c.version, true).size();
        // After the shape part come one byte of schema, one byte for the closed path, 16 bytes for
        // the rect and 12 for three floats: start angle, end angle and inner radius.
        ASSERT_EQ(bytes.size(), prefix + 1 + 1 + 16 + 12);
        EXPECT_EQ(bytes[prefix], c.schema);
        EXPECT_EQ(bytes[prefix + 1], 1);
    }
    CPicOval back;
    Load(back, Save(oval, 130));
    EXPECT_EQ(back.closePath, oval.closePath);
    EXPECT_TRUE(RectEqual(&back.rect, &oval.rect));
    EXPECT_EQ(back.startAngle, 30.0f);
    EXPECT_EQ(back.endAngle, 250.0f);
    EXPECT_EQ(back.innerRadius, 40.0f);
    EXPECT_EQ(back.stroke.thickness, 20);
    EXPECT_EQ(back.fill.color.all, 0xffff0000u);
    EXPECT_EQ(EdgeKeys(&back.shape), EdgeKeys(&oval.shape));
    // Rebuilding from the loaded parameters has to give the edges that are already there;
    // otherwise the first edit after loading would change the drawing.
    back.UpdatePrimitiveShape();
    EXPECT_EQ(EdgeKeys(&back.shape), EdgeKeys(&oval.shape));

    // A newer schema is refused.
    std::vector<uint8_t> newer = Save(oval, 130);
    // The schema byte is the first one after the shape part, and 4 is one above the newest schema
    // written here.
    newer[Save(oval, 130, true).size()] = 4;
    CPicOval refused;
    // Caught by hand and not with EXPECT_THROW, because the cause in the exception is checked as
    // well as its type.
    try {
        Load(refused, newer);
        ADD_FAILURE() << "a newer schema was read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, 3);
    }
}

TEST(PicOvalTest, AnglesOfAStoredRecordAreReduced)
{
    CPicOval oval;
    MakeOval(oval, SRECT{0, 1000, 0, 1000}, 0, 90, 0, true);
    std::vector<uint8_t> bytes = Save(oval, 130);
    // Skips the schema byte, the closed path byte and the 16 bytes of the rect, and so lands on
    // the three floats.
    const size_t at = Save(oval, 130, true).size() + 2 + 16;
    const float values[3] = {-std::numeric_limits<float>::infinity(), 1e30f, std::numeric_limits<float>::quiet_NaN()};
    std::memcpy(&bytes[at], values, sizeof values);
    CPicOval back;
    Load(back, bytes);
    // Loading has to reduce the stored values itself: the infinite start angle becomes 0, 1e30
    // ends up within one turn, and the inner radius that is not a number becomes 0.
    EXPECT_EQ(back.startAngle, 0.0f);
    EXPECT_TRUE(std::isfinite(back.endAngle));
    EXPECT_LT(std::fabs(back.endAngle), 360.0f);
    EXPECT_EQ(back.innerRadius, 0.0f);
    back.UpdatePrimitiveShape();
}

TEST(PicOvalTest, FolderElementRoundTrip)
{
    CPicOval oval;
    MakeOval(oval, SRECT{-100, 900, 50, 650}, 30, 250, 40, true);
    oval.SetObjectBits(CPicShape::kOvalObject);
    oval.SetSelected(true);
    PrimitiveRecorder writer;
    oval.WriteXKS(&writer, nullptr, -1);
    ASSERT_EQ(writer.values.size(), 7u);
    // Lengths are in pixels of 20 twips: the width is (900 + 100) / 20 = 50, the height 600 / 20 =
    // 30, and the corner -100 / 20 = -5 and 50 / 20 = 2.5. The angles and the inner radius are
    // written as they are.
    EXPECT_EQ(writer.values, (std::vector<double>{50, 30, -5, 2.5, 30, 250, 40}));
    EXPECT_TRUE(writer.flag);
    EXPECT_TRUE(writer.attrs.m_selected);
    ASSERT_NE(writer.OwnFill(), nullptr);
    ASSERT_NE(writer.OwnStroke(), nullptr);
    EXPECT_EQ(writer.calls.back(), "endDOMOvalObject");

    CPicShape parent(false);
    // Allocated on the heap because ReadXKS2 attaches it to the parent; the test does not delete
    // it.
    auto* back = new CPicOval;
    const std::vector<double>& v = writer.values;
    // Reading takes two steps in this order: ReadXKS takes the element's values and attributes,
    // then ReadXKS2 adds the fill and stroke and puts the object under its parent. The edges
    // compared below are there without a call to UpdatePrimitiveShape.
    ASSERT_TRUE(back->ReadXKS(v[0], v[1], v[2], v[3], writer.attrs, writer.flag, static_cast<float>(v[4]),
                              static_cast<float>(v[5]), static_cast<float>(v[6])));
    ASSERT_TRUE(back->ReadXKS2(nullptr, &parent, writer.OwnFill(), writer.OwnStroke()));
    EXPECT_EQ(back->GetParent(), &parent);
    // The test sets no object bits on this oval, so they have to come from reading the element.
    EXPECT_EQ(back->GetObjectBits(), CPicShape::kOvalObject);
    EXPECT_TRUE(back->IsSelected());
    EXPECT_TRUE(RectEqual(&back->rect, &oval.rect));
    EXPECT_EQ(back->innerRadius, 40.0f);
    EXPECT_EQ(back->fill.color.all, 0xffff0000u);
    EXPECT_EQ(back->stroke.thickness, 20);
    EXPECT_EQ(EdgeKeys(&back->shape), EdgeKeys(&oval.shape));
    CPicOval orphan;
    // Without a parent to attach to, and with no fill or stroke, the second step answers false.
    EXPECT_FALSE(orphan.ReadXKS2(nullptr, nullptr, nullptr, nullptr));
}

TEST(PicOvalTest, FolderValuesBeyondTwipsAreHeld)
{
    CPicOval oval;
    wadr::CXKElementAttrs attrs;
    ASSERT_TRUE(oval.ReadXKS(1e300, std::nan(""), -1e300, 5, attrs, true, std::numeric_limits<float>::infinity(),
                             1e30f, 1e30f));
    // 1e300 pixels times 20 does not fit a coordinate, so the rect is held within coordHuge on
    // either side.
    EXPECT_LE(oval.rect.xmax, coordHuge);
    EXPECT_GE(oval.rect.xmin, -coordHuge);
    EXPECT_EQ(oval.startAngle, 0.0f);
    EXPECT_EQ(oval.innerRadius, 99.0f);
    CPicShape parent(false);
    // Builds something or nothing, but ends.
    oval.stroke = Stroke(20, 0xff000000u);
    oval.UpdatePrimitiveShape();
}

// ---------------------------------------------------------------------------
// The rectangle

TEST(PicRectTest, HandlesLieBesideTheCornersWithinHalfTheSmallerSide)
{
    CPicRect r;
    MakeRect(r, SRECT{0, 100, 0, 60}, 50, 0, 10, -20, false);
    SPOINT pts[8];
    // The handles come in pairs, one on each side of a corner: 0 and 7 at the bottom left, 1 and 2
    // at the bottom right, 3 and 4 at the top right, 5 and 6 at the top left. Half the smaller
    // side is 60 / 2 = 30, which limits the top left pair.
    ASSERT_EQ(r.GetPrimitiveControlPts(pts), 8);
    // Top left: 30 twips from (0, 0), the stored radius stays 50.
    EXPECT_EQ(pts[5], (SPOINT{30, 0}));
    EXPECT_EQ(pts[6], (SPOINT{0, 30}));
    EXPECT_EQ(r.topLeftRadius, 50);
    // Bottom left, radius 0: both on the corner (0, 60).
    EXPECT_EQ(pts[0], (SPOINT{0, 60}));
    EXPECT_EQ(pts[7], (SPOINT{0, 60}));
    // Top right 10; bottom right -20 counts by its size.
    EXPECT_EQ(pts[3], (SPOINT{100, 10}));
    EXPECT_EQ(pts[4], (SPOINT{90, 0}));
    EXPECT_EQ(pts[1], (SPOINT{80, 60}));
    EXPECT_EQ(pts[2], (SPOINT{100, 40}));
    // Coinciding handles report their overlap; a vertical drag takes 7.
    SPOINT out, probe{0, 60};
    bool overlap = false;
    EXPECT_EQ(r.HitHandle(&out, &probe, 4, &overlap), 0);
    EXPECT_TRUE(overlap);
    SPOINT down{0, 50}, along{10, 60};
    EXPECT_EQ(r.ResolveHandleOverLap(0, &down, &probe), 7);
    EXPECT_EQ(r.ResolveHandleOverLap(0, &along, &probe), 0);
    // The top right pair is told apart by the direction of the drag as well: 4 lies on the top
    // edge and takes the horizontal move, 3 lies on the right side and takes the vertical one. The
    // points need not be near that corner.
    EXPECT_EQ(r.ResolveHandleOverLap(3, &along, &probe), 4);
    EXPECT_EQ(r.ResolveHandleOverLap(3, &down, &probe), 3);
}

TEST(PicRectTest, DraggingRadii)
{
    struct Case {
        const char* name;
        bool lock;
        int32_t topLeft;
        int handle;
        SPOINT to;
        // A bit for each radius set: 16 for bottom left, 32 for top right, 64 for bottom right.
        // The locked cases give 120, which is those three plus 8 for top left.
        int answer;
        int32_t expected[4];   // tl, bl, tr, br
    } cases[] = {
        {"locked: all four", true, 0, 5, SPOINT{20, 0}, 120, {20, 20, 20, 20}},
        {"locked, inverted top left: all negative", true, -5, 1, SPOINT{85, 60}, 120, {-15, -15, -15, -15}},
        {"one corner", false, 0, 4, SPOINT{75, 0}, 32, {0, 0, 25, 0}},
        {"left of its corner gives 0", false, 0, 0, SPOINT{-40, 60}, 16, {0, 0, 0, 0}},
        {"held to half the smaller side", false, 0, 2, SPOINT{100, -500}, 64, {0, 0, 0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicRect r;
        MakeRect(r, SRECT{0, 100, 0, 60}, c.topLeft, 0, 0, 0, c.lock);
        SRECT keyline = r.keyline;
        SPOINT to = c.to;
        // The radius is the distance from the handle's corner along its side, from 0 to 30 here:
        // handle 4 at x = 75 gives 100 - 75 = 25, and handle 2 at y = -500 is held to 30. When
        // locked, all corners take the sign of the top left, so handle 1 at x = 85 gives -15
        // everywhere although it belongs to the bottom right.
        EXPECT_EQ(r.ResizePrimitiveControlPt(c.handle, &to, &keyline), c.answer);
        EXPECT_EQ(r.topLeftRadius, c.expected[0]);
        EXPECT_EQ(r.bottomLeftRadius, c.expected[1]);
        EXPECT_EQ(r.topRightRadius, c.expected[2]);
        EXPECT_EQ(r.bottomRightRadius, c.expected[3]);
    }
    CPicRect r;
    MakeRect(r, SRECT{0, 100, 0, 60}, 0, 0, 0, 0, false);
    SRECT keyline = r.keyline;
    SPOINT p{0, 0};
    // The handles are numbered 0 to 7, so 8 is the first index that changes nothing.
    EXPECT_EQ(r.ResizePrimitiveControlPt(8, &p, &keyline), 0);
}

TEST(PicRectTest, TransformsRotateTheMatrixOrReshapeTheKeyline)
{
    CPicRect scaled;
    MakeRect(scaled, SRECT{100, 300, 200, 300}, 20, 20, 20, 20, true);
    MATRIX scale;
    MatrixIdentity(&scale);
    scale.a = 2 * fixed1;
    scale.d = 3 * fixed1;
    scaled.TransformRect(&scale);
    EXPECT_TRUE(MatrixIsIdentity(&scaled.matrix));
    // The scale goes into the keyline, whose top left corner stays put: the width 200 doubles to
    // 400 and the height 100 triples to 300, giving 500 for both far sides. The radii stay at 20,
    // so the corners are not stretched.
    EXPECT_EQ(scaled.keyline.xmin, 100);
    EXPECT_EQ(scaled.keyline.ymin, 200);
    EXPECT_EQ(scaled.keyline.xmax, 500);
    EXPECT_EQ(scaled.keyline.ymax, 500);
    EXPECT_EQ(scaled.topLeftRadius, 20);
    EXPECT_EQ(scaled.bottomRightRadius, 20);

    CPicRect turned;
    MakeRect(turned, SRECT{100, 300, 200, 300}, 20, 20, 20, 20, true);
    const std::vector<EdgeKey> edges = EdgeKeys(&turned.shape);
    MATRIX rotate;
    MatrixIdentity(&rotate);
    MatrixRotate(&rotate, 30 * fixed1);
    turned.TransformRect(&rotate);
    EXPECT_FALSE(MatrixIsIdentity(&turned.matrix));
    // A rotation cannot be expressed by an upright keyline, so it goes into the matrix, and the
    // keyline and edges stay as they were.
    EXPECT_EQ(EdgeKeys(&turned.shape), edges);
    EXPECT_EQ(turned.keyline.xmax, 300);
    turned.TransformRect(nullptr);
}

TEST(PicRectTest, BinaryAndFolderRoundTripsKeepRadiiInTheirOrders)
{
    CPicRect r;
    // Four different radii, one of them negative, so that a swapped pair or a lost sign shows up
    // in either stored form.
    MakeRect(r, SRECT{-200, 800, 100, 700}, 10, 20, 30, -40, false);
    r.SetObjectBits(CPicShape::kRectangleObject);

    struct Case {
        int version;
        uint8_t schema;
    } cases[] = {{8, 2}, {9, 3}, {130, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> bytes = Save(r, c.version);
        const size_t prefix = Save(r, c.version, true).size();
        // The 18 bytes are the schema, one more byte and four radii of 4 bytes each. The keyline
        // is not among them, so the one compared after loading has to come from the shape part in
        // front.
        ASSERT_EQ(bytes.size(), prefix + 2 + 16);
        EXPECT_EQ(bytes[prefix], c.schema);
        int32_t radii[4];
        // Copied out because the radii need not be aligned within the byte vector.
        std::memcpy(radii, &bytes[prefix + 2], sizeof radii);
        EXPECT_EQ(radii[0], 10);    // top left
        EXPECT_EQ(radii[1], 20);    // bottom left
        EXPECT_EQ(radii[2], 30);    // top right
        EXPECT_EQ(radii[3], -40);   // bottom right
    }
    CPicRect back;
    Load(back, Save(r, 130));
    EXPECT_FALSE(back.lockFlag);
    EXPECT_EQ(std::make_tuple(back.topLeftRadius, back.bottomLeftRadius, back.topRightRadius, back.bottomRightRadius),
              std::make_tuple(10, 20, 30, -40));
    EXPECT_TRUE(RectEqual(&back.keyline, &r.keyline));
    EXPECT_EQ(back.fill.color.all, 0xff00ff00u);
    EXPECT_EQ(EdgeKeys(&back.shape), EdgeKeys(&r.shape));

    PrimitiveRecorder writer;
    r.WriteXKS(&writer, nullptr, -1);
    // Pixels; the radii as the folder lists them: tl, tr, bl, br.
    EXPECT_EQ(writer.values, (std::vector<double>{50, 30, -10, 5, 0.5, 1.5, 1, -2}));
    CPicShape parent(false);
    auto* folder = new CPicRect;
    const std::vector<double>& v = writer.values;
    ASSERT_TRUE(folder->ReadXKS(v[0], v[1], v[2], v[3], writer.attrs, writer.flag, v[4], v[5], v[6], v[7]));
    ASSERT_TRUE(folder->ReadXKS2(nullptr, &parent, writer.OwnFill(), writer.OwnStroke()));
    EXPECT_EQ(std::make_tuple(folder->topLeftRadius, folder->bottomLeftRadius, folder->topRightRadius,
                              folder->bottomRightRadius),
              std::make_tuple(10, 20, 30, -40));
    EXPECT_TRUE(RectEqual(&folder->keyline, &r.keyline));
    EXPECT_EQ(folder->GetObjectBits(), CPicShape::kRectangleObject);
    EXPECT_EQ(folder->fill.color.all, 0xff00ff00u);
    EXPECT_EQ(folder->stroke.thickness, 20);
    EXPECT_EQ(EdgeKeys(&folder->shape), EdgeKeys(&r.shape));

    std::vector<uint8_t> newer = Save(r, 130);
    newer[Save(r, 130, true).size()] = 9;
    CPicRect refused;
    EXPECT_THROW(Load(refused, newer), CArchiveException);
}

TEST(PicRectTest, DrawingShowsTheHandlesOfASelectedPrimitiveOfTheEditableFrame)
{
    // Records the handles and highlight rectangles that Draw asks for, in call order, in place of
    // painting them.
    class Handles : public CDraw
    {
    public:
        void DrawHandle(SPOINT* point, int style, SRGB*) override
        {
            points.push_back(*point);
            styles.push_back(style);
        }
        void DrawHighlightRect(const SRECT* rect, bool, int) override { rects.push_back(*rect); }
        std::vector<SPOINT> points;
        std::vector<int> styles;
        std::vector<SRECT> rects;
    };
    CPicShape frame(false);
    auto* r = new CPicRect;
    frame.AddChild(r);
    MakeRect(*r, SRECT{0, 100, 0, 60}, 10, 10, 10, 10, true);
    Handles unselected;
    // The rectangle's parent is the editable frame in both passes, so selection is the one
    // condition that differs between them.
    unselected.editableFrame = &frame;
    r->Draw(&unselected);
    EXPECT_TRUE(unselected.points.empty());
    r->SetSelected(true);
    Handles selected;
    selected.editableFrame = &frame;
    r->Draw(&selected);
    ASSERT_EQ(selected.points.size(), 8u);
    EXPECT_EQ(selected.styles[0], 0x802);
    // Besides the eight handles, one highlight is drawn, and it follows the keyline.
    ASSERT_EQ(selected.rects.size(), 1u);
    EXPECT_TRUE(RectEqual(&selected.rects[0], &r->keyline));
}

} // namespace pic_primitive_tests
