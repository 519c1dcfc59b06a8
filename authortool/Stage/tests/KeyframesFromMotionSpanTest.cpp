// Keyframes made from a motion tween span: what the span showed at each
// in-between (placement, 3D placement, colour and filters) is what the new
// keyframes show, on the live stage and in the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/TimelineEditFixture.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace keyframesfrommotion {

using livestagetest::ExampleOnView;
using livestagetest::KeyOn;
using livestagetest::SelectionsOnStage;
using View = livestagetest::SizedView<1120, 840>;

// The Motion example on a view with only the layer `name` shown: its
// motion tween span.
struct OneSpanOfMotion {
    explicit OneSpanOfMotion(const char* name) : inView("Motion"), view(inView.view)
    {
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        livestagetest::ShowOnly(view.PageObj(), name);
        target = KeyOn(view.PageObj(), name, &span);
        layer = span ? span->Layer() : nullptr;
        // Another layer current: the span's motion path is not drawn over
        // it (a span turned into keyframes has none).
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* other = row->GetCPicLayerPtr(); other && other->GetName().ToUtf8() == "Actions")
                other->SetCurrent();
        ready = target && layer && span->GetSpanType() == CPicFrame::kMotionSpan && span->GetDuration() > 5 &&
                view.PageObj()->GetCurrentLayer() != layer;
    }
    // The view at `frame` drawn through the live stage into `staged` and by
    // the renderer into `drawn`.
    void DrawAt(int frame, CBitBuffer& staged, CBitBuffer& drawn)
    {
        view.SetActiveFrame(frame);
        livestagetest::DrawBothWaysInto(view, staged, drawn);
    }
    ExampleOnView<View> inView;
    View& view;
    CPicFrame* span = nullptr;
    CPicObj* target = nullptr;
    CPicLayer* layer = nullptr;
    bool ready = false;
};

long PixelsApart(CBitBuffer& a, CBitBuffer& b)
{
    const std::vector<bool> apart = livestagetest::Differences(a, b);
    return static_cast<long>(std::count(apart.begin(), apart.end(), true));
}

// Each motion tween span of Motion (Glow: turned in 3D, tinted and glowing;
// Ball and Box: moved, scaled and turned flat) turned into a keyframe a
// frame: at every frame the live stage and the renderer draw the new
// keyframe's copy of the target as they drew the span there. Undo gives the
// span back. Insert Keyframe inside the span keeps the span (a keyframe of
// every property) and every frame's pixels.
TEST(KeyframesFromMotionSpan, EveryFrameLooksAsTheSpanDrewIt)
{
    SelectionsOnStage on;
    const struct {
        const char* layer;
        bool byFrames;  // turned into keyframes; else a keyframe inserted in the middle
    } rows[] = {{"Glow", true}, {"Ball", true}, {"Box", true}, {"Glow", false}, {"Box", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layer);
        SCOPED_TRACE(row.byFrames ? "turned into keyframes" : "a keyframe inserted");
        OneSpanOfMotion motion(row.layer);
        ASSERT_TRUE(motion.ready);
        const int first = motion.span->FrameNum();
        const int duration = motion.span->GetDuration();
        std::vector<CBitBuffer> staged(static_cast<std::size_t>(duration)), drawn(staged.size());
        for (int f = 0; f < duration; ++f)
            motion.DrawAt(first + f, staged[static_cast<std::size_t>(f)], drawn[static_cast<std::size_t>(f)]);
        const std::string before = DumpPage(motion.view.PageObj());
        {
            TransactionBlock block(motion.view.GetPage());
            block.BeginTransaction(0x100, TransactionDescriptor(106));
            if (row.byFrames) {
                motion.span->ConvertMotionObjectToFrameByFrameAnimation();
            } else {
                CFrameSelectionList selection;
                selection.AddItem(CFrameSelection(motion.layer, first + duration / 2, 1));
                motion.view.PageObj()->InsertKeyFrames(&selection, first + duration / 2, true, false);
            }
            block.EndTransaction();
        }
        for (int f = 1; f < duration; ++f) {
            CPicFrame* key = motion.layer->FindFrame(first + f);
            ASSERT_TRUE(key);
            if (row.byFrames) {
                EXPECT_EQ(key->FrameNum(), first + f) << "a keyframe at every frame";
                EXPECT_EQ(key->GetSpanType(), CPicFrame::kStatic);
            } else {
                EXPECT_EQ(key, motion.span) << "the span is kept";
            }
        }
        long worstStaged = 0, worstDrawn = 0, changes = 0;
        for (int f = 1; f < duration; ++f) {
            SCOPED_TRACE(f);
            CBitBuffer nowStaged, nowDrawn;
            motion.DrawAt(first + f, nowStaged, nowDrawn);
            const long s = PixelsApart(staged[static_cast<std::size_t>(f)], nowStaged);
            const long d = PixelsApart(drawn[static_cast<std::size_t>(f)], nowDrawn);
            EXPECT_EQ(s, 0) << "the live stage draws the frame as it drew the span there";
            EXPECT_EQ(d, 0) << "the renderer draws the frame as it drew the span there";
            worstStaged = std::max(worstStaged, s);
            worstDrawn = std::max(worstDrawn, d);
            changes = std::max(changes, PixelsApart(staged[0], staged[static_cast<std::size_t>(f)]));
        }
        std::printf("%s, %s: at most %ld px (stage) and %ld px (renderer) apart; the span changes up to %ld px\n",
                    row.layer, row.byFrames ? "keyframes" : "inserted", worstStaged, worstDrawn, changes);
        EXPECT_GT(changes, 500) << "the frames compared differ from one another";
        motion.inView.example.doc.Undo();
        EXPECT_EQ(DumpPage(motion.view.PageObj()), before) << "undo gives the span back";
    }
}

} // namespace keyframesfrommotion
