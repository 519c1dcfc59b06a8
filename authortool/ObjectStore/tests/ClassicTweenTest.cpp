#include "ObjectStore/ClassicTween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/EffectOwner.h"
#include "ObjectStore/tests/TimelineFixture.h"

namespace {

constexpr SFIXED kDegree = 0x10000;

MATRIX Rotated(double degrees, SCOORD tx, SCOORD ty)
{
    MATRIX m;
    const double r = degrees * 3.14159265358979323846 / 180.0;
    m.a = static_cast<SFIXED>(std::lround(std::cos(r) * 65536));
    m.b = static_cast<SFIXED>(std::lround(std::sin(r) * 65536));
    m.c = -m.b;
    m.d = m.a;
    m.tx = tx;
    m.ty = ty;
    return m;
}

MATRIX At(SCOORD tx, SCOORD ty)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = tx;
    m.ty = ty;
    return m;
}

// A two-keyframe classic tween of `frames` frames whose key objects are
// placed by the two matrices (their rectangles centred on the origin).
struct Tween {
    explicit Tween(int frames, MATRIX from, MATRIX to, int32_t keyModeBits = 0)
    {
        layer = t.AddLayer({frames, 1});
        first = layer->FindFrame(0);
        start = new EffectOwner;
        start->m_matrix = from;
        first->AddChild(start);
        end = new EffectOwner;
        end->m_matrix = to;
        layer->FindFrame(frames)->AddChild(end);
        first->SetKeyMode(CPicFrame::kClassicTween | keyModeBits);
    }
    const CBetweenInfo* Record(int f)
    {
        first->CalcBetween();
        return first->GetBetweenInfo(static_cast<unsigned>(f), 0);
    }
    // The start object's placement at frame f: its matrix, then the record's.
    MATRIX Placement(int f)
    {
        MATRIX out;
        MatrixConcat(&start->m_matrix, &Record(f)->m_matrix, &out);
        return out;
    }
    TimelineDocument t;
    CPicLayer* layer;
    CPicFrame* first;
    EffectOwner* start;
    EffectOwner* end;
};

void AddGuideStroke(SHAPE* shape, SPOINT a, SPOINT b)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    const uint16_t index = ShapeFindLine(shape, &line);
    PointShift(&a, shapeUnitShift);
    PointShift(&b, shapeUnitShift);
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    e->line = index;
    ASSERT_EQ(ShapeMergeSplitEdge(shape, e), 0);
}

} // namespace

TEST(ClassicTween, SimpleEaseFractions)
{
    struct Case {
        int acceleration;
        SFIXED fractions[4];
    };
    const Case cases[] = {
        {100, {0, 4096, 16384, 36864}},
        {0, {0, 16384, 32768, 49152}},
        {-100, {0, 28672, 49152, 61440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceleration);
        // Along a straight line of 65536 twips the move is the fraction.
        Tween tween(4, At(0, 0), At(65536, 0));
        tween.first->SetAcceleration(c.acceleration);
        for (int f = 0; f < 4; ++f) {
            EXPECT_EQ(ClassicTweenSimpleEase(f, 4, ClassicTweenEaseFactor(c.acceleration)), c.fractions[f]);
            const CBetweenInfo* record = tween.Record(f);
            ASSERT_TRUE(record);
            EXPECT_EQ(record->m_matrix.tx, c.fractions[f]);
            EXPECT_EQ(record->m_matrix.ty, 0);
        }
    }
    EXPECT_EQ(ClassicTweenEaseFactor(50), 32768);
    EXPECT_EQ(ClassicTweenEaseFactor(1), 655);
    EXPECT_EQ(ClassicTweenEaseFactor(-1), -655);
}

TEST(ClassicTween, RotationDirections)
{
    struct Case {
        double from, to;
        int direction, turns;
        double turn;
    };
    const Case cases[] = {
        {170, -170, 0, 0, 20},  {-170, 170, 0, 0, -20}, {10, 350, 1, 1, 700},
        {10, 350, 2, 0, -20},   {0, 180, 0, 0, 180},    {0, -180, 0, 0, -180},
        {30, 30, 1, 2, 720},    {30, 30, 2, 0, 0},      {350, 10, 2, 3, -1420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " dir " << c.direction);
        const int64_t delta = static_cast<int64_t>((c.to - c.from) * kDegree);
        EXPECT_EQ(ClassicTweenRotationDelta(delta, c.direction, c.turns), static_cast<int64_t>(c.turn * kDegree));
    }

    // Auto from 170 to -170 degrees over 2 frames: halfway is 180, not 0.
    Tween tween(2, Rotated(170, 1000, 500), Rotated(-170, 1000, 500), CPicFrame::kRotate);
    const MATRIX half = tween.Placement(1);
    SPOINT scale, angles;
    MatrixDecompose(&half, &scale, &angles);
    EXPECT_NEAR(std::abs(angles.x / 65536.0), 180.0, 0.01);
    EXPECT_NEAR(scale.x / 65536.0, 1.0, 1e-3);
    // The centre stays in place.
    EXPECT_NEAR(half.tx, 1000, 2);
    EXPECT_NEAR(half.ty, 500, 2);

    // Without rotate and scale the end keyframe's rotation has no effect.
    Tween moveOnly(2, At(0, 0), Rotated(90, 2000, 0));
    const MATRIX moved = moveOnly.Placement(1);
    EXPECT_EQ(moved.a, fixed1);
    EXPECT_EQ(moved.b, 0);
    EXPECT_EQ(moved.tx, 1000);

    // Frame 0 is the start placement.
    Tween scaled(3, Rotated(30, 0, 0), Rotated(60, 600, 0), CPicFrame::kRotate | CPicFrame::kScale);
    const MATRIX zero = scaled.Placement(0);
    EXPECT_NEAR(zero.a, Rotated(30, 0, 0).a, 4);
    EXPECT_NEAR(zero.b, Rotated(30, 0, 0).b, 4);
    EXPECT_NEAR(zero.tx, 0, 1);
}

TEST(ClassicTween, BrokenTweensAndCanMotionTween)
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({4});
    CPicFrame* alone = layer->FindFrame(0);
    alone->AddChild(new EffectOwner);
    alone->SetKeyMode(CPicFrame::kClassicTween);
    alone->CalcBetween();
    EXPECT_TRUE(alone->IsTweenBroken());
    EXPECT_EQ(alone->GetBetweenInfo(1, 0), nullptr);
    alone->InvalidateBetween();
    EXPECT_FALSE(alone->IsTweenBroken());

    Tween noEnd(3, At(0, 0), At(10, 0));
    noEnd.end->Orphan();
    delete noEnd.end;
    noEnd.first->CalcBetween();
    EXPECT_TRUE(noEnd.first->IsTweenBroken());

    // One instance tweens; two do not; an empty keyframe does not.
    EXPECT_TRUE(alone->CanMotionTween());
    alone->AddChild(new EffectOwner);
    EXPECT_FALSE(alone->CanMotionTween());
    CPicLayer* other = t.AddLayer({1});
    EXPECT_FALSE(other->FindFrame(0)->CanMotionTween());
    // A drawing object with edges is a loose shape.
    auto* drawing = new CPicShape(false);
    drawing->SetFloater(true);
    AddGuideStroke(&drawing->shape, SPOINT{0, 0}, SPOINT{100, 0});
    other->FindFrame(0)->AddChild(drawing);
    EXPECT_FALSE(other->FindFrame(0)->CanMotionTween());
}

TEST(ClassicTween, KeyObjectIsTheLargestNonDrawingChild)
{
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({2});
    CPicFrame* frame = layer->FindFrame(0);
    EXPECT_EQ(frame->GetKeyObject(), nullptr);
    auto* small = new EffectOwner(0x7F, SRECT{0, 100, 0, 100});
    auto* same = new EffectOwner(0x7F, SRECT{0, 100, 0, 100});
    frame->AddChild(small);
    frame->AddChild(same);
    EXPECT_EQ(frame->GetKeyObject(), small);  // a tie keeps the first
    auto* large = new EffectOwner(0x7F, SRECT{0, 500, 0, 100});
    frame->AddChild(large);
    EXPECT_EQ(frame->GetKeyObject(), large);
    // A drawing object makes the object after it the starting candidate.
    large->Orphan();
    auto* drawing = new EffectOwner(0x7F, SRECT{0, 9000, 0, 9000});
    drawing->SetFloater(true);
    frame->AddChild(drawing, CPicObj::kFirst);
    EXPECT_EQ(frame->GetKeyObject(), small);
    delete large;
}

TEST(ClassicTween, GuidesCarryTheObjectWithinFourPixels)
{
    for (SCOORD offset : {SCOORD{50}, SCOORD{200}}) {
        SCOPED_TRACE(offset);
        // An L-shaped guide: (0, 0) to (2000, 0) to (2000, 2000) twips.
        Tween tween(2, At(0, offset), At(2000, 2000));
        CPicLayer* guide = tween.t.AddLayer({4});
        guide->SetGuide(true);
        tween.layer->AttachGuide(guide);
        CPicFrame* guideFrame = guide->FindFrame(0);
        AddGuideStroke(&guideFrame->shape, SPOINT{0, 0}, SPOINT{2000, 0});
        AddGuideStroke(&guideFrame->shape, SPOINT{2000, 0}, SPOINT{2000, 2000});
        tween.first->InvalidateBetween();
        SPOINT c;
        const MATRIX half = tween.Placement(1);
        tween.start->m_matrix = half;
        tween.start->GetCenter(&c);
        if (offset == 50) {
            // Halfway along the 4000-twip guide: the corner.
            EXPECT_NEAR(c.x, 2000, 2);
            EXPECT_NEAR(c.y, 0, 2);
        } else {
            // 10 pixels off: the straight line.
            EXPECT_NEAR(c.x, 1000, 2);
            EXPECT_NEAR(c.y, 1100, 2);
        }
    }
}

TEST(ClassicTween, PathsAlongAGuide)
{
    SHAPE guide;
    ShapeInit(&guide, nullptr);
    // A closed square loop of 4000 twips a side, and a dead-end spur.
    const SPOINT corners[] = {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}};
    for (int i = 0; i < 4; ++i)
        AddGuideStroke(&guide, corners[i], corners[(i + 1) % 4]);
    MotionPath path;
    path.guideShape = &guide;
    // From the top edge's middle to the right edge's lower part: the short
    // way round is through the top right corner.
    path.startPoint = SPOINT{2000 << 8, 10 << 8};
    path.endPoint = SPOINT{3990 << 8, 3000 << 8};
    EXPECT_TRUE(path.BuildPath());
    EXPECT_NEAR(path.length, 5000 * 256, 256);
    // Same edge, backwards.
    MotionPath back;
    back.guideShape = &guide;
    back.startPoint = SPOINT{3000 << 8, 0};
    back.endPoint = SPOINT{1000 << 8, 0};
    EXPECT_TRUE(back.BuildPath());
    EXPECT_NEAR(back.length, 2000 * 256, 256);
    PATH_STEPPER stepper;
    PathInitStepper(&back.path, &stepper);
    CURVE first;
    ASSERT_TRUE(PathStep(&stepper, &first));
    EXPECT_NEAR(first.anchor1.x, 3000 << 8, 256);
    // Too far from every edge: a straight line.
    MotionPath off;
    off.guideShape = &guide;
    off.startPoint = SPOINT{2000 << 8, 500 << 8};
    off.endPoint = SPOINT{2000 << 8, 3500 << 8};
    EXPECT_FALSE(off.BuildPath());
    EXPECT_EQ(off.length, 3000 * 256);
    ShapeFree(&guide);
}

TEST(ClassicTween, CustomEasesAndTheirSplit)
{
    Tween tween(4, At(0, 0), At(65536, 0));
    CustomEase back;
    back.AppendPoint(EasePointOf(0, 0, 0, 0, 0.3, 1));
    back.AppendPoint(EasePointOf(0.4, 1, 0.5, 0.8, 0.6, 0.6));
    back.AppendPoint(EasePointOf(0.7, 0.4, 1, 1, 1, 1));
    ASSERT_TRUE(tween.first->SetCustomEase(CustomEase::kAll, back));
    tween.first->SetHasCustomEase(true);
    tween.first->InvalidateBetween();
    // The eased position runs back along the path where the curve does.
    const SCOORD atHalf = tween.Record(2)->m_matrix.tx;
    EXPECT_EQ(atHalf, back.EvalEase(0.5));
    EXPECT_GT(tween.Record(1)->m_matrix.tx, 0);

    // Setting the acceleration rebuilds curve 5 and turns custom eases off.
    tween.first->SetAcceleration(100);
    CustomEase all;
    ASSERT_TRUE(tween.first->GetCustomEase(CustomEase::kAll, all));
    EXPECT_EQ(all.GetPoint(0).outTangent, RPoint2(1.0 / 3, 0));
    EXPECT_FALSE(tween.first->HasCustomEase());
    EXPECT_FALSE(tween.first->SetCustomEase(6, all));
    CPicFrame staticFrame;
    EXPECT_FALSE(staticFrame.SetCustomEase(0, all));
    EXPECT_FALSE(staticFrame.GetCustomEase(0, all));

    // Cutting the span in two splits curve 5 where the cut falls.
    TimelineDocument t;
    CPicLayer* layer = t.AddLayer({4, 1});
    CPicFrame* first = layer->FindFrame(0);
    first->SetKeyMode(CPicFrame::kClassicTween);
    CustomEase curve;
    curve.AppendPoint(EasePointOf(0, 0, 0, 0, 0.2, 0.4));
    curve.AppendPoint(EasePointOf(0.3, 0.7, 0.5, 0.8, 0.7, 0.9));
    curve.AppendPoint(EasePointOf(0.8, 1, 1, 1, 1, 1));
    first->SetCustomEase(CustomEase::kAll, curve);
    first->SetCustomEase(CustomEase::kPosition, curve);
    first->SetHasCustomEase(true);
    t.Begin();
    ASSERT_TRUE(layer->SeparateFrame(2, true, true));
    t.End();
    CPicFrame* second = layer->FindFrame(2);
    ASSERT_NE(second, first);
    CustomEase a, b, position;
    ASSERT_TRUE(first->GetCustomEase(CustomEase::kAll, a));
    ASSERT_TRUE(second->GetCustomEase(CustomEase::kAll, b));
    EXPECT_EQ(a.GetNumPoints(), 2);
    EXPECT_EQ(b.GetNumPoints(), 2);
    EXPECT_EQ(a.GetPoint(1).anchor, RPoint2(1, 1));
    EXPECT_TRUE(second->HasCustomEase());
    ASSERT_TRUE(first->GetCustomEase(CustomEase::kPosition, position));
    EXPECT_EQ(position, curve);  // curves 0 to 4 are not split
    EXPECT_FALSE(second->GetCustomEase(CustomEase::kPosition, position) && !position.IsDefaultEase());
    // Undo brings the whole curve back.
    t.scene.Undo();
    ASSERT_TRUE(first->GetCustomEase(CustomEase::kAll, a));
    EXPECT_EQ(a, curve);
}

TEST(ClassicTween, ColourEffectsAndFiltersAreBlended)
{
    Tween tween(4, At(0, 0), At(400, 0));
    tween.start->SetColorEffectAlpha(100, 0);
    tween.end->SetColorEffectAlpha(0, 0);
    // Differing filter lists are matched, then blended filter by filter.
    FilterList shadow = Filters({0});
    ShadowAt(shadow.get(), 0)->SetBlurX(8);
    tween.start->SetGraphicEffectList(shadow.get(), -1, -1, false, 0);
    FilterList blur = Filters({1});
    tween.end->SetGraphicEffectList(blur.get(), -1, -1, false, 0);
    const CBetweenInfo* half = tween.Record(2);
    ASSERT_TRUE(half);
    EXPECT_EQ(KindsOf(tween.start->GetFilters()), (std::vector<int>{0, 1}));
    EXPECT_EQ(KindsOf(tween.end->GetFilters()), (std::vector<int>{0, 1}));
    EXPECT_EQ(half->m_colorTransform.aa, 128);
    ASSERT_TRUE(half->GetFilters());
    EXPECT_EQ(KindsOf(half->GetFilters()), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(ShadowAt(half->GetFilters(), 0)->GetBlurX(), 4.0f);  // 8 towards the neutral 0
    EXPECT_FLOAT_EQ(ShadowAt(half->GetFilters(), 1)->GetBlurX(), 2.0f);  // neutral 0 towards 4
    // The object's own list is back after the bounds were measured.
    EXPECT_FLOAT_EQ(ShadowAt(tween.start->GetFilters(), 0)->GetBlurX(), 8.0f);
    const CBetweenInfo* zero = tween.Record(0);
    EXPECT_EQ(zero->m_colorTransform.aa, 256);
    // Bounds follow the object: its rectangle moved by 200 twips halfway.
    EXPECT_EQ(half->m_bounds.xmin, -200 + 200);
    EXPECT_EQ(half->m_bounds.xmax, 200 + 200);
    EXPECT_EQ(tween.first->GetBetweenFrameCount(), 4);
}
