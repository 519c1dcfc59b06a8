// Numbers typed into the hot-text fields of the whole main window,
// offscreen, as a user types them: a click on the value, the digits, then
// Return, Tab or a click elsewhere. The typed value is taken within the
// field's range, as one step where it edits the document; Return in a
// dialog's field commits the field before the dialog's default button acts
// (or keeps to the field where the dialog says so). A gradient stop's alpha
// in the Color panel, the fields of the dialogs that hold them, and the
// panels' fields.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ColorPanelDrawing.h"
#include "shell/tests/window/FieldsWindowSupport.h"
#include "shell/tests/window/NodeInput.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace {

using kestoprocore::KSPreferences;
using kestotest::AppWindowHarness;
using nubraui::controls::UI_Dialog;
using nubraui::controls::UI_HotTextNumber;
using kestotest::ColorPanelDrawing;
using kestotest::Ending;
using kestotest::Focused;
using kestotest::TypeInto;

TEST(TypedFieldsWindow, AGradientStopsAlphaTypedWithReturnOrTabIsTheStopsInOneStep)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ColorPanelDrawing d(h);
    ASSERT_TRUE(d.view && d.color && d.color->alphaEdit && d.color->gradientEditor);
    d.color->fillType->UI_UserChangedValue(kestoauth::kColorTypeLinear);
    h.Settle();
    ASSERT_EQ(d.Fill().style, SHAPE_FILL::fillLinearGradient);
    ASSERT_EQ(d.color->gradientEditor->GetStopCount(), 2);

    // Each stop chosen in the bar, then its alpha typed: "50" (the byte 128).
    struct Case {
        int stop;
        Ending ending;
    };
    for (const Case c : {Case{0, Ending::kReturn}, Case{1, Ending::kTab}, Case{0, Ending::kTab}}) {
        SCOPED_TRACE(::testing::Message() << "stop " << c.stop << (c.ending == Ending::kTab ? ", Tab" : ", Return"));
        d.ClickStop(c.stop == 0 ? 1 : 0);
        d.ClickStop(c.stop);
        ASSERT_EQ(d.color->gradientEditor->GetActiveIndex(), c.stop);
        const int typed = c.stop == 1 ? 50 : (d.color->alphaEdit->GetValue() == 50 ? 30 : 50);
        const size_t before = kestotest::UndoSteps(d.view);
        ASSERT_TRUE(TypeInto(d.color->alphaEdit.get(), std::to_string(typed).c_str(), c.ending, nullptr, h.Window()));
        h.Settle();
        const int byte = typed == 50 ? 128 : 77;
        EXPECT_EQ(d.color->alphaEdit->GetValue(), typed) << "the field keeps the typed value";
        EXPECT_FALSE(d.color->alphaEdit->IsEditingInPlace());
        EXPECT_EQ(d.color->gradientEditor->GetStopColor(c.stop).rgb.alpha, byte);
        EXPECT_EQ(d.Fill().colorArray[c.stop].rgb.alpha, byte) << "the selected shape's stop";
        EXPECT_EQ(kestotest::UndoSteps(d.view), before + 1) << "one step";
        EXPECT_FALSE(d.view->Playing()) << "Return went to the field, not to Control > Play";
    }
    // The stops keep their own alphas.
    EXPECT_EQ(d.Fill().colorArray[1].rgb.alpha, 128);
}

// A dialog holding hot-text fields, opened from its menu item; the value is
// typed into `field` and ended; `returnCloses`: Return commits and then the
// dialog's OK acts (else the dialog stays open and the case presses OK).
struct DialogCase {
    const char* what;
    QStringList menu;
    const char* field;
    const char* typed;
    Ending ending;
    double shown;  // what the field holds once the typing ends
    bool returnCloses;
    const char* away;  // the field a click away goes to
    std::function<void(AppWindowHarness&)> check;
};

TEST(TypedFieldsWindow, EveryDialogsHotTextFieldTakesATypedNumberWithinItsRange)
{
    AppWindowHarness h("kesto_shell_fields_tests", true);
    kestotest::ShownDialogs dialogs;
    const auto stage = [&h](SRECT& r) {
        h.app.GetActiveSketchView()->GetDocument()->GetPaperBounds(&r);
        return r;
    };
    const DialogCase cases[] = {
        {"New Document, width by a click on the height", {"File", "New..."}, "UI_WIDTH", "640", Ending::kClickAway, 640,
         false, "UI_HEIGHT",
         [&](AppWindowHarness&) {
             SRECT r;
             EXPECT_EQ(stage(r).xmax - r.xmin, 640 * 20);
         }},
        {"New Document, height with Return", {"File", "New..."}, "UI_HEIGHT", "300", Ending::kReturn, 300, true, nullptr,
         [&](AppWindowHarness&) {
             SRECT r;
             EXPECT_EQ(stage(r).ymax - r.ymin, 300 * 20);
         }},
        {"Preferences, undo levels with Return", {"Edit", "Preferences..."}, "UI_UNDO_LEVEL", "5", Ending::kReturn, 5,
         false, nullptr,
         [](AppWindowHarness&) { EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Undo Items", 0), 5); }},
        {"Preferences, undo levels beyond the range with Tab", {"Edit", "Preferences..."}, "UI_UNDO_LEVEL", "999",
         Ending::kTab, 300, false, nullptr,
         [](AppWindowHarness&) { EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Undo Items", 0), 300); }},
        {"Optimize, strength with Return", {"Modify", "Shape", "Optimize"}, "UI_STRENGTH", "40", Ending::kReturn, 40,
         true, nullptr,
         [](AppWindowHarness&) { EXPECT_EQ(KSPreferences::GetProfileInt(u"Optimize Curves", u"Strength", -1), 40); }},
        {"Advanced Straighten, strength with Return", {"Modify", "Shape", "Advanced Straighten"}, "UI_STRENGTH", "37.8",
         Ending::kReturn, 37.8, true, nullptr,
         [](AppWindowHarness&) {
             EXPECT_EQ(KSPreferences::GetProfileInt(u"Straighten Curves", u"Straighten", -1), 37) << "used as 37";
         }},
        {"Advanced Smooth, strength beyond the range with Tab", {"Modify", "Shape", "Advanced Smooth"},
         "UI_INLINE_STRENGTH", "250", Ending::kTab, 100, false, nullptr,
         [](AppWindowHarness&) { EXPECT_EQ(KSPreferences::GetProfileInt(u"Smooth Curves", u"Strength", -1), 100); }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (h.app.GetActiveSketchView()) {
            // A shape to optimize and smooth, selected.
            h.Draw(Qt::Key_O, SPOINT{1000, 1000}, SPOINT{5000, 3000});
            ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
        }
        bool shown = false, closedByKey = false;
        dialogs.WhenShown([&](QDialog& window) {
            shown = true;
            UI_Dialog& node = *dialogs.current;
            auto* field = dynamic_cast<UI_HotTextNumber*>(nubraui::controls::FindViewByID(node, c.field));
            auto* away = c.away ? nubraui::controls::FindViewByID(node, c.away) : nullptr;
            EXPECT_TRUE(field) << c.field;
            if (!field || !TypeInto(field, c.typed, c.ending, away, &window)) {
                node.RequestCancel();
                return;
            }
            closedByKey = !window.isVisible();
            if (!closedByKey) {
                EXPECT_DOUBLE_EQ(field->GetNumber(), c.shown);
                EXPECT_FALSE(field->IsEditingInPlace());
                node.RequestDefault();
            }
        });
        ASSERT_TRUE(h.Choose(c.menu));
        h.Settle();
        ASSERT_TRUE(shown);
        EXPECT_EQ(closedByKey, c.returnCloses && c.ending == Ending::kReturn)
            << "Return commits, then the dialog's default button acts unless the dialog keeps Return to its fields";
        c.check(h);
    }
}

// A panel's field, found once the panel is shown; the value typed and
// ended, then what it changed.
struct PanelCase {
    const char* what;
    // The field, and the panel that draws it where it has no widget of its
    // own and lies in no scroll view of its own.
    std::function<UI_HotTextNumber*(AppWindowHarness&, const nubraui::ui::UI_SubView*&)> field;
    const char* typed;
    Ending ending;
    std::function<void(AppWindowHarness&)> check;
};

TEST(TypedFieldsWindow, ThePanelsHotTextFieldsTakeATypedNumberInOneStep)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ColorPanelDrawing d(h);
    ASSERT_TRUE(d.view && d.color && d.color->colorPicker);
    // Ten frames on the drawing's layer.
    h.ClickFrame(9);
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Frame"}));
    const PanelCase cases[] = {
        {"Color panel, the picker's red",
         [&](AppWindowHarness&, const nubraui::ui::UI_SubView*&) {
             return d.color->colorPicker->FindChildAs<UI_HotTextNumber>("HotText_Red");
         },
         "77", Ending::kReturn, [&](AppWindowHarness&) { EXPECT_EQ(d.Fill().color.rgb.red, 77); }},
        {"Color panel, the picker's green with Tab",
         [&](AppWindowHarness&, const nubraui::ui::UI_SubView*&) {
             return d.color->colorPicker->FindChildAs<UI_HotTextNumber>("HotText_Green");
         },
         "128", Ending::kTab, [&](AppWindowHarness&) { EXPECT_EQ(d.Fill().color.rgb.green, 128); }},
        {"Color panel, the alpha",
         [&](AppWindowHarness&, const nubraui::ui::UI_SubView*&) { return d.color->alphaEdit.get(); }, "40",
         Ending::kReturn, [&](AppWindowHarness&) { EXPECT_EQ(d.Fill().color.rgb.alpha, 102); }},
        {"Timeline, the current frame",
         [&](AppWindowHarness&, const nubraui::ui::UI_SubView*& drawnBy) {
             tarvel::TarvelTimelinePanel* timeline = h.Timeline();
             drawnBy = timeline;
             return timeline ? dynamic_cast<UI_HotTextNumber*>(
                                   nubraui::controls::FindViewByID(*timeline->GetChildRoot(), "TimelineCurrentFrame"))
                             : nullptr;
         },
         "5", Ending::kReturn, [&](AppWindowHarness&) { EXPECT_EQ(d.view->ActiveFrame(), 4); }},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.what);
        h.ClickStage(SPOINT{3000, 2000});
        const nubraui::ui::UI_SubView* drawnBy = nullptr;
        UI_HotTextNumber* field = c.field(h, drawnBy);
        ASSERT_TRUE(field);

        const size_t before = kestotest::UndoSteps(d.view);
        const bool edits = std::string(c.what).starts_with("Color");
        ASSERT_TRUE(TypeInto(field, c.typed, c.ending, nullptr, h.Window(), drawnBy));
        h.Settle();
        EXPECT_FALSE(field->IsEditingInPlace());
        c.check(h);
        EXPECT_EQ(kestotest::UndoSteps(d.view), before + (edits ? 1 : 0));
        EXPECT_FALSE(d.view->Playing());
    }
}

// Modify > Document...: the stage's width and height and the frame rate are
// number fields of two decimals, held within the unit's range as typed; a
// size that passes the field but not the stage's limits is refused on OK
// with the range message and the dialog stays open.
TEST(TypedFieldsWindow, DocumentSettingsTakesATypedWidthWithTwoDecimalsAndRefusesOneOutOfRange)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    kestotest::ShownDialogs dialogs;
    kestotest::ScriptedAlertHandler alerts;
    const auto field = [&](const char* id) {
        return dynamic_cast<UI_HotTextNumber*>(nubraui::controls::FindViewByID(*dialogs.current, id));
    };
    // Typed with two decimals and Return, which keeps to the field here;
    // a rate; a width beyond the unit's range is held at its maximum.
    bool shown = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        UI_HotTextNumber* width = field("UI_EDIT_WIDTH");
        UI_HotTextNumber* height = field("UI_EDIT_HEIGHT");
        UI_HotTextNumber* rate = field("UI_EDIT_FRAMERATE");
        ASSERT_TRUE(width && height && rate);
        EXPECT_EQ(width->GetDisplayText(), u"550.00");
        ASSERT_TRUE(TypeInto(width, "612.25", Ending::kReturn, nullptr, &window));
        EXPECT_TRUE(window.isVisible()) << "Return committed the field and left the dialog open";
        EXPECT_EQ(width->GetDisplayText(), u"612.25");
        ASSERT_TRUE(TypeInto(height, "9000", Ending::kTab, nullptr, &window));
        EXPECT_EQ(height->GetDisplayText(), u"8192.00") << "the pixel range";
        ASSERT_TRUE(TypeInto(rate, "29.97", Ending::kClickAway, width, &window));
        EXPECT_EQ(rate->GetDisplayText(), u"29.97");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Document..."}));
    ASSERT_TRUE(shown);
    SRECT paper;
    view->GetDocument()->GetPaperBounds(&paper);
    EXPECT_EQ(paper.xmax - paper.xmin, 12245) << "612.25 px";
    EXPECT_EQ(paper.ymax - paper.ymin, 8192 * 20);
    EXPECT_EQ(view->GetDocument()->GetFrameRate(), static_cast<int32_t>(29.97f * 65536));

    // In inches the field goes down to 0.01, which is 14 twips: OK says the
    // range and keeps the dialog; the document keeps its size.
    shown = false;
    bool refused = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* units = dynamic_cast<nubraui::controls::UI_Popup*>(
            nubraui::controls::FindViewByID(*dialogs.current, "UI_POP_UNITS"));
        ASSERT_TRUE(units);
        units->UI_UserChangedValue(0);
        UI_HotTextNumber* width = field("UI_EDIT_WIDTH");
        ASSERT_TRUE(width);
        ASSERT_TRUE(TypeInto(width, "0.001", Ending::kTab, nullptr, &window));
        EXPECT_EQ(width->GetDisplayText(), u"0.01") << "held at the inch range's minimum";
        dialogs.current->RequestDefault();
        QApplication::processEvents();
        refused = window.isVisible();
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Document..."}));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(refused) << "OK refused the size";
    ASSERT_FALSE(alerts.texts.empty());
    EXPECT_NE(alerts.texts.back().find(u"Please enter a number between"), std::u16string::npos);
    view->GetDocument()->GetPaperBounds(&paper);
    EXPECT_EQ(paper.xmax - paper.xmin, 12245);
}

} // namespace
