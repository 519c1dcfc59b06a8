// A keyframe whose objects all miss the area being redrawn is skipped
// whole: what it can reach is kept until a change reaches it. Each edit,
// undo, redo and frame change below is followed by a redraw of only the
// area it touched, which must give the pixels of a whole fresh drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Geometry/ShapeMerge.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicSymbol.h"
#include "Renderer/DrawEdgeCache.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

constexpr SFIXED kReachZoom100 = 3277;

// A view of a page of two layers, both with two one-frame keyframes: a red
// box at the top left of the first layer's frames, and loose art in the
// second layer's first frame, all read as a document is opened.
struct ReachStage {
    StageDocument d;
    CPicLayer* boxes = d.AddLayer({1, 1}, u"boxes");
    CPicLayer* art = d.AddLayer({1, 1}, u"art");
    CPicShape* box = AddDrawingBox(boxes->FindFrame(0), SRECT{0, 1000, 0, 1000});
    TestSketchView view;

    ReachStage()
    {
        AddDrawingBox(boxes->FindFrame(1), SRECT{2000, 3000, 0, 1000});
        AddFilledRect(art->FindFrame(0), SRECT{0, 1000, 4000, 5000}, 0xFF0000FFu);
        d.content->Resolve();
        d.content->CalcUpdate(nullptr);
        view.SetPage(&d.scene);
        view.Zoom(kReachZoom100, nullptr);
        view.UpdateBuffer();
    }

    // The view's device pixels of a twips rectangle, grown by two pixels.
    SRECT OnScreen(const SRECT& twips)
    {
        const SPOINT a = view.OnScreen(SPOINT{twips.xmin, twips.ymin});
        const SPOINT b = view.OnScreen(SPOINT{twips.xmax, twips.ymax});
        return SRECT{a.x - 2, b.x + 2, a.y - 2, b.y + 2};
    }

    // Redraws only `twips` and compares the whole buffer with a new view's
    // drawing of everything.
    ::testing::AssertionResult RedrawMatchesFresh(const SRECT& twips)
    {
        const SRECT area = OnScreen(twips);
        view.InvalidateBufferRect(&area);
        view.UpdateBuffer();
        // The fresh drawing walks every object, giving nothing kept again.
        DrawEdgeCache::SetEnabled(false);
        TestSketchView fresh;
        fresh.SetPage(&d.scene);
        fresh.Zoom(kReachZoom100, nullptr);
        fresh.SetActiveFrame(view.ActiveFrame());
        fresh.UpdateBuffer();
        DrawEdgeCache::SetEnabled(true);
        CBitBuffer& a = view.Bits();
        CBitBuffer& b = fresh.Bits();
        if (a.width() != b.width() || a.height() != b.height())
            return ::testing::AssertionFailure() << "buffer sizes differ";
        int differing = 0;
        for (int32_t y = 0; y < a.height(); ++y) {
            const uint32_t* ra = a.Row(y);
            const uint32_t* rb = b.Row(y);
            for (int32_t x = 0; x < a.width(); ++x)
                differing += ra[x] != rb[x];
        }
        if (differing != 0)
            return ::testing::AssertionFailure() << differing << " pixels differ";
        return ::testing::AssertionSuccess();
    }
};

// A drawing context over a twips area of the page at 100 %.
class ReachDraw : public RecordingDraw
{
public:
    explicit ReachDraw(SRECT twips)
    {
        viewMatrix = MATRIX{fixed1 / 20, 0, 0, fixed1 / 20, 0, 0};
        UpdateMat();
        SetBounds(&twips);
    }
};

TEST(SketchViewDrawReach, AFrameIsSkippedOnlyWhereNothingItHoldsCanDraw)
{
    struct Case {
        const char* name;
        SRECT clip;
        bool skipped;
    } cases[] = {
        {"inside the box", SRECT{200, 400, 200, 400}, false},
        {"far right of it", SRECT{8000, 9000, 0, 1000}, true},
        // Selection boxes and handles reach a little beyond the bounds.
        {"just past its side", SRECT{1100, 2000, 0, 1000}, false},
        {"below it", SRECT{0, 1000, 3000, 3500}, true},
    };
    ReachStage s;
    CPicFrame* frame = s.boxes->FindFrame(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReachDraw draw(c.clip);
        EXPECT_EQ(frame->DrawMissesClip(&draw), c.skipped);
    }
    // An empty keyframe draws nothing anywhere.
    ReachDraw anywhere(SRECT{0, 11000, 0, 8000});
    EXPECT_TRUE(s.art->FindFrame(1)->DrawMissesClip(&anywhere));
    // An object whose drawing has no known reach keeps the frame drawn.
    auto* instance = new CPicSymbol;
    s.boxes->FindFrame(1)->AddChild(instance, CPicObj::kLast);
    s.d.content->CalcUpdate(nullptr);
    ReachDraw far(SRECT{8000, 9000, 6000, 7000});
    EXPECT_FALSE(s.boxes->FindFrame(1)->DrawMissesClip(&far));
    // A change not yet collected keeps the frame drawn, then the new reach holds.
    ReachDraw right(SRECT{8000, 9000, 0, 1000});
    MATRIX move{fixed1, 0, 0, fixed1, 8500, 0};
    s.box->Transform(&move);
    EXPECT_FALSE(frame->DrawMissesClip(&right));
    s.d.content->CalcUpdate(nullptr);
    EXPECT_FALSE(frame->DrawMissesClip(&right));
    ReachDraw left(SRECT{0, 1000, 0, 1000});
    EXPECT_TRUE(frame->DrawMissesClip(&left));
}

TEST(SketchViewDrawReach, RedrawsAfterEditsUndoAndFrameChangesMatchAFreshDrawing)
{
    ReachStage s;
    const SRECT start{0, 1000, 0, 1000};
    const SRECT moved{6000, 7000, 2000, 3000};
    struct Step {
        const char* name;
        std::function<void()> act;
        SRECT redrawn;   // twips
    } steps[] = {
        {"move the box",
         [&] {
             RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] {
                 MATRIX m{fixed1, 0, 0, fixed1, 6000, 2000};
                 s.box->Transform(&m);
             });
         },
         moved},
        {"undo the move", [&] { s.d.scene.Undo(); }, start},
        {"redo the move", [&] { s.d.scene.Redo(); }, moved},
        {"add an oval far from everything",
         [&] {
             RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] {
                 auto* oval = new CPicOval;
                 s.boxes->FindFrame(0)->AddChild(oval, CPicObj::kLast);
                 AddFilledRect(oval, SRECT{9000, 10000, 6000, 7000}, 0xFF00FF00u);
             });
         },
         SRECT{9000, 10000, 6000, 7000}},
        {"loose art added to the frame",
         [&] {
             RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] {
                 AddFilledRect(s.art->FindFrame(0), SRECT{8000, 9000, 500, 1500}, 0xFF00FFFFu);
             });
         },
         SRECT{8000, 9000, 500, 1500}},
        {"undo the loose art", [&] { s.d.scene.Undo(); }, SRECT{8000, 9000, 500, 1500}},
        {"clear the box", [&] { RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] { s.box->Clear(); }); },
         moved},
        {"undo the clear", [&] { s.d.scene.Undo(); }, moved},
        {"the next frame", [&] { s.view.SetActiveFrame(1); }, SRECT{0, 3000, 0, 5000}},
        {"back to the first", [&] { s.view.SetActiveFrame(0); }, SRECT{0, 7000, 0, 5000}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_TRUE(s.RedrawMatchesFresh(step.redrawn));
    }
}

// The whole view redrawn (through what its objects keep) against a new
// view's drawing of everything with nothing kept.
::testing::AssertionResult KeptRedrawMatchesWalk(ReachStage& s, SFIXED zoom)
{
    const SRECT all{0, s.view.Width(), 0, s.view.Height()};
    s.view.InvalidateBufferRect(&all);
    s.view.UpdateBuffer();
    DrawEdgeCache::SetEnabled(false);
    TestSketchView walked;
    walked.SetPage(&s.d.scene);
    walked.Zoom(zoom, nullptr);
    walked.SetActiveFrame(s.view.ActiveFrame());
    walked.UpdateBuffer();
    DrawEdgeCache::SetEnabled(true);
    CBitBuffer& a = s.view.Bits();
    CBitBuffer& b = walked.Bits();
    if (a.width() != b.width() || a.height() != b.height())
        return ::testing::AssertionFailure() << "buffer sizes differ";
    int differing = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            differing += a.Row(y)[x] != b.Row(y)[x];
    if (differing != 0)
        return ::testing::AssertionFailure() << differing << " pixels differ";
    return ::testing::AssertionSuccess();
}

TEST(SketchViewKeptDrawing, WholeRedrawsAfterEditsUndoSelectionZoomAndFrameChangesMatchAWalk)
{
    ReachStage s;
    SFIXED zoom = kReachZoom100;
    CPicFrame* artFrame = s.art->FindFrame(0);
    auto recolourBox = [&](uint32_t argb) {
        RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] {
            SHAPE_FILL fill{};
            fill.style = SHAPE_FILL::fillSolid;
            fill.color.all = argb;
            const uint16_t index = ShapeFindFill(&s.box->shape, &fill);
            SPOINT inside{500 << shapeUnitShift, 500 << shapeUnitShift};
            SHAPE_CONTOUR* contour = ShapeFindContour(&s.box->shape, &inside);
            ASSERT_NE(contour, nullptr);
            ShapeContourSetFill(&s.box->shape, contour, index);
        });
    };
    struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"nothing changed", [] {}},
        {"recolour the box", [&] { recolourBox(0xFF00FF00u); }},
        {"undo the recolour", [&] { s.d.scene.Undo(); }},
        {"redo the recolour", [&] { s.d.scene.Redo(); }},
        {"loose art added",
         [&] {
             RunAsUndoStep(&s.d.scene, TransactionDescriptor(1),
                           [&] { AddFilledRect(artFrame, SRECT{300, 2500, 4500, 6000}, 0xFF00FFFFu); });
         }},
        {"undo the loose art", [&] { s.d.scene.Undo(); }},
        {"the box selected quietly", [&] { s.box->SetSelected(true); }},
        {"and again unselected", [&] { s.box->SetSelected(false); }},
        {"the box selected", [&] { s.box->Select(true, false); }},
        {"unselected", [&] { s.box->Select(false, false); }},
        {"zoom to 400 %", [&] { s.view.Zoom(zoom = kReachZoom100 * 4, nullptr); }},
        {"back to 100 %", [&] { s.view.Zoom(zoom = kReachZoom100, nullptr); }},
        {"move the box",
         [&] {
             RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] {
                 MATRIX m{fixed1, 0, 0, fixed1, 6000, 2000};
                 s.box->Transform(&m);
             });
         }},
        {"the next frame", [&] { s.view.SetActiveFrame(1); }},
        {"back to the first", [&] { s.view.SetActiveFrame(0); }},
        {"clear the box", [&] { RunAsUndoStep(&s.d.scene, TransactionDescriptor(1), [&] { s.box->Clear(); }); }},
        {"undo the clear", [&] { s.d.scene.Undo(); }},
        {"undo the move", [&] { s.d.scene.Undo(); }},
        {"undo the recolour again", [&] { s.d.scene.Undo(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_TRUE(KeptRedrawMatchesWalk(s, zoom));
        // Drawn twice the same way, each draws as a walk would.
        EXPECT_TRUE(KeptRedrawMatchesWalk(s, zoom));
    }
    // The unchanged loose art was given again, not walked each time.
    EXPECT_TRUE(artFrame->KeptTape().Holds());
    EXPECT_GT(artFrame->KeptTape().Replays(), 10u);
    // A part redrawn walks what it reaches and leaves the tapes of the whole
    // view in place for the next whole redraw.
    EXPECT_TRUE(s.RedrawMatchesFresh(SRECT{0, 1000, 4000, 5000}));
    const uint32_t before = artFrame->KeptTape().Replays();
    EXPECT_TRUE(KeptRedrawMatchesWalk(s, zoom));
    EXPECT_EQ(artFrame->KeptTape().Replays(), before + 1);
}

// What a draw through the renderer marks for the stage: each selected object
// marked as shown with unknown parts, added to the marks it had. Kept marks
// (a draw after which nothing changed leaves them as they are) and a walk at
// every draw leave the same marks after each step.
TEST(SketchViewDrawReach, KeptSelectionMarksMatchAWalkAtEveryDraw)
{
    using Marks = std::map<const CPicObj*, std::uint64_t>;
    auto marksOf = [](const CSketchView& view) {
        const auto& list = view.StageSelectionMarks();
        return Marks(list.begin(), list.end());
    };
    for (const bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "kept marks" : "a walk at every draw");
        CSketchView::SetKeepsRendererMarks(keeps);
        ReachStage s;
        CPicObj* other = s.boxes->FindFrame(1)->GetFirstChild();
        ASSERT_NE(other, nullptr);
        struct Step {
            const char* name;
            std::function<void()> act;
        };
        const Step steps[] = {
            {"nothing selected", [] {}},
            {"the box selected", [&] { s.box->SetSelected(true); }},
            {"drawn again", [] {}},
            {"the box deselected", [&] { s.box->SetSelected(false); }},
            {"the next frame", [&] { s.view.SetActiveFrame(1); }},
            {"its box selected", [&] { other->SetSelected(true); }},
            {"back to the first", [&] { s.view.SetActiveFrame(0); }},
            {"everything selected", [&] { s.view.SelectAll(true, false, false, nullptr, true); }},
            {"drawn once more", [] {}},
            {"the next frame again", [&] { s.view.SetActiveFrame(1); }},
            {"all deselected", [&] { s.view.DeselectAll(); }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            Marks expected = marksOf(s.view);
            for (CPicObj* object : s.view.GetSelectedStageObjects())
                expected[object] = ~std::uint64_t{0};
            // Each draw twice: the second changes nothing.
            for (int draw = 0; draw < 2; ++draw) {
                s.view.PrepareRendererDraw();
                EXPECT_EQ(marksOf(s.view), expected);
            }
        }
        // The marks of all the steps: both boxes were selected once.
        const Marks last = marksOf(s.view);
        EXPECT_EQ(last.count(s.box), 1u);
        EXPECT_EQ(last.count(other), 1u);
    }
    CSketchView::SetKeepsRendererMarks(true);
}

} // namespace
