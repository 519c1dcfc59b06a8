// The curve and envelope captures driven through the node manager: one
// interactive change per drag, drag steps as points, the envelope's early
// end of a drag, keys left alone and the curve editor's cursors.
#include "ui/UI_TarvelControls_Kesto/CurveCaptures.h"

#include "Cursor/KsCursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarvel {
namespace {

using nubraui::controls::UI_ControlChangedMessage;
using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::UI_NodeManager;

struct CaptureKindsRecorder {
    std::vector<int> kinds;
    void Watch(nubraui::controls::UI_InteractiveControlView& view)
    {
        view.NotifyWhenChanged([this](UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    }
};

MouseEvent CaptureMouse(int action, float x, float y, uint8_t modifiers = 0)
{
    return MouseEvent(action, 1, 1, {x, y}, modifiers);
}

class CurveCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { ks::Cursor::ResetForTesting(); }
    void TearDown() override { UI_NodeManager::Get(true)->EndInputCapture(true); }
    UI_NodeManager& Manager() { return *UI_NodeManager::Get(true); }
};

TEST_F(CurveCaptureTest, CurveDragIsOneInteractiveChangeWithItsPoints)
{
    auto editor = std::make_shared<BezierCurveEditor>();
    CaptureKindsRecorder changes;
    changes.Watch(*editor);
    const MouseEvent press = CaptureMouse(MouseEvent::kPress, 1, 2);
    Manager().BeginInputCapture(std::make_shared<BezierCurveCapture>(editor.get(), press));
    EXPECT_TRUE(editor->IsChangePending());
    EXPECT_TRUE(Manager().DispatchMouseEvent(CaptureMouse(MouseEvent::kMove, 10.5f, 20.25f, 2)));
    EXPECT_EQ(editor->GetChangeModifiers(), 2);
    // A key during the drag is not the capture's.
    auto* capture = Manager().GetInputCapture();
    EXPECT_FALSE(capture->DoKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u'a', 0, true)));
    EXPECT_FALSE(capture->DoMouseEvent(CaptureMouse(MouseEvent::kWheel, 0, 0)));
    Manager().DispatchMouseEvent(CaptureMouse(MouseEvent::kRelease, 11, 21));
    EXPECT_EQ(Manager().GetInputCapture(), nullptr);
    ASSERT_EQ(editor->dragPoints.size(), 1u);
    EXPECT_FLOAT_EQ(editor->dragPoints[0].x, 10.5f);
    EXPECT_FLOAT_EQ(editor->dragPoints[0].y, 20.25f);
    EXPECT_EQ(changes.kinds, (std::vector<int>{nubraui::controls::kChangeEditing, nubraui::controls::kChangeCommitted}));
    EXPECT_EQ(editor->finishedUserChanges, 1);
    EXPECT_FALSE(editor->IsChangePending());
}

TEST_F(CurveCaptureTest, CurveCursorFollowsTheHitKind)
{
    auto editor = std::make_shared<BezierCurveEditor>();
    BezierCurveCapture capture(editor.get(), CaptureMouse(MouseEvent::kPress, 0, 0));
    auto& resources = nubraui::ui::GetAppResourceManager();
    struct Case {
        int hitKind;
        unsigned shown;
    };
    for (const Case& c : {Case{1, kCurvePointCursor}, Case{2, kCurveHandleCursor}}) {
        SCOPED_TRACE(c.hitKind);
        editor->SetHitKind(c.hitKind);
        EXPECT_TRUE(capture.DoCursor({0, 0}, 0));
        EXPECT_FALSE(resources.GetShown().standard);
        EXPECT_EQ(resources.GetShown().id, c.shown);
    }
    // Nothing under the drag: the cursor is left as it is.
    const int shows = resources.GetShowCount();
    editor->SetHitKind(0);
    EXPECT_TRUE(capture.DoCursor({0, 0}, 0));
    EXPECT_EQ(resources.GetShowCount(), shows);
}

TEST_F(CurveCaptureTest, CurveCaptureOfAnotherNodeIsAnError)
{
    auto other = std::make_shared<EnvelopeEditor>();
    BezierCurveCapture capture(other.get(), CaptureMouse(MouseEvent::kPress, 0, 0));
    EXPECT_ANY_THROW(capture.GetBezierCurveEditor());
}

TEST_F(CurveCaptureTest, CurveEditorGoingAwayMidDragEndsQuietly)
{
    auto editor = std::make_shared<BezierCurveEditor>();
    Manager().BeginInputCapture(std::make_shared<BezierCurveCapture>(editor.get(), CaptureMouse(1, 0, 0)));
    EXPECT_NO_THROW(editor.reset());
    EXPECT_EQ(Manager().GetInputCapture(), nullptr);
}

TEST_F(CurveCaptureTest, EnvelopeTakesBothDragActionsAndEndsItsDragOnOthers)
{
    auto editor = std::make_shared<EnvelopeEditor>();
    CaptureKindsRecorder changes;
    changes.Watch(*editor);
    EnvelopeCapture capture(editor.get(), CaptureMouse(MouseEvent::kPress, 0, 0));
    capture.Begin();
    struct Case {
        int action;
        bool handled;
    };
    for (const Case& c : {Case{3, true}, Case{7, true}, Case{MouseEvent::kWheel, false}, Case{MouseEvent::kPress, false}}) {
        SCOPED_TRACE(c.action);
        const size_t points = editor->dragPoints.size();
        const int ends = editor->endDrags;
        EXPECT_EQ(capture.DoMouseEvent(CaptureMouse(c.action, 5, 6)), c.handled);
        EXPECT_EQ(editor->dragPoints.size(), points + (c.handled ? 1 : 0));
        EXPECT_EQ(editor->endDrags, ends + (c.handled ? 0 : 1));
    }
    EXPECT_FALSE(capture.DoKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, 0, 53, false)));
    capture.End();
    EXPECT_EQ(editor->finishedUserChanges, 1);
    EXPECT_EQ(changes.kinds.back(), nubraui::controls::kChangeCommitted);
}

TEST_F(CurveCaptureTest, EnvelopeCursorIsTheEditorsAndToleratesNoEditor)
{
    auto editor = std::make_shared<EnvelopeEditor>();
    EnvelopeCapture capture(editor.get(), CaptureMouse(MouseEvent::kPress, 0, 0));
    editor->cursorAnswer = false;
    EXPECT_FALSE(capture.DoCursor({3, 4}, 0));
    editor->cursorAnswer = true;
    EXPECT_TRUE(capture.DoCursor({3, 4}, 0));
    EXPECT_EQ(editor->cursorPoints.size(), 2u);

    EnvelopeCapture orphan(nullptr, CaptureMouse(MouseEvent::kPress, 0, 0));
    EXPECT_TRUE(orphan.DoCursor({0, 0}, 0));
    EXPECT_FALSE(orphan.DoMouseEvent(CaptureMouse(3, 1, 1)));
    EXPECT_NO_THROW(orphan.Begin());
    EXPECT_NO_THROW(orphan.End());
}

} // namespace
} // namespace tarvel
