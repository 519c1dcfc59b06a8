// A keyframe made at a classic tween's in-between (Insert Keyframe, or a
// drag of the tweened object there) keeps what the in-between shows: its
// placement, colour effect and filters; a tween turned into a keyframe a
// frame looks at every frame as the tween drew it. Undo gives the tween back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/DragGesture.h"
#include "Geometry/GraphicEffectList.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/TimelineEditFixture.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace keyframeatinbetween {

using livestagetest::ExampleOnView;
using livestagetest::FollowedBy;
using livestagetest::KeyOn;
using View = livestagetest::SizedView<1120, 840>;

// Tween opened on a view, its ball a movie clip whose end keyframe lies
// lower, is half as large again, at 30 % alpha and blurred, so that the
// in-betweens move, scale, fade and (with `blurred`) blur it. With `in3D`
// both keyframes are also moved into depth and turned about y.
struct TweenedBall {
    TweenedBall(bool in3D, bool blurred) : inView("Tween"), view(inView.view)
    {
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        clip = KeyOn(view.PageObj(), "Ball", &span);
        CPicFrame* end = span ? span->Layer()->FindFrame(20) : nullptr;
        CPicObj* endKey = end ? end->GetKeyObject() : nullptr;
        if (!clip || !endKey || span->GetSpanType() != CPicFrame::kClassicTween || !clip->IsPicSymbol() ||
            !endKey->IsPicSymbol())
            return;
        layer = span->Layer();
        for (CPicObj* key : {clip, endKey})
            static_cast<CPicSymbol*>(key)->SetBehavior(2);
        MATRIX m;
        endKey->GetMatrix(&m);
        m.a = m.a * 3 / 2;
        m.d = m.d * 3 / 2;
        m.ty += 1600;
        endKey->SetMatrix(&m);
        GraphicEffectInstance* effects = endKey->GetGraphicEffect();
        if (!effects)
            return;
        effects->SetColorEffectAlpha(30, false);
        CObList* blur = new CObList(10);
        blur->AddTail(NewGraphicEffect(0));
        if (blurred)
            effects->SetGraphicEffectList(blur, -1, -1, false, false);
        FreeGraphicEffectsList(blur);
        if (in3D)
            for (CPicObj* key : {clip, endKey}) {
                SRECT r;
                key->GetFrame(&r, kLastFrame);
                SPOINT middle;
                RectGetPoint(&r, 8, &middle);
                Matrix3D turn;
                InitialMatrix3D(turn, 200, 200, 3000, 0, 40, 0, SPOINT3D{middle.x, middle.y, 0});
                key->SetMatrix3D(turn, true);
            }
        livestagetest::Retween(span);
        ready = true;
    }

    // What the in-between at `frame` shows of the ball.
    struct Look {
        MATRIX matrix;
        Matrix3D matrix3D;
        ColorTransform colour;
        OwnedGraphicEffectList filters;  // clones of the record's
    };
    bool LookAt(int frame, Look& look)
    {
        CBetweenInfo* record = nullptr;
        if (!span->InBetween(frame - span->FrameNum(), record) || !record)
            return false;
        MATRIX own;
        clip->GetMatrix(&own);
        MatrixConcat(&own, &record->m_matrix, &look.matrix);
        clip->GetMatrix3D(&look.matrix3D);
        look.matrix3D = FollowedBy(look.matrix3D, record->m_matrix);
        look.colour = record->m_colorTransform;
        if (record->GetFilters()) {
            look.filters.reset(new CObList(10));
            CopyGraphicEffectList(look.filters.get(), record->GetFilters());
        }
        return true;
    }

    ExampleOnView<View> inView;
    View& view;
    CPicFrame* span = nullptr;
    CPicLayer* layer = nullptr;
    CPicObj* clip = nullptr;
    bool ready = false;
};

bool SameColour(const ColorTransform& a, const ColorTransform& b)
{
    return a.aa == b.aa && a.ab == b.ab && a.ra == b.ra && a.rb == b.rb && a.ga == b.ga && a.gb == b.gb &&
           a.ba == b.ba && a.bb == b.bb;
}

// Insert Keyframe at `frame` on the ball's layer, as one edit.
void InsertKeyframe(TweenedBall& tween, int frame)
{
    CFrameSelectionList selection;
    selection.AddItem(CFrameSelection(tween.layer, frame, 1));
    TransactionBlock block(tween.view.GetPage());
    block.BeginTransaction(0x100, TransactionDescriptor(106));
    tween.view.PageObj()->InsertKeyFrames(&selection, frame, true, false);
    block.EndTransaction();
}

// The ball dragged at `frame`: the keyframe a drag makes there first.
void DragAt(TweenedBall& tween, int frame)
{
    CSketchViewTarget target;
    target.obj = tween.clip;
    target.frameNum = frame;
    SRECT r;
    tween.clip->GetFrame(&r, kLastFrame);
    RectGetPoint(&r, 8, &target.point);
    EXPECT_TRUE(CreateNewKeyFrameForTweenedObjectDrag(&tween.view, target, 0));
}

// At in-between frames of the ball's tween, flat and placed in 3D, a keyframe
// made by Insert Keyframe or by a drag there holds the ball as the in-between
// shows it: its matrix (or its 3D placement with the in-between's matrix
// after it), its colour effect and its blur. Undo gives the tween back.
TEST(KeyframeAtClassicInBetween, KeepsThePlacementColourAndFiltersTheInBetweenShows)
{
    const struct {
        const char* what;
        bool in3D;
        bool drag;
    } rows[] = {{"flat, Insert Keyframe", false, false},
                {"flat, a drag", false, true},
                {"in 3D, Insert Keyframe", true, false},
                {"in 3D, a drag", true, true}};
    int checked = 0;
    for (const auto& row : rows) {
        for (const int frame : {3, 11, 17}) {
            SCOPED_TRACE(std::string(row.what) + " at frame " + std::to_string(frame));
            TweenedBall tween(row.in3D, true);
            ASSERT_TRUE(tween.ready);
            TweenedBall::Look look;
            ASSERT_TRUE(tween.LookAt(frame, look));
            ASSERT_TRUE(look.filters) << "the in-between is blurred";
            ASSERT_FALSE(SameColour(look.colour, ColorTransformExtended())) << "the in-between is faded";
            const std::string before = DumpPage(tween.view.PageObj());
            if (row.drag) {
                DragAt(tween, frame);
            } else {
                InsertKeyframe(tween, frame);
            }
            CPicFrame* made = tween.layer->FindFrame(frame);
            ASSERT_TRUE(made);
            ASSERT_EQ(made->FrameNum(), frame);
            CPicObj* ball = made->GetKeyObject();
            ASSERT_TRUE(ball && ball->IsPicSymbol());
            if (row.in3D) {
                Matrix3D placed;
                ball->GetMatrix3D(&placed);
                for (int i = 0; i < 16; ++i)
                    EXPECT_NEAR(placed.m[i], look.matrix3D.m[i], 1e-3 * std::max(1.0f, std::abs(look.matrix3D.m[i])))
                        << "3D term " << i;
            } else {
                MATRIX m;
                ball->GetMatrix(&m);
                EXPECT_EQ(m.a, look.matrix.a);
                EXPECT_EQ(m.b, look.matrix.b);
                EXPECT_EQ(m.c, look.matrix.c);
                EXPECT_EQ(m.d, look.matrix.d);
                EXPECT_EQ(m.tx, look.matrix.tx);
                EXPECT_EQ(m.ty, look.matrix.ty);
            }
            GraphicEffectInstance* effects = ball->GetGraphicEffect();
            ASSERT_TRUE(effects);
            EXPECT_TRUE(SameColour(effects->GetColorEffect(), look.colour)) << "the in-between's colour effect";
            EXPECT_TRUE(IsGraphicEffectListEqual(effects->GetFilters(), look.filters.get())) << "the in-between's blur";
            tween.inView.example.doc.Undo();
            EXPECT_EQ(DumpPage(tween.view.PageObj()), before) << "undo gives the tween back";
            EXPECT_EQ(tween.layer->FindFrame(frame)->FrameNum(), 0);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 12);
}

// The view at `frame` drawn by the renderer into `bits`.
void RenderedAt(View& view, int frame, CBitBuffer& bits)
{
    view.SetActiveFrame(frame);
    view.SetUseZuzorArod(false);
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    livestagetest::Copy(view.Bits(), bits);
    view.SetUseZuzorArod(true);
}

// The middle of the ink of `bits` (pixels, weighted by how far from white).
std::pair<double, double> InkMiddle(CBitBuffer& bits)
{
    double sum = 0, x = 0, y = 0;
    for (int32_t row = 0; row < bits.height(); ++row) {
        const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(row));
        for (int32_t col = 0; col < bits.width(); ++col) {
            const int ink = 3 * 255 - p[col * 4] - p[col * 4 + 1] - p[col * 4 + 2];
            sum += ink;
            x += double(ink) * col;
            y += double(ink) * row;
        }
    }
    return sum > 0 ? std::pair{x / sum, y / sum} : std::pair{0.0, 0.0};
}

// The ball's tween turned into a keyframe a frame looks, at every frame of
// it, as the tween drew it (the renderer's pixels, flat and placed in 3D):
// the same pixels, a blurred ball whose in-between lies between whole
// pixels included (drawn through its filter bitmap on the sub-pixel, as the
// keyframe is). Undo gives the tween back.
TEST(KeyframeAtClassicInBetween, ATweenTurnedIntoKeyframesLooksAsTheTweenDrewIt)
{
    const struct {
        const char* what;
        bool in3D;
        bool blurred;
    } rows[] = {{"flat", false, false}, {"in 3D", true, false}, {"flat, blurred", false, true},
                {"in 3D, blurred", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TweenedBall tween(row.in3D, row.blurred);
        ASSERT_TRUE(tween.ready);
        const int first = tween.span->FrameNum();
        const int duration = tween.span->GetDuration();
        ASSERT_GT(duration, 10);
        std::vector<CBitBuffer> tweened(static_cast<std::size_t>(duration));
        std::vector<bool> onWholePixels(static_cast<std::size_t>(duration), true);
        for (int f = 0; f < duration; ++f) {
            RenderedAt(tween.view, first + f, tweened[static_cast<std::size_t>(f)]);
            TweenedBall::Look look;
            if (f > 0 && tween.LookAt(first + f, look))
                onWholePixels[static_cast<std::size_t>(f)] = look.matrix.tx % 20 == 0 && look.matrix.ty % 20 == 0;
        }
        const std::string before = DumpPage(tween.view.PageObj());
        {
            TransactionBlock block(tween.view.GetPage());
            block.BeginTransaction(0x100, TransactionDescriptor(106));
            tween.span->ConvertTweenToFrameByFrameAnimation();
            block.EndTransaction();
        }
        for (int f = 0; f < duration; ++f) {
            CPicFrame* key = tween.layer->FindFrame(first + f);
            ASSERT_TRUE(key);
            EXPECT_EQ(key->FrameNum(), first + f) << "a keyframe at every frame";
            EXPECT_EQ(key->GetSpanType(), CPicFrame::kStatic);
        }
        long worst = 0;
        long moved = 0;
        double farthest = 0;
        for (int f = 0; f < duration; ++f) {
            SCOPED_TRACE(f);
            CBitBuffer& shown = tweened[static_cast<std::size_t>(f)];
            CBitBuffer converted;
            RenderedAt(tween.view, first + f, converted);
            const std::vector<bool> apart = livestagetest::Differences(shown, converted);
            const long count = std::count(apart.begin(), apart.end(), true);
            worst = std::max(worst, count);
            const auto [sx, sy] = InkMiddle(shown);
            const auto [cx, cy] = InkMiddle(converted);
            const double off = std::hypot(sx - cx, sy - cy);
            farthest = std::max(farthest, off);
            EXPECT_EQ(count, 0) << "the keyframe draws as the in-between did"
                                << (onWholePixels[static_cast<std::size_t>(f)] ? "" : " (between whole pixels)");
            EXPECT_LE(off, 0.01) << "the ball stands where the in-between drew it";
            const std::vector<bool> change = livestagetest::Differences(tweened[0], shown);
            moved = std::max(moved, static_cast<long>(std::count(change.begin(), change.end(), true)));
        }
        std::printf("%s: at most %ld px apart from the tween (middles %.2f px apart); the tween changes up to %ld px\n",
                    row.what, worst, farthest, moved);
        EXPECT_GT(moved, 1000) << "the frames compared differ from one another";
        tween.inView.example.doc.Undo();
        EXPECT_EQ(DumpPage(tween.view.PageObj()), before) << "undo gives the tween back";
    }
}

} // namespace keyframeatinbetween
