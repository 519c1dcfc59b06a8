// The curve and envelope captures driven through the node manager: one
// interactive change per drag, drag steps as points, the envelope's early
// end of a drag, keys left alone and the curve editor's cursors.
#include "ui/UI_TarvelControls_Kesto/CurveCaptures.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"
#include "playerengine/AuthorSound.h"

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

// An envelope editor of a 600 by 320 control over a 10 s sound (75
// samples a pixel, the first area's left edge at 7.5) with one full point.
struct EnvelopeSetup {
    EnvelopeSetup() : model({0, 0, 600, 320})
    {
        sound.format = static_cast<uint16_t>(soundformat::k16Bit | 3 << 2);
        sound.nSamples = 441000;
        model.SetSound(&sound, nullptr);
        model.SetInOut(0, 441000);
        model.SetEnvelope(SoundEnvelope{});
        editor = std::make_shared<EnvelopeEditor>();
        editor->UI_SetSize(600, 320);
        editor->SetSndEnvelopeModel(&model);
    }
    CAuthorSound sound;
    SndEnvelopeModel model;
    std::shared_ptr<EnvelopeEditor> editor;
};

TEST_F(CurveCaptureTest, EnvelopeTakesBothDragActionsAndEndsItsDragOnOthers)
{
    EnvelopeSetup s;
    auto& editor = s.editor;
    CaptureKindsRecorder changes;
    changes.Watch(*editor);
    // A press adds a second point and starts its drag.
    editor->UI_DoMouseEvent(editor.get(), CaptureMouse(MouseEvent::kPress, 307.5f, 60));
    Manager().EndInputCapture(false);
    ASSERT_EQ(s.model.pointCount, 2);
    ASSERT_TRUE(editor->IsDragging());
    EnvelopeCapture capture(editor.get(), CaptureMouse(MouseEvent::kPress, 307.5f, 60));
    capture.Begin();
    struct Case {
        int action;
        float x;
        bool handled;
        int mark;  // the point's mark after the event
    };
    for (const Case& c : {Case{3, 317.5f, true, 310 * 75}, Case{7, 327.5f, true, 320 * 75},
                          Case{MouseEvent::kWheel, 400, false, 320 * 75}}) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(capture.DoMouseEvent(CaptureMouse(c.action, c.x, 60)), c.handled);
        EXPECT_EQ(s.model.marks[1], c.mark);
    }
    EXPECT_FALSE(editor->IsDragging()) << "the first other event ended the drag";
    EXPECT_FALSE(capture.DoKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, 0, 53, false)));
    capture.End();
    EXPECT_EQ(changes.kinds.back(), nubraui::controls::kChangeCommitted);
}

TEST_F(CurveCaptureTest, EnvelopeCursorIsTheEditorsAndToleratesNoEditor)
{
    EnvelopeSetup s;
    s.sound.samples = CSampleBuffer::Create(441000 * 2);
    auto& resources = nubraui::ui::GetAppResourceManager();
    EnvelopeCapture capture(s.editor.get(), CaptureMouse(MouseEvent::kPress, 0, 0));
    testing::RecordingDrawbot d;
    s.editor->UI_Draw(d);  // places the in marker around x 7.5
    EXPECT_TRUE(capture.DoCursor({5, 150}, 0));
    EXPECT_EQ(resources.GetShown().id, uint32_t(EnvelopeEditor::kMarkerCursor));
    EXPECT_TRUE(capture.DoCursor({300, 150}, 0));
    EXPECT_EQ(resources.GetShown().id, uint32_t(EnvelopeEditor::kNormalCursor));

    EnvelopeCapture orphan(nullptr, CaptureMouse(MouseEvent::kPress, 0, 0));
    EXPECT_TRUE(orphan.DoCursor({0, 0}, 0));
    EXPECT_FALSE(orphan.DoMouseEvent(CaptureMouse(3, 1, 1)));
    EXPECT_NO_THROW(orphan.Begin());
    EXPECT_NO_THROW(orphan.End());
}

} // namespace
} // namespace tarvel
