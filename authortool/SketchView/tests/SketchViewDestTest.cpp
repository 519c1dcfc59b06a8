// Where new content goes, why there is no destination, and what the user
// is told then.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/standin/StageAlerts.h"
#include "ObjectStore/PicShape.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

bool Mentions(const std::vector<std::string>& calls, const std::string& part)
{
    // A substring is enough, so a test can name the kind of alert and its first words, or just a
    // layer name. An empty list gives false.
    for (const std::string& call : calls)
        if (call.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(SketchViewDest, InterpolatedClassicTweenFrame)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({5}, u"ball");
    CPicFrame* key = layer->FindFrame(0);
    key->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kClassicTween | CPicFrame::kDefaultKeyMode));
    layer->SetCurrent();
    TestSketchView view;
    view.SetPage(&d.scene);
    EXPECT_EQ(view.DestParent(false, false), key);
    // Frame 2 lies after the keyframe at 0, inside the tween. The keyframe itself took content
    // above, but an in-between frame gives no destination and reason 2.
    view.SetActiveFrame(2);
    EXPECT_EQ(view.DestParent(false, false), nullptr);
    EXPECT_EQ(view.GetDestReason(), 2);
    // The recorder has to exist before WarnNoDest runs, as the checks below read the alert from
    // its list.
    stagealerts::RecordingAlerts alerts;
    view.WarnNoDest();
    ASSERT_EQ(alerts.calls.size(), 1u);
    EXPECT_TRUE(Mentions(alerts.calls, "caution There is no current frame to draw into."));
}

TEST(SketchViewDest, HiddenOrLockedCurrentLayerAsksToShowAndUnlockIt)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        StageDocument d;
        CPicLayer* other = d.AddLayer({1}, u"other");
        CPicLayer* layer = d.AddLayer({1}, u"art");
        layer->SetHidden(true, false);
        layer->SetLocked(true, false);
        layer->SetCurrent();
        TestSketchView view;
        view.SetPage(&d.scene);
        // Another layer would take content, but a hidden current layer is
        // no reason to fall back to it.
        EXPECT_EQ(view.DestParent(true, false), nullptr);
        EXPECT_EQ(view.GetDestReason(), 1);
        // The other layer does have a keyframe at this position, so the null destination above is
        // not for lack of a place to fall back to.
        EXPECT_NE(other->FindFrame(0), nullptr);
        stagealerts::RecordingAlerts alerts;
        // The answer is set before the question is asked. With no, both flags must stay set; with
        // yes, both must be cleared.
        alerts.yes = yes;
        view.WarnNoDest();
        ASSERT_EQ(alerts.calls.size(), 1u);
        EXPECT_TRUE(Mentions(alerts.calls, "question The current layer"));
        EXPECT_TRUE(Mentions(alerts.calls, "art"));
        EXPECT_EQ(layer->IsHidden(), !yes);
        EXPECT_EQ(layer->IsLayerLocked(), !yes);
        if (yes) {
            EXPECT_EQ(view.DestParent(false, false), layer->FindFrame(0));
            // One undo brings back both the hidden and the locked state, so answering yes is a
            // single step for the user.
            d.doc.Undo();
            EXPECT_TRUE(layer->IsHidden());
            EXPECT_TRUE(layer->IsLayerLocked());
        }
    }
}

TEST(SketchViewDest, NoLayerAndPlaying)
{
    StageDocument d;
    TestSketchView view;
    view.SetPage(&d.scene);
    EXPECT_EQ(view.DestParent(false, false), nullptr);
    // The reason is 1 here as it is for a hidden or locked layer, yet the alert differs: with no
    // layer there is nothing to unlock, so a caution is shown instead of a question.
    EXPECT_EQ(view.GetDestReason(), 1);
    stagealerts::RecordingAlerts alerts;
    view.WarnNoDest();
    EXPECT_TRUE(Mentions(alerts.calls, "caution Please select a layer before using this tool."));

    CPicLayer* layer = d.AddLayer({1});
    layer->SetCurrent();
    EXPECT_NE(view.DestParent(false, false), nullptr);
    // The layer that took content a moment ago gives neither a destination nor an active layer
    // while the view is playing.
    view.SetPlaying(true);
    EXPECT_EQ(view.DestParent(false, false), nullptr);
    EXPECT_EQ(view.ActiveLayer(), nullptr);
    view.SetPlaying(false);
}

TEST(SketchViewDest, AGroupEditedInPlaceOnALockedLayer)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    layer->SetCurrent();
    auto* group = new CPicShape(false);
    layer->FindFrame(0)->AddChild(group);
    auto* inner = new CPicShape(false);
    group->AddChild(inner);
    AddFilledRect(inner, SRECT{0, 100, 0, 100}, kRed);
    TestSketchView view;
    view.SetPage(&d.scene);
    view.EditGroup(group, true);
    // The layer is locked after the group was entered. The group being edited stays the
    // destination, and reason 0 goes with a destination that was found.
    layer->SetLocked(true, false);
    EXPECT_EQ(view.DestParent(false, false), group);
    EXPECT_EQ(view.GetDestReason(), 0);
}

TEST(SketchViewDest, MotionTweenSpans)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({5});
    layer->SetCurrent();
    CPicFrame* key = layer->FindFrame(0);
    TestSketchView view;
    view.SetPage(&d.scene);
    // An ordinary keyframe is no motion span; the same frame is asked again below once its key
    // mode has changed.
    EXPECT_FALSE(view.DestBelongsToMotionTweenSpan(true));
    key->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
    // A span's keyframe takes content; asking without setting the reason
    // leaves the reason of the last search.
    view.SetActiveFrame(3);
    EXPECT_EQ(view.DestParent(false, false), key);
    EXPECT_TRUE(view.DestBelongsToMotionTweenSpan(false));
    EXPECT_EQ(view.GetDestReason(), 0);
    // Passing true replaces the 0 left by DestParent with 4, and WarnNoDest then picks its message
    // from that reason.
    EXPECT_TRUE(view.DestBelongsToMotionTweenSpan(true));
    EXPECT_EQ(view.GetDestReason(), 4);
    stagealerts::RecordingAlerts alerts;
    view.WarnNoDest();
    EXPECT_TRUE(Mentions(alerts.calls, "caution The selected layer type does not support drawing."));
}

} // namespace

namespace {

// A new stage size keeps the stage's top-left corner; only anchor mode 2
// with an offset moves the scenes' content (symbols stay).
TEST(SketchViewDest, ANewStageSizeKeepsTheCornerAndMovesContentOnlyWhenAnchored)
{
    // Mode 0 ignores its offset, and mode 2 with a zero offset has nothing to move. In the third
    // case the keyframe's matrix moves by the negated offset, to tx -500 and ty -200.
    struct Case {
        int anchor, dx, dy;
        bool moves;
    } cases[] = {{0, 500, 200, false}, {2, 0, 0, false}, {2, 500, 200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " dx " << c.dx);
        StageDocument d;
        CPicLayer* layer = d.AddLayer({1});
        CPicFrame* key = layer->FindFrame(0);
        AddFilledRect(key, SRECT{0, 1000, 0, 1000}, kRed);
        CDocumentPage symbol{&d.doc};
        auto* symbolContent = new CPicPage;
        symbol.SetContent(symbolContent);
        symbol.SetSymbolNumber(1);
        auto* symbolLayer = new CPicLayer;
        symbolContent->AddChild(symbolLayer, CPicObj::kLast);
        CPicFrame* symbolKey = symbolLayer->Create();
        // The symbol is chained after the scene, so a walk over the document's pages reaches it
        // too and the test can tell that its content is left alone.
        d.doc.SetFirstPage(&d.scene);
        d.scene.SetNextPage(&symbol);
        // SRECT lists xmin, xmax, ymin, ymax. The corner is (100, 200), so a new size of 4000 by
        // 3000 must end at 4100 and 3200.
        d.doc.SetPaperBounds(SRECT{100, 11100, 200, 8200});
        TestSketchView view;
        view.SetPage(&d.scene);
        const MATRIX before = symbolKey->matrix;
        view.UpdateStageSize(&d.doc, 4000, 3000, false, c.anchor, c.dx, c.dy);
        SRECT paper;
        d.doc.GetPaperBounds(&paper);
        EXPECT_EQ(paper.xmin, 100);
        EXPECT_EQ(paper.ymin, 200);
        EXPECT_EQ(paper.xmax, 4100);
        EXPECT_EQ(paper.ymax, 3200);
        EXPECT_FALSE(d.doc.GetNotifyViewsOfStageSize());
        EXPECT_EQ(key->matrix.tx, c.moves ? -c.dx : 0);
        EXPECT_EQ(key->matrix.ty, c.moves ? -c.dy : 0);
        EXPECT_EQ(symbolKey->matrix.tx, before.tx);
        // The symbol page is a local declared after the document and is destroyed first, so it is
        // unlinked before that. Its contents are freed after the transactions, with the delete
        // context set for the duration of that call.
        d.scene.SetNextPage(nullptr);
        d.doc.SetFirstPage(nullptr);
        d.doc.FreeTransactions(0);
        CPicObj::sDeleteContext = &d.doc;
        symbol.FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
}

} // namespace
