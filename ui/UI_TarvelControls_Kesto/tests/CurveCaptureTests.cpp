// The curve and envelope captures driven through the node manager: one
// interactive change per drag, drag steps as points, the envelope's early
// end of a drag, keys left alone and the curve editor's cursors.
#include "ui/UI_TarvelControls_Kesto/CurveCaptures.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"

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

// A 108 px square editor: its plot is 100 px, ease (x, y) at (4 + 100x, 104 - 100y).
std::shared_ptr<BezierCurveEditor> SquareEditor()
{
    auto editor = std::make_shared<BezierCurveEditor>();
    editor->UI_SetSize(108, 108);
    editor->UI_SetShown(true);
    editor->Init(CustomEase(), 0, 2);
    return editor;
}

TEST_F(CurveCaptureTest, CurveDragIsOneInteractiveChangeWithItsPoints)
{
    auto editor = SquareEditor();
    CaptureKindsRecorder changes;
    // A press on the diagonal inserts a point there and starts the capture.
    editor->UI_DoMouseEvent(editor.get(), CaptureMouse(MouseEvent::kPress, 54, 54));
    ASSERT_NE(Manager().GetInputCapture(), nullptr);
    EXPECT_TRUE(editor->IsChangePending());
    changes.Watch(*editor);
    EXPECT_TRUE(Manager().DispatchMouseEvent(CaptureMouse(MouseEvent::kMove, 60.5f, 40.25f, 2)));
    EXPECT_EQ(editor->GetChangeModifiers(), 2);
    // A key during the drag is not the capture's.
    auto* capture = Manager().GetInputCapture();
    EXPECT_FALSE(capture->DoKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, u'a', 0, true)));
    EXPECT_FALSE(capture->DoMouseEvent(CaptureMouse(MouseEvent::kWheel, 0, 0)));
    Manager().DispatchMouseEvent(CaptureMouse(MouseEvent::kRelease, 61, 41));
    EXPECT_EQ(Manager().GetInputCapture(), nullptr);
    ASSERT_EQ(editor->GetCurve().GetNumPoints(), 3);
    EXPECT_NEAR(editor->GetCurve().GetPoint(1).anchor.x, 60.5, 1e-4);
    EXPECT_NEAR(editor->GetCurve().GetPoint(1).anchor.y, 40.25, 1e-4);
    ASSERT_FALSE(changes.kinds.empty());
    EXPECT_EQ(changes.kinds.back(), nubraui::controls::kChangeCommitted);
    EXPECT_FALSE(editor->IsChangePending());
}

TEST_F(CurveCaptureTest, CurveCursorFollowsTheHitKind)
{
    auto editor = SquareEditor();
    auto& resources = nubraui::ui::GetAppResourceManager();
    struct Case {
        float x, y;   // a press there, then the cursor of the running capture
        unsigned shown;
    };
    // An interior anchor (inserted by the first press), then its out-handle.
    editor->UI_DoMouseEvent(editor.get(), CaptureMouse(MouseEvent::kPress, 54, 54));
    Manager().EndInputCapture(false);
    const EasePoint inserted = editor->GetCurve().GetPoint(1);
    for (const Case& c : {Case{float(inserted.anchor.x), float(inserted.anchor.y), kCurvePointCursor},
                          Case{float(inserted.outTangent.x), float(inserted.outTangent.y), kCurveHandleCursor}}) {
        SCOPED_TRACE(c.shown);
        editor->UI_DoMouseEvent(editor.get(), CaptureMouse(MouseEvent::kPress, c.x, c.y));
        ASSERT_NE(Manager().GetInputCapture(), nullptr);
        EXPECT_TRUE(Manager().GetInputCapture()->DoCursor({c.x, c.y}, 0));
        EXPECT_FALSE(resources.GetShown().standard);
        EXPECT_EQ(resources.GetShown().id, c.shown);
        Manager().EndInputCapture(false);
    }
}

TEST_F(CurveCaptureTest, CurveCaptureOfAnotherNodeIsAnError)
{
    auto other = std::make_shared<EnvelopeEditor>();
    BezierCurveCapture capture(other.get(), CaptureMouse(MouseEvent::kPress, 0, 0));
    EXPECT_ANY_THROW(capture.GetBezierCurveEditor());
}

TEST_F(CurveCaptureTest, CurveEditorGoingAwayMidDragEndsQuietly)
{
    auto editor = SquareEditor();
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
