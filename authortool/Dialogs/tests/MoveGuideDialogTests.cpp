// The Move Guide dialog: the position it shows in the document's unit, what
// a typed value in each unit hands back, the unit popup that never moves the
// guide, Cancel, and no document.
#include <gtest/gtest.h>

#include <string>

#include "AppFramework/SketchDocStage.h"
#include "DialogTestSupport.h"
#include "Dialogs/MoveGuideIlskDialog.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"

namespace {

using namespace nubraui::controls;

constexpr int kMoveGuideInches = 0;
constexpr int kMoveGuideMillimetres = 4;
constexpr int kMoveGuidePixels = 5;

std::u16string MoveGuideFieldText(UI_Dialog& window)
{
    auto* edit = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_INPUT_NUMBER"));
    return edit ? edit->GetText() : u"(none)";
}

TEST(MoveGuideDialog, ATypedValueInEachUnitHandsBackItsTwips)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* name;
        int units;
        const char16_t* typed;
        int32_t twips;
    } cases[] = {
        // Pixels and points go to the next whole number away from zero.
        {"pixels up", kMoveGuidePixels, u"10.01", 220},
        {"pixels down", kMoveGuidePixels, u"-10.4", -220},
        // The field keeps two decimals: 1.23 in, 1771.2 twips truncated.
        {"inches", kMoveGuideInches, u"1.234", 1771},
        // 703 twips read as "12.33 mm", read back as 702.81.
        {"millimetres", kMoveGuideMillimetres, u"12.34", 702},
        // No number: the position stays.
        {"letters", kMoveGuidePixels, u"far", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeldDocument docHeld = MakeHeldDocument();
        CSketchDoc& doc = *docHeld;
        StageOf(doc).SetUnitType(c.units);
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* edit = dynamic_cast<UI_NumberEdit*>(FindViewByID(window, "UI_INPUT_NUMBER"));
            ASSERT_NE(edit, nullptr);
            // Its own minimum lets every position in, left of the stage too.
            EXPECT_EQ(edit->GetMinimum(), -1e100);
            edit->UI_UserEditedText(c.typed);
            // The field shows what was typed.
            EXPECT_EQ(edit->GetText(), c.typed);
            window.RequestDefault();
        });
        int32_t position = 400;
        EXPECT_EQ(tarvel::dialogs::DoMoveGuideIlskDialog(&doc, position), 1);
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_EQ(position, c.twips);
    }
}

TEST(MoveGuideDialog, TheUnitPopupShowsTheSamePlaceAndCancelKeepsIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    StageOf(doc).SetUnitType(kMoveGuidePixels);
    struct Shown {
        std::u16string first, inches, back;
        double popup = -1;
    } shown;
    bool ok = true;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* units = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_RULER_UNITS"));
        ASSERT_NE(units, nullptr);
        ASSERT_EQ(units->GetItems().size(), 6u);
        shown.popup = units->GetValue();
        shown.first = MoveGuideFieldText(window);
        units->UI_UserChose(kMoveGuideInches);
        shown.inches = MoveGuideFieldText(window);
        units->UI_UserChose(kMoveGuidePixels);
        shown.back = MoveGuideFieldText(window);
        ok ? window.RequestDefault() : window.RequestCancel();
    });
    int32_t position = 200;
    EXPECT_EQ(tarvel::dialogs::DoMoveGuideIlskDialog(&doc, position), 1);
    EXPECT_EQ(shown.popup, kMoveGuidePixels);
    EXPECT_EQ(shown.first, u"10");
    EXPECT_EQ(shown.inches, u"0.14");
    EXPECT_EQ(shown.back, u"10");
    EXPECT_EQ(position, 200);
    // The document's unit is its own still.
    EXPECT_EQ(StageOf(doc).GetRulerUnits(), kMoveGuidePixels);

    // A guide left of the stage shows its negative place; Cancel keeps the
    // caller's number whatever was typed.
    ok = false;
    position = -300;
    dialogtest::ScriptedRun typing([&](UI_Dialog& window) {
        shown.first = MoveGuideFieldText(window);
        if (auto* edit = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_INPUT_NUMBER")))
            edit->UI_UserEditedText(u"50");
        window.RequestCancel();
    });
    EXPECT_EQ(tarvel::dialogs::DoMoveGuideIlskDialog(&doc, position), 2);
    EXPECT_EQ(shown.first, u"-15");
    EXPECT_EQ(position, -300);
}

TEST(MoveGuideDialog, WithoutADocumentNothingShows)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    dialogtest::ScriptedRun run([](UI_Dialog& window) { window.RequestDefault(); });
    int32_t position = 123;
    EXPECT_EQ(tarvel::dialogs::DoMoveGuideIlskDialog(nullptr, position), 2);
    EXPECT_EQ(run.Runs(), 0);
    EXPECT_EQ(position, 123);
}

} // namespace
