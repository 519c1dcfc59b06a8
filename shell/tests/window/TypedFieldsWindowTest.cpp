// Numbers typed into the hot-text fields of the whole main window,
// offscreen, as a user types them: a click on the value, the digits, then
// Return, Tab or a click elsewhere. The typed value is taken within the
// field's range, as one step where it edits the document; Return in a
// dialog's field commits the field before the dialog's default button acts
// (or keeps to the field where the dialog says so). A gradient stop's alpha
// in the Color panel, the fields of the dialogs that hold them, and the
// panels' fields. The number fields of Move Guide (a guide double-clicked
// with the selection tool), of Oval and Rectangle Settings (an Alt-click
// with the shape tool) and of Trace Bitmap (Modify > Bitmap on an imported
// bitmap) reach what the dialog makes, held to their ranges.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/dialogs/MessageBox.h"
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
using kestotest::TypeIntoTextField;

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
        // The two angle limits, 0 to 180 degrees; Return keeps to the field.
        {"Advanced Smooth, angle below with Return", {"Modify", "Shape", "Advanced Smooth"}, "UI_INLINE_BELOW", "45.9",
         Ending::kReturn, 45.9, false, nullptr,
         [](AppWindowHarness&) {
             EXPECT_EQ(KSPreferences::GetProfileInt(u"Smooth Curves", u"Maximum Angle", -1), 45) << "used as 45";
         }},
        {"Advanced Smooth, angle below beyond the range by a click on the angle above",
         {"Modify", "Shape", "Advanced Smooth"}, "UI_INLINE_BELOW", "200", Ending::kClickAway, 180, false,
         "UI_INLINE_ABOVE",
         [](AppWindowHarness&) {
             EXPECT_EQ(KSPreferences::GetProfileInt(u"Smooth Curves", u"Maximum Angle", -1), 180);
         }},
        {"Advanced Smooth, angle above with Tab", {"Modify", "Shape", "Advanced Smooth"}, "UI_INLINE_ABOVE", "135",
         Ending::kTab, 135, false, nullptr,
         [](AppWindowHarness&) {
             EXPECT_EQ(KSPreferences::GetProfileInt(u"Smooth Curves", u"Minimum Angle", -1), 135);
         }},
        {"Advanced Smooth, angle above beyond the range with Return", {"Modify", "Shape", "Advanced Smooth"},
         "UI_INLINE_ABOVE", "999", Ending::kReturn, 180, false, nullptr,
         [](AppWindowHarness&) {
             EXPECT_EQ(KSPreferences::GetProfileInt(u"Smooth Curves", u"Minimum Angle", -1), 180);
         }},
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

// The last step's script, empty without one.
std::string LastStepScript(CSketchView* view)
{
    TransactionDescriptor step;
    return view->GetDocument()->GetNextUndoDescriptor(step) ? CString(step.GetJavascript()).ToUtf8() : std::string();
}

// A guide double-clicked with the selection tool opens Move Guide; the
// position typed in pixels (the document's ruler unit) and ended with
// Return, or with Tab and then Return, is where the guide goes. A place
// left of the stage is a position too (the field's minimum lets negative
// numbers through; pixels go to the next whole pixel away from zero); a
// text that is no number leaves the guide where it was.
TEST(TypedFieldsWindow, MoveGuidePutsTheDoubleClickedGuideAtTheTypedPosition)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CPicPage* page = view->PageObj();
    ASSERT_TRUE(page);
    CGuideLine down(true, 6000);
    page->AddGuide(down);
    StageOf(*view->GetDocument()).ShowGuides(true);
    StageOf(*view->GetDocument()).LockGuides(false);
    h.Settle();
    kestotest::ShownDialogs dialogs;
    struct Case {
        const char* what;
        const char* typed;
        Ending ending;
        int32_t twips;
    };
    const Case cases[] = {
        {"350 with Return", "350", Ending::kReturn, 7000},
        {"left of the stage with Tab", "-25.5", Ending::kTab, -520},
        {"two decimals with Return", "12.25", Ending::kReturn, 260},
        {"no number", "abc", Ending::kReturn, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(page->GetGuides().size(), 1u);
        const int32_t at = page->GetGuides()[0].Location();
        bool shown = false, closedByKey = false;
        dialogs.WhenShown([&](QDialog& window) {
            shown = true;
            auto* field = dialogs.Control<nubraui::controls::UI_NumberEdit>("UI_INPUT_NUMBER");
            EXPECT_TRUE(field);
            if (!field || !TypeIntoTextField(field, c.typed, c.ending, &window))
                return dialogs.current->RequestCancel();
            if (c.ending == Ending::kTab) {
                EXPECT_TRUE(window.isVisible()) << "Tab leaves the dialog open";
                QTest::keyClick(Focused(&window), Qt::Key_Return);
                QApplication::processEvents();
            }
            closedByKey = !window.isVisible();
            if (!closedByKey)
                dialogs.current->RequestCancel();
        });
        SketchViewPanel* stage = h.ActiveStage();
        QTest::mouseDClick(stage->GetScrollView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           AppWindowHarness::ViewportPoint(*stage, SPOINT{at, 4000}));
        h.Settle();
        ASSERT_TRUE(shown) << "the double click on the guide opened Move Guide";
        EXPECT_TRUE(closedByKey) << "Return reached OK";
        ASSERT_EQ(page->GetGuides().size(), 1u);
        EXPECT_EQ(page->GetGuides()[0].Location(), c.twips);
    }
}

// An Alt-click with the oval or the rectangle tool asks Oval or Rectangle
// Settings for the shape's size: the typed width, height and corner radius
// (ended with Tab, the last with Return, which draws) are the shape's; a
// width beyond 2000 pixels and a height below 1 are held at 2000 and 1.
TEST(TypedFieldsWindow, TheShapeToolsSettingsDrawTheTypedSizesHeldToTheirRange)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    KSPreferences::WriteProfileInt(u"Pencil", u"Oval center", 1);
    KSPreferences::WriteProfileInt(u"Pencil", u"Rectangle center", 1);
    kestotest::ShownDialogs dialogs;
    const SPOINT centre{5500, 4000};
    // The oval: 2500 by 0.5 pixels are held at 2000 by 1.
    bool closed = false;
    dialogs.TypeWhenShown({{"UI_WIDTH", "2500"}, {"UI_HEIGHT", "0.5"}}, closed);
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_O);
    size_t before = kestotest::UndoSteps(view);
    h.ClickStage(centre, Qt::AltModifier);
    EXPECT_TRUE(closed) << "Return in the last field drew the oval";
    EXPECT_EQ(kestotest::UndoSteps(view), before + 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Pencil", u"Oval width", 0), 2000);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Pencil", u"Oval height", 0), 1);
    h.Key(Qt::Key_V);
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    SRECT bounds;
    view->SelectionBounds(&bounds, false);
    EXPECT_NEAR(bounds.xmax - bounds.xmin, 2000 * 20, 40) << "2000 pixels wide, with its stroke";
    EXPECT_NEAR(bounds.ymax - bounds.ymin, 20, 40) << "a pixel high, with its stroke";
    ASSERT_TRUE(h.Choose({"Edit", "Clear"}));

    // The rectangle: 120 by 80 pixels with corners of 15 around the click.
    dialogs.TypeWhenShown({{"UI_WIDTH", "120"}, {"UI_HEIGHT", "80"}, {"UI_ROUND", "15"}}, closed);
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_R);
    before = kestotest::UndoSteps(view);
    h.ClickStage(centre, Qt::AltModifier);
    EXPECT_TRUE(closed);
    EXPECT_EQ(kestotest::UndoSteps(view), before + 1);
    EXPECT_NE(LastStepScript(view).find(", 15)"), std::string::npos) << LastStepScript(view);
    h.Key(Qt::Key_V);
    SketchViewPanel* stage = h.ActiveStage();
    const QImage drawn = stage->GetScrollView()->viewport()->grab().toImage();
    const auto at = [&](SCOORD x, SCOORD y) { return drawn.pixel(AppWindowHarness::ViewportPoint(*stage, {x, y})); };
    const QRgb fill = at(centre.x, centre.y);
    const QRgb paper = at(centre.x, 3200 - 200);
    ASSERT_NE(fill, paper);
    // 3 pixels inside and outside its left and right edges, inside its top
    // edge, and a pixel and a half in from a corner, which the 15-pixel
    // radius leaves out.
    EXPECT_EQ(at(4300 + 60, centre.y), fill);
    EXPECT_EQ(at(4300 - 60, centre.y), paper);
    EXPECT_EQ(at(6700 - 60, centre.y), fill);
    EXPECT_EQ(at(6700 + 60, centre.y), paper);
    EXPECT_EQ(at(centre.x, 3200 + 60), fill);
    EXPECT_EQ(at(4300 + 30, 3200 + 30), paper) << "the corner is rounded";
}

// While it lives, a message box shown over a dialog is read and closed
// with its default button, as a user reads and dismisses it.
class MessageBoxAnswers {
public:
    explicit MessageBoxAnswers(kestotest::ShownDialogs& dialogs)
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this, &dialogs] {
            auto* box = dynamic_cast<nubraui::dialogs::UI_MessageBox*>(dialogs.current);
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || !shown || !shown->isVisible() || (m_closing && m_closing->isVisible()))
                return;
            m_closing = shown;
            texts.push_back(box->GetText());
            box->RequestDefault();
        });
        m_poll.start();
    }

    std::vector<std::u16string> texts;

private:
    QTimer m_poll;
    QPointer<QDialog> m_closing;  // the box answered last, until it is gone
};

// Modify > Bitmap > Trace Bitmap on an imported bitmap: a colour threshold
// or a minimum area typed outside its range says the range and is held to
// it; the threshold typed last with Return traces the bitmap with it.
TEST(TypedFieldsWindow, TraceBitmapTracesWithTheTypedThresholdHeldToItsRange)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    const std::filesystem::path png = kestotest::ScratchFolder("trace-fields") / "halves.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(40, 40, 200));
    ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Stage..."}, {png}));
    CPicObj* bitmap = view->GetSingleSelectedObject(true);
    ASSERT_TRUE(bitmap && bitmap->IsPicBitmap());

    kestotest::ShownDialogs dialogs;
    MessageBoxAnswers alerts(dialogs);
    struct Held {
        const char* field;
        const char* typed;
        const char* shown;
        const char16_t* message;
    };
    bool shown = false, closedByKey = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        for (const Held& held : {Held{"UI_EDIT_COLORTHRESHOLD", "600", "500", u"between 0 and 500"},
                                 Held{"UI_EDIT_MINAREA", "0", "1", u"between 1 and 1000"},
                                 Held{"UI_EDIT_MINAREA", "2000", "1000", u"between 1 and 1000"}}) {
            SCOPED_TRACE(std::string(held.field) + " " + held.typed);
            auto* field = dialogs.Control<nubraui::controls::UI_NumberEdit>(held.field);
            EXPECT_TRUE(field);
            alerts.texts.clear();
            if (!field || !TypeIntoTextField(field, held.typed, Ending::kTab, &window))
                return dialogs.current->RequestCancel();
            EXPECT_EQ(field->GetText(), CString(held.shown).Str());
            ASSERT_FALSE(alerts.texts.empty()) << "the range message";
            EXPECT_NE(alerts.texts.front().find(held.message), std::u16string::npos);
            EXPECT_TRUE(window.isVisible());
        }
        auto* threshold = dialogs.Control<nubraui::controls::UI_NumberEdit>("UI_EDIT_COLORTHRESHOLD");
        if (!threshold || !TypeIntoTextField(threshold, "50", Ending::kReturn, &window))
            return dialogs.current->RequestCancel();
        closedByKey = !window.isVisible();
        if (!closedByKey)
            dialogs.current->RequestCancel();
    });
    const size_t before = kestotest::UndoSteps(view);
    ASSERT_TRUE(h.Choose({"Modify", "Bitmap", "Trace Bitmap..."}));
    h.Settle();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(closedByKey) << "Return traced";
    EXPECT_EQ(kestotest::UndoSteps(view), before + 1) << "one Trace Bitmap step";
    EXPECT_NE(LastStepScript(view).find("traceBitmap(50, 1000,"), std::string::npos) << LastStepScript(view);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Trace", u"Threshold", -1), 50);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Trace", u"MinPixels", -1), 1000);
    CPicObj* traced = view->GetSingleSelectedObject(true);
    EXPECT_FALSE(traced && traced->IsPicBitmap()) << "the bitmap became shapes";
}

} // namespace
