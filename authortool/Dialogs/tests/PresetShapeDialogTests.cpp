// The size dialogs of the rectangle and oval tools: the texts they show,
// the numbers they accept, and what OK and Cancel hand back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DialogTestSupport.h"
#include "Dialogs/standin/PresetShapeIlskDialogs.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace nubraui::controls;
using tarvel::model::PresetShapeModel;

TEST(PresetShapeModel, ShowsItsValuesAndTakesOnlyNumbersInRange)
{
    PresetShapeModel shown(true, 100, 12.5, 0.126, true);
    EXPECT_EQ(shown.m_widthText.ToUtf8(), "100");
    EXPECT_EQ(shown.m_heightText.ToUtf8(), "12.5");
    EXPECT_EQ(shown.m_radiusText.ToUtf8(), "0.13");
    EXPECT_EQ(tarvel::model::PresetNumberText(std::nan("")).ToUtf8(), "0");

    struct Case {
        bool rectangle;
        const char *width, *height, *radius;
        bool accepted;
        double w, h, r;
    } cases[] = {
        {true, "200", "50", "10", true, 200, 50, 10},
        {true, " 20.5 ", "0", "-4", true, 20.5, 0, -4},
        {true, "200", "50", "abc", false, 100, 100, 3},
        {true, "-1", "50", "0", false, 100, 100, 3},
        {true, "200", "100001", "0", false, 100, 100, 3},
        {true, "1e400", "50", "0", false, 100, 100, 3},
        {true, "", "50", "0", false, 100, 100, 3},
        {true, "nan", "50", "0", false, 100, 100, 3},
        // The oval has no corner radius to read.
        {false, "30", "40", "abc", true, 30, 40, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rectangle << " " << c.width << "/" << c.height << "/" << c.radius);
        PresetShapeModel model(c.rectangle, 100, 100, 3, true);
        model.m_widthText = CString::FromUtf8(c.width);
        model.m_heightText = CString::FromUtf8(c.height);
        model.m_radiusText = CString::FromUtf8(c.radius);
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(model.m_width, c.w);
        EXPECT_EQ(model.m_height, c.h);
        EXPECT_EQ(model.m_cornerRadius, c.r);
    }
}

// Types into the named field of the open dialog.
void PresetType(UI_Dialog& window, const char* field, const char16_t* text)
{
    auto* edit = dynamic_cast<UI_TextEdit*>(FindViewByID(window, field));
    ASSERT_NE(edit, nullptr) << field;
    edit->UI_UserEditedText(text);
}

TEST(PresetShapeDialogs, OkHandsBackTheEditedValuesAndCancelKeepsThem)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* name;
        bool rectangle;
        bool ok;
        int answer;
        double width, height, radius;
        bool centre;
    } cases[] = {
        {"rectangle, OK", true, true, 1, 250, 40, 12, false},
        {"rectangle, Cancel", true, false, 2, 100, 50, 5, true},
        {"oval, OK", false, true, 1, 250, 40, 5, false},
        {"oval, Cancel", false, false, 2, 100, 50, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string shownWidth;
        bool radiusShown = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            if (auto* width = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_WIDTH")))
                shownWidth = width->GetText();
            radiusShown = FindViewByID(window, "UI_RADIUS") != nullptr;
            PresetType(window, "UI_WIDTH", u"250");
            PresetType(window, "UI_HEIGHT", u"40");
            if (c.rectangle)
                PresetType(window, "UI_RADIUS", u"12");
            auto* centre = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CENTER"));
            ASSERT_NE(centre, nullptr);
            EXPECT_EQ(centre->GetValue(), 1.0);
            centre->Toggle();
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        double width = 100, height = 50, radius = 5;
        bool centre = true;
        const int answer = c.rectangle ? tarvel::dialogs::DoPresetRectangleIlskDialog(width, height, radius, centre)
                                       : tarvel::dialogs::DoPresetOvalIlskDialog(width, height, centre);
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_EQ(shownWidth, u"100");
        EXPECT_EQ(radiusShown, c.rectangle);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(radius, c.radius);
        EXPECT_EQ(centre, c.centre);
    }
}

TEST(PresetShapeDialogs, AnUnreadableNumberKeepsTheDialogOpen)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    bool stayedOpen = false;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        PresetType(window, "UI_WIDTH", u"wide");
        window.RequestDefault();
        stayedOpen = !window.IsClosed();
        window.RequestCancel();
    });
    double width = 100, height = 50;
    bool centre = true;
    EXPECT_EQ(tarvel::dialogs::DoPresetOvalIlskDialog(width, height, centre), 2);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(width, 100);
}

} // namespace
