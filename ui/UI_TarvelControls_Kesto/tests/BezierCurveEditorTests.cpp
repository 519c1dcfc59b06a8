// The ease curve editor on a 108 px square (its plot is 100 px: ease (x, y)
// lies at (4 + 100x, 104 - 100y)): the default drawing, presses on anchors,
// segments and empty space, drags with their limits and snapping, the keys
// (delete, nudge, copy and paste, undo and redo), the grid and its labels,
// and the readout.
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

namespace tarvel {
namespace {

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::UI_NodeManager;
using testing::DrawCall;
using testing::RecordingDrawbot;

class CurveEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BezierCurveEditor::ClearClipboardForTesting();
        editor = MakeEditor(2);
    }
    void TearDown() override { UI_NodeManager::Get(true)->EndInputCapture(true); }

    static std::shared_ptr<BezierCurveEditor> MakeEditor(int frames, const CustomEase& curve = CustomEase())
    {
        auto e = std::make_shared<BezierCurveEditor>();
        e->UI_SetSize(108, 108);
        e->UI_SetShown(true);
        e->Init(curve, 0, frames);
        return e;
    }
    void Press(float x, float y, uint8_t modifiers = 0)
    {
        editor->UI_DoMouseEvent(editor.get(), MouseEvent(MouseEvent::kPress, 1, 1, {x, y}, modifiers));
    }
    // A press, drag steps and the release, through the capture the press began.
    void Drag(float x, float y, std::vector<nubraui::ui::PointF> steps)
    {
        Press(x, y);
        auto* manager = UI_NodeManager::Get(true);
        for (const auto& p : steps)
            manager->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, p, 0));
        manager->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, steps.empty() ? nubraui::ui::PointF{x, y} : steps.back(), 0));
    }
    bool Key(int16_t code, char16_t ch = 0, uint8_t modifiers = 0)
    {
        return editor->UI_DoKeyboardEvent(editor.get(), KeyboardEvent(KeyboardEvent::kPress, ch, code, ch != 0, false, modifiers));
    }
    RPoint2 Anchor(int i) const { return editor->GetCurve().GetPoint(i).anchor; }

    std::shared_ptr<BezierCurveEditor> editor;
};

TEST_F(CurveEditorTest, DefaultCurveIsTheDiagonalWithTwoSquares)
{
    ASSERT_EQ(editor->GetCurve().GetNumPoints(), 2);
    EXPECT_NEAR(Anchor(0).x, 4, 1e-9);
    EXPECT_NEAR(Anchor(0).y, 104, 1e-9);
    EXPECT_NEAR(Anchor(1).x, 104, 1e-9);
    EXPECT_NEAR(Anchor(1).y, 4, 1e-9);
    RecordingDrawbot drawbot;
    editor->UI_Draw(drawbot);
    std::vector<DrawCall> squares;
    for (const DrawCall& c : drawbot.Of(DrawCall::kFill))
        if (c.color.red == 0 && c.color.alpha == 1)
            squares.push_back(c);
    ASSERT_EQ(squares.size(), 2u);
    EXPECT_FLOAT_EQ(squares[0].rect.left, 1);
    EXPECT_FLOAT_EQ(squares[0].rect.top, 101);
    EXPECT_FLOAT_EQ(squares[1].rect.left, 101);
    EXPECT_FLOAT_EQ(squares[1].rect.top, 1);
    // 20 pieces, every piece end on the diagonal x + y = 108.
    const auto lines = drawbot.Of(DrawCall::kLine);
    ASSERT_EQ(lines.size(), 20u);
    for (const DrawCall& l : lines) {
        EXPECT_NEAR(l.rect.left + l.rect.top, 108, 1e-3);
        EXPECT_NEAR(l.rect.right + l.rect.bottom, 108, 1e-3);
    }
    // Two frames: no grid, no labels.
    EXPECT_TRUE(drawbot.Of(DrawCall::kText).empty());
    // Back to ease coordinates, rounded to 4 places.
    CustomEase back = editor->GetCurve();
    editor->TransformToEaseCoords(back);
    EXPECT_NEAR(back.GetPoint(0).outTangent.x, 0.3333, 1e-12);
    EXPECT_NEAR(back.GetPoint(1).inTangent.y, 0.6667, 1e-12);
    EXPECT_EQ(back.GetPoint(1).anchor, RPoint2(1, 1));
}

TEST_F(CurveEditorTest, PressOnTheFirstAnchorOnlySelectsIt)
{
    Press(4, 104);
    EXPECT_EQ(editor->GetSelectedPoint(), 0);
    EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
    EXPECT_FALSE(editor->IsModified());
    // Its out-handle mark only (a white square), the handle lines dark.
    RecordingDrawbot drawbot;
    editor->UI_Draw(drawbot);
    int whiteMarks = 0;
    for (const DrawCall& c : drawbot.Of(DrawCall::kFill))
        if (c.color.red == 1 && c.rect.right - c.rect.left < 10)
            ++whiteMarks;
    EXPECT_EQ(whiteMarks, 1);
    // Empty space clears the selection.
    Press(90, 90);
    EXPECT_EQ(editor->GetSelectedPoint(), -1);
    EXPECT_EQ(editor->GetReadout().find(u"--") != std::u16string::npos, true);
}

TEST_F(CurveEditorTest, SegmentPressInsertsAndDragsAndOneUndoRemovesIt)
{
    Drag(54, 54, {{40, 30}});
    ASSERT_EQ(editor->GetCurve().GetNumPoints(), 3);
    EXPECT_NEAR(Anchor(1).x, 40, 1e-4);
    EXPECT_NEAR(Anchor(1).y, 30, 1e-4);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(Key(0, u'z', nubraui::ui::kModCommand));
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2);
    EXPECT_FALSE(editor->IsModified()) << "back at the start of the history";
    // Redo brings it back; a new edit after an undo drops the redo.
    EXPECT_TRUE(Key(0, u'r', nubraui::ui::kModControl));
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 3);
    Key(0, u'z', nubraui::ui::kModCommand);
    editor->ResetToDefaultCurve();
    Key(0, u'r', nubraui::ui::kModCommand);
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2);
}

TEST_F(CurveEditorTest, DraggingAHandleOfASmoothPointTurnsTheOtherAtItsLengthAtThePress)
{
    // An inserted point is smooth: at (40, 30), its in handle at
    // (23.3, 46.7), its out handle at (56.7, 13.3).
    Drag(54, 54, {{40, 30}});
    const EasePoint inserted = editor->GetCurve().GetPoint(1);
    ASSERT_EQ(inserted.tangentMode, 1);
    const double inLength = inserted.anchor.Distance(inserted.inTangent);
    // The out handle dragged right of the point, 30 px and then 20 px away:
    // the in handle points left, at the length it had when pressed.
    Drag(static_cast<float>(inserted.outTangent.x), static_cast<float>(inserted.outTangent.y), {{70, 30}, {60, 30}});
    const EasePoint p = editor->GetCurve().GetPoint(1);
    EXPECT_NEAR(p.anchor.x, 40, 1e-4) << "the anchor stays";
    EXPECT_NEAR(p.outTangent.x, 60, 1e-4);
    EXPECT_NEAR(p.outTangent.y, 30, 1e-4);
    EXPECT_NEAR(p.inTangent.x, 40 - inLength, 1e-3);
    EXPECT_NEAR(p.inTangent.y, 30, 1e-3);
}

TEST_F(CurveEditorTest, OptionPressDeletesAnInteriorAnchorOnly)
{
    Drag(54, 54, {{40, 30}});
    ASSERT_EQ(editor->GetCurve().GetNumPoints(), 3);
    Press(40, 30, nubraui::ui::kModOption);
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2);
    EXPECT_EQ(editor->GetSelectedPoint(), -1);
    EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
    Press(4, 104, nubraui::ui::kModOption);
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2);
    // Each Option-press was a step.
    Key(0, u'z', nubraui::ui::kModCommand);
    Key(0, u'z', nubraui::ui::kModCommand);
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 3);
}

TEST_F(CurveEditorTest, DragLimitsThresholdAndLevelling)
{
    struct Case {
        const char* name;
        nubraui::ui::PointF to;
        double x, y;   // where the inserted anchor ends; x < 0: at most -x
    };
    const Case cases[] = {
        {"under 3 px changes nothing", {56, 52}, 54, 54},
        {"stops 2 px short of the next anchor", {300, 54}, -102, 54},
        {"level with the first anchor within 3 px", {30, 101.5f}, 30, 104},
        {"not levelled from 4 px", {30, 99}, 30, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor = MakeEditor(2);
        Drag(54, 54, {c.to});
        ASSERT_EQ(editor->GetCurve().GetNumPoints(), 3);
        if (c.x < 0) {
            EXPECT_LE(Anchor(1).x, -c.x + 1e-9);
            EXPECT_GT(Anchor(1).x, 54);
        } else {
            EXPECT_NEAR(Anchor(1).x, c.x, 1e-4);
        }
        EXPECT_NEAR(Anchor(1).y, c.y, 1e-4);
        EXPECT_TRUE(editor->IsModified()) << "the press is a step";
        for (int s = 0; s < 2; ++s)
            EXPECT_TRUE(editor->GetCurve().CurveIsSingleValued(s));
    }
}

// Neighbours closer than 4 px leave no place 2 px short of both: the
// point keeps its x and never passes either of them; 4 px apart it has the
// one place between.
TEST_F(CurveEditorTest, AnAnchorBetweenCloseNeighboursNeverPassesThem)
{
    struct Case {
        const char* name;
        double previous, next;  // the neighbours' view x; the point is half way
        float toX;
        double x;  // where the point ends
    };
    const Case cases[] = {
        {"1 px apart, dragged right", 54, 55, 80, 54.5},
        {"1 px apart, dragged left", 54, 55, 20, 54.5},
        {"3 px apart, dragged right", 54, 57, 80, 55.5},
        {"4 px apart: the one place 2 px from both", 54, 58, 80, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ease coordinates of view x; the neighbours 30 px above and below
        // the point, so that a press takes the middle one.
        const auto ex = [](double x) { return (x - 4) / 100; };
        const double mid = (c.previous + c.next) / 2;
        CustomEase curve;
        const auto add = [&](double x, double y) {
            const double e = ex(x), h = 0.0005;
            curve.AppendPoint(EasePointOf(e - h, y, e, y, e + h, y));
        };
        curve.AppendPoint(EasePointOf(0, 0, 0, 0, 0.1, 0.1));
        add(c.previous, 0.2);
        add(mid, 0.5);
        add(c.next, 0.8);
        curve.AppendPoint(EasePointOf(0.9, 0.9, 1, 1, 1, 1));
        editor = MakeEditor(2, curve);
        ASSERT_NEAR(Anchor(2).x, mid, 1e-6);
        Drag(static_cast<float>(mid), 54, {{c.toX, 54}});
        ASSERT_EQ(editor->GetSelectedPoint(), 2);
        EXPECT_NEAR(Anchor(2).x, c.x, 1e-6);
        EXPECT_GT(Anchor(2).x, Anchor(1).x);
        EXPECT_LT(Anchor(2).x, Anchor(3).x);
    }
}

TEST_F(CurveEditorTest, GridOfTwentyFourFramesAndItsLabels)
{
    editor = MakeEditor(24);
    EXPECT_EQ(editor->GetXGrid().labelStep, 5);
    EXPECT_EQ(editor->GetXGrid().firstLabel, 4);
    EXPECT_EQ(editor->GetYGrid().labelStep, 10);
    RecordingDrawbot drawbot;
    editor->UI_Draw(drawbot);
    std::vector<std::u16string> texts;
    for (const DrawCall& c : drawbot.Of(DrawCall::kText))
        texts.push_back(c.text);
    const std::vector<std::u16string> expected{u"5",   u"10",  u"15",  u"20",  u"25",  u"10%", u"20%",
                                               u"30%", u"40%", u"50%", u"60%", u"70%", u"80%", u"90%", u"100%"};
    EXPECT_EQ(texts, expected);
}

TEST_F(CurveEditorTest, NudgesStopOnFrameBoundariesUnlessShifted)
{
    // Ten frames of 10 px: boundaries at x 4, 14, ... 104. X held: no snapping.
    editor = MakeEditor(10);
    nubraui::ui::ScriptedKeyState::Get().SetCharDown(u'x', true);
    Drag(54, 54, {{63.5f, 60.5f}});
    nubraui::ui::ScriptedKeyState::Get().Reset();
    ASSERT_EQ(editor->GetCurve().GetNumPoints(), 3);
    ASSERT_NEAR(Anchor(1).x, 63.5, 1e-4);
    ASSERT_NEAR(Anchor(1).y, 60.5, 1e-4);
    EXPECT_TRUE(Key(nubraui::ui::kKeyRight));
    EXPECT_NEAR(Anchor(1).x, 64, 1e-9) << "a step across a boundary lands on it";
    EXPECT_TRUE(Key(nubraui::ui::kKeyRight, 0, nubraui::ui::kModShift));
    EXPECT_NEAR(Anchor(1).x, 74, 1e-9);
    EXPECT_TRUE(Key(nubraui::ui::kKeyUp, 0, nubraui::ui::kModShift));
    EXPECT_NEAR(Anchor(1).y, 50.5, 1e-9);
    EXPECT_TRUE(Key(nubraui::ui::kKeyDown));
    EXPECT_NEAR(Anchor(1).y, 51.5, 1e-9);
    // Each nudge is a step.
    for (int i = 0; i < 3; ++i)
        Key(0, u'z', nubraui::ui::kModCommand);
    EXPECT_NEAR(Anchor(1).x, 64, 1e-9);
    // The end points never move.
    Press(4, 104);
    Key(nubraui::ui::kKeyRight);
    EXPECT_NEAR(Anchor(0).x, 4, 1e-9);
}

TEST_F(CurveEditorTest, DeleteKeyRemovesTheSelectedInteriorPoint)
{
    Drag(54, 54, {{40, 30}});
    EXPECT_FALSE(Key(nubraui::ui::kKeyForwardDelete));
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2);
    Press(4, 104);
    Key(nubraui::ui::kKeyBackspace);
    EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2);
}

TEST_F(CurveEditorTest, CopiedCurvePastesInAnEditorMadeLater)
{
    Drag(54, 54, {{40, 30}});
    EXPECT_FALSE(BezierCurveEditor::HasClipboardCurve());
    EXPECT_TRUE(Key(0, u'c', nubraui::ui::kModCommand));
    const CustomEase copied = editor->GetCurve();
    editor.reset();
    editor = MakeEditor(12);
    EXPECT_FALSE(Key(0, u'v'));
    EXPECT_TRUE(Key(0, u'v', nubraui::ui::kModCommand));
    EXPECT_EQ(editor->GetCurve(), copied);
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(CurveEditorTest, PlayKeyRequestsAPreviewInItsOwnChange)
{
    std::vector<bool> requests;
    editor->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) {
        requests.push_back(editor->IsPlayRequested());
    });
    EXPECT_TRUE(Key(BezierCurveEditor::kPlayKey));
    EXPECT_FALSE(editor->IsPlayRequested());
    EXPECT_NE(std::find(requests.begin(), requests.end(), true), requests.end());
}

TEST_F(CurveEditorTest, ReadoutNamesTheFrameAndPercent)
{
    editor = MakeEditor(20, CustomEase());
    Drag(54, 54, {{54, 29}});
    // x 54 is halfway: frame 1 + 10; y 29 is 75 percent.
    EXPECT_NEAR(editor->GetSelectedPointFrameValue(), 11, 1e-9);
    EXPECT_NEAR(editor->GetSelectedPointYValue(), 75, 1e-9);
    EXPECT_NE(editor->GetReadout().find(u"11"), std::u16string::npos);
    EXPECT_NE(editor->GetReadout().find(u"75%"), std::u16string::npos);
}

} // namespace
} // namespace tarvel
