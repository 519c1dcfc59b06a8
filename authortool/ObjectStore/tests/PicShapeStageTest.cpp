// The shape object on the stage: bounds, drawing through a recording
// context, movie export, hit tests, lassos, snapping, closing an edit and
// the calls the live stage receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSoundCreator.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestDocument.h"

namespace pic_shape_stage_tests {

using mergetest::LineTw;
using mergetest::MergeCurve;

// Starts from the empty line so that fields not set here hold its defaults. The default cap 1 and
// join 1 are the round ones; the tests below pass cap 2 for square and join 0 for mitered.
SHAPE_LINE Stroke(int16_t width, uint32_t argb, uint8_t cap = 1, uint8_t join = 1)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = width;
    l.capType = cap;
    l.joinType = join;
    l.fill.color.all = argb;
    return l;
}

// Adds a stroke and closes the shape's edit.
void AddStroke(CPicShape& object, const CURVE& c, const SHAPE_LINE& line)
{
    // The shape stores the stroke once in its line table and the edge refers to it by index, which
    // is why the line is looked up first. A failed ASSERT leaves only this helper; the calling
    // test runs on.
    ASSERT_EQ(0, MergeCurve(&object.shape, c, ShapeFindLine(&object.shape, &line)));
    SRECT changed;
    // The merge leaves the shape's edit open. This call closes it, and the changed area it hands
    // back is of no use here.
    ShapeCalcUpdate(&object.shape, &changed);
}

// Builds the outline from four edges that run end to end round the rectangle, with the fill on the
// same side of each and nothing on the other. Turning a single edge round would put its fill
// outside, so keep the order of the corners when changing this.
void AddFilledSquare(CPicShape& object, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, const SHAPE_FILL& fill)
{
    // One lookup serves the four edges, so they share a fill index and enclose a single area.
    const uint16_t f = ShapeFindFill(&object.shape, &fill);
    ASSERT_EQ(0, MergeCurve(&object.shape, LineTw(x0, y0, x1, y0), 0, 0, f));
    ASSERT_EQ(0, MergeCurve(&object.shape, LineTw(x1, y0, x1, y1), 0, 0, f));
    ASSERT_EQ(0, MergeCurve(&object.shape, LineTw(x1, y1, x0, y1), 0, 0, f));
    ASSERT_EQ(0, MergeCurve(&object.shape, LineTw(x0, y1, x0, y0), 0, 0, f));
    // Simplify while the edit is still open, and close it afterwards, so that the closing sees the
    // final edges.
    ShapeSimplify(&object.shape);
    SRECT changed;
    ShapeCalcUpdate(&object.shape, &changed);
}

// MATRIX is a plain local with nothing set, so the identity has to be written before the two
// offsets; otherwise scale and skew would be garbage.
MATRIX Translation(SCOORD tx, SCOORD ty)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

// Takes both x values first and then both y values, unlike AddFilledSquare, which takes two
// corners. Rect(95, 1105, 45, 55) is 1010 wide and 10 high.
SRECT Rect(SCOORD xmin, SCOORD xmax, SCOORD ymin, SCOORD ymax)
{
    return SRECT{xmin, xmax, ymin, ymax};
}

// Uses EXPECT for the four sides, so one failure still reports the others. Calls in a loop rely on
// SCOPED_TRACE to tell which row failed.
void ExpectRect(const SRECT& r, const SRECT& expected)
{
    EXPECT_EQ(r.xmin, expected.xmin);
    EXPECT_EQ(r.xmax, expected.xmax);
    EXPECT_EQ(r.ymin, expected.ymin);
    EXPECT_EQ(r.ymax, expected.ymax);
}

// Records what a shape object draws.
class RecordingDraw : public CDraw
{
public:
    // A snapshot taken during the draw call. Draw puts flags, line markers and matrix back before
    // it returns, so they must be copied here; the shape itself is kept only as a pointer.
    struct ShapeCall {
        SHAPE* shape;
        uint16_t flags;
        uint8_t firstLineFlags;
        MATRIX geom;
    };
    void DrawShape(SHAPE* shape, bool) override
    {
        // A shape without lines has no first line to read, so 0 is stored for it.
        shapes.push_back({shape, drawFlags, shape->nLines ? shape->lines[0].lineFlags : uint8_t{0}, geomMatrix});
    }
    // Layers and groups go into one string, so a test can compare their nesting as well as their
    // number.
    bool BeginBlendLayer(uint8_t mode) override
    {
        log += "layer ";
        return true;
    }
    void EndBlendLayer() override { log += "endlayer "; }
    void DoGroup(bool begin) override { log += begin ? "group " : "endgroup "; }
    void DrawHandle(SPOINT* point, int style, SRGB*) override { handles.push_back(*point); }
    void DrawHighlightRect(const SRECT* rect, bool, int) override { highlights.push_back(*rect); }
    std::vector<ShapeCall> shapes;
    std::vector<SPOINT> handles;
    std::vector<SRECT> highlights;
    std::string log;
};

// Stands in for the movie writer. Only DrawObject and ShowWarningsIfNeeded keep a record; the rest
// satisfies the interface and does nothing.
class RecordingBuilder : public IMovieBuilder
{
public:
    int FrameNum() const override { return 0; }
    int CreateNewLayerID(CPicLayer*) override { return 0; }
    void RestoreLayerID(int) override {}
    void DefineClip() override {}
    void BeginClip() override {}
    void EndClip() override {}
    void DrawObject(CKestoObject* object, int ratio, const CString* name) override { drawn.push_back(object); }
    void ShowWarningsIfNeeded(CPicShape* shape) override { warned.push_back(shape); }
    std::vector<CKestoObject*> drawn;
    std::vector<CPicShape*> warned;
};

// A node that is no shape object.
class Other : public CPicObj
{
public:
    // Being neither a shape nor a shape's subclass, it is what nonShapeChildCount is meant to
    // count.
    Other() : CPicObj(false) {}
};

// ---------------------------------------------------------------------------
// Bounds

TEST(PicShapeStageTest, CurrentBoundsWithAndWithoutStrokes)
{
    // The stroke is 10 wide, so half is 5: the edge from 100 to 1100 grows to 95 and 1105 with
    // round caps. Square caps count 6 instead of 5, which gives 94 and 1106.
    struct Case {
        const char* name;
        uint8_t cap;
        SRECT stroke;
    } cases[] = {
        {"round caps: half the width", 1, Rect(95, 1105, 45, 55)},
        {"square caps: a sixth more", 2, Rect(94, 1106, 44, 56)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicShape object(false);
        object.matrix = Translation(100, 50);
        AddStroke(object, LineTw(0, 0, 1000, 0), Stroke(10, 0xff000000u, c.cap));
        CPicBounds raw;
        // Without this flag set to false the stroke would be counted in; with it the result is the
        // bare edge, moved by the matrix, with no height.
        raw.m_includeCenters = false;
        object.GetBounds(&raw, true, true);
        ExpectRect(raw.m_rect, Rect(100, 1100, 50, 50));
        CPicBounds withStrokes;
        object.GetBounds(&withStrokes, true, true);
        ExpectRect(withStrokes.m_rect, c.stroke);
        // Asking for the bounds also leaves them stored on the object and marked as valid.
        EXPECT_TRUE(object.boundsValid);
        // Own space, each edge with half its stroke.
        CPicBounds own;
        // Neither the matrix nor the cap plays a part here: both rows expect 5 on every side, the
        // square one too.
        object.GetRawBounds(&own);
        ExpectRect(own.m_rect, Rect(-5, 1005, -5, 5));
        SRECT keyline;
        // The keyline box is the edge alone, without stroke and without the object's matrix.
        object.GetKeylineBounds(&keyline);
        ExpectRect(keyline, Rect(0, 1000, 0, 0));
    }
}

TEST(PicShapeStageTest, ExactBoundsReachTwentyTwipsBeyondASolidStroke)
{
    CPicShape object(false);
    AddStroke(object, LineTw(0, 0, 1000, 0), Stroke(10, 0xff000000u));
    CPicBounds exact;
    // Half of the 10 wide stroke is just 5, yet 20 is expected on each side, so with m_extra the
    // reach has a lower limit of 20.
    exact.m_extra = true;
    object.GetBounds(&exact, true, true);
    ExpectRect(exact.m_rect, Rect(-20, 1020, -20, 20));

    // A wider stroke counts its own half width; square caps add their
    // outer corners.
    CPicShape wide(false);
    // Half of 100 is 50, which is above the limit of 20 and so counts as it is. The square cap's
    // outer corners lie 50 beyond the end and 50 to the side, hence -50 to 1050 and -50 to 50.
    AddStroke(wide, LineTw(0, 0, 1000, 0), Stroke(100, 0xff000000u, 2));
    CPicBounds wideExact;
    wideExact.m_extra = true;
    wide.GetBounds(&wideExact, true, true);
    ExpectRect(wideExact.m_rect, Rect(-50, 1050, -50, 50));
}

TEST(PicShapeStageTest, MiterCornersAndStyledStrokesWidenTheBounds)
{
    // A sharp corner: mitered it reaches further than rounded.
    SCOORD xmax[2];
    // Pass 0 builds the corner mitered, pass 1 rounded; everything else is equal, so a difference
    // in xmax can come only from the join.
    for (int join = 0; join < 2; ++join) {
        CPicShape object(false);
        const SHAPE_LINE line = Stroke(20, 0xff000000u, 1, join == 0 ? 0 : 1);
        AddStroke(object, LineTw(0, 0, 1000, 0), line);
        // Starts where the first edge ends, at (1000, 0), and runs back beneath it at about 27
        // degrees. So sharp a corner makes the miter stand out clearly to the right.
        AddStroke(object, LineTw(1000, 0, 0, 500), line);
        ShapeSimplify(&object.shape);
        SRECT changed;
        ShapeCalcUpdate(&object.shape, &changed);
        CPicBounds b;
        object.GetBounds(&b, true, true);
        xmax[join] = b.m_rect.xmax;
    }
    EXPECT_GT(xmax[0], xmax[1]);
    // A round join reaches half the width past the corner: 1000 + 20 / 2. The mitered value is
    // only compared with it, not fixed to a number.
    EXPECT_EQ(xmax[1], 1010);

    // A ragged stroke's outline comes from the stroke renderer.
    CPicShape ragged(false);
    SHAPE_LINE line = Stroke(40, 0xff000000u);
    line.style = SHAPE_LINE::lineRagged;
    AddStroke(ragged, LineTw(0, 0, 1000, 0), line);
    CPicBounds b;
    ragged.GetBounds(&b, true, true);
    // The renderer decides the exact outline, so only a least reach is asked for: half of 40
    // beyond each end, -20 and 1020.
    EXPECT_LE(b.m_rect.xmin, -20);
    EXPECT_GE(b.m_rect.xmax, 1020);
}

TEST(PicShapeStageTest, PerspectiveBoundsGoThroughTheLiveStage)
{
    TestDocument t;
    auto* object = new CPicShape(false);
    AddStroke(*object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
    // The object finds the stage player through the document it belongs to, so it must hang in the
    // document's keyframe before its perspective bounds are asked for.
    t.keyframe->AddChild(object);
    Matrix3D m3d;
    m3d.move(0, 0, 100);
    SPOINT corners[4];
    // Without a live stage the projection is all zero.
    CPicBounds none;
    // Every corner projects to (0, 0) here, so the box shrinks to that point. The result is a
    // plain zero rectangle, not an error.
    object->GetPerspectiveBounds(&none, &m3d, corners);
    ExpectRect(none.m_rect, Rect(0, 0, 0, 0));

    RecordingStagePlayer player;
    // Points arrive in pixels and go out times 10, where 20 twips make a pixel, so a projected box
    // is half the flat one. The stroked edge spans -10 to 1010 twips, or -0.5 to 50.5 px, and
    // comes out as -5 to 505.
    player.m_projection = [](float x, float y, float) { return SPOINT{static_cast<SCOORD>(x * 10), static_cast<SCOORD>(y * 10)}; };
    t.doc.SetStagePlayer(&player);
    CPicBounds projected;
    object->GetPerspectiveBounds(&projected, &m3d, corners);
    ExpectRect(projected.m_rect, Rect(-5, 505, -5, 5));
    EXPECT_EQ(corners[3].x, 505);
    // The player was declared after the document and so is destroyed before it. Detach it first,
    // or the document would be left with a dangling pointer while it is torn down.
    t.doc.SetStagePlayer(nullptr);
}

// Parts of a plane through a perspective of 528.4 px towards (275, 200) px
// (a point at or behind the eye pushed far out, as the stage pushes it):
// moved 20 px or a pixel behind the eye, or turned so that one end
// reaches behind it, a stroked shape, a sound's square, a text's box, a
// bitmap, a video and a compiled clip add nothing to the perspective
// bounds and leave the corners empty; 100 px in front of the eye, they add
// their projected box.
TEST(PicShapeStageTest, APartReachingBehindTheEyeAddsNoPerspectiveBounds)
{
    ObjectStoreClassInit();
    TestDocument t;
    auto* shape = new CPicShape(false);
    AddStroke(*shape, LineTw(0, 0, 2000, 1000), Stroke(20, 0xff000000u));
    t.keyframe->AddChild(shape);
    auto* sound = new CPicSoundCreator;
    t.keyframe->AddChild(sound);
    auto* text = new CPicText;
    t.keyframe->AddChild(text);
    text->frameRect = SRECT{0, 4000, 0, 1000};
    // The visible box is 40 twips larger than the frame on each side, so the two can be told
    // apart.
    text->visibleBounds = SRECT{-40, 4040, -40, 1040};
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, 60, 40, nullptr);
    auto* bits = new CMediaBits;
    bits->CreateBits(&t.doc, &pixels, true);
    CPicObj* bitmap = bits->MakePicObj();
    t.keyframe->AddChild(bitmap);
    auto* video = new CPicVideoStream;
    video->SetFrameRect(SRECT{0, 3000, 0, 2000});
    t.keyframe->AddChild(video);
    auto* movie = new CSwfPage;
    movie->Create(&t.doc, true);
    movie->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* clip = movie->MakeInstance();
    ASSERT_NE(clip, nullptr);
    t.keyframe->AddChild(clip);
    RecordingStagePlayer player;
    player.m_projection = [](float x, float y, float z) {
        // 528.4 + z is the distance in front of the eye. At zero or below the division would blow
        // up or flip its sign, so such points take the far branch instead.
        if (528.4f + z > 1e-6f)
            return turnedtest::Perspective528(x, y, z);
        // Large, but still a quarter of the 32-bit range, so the difference of two such points,
        // 0x7FFFFFFE, does not overflow.
        constexpr SCOORD far = 0x3FFFFFFF;
        return SPOINT{x < 275 ? -far : far, y < 200 ? -far : far};
    };
    t.doc.SetStagePlayer(&player);
    // Element 14 is the shift in depth, in twips. Hence the factor 20 in the rows below, which are
    // thought out in pixels.
    const auto deep = [](float twips) {
        Matrix3D m;
        m.m[14] = twips;
        return m;
    };
    const struct {
        const char* what;
        CPicObj* part;
    } parts[] = {{"a shape", shape},   {"a sound", sound}, {"a text", text},
                 {"a bitmap", bitmap}, {"a video", video}, {"a compiled clip", clip}};
    for (const auto& [what, part] : parts) {
        SCOPED_TRACE(what);
        // Turned about y: its nearer end 20 px behind the eye, the other in
        // front.
        CPicBounds flat;
        // The turned row needs the part's flat extent in x, and the last row compares its size
        // with the projected box.
        part->GetBounds(&flat, true, true);
        Matrix3D turned;
        turned.preRotateAboutAxis(1, 1.2f);
        // After the turn a point's depth is x * m[2], so the smaller product belongs to the end
        // nearer the eye. Subtracting it puts that end at exactly -548.4 px, 20 behind the eye at
        // -528.4. A part 2000 wide has its other end about 93 px further away, at -455, well in
        // front.
        turned.m[14] = -548.4f * 20 - std::min(flat.m_rect.xmin * turned.m[2], flat.m_rect.xmax * turned.m[2]);
        const struct {
            const char* what;
            Matrix3D m;
            bool behind;
        } rows[] = {{"20 px behind the eye", deep(-548.4f * 20), true},
                    {"a pixel behind the eye", deep(-529.4f * 20), true},
                    {"turned, one end behind the eye", turned, true},
                    {"100 px in front of the eye", deep(-428.4f * 20), false}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            Matrix3D m = row.m;
            CPicBounds bounds;
            // Filled with 7 so that corners left alone can be told from corners set to the empty
            // value.
            SPOINT corners[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
            part->GetPerspectiveBounds(&bounds, &m, corners);
            EXPECT_EQ(RectIsEmpty(&bounds.m_rect), row.behind);
            if (row.behind) {
                // (A text gives no corners.)
                const SCOORD none = part == text ? 7 : rectEmptyValue;
                EXPECT_EQ(corners[0].x, none);
                EXPECT_EQ(corners[3].y, none);
            } else {
                // Magnified 528.4 / 100 times, not pushed out.
                EXPECT_LT(bounds.m_rect.xmax - bounds.m_rect.xmin, (flat.m_rect.xmax - flat.m_rect.xmin) * 6);
                EXPECT_LT(bounds.m_rect.ymax - bounds.m_rect.ymin, (flat.m_rect.ymax - flat.m_rect.ymin) * 6);
            }
        }
    }
    t.doc.SetStagePlayer(nullptr);
    // The media objects are deleted by hand while the document still exists, with it named as the
    // delete context. Orphan has to come before delete, otherwise the keyframe would keep pointers
    // to freed objects and free them again.
    CPicObj::sDeleteContext = &t.doc;
    for (CPicObj* media : {bitmap, static_cast<CPicObj*>(video), static_cast<CPicObj*>(clip)}) {
        media->Orphan();
        delete media;
    }
    CPicObj::sDeleteContext = nullptr;
    // Goes after the picture object that was made from it.
    delete bits;
    ForgetMediaDocument(&t.doc);
}

// ---------------------------------------------------------------------------
// Drawing and export

TEST(PicShapeStageTest, DrawingHighlightsByEditableFrameAndFloaters)
{
    // The frame is drawn as editable either through the object itself or through its parent. The
    // rows show that a floater gets highlight bits although only its parent is editable, while an
    // ordinary child in the same place gets none.
    struct Case {
        const char* name;
        bool floating;
        bool selected;
        bool isEditable;
        bool noMarks;
        uint16_t flags;   // the highlight bits the shape is drawn with
        bool marked;
    } cases[] = {
        {"the editable frame's own shape", false, false, true, false, 0x800, true},
        {"another shape", false, true, false, false, 0, true},
        {"a selected floater of the frame", true, true, false, false, 0x1800, true},
        {"an unselected floater", true, false, false, false, 0x800, true},
        {"selection marks off", false, false, true, true, 0x1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicShape frame(false);
        auto* object = new CPicShape(false);
        frame.AddChild(object);
        AddStroke(*object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
        object->SetFloater(c.floating);
        object->SetSelected(c.selected);
        RecordingDraw draw;
        // In the rows with isEditable the object is itself the frame being edited; in the others
        // it is a child of that frame.
        draw.editableFrame = c.isEditable ? static_cast<CPicObj*>(object) : &frame;
        // What an outer object set: the object changes it for itself only.
        draw.drawFlags = CDraw::kDrawFills | (c.noMarks ? CDraw::kHighlightAllStrokes : CDraw::kHighlightSelectedStrokes);
        if (c.noMarks)
            draw.drawFlags2 = CDraw::kNoSelectionMarks;
        object->Draw(&draw);
        ASSERT_EQ(draw.shapes.size(), 1u);
        EXPECT_EQ(draw.shapes[0].flags & (CDraw::kHighlightAllStrokes | CDraw::kHighlightSelectedStrokes), c.flags);
        // Reads the copy taken during the draw call. Bit 4 of the line flags is the temporary
        // marker; the shape's own line has lost it again by now.
        EXPECT_EQ((draw.shapes[0].firstLineFlags & 4) != 0, c.marked);
        // The marker and the flags are gone afterwards.
        EXPECT_EQ(object->shape.lines[0].lineFlags & 4, 0);
        EXPECT_EQ(draw.drawFlags, CDraw::kDrawFills | (c.noMarks ? CDraw::kHighlightAllStrokes
                                                                : CDraw::kHighlightSelectedStrokes));
        EXPECT_EQ(draw.log, "layer endlayer ");
    }
}

TEST(PicShapeStageTest, DrawingPlacesTheShapeAndSkipsWhatIsOutside)
{
    CPicShape object(false);
    object.matrix = Translation(500, 0);
    AddStroke(object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
    // The child has no edges at all. It still reaches DrawShape, which is why two calls are
    // counted below.
    object.AddChild(new CPicShape(false));

    RecordingDraw draw;
    draw.drawFlags2 = CDraw::kGroupOutput;
    object.Draw(&draw);
    // The object and its child; the geometry moved by the object's matrix
    // and restored afterwards.
    ASSERT_EQ(draw.shapes.size(), 2u);
    EXPECT_EQ(draw.shapes[0].geom.tx, 500);
    EXPECT_TRUE(MatrixIsIdentity(&draw.geomMatrix));
    // The group lies inside the blend layer, and the child's whole pair lies inside the parent's
    // group. The previous test, without kGroupOutput, logs the layer alone.
    EXPECT_EQ(draw.log, "layer group layer group endgroup endlayer endgroup endlayer ");

    // With bounds known and outside the area to draw, nothing but the
    // children; unless everything is drawn.
    object.CalculateCurrentBounds();
    RecordingDraw outside;
    outside.clipRect = Rect(5000, 6000, 5000, 6000);
    object.Draw(&outside);
    EXPECT_EQ(outside.shapes.size(), 1u);
    RecordingDraw everything;
    everything.clipRect = Rect(5000, 6000, 5000, 6000);
    everything.drawFlags2 = CDraw::kDrawEverything;
    object.Draw(&everything);
    EXPECT_EQ(everything.shapes.size(), 2u);

    // The object being edited in place is not drawn at all.
    RecordingDraw excluded;
    // Exclusion takes the children along: neither a shape nor a layer is recorded, whereas
    // clipping above still let the child through.
    excluded.excludedObject = &object;
    object.Draw(&excluded);
    EXPECT_TRUE(excluded.shapes.empty());
    EXPECT_EQ(excluded.log, "");
}

TEST(PicShapeStageTest, AnEmptyShapeWritesNoMovieObject)
{
    CPicShape empty(false);
    EXPECT_TRUE(empty.stageHasEmptyPath());
    RecordingBuilder builder;
    empty.DrawMovie(&builder);
    EXPECT_TRUE(builder.drawn.empty());
    // The warning check runs even though nothing is written, so the two must stay independent in
    // DrawMovie.
    ASSERT_EQ(builder.warned.size(), 1u);

    CPicShape drawn(false);
    AddStroke(drawn, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
    EXPECT_FALSE(drawn.stageHasEmptyPath());
    RecordingBuilder builder2;
    drawn.DrawMovie(&builder2);
    ASSERT_EQ(builder2.drawn.size(), 1u);
    EXPECT_EQ(builder2.drawn[0], &drawn);
}

// ---------------------------------------------------------------------------
// Hit tests, lassos, snapping

TEST(PicShapeStageTest, HitTestReportsTheColourUnderThePoint)
{
    CPicShape object(false);
    // Points are given in the parent's space, so 1000 comes off x first. (1500, 500) becomes (500,
    // 500), inside the square; (500, 500) becomes (-500, 500), far beyond the tolerance of 4.
    object.matrix = Translation(1000, 0);
    // The braces zero the fill, so its plain colour stays 0 while the gradient has colours of its
    // own. The hit then reports 0x00010101, which a caller can tell from no colour at all.
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.colorArray[0].all = 0xffff0000u;
    gradient.colorArray[1].all = 0xff0000ffu;
    MatrixIdentity(&gradient.matrix);
    AddFilledSquare(object, 0, 0, 1000, 1000, gradient);
    // Covers y from 1980 to 2020, clear of the square that ends at 1000, so a point can meet only
    // one of the two. The tested y of 2010 lies within it.
    AddStroke(object, LineTw(0, 2000, 1000, 2000), Stroke(40, 0xff336699u));

    struct Case {
        const char* name;
        SPOINT point;
        bool hit;
        uint32_t colour;
    } cases[] = {
        {"a fill whose colour is 0", SPOINT{1500, 500}, true, 0x00010101u},
        {"a stroke", SPOINT{1500, 2010}, true, 0xff336699u},
        {"nothing", SPOINT{500, 500}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicHitTest test;
        test.point = c.point;
        test.tolerance = 4;
        uint32_t colour = 0;
        bool found = false;
        test.colour = &colour;
        test.colourFound = &found;
        // Return value and found flag must agree; on a miss both are false and the colour stays 0.
        EXPECT_EQ(object.HitTest(&test), c.hit);
        EXPECT_EQ(found, c.hit);
        EXPECT_EQ(colour, c.colour);
    }
}

TEST(PicShapeStageTest, ChildrenAreHitFirst)
{
    // The group has no edges of its own, so a hit can come only from the child. With the child's
    // shift taken off, x 5500 is 500, the middle of its stroke, and x 500 is -4500, well outside.
    CPicShape group(false);
    auto* child = new CPicShape(false);
    child->matrix = Translation(5000, 0);
    AddStroke(*child, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
    group.AddChild(child);
    CPicHitTest test;
    test.point = SPOINT{5500, 0};
    test.tolerance = 4;
    EXPECT_TRUE(group.HitTest(&test));
    test.point = SPOINT{500, 0};
    EXPECT_FALSE(group.HitTest(&test));
}

TEST(PicShapeStageTest, LassoClassification)
{
    CPicShape object(false);
    AddStroke(object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
    AddStroke(object, LineTw(0, 500, 1000, 500), Stroke(20, 0xff000000u));
    // Gives a closed rectangle: the first corner is added again as the fifth point. The returned
    // pointer lives to the end of the full expression, long enough for the PathCompare call it is
    // passed to.
    auto lasso = [](SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1) {
        auto* p = new PATH;
        const SPOINT pts[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (const SPOINT& pt : pts)
            PathAddPoint(p, &pt, 0, 0, 8);
        return std::unique_ptr<PATH>(p);
    };
    // The answers are 2 for a shape wholly inside, 1 for one wholly outside, 3 for one partly
    // inside and 0 for a shape without edges.
    EXPECT_EQ(object.PathCompare(lasso(-100, -100, 1100, 600).get(), 0, false), 2);
    EXPECT_EQ(object.PathCompare(lasso(2000, -100, 3000, 600).get(), 0, false), 1);
    // Takes in the stroke at y 0 and misses the one at y 500. The next lasso cuts both strokes at
    // x 500 instead; either way the answer is 3.
    EXPECT_EQ(object.PathCompare(lasso(-100, -100, 1100, 100).get(), 0, false), 3);
    EXPECT_EQ(object.PathCompare(lasso(500, -100, 1500, 600).get(), 0, false), 3);
    CPicShape empty(false);
    EXPECT_EQ(empty.PathCompare(lasso(-100, -100, 1100, 600).get(), 0, false), 0);
}

TEST(PicShapeStageTest, SnapsToPlacedVerticesAndLeavesTheRecordsMatrix)
{
    CPicShape object(false);
    object.matrix = Translation(1000, 0);
    AddStroke(object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
    SnapRecord record;
    // In the object's own space this is (30, 40). The stroke's end at (0, 0) is 50 away, the point
    // (30, 0) on the edge just 40, so the latter wins and goes back out as (1030, 0).
    record.referencePoint = SPOINT{1030, 40};
    record.maxDistance = 200;
    object.Snap(&record);
    // The end of the stroke is near, the point of the edge below the
    // reference nearer still: pixel snapping takes the nearest.
    EXPECT_TRUE(record.found);
    EXPECT_EQ(record.snappedPoint, (SPOINT{1030, 0}));
    EXPECT_EQ(record.rank, 6);
    EXPECT_TRUE(record.horizontal);
    EXPECT_EQ(record.strokeWidth, 20);
    // Snap works its way through the object's matrix in the record and must put the record back,
    // or the next object would be measured in the wrong place.
    EXPECT_TRUE(MatrixIsIdentity(&record.matrix));
    SnapRecord far;
    // In own space this is (-1000, 0), 1000 from the nearest end and so beyond the limit of 200.
    far.referencePoint = SPOINT{0, 0};
    far.maxDistance = 200;
    object.Snap(&far);
    EXPECT_FALSE(far.found);
}

TEST(PicShapeStageTest, ClosingAnEditCollectsItsAreaAndDropsTheOutlines)
{
    TestDocument t;
    auto* object = new CPicShape(false);
    t.keyframe->AddChild(object);
    t.Begin();
    const SHAPE_LINE line = Stroke(20, 0xff000000u);
    // Merges directly instead of through AddStroke, which would close the shape's edit before
    // CalcUpdateSelf gets to do it.
    ASSERT_EQ(0, MergeCurve(&object->shape, LineTw(0, 0, 1000, 0), ShapeFindLine(&object->shape, &line)));
    ASSERT_EQ(0, MergeCurve(&object->strokeOutlineShape, LineTw(0, 0, 10, 10), 0, 1, 0));
    object->CalcUpdateSelf();
    // The edge with its stroke, grown by 100.
    const SRECT r = object->GetUpdate().GetBounds();
    // Half the stroke is 10, and 100 is added: 0 - 110 on the left and 1000 + 110 on the right.
    EXPECT_LE(r.xmin, -110);
    EXPECT_GE(r.xmax, 1110);
    EXPECT_LE(r.ymin, -110);
    EXPECT_EQ(object->strokeOutlineShape.nEdges, 0);
    EXPECT_FALSE(object->undoSaved);
    t.End();
}

// ---------------------------------------------------------------------------
// Children that are not shapes

TEST(PicShapeStageTest, NonShapeChildCountFollowsChildrenUpTheTree)
{
    CPicShape top(false);
    auto* group = new CPicShape(false);
    top.AddChild(group);
    auto* drawing = new CPicShape(false);
    group->AddChild(drawing);
    EXPECT_EQ(top.nonShapeChildCount, 0);
    auto* other = new Other;
    // The new child sits two levels below top, so a single AddChild has to raise the count of each
    // ancestor.
    drawing->AddChild(other);
    EXPECT_EQ(drawing->nonShapeChildCount, 1);
    EXPECT_EQ(group->nonShapeChildCount, 1);
    EXPECT_EQ(top.nonShapeChildCount, 1);
    group->AddChild(new Other);
    // One from its own child and one from inside drawing: the count covers the whole subtree, not
    // just direct children.
    EXPECT_EQ(group->nonShapeChildCount, 2);
    EXPECT_EQ(top.nonShapeChildCount, 2);
    // Taking the node out lowers the counts on the way up, so it must happen while the parent is
    // still known, before the delete.
    other->Orphan();
    delete other;
    EXPECT_EQ(drawing->nonShapeChildCount, 0);
    EXPECT_EQ(top.nonShapeChildCount, 1);
    // A shape subtree brings its own count along.
    drawing->Orphan();
    top.AddChild(drawing);
    EXPECT_EQ(top.nonShapeChildCount, 1);
}

// ---------------------------------------------------------------------------
// The live stage

TEST(PicShapeStageTest, LoadingADisplayObjectGivesFlagWordsAndBounds)
{
    RecordingStagePlayer player;
    // The same two bits, 0x1000000 and 0x800000, stand in the second word for a plain shape and
    // move to the first with flag 4. In outline mode 0x80000000 leaves the second word for the
    // first: 0xC6200000 becomes 0x46200000.
    struct Case {
        const char* name;
        bool edges;
        bool outline;
        uint32_t ctxFlags;
        long first;
        long second;
        bool fullBounds;
    } cases[] = {
        {"empty", false, false, 0, 0, 0, false},
        {"plain", true, false, 0, 0, 0xC6200000L + 0x1000000 + 0x800000, false},
        // The full bounds take the children in.
        {"flag 4 and full bounds", true, false, 0x104, 0x1000000 + 0x800000, 0xC6200000L, true},
        {"outline mode", true, true, 0, 0x80000000L, 0x46200000L + 0x1000000 + 0x800000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicShape object(false);
        if (c.edges)
            AddStroke(object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
        auto* child = new CPicShape(false);
        AddStroke(*child, LineTw(0, 3000, 100, 3000), Stroke(20, 0xff000000u));
        // The empty row has this child too. Its expected words, bounds and value are still empty,
        // so they speak for the object's own edges only.
        object.AddChild(child);
        DrawContext ctx;
        ctx.player = &player;
        ctx.flags = c.ctxFlags;
        StageDisplayObject* d = object.CreateDisplayObject(&ctx);
        // Set between creating and loading, because loading reads the flag to work out the words.
        if (c.outline)
            d->SetFlag(StageDisplayObject::kOutlineMode, true);
        object.LoadDisplayObject(d, &ctx);
        const RecordingStagePlayer::ShapeState shape = player.ShapeOf(d);
        EXPECT_EQ(shape.first, c.first);
        EXPECT_EQ(shape.second, c.second);
        if (!c.edges) {
            EXPECT_TRUE(RectIsEmpty(&shape.bounds));
            EXPECT_EQ(shape.value, 0);
        } else {
            // The child's stroke at y 3000 reaches 3010 with half its width. In x it ends at 110,
            // inside the parent's extent, so full bounds change only ymax.
            ExpectRect(shape.bounds, c.fullBounds ? Rect(-10, 1010, -10, 3010) : Rect(-10, 1010, -10, 10));
            EXPECT_EQ(shape.value, d->Atom());
        }
    }
}

TEST(PicShapeStageTest, HighlightFollowsSelectionToolsAndView)
{
    RecordingStagePlayer player;
    // A stage view as the player knows it.
    int viewToken = 0;
    auto* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    struct Case {
        const char* name;
        bool floating;
        bool selected;
        uint32_t displayFlags;
        bool toolsAllow;
        bool hideEdges;
        bool highlight;
        // What the dirty test computes: for floaters without the selected
        // condition.
        bool dirtyHighlight;
    } cases[] = {
        {"highlight target with a selection", false, true, StageDisplayObject::kHighlightTarget, true, false, true,
         true},
        {"not the target", false, true, 0, true, false, false, false},
        {"tools block it", false, true, StageDisplayObject::kHighlightTarget, false, false, false, false},
        {"nothing selected", false, false, StageDisplayObject::kHighlightTarget, true, false, false, false},
        {"view hides edges", false, true, StageDisplayObject::kHighlightTarget, true, true, false, false},
        {"selected floater", true, true, StageDisplayObject::kFloaterHighlight, true, false, true, true},
        {"unselected floater", true, false, StageDisplayObject::kFloaterHighlight, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicShape object(false);
        AddStroke(object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));
        object.SetFloater(c.floating);
        object.SetSelected(c.selected);
        // Selecting the object does not select its edges, so they are marked separately.
        if (c.selected)
            ShapeSelectAll(&object.shape, 1);
        // The player is shared by the rows, so tools and view are set either way each time; a
        // value left over from one row would change the next.
        player.m_toolsAllowHighlight = c.toolsAllow;
        if (c.hideEdges)
            player.m_edgeHidingViews.insert(view);
        else
            player.m_edgeHidingViews.erase(view);
        DrawContext ctx;
        ctx.player = &player;
        StageDisplayObject* d = object.CreateDisplayObject(&ctx);
        // View and flags must be in place before loading, since that is when the highlight is
        // decided.
        d->SetView(view);
        d->SetFlags(c.displayFlags);
        object.LoadDisplayObject(d, &ctx);
        EXPECT_EQ(player.ShapeOf(d).highlight, c.highlight);
        // Shown now: not dirty; the other way round: dirty.
        for (bool shown : {false, true}) {
            // Forces both states in turn. For the first row the test computes true, so hidden
            // counts as dirty and shown does not.
            d->Shape().ShowHilightSelection(shown);
            EXPECT_EQ(object.DisplayObjectDirty(d, &ctx), shown != c.dirtyHighlight);
        }
    }
}

TEST(PicShapeStageTest, StageDrawingAndUpdatingTellTheLiveStage)
{
    TestDocument t;
    RecordingStagePlayer player;
    t.doc.SetStagePlayer(&player);
    auto* object = new CPicShape(false);
    t.keyframe->AddChild(object);
    AddStroke(*object, LineTw(0, 0, 1000, 0), Stroke(20, 0xff000000u));

    DrawContext ctx;
    ctx.player = &player;
    ctx.parentKey = 7;
    // This flag is how the context asks for a highlight target. It has to be back in place after
    // drawing, as checked below.
    ctx.flags = 0x20;
    object->stageDraw(&ctx);
    ASSERT_EQ(object->StageDisplayList().size(), 1u);
    StageDisplayObject* d = object->StageDisplayList()[0];
    EXPECT_TRUE(object->HasStagePresence());
    EXPECT_EQ(player.m_children[7], std::vector<long long>{d->Atom()});
    EXPECT_EQ(ctx.flags, 0x20u);
    // The first object drawn under a context that asks for one becomes the
    // highlight target, and the highlight parent for its own drawing only.
    EXPECT_TRUE(d->Flags() & StageDisplayObject::kHighlightTarget);
    EXPECT_EQ(ctx.highlightParent, nullptr);
    // A copy, so that naming the highlight parent leaves ctx untouched. The first call names the
    // object and sets the flag; the second finds a parent already named and clears it.
    DrawContext named = ctx;
    object->SetHighlightParent(&named, d);
    EXPECT_EQ(named.highlightParent, object);
    EXPECT_TRUE(d->Flags() & StageDisplayObject::kHighlightTarget);
    object->SetHighlightParent(&named, d);
    EXPECT_FALSE(d->Flags() & StageDisplayObject::kHighlightTarget) << "a highlight parent already named";

    // Updating: the words build up over the display objects.
    player.m_strokeAllowance = true;
    EXPECT_TRUE(object->UpdateSelf(&player));
    EXPECT_EQ(player.ShapeOf(d).first, 0);
    EXPECT_EQ(player.ShapeOf(d).second, 0x46000000L + 0x80000000L);
    ExpectRect(player.ShapeOf(d).bounds, Rect(-30, 1030, -30, 30));

    // A symbol stage gets an external shape once; clearing it frees it.
    DrawContext symbol;
    symbol.player = &player;
    symbol.parentKey = 99;
    object->stageDrawSymbol(&symbol);
    // The second call finds the entry for key 99 and uses it again, so just one external shape is
    // made. A second one would replace the handle in the map and the first could not be freed.
    object->stageDrawSymbol(&symbol);
    ASSERT_EQ(object->symbolStageShapes.size(), 1u);
    const long long handle = object->symbolStageShapes.at(99);
    EXPECT_EQ(player.m_memory.m_externalShapes, std::vector<std::int64_t>{handle});
    EXPECT_EQ(player.m_log.back(),
              "SetFlagsAndBounds " + std::to_string(handle) + " 0xa00000 0x81000000 [-10,1010,-10,10]");
    // Looks the shape up by the stage's key, frees it through the player and drops the entry, so
    // the handle must not be used afterwards.
    object->ClearSymbolStage(99, &player);
    EXPECT_TRUE(object->symbolStageShapes.empty());
    EXPECT_EQ(player.m_memory.m_freedShapes, std::vector<std::int64_t>{handle});

    // Dragging transforms the primary display object; a transform drag
    // lists a floating shape and sets the sizing mode.
    MATRIX m = Translation(10, 20);
    object->DragSelf(&player, &m, 0);
    EXPECT_EQ(player.DisplayOf(d).transform.tx, 10);
    std::list<CPicShape*> dragged;
    // The object does not float yet: it is not listed, and its sizing mode stays 0 in spite of the
    // 2 passed in.
    object->SetInTransformDrag(2, dragged);
    EXPECT_TRUE(dragged.empty());
    EXPECT_EQ(player.ShapeOf(d).sizingMode, 0);
    EXPECT_FALSE(player.DisplayOf(d).selectionSprite);
    // Being a floater is what makes the same call take effect: the object is listed once and the
    // mode 4 reaches the stage.
    object->SetFloater(true);
    object->SetInTransformDrag(4, dragged);
    EXPECT_EQ(dragged.size(), 1u);
    EXPECT_EQ(player.ShapeOf(d).sizingMode, 4);

    // A live transform drag's bounds, then the whole stage forgotten.
    MATRIX moved = Translation(1000, 0);
    // A drag changes only what is displayed: the bounds move from -10 and 1010 to 990 and 2010 and
    // displayMatrix follows, while the object's own matrix stays at 0 until the drag is carried
    // out.
    object->UpdateDisplayTransform(&moved, 1);
    ExpectRect(player.ShapeOf(d).bounds, Rect(990, 2010, -10, 10));
    EXPECT_EQ(object->displayMatrix.tx, 1000);
    EXPECT_EQ(object->matrix.tx, 0);
    object->RemoveFromStage();
    EXPECT_FALSE(object->HasStagePresence());
    // Detached for the same reason as before: the player is destroyed ahead of the document.
    t.doc.SetStagePlayer(nullptr);
}

// A drawing object or a group moved, flipped, turned or scaled through its
// matrix has the live stage build it again at once, with everything inside
// it: its edges stand where the matrices put them, and the stage would
// otherwise show the old drawing until the selection changed.
TEST(PicShapeStageTest, ATransformHasTheLiveStageBuildTheDrawingAndWhatItHoldsAgain)
{
    struct Case
    {
        const char* name;
        MATRIX m;
        bool group;
        bool pre;  // PreTransform, else Transform
    };
    const Case cases[] = {
        {"a drawing flipped across", MATRIX{-fixed1, 0, 0, fixed1, 0, 0}, false, false},
        {"a drawing turned a quarter", MATRIX{0, fixed1, -fixed1, 0, 0, 0}, false, false},
        {"a drawing flipped up from within", MATRIX{fixed1, 0, 0, -fixed1, 0, 0}, false, true},
        {"a drawing moved", Translation(400, 300), false, false},
        {"a group flipped across", MATRIX{-fixed1, 0, 0, fixed1, 0, 0}, true, false},
        {"a group halved from within", MATRIX{fixed1 / 2, 0, 0, fixed1 / 2, 0, 0}, true, true},
        {"a group moved", Translation(400, 300), true, false},
    };
    SHAPE_FILL red{};
    red.style = SHAPE_FILL::fillSolid;
    red.color.all = 0xffcc2222u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument d;
        RecordingStagePlayerManager& stage = RecordStage(d.doc);
        auto* drawing = new CPicShape(false);
        // A floating drawing with edges of its own counts as no group. The shape put round it in
        // the group rows has only this child and does count as one, as the ASSERT below confirms.
        drawing->SetFloater(true);
        AddFilledSquare(*drawing, 0, 0, 2000, 1000, red);
        CPicShape* moved = drawing;
        if (c.group) {
            moved = new CPicShape(false);
            d.keyframe->AddChild(moved);
            moved->AddChild(drawing);
        } else {
            d.keyframe->AddChild(drawing);
        }
        // Placed away from the origin first, so flips, turns and scalings act on an object that
        // already has a matrix.
        MATRIX placed = Translation(1000, 2000);
        moved->SetMatrix(&placed);
        ASSERT_EQ(moved->IsGroup(), c.group);
        // An empty edit lets anything queued by the set-up go through. The lists are cleared after
        // it, so what they hold later can come only from the transform under test.
        d.Begin();
        d.End();
        stage.m_changed.clear();
        stage.m_transformed.clear();
        d.Begin();
        // The rows are const and both calls take a pointer to a matrix that is not, so a copy is
        // passed.
        MATRIX m = c.m;
        if (c.pre) {
            moved->PreTransform(&m);
        } else {
            moved->Transform(&m, false, false, false);
        }
        d.End();
        // Tells whether the stage was asked to build the object again at least once; repeated
        // entries do no harm.
        auto queued = [&](CPicObj* o) {
            return std::find(stage.m_changed.begin(), stage.m_changed.end(), o) != stage.m_changed.end();
        };
        EXPECT_TRUE(queued(moved)) << "the live stage builds it again";
        // In the rows without a group this is the same object as above; in the group rows it is
        // the child, whose own matrix was not touched.
        EXPECT_TRUE(queued(drawing)) << "and the drawing it holds";
        EXPECT_NE(std::find(stage.m_transformed.begin(), stage.m_transformed.end(), moved), stage.m_transformed.end());
    }
}

TEST(PicShapeStageTest, BuildingEdgesChoosesTheShapeAndThePart)
{
    // Bits combine: 0xA0000000 is outline plus fill, 0x80000000 with 0x20000000, and so gives
    // BuildOutlineShapeFill.
    struct Case {
        uint32_t bits;
        const char* first;
    } cases[] = {
        {0, "BuildShape"},
        {0x80000000u, "BuildOutlineShape"},
        {0x20000000u, "BuildShapeFill"},
        {0xA0000000u, "BuildOutlineShapeFill"},
        {0x10000000u, "BuildShapeStroke"},
        {0x1000000u, "BuildMaskShape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        RecordingStagePlayer player;
        CPicShape object(false);
        object.AddChild(new CPicShape(false));
        EXPECT_TRUE(object.BuildEdges(&player, c.bits, nullptr, nullptr));
        ASSERT_FALSE(player.m_log.empty());
        // The log line carries more text behind the name, so only its beginning is compared. The
        // ASSERT before it guards the index.
        EXPECT_EQ(player.m_log[0].rfind(c.first, 0), 0u) << player.m_log[0];
        // Strokes come twice unless 0x8000000 says otherwise; children only
        // with 0x800000.
        EXPECT_EQ(player.m_log.size(), c.bits == 0x10000000u ? 2u : 1u);
        RecordingStagePlayer withChildren;
        // With strokes held to one call and the children let in, each row comes to two calls: one
        // for the object and one for its empty child.
        object.BuildEdges(&withChildren, c.bits | 0x800000u | 0x8000000u, nullptr, nullptr);
        EXPECT_EQ(withChildren.m_log.size(), 2u);
    }
}

} // namespace pic_shape_stage_tests
