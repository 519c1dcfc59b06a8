// A new user's drawing day in one main window, offscreen, step after step on
// one document as a user goes: two rectangles of different fills take the
// swatch picked over both; Expand Fill grows them; Align lines them up and
// leaves them loose art; the Info panel's typed X and W read back as typed;
// Document Settings takes a typed width; Oval Settings draws the typed
// size. Each step is one undo step.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/DrawingSteps.h"
#include "shell/tests/window/FieldsWindowSupport.h"
#include "shell/tests/window/NodeInput.h"
#include "shell/tests/window/ShownDialogs.h"

#include <QDialog>
#include <QImage>

#include <filesystem>
#include <set>

#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/AlignPanel.h"
#include "TarvelPanels/InfoPanel.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

#include <gtest/gtest.h>

namespace {

using kestoprocore::KSPreferences;
using kestotest::AppWindowHarness;
using kestotest::DrawingBounds;
using kestotest::Ending;
using kestotest::FillColours;
using kestotest::UndoSteps;

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// The page (twips) in two rows: the first rectangle is drawn in the top
// one, the second in the bottom one, so that lining them up never lets one
// touch the other.
constexpr SRECT kTopRow{0, 12000, 0, 175 * 20};
constexpr SRECT kBottomRow{0, 12000, 175 * 20, 400 * 20};

double Pixels(SCOORD twips)
{
    return twips / 20.0;
}

TEST(DrawingDay, ANewUsersDrawingDayInOneWindow)
{
    AppWindowHarness h("kesto_shell_selection_panels_tests");
    kestotest::ToolColoursBack colours;
    KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
    KSPreferences::WriteProfileInt(u"Expand Shape", u"Distance", 80);
    KSPreferences::WriteProfileInt(u"Expand Shape", u"Expand", 0);
    KSPreferences::WriteProfileInt(u"Pencil", u"Oval center", 1);
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);

    // Two rectangles of 100 pixels with the tool's stroke, a red one at the
    // top and a blue one below it to the right.
    theColorManager.SetFillColor(false, kestotest::SolidFill(kRed), false);
    h.Draw(Qt::Key_R, SPOINT{50 * 20, 50 * 20}, SPOINT{150 * 20, 150 * 20});
    theColorManager.SetFillColor(false, kestotest::SolidFill(kBlue), false);
    h.Draw(Qt::Key_R, SPOINT{250 * 20, 200 * 20}, SPOINT{350 * 20, 300 * 20});
    ASSERT_EQ(FillColours(*view), (std::set<uint32_t>{kRed, kBlue}));
    const SRECT drawn = DrawingBounds(*view, false, &kTopRow);
    // (within a pixel of where the pointer went, on any screen)
    ASSERT_NEAR(drawn.xmax - drawn.xmin, 2000, 20);

    // The swatch the mixed selection's fill reads, picked: both rectangles
    // take it, in one step.
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    CColorDef current;
    theColorManager.GetFillColor(&current);
    const uint32_t picked = current.GetShapeFill()->color.all;
    ASSERT_TRUE(picked == kRed || picked == kBlue) << std::hex << picked;
    size_t before = UndoSteps(view);
    ASSERT_TRUE(kestotest::ClickSwatch(h, picked));
    EXPECT_EQ(FillColours(*view), std::set<uint32_t>{picked}) << "every shape takes the swatch";
    EXPECT_EQ(UndoSteps(view), before + 1) << "the swatch pick";

    // Expand Fill by 4 pixels: each edge of the fill moves out by half the
    // distance, so that the 100 pixels become 104.
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    before = UndoSteps(view);
    const kestotest::ExpandFillShown expand = kestotest::ExpandFill(h, u"4", "UI_EXPAND");
    ASSERT_TRUE(expand.shown);
    EXPECT_EQ(UndoSteps(view), before + 1) << "Expand Fill";
    const SRECT grown = DrawingBounds(*view, false, &kTopRow);
    EXPECT_NEAR(Pixels(grown.xmax - grown.xmin), Pixels(drawn.xmax - drawn.xmin) + 4, 0.05) << "100 px become 104";
    EXPECT_NEAR(grown.xmin, drawn.xmin - 40, 1);
    EXPECT_NEAR(grown.ymin, drawn.ymin - 40, 1);
    EXPECT_NEAR(grown.ymax, drawn.ymax + 40, 1);
    EXPECT_EQ(DrawingBounds(*view, true, &kTopRow).xmin, grown.xmin) << "the fill alone, no stroke";
    const SRECT lower = DrawingBounds(*view, false, &kBottomRow);
    ASSERT_FALSE(RectIsEmpty(&lower));
    EXPECT_NEAR(lower.xmin, 250 * 20 - 40, 21) << "the other rectangle grew too";

    // Align > left edges: the lower rectangle moves under the upper one, in
    // one step, and both stay loose art.
    ASSERT_TRUE(h.Choose({"Window", "Align"}));
    h.Settle();
    auto* align = kestotest::ShownPanel<kestoauth::AlignPanel>(kestoauth::AlignPanel::kPanelID);
    ASSERT_TRUE(align);
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    before = UndoSteps(view);
    align->GetButton(0)->UI_UserChangedValue(1);
    h.Settle();
    EXPECT_EQ(UndoSteps(view), before + 1) << "Align";
    EXPECT_EQ(kestotest::KeyframeOf(view).drawingObjects, 0) << "no drawing objects";
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    EXPECT_EQ(kestotest::KeyframeOf(view).objects, 0) << "loose art, back in the keyframe's drawing";
    EXPECT_EQ(DrawingBounds(*view, false, &kBottomRow).xmin, grown.xmin) << "lined up by their left edges";

    // The upper rectangle clicked on the stage, and X and W typed into the
    // Info panel's fields with a click, the digits and Return: each reads
    // back as typed, the stage agrees, one step each.
    ASSERT_TRUE(h.Choose({"Window", "Info"}));
    h.Settle();
    auto* info = kestotest::ShownPanel<kestoauth::InfoPanel>(kestoauth::InfoPanel::kPanelID);
    ASSERT_TRUE(info);
    h.ClickStage(SPOINT{100 * 20, 100 * 20});
    SRECT selected;
    view->SelectionBounds(&selected, false);
    ASSERT_EQ(selected.xmin, grown.xmin) << "the upper rectangle alone is selected";
    ASSERT_EQ(selected.ymax, grown.ymax);
    h.SettleUntil([&] { return info->widthEdit->GetValue() > 100; });
    struct Typed {
        const char* name;
        nubraui::controls::UI_HotTextNumber* field;
        const char* text;
        double value;
    };
    const Typed typed[] = {{"X", info->positionXEdit.get(), "300", 300}, {"W", info->widthEdit.get(), "120", 120}};
    for (size_t i = 0; i < std::size(typed); ++i) {
        const Typed& t = typed[i];
        SCOPED_TRACE(t.name);
        before = UndoSteps(view);
        ASSERT_TRUE(kestotest::TypeInto(t.field, t.text, Ending::kReturn, nullptr, h.Window()));
        h.Settle();
        EXPECT_EQ(UndoSteps(view), before + 1);
        EXPECT_DOUBLE_EQ(t.field->GetValue(), t.value) << "read back";
        view->SelectionBounds(&selected, false);
        EXPECT_DOUBLE_EQ(i == 0 ? Pixels(selected.xmin) : Pixels(selected.xmax - selected.xmin), t.value)
            << "on the stage";
    }
    EXPECT_DOUBLE_EQ(info->positionXEdit->GetValue(), 300) << "the width kept the typed position";

    // Modify > Document...: a width beyond the pixel range is held at its
    // maximum, a width of two decimals is taken; OK gives the stage that
    // width.
    {
        kestotest::ShownDialogs dialogs;
        bool shown = false;
        dialogs.WhenShown([&](QDialog& window) {
            shown = true;
            auto* width = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(
                nubraui::controls::FindViewByID(*dialogs.current, "UI_EDIT_WIDTH"));
            if (!width)
                return dialogs.current->RequestCancel();
            ASSERT_TRUE(kestotest::TypeInto(width, "9000", Ending::kTab, nullptr, &window));
            EXPECT_EQ(width->GetDisplayText(), u"8192.00") << "the pixel range";
            ASSERT_TRUE(kestotest::TypeInto(width, "612.25", Ending::kReturn, nullptr, &window));
            EXPECT_EQ(width->GetDisplayText(), u"612.25");
            dialogs.current->RequestDefault();
        });
        ASSERT_TRUE(h.Choose({"Modify", "Document..."}));
        ASSERT_TRUE(shown);
        SRECT paper;
        view->GetDocument()->GetPaperBounds(&paper);
        EXPECT_EQ(paper.xmax - paper.xmin, 12245) << "612.25 px";
    }

    // An Alt-click with the oval tool in the free corner: Oval Settings
    // takes 80 by 40 pixels and draws that oval around the click.
    {
        kestotest::ShownDialogs dialogs;
        bool closed = false;
        dialogs.TypeWhenShown({{"UI_WIDTH", "80"}, {"UI_HEIGHT", "40"}}, closed);
        h.ClickStage(SPOINT{200, 200});
        h.Key(Qt::Key_O);
        before = UndoSteps(view);
        h.ClickStage(SPOINT{480 * 20, 330 * 20}, Qt::AltModifier);
        h.Key(Qt::Key_V);
        EXPECT_TRUE(closed) << "Return in the last field drew the oval";
        EXPECT_EQ(UndoSteps(view), before + 1) << "the oval";
        const SRECT corner{430 * 20, 530 * 20, 290 * 20, 370 * 20};
        const SRECT oval = DrawingBounds(*view, false, &corner);
        EXPECT_NEAR(Pixels(oval.xmax - oval.xmin), 80, 1);
        EXPECT_NEAR(Pixels(oval.ymax - oval.ymin), 40, 1);
    }

    h.Window()->grab().toImage().save(QString::fromStdString(
        (std::filesystem::path(KESTO_TEST_OUTPUT_DIR) / "drawing-day-window.png").string()));
}

} // namespace
