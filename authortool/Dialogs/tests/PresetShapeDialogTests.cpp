// The Oval and Rectangle Settings dialogs: what they show, edits going
// straight into the caller's variables at one decimal, OK keeping width and
// height within 1 to 2000 and the corner radius as typed, and Cancel.
#include <gtest/gtest.h>

#include <string>

#include "DialogTestSupport.h"
#include "Dialogs/PresetShapeIlskDialogs.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace nubraui::controls;

// Runs the model without a window: it works on the caller's variables through pointers, so the
// limits can be read straight from the locals.
TEST(PresetShapeModel, OkKeepsWidthAndHeightWithinOneTo2000AndTheRadiusAsItIs)
{
    struct Case {
        // The first three numbers go in, w and h are what must come out. In the first row 0.5 is
        // raised to 1 and 2500 cut to 2000, while the radius stays -5; the second row sits exactly
        // on both limits.
        double width, height, radius;
        double w, h;
    } cases[] = {
        {0.5, 2500, -5, 1, 2000},
        {1, 2000, 5000, 1, 2000},
        {99.9, 12.3, 7.5, 99.9, 12.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        double width = c.width, height = c.height, radius = c.radius;
        bool centre = false;
        tarvel::model::PresetRectangleIlskDialogModel model(&width, &height, &radius, &centre);
        EXPECT_TRUE(model.ValidateAndApply());
        EXPECT_EQ(width, c.w);
        EXPECT_EQ(height, c.h);
        EXPECT_EQ(radius, c.radius) << "the corner radius is left alone";
    }
}

// Types into the named field of the open dialog.
void PresetType(UI_Dialog& window, const char* field, const char16_t* text)
{
    // An ASSERT leaves only the function it stands in, here this helper; the calling script
    // carries on with its next step.
    auto* edit = dynamic_cast<UI_TextEdit*>(FindViewByID(window, field));
    ASSERT_NE(edit, nullptr) << field;
    edit->UI_UserEditedText(text);
}

// A missing field gives a text of its own, so it cannot be mistaken for a field that is empty.
std::u16string PresetShown(UI_Dialog& window, const char* field)
{
    auto* edit = dynamic_cast<UI_TextEdit*>(FindViewByID(window, field));
    return edit ? edit->GetText() : u"(none)";
}

TEST(PresetShapeDialogs, TheDialogsShowTheirValuesAndEditsReachTheCallerAtOnce)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* name;
        bool rectangle;
        bool ok;
        int answer;
    } cases[] = {
        {"rectangle, OK", true, true, 1},
        {"rectangle, Cancel", true, false, 2},
        {"oval, OK", false, true, 1},
        {"oval, Cancel", false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string shownWidth, shownRound;
        bool roundShown = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            shownWidth = PresetShown(window, "UI_WIDTH");
            // Only the rectangle has this field, so its presence tells which of the two layouts
            // was opened.
            roundShown = FindViewByID(window, "UI_ROUND") != nullptr;
            if (roundShown)
                shownRound = PresetShown(window, "UI_ROUND");
            // 12.34 is cut to one decimal and arrives as 12.3 even if the dialog is cancelled. The
            // 4000 typed next also goes straight through, since the limit of 2000 is applied by OK
            // alone.
            PresetType(window, "UI_WIDTH", u"12.34");
            PresetType(window, "UI_HEIGHT", u"4000");
            if (c.rectangle)
                PresetType(window, "UI_ROUND", u"-3");
            auto* centre = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CHECKBOX_CENTER"));
            ASSERT_NE(centre, nullptr);
            // The box starts checked because the caller passes true, so the toggle must leave
            // false in the caller's variable, with OK and with Cancel.
            EXPECT_EQ(centre->GetValue(), 1.0);
            centre->Toggle();
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        double width = 99.9, height = 50, radius = 7.5;
        bool centre = true;
        const int answer = c.rectangle ? tarvel::dialogs::DoPresetRectangleIlskDialog(width, height, radius, centre)
                                       : tarvel::dialogs::DoPresetOvalIlskDialog(width, height, centre);
        EXPECT_EQ(run.Runs(), 1);
        // 99.9 loses its decimal on display, whereas the radius of 7.5 keeps it.
        EXPECT_EQ(shownWidth, u"99") << "shown truncated";
        EXPECT_EQ(roundShown, c.rectangle);
        if (c.rectangle) {
            EXPECT_EQ(shownRound, u"7.5");
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_DOUBLE_EQ(width, 12.3) << "one decimal, kept also on Cancel";
        EXPECT_EQ(height, c.ok ? 2000 : 4000) << "clamped only by OK";
        // The oval call takes no radius, so in those cases the local must still hold its 7.5.
        EXPECT_EQ(radius, c.rectangle ? -3 : 7.5);
        EXPECT_FALSE(centre);
    }
}

TEST(PresetShapeDialogs, OkWithoutTouchingTheFieldsKeepsTheValuesPassedIn)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        // Only the height is typed into. The width field is left showing 99, which must not
        // overwrite the 99.9 behind it.
        PresetType(window, "UI_HEIGHT", u"wide");
        window.RequestDefault();
    });
    double width = 99.9, height = 50;
    bool centre = true;
    EXPECT_EQ(tarvel::dialogs::DoPresetOvalIlskDialog(width, height, centre), 1);
    EXPECT_EQ(width, 99.9) << "the shown 99 is not taken back";
    EXPECT_EQ(height, 50) << "a text that is no number changes nothing";
}

} // namespace
