// A keyframe span at its frames, in the movie export, drawing, hit testing,
// bounds, lasso comparison, snapping and update collection: the keyframe
// shows its content, an in-between frame of a classic tween its key object
// through the frame's in-between record, a shape tween its tween.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Renderer/Draw.h"

namespace keyframeexporttest {

namespace {

MATRIX Place(SCOORD tx, SCOORD ty)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

// A builder that records each placement with its transforms.
class RecordingBuilder : public IMovieBuilder
{
public:
    struct Placement {
        CKestoObject* object;
        MATRIX matrix;
        ColorTransform cxform;
        int ratio;
    };
    explicit RecordingBuilder(int f) : frame(f)
    {
        MatrixIdentity(&matrix);
        cxform.Clear();
    }
    int FrameNum() const override { return frame; }
    int CreateNewLayerID(CPicLayer*) override { return 0; }
    void RestoreLayerID(int) override {}
    void DefineClip() override {}
    void BeginClip() override {}
    void EndClip() override {}
    MATRIX Mat() const override { return matrix; }
    ColorTransform CXform() const override { return cxform; }
    void SetMat(const MATRIX& m) override { matrix = m; }
    void SetCXform(const ColorTransform& c) override { cxform = c; }
    void SetFrameNum(int f) override { frame = f; }
    void Concat(const MATRIX* m) override
    {
        MATRIX out;
        MatrixConcat(m, &matrix, &out);
        matrix = out;
    }
    void Concat(const ColorTransform* c) override { cxform = *c; }
    void DrawObject(CKestoObject* object, int ratio, const CString*) override
    {
        placements.push_back({object, matrix, cxform, ratio});
    }
    int ContextVersion() const override { return version; }
    void AddTempObj(CPicObj*, CPicObj* temporary) override { temporaries.emplace_back(temporary); }
    void AddFrameScript(CPicFrame*) override { ++frameScripts; }

    int frame;
    MATRIX matrix;
    ColorTransform cxform;
    std::vector<Placement> placements;
    int frameScripts = 0;
    int version = 10;
    std::vector<std::unique_ptr<CPicObj>> temporaries;
};

// The kinds and horizontal blurs of a filter list ("0:8 1:4 2:0"); "none"
// without a list.
std::string FilterNote(const CObList* list)
{
    if (!list)
        return "none";
    std::string out;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(list->GetNext(pos)));
        char item[32];
        const CDropShadowEffect* shadow = filter->GetCDropShadowEffectPtr();
        std::snprintf(item, sizeof item, "%s%d:%g", out.empty() ? "" : " ", static_cast<int>(filter->GetEffectID()),
                      shadow ? static_cast<double>(shadow->GetBlurX()) : -1.0);
        out += item;
    }
    return out;
}

// A key object that exports itself as one placement under its matrix,
// draws itself as a note of where its origin lands, and is hit inside its
// rectangle. It notes the filters it carries whenever it draws or exports.
class Exported : public EffectOwner
{
public:
    void DrawMovie(IMovieBuilder* builder) override
    {
        filtersSeen.push_back(FilterNote(GetFilters()));
        const MATRIX saved = builder->Mat();
        builder->Concat(&m_matrix);
        builder->DrawObject(this, 0, nullptr);
        builder->SetMat(saved);
    }
    void Draw(CDraw* draw) override
    {
        filtersSeen.push_back(FilterNote(GetFilters()));
        MATRIX m;
        MatrixConcat(&m_matrix, &draw->viewMatrix, &m);
        drawnAt.push_back(m.tx);
    }
    bool HitTest(CPicHitTest* probe) override
    {
        MATRIX inverse;
        MatrixInvert(&m_matrix, &inverse);
        SPOINT p;
        MatrixTransformPoint(&inverse, &probe->point, &p);
        return p.x >= m_rect.xmin && p.x <= m_rect.xmax && p.y >= m_rect.ymin && p.y <= m_rect.ymax;
    }
    // Snaps to the corners and sides of its rectangle as the record's
    // matrix places it.
    void Snap(SnapRecord* record) override
    {
        MATRIX placed;
        MatrixConcat(&m_matrix, &record->matrix, &placed);
        SRECT r;
        MatrixTransformRect(&placed, &m_rect, &r);
        MATRIX saved;
        record->Save(&saved);
        MatrixIdentity(&record->matrix);
        record->SnapToRect(&r);
        record->Restore(&saved);
    }
    // Inside (2) when the lasso holds its origin, else outside (1).
    int PathCompare(PATH* path, int, bool) override
    {
        const SPOINT origin{m_matrix.tx, m_matrix.ty};
        return PathPointIn(path, &origin) ? 2 : 1;
    }
    std::vector<SCOORD> drawnAt;
    std::vector<std::string> filtersSeen;
};

// A closed lasso around a rectangle.
struct Lasso {
    explicit Lasso(SRECT r)
    {
        PathInit(&path);
        const SPOINT pts[5] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
        for (const SPOINT& p : pts)
            PathAddPoint(&path, &p, 0, 0, 5);
    }
    ~Lasso() { PathFree(&path); }
    Lasso(const Lasso&) = delete;
    Lasso& operator=(const Lasso&) = delete;
    PATH path;
};

// Snaps a reference point at a frame within 60 twips; the point found, or
// none.
std::optional<SPOINT> SnapAt(CPicLayer* layer, int frame, SPOINT reference)
{
    SnapRecord record;
    record.frame = frame;
    record.referencePoint = reference;
    record.maxDistance = 60;
    layer->Snap(&record);
    if (!record.found)
        return std::nullopt;
    return record.snappedPoint;
}

// The bounds of a layer over timeline frames first..last.
CPicBounds BoundsOver(CPicLayer* layer, int first, int last, bool centers = true, bool raw = false)
{
    CPicBounds bounds;
    bounds.m_includeCenters = centers;
    bounds.m_windowFirst = first;
    bounds.m_windowLast = last;
    if (raw)
        layer->GetRawBounds(&bounds);
    else
        layer->GetBounds(&bounds);
    return bounds;
}

bool SameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

struct ExportTween {
    // A classic tween over `frames` frames from (0, 0) to (400, 200),
    // starting at timeline frame `first` (a static keyframe before it).
    ExportTween(int frames, int firstFrame = 0)
    {
        std::vector<int> durations;
        if (firstFrame > 0)
            durations.push_back(firstFrame);
        durations.push_back(frames);
        durations.push_back(1);
        layer = t.AddLayer(durations);
        first = layer->FindFrame(firstFrame);
        start = new Exported;
        first->AddChild(start);
        end = new Exported;
        end->m_matrix = Place(400, 200);
        layer->FindFrame(firstFrame + frames)->AddChild(end);
        first->SetKeyMode(CPicFrame::kClassicTween);
    }
    RecordingBuilder Export(int frame)
    {
        RecordingBuilder builder(frame);
        layer->DrawMovie(&builder);
        EXPECT_EQ(builder.frame, frame) << "the builder's frame is given back";
        EXPECT_EQ(builder.matrix.tx, 0);
        return builder;
    }
    TimelineDocument t;
    CPicLayer* layer;
    CPicFrame* first;
    Exported* start;
    Exported* end;
};

// A filled rectangle (twips) in the frame's own shape.
void AddBox(SHAPE* shape, SCOORD x, SCOORD y, SCOORD w, SCOORD h)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xffff0000;
    const uint16_t index = ShapeFindFill(shape, &fill);
    const SPOINT pts[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    PATH path;
    PathInit(&path);
    for (const SPOINT& p : pts)
        PathAddPoint(&path, &p, 0, 0, 6);
    ShapeAddPath(shape, &path, 0, 0, index);
    PathFree(&path);
    ShapeSimplify(shape);
}

// A shape tween over `frames` frames of a 1000-twip square into a rectangle
// 2000 twips wide; with `next` false the layer has no second keyframe.
struct ShapeTween {
    explicit ShapeTween(int frames, bool next = true)
    {
        layer = t.AddLayer(next ? std::vector<int>{frames, 1} : std::vector<int>{frames});
        first = layer->FindFrame(0);
        AddBox(&first->shape, 0, 0, 1000, 1000);
        if (next) {
            second = layer->FindFrame(frames);
            AddBox(&second->shape, 0, 0, 2000, 1000);
        }
        first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
        first->SetMorphDirty();
    }
    TimelineDocument t;
    CPicLayer* layer;
    CPicFrame* first;
    CPicFrame* second = nullptr;
};

} // namespace

TEST(KeyframeExport, ClassicTweenMovesItsKeyObjectBetweenKeyframes)
{
    for (int firstFrame : {0, 3}) {
        SCOPED_TRACE(firstFrame);
        ExportTween tween(4, firstFrame);
        const SCOORD xs[] = {0, 100, 200, 300};
        for (int f = 0; f < 4; ++f) {
            const RecordingBuilder b = tween.Export(firstFrame + f);
            ASSERT_EQ(b.placements.size(), 1u) << f;
            EXPECT_EQ(b.placements[0].object, tween.start) << "one object across the span";
            EXPECT_EQ(b.placements[0].matrix.tx, xs[f]) << f;
            EXPECT_EQ(b.placements[0].matrix.ty, xs[f] / 2) << f;
            EXPECT_EQ(b.frameScripts, 1);
        }
        const RecordingBuilder last = tween.Export(firstFrame + 4);
        ASSERT_EQ(last.placements.size(), 1u);
        EXPECT_EQ(last.placements[0].object, tween.end);
    }
}

TEST(KeyframeExport, BrokenAndStaticSpansExportTheirContent)
{
    // A tween without a next keyframe is broken: every frame shows the keyframe.
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({3});
    CPicFrame* frame = layer->FindFrame(0);
    auto* object = new Exported;
    object->m_matrix = Place(40, 0);
    frame->AddChild(object);
    frame->SetKeyMode(CPicFrame::kClassicTween);
    for (int f = 0; f < 3; ++f) {
        RecordingBuilder b(f);
        layer->DrawMovie(&b);
        ASSERT_EQ(b.placements.size(), 1u);
        EXPECT_EQ(b.placements[0].matrix.tx, 40);
    }
    EXPECT_TRUE(frame->IsTweenBroken());

    frame->SetKeyMode(CPicFrame::kStatic);
    RecordingBuilder b(2);
    layer->DrawMovie(&b);
    ASSERT_EQ(b.placements.size(), 1u);
    EXPECT_EQ(b.placements[0].matrix.tx, 40);
}

TEST(KeyframeExport, InBetweenColourStandsInForTheObjectsOwn)
{
    ExportTween tween(2);
    tween.start->SetColorEffectAlpha(100, 0);
    tween.end->SetColorEffectAlpha(50, 0);
    const RecordingBuilder b = tween.Export(1);
    ASSERT_EQ(b.placements.size(), 1u);
    EXPECT_NE(b.placements[0].cxform.flags, 0);
    EXPECT_LT(b.placements[0].cxform.aa, 256);
    EXPECT_GT(b.placements[0].cxform.aa, 128);
    EXPECT_FALSE(tween.start->GetTweenColorOverride()) << "the mark is cleared after the export";
}

TEST(KeyframeExport, InBetweenFramesDrawAndHitTestTheMovedKeyObject)
{
    ExportTween tween(4);
    // Frame 2: the object's origin halfway, at (200, 100); its rectangle
    // reaches 200 twips left and right of it.
    CDraw draw;
    draw.SetFrame(2);
    tween.layer->Draw(&draw);
    EXPECT_EQ(tween.start->drawnAt, std::vector<SCOORD>{200});
    EXPECT_TRUE(tween.end->drawnAt.empty());
    draw.SetFrame(0);
    tween.layer->Draw(&draw);
    EXPECT_EQ(tween.start->drawnAt, (std::vector<SCOORD>{200, 0}));

    struct Case {
        int frame;
        SCOORD x;
        bool hit;
    };
    const Case cases[] = {{0, 0, true}, {0, 350, false}, {2, 350, true}, {2, -150, false}, {4, 500, true}};
    for (const Case& c : cases) {
        CPicHitTest probe;
        probe.frame = c.frame;
        probe.point = SPOINT{c.x, c.frame == 4 ? 200 : c.frame * 50};
        EXPECT_EQ(tween.layer->HitTest(&probe), c.hit) << c.frame << " " << c.x;
    }
}

TEST(KeyframeExport, AShapeTweenIsOneTweenObjectFromVersion3AndAShapePerFrameBelow)
{
    ShapeTween tween(4);
    // Version 3 and later: the tween itself at every frame of the span, its
    // ratio growing; the next keyframe shows its content.
    std::vector<int> ratios;
    for (int f = 0; f < 4; ++f) {
        RecordingBuilder b(f);
        b.version = 3;
        tween.layer->DrawMovie(&b);
        ASSERT_EQ(b.placements.size(), 1u) << f;
        EXPECT_EQ(b.placements[0].object, tween.first->GetMorphShape()) << f;
        ASSERT_NE(tween.first->GetMorphShape(), nullptr);
        ratios.push_back(b.placements[0].ratio);
        EXPECT_TRUE(b.temporaries.empty());
    }
    EXPECT_EQ(ratios, (std::vector<int>{0, tween.first->MorphRatio(1), tween.first->MorphRatio(2),
                                         tween.first->MorphRatio(3)}));
    EXPECT_TRUE(ratios[0] < ratios[1] && ratios[1] < ratios[2] && ratios[2] < ratios[3] && ratios[3] < 0x10000);
    RecordingBuilder next(4);
    tween.layer->DrawMovie(&next);
    ASSERT_EQ(next.placements.size(), 1u);
    EXPECT_EQ(next.placements[0].object, tween.second);

    // Version 2: the keyframe's content, then a shape of the tween per frame.
    for (int f = 0; f < 4; ++f) {
        RecordingBuilder b(f);
        b.version = 2;
        tween.layer->DrawMovie(&b);
        ASSERT_EQ(b.placements.size(), 1u) << f;
        if (f == 0) {
            EXPECT_EQ(b.placements[0].object, tween.first);
            continue;
        }
        ASSERT_EQ(b.temporaries.size(), 1u) << "the builder owns the frame's shape";
        EXPECT_EQ(b.placements[0].object, b.temporaries[0].get());
        auto* shape = static_cast<CPicShape*>(b.temporaries[0].get());
        SRECT r;
        ShapeBounds(&shape->shape, 0, nullptr, &r);
        EXPECT_EQ(r.xmax >> 8, 1000 + 250 * f) << f;
    }
}

TEST(KeyframeExport, ShapeTweensWithoutATweenShowTheirKeyframe)
{
    // One frame, and no next keyframe: every frame exports the content.
    for (bool next : {true, false}) {
        SCOPED_TRACE(next);
        ShapeTween tween(next ? 1 : 3, next);
        for (int f = 0; f < (next ? 1 : 3); ++f) {
            RecordingBuilder b(f);
            tween.layer->DrawMovie(&b);
            ASSERT_EQ(b.placements.size(), 1u);
            EXPECT_EQ(b.placements[0].object, tween.first);
        }
    }
    // Without a tween, an in-between frame is missed by a hit test.
    ShapeTween broken(3, false);
    CPicHitTest probe;
    probe.frame = 1;
    probe.point = SPOINT{500, 500};
    EXPECT_FALSE(broken.layer->HitTest(&probe));
    probe.frame = 0;
    EXPECT_TRUE(broken.layer->HitTest(&probe));
}

TEST(KeyframeExport, AShapeTweenIsHitAtItsInBetweenShape)
{
    ShapeTween tween(4);
    struct Case {
        int frame;
        SCOORD x;
        bool hit;
    };
    // Frame 2 of 4: 1500 twips wide.
    const Case cases[] = {{0, 900, true}, {0, 1200, false}, {2, 1400, true}, {2, 1600, false}, {4, 1900, true}};
    for (const Case& c : cases) {
        CPicHitTest probe;
        probe.frame = c.frame;
        probe.point = SPOINT{c.x, 500};
        EXPECT_EQ(tween.layer->HitTest(&probe), c.hit) << c.frame << " " << c.x;
    }
}

TEST(KeyframeExport, ClassicTweenBoundsAtEachFrameAreTheKeyObjectsMovedBounds)
{
    for (int firstFrame : {0, 3}) {
        SCOPED_TRACE(firstFrame);
        ExportTween tween(4, firstFrame);
        // The object's rectangle is 400 by 200 twips about its origin; the
        // origin moves by (100, 50) a frame.
        for (int f = 0; f < 4; ++f) {
            const SRECT moved{-200 + 100 * f, 200 + 100 * f, -100 + 50 * f, 100 + 50 * f};
            for (bool raw : {false, true}) {
                const CPicBounds b = BoundsOver(tween.layer, firstFrame + f, firstFrame + f, true, raw);
                EXPECT_TRUE(SameRect(b.m_rect, moved)) << f << (raw ? " raw" : "") << ": " << b.m_rect.xmin << " "
                                                       << b.m_rect.xmax << " " << b.m_rect.ymin << " " << b.m_rect.ymax;
                EXPECT_EQ(b.m_firstFrame, firstFrame + f);
                EXPECT_EQ(b.m_lastFrame, firstFrame + f);
            }
        }
        // Over the whole span: every position, the frames of the span; the
        // next keyframe adds its object at (400, 200).
        const CPicBounds span = BoundsOver(tween.layer, firstFrame, firstFrame + 3);
        EXPECT_TRUE(SameRect(span.m_rect, SRECT{-200, 500, -100, 250}));
        EXPECT_EQ(span.m_firstFrame, firstFrame);
        EXPECT_EQ(span.m_lastFrame, firstFrame + 3);
        const CPicBounds all = BoundsOver(tween.layer, -kLastFrame, kLastFrame);
        EXPECT_TRUE(SameRect(all.m_rect, SRECT{-200, 600, -100, 300}));
        EXPECT_EQ(all.m_lastFrame, firstFrame + 4);
    }
}

TEST(KeyframeExport, ShapeTweenBoundsFollowTheTweenFrameByFrame)
{
    ShapeTween tween(4);
    // Frame by frame (without transformation points): the tween's width at
    // each frame; with them, the two keyframes' area over the whole span.
    for (int f = 0; f < 4; ++f) {
        for (bool raw : {false, true}) {
            const CPicBounds b = BoundsOver(tween.layer, f, f, false, raw);
            EXPECT_EQ(b.m_rect.xmin, 0) << f;
            EXPECT_EQ(b.m_rect.xmax, 1000 + 250 * f) << f << (raw ? " raw" : "");
            EXPECT_EQ(b.m_rect.ymax, 1000) << f;
            EXPECT_EQ(b.m_firstFrame, f);
        }
        const CPicBounds both = BoundsOver(tween.layer, f, f, true);
        EXPECT_EQ(both.m_rect.xmax, 2000) << f;
        EXPECT_EQ(both.m_firstFrame, f);
        EXPECT_EQ(both.m_lastFrame, f);
    }
    // Without a next keyframe every frame measures the keyframe.
    ShapeTween broken(3, false);
    for (bool centers : {false, true})
        EXPECT_EQ(BoundsOver(broken.layer, 2, 2, centers).m_rect.xmax, 1000) << centers;
}

TEST(KeyframeExport, PoseSpansAndFramesOutsideTheWindowHaveNoBounds)
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({2, 3});
    AddBox(&layer->FindFrame(0)->shape, 0, 0, 500, 500);
    CPicFrame* later = layer->FindFrame(2);
    AddBox(&later->shape, 1000, 0, 500, 500);
    EXPECT_EQ(BoundsOver(layer, 0, 1).m_rect.xmax, 500) << "the later span lies outside the window";
    EXPECT_EQ(BoundsOver(layer, 0, 1).m_lastFrame, 1);
    EXPECT_EQ(BoundsOver(layer, 3, 3).m_rect.xmin, 1000);
    later->SetKeyMode(CPicFrame::kPose);
    EXPECT_TRUE(BoundsOver(layer, 2, 4).IsEmpty());
    EXPECT_TRUE(BoundsOver(layer, 2, 4, true, true).IsEmpty());
}

TEST(KeyframeExport, InBetweenFramesSnapAndLassoTheTweenedState)
{
    // Classic tween: at frame 2 the object's corner (200, 100) has moved to
    // (400, 200).
    ExportTween tween(4);
    const auto moved = SnapAt(tween.layer, 2, SPOINT{410, 190});
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->x, 400);
    EXPECT_EQ(moved->y, 200);
    EXPECT_FALSE(SnapAt(tween.layer, 0, SPOINT{410, 190}).has_value());
    const auto key = SnapAt(tween.layer, 0, SPOINT{210, 90});
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->x, 200);

    // A lasso around the origin's place at frame 2 holds the object there
    // and not at the keyframe.
    Lasso around(SRECT{150, 250, 50, 150});
    EXPECT_EQ(tween.layer->PathCompare(&around.path, 2, false), 2);
    EXPECT_EQ(tween.layer->PathCompare(&around.path, 0, false), 1);

    // Shape tween: the right side is at x = 1500 at frame 2, 1000 at the
    // keyframe.
    ShapeTween shapes(4);
    const auto corner = SnapAt(shapes.layer, 2, SPOINT{1520, -20});
    ASSERT_TRUE(corner.has_value());
    EXPECT_EQ(corner->x, 1500);
    EXPECT_EQ(corner->y, 0);
    EXPECT_FALSE(SnapAt(shapes.layer, 0, SPOINT{1520, -20}).has_value());
    Lasso wide(SRECT{-100, 1600, -100, 1100});
    EXPECT_EQ(shapes.layer->PathCompare(&wide.path, 2, false), 2) << "the tween lies inside at frame 2";
    EXPECT_EQ(shapes.layer->PathCompare(&wide.path, 3, false), 3) << "and crosses the lasso at frame 3";

    // A shape tween without a next keyframe snaps to its keyframe at every
    // frame.
    ShapeTween broken(3, false);
    const auto kept = SnapAt(broken.layer, 2, SPOINT{1020, -20});
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->x, 1000);
}

TEST(KeyframeExport, ASpansUpdateCoversItsOwnFramesAndNotesEmptinessChanges)
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({3, 4, 1});
    CPicFrame* frame = layer->FindFrame(3);
    CPicUpdate before;
    frame->CalcUpdate(&before);
    ASSERT_TRUE(frame->IsFrameEmpty());

    // Content arrives: the update covers timeline frames 3 to 6, and the
    // frame's emptiness changed.
    auto* object = new Exported;
    object->m_matrix = Place(1000, 0);
    frame->AddChild(object);
    CPicUpdate update;
    frame->CalcUpdate(&update);
    EXPECT_FALSE(frame->IsFrameEmpty());
    EXPECT_FALSE(update.IsRangeEmpty());
    EXPECT_EQ(update.GetFirstFrame(), 3);
    EXPECT_EQ(update.GetLastFrame(), 6);
    EXPECT_NE(update.GetFlags() & CPicLayer::kFramesChanged, 0);
    EXPECT_LE(update.GetBounds().xmin, 800);
    EXPECT_GE(update.GetBounds().xmax, 1200);

    // A change that keeps it non-empty leaves the flag alone.
    object->m_matrix = Place(2000, 0);
    object->Invalidate(CPicObj::kInvalidateSelf);
    CPicUpdate moved;
    frame->CalcUpdate(&moved);
    EXPECT_EQ(moved.GetFirstFrame(), 3);
    EXPECT_EQ(moved.GetLastFrame(), 6);
    EXPECT_EQ(moved.GetFlags() & CPicLayer::kFramesChanged, 0);
}

TEST(KeyframeExport, InBetweenFramesCarryTheBlendedFilters)
{
    // (drop shadow, blur) towards (blur, glow): the lists are matched to
    // (drop shadow, blur, neutral glow) and (neutral drop shadow, blur,
    // glow), then blended at every in-between frame.
    ExportTween tween(4);
    FilterList from = Filters({0, 1});
    ShadowAt(from.get(), 0)->SetBlurX(8);
    tween.start->SetGraphicEffectList(from.get(), -1, -1, false, 0);
    FilterList to = Filters({1, 2});
    ShadowAt(to.get(), 0)->SetBlurX(20);
    ShadowAt(to.get(), 1)->SetBlurX(10);
    tween.end->SetGraphicEffectList(to.get(), -1, -1, false, 0);

    const char* const wanted[] = {"0:8 1:4 2:0", "0:6 1:8 2:2.5", "0:4 1:12 2:5", "0:2 1:16 2:7.5"};
    tween.Export(0);   // the first export matches the lists
    for (int f = 0; f < 4; ++f) {
        tween.start->filtersSeen.clear();
        tween.start->SetEffectBitmapDirty(false);
        tween.Export(f);
        EXPECT_EQ(tween.start->filtersSeen, std::vector<std::string>{wanted[f]}) << "export, frame " << f;
        // The object's own (matched) list is back; the effect bitmap made
        // meanwhile showed other filters.
        EXPECT_EQ(FilterNote(tween.start->GetFilters()), wanted[0]);
        EXPECT_EQ(tween.start->IsEffectBitmapDirty(), f > 0) << f;
    }
    EXPECT_EQ(FilterNote(tween.end->GetFilters()), "0:0 1:20 2:10");

    tween.start->filtersSeen.clear();
    CDraw draw;
    draw.SetFrame(2);
    tween.layer->Draw(&draw);
    EXPECT_EQ(tween.start->filtersSeen, std::vector<std::string>{wanted[2]}) << "drawing";
    EXPECT_EQ(FilterNote(tween.start->GetFilters()), wanted[0]);

    // Without filters on either side the in-between frames carry none.
    ExportTween plain(2);
    plain.Export(1);
    EXPECT_EQ(plain.start->filtersSeen, std::vector<std::string>{"none"});
}

TEST(KeyframeExport, AClipExportedAsABitmapExportsItsBitmapObjectInItsFramesPlace)
{
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1}, {0});
    auto* symbolLayer = static_cast<CPicLayer*>(page->GetContent()->GetFirstChild());
    CPicFrame* body = symbolLayer->FindFrame(0);
    AddBox(&body->shape, 0, 0, 1000, 600);
    CPicSymbol* instance = t.Place(page);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 200};
    instance->SetMatrix(&placed);
    ASSERT_TRUE(instance->SetBitmapMode(2));
    CPicBitmap* bitmap = instance->GetBitmapObject();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->matrix.tx, 400);

    struct OwnerBuilder : RecordingBuilder {
        using RecordingBuilder::RecordingBuilder;
        CPicObj* GetExportAsBitmapOwnerClip() override { return owner; }
        int ContextActionScriptVersion() const override { return 3; }
        CPicObj* owner = nullptr;
    };
    // The clip's body is its bitmap, placed relative to the clip.
    OwnerBuilder b(0);
    b.owner = instance;
    symbolLayer->DrawMovie(&b);
    ASSERT_EQ(b.placements.size(), 1u);
    ASSERT_EQ(b.temporaries.size(), 1u) << "the bitmap exports as a shape filled with it";
    EXPECT_EQ(b.placements[0].object, b.temporaries[0].get());
    CPicBounds bounds;
    b.temporaries[0]->GetBounds(&bounds);
    EXPECT_EQ(bounds.m_rect.xmin, 0);
    EXPECT_EQ(bounds.m_rect.ymin, 0);
    EXPECT_EQ(bounds.m_rect.xmax, 1000);
    EXPECT_EQ(bitmap->matrix.tx, 400) << "the bitmap's own matrix is given back";
    // The exported shape goes before a mode change can free its bitmap.
    b.temporaries.clear();

    // Another clip's body, or export as a bitmap switched off: the frame's
    // content.
    for (bool exported : {true, false}) {
        instance->SetBitmapMode(exported ? 2 : 0);
        OwnerBuilder other(0);
        other.owner = exported ? nullptr : instance;
        symbolLayer->DrawMovie(&other);
        ASSERT_EQ(other.placements.size(), 1u);
        EXPECT_EQ(other.placements[0].object, body);
    }
}

TEST(KeyframeExport, AnAnimatedKeyObjectIsMeasuredAtTheFrameEachTweenFrameShows)
{
    // A looping symbol shows a box at x = 0 on its frame 0 and at x = 1000
    // on its frame 1; its instance is tweened over timeline frames 3 to 6.
    symboltest::SymbolDocument t;
    CDocumentPage* page = t.AddSymbol(1, {1, 1});
    auto* layer = new CPicLayer;
    t.content->AddChild(layer, CPicObj::kLast);
    const int durations[] = {3, 4, 1};
    for (int d : durations)
        layer->Create()->SetDuration(d);
    CPicFrame* span = layer->FindFrame(3);
    for (CPicFrame* frame : {span, layer->FindFrame(7)}) {
        auto* instance = new CPicSymbol(false);
        frame->AddChild(instance, CPicObj::kLast);
        instance->Attach(page);
    }
    span->SetKeyMode(CPicFrame::kClassicTween);
    for (int frame = 3; frame <= 6; ++frame) {
        const CPicBounds b = BoundsOver(layer, frame, frame, false);
        EXPECT_EQ(b.m_rect.xmin, (frame - 3) % 2 == 0 ? 0 : 1000) << frame;
    }
}

} // namespace keyframeexporttest
