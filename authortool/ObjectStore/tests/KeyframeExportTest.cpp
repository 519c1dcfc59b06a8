// A keyframe span in the movie export: the keyframe exports its content, an
// in-between frame of a classic tween its key object through the frame's
// in-between record.
#include <gtest/gtest.h>

#include <vector>

#include "ObjectStore/DrawContext.h"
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
    void DrawObject(CKestoObject* object, int, const CString*) override
    {
        placements.push_back({object, matrix, cxform});
    }
    void AddFrameScript(CPicFrame*) override { ++frameScripts; }

    int frame;
    MATRIX matrix;
    ColorTransform cxform;
    std::vector<Placement> placements;
    int frameScripts = 0;
};

// A key object that exports itself as one placement under its matrix,
// draws itself as a note of where its origin lands, and is hit inside its
// rectangle.
class Exported : public EffectOwner
{
public:
    void DrawMovie(IMovieBuilder* builder) override
    {
        const MATRIX saved = builder->Mat();
        builder->Concat(&m_matrix);
        builder->DrawObject(this, 0, nullptr);
        builder->SetMat(saved);
    }
    void Draw(CDraw* draw) override
    {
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

} // namespace keyframeexporttest
