// Trace Bitmap on the stage: the traced shapes land where the bitmap was
// drawn and take its stacking place as one undo step; threshold, minimum
// area and curve fit shape the result; settings outside the tables, a
// bitmap without pixels, another object or a cancelled progress change
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "SketchViewFixture.h"
#include "Utility/MasterHandlers.h"

namespace {

using namespace sketchviewtest;

// Opaque 32-bit colours with alpha in the top byte. They are written as raw pixels and compared
// unchanged with the fill colours read back from the trace, so both sides must keep the same byte
// layout.
constexpr uint32_t kTraceRed = 0xffff0000u, kTraceBlue = 0xff0000ffu;

// Pixels from a colour function of (x, y).
template <class Colour>
std::unique_ptr<SBitmap> TracePixels(int width, int height, Colour colour)
{
    // The colour function is called once per pixel, row by row from the top of the buffer, and its
    // result is stored as a whole 32-bit value.
    auto pixels = std::make_unique<SBitmap>();
    pixels->Create(SBitmapCore::format32, width, height, nullptr);
    // Rows are found through rowBytes rather than width * 4, because a bitmap row may be padded.
    // The row offset is computed as size_t so that it can't overflow an int.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(pixels->bits + size_t(y) * pixels->rowBytes)[x] = colour(x, y);
    return pixels;
}

// A frame holding a drawing object, a bitmap object and another drawing
// object, in that order, the bitmap selected.
struct TraceScene {
    // Declaration order matters: layer and frame are initialised from d, and the view, declared
    // last, is destroyed first, while the document it shows still exists.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* below = new CPicShape(false);
    CPicShape* above = new CPicShape(false);
    CPicBitmap* bitmap = nullptr;
    TestSketchView view;

    explicit TraceScene(const std::unique_ptr<SBitmap>& pixels, const MATRIX& placement = TraceAt(0, 0))
    {
        // The setup must leave no undo step of its own, because the tests expect exactly one after
        // a trace and none after a refusal.
        layer->SetCurrent();
        auto* item = new CMediaBits;
        item->CreateBits(&d.doc, pixels.get(), true);
        bitmap = static_cast<CPicBitmap*>(item->MakePicObj());
        below->SetObjectBits(CPicShape::kDrawingObject);
        above->SetObjectBits(CPicShape::kDrawingObject);
        frame->AddChild(below, CPicObj::kLast);
        frame->AddChild(bitmap, CPicObj::kLast);
        frame->AddChild(above, CPicObj::kLast);
        // Placement and selection are set before the view gets the page, so the view starts from
        // the finished scene.
        bitmap->matrix = placement;
        bitmap->Select(true, true);
        view.SetPage(&d.scene);
    }
    static MATRIX TraceAt(SCOORD x, SCOORD y)
    {
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = x;
        m.ty = y;
        return m;
    }
    std::vector<CPicObj*> Children() const
    {
        std::vector<CPicObj*> out;
        for (CPicObj* c = frame->GetFirstChild(); c; c = c->GetNext())
            out.push_back(c);
        return out;
    }
    // Gives the middle child, but only when the frame holds exactly three objects and that child
    // is a shape. A trace that added a stray object or lost a neighbour therefore yields null and
    // fails the caller's assertion.
    CPicShape* Traced() const
    {
        const auto children = Children();
        return children.size() == 3 ? dynamic_cast<CPicShape*>(children[1]) : nullptr;
    }
    bool HasUndo()
    {
        CString text;
        return view.CanEditUndo(text);
    }
};

// The fill colour of a shape at a twip point (0 where none).
uint32_t TraceFillAt(SHAPE* shape, SPOINT twips)
{
    // Shape geometry is stored in finer units than twips, so the point is shifted up before the
    // lookup.
    const SPOINT units{twips.x << shapeUnitShift, twips.y << shapeUnitShift};
    SHAPE_CONTOUR* c = ShapeFindContour(shape, &units);
    // Fill index 0 means no fill, and a point may also lie in no contour at all. Both give 0,
    // which can't be mistaken for a trace colour because those have a nonzero alpha byte.
    if (!c || !(c->fill & styleIndexMask))
        return 0;
    SHAPE_FILL fill{};
    ShapeGetFill(shape, c->fill & styleIndexMask, &fill);
    return fill.color.all;
}

struct TraceEdgeCount {
    int straight = 0, curved = 0;
};

// Counts the edges by kind and, when bounds is given, also collects their extent. The extent is in
// shape units, so callers shift it down before comparing it with twips.
TraceEdgeCount TraceEdges(SHAPE* shape, SRECT* bounds = nullptr)
{
    TraceEdgeCount n;
    if (bounds)
        RectSetEmpty(bounds);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        (e->curve.isLine ? n.straight : n.curved) += 1;
        if (bounds)
            ShapeEdgeAddBounds(shape, e, bounds);
    }
    return n;
}

// Left half red, right half blue: 8 by 4 pixels.
std::unique_ptr<SBitmap> TraceTwoColours()
{
    // Columns 0 to 3 are red and 4 to 7 blue, so the colour border falls exactly at half the
    // width.
    return TracePixels(8, 4, [](int x, int) { return x < 4 ? kTraceRed : kTraceBlue; });
}

TEST(SketchViewTraceBitmap, TheTraceTakesTheBitmapsPlaceAndIsOneStep)
{
    MATRIX turned;
    MatrixIdentity(&turned);
    // The factors are 16.16 fixed point, so 3 << 16 is a scale of 3. The translation is assigned
    // after scaling and rotating, which leaves it at exactly 2000, -700.
    MatrixScale(&turned, 3 << 16, 2 << 16);
    MatrixRotate(&turned, 30 << 16);
    turned.tx = 2000;
    turned.ty = -700;
    struct Case {
        const char* name;
        MATRIX placement;
    };
    const Case cases[] = {{"moved", TraceScene::TraceAt(1500, 900)}, {"scaled and rotated", turned}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceScene s(TraceTwoColours(), c.placement);
        // Bounds and frame are read before the trace, which takes the bitmap out of the frame.
        SRECT placed;
        s.bitmap->GetPlacedBounds(&placed);
        // Where the centres of the red and blue halves are drawn.
        const SRECT frame = s.bitmap->GetBits()->bitmap.frame;
        const SCOORD w = frame.xmax - frame.xmin, h = frame.ymax - frame.ymin;
        // A quarter and three quarters of the width are the middles of the two halves: in 8
        // columns, the points at 2 and 6, well away from the border at 4. The same matrix that
        // places the bitmap then carries them onto the stage.
        SPOINT redAt{frame.xmin + w / 4, frame.ymin + h / 2}, blueAt{frame.xmin + 3 * w / 4, frame.ymin + h / 2};
        MatrixTransformPoint(&c.placement, &redAt, &redAt);
        MatrixTransformPoint(&c.placement, &blueAt, &blueAt);

        ASSERT_TRUE(s.view.Tracebitmap(s.bitmap, 10, 0, 1, 1, false, false));
        CPicShape* traced = s.Traced();
        ASSERT_NE(traced, nullptr);
        EXPECT_EQ(s.Children().front(), s.below);
        EXPECT_EQ(s.Children().back(), s.above);
        EXPECT_TRUE(traced->IsFloater());
        EXPECT_TRUE(traced->IsSelected());
        EXPECT_EQ(TraceFillAt(&traced->shape, redAt), kTraceRed);
        EXPECT_EQ(TraceFillAt(&traced->shape, blueAt), kTraceBlue);
        SRECT units;
        TraceEdges(&traced->shape, &units);
        // Shifting down drops the fraction and the rotated corners are rounded, so one twip of
        // difference is allowed.
        EXPECT_NEAR(units.xmin >> shapeUnitShift, placed.xmin, 1);
        EXPECT_NEAR(units.xmax >> shapeUnitShift, placed.xmax, 1);
        EXPECT_NEAR(units.ymin >> shapeUnitShift, placed.ymin, 1);
        EXPECT_NEAR(units.ymax >> shapeUnitShift, placed.ymax, 1);

        CString text;
        ASSERT_TRUE(s.view.CanEditUndo(text));
        EXPECT_EQ(text.ToUtf8(), "Undo Trace Bitmap");
        // The step replays with the curve fit and corner threshold by name.
        std::vector<TransactionDescriptor> undo, redo;
        int32_t current = 0;
        s.d.doc.GetUndoDescriptors(undo, redo, current);
        ASSERT_EQ(undo.size(), 1u);
        // The script's order differs from the call's: threshold 10, minimum area 1, then curve fit
        // 0 as 'pixels' and corner setting 1 as 'normal'.
        EXPECT_EQ(undo.back().GetJavascript().ToUtf8(), "ks.getDocumentDOM().traceBitmap(10, 1, 'pixels', 'normal');");
        s.view.HandleEditUndo();
        // One undo must empty the history; a second step left by the replacement or the selection
        // would show here.
        EXPECT_FALSE(s.HasUndo());
        const auto back = s.Children();
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0], s.below);
        EXPECT_TRUE(back[1]->IsPicBitmap());
        EXPECT_EQ(back[2], s.above);
    }
}

// A red disc on blue: the threshold and minimum area decide the regions
// (fills), the curve fit how its staircase is drawn.
TEST(SketchViewTraceBitmap, ThresholdAreaAndCurveFitShapeTheResult)
{
    const auto disc = [](int x, int y) {
        const int dx = x - 12, dy = y - 12;
        // The speck is tested first. At (1, 1) it lies 11 pixels from the centre on both axes,
        // outside the disc, so blue surrounds it.
        if (x == 1 && y == 1)
            return 0xff00ff00u;  // a one-pixel speck
        // On the middle row, dx = 8 gives 64 and is red while dx = 9 gives 81 and is blue, so the
        // disc spans columns 4 to 20.
        return dx * dx + dy * dy < 81 ? kTraceRed : kTraceBlue;
    };
    struct Case {
        const char* name;
        int threshold, curveFit, minimumArea;
        int fills;
        bool curves;
    };
    // Three fills are disc, background and speck. A minimum area of 2 drops the one-pixel speck,
    // leaving two, and the fit cases use that area too.
    const Case cases[] = {
        {"pixels keep the staircase", 10, 0, 1, 3, false},
        {"an area of 2 merges the speck", 10, 0, 2, 2, false},
        {"a threshold above every distance leaves one colour", 1020, 0, 1, 1, false},
        {"very tight fits curves", 10, 1, 2, 2, true},
        {"very smooth fits curves", 10, 5, 2, 2, true},
    };
    TraceEdgeCount pixels, veryTight, verySmooth;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceScene s(TracePixels(24, 24, disc));
        ASSERT_TRUE(s.view.Tracebitmap(s.bitmap, c.threshold, c.curveFit, c.minimumArea, 1, false, false));
        CPicShape* traced = s.Traced();
        ASSERT_NE(traced, nullptr);
        EXPECT_EQ(traced->shape.nFills, c.fills);
        const TraceEdgeCount n = TraceEdges(&traced->shape);
        EXPECT_EQ(n.curved > 0, c.curves);
        // The baseline is the staircase traced with area 2, the same as both fits, so the speck's
        // edges don't distort the comparison after the loop.
        if (c.curveFit == 0 && c.minimumArea == 2)
            pixels = n;
        if (c.curveFit == 1)
            veryTight = n;
        if (c.curveFit == 5)
            verySmooth = n;
    }
    // The smoothest fit must need fewer edges in total than the staircase. Its curve count may
    // equal that of the tightest fit, hence the weaker comparison.
    EXPECT_LT(verySmooth.straight + verySmooth.curved, pixels.straight + pixels.curved);
    EXPECT_LE(verySmooth.curved, veryTight.curved);
}

class TraceCancellingIndicator : public kestoprocore::ui::ProgressIndicator
{
public:
    using ProgressIndicator::ProgressIndicator;
    // Reports a cancel at every poll, so the trace is stopped the first time it asks.
    bool CheckCancelButton() override { return true; }
};

// Writes through pointers to the test's local variables, so the factory must be removed before
// they go out of scope.
struct TraceCancellingFactory : kestoprocore::ui::ProgressIndicatorFactory {
    int* made;
    std::u16string* title;
    explicit TraceCancellingFactory(int* m, std::u16string* t) : made(m), title(t) {}
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& t,
                                                                                 unsigned options) override
    {
        ++*made;
        *title = t;
        return std::make_shared<TraceCancellingIndicator>(t, options);
    }
};

// Nothing changes and no step is left for refused settings, a bitmap
// without pixels, another object, or a cancel.
TEST(SketchViewTraceBitmap, RefusedDamagedOrCancelledTracesChangeNothing)
{
    struct Case {
        const char* name;
        int curveFit, corners;
        bool damage, otherObject, cancel;
    };
    // Curve fit is tried one step past each end of its range, 0 to 5. Each case spoils a single
    // thing and keeps the other settings valid, so a refusal can be put down to that one cause.
    const Case cases[] = {
        {"curve fit 6", 6, 1, false, false, false},     {"curve fit -1", -1, 1, false, false, false},
        {"corners 3", 3, 3, false, false, false},       {"corners -1", 3, -1, false, false, false},
        {"no pixels", 3, 1, true, false, false},        {"not a bitmap", 3, 1, false, true, false},
        {"cancelled", 3, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceScene s(TraceTwoColours());
        // Frees only the pixels; the bitmap object stays in the frame and is still passed as the
        // target.
        if (c.damage)
            s.bitmap->GetBits()->bitmap.Free();
        int made = 0;
        std::u16string title;
        if (c.cancel)
            kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<TraceCancellingFactory>(&made, &title));
        const auto before = s.Children();
        CPicObj* target = c.otherObject ? static_cast<CPicObj*>(s.below) : s.bitmap;
        EXPECT_FALSE(s.view.Tracebitmap(target, 10, c.curveFit, 1, c.corners, false, c.cancel));
        // Takes the factory out before made and title end with this pass of the loop, and before
        // the next case runs.
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
        // Compares object pointers in order, so a bitmap replaced by an equal copy would also
        // fail.
        EXPECT_EQ(s.Children(), before);
        EXPECT_FALSE(s.HasUndo());
        // A count of 1 proves that the cancelled case got as far as showing progress instead of
        // being refused earlier; the other cases must not create an indicator.
        EXPECT_EQ(made, c.cancel ? 1 : 0);
        if (c.cancel) {
            EXPECT_EQ(title, u"Tracing Bitmap");
        }
    }
    TraceScene s(TraceTwoColours());
    EXPECT_FALSE(s.view.Tracebitmap(nullptr, 10, 3, 1, 1, false, false));
    EXPECT_FALSE(s.HasUndo());
}

} // namespace
