// The curve dialogs: the preview is the real command as one undoable step,
// undone before each new one and on Cancel; OK keeps it or runs the command
// once; the strength always opens at 0; Optimize's totals; Advanced
// Smooth keeps one angle limit in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "History/Undo.h"
#include "DialogTestSupport.h"
#include "Dialogs/CurveIlskDialogs.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace sketchviewtest;
using kestoprocore::KSPreferences;

// A hand-drawn outline with small wobbles, selected in the keyframe's drawing.
struct CurveScene {
    // Members are initialised in the order they are declared, and each of the next two reads the
    // one before it: the layer comes from the document and the frame from the layer. Keep this
    // order.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CurveScene()
    {
        layer->SetCurrent();
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 20;
        line.fill.color.all = 0xff000000u;
        // The index returned here is how the path refers to its line style, so the style has to be
        // in the shape before ShapeAddPath.
        const uint16_t index = ShapeFindLine(&frame->shape, &line);
        PATH path;
        // Makes 81 points 50 units apart whose height alternates between 0 and 8, with 1000 added
        // after the middle: k = 40 gives (2000, 0), k = 41 gives (2050, 1008) and k = 42 gives
        // (2100, 1000). The small zigzag gives the curve commands something to remove, and the
        // jump gives them one large feature.
        for (int k = 0; k <= 80; ++k) {
            const SPOINT p{k * 50, (k % 2) * 8 + (k > 40 ? 1000 : 0)};
            PathAddPoint(&path, &p, 0, 0, 0);
        }
        ShapeAddPath(&frame->shape, &path, index, 0, 0);
        ShapeSimplify(&frame->shape);
        // Selecting comes after ShapeSimplify, so the selection is made on the shape's final
        // edges.
        ShapeSelectAll(&frame->shape, 1);
        SRECT changed;
        ShapeCalcUpdate(&frame->shape, &changed);
        view.SetPage(&d.scene);
    }
    // The steps Undo would take.
    int Steps()
    {
        // Follows the chain from the step Undo would take next towards older ones, so an empty
        // history gives 0 and a step that was undone no longer counts.
        int n = 0;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older)
            ++n;
        return n;
    }
};

// Message boxes answered OK and kept.
class CurveMessages : public kestoprocore::alerts::AlertHandler {
public:
    // The object registers its own address and its destructor puts the former handler back. It
    // must therefore stay where it was built, and nested ones must end in reverse order.
    CurveMessages() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~CurveMessages() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        // Answers 1, for OK, at once; no window opens that a test would have to close.
        return 1;
    }
    std::vector<std::string> texts;

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

TEST(CurveDialogModels, APreviewIsOneStepReplacedByTheNextAndUndoneWhenTurnedOff)
{
    CurveScene s;
    tarvel::model::StraightenCurvesIlskDialogModel straighten(&s.view);
    EXPECT_EQ(straighten.strength, 0) << "the strength always opens at 0";
    straighten.ApplyPreview();
    EXPECT_EQ(s.Steps(), 0) << "nothing before a strength above 0";
    straighten.strength = 40;
    straighten.ApplyPreview();
    EXPECT_TRUE(straighten.previewActive);
    EXPECT_EQ(s.Steps(), 1);
    // Goes from 40 to 80 with a preview standing. If the old one were not undone first, the count
    // below would be 2.
    straighten.strength = 80;
    straighten.ApplyPreview();
    EXPECT_EQ(s.Steps(), 1) << "a new preview takes the standing one's place";
    straighten.strength = 0;
    straighten.ApplyPreview();
    EXPECT_FALSE(straighten.previewActive);
    EXPECT_EQ(s.Steps(), 0);
    straighten.strength = 60;
    // At this point no preview stands, since strength 0 took it back, so a count of 0 shows that
    // nothing new was made despite the strength of 60.
    straighten.preview = false;
    straighten.ApplyPreview();
    EXPECT_EQ(s.Steps(), 0) << "no preview with the box off";
    // OK without a standing preview runs the command once.
    EXPECT_TRUE(straighten.ValidateAndApply());
    EXPECT_EQ(s.Steps(), 1);
    // The fallback of -1 lies outside the strength's range, so a value that was never written
    // cannot pass. In the same way the Preview check falls back to true, so only a stored false
    // satisfies it.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Straighten Curves", u"Straighten", -1), 60);
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Straighten Curves", u"Preview", true));
    // Preferences outlast the test and a new model opens with them, so the box is switched on
    // again for the tests that follow.
    KSPreferences::WriteProfileBool(u"Straighten Curves", u"Preview", true);

    // Smooth: the limits not in use are 0 below and, on OK, 360 above.
    tarvel::model::SmoothCurvesIlskDialogModel smooth(&s.view);
    // These are the opening values with no settings changed, which is why a test that stores other
    // angles has to write 90 and 110 back.
    EXPECT_EQ(smooth.belowAngle, 90);
    EXPECT_EQ(smooth.aboveAngle, 110);
    EXPECT_TRUE(smooth.useBelowAngle);
    EXPECT_FALSE(smooth.useAboveAngle);
    // The straightened outline has nothing left to smooth: the preview
    // makes no step, so turning it off takes back nothing (the Straighten
    // step made before stays).
    smooth.strength = 50;
    smooth.DoPreview();
    EXPECT_FALSE(smooth.previewActive);
    smooth.preview = false;
    smooth.DoPreview();
    EXPECT_EQ(s.Steps(), 1) << "the step made before the dialog stays";
    EXPECT_TRUE(smooth.ValidateAndApply());
    KSPreferences::WriteProfileBool(u"Smooth Curves", u"Preview", true);
}

// Initialize brings a model back to how a dialog opens: the settings OK
// wrote, the strength at 0 (written, never read back), no preview standing.
TEST(CurveDialogModels, InitializeGoesBackToTheOpeningStateWithTheSettingsOkWrote)
{
    CurveScene s;
    tarvel::model::SmoothCurvesIlskDialogModel smooth(&s.view);
    // With the preview off, OK itself runs the command and there is no standing step to keep.
    smooth.preview = false;
    smooth.strength = 30;
    smooth.belowAngle = 45;
    smooth.aboveAngle = 150;
    smooth.useAboveAngle = true;
    ASSERT_TRUE(smooth.ValidateAndApply());
    // The fields are moved away from what OK just wrote, so Initialize must really read the
    // settings: 10 has to return to 45, and the switched-off lower limit has to come back on.
    smooth.belowAngle = 10;
    smooth.useBelowAngle = false;
    // Only the flag is set; no preview was made and no step belongs to it. Initialize has to clear
    // it all the same.
    smooth.previewActive = true;
    smooth.Initialize();
    EXPECT_EQ(smooth.strength, 0);
    EXPECT_FALSE(smooth.previewActive);
    EXPECT_EQ(smooth.belowAngle, 45);
    EXPECT_EQ(smooth.aboveAngle, 150);
    EXPECT_TRUE(smooth.useBelowAngle);
    EXPECT_TRUE(smooth.useAboveAngle);
    EXPECT_FALSE(smooth.preview);

    tarvel::model::OptimizeCurvesIlskDialogModel optimize(&s.view);
    // No message handler is installed in this test, so the totals are switched off before OK.
    optimize.showTotals = false;
    optimize.strength = 20;
    ASSERT_TRUE(optimize.ValidateAndApply());
    optimize.showTotals = true;
    optimize.previewActive = true;
    // A made-up count from an earlier preview. It must go back to 0, or a later report could start
    // from a stale number.
    optimize.curvesBefore = 7;
    optimize.Initialize();
    EXPECT_EQ(optimize.strength, 0);
    EXPECT_FALSE(optimize.showTotals);
    EXPECT_FALSE(optimize.previewActive);
    EXPECT_EQ(optimize.curvesBefore, 0);

    tarvel::model::StraightenCurvesIlskDialogModel straighten(&s.view);
    straighten.preview = false;
    straighten.strength = 5;
    ASSERT_TRUE(straighten.ValidateAndApply());
    straighten.preview = true;
    straighten.Initialize();
    EXPECT_EQ(straighten.strength, 0);
    EXPECT_FALSE(straighten.preview);

    for (const char16_t* section : {u"Smooth Curves", u"Optimize Curves", u"Straighten Curves"})
        KSPreferences::WriteProfileBool(section, u"Preview", true);
    KSPreferences::WriteProfileBool(u"Optimize Curves", u"Show Totals", true);
    // The key names look crossed but are not: the limit for angles below a value is stored as the
    // maximum, 90, and the limit for angles above a value as the minimum, 110. The Show Minimum
    // Angle switch belongs to the second.
    KSPreferences::WriteProfileInt(u"Smooth Curves", u"Maximum Angle", 90);
    KSPreferences::WriteProfileInt(u"Smooth Curves", u"Minimum Angle", 110);
    KSPreferences::WriteProfileBool(u"Smooth Curves", u"Show Minimum Angle", false);
}

TEST(CurveDialogModels, OptimizeReportsItsTotalsFromThePreviewOrItsOwnRun)
{
    // The percentage is the share removed: from 10 to 7 is 3 of 10, so 30; from 3 to 2 is a third,
    // shown as 33 without decimals. With 0 curves before there is nothing to divide by, and the
    // text says 0.
    EXPECT_NE(tarvel::dialogs::OptimizeTotalsMessage(10, 7).find(u"a 30% reduction"), std::u16string::npos);
    EXPECT_NE(tarvel::dialogs::OptimizeTotalsMessage(3, 2).find(u"a 33% reduction"), std::u16string::npos);
    EXPECT_NE(tarvel::dialogs::OptimizeTotalsMessage(0, 0).find(u"a 0% reduction"), std::u16string::npos);
    // Both ways must end alike. With a preview standing, OK keeps that step and reports its
    // totals; without one, OK runs the command and reports from that run. A second run on top of
    // the preview would show as two steps.
    for (const bool previewed : {true, false}) {
        SCOPED_TRACE(previewed ? "previewed" : "run on OK");
        CurveScene s;
        CurveMessages messages;
        tarvel::model::OptimizeCurvesIlskDialogModel optimize(&s.view);
        EXPECT_TRUE(optimize.showTotals);
        optimize.strength = 100;
        optimize.preview = previewed;
        // Called in both rounds on purpose: with the box off it must do nothing, even at strength
        // 100.
        optimize.ApplyPreview();
        EXPECT_EQ(optimize.previewActive, previewed);
        EXPECT_EQ(s.Steps(), previewed ? 1 : 0);
        EXPECT_TRUE(optimize.ValidateAndApply());
        EXPECT_EQ(s.Steps(), 1) << "one step either way";
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("The original shapes had"), std::string::npos) << messages.texts[0];
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Optimize Curves", u"Strength", -1), 100);
    }
    // The last round stored the preview as off, so the setting is put back for later tests.
    KSPreferences::WriteProfileBool(u"Optimize Curves", u"Preview", true);
}

TEST(CurveDialogs, SmoothKeepsOneLimitInUseAndCancelTakesThePreviewBack)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CurveScene s;
        // Read before the dialog opens, because earlier tests may have left any strength here, or
        // none, which reads as -1. Cancel is judged by this value being unchanged, not by a fixed
        // number.
        const int stored = KSPreferences::GetProfileInt(u"Smooth Curves", u"Strength", -1);
        // The script has to be in place before the dialog function is called, since that call
        // returns only once the window closes. The script therefore ends by asking for OK or
        // Cancel itself.
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            using namespace nubraui::controls;
            auto* below = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CHECKBOX_BELOW"));
            auto* above = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CHECKBOX_ABOVE"));
            auto* strength = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "UI_INLINE_STRENGTH"));
            ASSERT_TRUE(below && above && strength);
            EXPECT_FALSE(window.GetTextEditReturnClosesDialog()) << "Return in a field only commits it";
            EXPECT_EQ(strength->GetNumber(), 0);
            EXPECT_EQ(above->GetValue(), 0);
            // The dialog opens with the lower limit on and the upper one off. Switching the lower
            // one off would leave none, so the upper one comes on; switching that off brings the
            // lower one back.
            below->Toggle();
            EXPECT_EQ(above->GetValue(), 1) << "one limit stays in use";
            above->Toggle();
            EXPECT_EQ(below->GetValue(), 1);
            // Two commits in a row each make a preview. The first must be undone before the
            // second, leaving one step, and OK later stores the second value, 60.
            strength->UI_UserCommittedText(u"37.8");
            strength->UI_UserCommittedText(u"60");
            EXPECT_EQ(s.Steps(), 1) << "each preview replaced the one before";
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        tarvel::dialogs::DoSmoothCurvesIlskDialog(&s.view);
        EXPECT_EQ(run.Runs(), 1);
        // The scene starts with an empty history, so OK leaves exactly the preview's step and
        // Cancel leaves nothing.
        EXPECT_EQ(s.Steps(), ok ? 1 : 0);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Smooth Curves", u"Strength", -1), ok ? 60 : stored)
            << "Cancel writes nothing";
    }
}

// The strength of Optimize and Straighten is a hot-text number kept within
// 0 to 100: what is typed in place is shown within the range and used
// truncated; a text that is no number keeps the value.
TEST(CurveDialogs, TheStrengthKeepsToItsRangeAndIsUsedTruncated)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        // The shown and the used value are kept apart because they can differ: 37.8 stays visible
        // with its decimals while the command and the stored setting get 37.
        const char16_t* typed;
        double shown;
        int used;
    };
    // 150 and -5 are pulled to the ends of the range, 100 and 0, and this already shows in the
    // field. The text abc is no number, so the 20 committed just before it stays.
    const Case cases[] = {{u"37.8", 37.8, 37}, {u"150", 100, 100}, {u"-5", 0, 0}, {u"abc", 20, 20}};
    for (const bool optimize : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(optimize ? "Optimize " : "Straighten ") + CString(c.typed).ToUtf8());
            CurveScene s;
            // Takes the totals box that Optimize may raise on OK, so the run does not wait for an
            // answer.
            CurveMessages messages;
            // Starts outside the range of 0 to 100, so a script that never got as far as reading
            // the field fails the comparison.
            double shown = -1;
            dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
                auto* strength =
                    dynamic_cast<nubraui::controls::UI_HotTextNumber*>(FindViewByID(window, "UI_STRENGTH"));
                ASSERT_TRUE(strength);
                // Gives every case the same known start. Without it the abc case would keep the
                // opening 0 and look just like a value pulled up to the lower end.
                strength->UI_UserCommittedText(u"20");
                strength->UI_UserCommittedText(c.typed);
                // Read before OK is asked for, while the control is sure to exist; the comparison
                // waits until the dialog has returned.
                shown = strength->GetNumber();
                window.RequestDefault();
            });
            if (optimize)
                tarvel::dialogs::DoOptimizeCurvesIlskDialog(&s.view);
            else
                tarvel::dialogs::DoStraightenCurvesIlskDialog(&s.view);
            EXPECT_EQ(run.Runs(), 1);
            EXPECT_DOUBLE_EQ(shown, c.shown);
            // The two dialogs store their strength under different keys: Strength for Optimize,
            // but Straighten for Straighten.
            EXPECT_EQ(optimize ? KSPreferences::GetProfileInt(u"Optimize Curves", u"Strength", -1)
                               : KSPreferences::GetProfileInt(u"Straighten Curves", u"Straighten", -1),
                      c.used);
        }
    }
}

} // namespace
