// The shape module and its records: styles as the model stores them,
// paths, shapes from descriptions, paths and contours, groups, kinds of
// handles refused without being used, and one undo step per call outside
// an import.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "services/importersdk/tests/SdkFixture.h"

namespace {

using sdktest::SdkDocument;
using sdktest::Stranger;

// The members run red, green, blue, alpha, as the checks on stored colours further down bear out.
ZNXColor Red()
{
    return ZNXColor{255, 0, 0, 255};
}

// The shape's edges' bounds in twips.
SRECT TwipBounds(CPicShape* shape)
{
    SRECT tight{}, strokes{};
    // The bounds come back in units of 1/256 twip, so a shift by 8 gives whole twips: 102400
    // becomes 400. The stroke bounds are filled in as well but left out of the result.
    ShapeBounds(&shape->shape, 0, &tight, &strokes);
    return SRECT{tight.xmin >> 8, tight.xmax >> 8, tight.ymin >> 8, tight.ymax >> 8};
}

// The fill index of the shape's area at a point (twips); 0 for none.
uint16_t FillAt(CPicShape* shape, int x, int y)
{
    SHAPE_HIT hit{};
    MatrixIdentity(&hit.mat);
    hit.point = SPOINT{x, y};
    hit.tolerance = 1;
    ShapeHitTest(&shape->shape, &hit);
    // The fill field is masked to its index bits before it is compared. A point that hits no
    // contour gives 0, so a caller cannot tell an area without a fill from a miss.
    return hit.hitContour ? static_cast<uint16_t>(hit.hitContour->fill & styleIndexMask) : 0;
}

// Owns one line style and one red fill for the length of a scope. The order of the members
// matters: m is initialised first because the initialisers of line and fill call through it.
// Records handed to CreateShape must still exist at the call, so an object of this type has to
// outlive the calls that use it.
struct Styles {
    ZNXShapeModule* m;
    ZNXShapeModule::ZNXLineStyle* line;
    ZNXShapeModule::ZNXFillStyle* fill;
    explicit Styles(ZNXShapeModule* module) : m(module), line(m->InitLineStyle()), fill(m->InitFillStyle())
    {
        fill->SetSolidFill(Red());
    }
    ~Styles()
    {
        m->DestroyLineStyle(line);
        m->DestroyFillStyle(fill);
    }
};

TEST(ShapeModule, LineStylesStoreWhatTheModelDraws)
{
    SdkDocument doc;
    ASSERT_NE(doc.shapes, nullptr);
    ZNXShapeModule* m = doc.shapes;
    struct Case {
        unsigned short thickness;
        int16_t stored;
    };
    // Thickness is passed as an unsigned 16-bit value and stored as a signed one. 0x8000 and
    // 0xFFFF would turn negative if simply copied; they are expected to be stored as 1, as zero
    // is, while 20 passes through.
    for (const Case c : {Case{0, 1}, Case{0x8000, 1}, Case{0xFFFF, 1}, Case{20, 20}}) {
        Styles styles(m);
        styles.line->SetThickness(c.thickness);
        styles.line->SetColor(ZNXColor{0, 0, 255, 255});
        ZNXShapeModule::ZNXShapeDescription* d = m->InitShapeDescription();
        d->SetBounds(ZNXRect{0, 0, 100, 100});
        void* out = nullptr;
        ASSERT_EQ(m->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, d, styles.line, styles.fill), 0);
        // The description is released before the shape is looked at, so the checks below also rely
        // on the shape having its own copy of what it needs.
        m->DestroyShapeDescription(d);
        auto* shape = static_cast<CPicShape*>(out);
        ASSERT_EQ(shape->shape.nLines, 1);
        const SHAPE_LINE& line = shape->shape.lines[0];
        EXPECT_EQ(line.thickness, c.stored) << c.thickness;
        // Cap, join and miter limit were not set by this test, so these are the values a fresh
        // line style carries into the model.
        EXPECT_EQ(line.capType, 1);
        EXPECT_EQ(line.joinType, 1);
        EXPECT_EQ(line.miterLimit, 0x300);
        EXPECT_EQ(line.fill.color.rgb.blue, 255);
    }
}

TEST(ShapeModule, PathsHoldOneFigureWithStraightSegmentsAsCubics)
{
    SdkDocument doc;
    ZNXShapeModule::ZNXShapePath* path = doc.shapes->InitShapePath();
    path->MoveTo(ZNXPoint{10, 20});
    EXPECT_EQ(path->GetNumberOfPoints(), 1u);
    // The odd starting value shows whether a failed read writes to its output. With one point
    // held, index 1 is the first one out of range.
    ZNXPoint p{7, 7};
    EXPECT_FALSE(path->GetPointAt(1, p));
    EXPECT_EQ(p.x, 7) << "untouched";
    // A line adds two control points and an end point. Both control points sit at the middle, (10
    // + 30) / 2 = 20 and (20 + 40) / 2 = 30, which gives the repeated 20, 30 in the list below.
    path->LineTo(ZNXPoint{30, 40});
    ASSERT_EQ(path->GetNumberOfPoints(), 4u);
    std::vector<long> points;
    for (unsigned long i = 0; i < 4; ++i) {
        ASSERT_TRUE(path->GetPointAt(i, p));
        points.insert(points.end(), {p.x, p.y});
    }
    EXPECT_EQ(points, (std::vector<long>{10, 20, 20, 30, 20, 30, 30, 40}));
    path->MoveTo(ZNXPoint{0, 0});
    EXPECT_EQ(path->GetNumberOfPoints(), 1u) << "a second MoveTo empties the path, cubics included";
    // A huge coordinate takes no undefined step when halved.
    path->LineTo(ZNXPoint{0x7FFFFFFFFFFFFFFFL, -0x7FFFFFFFFFFFFFFFL});
    EXPECT_EQ(path->GetNumberOfPoints(), 4u);
    doc.shapes->DestroyShapePath(path);
}

// The paths a plug-in can make hold curve points as soon as they hold more
// than their first point, and smoothing leaves such paths as they are.
TEST(ShapeModule, APathWithCurvePointsIsNotSmoothed)
{
    SdkDocument doc;
    ZNXShapeModule::ZNXShapePath* path = doc.shapes->InitShapePath();
    path->MoveTo(ZNXPoint{0, 0});
    // Builds a zigzag of twelve segments through (0, 0), (400, 400), (800, 0) and so on. Each one
    // starts where the last ended, and its control point is the midpoint, so the segments are
    // straight in form although they were added as curves.
    for (long i = 1; i <= 12; ++i) {
        const ZNXPoint from{(i - 1) * 400, (i - 1) % 2 * 400};
        const ZNXPoint to{i * 400, i % 2 * 400};
        path->AddCurve(from, to, ZNXPoint{(from.x + to.x) / 2, (from.y + to.y) / 2}, false);
    }
    auto points = [&] {
        std::vector<long> all;
        ZNXPoint p{};
        // GetPointAt returns false past the last point, which ends the loop without asking for the
        // count.
        for (unsigned long i = 0; path->GetPointAt(i, p); ++i)
            all.insert(all.end(), {p.x, p.y});
        return all;
    };
    const std::vector<long> before = points();
    // Sixteen numbers are eight points. Without this check two empty lists would compare equal and
    // the test would pass on a path that held nothing.
    ASSERT_GE(before.size(), 16u);
    // Status 0 here means that nothing went wrong, not that the path was changed; the comparison
    // after it is what shows the path was left alone.
    EXPECT_EQ(path->MakeSmooth(), 0);
    EXPECT_EQ(points(), before);
    doc.shapes->DestroyShapePath(path);
}

// A polyline of straight segments only, sampled as closely as a stroke,
// is smoothed into the model's curves in the path's own units; the cubics
// it reports stay as they were, and a path once smoothed holds curve points
// and is left alone.
TEST(ShapeModule, APolylineIsSmoothedInPlaceAndKeepsItsCubics)
{
    SdkDocument doc;
    ZNXShapeModule::ZNXShapePath* path = doc.shapes->InitShapePath();
    // Points a stroke's samples apart (60 twips) on a half circle of
    // radius 600 twips.
    for (int i = 0; i <= 30; ++i) {
        // The angle runs from 0 to pi in 30 steps, so the points go from (0, 0) over (600, 600) at
        // i = 15 to (1200, 0). Rounding to whole twips keeps the extremes exact, which the bounds
        // check relies on.
        const double a = 3.14159265358979 * i / 30;
        const ZNXPoint p{std::lround(600 - 600 * std::cos(a)), std::lround(600 * std::sin(a))};
        if (i == 0)
            path->MoveTo(p);
        else
            path->LineTo(p);
    }
    auto points = [&] {
        std::vector<long> all;
        ZNXPoint p{};
        for (unsigned long i = 0; path->GetPointAt(i, p); ++i)
            all.insert(all.end(), {p.x, p.y});
        return all;
    };
    auto bounds = [&] {
        ZNXRect r{};
        path->GetBounds(r);
        return std::vector<long>{r.left, r.top, r.right, r.bottom};
    };
    const std::vector<long> cubics = points();
    // Thirty segments report four points of two coordinates each: 30 * 4 * 2 = 240. Points shared
    // by neighbouring segments are therefore listed twice.
    ASSERT_EQ(cubics.size(), 240u);
    const std::vector<long> before = bounds();
    EXPECT_EQ(before, (std::vector<long>{0, 0, 1200, 600}));
    EXPECT_EQ(path->MakeSmooth(), 0);
    EXPECT_EQ(points(), cubics);
    const std::vector<long> smoothed = bounds();
    // Smoothing is visible through the bounds alone, since GetPointAt still reports the old
    // cubics. The test needs both halves: the bounds must change, yet stay within 20 twips, which
    // a result left in other units would miss by far.
    EXPECT_NE(smoothed, before) << "the path now runs through fitted curves";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(smoothed[i], before[i], 20) << "side " << i << ": back in twips, on the same arc";
    EXPECT_EQ(path->MakeSmooth(), 0);
    EXPECT_EQ(bounds(), smoothed) << "a smoothed path holds curve points";
    doc.shapes->DestroyShapePath(path);
}

TEST(ShapeModule, GradientsMapTheirSquareOntoTheRectangle)
{
    SdkDocument doc;
    // Two stops are in use, at ratios 0 and 255; the ratio of the first comes from the zero
    // initialisation.
    ZNXGradientColorRamp15 ramp{};
    ramp.count = 2;
    ramp.ratios[1] = 255;
    ramp.colors[0] = ZNXColor{10, 20, 30, 255};
    ramp.colors[1] = ZNXColor{200, 0, 0, 255};
    ramp.colors[14] = ZNXColor{1, 2, 3, 4}; // beyond the count, copied all the same
    // Runs one gradient setup through a whole shape and returns copies of the fill and line the
    // model stored. The styles exist only inside the call. The checks are EXPECTs because a fatal
    // gtest assertion cannot be used in a function that returns a value.
    auto fillOf = [&](const std::function<void(ZNXShapeModule::ZNXFillStyle*, ZNXShapeModule::ZNXLineStyle*)>& set) {
        Styles styles(doc.shapes);
        // Colour and width are set before the callback, so a gradient given to the line has to
        // replace a plain black stroke.
        styles.line->SetColor(ZNXColor{0, 0, 0, 255});
        styles.line->SetThickness(20);
        set(styles.fill, styles.line);
        ZNXShapeModule::ZNXShapeDescription* d = doc.shapes->InitShapeDescription();
        d->SetBounds(ZNXRect{0, 0, 200, 100});
        void* out = nullptr;
        EXPECT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, d, styles.line, styles.fill),
                  0);
        doc.shapes->DestroyShapeDescription(d);
        auto* shape = static_cast<CPicShape*>(out);
        EXPECT_EQ(shape->shape.nFills, 1);
        EXPECT_EQ(shape->shape.nLines, 1);
        SHAPE_FILL fill{};
        SHAPE_LINE line{};
        // The arrays are read only when both counts are 1; otherwise the zeroed fill and line are
        // returned and the comparisons fail without reading past an array.
        if (shape->shape.nFills == 1 && shape->shape.nLines == 1) {
            fill = shape->shape.fills[0];
            line = shape->shape.lines[0];
        }
        return std::make_pair(fill, line);
    };
    // The same ramp and rectangle go to both records, which covers the gradient code of the fill
    // and of the line in one shape. The scales come out at twice the size of the rectangle, 400
    // for 200 and 200 for 100, and the offset is its centre, (100, 50).
    const auto [linear, stroke] = fillOf([&](auto* fill, auto* line) {
        fill->SetLinearFill(ramp, ZNXRect{0, 0, 200, 100}, 0);
        line->SetLinearFill(ramp, ZNXRect{0, 0, 200, 100}, 0);
    });
    EXPECT_EQ(linear.style, 0x10);
    EXPECT_EQ(linear.gradCount, 2);
    EXPECT_EQ(linear.colorArray[14].rgb.alpha, 4);
    EXPECT_EQ((std::vector<int>{linear.matrix.a, linear.matrix.b, linear.matrix.c, linear.matrix.d, linear.matrix.tx,
                                linear.matrix.ty}),
              (std::vector<int>{400, 0, 0, 200, 100, 50}));
    EXPECT_EQ(stroke.fill.color.rgb.red, 10) << "a gradient stroke's plain colour is its first";
    // A quarter turn in 16.16 degrees moves the scale of 400 from a to b and leaves the offset in
    // place. The sign of b depends on the direction of the turn, so its absolute value is
    // compared.
    const auto [turned, unused] = fillOf([&](auto* fill, auto*) {
        fill->SetLinearFill(ramp, ZNXRect{0, 0, 200, 100}, 0x5A0000);
    });
    (void)unused;
    EXPECT_EQ(turned.matrix.tx, 100) << "turned about the rectangle's centre";
    EXPECT_EQ(turned.matrix.ty, 50);
    EXPECT_EQ(turned.matrix.a, 0);
    EXPECT_EQ(std::abs(turned.matrix.b), 400);
    const auto [radial, unused2] = fillOf([&](auto* fill, auto*) {
        fill->SetRadialFill(ramp, ZNXRect{0, 0, 200, 100}, -128);
    });
    (void)unused2;
    EXPECT_EQ(radial.style, 0x12);
    EXPECT_EQ(radial.focalPoint, -128);
    EXPECT_EQ(radial.matrix.b, 0);
}

TEST(ShapeModule, BitmapFillsRefuseWhatIsNoBitmapWithoutUsingIt)
{
    SdkDocument doc;
    Styles styles(doc.shapes);
    const ZNXMatrix identity{0x10000, 0, 0, 0x10000, 0, 0};
    // Null is reported as 9 and a handle that is no bitmap as 5, whether it is a live frame of
    // this document or memory the model does not know. The calls cover the matrix and rectangle
    // overloads as well as both kinds of style.
    EXPECT_EQ(styles.fill->SetBitmapFill(nullptr, identity, true), 9);
    EXPECT_EQ(styles.fill->SetBitmapFill(doc.frame, identity, true), 5);
    EXPECT_EQ(styles.fill->SetBitmapFill(Stranger(), ZNXRect{0, 0, 1, 1}, false), 5);
    EXPECT_EQ(styles.line->SetBitmapFill(Stranger(), identity, false), 5);
}

TEST(ShapeModule, AnOvalFillsItsBoundsAndTheFillRuleDecidesANestedRegion)
{
    SdkDocument doc;
    Styles styles(doc.shapes);
    ZNXShapeModule::ZNXShapeDescription* d = doc.shapes->InitShapeDescription();
    d->SetOval();
    d->SetBounds(ZNXRect{0, 0, 400, 200});
    void* out = nullptr;
    ASSERT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, d, styles.line, styles.fill), 0);
    doc.shapes->DestroyShapeDescription(d);
    const SRECT bounds = TwipBounds(static_cast<CPicShape*>(out));
    // The oval is made of curves, so this shows that their extremes reach the given rectangle
    // exactly and that no control point widens it.
    EXPECT_EQ(bounds.xmax - bounds.xmin, 400);
    EXPECT_EQ(bounds.ymax - bounds.ymin, 200);
    EXPECT_EQ(static_cast<CPicShape*>(out)->shape.nFills, 1);

    // Two squares, one inside the other, both drawn the same way round.
    auto contour = [&](bool evenOdd) {
        // One handle serves the whole sequence: BeginCreateContourShape sets it to a contour,
        // AddPathToContourShape adds figures to it, and a successful EndCreateContourShape
        // replaces it with the finished shape.
        void* handle = nullptr;
        EXPECT_EQ(doc.shapes->BeginCreateContourShape(handle, doc.frame, ZNXShapeModule::kZNXAfterLast), 0);
        ZNXShapeModule::ZNXShapePath* path = doc.shapes->InitShapePath();
        // The first square runs from 0 to 1000. For the second, o = (1000 - 500) / 2 = 250 and e =
        // 750, which centres it in the first.
        for (long size : {1000L, 500L}) {
            const long o = (1000 - size) / 2;
            const long e = o + size;
            // Clearing lets the same path record carry the second square. The first has already
            // been added to the contour and is not affected.
            path->Clear();
            path->AddCurve(ZNXPoint{o, o}, ZNXPoint{e, o}, ZNXPoint{(o + e) / 2, o}, false);
            path->AddCurve(ZNXPoint{e, o}, ZNXPoint{e, e}, ZNXPoint{e, (o + e) / 2}, false);
            path->AddCurve(ZNXPoint{e, e}, ZNXPoint{o, e}, ZNXPoint{(o + e) / 2, e}, false);
            path->AddCurve(ZNXPoint{o, e}, ZNXPoint{o, o}, ZNXPoint{o, (o + e) / 2}, false);
            EXPECT_EQ(doc.shapes->AddPathToContourShape(handle, path, styles.line), 0);
        }
        doc.shapes->DestroyShapePath(path);
        // EndCreateContourShape overwrites handle, so the old value is kept aside to test what
        // happens to a contour that has ended.
        void* contourHandle = handle;
        EXPECT_EQ(doc.shapes->EndCreateContourShape(handle, styles.fill, evenOdd), 0);
        // Both arguments are bad here, a null path and an ended contour, and the null is what gets
        // reported.
        EXPECT_EQ(doc.shapes->AddPathToContourShape(contourHandle, nullptr, styles.line), 9);
        ZNXShapeModule::ZNXShapePath* again = doc.shapes->InitShapePath();
        EXPECT_EQ(doc.shapes->AddPathToContourShape(handle, again, styles.line), 5) << "now a shape";
        EXPECT_EQ(doc.shapes->AddPathToContourShape(contourHandle, again, styles.line), 5) << "the contour is gone";
        doc.shapes->DestroyShapePath(again);
        return static_cast<CPicShape*>(handle);
    };
    CPicShape* evenOdd = contour(true);
    CPicShape* winding = contour(false);
    ASSERT_NE(evenOdd, nullptr);
    ASSERT_NE(winding, nullptr);
    // Between the squares both rules fill; inside the inner one only the
    // winding rule does.
    EXPECT_NE(FillAt(evenOdd, 100, 500), 0);
    EXPECT_NE(FillAt(winding, 100, 500), 0);
    EXPECT_EQ(FillAt(evenOdd, 500, 500), 0);
    EXPECT_NE(FillAt(winding, 500, 500), 0);
}

TEST(ShapeModule, GroupsGoFirstAndTransformationsTakeShapesOnly)
{
    SdkDocument doc;
    Styles styles(doc.shapes);
    ZNXShapeModule::ZNXShapeDescription* d = doc.shapes->InitShapeDescription();
    d->SetBounds(ZNXRect{0, 0, 100, 100});
    void* shape = nullptr;
    ASSERT_EQ(doc.shapes->CreateShape(shape, doc.frame, ZNXShapeModule::kZNXAfterLast, d, styles.line, styles.fill),
              0);
    void* group = nullptr;
    ASSERT_EQ(doc.shapes->CreateGroup(group, doc.frame), 0);
    // The frame already held a shape, so this shows that a new group is put in front of existing
    // children instead of after them.
    EXPECT_EQ(static_cast<void*>(doc.frame->GetFirstChild()), group);
    void* inner = nullptr;
    // A group is accepted as a parent just as a frame is, with the new shape placed inside it.
    ASSERT_EQ(doc.shapes->CreateShape(inner, group, ZNXShapeModule::kZNXBeforeFirst, d, styles.line, styles.fill), 0);
    EXPECT_EQ(static_cast<CPicShape*>(inner)->GetParent(), static_cast<CPicShape*>(group));
    doc.shapes->DestroyShapeDescription(d);

    // The text is a real child of the frame, so its refusal shows that the kind of object is
    // checked, and not just whether the document holds it. The group further down is accepted
    // because it counts as a shape.
    auto* text = new CPicText;
    doc.frame->AddChild(text, CPicObj::kLast);
    ZNXMatrix move{0x10000, 0, 0, 0x10000, 200, 0};
    EXPECT_EQ(doc.shapes->ApplyTransformation(text, move), 5);
    EXPECT_EQ(doc.shapes->ApplyTransformation(doc.layer, move), 5);
    EXPECT_EQ(doc.shapes->ApplyTransformation(Stranger(), move), 5);
    EXPECT_EQ(doc.shapes->ApplyTransformation(nullptr, move), 9);
    EXPECT_EQ(doc.shapes->ApplyTransformation(group, move), 0);
    // The handle is passed as a copy, so shape still points at the object to inspect whatever the
    // call does with its argument.
    void* drawing = shape;
    EXPECT_EQ(doc.shapes->SetDrawingObject(drawing, true), 0);
    EXPECT_TRUE(static_cast<CPicShape*>(shape)->GetObjectBits() & CPicShape::kDrawingObject);
    void* none = nullptr;
    EXPECT_EQ(doc.shapes->SetDrawingObject(none, true), 9);
}

TEST(ShapeModule, ParentsAndRecordsAreCheckedBeforeUse)
{
    SdkDocument doc;
    Styles styles(doc.shapes);
    ZNXShapeModule::ZNXShapeDescription* d = doc.shapes->InitShapeDescription();
    void* out = nullptr;
    const auto at = ZNXShapeModule::kZNXAfterLast;
    // Out and the frame are meant to stay untouched through this run of refusals; the check that
    // the frame has no first child covers them together. Missing arguments give 9, unsuitable ones
    // 5.
    EXPECT_EQ(doc.shapes->CreateShape(out, nullptr, at, d, styles.line, styles.fill), 9);
    EXPECT_EQ(doc.shapes->CreateShape(out, doc.frame, at, d, nullptr, styles.fill), 9);
    EXPECT_EQ(doc.shapes->CreateShape(out, Stranger(), at, d, styles.line, styles.fill), 5);
    EXPECT_EQ(doc.shapes->CreateShape(out, doc.layer, at, d, styles.line, styles.fill), 5);
    // Records of another kind, or none the module made.
    EXPECT_EQ(doc.shapes->CreateShape(out, doc.frame, at, d, styles.line,
                                      reinterpret_cast<ZNXShapeModule::ZNXFillStyle*>(styles.line)),
              5);
    // A description the module did not create is refused, although the pointer leads to readable
    // memory.
    EXPECT_EQ(doc.shapes->CreateShape(out, doc.frame, at, reinterpret_cast<ZNXShapeModule::ZNXShapeDescription*>(
                                                            Stranger()),
                                      styles.line, styles.fill),
              5);
    // A frame of another document is not the import's.
    sketchviewtest::SceneDocument other;
    CPicLayer* otherLayer = other.d.AddLayer({1});
    // The frame is live and of the right kind, but it belongs to a scene the import context does
    // not point at.
    EXPECT_EQ(doc.shapes->CreateShape(out, otherLayer->FindFrame(0), at, d, styles.line, styles.fill), 5);
    EXPECT_EQ(doc.frame->GetFirstChild(), nullptr);
    // Destroying what the module did not make, or twice, does nothing.
    doc.shapes->DestroyShapeDescription(d);
    doc.shapes->DestroyShapeDescription(d);
    doc.shapes->DestroyFillStyle(reinterpret_cast<ZNXShapeModule::ZNXFillStyle*>(Stranger()));
    // A contour of a parent that is gone is not ended.
    void* contour = nullptr;
    // The contour begins under a valid parent, and the layer above that parent is then taken out
    // of the document. The parent is thus checked again at the end of the sequence. An orphaned
    // layer has no document to free it, so the test deletes it after the last call.
    CPicLayer* spare = doc.s.d.AddLayer({1});
    ASSERT_EQ(doc.shapes->BeginCreateContourShape(contour, spare->FindFrame(0), at), 0);
    spare->Orphan();
    EXPECT_EQ(doc.shapes->EndCreateContourShape(contour, styles.fill, true), 5);
    delete spare;
}

TEST(ShapeModule, EachCallIsOneUndoStepOutsideAnImportAndNoneInside)
{
    SdkDocument doc;
    Styles styles(doc.shapes);
    ZNXShapeModule::ZNXShapeDescription* d = doc.shapes->InitShapeDescription();
    d->SetBounds(ZNXRect{0, 0, 100, 100});
    void* out = nullptr;
    // A new document may already have steps in its history, so the test counts from this list
    // instead of from zero.
    const std::vector<int> before = sdktest::UndoSteps(doc.s.d.doc);
    ASSERT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, d, styles.line, styles.fill), 0);
    std::vector<int> after = sdktest::UndoSteps(doc.s.d.doc);
    ASSERT_EQ(after.size(), before.size() + 1);
    // UndoSteps lists the newest first, so the front entry is the step that this CreateShape
    // added.
    EXPECT_EQ(after.front(), 276);
    // Undoing that one step must empty the frame again, which shows that the whole creation was
    // recorded in it.
    HistoryOf(doc.s.d.doc).Undo();
    EXPECT_EQ(doc.frame->GetFirstChild(), nullptr);

    g_bImporting = true;
    // The list is read again after the undo above, so the later comparison covers just the two
    // calls made with g_bImporting set.
    const std::vector<int> importing = sdktest::UndoSteps(doc.s.d.doc);
    ASSERT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, d, styles.line, styles.fill), 0);
    void* group = nullptr;
    ASSERT_EQ(doc.shapes->CreateGroup(group, doc.frame), 0);
    g_bImporting = false;
    EXPECT_NE(doc.frame->GetFirstChild(), nullptr);
    EXPECT_EQ(sdktest::UndoSteps(doc.s.d.doc), importing);
    doc.shapes->DestroyShapeDescription(d);
}

TEST(ShapeModule, PathsAndEdgePathsMakeShapes)
{
    SdkDocument doc;
    Styles styles(doc.shapes);
    ZNXShapeModule::ZNXShapePath* path = doc.shapes->InitShapePath();
    path->MoveTo(ZNXPoint{0, 0});
    path->LineTo(ZNXPoint{1000, 0});
    path->LineTo(ZNXPoint{1000, 1000});
    // Two lines are drawn and Close adds the third side back to (0, 0), hence at least three
    // edges.
    path->Close();
    void* out = nullptr;
    ASSERT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, path, styles.line, styles.fill),
              0);
    auto* triangle = static_cast<CPicShape*>(out);
    EXPECT_GE(triangle->shape.nEdges, 3);
    EXPECT_EQ(triangle->GetParent(), doc.frame);
    doc.shapes->DestroyShapePath(path);

    // Open edges of one fill on both sides stay only with a stroke.
    styles.line->SetThickness(20);
    styles.line->SetColor(ZNXColor{0, 0, 0, 255});
    ZNXShapeModule::ZNXShapeEdgePath* edges = doc.shapes->InitShapeEdgePath();
    // The line style is required even where both fills are given, and null is reported as 9. The
    // next call passes a fill the module did not make and gets 5. Neither may leave an edge
    // behind.
    EXPECT_EQ(edges->AddCurve(ZNXPoint{0, 0}, ZNXPoint{100, 0}, ZNXPoint{}, true, nullptr, styles.fill, styles.fill),
              9);
    EXPECT_EQ(edges->AddCurve(ZNXPoint{0, 0}, ZNXPoint{100, 0}, ZNXPoint{}, true, styles.line, styles.fill,
                              reinterpret_cast<ZNXShapeModule::ZNXFillStyle*>(Stranger())),
              5);
    EXPECT_EQ(edges->AddCurve(ZNXPoint{0, 0}, ZNXPoint{100, 0}, ZNXPoint{}, true, styles.line, styles.fill,
                              styles.fill),
              0);
    // It starts at (100, 0), where the edge before it ended, and both control points are the
    // midpoint (150, 50), so this cubic is a straight diagonal.
    const ZNXPoint cubic[4] = {{100, 0}, {150, 50}, {150, 50}, {200, 100}};
    EXPECT_EQ(edges->AddCubic(cubic, styles.line, styles.fill, styles.fill), 0);
    // The edges carry their own styles, so this overload takes none. Success empties the edge
    // path, which is why the next call has nothing to build from and returns 9.
    ASSERT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, edges), 0);
    EXPECT_GE(static_cast<CPicShape*>(out)->shape.nEdges, 2);
    EXPECT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, edges), 9)
        << "the shape went to the document";
    EXPECT_EQ(edges->AddCubic(cubic, styles.line, styles.fill, styles.fill), 0) << "a new shape begins";
    // Coordinates no shape can hold make no edge, and a path with such a
    // segment no shape.
    const ZNXPoint far[4] = {{0, 0}, {1, 1}, {2, 2}, {0x7FFFFFFF, 0}};
    EXPECT_EQ(edges->AddCubic(far, styles.line, styles.fill, styles.fill), 6);
    EXPECT_EQ(edges->AddCurve(ZNXPoint{0, 0}, ZNXPoint{-0x40000000L, 0}, ZNXPoint{}, true, styles.line, styles.fill,
                              styles.fill),
              6);
    doc.shapes->DestroyShapeEdgePath(edges);
    ZNXShapeModule::ZNXShapePath* farPath = doc.shapes->InitShapePath();
    farPath->MoveTo(ZNXPoint{0, 0});
    farPath->LineTo(ZNXPoint{100, 0});
    farPath->LineTo(ZNXPoint{0x7FFFFFFF, 0});
    // The last child is remembered so that the refusal can be shown to add nothing. The first
    // segment of the path is valid, so the whole path has to be refused and not merely the segment
    // that is out of range.
    const CPicObj* last = doc.frame->GetLastChild();
    EXPECT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, farPath, styles.line,
                                      styles.fill),
              6);
    EXPECT_EQ(doc.frame->GetLastChild(), last) << "nothing added";
    doc.shapes->DestroyShapePath(farPath);
    ZNXShapeModule::ZNXShapePath* back = doc.shapes->InitShapePath();
    back->MoveTo(ZNXPoint{0, 0});
    back->LineTo(ZNXPoint{100, 0});
    // The line doubles back past its own start to x = -1. A small negative coordinate and
    // overlapping segments are both valid input and must not be taken for the out-of-range case
    // above.
    back->LineTo(ZNXPoint{-1, 0});
    EXPECT_EQ(doc.shapes->CreateShape(out, doc.frame, ZNXShapeModule::kZNXAfterLast, back, styles.line, styles.fill),
              0);
    doc.shapes->DestroyShapePath(back);
}

// The shape's cubic curves, each as its four points (twips).
std::vector<std::vector<long>> CubicsOf(const CPicShape* shape)
{
    std::vector<std::vector<long>> all;
    // A shape without a curve list gives an empty result. A segment that cannot be fetched still
    // adds an empty entry, so the number of entries matches the number of curves.
    const CBezierCurveList* list = shape->shape.bezierList;
    for (long i = 0; list && i < list->GetNumCurves(); ++i) {
        const CBezierCurveDef* def = list->GetCurveSegment(i);
        std::vector<long> points;
        for (long k = 0; def && k < def->bcpCount; ++k)
            points.insert(points.end(), {def->bcps[k].pt.x, def->bcps[k].pt.y});
        all.push_back(points);
    }
    return all;
}

const ZNXPoint kArch[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
// The same four points as kArch, flattened to the form CubicsOf returns. The two have to be
// changed together.
const std::vector<long> kArchPoints{0, 0, 0, 1000, 1000, 1000, 1000, 0};

// The three ways a plug-in builds from a cubic: a path, an edge path and a
// contour; each shape keeps the cubic itself, not only its quadratic edges.
std::vector<CPicShape*> ShapesFromTheArch(ZNXShapeModule* shapes, void* frame)
{
    // The styles live until the function returns, which is long enough for the three
    // constructions, and the finished shapes do not need them afterwards.
    Styles styles(shapes);
    // The edge path below has the same fill on both sides, and such an edge stays only when it has
    // a stroke.
    styles.line->SetThickness(20);
    styles.line->SetColor(ZNXColor{0, 0, 0, 255});
    // The shapes are added in the order path, edge path, contour, and callers match them by index.
    // A construction that fails is skipped, so the size must be checked to be 3 before the index
    // means anything.
    std::vector<CPicShape*> made;
    void* out = nullptr;
    ZNXShapeModule::ZNXShapePath* path = shapes->InitShapePath();
    path->MoveTo(kArch[0]);
    // The cubic includes its own start point, which is the one MoveTo has just set, so the figure
    // has no gap.
    path->PathAddCubic(kArch);
    if (shapes->CreateShape(out, frame, ZNXShapeModule::kZNXAfterLast, path, styles.line, styles.fill) == 0)
        made.push_back(static_cast<CPicShape*>(out));
    ZNXShapeModule::ZNXShapeEdgePath* edges = shapes->InitShapeEdgePath();
    if (edges->AddCubic(kArch, styles.line, styles.fill, styles.fill) == 0 &&
        shapes->CreateShape(out, frame, ZNXShapeModule::kZNXAfterLast, edges) == 0)
        made.push_back(static_cast<CPicShape*>(out));
    shapes->DestroyShapeEdgePath(edges);
    // The path is closed only now, after the first shape was made from it. That shape therefore
    // has one cubic, while the contour gets the arch and a closing line.
    path->Close();
    void* contour = nullptr;
    // The order of the conditions is the order the calls need, and a failure stops the chain.
    // After the last one contour holds the shape and no longer the unfinished contour, so the cast
    // is valid.
    if (shapes->BeginCreateContourShape(contour, frame, ZNXShapeModule::kZNXAfterLast) == 0 &&
        shapes->AddPathToContourShape(contour, path, styles.line) == 0 &&
        shapes->EndCreateContourShape(contour, styles.fill, true) == 0)
        made.push_back(static_cast<CPicShape*>(contour));
    shapes->DestroyShapePath(path);
    return made;
}

TEST(ShapeModule, ACubicFromAPlugInStaysACubicOfItsShape)
{
    SdkDocument doc;
    const std::vector<CPicShape*> made = ShapesFromTheArch(doc.shapes, doc.frame);
    ASSERT_EQ(made.size(), 3u);
    // The closing line runs from (1000, 0) to (0, 0) and is stored as a cubic with both control
    // points at the middle, (500, 0).
    const std::vector<long> closing{1000, 0, 500, 0, 500, 0, 0, 0};
    const std::vector<std::vector<std::vector<long>>> expected{
        {kArchPoints}, {kArchPoints}, {kArchPoints, closing}};
    const char* names[] = {"path", "edge path", "contour"};
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(CubicsOf(made[i]), expected[i]) << names[i];
        EXPECT_GE(made[i]->shape.nEdges, 2) << names[i] << ": the edges stand for the cubic";
        // The curves match the shape's edges: an edit that rebuilds the
        // list from them keeps them as they are.
        ShapeBezierInvalidate(&made[i]->shape, 0);
        ShapeBezierRevalidate(&made[i]->shape, 2);
        EXPECT_EQ(CubicsOf(made[i]), expected[i]) << names[i] << " after the list is rebuilt from the edges";
    }
    // The arch reaches y = 3000 * 0.5 * 0.5 = 750 at its middle, so (500, 400) lies between the
    // curve and the closing line.
    EXPECT_NE(FillAt(made[2], 500, 400), 0) << "the contour is still filled";
}

// Saved into a document and opened again, the shapes still hold their
// cubics.
TEST(ShapeModule, CubicsOfImportedShapesOutliveSavingAndReopening)
{
    ObjectStoreClassInit();
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder. An old
    // folder is removed first because the recursive copy does not overwrite and would fail on
    // files already there.
    const fs::path folder = fs::temp_directory_path() / ("kesto_sdk_cubics_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder, fs::copy_options::recursive);
    const std::string file = (folder / "Welcome.xks").string();
    // Goes from the first page to its first layer and that layer's first child. The result is null
    // when there is no layer or the child is not a frame, so callers assert on it.
    auto firstFrame = [](CSketchDoc& d) -> CPicFrame* {
        CPicObj* layer = d.GetFirstPage()->GetContent()->GetFirstChild();
        return layer ? dynamic_cast<CPicFrame*>(layer->GetFirstChild()) : nullptr;
    };
    // Counts only curves equal to the arch. The example document may have shapes of its own, and
    // the contour has a closing cubic too, so three shapes should give exactly three matches.
    auto cubics = [](CPicFrame* frame) {
        std::vector<std::vector<long>> all;
        for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
            if (auto* shape = dynamic_cast<CPicShape*>(obj))
                for (const std::vector<long>& c : CubicsOf(shape))
                    if (c == kArchPoints)
                        all.push_back(c);
        return all;
    };
    {
        // The inner scope ends the first document before the file is opened again, so what is
        // checked later was read from disk. SdkDocument is here for its modules; the shapes go
        // into the opened document.
        SdkDocument sdk;
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file).GetString()));
        CPicFrame* frame = firstFrame(doc);
        ASSERT_NE(frame, nullptr);
        ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
        // The context still points at the fixture's scene, and a frame from any other document
        // would be refused as a parent. Both page pointers are moved to the opened document, and
        // the view is cleared because it shows the fixture's scene.
        context->SetView(nullptr);
        context->SetDocPage(doc.GetFirstPage());
        context->SetFinalDocPage(doc.GetFirstPage());
        // With the flag set the calls record no undo steps, as in a real import. It is cleared
        // again before saving.
        g_bImporting = true;
        ASSERT_EQ(ShapesFromTheArch(sdk.shapes, frame).size(), 3u);
        g_bImporting = false;
        // Checking before the save separates the two possible failures: if this passes and the
        // last check does not, the cubics were lost in writing or reading.
        ASSERT_EQ(cubics(frame).size(), 3u);
        ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(file).GetString()));
        doc.FreeTransactions(0);
    }
    CSketchDoc again(0);
    ASSERT_TRUE(again.OnOpenDocument(CString::FromUtf8(file).GetString()));
    CPicFrame* frame = firstFrame(again);
    ASSERT_NE(frame, nullptr);
    // One arch for each of the path, edge path and contour shapes must come back with its
    // coordinates unchanged, since the lambda compares them exactly.
    EXPECT_EQ(cubics(frame).size(), 3u);
    again.FreeTransactions(0);
    fs::remove_all(folder);
}

} // namespace
