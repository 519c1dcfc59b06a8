// Which keyframe's script the Actions panel edits: the keyframe every
// selected frame of the selected layer lies in, else the one under the
// playhead; none for two keyframes, two layers, a folder, a motion-tween
// layer or a button's timeline.
#include "ActionscriptEditor/FrameSelectionUtil.h"
#include "ActionscriptEditor/tests/ActionsPanelTestSupport.h"

namespace actionspaneltest {
namespace {

using kestoauth::frameSelectionUtil::GetActiveFrame;

// Each case in the table loads one selection and one playhead position into the same view, then
// compares the returned keyframe by pointer, so a neighbouring keyframe of the same layer would
// not pass.
TEST(ActiveFrame, FollowsTheSelectionOrThePlayheadOnTheSelectedLayer)
{
    // Declared before the view, so it is destroyed after it and the page the view was given
    // outlives the view.
    ScriptDocument d;
    // Keyframes at 0 (3 frames) and 3 (10 frames) on "Actions"; "Art"
    // above it.
    CPicLayer* actions = d.AddLayer({3, 10}, u"Actions");
    CPicLayer* art = d.AddLayer({13}, u"Art");
    CPicFrame* first = actions->FindFrame(0);
    CPicFrame* atThree = actions->FindFrame(3);
    TimelineView view;
    view.SetPage(&d.scene);
    // With nothing selected, the playhead is looked up on this layer; "Art" has a single keyframe
    // at 0 and would give another answer.
    actions->SetCurrent();

    // Selections are layer, first frame and count, with frames from 0, while the names count from
    // 1: (4, 5) covers 4 to 8, named 5 to 9. The playhead stays at 0 in the selection cases, so a
    // result of atThree can only come from the selection.
    const struct {
        const char* name;
        std::vector<CFrameSelection> items;
        int playhead;
        CPicFrame* expected;
    } cases[] = {
        {"frames 5 to 9 inside the keyframe at 3", {CFrameSelection(actions, 4, 5)}, 0, atThree},
        {"frames over two keyframes", {CFrameSelection(actions, 1, 4)}, 0, nullptr},
        {"frame 4 alone", {CFrameSelection(actions, 3, 1)}, 0, atThree},
        {"no selection: the playhead's keyframe", {}, 5, atThree},
        {"no selection at frame 1", {}, 0, first},
        {"frames of two layers", {CFrameSelection(actions, 4, 1), CFrameSelection(art, 4, 1)}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is shared, so a selection left from the previous case would change this one.
        view.frames.ResetList();
        for (const CFrameSelection& item : c.items)
            view.frames.AddItem(item);
        view.SetActiveFrame(c.playhead);
        EXPECT_EQ(GetActiveFrame(&view), c.expected);
    }
    // A span over both rows counts both layers.
    view.frames.ResetList();
    CFrameSelection both(art, 4, 1);
    both.layerCount = 2;
    view.frames.AddItem(both);
    EXPECT_EQ(GetActiveFrame(&view), nullptr);
    EXPECT_EQ(GetActiveFrame(nullptr), nullptr);
}

TEST(ActiveFrame, NoneOnAFolderAMotionTweenLayerOrAButtonsTimeline)
{
    ScriptDocument d;
    CPicLayer* folder = d.AddLayer({5}, u"Folder");
    folder->SetFolder();
    CPicLayer* tween = d.AddLayer({5}, u"Tween");
    tween->SetAnimationType(1);
    TimelineView view;
    view.SetPage(&d.scene);
    // Both layers have a keyframe at 0, so a null result comes from the kind of layer and not from
    // an empty frame.
    view.SetActiveFrame(0);
    folder->SetCurrent();
    EXPECT_EQ(GetActiveFrame(&view), nullptr) << "a folder";
    tween->SetCurrent();
    // Without this check, a layer that never became a tween would make the next expectations
    // misleading.
    ASSERT_TRUE(tween->IsTweenLayer());
    EXPECT_EQ(GetActiveFrame(&view), nullptr) << "a motion-tween layer";
    view.frames.AddItem(CFrameSelection(tween, 0, 1));
    EXPECT_EQ(GetActiveFrame(&view), nullptr) << "a selected motion-tween layer";

    CDocumentPage* button = d.AddSymbol(u"Button", CDocumentPage::kButton);
    CPicLayer* up = ScriptDocument::AddLayerTo(button, {1, 1, 1, 1}, u"Layer 1");
    TimelineView inside;
    inside.SetPage(button);
    up->SetCurrent();
    EXPECT_EQ(GetActiveFrame(&inside), nullptr) << "a button's timeline";
    // The counterpart to the button: a symbol's timeline is not refused as such, only a button's.
    CDocumentPage* clip = d.AddSymbol(u"Clip");
    CPicLayer* clipLayer = ScriptDocument::AddLayerTo(clip, {2}, u"Layer 1");
    TimelineView clipView;
    clipView.SetPage(clip);
    clipLayer->SetCurrent();
    EXPECT_EQ(GetActiveFrame(&clipView), clipLayer->FindFrame(0)) << "a movie clip's timeline";
}

} // namespace
} // namespace actionspaneltest
