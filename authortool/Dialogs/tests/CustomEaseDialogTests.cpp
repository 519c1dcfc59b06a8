// The Custom Ease dialog over a stage with classic tweens: OK without an
// edit applies nothing, an edit survives switching the property, the one
// setting shows the all-properties curve, several selected frames get the
// curves in one step that Undo takes back, and Cancel after Play leaves
// the frame as it was; the tween icon beside the curve shows the picture of
// the interface language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "SketchView/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Dialogs/CustomEaseIlskDialog.h"
#include "mivrel/Exceptions.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/PictureControls.h"
#include "Utility/Language.h"
#include "Utility/MasterHandlers.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"

namespace {

using namespace nubraui::controls;
using namespace sketchviewtest;
using nubraui::ui::MouseEvent;

// A test view whose frame selection the tests fill by hand. Left empty, as in the tests that edit
// one tween, OK writes only to the frame the dialog was opened for.
class EaseSelectingView : public TestSketchView {
public:
    // With `failAtRead` set, that read of the selection from now on (1 the
    // next) fails as an edit that runs out of memory part way.
    CFrameSelectionList* GetFrameSelectionList() override
    {
        // Counts down to the failing read: with 2, the first call leaves 1 and returns the list,
        // the second reaches 0 and throws. The counter then rests at 0, so later reads work again
        // without a reset.
        if (failAtRead > 0 && --failAtRead == 0)
            AfxThrowMemoryException();
        return &frames;
    }
    CFrameSelectionList frames;
    int failAtRead = 0;
};

// Records the alerts instead of showing them.
class EaseAlerts : public kestoprocore::alerts::AlertHandler {
public:
    // The handler that was installed before is kept and put back by the destructor, so objects of
    // this class must end in the reverse order of their creation, as locals do.
    EaseAlerts() : previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~EaseAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int count = 0;

protected:
    // Answering OK lets the code that raised the alert carry on without waiting for a user. The
    // tests look only at the count.
    int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override
    {
        ++count;
        return alertstyle::kAnswerOk;
    }

private:
    kestoprocore::alerts::AlertHandler* previous;
};

// Two classic tweens of 10 frames on one layer.
struct EaseTweenStage {
    // The order of these members matters: the initializer of layer calls into d, so d has to come
    // first, and view, declared last, is destroyed before the document whose scene it shows.
    StageDocument d;
    // Three spans are created, but the constructor turns only the first two into tweens, so the
    // tests use frame indexes 0 and 1.
    CPicLayer* layer = d.AddLayer({10, 10, 1});
    EaseSelectingView view;
    EaseTweenStage()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        for (int i = 0; i < 2; ++i) {
            Frame(i)->SetKeyMode(CPicFrame::kClassicTween);
            Frame(i)->AllocateCustomEaseArray();
        }
        // Drops the undo steps of the setup. The tests rely on this twice: a null GetCurrentUndo()
        // then means the dialog recorded nothing, and one HandleEditUndo() takes back the dialog's
        // step and not a piece of the stage.
        d.doc.FreeTransactions(0);
    }
    // Finds a key frame by its position among the layer's children, counting from 0. Children that
    // are not frames do not advance the count, since i++ runs only when f is set. An index past
    // the end gives null, which the callers do not test for.
    CPicFrame* Frame(int index)
    {
        int i = 0;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
            if (CPicFrame* f = child->GetCPicFramePtr(); f && i++ == index)
                return f;
        return nullptr;
    }
    // Returns a copy of the curve, so a result kept in a local stays as it was when a later undo
    // or dialog changes the frame.
    CustomEase Curve(int frame, int target)
    {
        CustomEase c;
        Frame(frame)->GetCustomEase(unsigned(target), c);
        return c;
    }
};

// Looks a control up by its ID and checks its type. A missing control and one of another class
// both give null and a failure naming the ID. EXPECT is used because ASSERT cannot return from a
// function with a result, so the caller has to test the pointer before using it.
template <class T> T* EaseControl(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Drags the middle of the shown diagonal up to three quarters of the height.
void BendEaseCurve(tarvel::BezierCurveEditor& editor)
{
    editor.UI_SetShown(true);
    // The plot starts 4 in from the editor's edge on both axes. For a plot 200 wide and 200 high
    // the press lands at (104, 104), on the diagonal but away from its two end points, so the drag
    // makes a third point.
    const float midX = float(4 + editor.PlotWidth() / 2), midY = float(4 + editor.PlotHeight() / 2);
    editor.UI_DoMouseEvent(&editor, MouseEvent(MouseEvent::kPress, 1, 1, {midX, midY}, 0));
    // The press is handed straight to the editor, while the move and the release go through the
    // node manager that dispatches the rest of a drag.
    auto* manager = nubraui::ui::UI_NodeManager::Get(true);
    // The y coordinate grows downwards, so a quarter of the height from the top is an ease value
    // of about 0.75. With a height of 200 the target is y = 4 + 50 + 1 = 55, which is 51 below the
    // top of the plot, or 149 / 200 = 0.745.
    const nubraui::ui::PointF to{midX, float(4 + editor.PlotHeight() / 4) + 1};
    manager->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 1, to, 0));
    manager->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, to, 0));
}

// The diagonal with a middle point.
CustomEase BentEase()
{
    CustomEase bent;
    bent.AllocateDefaultPoints();
    // Splits the only segment at its middle, so the new point has index 1 and the old end point
    // moves to index 2. The tests recognize this curve by its 3 points against the 2 of the plain
    // diagonal, not by its shape.
    bent.InsertPoint(0, 0.5);
    return bent;
}

// The diagonal, exactly or as the editor hands it back (its handles
// rounded to 4 places, still on the line).
bool OnTheDiagonal(const CustomEase& curve)
{
    if (curve.IsDefaultEase())
        return true;
    if (curve.GetNumPoints() != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        const EasePoint p = curve.GetPoint(i);
        // Exact comparison is right here: x and y start equal and are rounded the same way, so a
        // handle at one third becomes (0.3333, 0.3333) and still matches. A tolerance would let a
        // slightly bent curve through.
        for (const RPoint2& q : {p.inTangent, p.anchor, p.outTangent})
            if (q.x != q.y)
                return false;
    }
    // Checking x is enough, because the loop has already shown that y equals x at both anchors:
    // the curve runs from (0, 0) to (1, 1).
    return curve.GetPoint(0).anchor.x == 0 && curve.GetPoint(1).anchor.x == 1;
}

// Opens the dialog for the first tween and lets the driver act as the user. The result is 1 when
// OK closed the dialog and 0 when Cancel did; changed is the caller's flag, which the dialog sets
// when it applied something.
int RunEaseDialog(EaseTweenStage& s, bool& changed, std::function<void(UI_Dialog&)> driver)
{
    // Has to be a named local: it must live until the dialog call below returns, since the driver
    // runs during that call.
    dialogtest::ScriptedRun run(std::move(driver));
    return tarvel::dialogs::DoCustomEaseIlskDialog(&s.view, s.Frame(0), changed);
}

TEST(CustomEaseDialog, OkWithoutAnEditAppliesNothing)
{
    // Declared before the stage, so the application is there while the document and the view are
    // built and is destroyed after them.
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    bool changed = false;
    const int answer = RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        // An ASSERT that fails in a driver leaves only the lambda. The checks after the dialog
        // still run, so they must not depend on pointers found in here.
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2) << "the default diagonal";
        EXPECT_EQ(EaseControl<UI_Popup>(window, "UI_POPUP_PROPERTY")->GetValue(), 0);
        window.RequestDefault();
    });
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(s.Frame(0)->HasCustomEase());
    // No undo step at all, not even an empty one: OK on an untouched dialog must not add an entry
    // to the history.
    EXPECT_EQ(s.d.doc.GetCurrentUndo(), nullptr);
    // No scripted driver is alive at this point, so a null frame has to be answered with 0 without
    // a dialog waiting for input.
    EXPECT_EQ(tarvel::dialogs::DoCustomEaseIlskDialog(&s.view, nullptr, changed), 0);
}

TEST(CustomEaseDialog, ARotationEditSurvivesSwitchingToPositionAndUndoTakesItBack)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    // With one setting for all properties the property popup is disabled, so the frame must have
    // separate curves before the dialog opens.
    s.Frame(0)->SetUseSingleEaseCurve(false);
    bool changed = false;
    RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* popup = EaseControl<UI_Popup>(window, "UI_POPUP_PROPERTY");
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_TRUE(popup && editor);
        popup->UI_UserChose(CustomEase::kRotation);
        BendEaseCurve(*editor);
        EXPECT_EQ(editor->GetCurve().GetNumPoints(), 3);
        // The editor holds one curve at a time. Choosing another property must therefore store the
        // rotation curve in the dialog before position's curve replaces it, or the bend would be
        // lost here.
        popup->UI_UserChose(CustomEase::kPosition);
        EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2) << "position's own curve";
        // The editor's modified flag speaks only for the curve now shown. It is false although
        // rotation was edited, so OK has to remember edits made before a switch; changed being
        // true below proves that it does.
        EXPECT_FALSE(editor->IsModified());
        window.RequestDefault();
    });
    EXPECT_TRUE(changed);
    EXPECT_TRUE(s.Frame(0)->HasCustomEase());
    EXPECT_FALSE(s.Frame(0)->UsesSingleEaseCurve());
    const CustomEase rotation = s.Curve(0, CustomEase::kRotation);
    ASSERT_EQ(rotation.GetNumPoints(), 3);
    // The tolerance allows for the drag landing on whole pixels and for the extra pixel in
    // BendEaseCurve, which in a plot 200 high moves the value from 0.75 to 0.745.
    EXPECT_NEAR(rotation.GetPoint(1).anchor.x, 0.5, 0.02);
    EXPECT_NEAR(rotation.GetPoint(1).anchor.y, 0.75, 0.02);
    // Position was on show in the editor, so its handles may come back rounded to 4 places.
    // IsDefaultEase() would be too strict for it.
    EXPECT_TRUE(OnTheDiagonal(s.Curve(0, CustomEase::kPosition))) << "position as the editor showed it";
    EXPECT_TRUE(s.Curve(1, CustomEase::kRotation).IsDefaultEase()) << "one frame selected: only the dialog's";
    s.view.HandleEditUndo();
    // The undo restores both the curve and the frame's custom ease state, not just one of them.
    EXPECT_TRUE(s.Curve(0, CustomEase::kRotation).IsDefaultEase());
    EXPECT_FALSE(s.Frame(0)->HasCustomEase());
}

TEST(CustomEaseDialog, OneSettingShowsTheAllCurveAndAppliesTheChoiceAlone)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    s.Frame(0)->SetUseSingleEaseCurve(false);
    // The all-properties curve has a middle point; position has none.
    s.Frame(0)->SetCustomEase(CustomEase::kAll, BentEase());
    bool changed = false;
    RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* popup = EaseControl<UI_Popup>(window, "UI_POPUP_PROPERTY");
        auto* box = EaseControl<UI_Checkbox>(window, "UI_CHECKBOX_USEONESETTING");
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_TRUE(popup && box && editor);
        EXPECT_TRUE(popup->IsEnabled());
        EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2);
        // The three toggles take the box from off to on, off and on again. The first shows that
        // the common curve replaces the property's curve and locks the popup, the second that the
        // popup returns to its earlier value.
        box->Toggle();
        EXPECT_FALSE(popup->IsEnabled());
        EXPECT_EQ(editor->GetCurve().GetNumPoints(), 3) << "the all-properties curve";
        box->Toggle();
        EXPECT_TRUE(popup->IsEnabled());
        EXPECT_EQ(popup->GetValue(), 0);
        // Leaves the box on, unlike the frame's setting. No curve was edited, so this difference
        // alone must make OK apply and report a change.
        box->Toggle();
        window.RequestDefault();
    });
    EXPECT_TRUE(changed) << "the choice differs from the frame's";
    EXPECT_TRUE(s.Frame(0)->UsesSingleEaseCurve());
}

TEST(CustomEaseDialog, TwoSelectedFramesGetTheCurvesInOneStep)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    // The range covers frames 0 to 19, the two tweens of 10, although the dialog itself is opened
    // for the first of them.
    s.view.frames.AddItem(CFrameSelection(s.layer, 0, 20));
    bool changed = false;
    RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_NE(editor, nullptr);
        BendEaseCurve(*editor);
        window.RequestDefault();
    });
    EXPECT_TRUE(changed);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(s.Frame(f)->HasCustomEase());
        // The frames still use one setting for all properties, so the edit belongs to the kAll
        // curve and not to position.
        EXPECT_EQ(s.Curve(f, CustomEase::kAll).GetNumPoints(), 3);
    }
    // Undo is called once, and both frames must be back afterwards. With one step per frame, one
    // of them would keep its curve.
    s.view.HandleEditUndo();
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(s.Frame(f)->HasCustomEase());
        EXPECT_TRUE(s.Curve(f, CustomEase::kAll).IsDefaultEase());
    }
}

// Each property set apart: the second selected frame takes all six curves
// of the dialog, the ones not edited too (its own bent scale curve goes).
TEST(CustomEaseDialog, TwoSelectedFramesGetAllSixCurves)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    // Only frame 0 is switched to separate curves. Frame 1 keeps its setting, so the check after
    // the dialog shows that the setting is copied along with the curves.
    s.Frame(0)->SetUseSingleEaseCurve(false);
    s.Frame(1)->SetCustomEase(CustomEase::kScale, BentEase());
    s.view.frames.AddItem(CFrameSelection(s.layer, 0, 20));
    bool changed = false;
    RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* popup = EaseControl<UI_Popup>(window, "UI_POPUP_PROPERTY");
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_TRUE(popup && editor);
        // The second pass switches away from the freshly bent rotation curve, so this also checks
        // that more than one edit is kept until OK.
        for (int target : {CustomEase::kRotation, CustomEase::kFilters}) {
            popup->UI_UserChose(target);
            BendEaseCurve(*editor);
        }
        window.RequestDefault();
    });
    EXPECT_TRUE(changed);
    for (int f = 0; f < 2; ++f)
        for (int target = 0; target < CustomEase::kTargetCount; ++target) {
            SCOPED_TRACE(testing::Message() << "frame " << f << ", curve " << target);
            // The two edited targets must have 3 points. The rest must lie on the diagonal, which
            // for the scale curve of frame 1 means that its own 3 points were replaced.
            const bool edited = target == CustomEase::kRotation || target == CustomEase::kFilters;
            if (edited)
                EXPECT_EQ(s.Curve(f, target).GetNumPoints(), 3);
            else
                EXPECT_TRUE(OnTheDiagonal(s.Curve(f, target)));
            // Position was shown before the rotation; scale, color and all
            // were never shown and stay the default.
            if (target == CustomEase::kScale || target == CustomEase::kColor || target == CustomEase::kAll)
                EXPECT_TRUE(s.Curve(f, target).IsDefaultEase());
        }
    EXPECT_FALSE(s.Frame(1)->UsesSingleEaseCurve());
    s.view.HandleEditUndo();
    // The undo step has to hold the old curves of the frame itself. Resetting it to the defaults
    // would give 2 points here instead of 3.
    EXPECT_EQ(s.Curve(1, CustomEase::kScale).GetNumPoints(), 3) << "Undo gives the frame its own curve back";
    EXPECT_TRUE(s.Curve(1, CustomEase::kRotation).IsDefaultEase());
}

// A curve shown and left alone goes back as the editor holds it, at the
// editor's 4 places, edited or not: with two frames selected (so that OK
// writes without an edit) both get position's curve rounded, and the
// rotation curve the diagonal shown for it.
TEST(CustomEaseDialog, AnUneditedCurveGoesBackAsTheEditorHoldsIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    s.Frame(0)->SetUseSingleEaseCurve(false);
    CustomEase fine;
    fine.AllocateDefaultPoints();
    fine.InsertPoint(0, 0.5);
    // GetPoint's result is held in a local, so the new values reach the curve only through the
    // SetPoint call below.
    EasePoint middle = fine.GetPoint(1);
    // The coordinates have more than 4 places and round in both directions: 0.123456 goes up to
    // 0.1235 and 0.654321 goes down to 0.6543. Cutting the digits off would fail on the first.
    middle.anchor = RPoint2(0.123456, 0.654321);
    middle.inTangent = RPoint2(0.0612345, 0.5432109);
    middle.outTangent = RPoint2(0.2345678, 0.7654321);
    fine.SetPoint(1, middle);
    // If the frame refused this curve, the values checked later would say nothing about rounding,
    // so the test stops here.
    ASSERT_TRUE(s.Frame(0)->SetCustomEase(CustomEase::kPosition, fine));
    s.view.frames.AddItem(CFrameSelection(s.layer, 0, 20));
    bool changed = false;
    // Starts as true so that the check after the dialog also fails if the driver never got as far
    // as reading the flag.
    bool modified = true;
    RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* popup = EaseControl<UI_Popup>(window, "UI_POPUP_PROPERTY");
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_TRUE(popup && editor);
        // Moving on to rotation makes the dialog take position's curve back from the editor, and
        // shows a second curve that is also left alone.
        popup->UI_UserChose(CustomEase::kRotation);
        modified = editor->IsModified();
        window.RequestDefault();
    });
    EXPECT_FALSE(modified);
    EXPECT_TRUE(changed) << "two frames take the curves";
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const CustomEase position = s.Curve(f, CustomEase::kPosition);
        ASSERT_EQ(position.GetNumPoints(), 3);
        const EasePoint p = position.GetPoint(1);
        // The tolerance is far below the rounding step: the unrounded 0.123456 is 0.000044 away
        // from 0.1235 and would fail.
        EXPECT_NEAR(p.anchor.x, 0.1235, 1e-12);
        EXPECT_NEAR(p.anchor.y, 0.6543, 1e-12);
        EXPECT_NEAR(p.inTangent.x, 0.0612, 1e-12);
        EXPECT_NEAR(p.inTangent.y, 0.5432, 1e-12);
        EXPECT_NEAR(p.outTangent.x, 0.2346, 1e-12);
        EXPECT_NEAR(p.outTangent.y, 0.7654, 1e-12);
        const CustomEase rotation = s.Curve(f, CustomEase::kRotation);
        EXPECT_TRUE(OnTheDiagonal(rotation));
        // The default handle at one third comes back as 0.3333, which tells a curve that passed
        // through the editor from an untouched default.
        EXPECT_NEAR(rotation.GetPoint(0).outTangent.x, 0.3333, 1e-12) << "the diagonal as the editor showed it";
        EXPECT_TRUE(s.Curve(f, CustomEase::kScale).IsDefaultEase()) << "never shown";
    }
}

// A write that fails part way leaves the caller's flag as it was (the
// inspector passes whether its ease is mixed), writes nothing and keeps the
// dialog open.
TEST(CustomEaseDialog, AFailedApplyLeavesTheCallersFlagAndTheFrames)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    s.view.frames.AddItem(CFrameSelection(s.layer, 0, 20));
    EaseAlerts alerts;
    // Starts as true to catch a dialog that clears the flag on failure; starting with false would
    // hide that.
    bool changed = true;
    bool stayed = false;
    const int answer = RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_NE(editor, nullptr);
        BendEaseCurve(*editor);
        s.view.failAtRead = 2;  // the count of the selection passes, the write's read fails
        window.RequestDefault();
        // Makes sure that a countdown still pending cannot throw during the Cancel below.
        s.view.failAtRead = 0;
        // Read before RequestCancel, which closes the window and would make the answer useless.
        stayed = !window.IsClosed();
        window.RequestCancel();
    });
    // OK was pressed but did not complete, so the result is that of the Cancel that ended the
    // dialog.
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(alerts.count, 1);
    EXPECT_TRUE(changed) << "only ever set, never cleared";
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(s.Frame(f)->HasCustomEase());
    }
    // The failed write must not leave a half-made undo step behind either.
    EXPECT_EQ(s.d.doc.GetCurrentUndo(), nullptr);
}

TEST(CustomEaseDialog, CancelAfterPlayRestoresTheOpeningCurves)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    bool changed = false;
    const int answer = RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_NE(editor, nullptr);
        BendEaseCurve(*editor);
        // Play writes the edited curve into the real frame so that the preview can show it. That
        // is why Cancel has something to restore, even though OK was never pressed.
        EaseControl<UI_InteractiveControlView>(window, "UI_BTN_PLAY")->UI_UserChangedValue(1);
        EXPECT_TRUE(s.Frame(0)->HasCustomEase()) << "the preview is in the frame";
        EXPECT_EQ(s.Curve(0, CustomEase::kAll).GetNumPoints(), 3);
        window.RequestCancel();
    });
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(s.Frame(0)->HasCustomEase());
    EXPECT_TRUE(s.Curve(0, CustomEase::kAll).IsDefaultEase());
    // The preview's write and its reversal both stay out of the undo history.
    EXPECT_EQ(s.d.doc.GetCurrentUndo(), nullptr);
}

// A curve copied in one Custom Ease dialog, closed with Cancel, pastes into
// the dialog opened later for the other tween, and its OK applies it.
TEST(CustomEaseDialog, ACurveCopiedInOneDialogPastesInOneOpenedLater)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    // The copied curve is kept outside the single editor, so it outlives a dialog and a test. It
    // is cleared here against leftovers from earlier tests, and again at the end for the later
    // ones.
    tarvel::BezierCurveEditor::ClearClipboardForTesting();
    using nubraui::ui::KeyboardEvent;
    // Sends a letter with the command modifier, as the copy and paste shortcuts do, and returns
    // whether the editor took the key.
    const auto command = [](tarvel::BezierCurveEditor& editor, char16_t ch) {
        return editor.UI_DoKeyboardEvent(&editor, KeyboardEvent(KeyboardEvent::kPress, ch, 0, true, false,
                                                                nubraui::ui::kModCommand));
    };
    CustomEase copied;
    bool changed = false;
    RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_NE(editor, nullptr);
        BendEaseCurve(*editor);
        EXPECT_TRUE(command(*editor, u'c'));
        // Copied out by value, because the editor is gone once the dialog closes.
        copied = editor->GetCurve();
        window.RequestCancel();
    });
    ASSERT_EQ(copied.GetNumPoints(), 3);
    EXPECT_TRUE(s.Curve(0, CustomEase::kAll).IsDefaultEase()) << "Cancel applied nothing";
    // RunEaseDialog opens the first tween, so the second dialog is set up by hand for Frame(1).
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetCurve().GetNumPoints(), 2) << "the other tween's own diagonal";
        EXPECT_TRUE(command(*editor, u'v'));
        EXPECT_EQ(editor->GetCurve(), copied);
        window.RequestDefault();
    });
    // The dialog sets this flag but does not clear it, so it is reset to make the next check speak
    // for the second dialog alone.
    changed = false;
    EXPECT_EQ(tarvel::dialogs::DoCustomEaseIlskDialog(&s.view, s.Frame(1), changed), 1);
    EXPECT_TRUE(changed);
    EXPECT_EQ(s.Curve(1, CustomEase::kAll).GetNumPoints(), 3);
    EXPECT_TRUE(s.Curve(0, CustomEase::kAll).IsDefaultEase());
    tarvel::BezierCurveEditor::ClearClipboardForTesting();
}

// Play starts the preview with the edited curve and, pressed while it
// plays, stops it; the play key in the curve editor does what Play does;
// Stop stops it.
TEST(CustomEaseDialog, PlayTogglesThePreviewAndThePlayKeyPlaysLikeIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    EaseTweenStage s;
    bool changed = false;
    RunEaseDialog(s, changed, [&](UI_Dialog& window) {
        auto* editor = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
        auto* play = EaseControl<UI_InteractiveControlView>(window, "UI_BTN_PLAY");
        auto* stop = EaseControl<UI_InteractiveControlView>(window, "UI_BTN_STOP");
        ASSERT_TRUE(editor && play && stop);
        ASSERT_FALSE(s.view.Playing());
        play->UI_UserChangedValue(1);
        EXPECT_TRUE(s.view.Playing());
        play->UI_UserChangedValue(1);
        EXPECT_FALSE(s.view.Playing()) << "Play pressed while playing stops";
        BendEaseCurve(*editor);
        EXPECT_FALSE(s.view.Playing()) << "an edit plays nothing";
        // Play has already written the unedited curve to the frame once, so the check asks only
        // that the bent one with its 3 points has not arrived.
        EXPECT_NE(s.Curve(0, CustomEase::kAll).GetNumPoints(), 3) << "the edit is not in the frame yet";
        using nubraui::ui::KeyboardEvent;
        const KeyboardEvent key(KeyboardEvent::kPress, 0, tarvel::BezierCurveEditor::kPlayKey, false);
        EXPECT_TRUE(editor->UI_DoKeyboardEvent(editor, key));
        EXPECT_TRUE(s.view.Playing()) << "the play key plays";
        EXPECT_EQ(s.Curve(0, CustomEase::kAll).GetNumPoints(), 3) << "with the edited curve";
        EXPECT_FALSE(editor->IsPlayRequested()) << "the request lasts while it is sent";
        stop->UI_UserChangedValue(1);
        EXPECT_FALSE(s.view.Playing());
        // Starts the preview again after Stop, so that Cancel has a running one to end.
        editor->UI_DoKeyboardEvent(editor, key);
        EXPECT_TRUE(s.view.Playing());
        window.RequestCancel();
    });
    EXPECT_FALSE(s.view.Playing()) << "Cancel stops the preview";
    EXPECT_TRUE(s.Curve(0, CustomEase::kAll).IsDefaultEase());
}

// The interface language while it lives.
struct InterfaceLanguage {
    // The old locale is saved in the initializer list, before the body replaces it. Objects of
    // this type must nest, since each puts back what it found.
    explicit InterfaceLanguage(const char16_t* code) : kept(LangPicker::GetInstance().GetUILocale())
    {
        LangPicker::GetInstance().SetUILocale(CString(code));
    }
    ~InterfaceLanguage() { LangPicker::GetInstance().SetUILocale(kept); }
    CString kept;
};

TEST(CustomEaseDialog, TheTweenIconBesideTheCurveShowsTheTweenPicture)
{
    {
        SCOPED_TRACE("the application's resources");
        dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
        InterfaceLanguage english(u"en_US");
        EaseTweenStage s;
        bool changed = false;
        std::string picture;
        RectF icon, editor;
        RunEaseDialog(s, changed, [&](UI_Dialog& window) {
            auto* image = EaseControl<UI_StaticImage>(window, "UI_ICON_TWEEN");
            auto* curve = EaseControl<tarvel::BezierCurveEditor>(window, "UI_BEZIERCURVE");
            ASSERT_TRUE(image && curve);
            // With no picture shown the name stays empty and the comparison after the dialog
            // fails, instead of a null being followed here.
            if (UI_PictureP shown = image->GetCurrentPicture())
                picture = shown->name;
            icon = image->GetFrame();
            editor = curve->GetFrame();
            window.RequestCancel();
        });
        EXPECT_EQ(picture, "Tween.png");
        EXPECT_EQ(icon.width, 22);
        EXPECT_EQ(icon.height, 80);
        EXPECT_LE(icon.x + icon.width, editor.x) << "left of the curve";
    }
    // A resource folder of its own: "Tween" and a French variant.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tween-icon-" + std::to_string(getpid()));
    // The process ID in the folder name keeps test runs going on at the same time apart. The
    // pictures are looked up in the png subfolder.
    std::filesystem::create_directories(folder / "png");
    // The files hold plain words instead of image data, so the bytes tell which file was loaded.
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the application is created.
    std::ofstream(folder / "png" / "Tween.png") << "english";
    std::ofstream(folder / "png" / "Tween_fr_fr.png") << "french";
    dialogtest::TestApp app(folder);
    struct Case {
        const char16_t* language;
        const char* picture;   // null: none
        const char* bytes;
    };
    // The plain name serves English, and French takes the suffix _fr_fr in lower case. German has
    // no file, and the expected result is no picture, not the English one.
    for (const Case& c : {Case{u"en_US", "Tween.png", "english"}, Case{u"fr_FR", "Tween_fr_fr.png", "french"},
                          Case{u"de_DE", nullptr, nullptr}}) {
        SCOPED_TRACE(CString(c.language).ToUtf8());
        InterfaceLanguage language(c.language);
        // A new message for each language, so a picture supplied for the case before cannot pass
        // for this one.
        UI_PictureSupplyMessage message(nullptr, 0, 1.0);
        tarvel::dialogs::CustomEaseIlskDialog::SupplyTweenIconImage(&message);
        const UI_PictureP& shown = message.GetImage();
        if (!c.picture) {
            EXPECT_FALSE(shown) << "no resource of that language";
            // The checks below follow the picture pointer, so the case without a picture has to
            // end here.
            continue;
        }
        ASSERT_TRUE(shown && shown->bytes);
        EXPECT_EQ(shown->name, c.picture);
        EXPECT_EQ(std::string(shown->bytes->begin(), shown->bytes->end()), c.bytes);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
