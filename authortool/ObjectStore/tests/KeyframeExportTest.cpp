// A keyframe span in the movie export: the keyframe exports its content, an
// in-between frame of a classic tween its key object through the frame's
// in-between record.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/EffectOwner.h"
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
    std::vector<SCOORD> drawnAt;
    std::vector<std::string> filtersSeen;
};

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

} // namespace keyframeexporttest
