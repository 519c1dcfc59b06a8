// The Stroke Style dialog: the parameters it takes from the stroke at
// opening (and puts into a stroke that lacks them), the thickness text,
// the two conversions from points, switching types within one opening,
// the flags byte, and a run on screen: the preview follows the edits, the
// controls of the stroke's type only are shown, a refused thickness is
// reported once on commit, OK hands the edited stroke over and Cancel
// leaves the caller's byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "DialogTestSupport.h"
#include "Dialogs/LineStyleIlskDialog.h"
#include "Dialogs/tests/RecordedMessages.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"

namespace {

using namespace nubraui::controls;
using tarvel::model::LineStyleIlskDialogModel;

// Builds the stroke that the tests open the dialog with. Thickness and the dash and dot parameters
// are in twips, 20 to the point, so the thickness of 40 reads as 2 points in the dialog and is
// also the value a refused entry must leave in place. Parameters not passed stay 0, which is what
// lets a test open a stroke lacking them.
SHAPE_LINE LineStroke(uint8_t type, int16_t p1 = 0, int16_t p2 = 0, int16_t p3 = 0)
{
    SHAPE_LINE line;
    // Clears the padding between the fields too, since the Cancel run compares the whole struct
    // with memcmp.
    std::memset(&line, 0, sizeof line);
    ShapeEmptyLine(&line);
    line.style = type;
    line.thickness = 40;
    line.param1 = p1;
    line.param2 = p2;
    line.param3 = p3;
    line.capType = 2;
    line.joinType = 0;
    return line;
}

TEST(LineStyleModel, OpeningTakesTheParametersOfTheStrokesOwnType)
{
    {
        // Neither 0 nor -5 is a usable length, so Initialize must replace both with 6 points,
        // stored as 6 * 20 = 120 twips. The change goes to the model's own m_line; the caller's
        // stroke changes only through ValidateAndApply.
        SHAPE_LINE line = LineStroke(SHAPE_LINE::lineDashed, 0, -5);
        LineStyleIlskDialogModel model(line);
        model.Initialize();
        EXPECT_FLOAT_EQ(model.m_dash, 6);
        EXPECT_FLOAT_EQ(model.m_dashSpace, 6);
        EXPECT_EQ(model.m_line.param1, 120) << "a dash of none takes 6 points";
        EXPECT_EQ(model.m_line.param2, 120);
        EXPECT_EQ(line.param1, 0) << "the caller's stroke is not touched";
    }
    {
        // 50 twips / 20 gives 2.5 points, and 2.5 * 20 gives 50 again, so opening the dialog and
        // pressing OK must not drift the spacing.
        SHAPE_LINE line = LineStroke(SHAPE_LINE::lineDotted, 50);
        LineStyleIlskDialogModel model(line);
        model.Initialize();
        EXPECT_FLOAT_EQ(model.m_dotSpacing, 2.5f);
        EXPECT_TRUE(model.ValidateAndApply());
        EXPECT_EQ(line.param1, 50) << "OK unchanged stores the same spacing";
    }
    {
        // The hatch settings are small whole numbers taken over as they are, without the division
        // by 20 that dashes and dots get.
        SHAPE_LINE line = LineStroke(SHAPE_LINE::lineHatched, 3, 1, 2);
        line.param4 = 1, line.param5 = 3, line.param6 = 2;
        // 0x12 is 0x10 plus 2. Only the 2 stands for sharp corners, and it alone is left after
        // applying because the byte is rebuilt from the dialog's state rather than merged with the
        // old one.
        line.lineFlags = 0x12;  // sharp corners and a mark of the shape edits
        LineStyleIlskDialogModel model(line);
        model.Initialize();
        EXPECT_TRUE(model.m_sharpCorners);
        EXPECT_EQ(model.m_hatchThickness, 3);
        EXPECT_EQ(model.m_hatchJiggle, 1);
        EXPECT_EQ(model.m_hatchCurve, 3);
        EXPECT_EQ(model.m_hatchLength, 2);
        EXPECT_EQ(model.m_stipDotSize, 1) << "the other types keep their defaults";
        EXPECT_EQ(model.m_ragPattern, 1);
        model.ValidateAndApply();
        EXPECT_EQ(line.lineFlags, 2) << "the flags byte is written whole";
        EXPECT_EQ(line.param5, 3);
    }
}

TEST(LineStyleModel, ThicknessTextAndThePointConversions)
{
    // Accepted numbers are stored as rounded twips: 0.16 * 20 = 3.2 gives 3. Hairline, in either
    // letter case, is stored as 1 twip, which no accepted number reaches. Refused rows expect 40,
    // the thickness LineStroke set. The limits apply to the points before rounding: 200.001 would
    // round to a legal 4000 and is still refused. The nan row matters because comparisons with nan
    // are false, so a plain test for too small or too large would let it through.
    struct Case {
        const char* text;
        bool accepted;
        int16_t twips;
    } cases[] = {
        {"0.16", true, 3},  {"0.1", true, 2},    {"200", true, 4000}, {"hairline", true, 1}, {"HairLine", true, 1},
        {" 2.5 ", true, 50}, {"0.09", false, 40}, {"250", false, 40},  {"abc", false, 40},     {"", false, 40},
        {"nan", false, 40}, {"inf", false, 40},  {"-inf", false, 40}, {"1e999", false, 40}, {"200.001", false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh recorder for each row keeps the counts below from including messages of earlier
        // rows.
        dialogtest::RecordedMessages shown;
        SHAPE_LINE line = LineStroke(SHAPE_LINE::lineSolid);
        LineStyleIlskDialogModel model(line);
        model.Initialize();
        // With false the text is judged silently, as during typing; the same text is passed with
        // true further down, as on commit, and must then give exactly one message.
        EXPECT_EQ(model.SetLineThick(CString::FromUtf8(c.text), false), c.accepted);
        EXPECT_EQ(model.m_line.thickness, c.twips);
        EXPECT_TRUE(shown.Texts().empty()) << "nothing reported while typing";
        if (!c.accepted) {
            EXPECT_FALSE(model.SetLineThick(CString::FromUtf8(c.text), true));
            ASSERT_EQ(shown.Texts().size(), 1u);
            EXPECT_EQ(shown.Texts()[0], "Choose a line thickness between 0.1 and 200 points.");
        }
    }
    SHAPE_LINE hair = LineStroke(SHAPE_LINE::lineSolid);
    // The way back from twips to text: 1 is written as the word, not as 0.05, while 50 becomes
    // 2.5.
    hair.thickness = 1;
    LineStyleIlskDialogModel model(hair);
    EXPECT_EQ(model.GetLineThick().ToUtf8(), "Hairline");
    model.m_line.thickness = 50;
    EXPECT_EQ(model.GetLineThick().ToUtf8(), "2.5");

    // Live truncates, writing rounds: 0.26 pt is 5.2 twips, 0.28 pt 5.6.
    EXPECT_EQ(LineStyleIlskDialogModel::LiveTwips(0.26f), 5);
    EXPECT_EQ(LineStyleIlskDialogModel::RoundedTwips(0.26f), 5);
    // 0.26 gives 5 either way, so only this pair tells truncation from rounding.
    EXPECT_EQ(LineStyleIlskDialogModel::LiveTwips(0.28f), 5);
    EXPECT_EQ(LineStyleIlskDialogModel::RoundedTwips(0.28f), 6);
}

// Gives null when the view found is not a T as well as when there is none, so the script checks
// its results before using them.
template <class T>
T* LineNode(UI_Dialog& window, const char* name)
{
    return dynamic_cast<T*>(FindViewByID(window, name));
}

TEST(LineStyleDialog, EditsShowInThePreviewAndReachTheCallerOnlyOnOk)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const SHAPE_LINE original = LineStroke(SHAPE_LINE::lineDashed, 100, 60);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        dialogtest::RecordedMessages shown;
        SHAPE_LINE line = original;
        std::u16string thickShown;
        // Each of these starts at a value the checks after the run reject, so a script that never
        // ran or gave up early cannot pass.
        bool dashShown = false, hatchShownAtFirst = true, hatchShownAfter = false, dashShownAfter = true;
        bool labelShown = false;
        int previewType = -1;
        int16_t previewThickness = 0;
        float dashBack = 0;
        size_t messagesAfterCommit = 0;
        std::u16string thickAfterRefusal;
        // Must be in place before the dialog opens below. The script runs inside that modal call,
        // fills the locals by reference, and ends the dialog by OK or Cancel on every path.
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* thick = LineNode<UI_Popup>(window, "UI_LINESTYLE_LINETHICK");
            auto* type = LineNode<UI_Popup>(window, "UI_LINESTYLE_LINETYPE");
            auto* dash = LineNode<UI_HotTextNumber>(window, "UI_LINESTYLE_DASH");
            auto* hatchSpace = LineNode<UI_Popup>(window, "UI_LINESTYLE_HATCHSPACE");
            auto* preview = LineNode<tarvel::UI_LineStylePreview_Kesto>(window, "UI_LINESTYLE_PREVIEW");
            auto* corners = LineNode<UI_Checkbox>(window, "UI_LINESTYLE_BREAKATCORNERS");
            if (!thick || !type || !dash || !hatchSpace || !preview || !corners) {
                // A fatal ASSERT would leave the script without asking the dialog to close, hence
                // the plain failure followed by a cancel.
                ADD_FAILURE() << "a control is missing";
                return window.RequestCancel();
            }
            thickShown = thick->GetValueString();
            dashShown = dash->IsVisible();
            labelShown = FindViewByID(window, "UI_LINESTYLE_DASH_label")->IsVisible();
            hatchShownAtFirst = hatchSpace->IsVisible();
            // Typing a thickness shows at once; a refused one is reported on commit.
            thick->SetValueString(u"4");
            // Continue stands for a keystroke and Finish for the commit. 4 points must reach the
            // preview as 80 twips at once; 250 must stay silent until Finish, which reports it
            // once and puts the 4 back.
            thick->ContinueInteractiveChange(0);
            previewThickness = preview->GetLineStyle().thickness;
            thick->SetValueString(u"250");
            thick->ContinueInteractiveChange(0);
            thick->FinishInteractiveChange();
            messagesAfterCommit = shown.Texts().size();
            thickAfterRefusal = thick->GetValueString();
            // A dash of 0.28 points, then hatched and back to dashed.
            dash->UI_UserChangedValue(0.28, kChangeEditing);
            type->UI_UserChose(SHAPE_LINE::lineHatched);
            hatchShownAfter = hatchSpace->IsVisible();
            dashShownAfter = dash->IsVisible();
            // A hatch value is chosen on purpose between the two switches: it must not turn up in
            // the dashed stroke, where param3 is expected to be 0.
            hatchSpace->UI_UserChose(3);
            type->UI_UserChose(SHAPE_LINE::lineDashed);
            // The dash must survive the trip through hatched as points. Read back from the live
            // word it would be 5 / 20 = 0.25 instead of 0.28.
            dashBack = static_cast<float>(dash->GetNumber());
            corners->Toggle();
            previewType = preview->GetLineStyle().style;
            if (ok)
                LineNode<UI_TextButton>(window, "UI_OK")->Click();
            else
                window.RequestCancel();
        });
        EXPECT_EQ(tarvel::dialogs::DoLineStyleIlskDialog(line), ok ? 1 : 2);
        // The message about the refused 250 does not count as a dialog run.
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_EQ(thickShown, u"2");
        EXPECT_TRUE(dashShown);
        EXPECT_TRUE(labelShown);
        EXPECT_FALSE(hatchShownAtFirst);
        EXPECT_EQ(previewThickness, 80);
        EXPECT_EQ(messagesAfterCommit, 1u);
        EXPECT_EQ(thickAfterRefusal, u"4") << "the last accepted thickness again";
        EXPECT_TRUE(hatchShownAfter);
        EXPECT_FALSE(dashShownAfter);
        EXPECT_NEAR(dashBack, 0.28f, 1e-6);
        EXPECT_EQ(previewType, SHAPE_LINE::lineDashed);
        if (!ok) {
            EXPECT_EQ(std::memcmp(&line, &original, sizeof line), 0) << "Cancel leaves the stroke byte for byte";
            continue;
        }
        EXPECT_EQ(line.style, SHAPE_LINE::lineDashed);
        EXPECT_EQ(line.thickness, 80);
        // The live word for 0.28 is 5, so a 6 here shows that OK converts again from the points
        // instead of keeping the preview's word.
        EXPECT_EQ(line.param1, 6) << "0.28 points rounded on OK";
        EXPECT_EQ(line.param2, 60);
        EXPECT_EQ(line.param3, 0) << "the hatch words are 0 while dashed";
        EXPECT_EQ(line.lineFlags, 2);
        EXPECT_EQ(line.capType, original.capType) << "the other fields pass through";
        EXPECT_EQ(line.joinType, original.joinType);
        EXPECT_EQ(line.miterLimit, original.miterLimit);
    }
}

TEST(LineStyleDialog, ANumberOutsideItsLimitsOrNoneAtAllNeverReachesTheStroke)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Refused values keep the stroke's own 100 and 60. The last two rows are accepted and show
    // that the limits themselves are allowed: 300 * 20 = 6000 and 0.25 * 20 = 5. The check has to
    // come before the conversion, because turning nan, infinity or 1e9 points into a 16-bit word
    // has no defined result.
    struct Case {
        const char* field;
        double typed;
        int16_t dashWord, gapWord;  // what OK hands back
    } cases[] = {
        {"UI_LINESTYLE_DASH", nan, 100, 60},       {"UI_LINESTYLE_DASH", inf, 100, 60},
        {"UI_LINESTYLE_DASH", -inf, 100, 60},      {"UI_LINESTYLE_DASH", 1e9, 100, 60},
        {"UI_LINESTYLE_DASH", 300.5, 100, 60},     {"UI_LINESTYLE_DASH", 0.2, 100, 60},
        {"UI_LINESTYLE_DASH_SPACE", nan, 100, 60}, {"UI_LINESTYLE_DASH_SPACE", -3, 100, 60},
        {"UI_LINESTYLE_DASH", 300, 6000, 60},      {"UI_LINESTYLE_DASH_SPACE", 0.25, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.typed));
        SHAPE_LINE line = LineStroke(SHAPE_LINE::lineDashed, 100, 60);
        // No row expects -1, so a preview that was never read shows up as a failure.
        int16_t liveWord = -1;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* field = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, c.field));
            auto* preview = dynamic_cast<tarvel::UI_LineStylePreview_Kesto*>(FindViewByID(window, "UI_LINESTYLE_PREVIEW"));
            if (!field || !preview) {
                ADD_FAILURE() << "a control is missing";
                return window.RequestCancel();
            }
            field->UI_UserChangedValue(c.typed, kChangeEditing);
            // Read before OK: a refused number must not reach even the preview, and an accepted
            // one must show there straight away.
            liveWord = std::string(c.field) == "UI_LINESTYLE_DASH" ? preview->GetLineStyle().param1
                                                                    : preview->GetLineStyle().param2;
            LineNode<UI_TextButton>(window, "UI_OK")->Click();
        });
        // OK still closes the dialog with 1 after a refused number; the field's last good value is
        // what gets stored.
        ASSERT_EQ(tarvel::dialogs::DoLineStyleIlskDialog(line), 1);
        EXPECT_EQ(liveWord, std::string(c.field) == "UI_LINESTYLE_DASH" ? c.dashWord : c.gapWord);
        EXPECT_EQ(line.param1, c.dashWord);
        EXPECT_EQ(line.param2, c.gapWord);
    }
}

} // namespace
