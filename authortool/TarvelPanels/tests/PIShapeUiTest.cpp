// The fill and stroke section and the shape header in the real main
// window, offscreen, on a copy of the Welcome example: what a selected
// rectangle and line show, and that each edit made in the section reaches
// the stage as one undo step (a slider drag too).
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppFramework/SketchDocAccessibility.h"
#include "AppFramework/SketchDocHistory.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIAccessibility.h"
#include "TarvelPanels/TarvelPIHeaders.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPIPrimitives.h"
#include "TarvelPanels/TarvelPIShape.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/controls/Slider.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "orrin/Commands.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "shell/WelcomeExample.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

namespace fs = std::filesystem;

// Types into a number field as a user would: one character event per letter, then Return to end
// the entry. Characters are widened one by one, so the text has to be plain ASCII.
void ShapeUiType(tarvel::UI_HotTextNumber_Kesto& field, const std::string& text)
{
    using nubraui::ui::KeyboardEvent;
    for (char c : text)
        field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, static_cast<char16_t>(c), 0, true));
    field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
}

// Each test gets its own main window, a new copy of the example and the properties panel on
// screen. Tests act through clicks or controls, call Refresh(), and then compare the panel, the
// stage and the number of undo steps.
class PIShapeUi : public ::testing::Test {
protected:
    // The resource folder, the stored settings and the colours are put in place before the window
    // is made, and the panel class is registered before the window is shown. A failed assertion
    // here skips the test body, so tests can count on the panel, the stage and the view.
    void SetUp() override
    {
        ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
        tarvel::PropertyInspector::ClearAddedClasses();
        // Written before the panel comes up, so both sections start from the same stored value in
        // each test and not from one left by an earlier run.
        for (const char16_t* key : {u"InspectorSectionpiShapeDrawing", u"InspectorSectionpiSymbolPosition"})
            kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", key, 1);
        // The colour manager is shared by all tests in the process, so its colours are reset here
        // and again in TearDown().
        theColorManager.BlackWhiteStrokeFill();
        h = std::make_unique<kestotest::MainWindowHarness>("kesto_TarvelPanels_shape_ui_tests");
        tarvel::RegisterPropertiesPanel();
        h->Show();
        // The menu item is used only when the panel isn't visible yet.
        if (!Panel() || !Panel()->IsPanelVisible()) {
            QAction* item = h->FindMenuItem(QStringLiteral("Window"),
                                            [](QAction* a) { return a->text().startsWith(QStringLiteral("Properties")); });
            ASSERT_TRUE(item);
            item->trigger();
            h->Settle();
        }
        ASSERT_TRUE(Panel());
        const fs::path folder = kestotest::ScratchFolder("pi-shape-ui");
        // Some tests save the document, so the old copy is deleted and a new one taken from the
        // examples. The example itself is never written.
        fs::remove_all(folder / "Welcome");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
        path = folder / "Welcome" / "Welcome.xks";
        ASSERT_TRUE(h->Open(path));
        // Picks the tool with which the clicks of the tests select objects on the stage.
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        stage = h->ActiveStage();
        ASSERT_TRUE(stage);
        view = stage->GetSketchView();
    }

    // Undoes what outlives the window: the dialog function, the panel class, the added sections,
    // the colours and the environment variable. The window is closed before the panel class is
    // withdrawn.
    void TearDown() override
    {
        tarvel::SetLineStyleDialogFunction(nullptr);
        if (h)
            h->Close();
        pellowhost::PanelFactory::RegisterPanelClass(tarvel::PIPanel::kID, nullptr);
        tarvel::PropertyInspector::ClearAddedClasses();
        theColorManager.BlackWhiteStrokeFill();
        // Copies the present stroke and changes only its thickness, to 20 twips or 1 pixel, so
        // that the other stroke settings stay as the reset left them.
        theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
        ::unsetenv("KESTO_RESOURCES_DIR");
    }

    // Gives null when no panel with this ID exists or when it is of another class, which SetUp()
    // uses to see whether it still has to open one.
    static std::shared_ptr<tarvel::PIPanel> Panel()
    {
        return std::dynamic_pointer_cast<tarvel::PIPanel>(pellowhost::PanelManager::Instance().GetPanel(268));
    }
    // Follows the pointer without a check, which holds because SetUp() has already insisted on a
    // panel.
    tarvel::PropertyInspector* Inspector() { return Panel()->GetInspector(); }
    // Asks the inspector by section type at each call. The result is null if the section found is
    // of another class, so tests check it once before they use its controls.
    std::shared_ptr<tarvel::PIShapeDrawingSection> Section()
    {
        return std::dynamic_pointer_cast<tarvel::PIShapeDrawingSection>(
            Inspector()->AcquireInspectorSection(tarvel::PIShapeDrawingSection::kSectionType));
    }
    tarvel::PIShapeModel* Model() { return Section()->GetShapeController()->GetShapeModel(); }

    // Takes stage pixels and turns them into twips, 20 to the pixel. The refresh belongs to the
    // click: without it the panel might still show the selection from before.
    void ClickAt(int px, int py)
    {
        h->ClickStage(*stage, SPOINT{px * 20, py * 20});
        Refresh();
    }
    void ClickRectangle()
    {
        // The array holds left, top, right and bottom, so the means of entries 0 and 2 and of 1
        // and 3 give the middle.
        const int* r = kestopro::kWelcomeRect;
        ClickAt((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    }
    // The line's middle: (275, 320) on the stage.
    void ClickLine()
    {
        const int* l = kestopro::kWelcomeLine;
        ClickAt((l[0] + l[2]) / 2, (l[1] + l[3]) / 2);
        // A failed assertion in a helper only leaves the helper. Callers therefore wrap
        // ClickLine() in ASSERT_NO_FATAL_FAILURE so that the test ends as well.
        ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeShape);
        ASSERT_TRUE(Section() && Section()->IsInserted());
    }
    // Settles, then the panel shows the document as it now stands.
    void Refresh()
    {
        // The panel follows a changed document on a 0.01-second timer.
        for (int i = 0; i < 3; ++i) {
            // Each round handles the waiting events and then sleeps 12 ms, longer than the 10 ms
            // timer, so the timer is due when the next Settle() runs. The one after the loop
            // serves the last sleep.
            h->Settle();

            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
        h->Settle();
        // Also updates the inspector directly, so the checks don't hang on the timer alone.
        Inspector()->UpdateInspector();
    }
    bool RunCommand(const char16_t* name)
    {
        // ID 0 stands for an unknown name. The command is then not sent at all and the result is
        // false, which fails the assertion of the caller.
        const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
        return id != 0 && orrin::uisupport::CommandRouter::Get().HandleCommand(id);
    }
    // Counts the steps that can be undone. Tests take the count before an edit and compare the
    // difference, so steps already there don't matter.
    size_t UndoCount()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(*view->GetDocument()).GetUndoDescriptors(undo, redo, out);
        return undo.size();
    }
    void Undo()
    {
        view->HandleEditUndo();
        Refresh();
    }
    // The selected strokes' thickness in twips (-1 mixed, 0 none).
    int Thickness()
    {
        int16_t t = 0;
        bool same = true;
        // A false result means that no stroke was found. Only after a true one does the flag tell
        // whether all selected strokes are equally thick.
        if (!theColorManager.GetSelectedStrokeThickness(view, t, same))
            return 0;
        return same ? t : -1;
    }
    SHAPE_LINE SelectedLine()
    {
        // Starts zeroed, because the result of the call below isn't checked.
        SHAPE_LINE line{};
        theColorManager.GetSelectedStroke(view, line);
        return line;
    }
    // Reads a colour from what the stage really painted. The viewport is repainted and settled
    // first, or the picture could still show the state before the edit.
    QColor StagePixel(int px, int py)
    {
        QWidget* viewport = stage->GetScrollView()->viewport();
        viewport->repaint();
        h->Settle();
        const QImage image = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The document's own matrix turns twips into viewport positions, so scrolling and zoom are
        // taken into account. Pixel (275, 321) goes in as (5500, 6420).
        MATRIX m;
        view->DocToDevice(&m, false, true);
        const SPOINT in{px * 20, py * 20};
        SPOINT out;
        MatrixTransformPoint(&m, &in, &out);
        return image.pixelColor(out.x, out.y);
    }
    // Chooses an entry of the stroke style popup as the user does.
    void ChooseStyle(int entry)
    {
        // Setting the entry and reporting it are two calls; the second one passes the choice on to
        // the section.
        Section()->strokeStyle->SetValue(entry);
        Section()->strokeStyle->SendValueChanged();
        Refresh();
    }

    // A left click with Shift at a stage point (pixels): adds to the selection.
    void ShiftClickAt(int px, int py)
    {
        // The events are built by hand because the Shift key has to be part of both press and
        // release.
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QPointF at = kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{px * 20, py * 20});
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::ShiftModifier);
        QApplication::sendEvent(viewport, &down);
        // In Qt the second button argument is the state after the event, so it is the left button
        // for the press and none for the release.
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::ShiftModifier);
        QApplication::sendEvent(viewport, &up);
        Refresh();
    }
    // A green rectangle primitive without stroke at (x, y, w, h) pixels.
    CPicRect* AddRectanglePrimitive(int x, int y, int w, int h, int32_t radius, bool lock)
    {
        // The object is made with plain new and handed to its parent by AddChild() below. The
        // returned pointer is only for looking at it and must not be deleted by a test.
        auto* rect = new CPicRect;
        rect->SetObjectBits(CPicShape::kRectangleObject);
        // The order is left, right, top, bottom. 60, 200, 100, 60 becomes 1200, 3200, 4000, 5200
        // twips.
        rect->keyline = SRECT{x * 20, (x + w) * 20, y * 20, (y + h) * 20};
        // The radius is already in twips, unlike the position and size: 200 means 10 pixels.
        rect->topLeftRadius = rect->bottomLeftRadius = rect->topRightRadius = rect->bottomRightRadius = radius;
        rect->lockFlag = lock;
        SHAPE_FILL fill{};
        fill.color.all = 0xFF00C000u;
        rect->SetPrimitiveFill(fill);
        SHAPE_LINE none;
        ShapeEmptyLine(&none);
        rect->SetPrimitiveLine(none);
        // Builds the outline from the values set above, so it has to come after the rectangle, the
        // radii, the fill and the line.
        rect->UpdatePrimitiveShape();
        view->DestParent(false, false)->AddChild(rect, CPicObj::kLast, nullptr);
        rect->Invalidate(CPicObj::kInvalidateSelf);
        return rect;
    }
    // A filled oval primitive without stroke in (x, y, w, h) pixels.
    CPicOval* AddOvalPrimitive(int x, int y, int w, int h, float start, float end)
    {
        // Follows the same steps as the rectangle: values first, then the outline, then the
        // parent, which takes over the object.
        auto* oval = new CPicOval;
        oval->SetObjectBits(CPicShape::kOvalObject);
        oval->rect = SRECT{x * 20, (x + w) * 20, y * 20, (y + h) * 20};
        // The angles are in degrees. Equal angles, such as 0 and 0, give a full oval.
        oval->startAngle = start;
        oval->endAngle = end;
        SHAPE_FILL fill{};
        fill.color.all = 0xFF00C000u;
        oval->SetPrimitiveFill(fill);
        SHAPE_LINE none;
        ShapeEmptyLine(&none);
        oval->SetPrimitiveLine(none);
        oval->UpdatePrimitiveShape();
        view->DestParent(false, false)->AddChild(oval, CPicObj::kLast, nullptr);
        oval->Invalidate(CPicObj::kInvalidateSelf);
        return oval;
    }

    // Owns the window; the two pointers below are borrowed from the open document. A test that
    // closes and reopens the document has to fetch both again before it uses any helper.
    std::unique_ptr<kestotest::MainWindowHarness> h;
    fs::path path;
    SketchViewPanel* stage = nullptr;
    TarvelSketchView* view = nullptr;
};

// The colour checks use wide limits and not exact values, so small shifts in painting don't
// matter.
bool IsRedPixel(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool IsBluePixel(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
bool IsDarkPixel(const QColor& c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }

// Compares the section with a shape that has a fill but no stroke, then follows one colour from
// the popup to the stage and back through undo.
TEST_F(PIShapeUi, TheRectangleShowsItsHeaderARedFillAndNoStrokeAndABlueFillIsOneStep)
{
    ClickRectangle();
    ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeShape);
    auto header = std::dynamic_pointer_cast<tarvel::PIShapeHeaderSection>(
        Inspector()->AcquireInspectorSection(tarvel::PIShapeHeaderSection::kSectionType));
    ASSERT_TRUE(header);
    // AcquireInspectorSection() returning a section isn't enough; IsInserted() tells that it is
    // part of what the panel shows now.
    EXPECT_TRUE(header->IsInserted());
    EXPECT_TRUE(header->IsHeader());
    ASSERT_NE(header->GetIcon(), nullptr);
    EXPECT_EQ(header->GetIcon()->GetImageBaseName(), "Shape");
    auto section = Section();
    ASSERT_TRUE(section);
    ASSERT_TRUE(section->IsInserted());

    const auto fill = section->fillColor->GetColorDef().ToColorRGBA();
    EXPECT_EQ(fill.red, 1.0f);
    EXPECT_EQ(fill.green, 0.0f);
    EXPECT_FALSE(section->fillColor->mNoColor);
    // Kind 1 goes with fill style 0x00, and 0 stands for no colour, as the stroke below shows.
    EXPECT_EQ(Model()->fillColorKind, 1);
    EXPECT_TRUE(section->strokeColor->mNoColor) << "the rectangle has no stroke";
    EXPECT_EQ(Model()->strokeColorKind, 0);
    // Without a stroke colour only the stroke swatch stays enabled.
    EXPECT_TRUE(section->strokeColor->IsEnabled());
    EXPECT_TRUE(section->fillColor->IsEnabled());
    // The controls have different classes, so they are gathered as views and one loop can check
    // them all. The node ID names the one that failed.
    for (nubraui::controls::UI_View* off :
         std::vector<nubraui::controls::UI_View*>{section->strokeSlider.get(), section->strokeValue.get(),
                                                  section->strokeStyle.get(), section->customStroke.get(),
                                                  section->cap.get(), section->join.get(), section->scale.get(),
                                                  section->hinting.get(), section->miter.get()})
        EXPECT_FALSE(off->IsEnabled()) << off->GetNodeID();

    // Blue picked in the fill popup: the rectangle turns blue as one step,
    // and one undo brings the red back.
    const size_t before = UndoCount();
    EXPECT_TRUE(IsRedPixel(StagePixel(150, 125)));
    // The popup is opened first, and only then asked for.
    section->fillColor->ShowPopup(true);
    auto* popup = dynamic_cast<tarvel::KestoColorSwatchPopup*>(section->fillColor->GetPopup());
    ASSERT_TRUE(popup);
    popup->SetColor(TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 1, 1}, true), true);
    // Closing with the changes kept ends the edit. The count below has grown by one for choosing
    // and closing together.
    popup->CloseSavingChanges(true);
    Refresh();
    EXPECT_TRUE(IsBluePixel(StagePixel(150, 125)));
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(Section()->fillColor->GetColorDef().ToColorRGBA().blue, 1.0f);
    Undo();
    EXPECT_TRUE(IsRedPixel(StagePixel(150, 125)));
    // Undo takes the step off the list again, so the count is back at its first value.
    EXPECT_EQ(UndoCount(), before);
}

TEST_F(PIShapeUi, TheLineShowsTwoSolidAndATypedSizeIsOneStepThatIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(ClickLine());
    auto section = Section();
    ASSERT_TRUE(section && section->IsInserted());
    // The stored 40 twips are shown as 40 / 20 = 2 pixels in both the field and the slider.
    EXPECT_EQ(section->strokeValue->GetNumber(), 2.0);
    EXPECT_EQ(section->strokeSlider->GetSliderValue(), 2.0);
    EXPECT_EQ(section->strokeStyle->GetValue(), 1) << "Solid";
    EXPECT_TRUE(section->strokeValue->IsEnabled());
    EXPECT_EQ(Thickness(), 40);
    // Two pixels under the line's middle is background at 2 px.
    EXPECT_FALSE(IsDarkPixel(StagePixel(275, 321)));

    // The line's middle is at y 320. With 2 pixels it reaches to 321, so the sampled row 321 is
    // just outside; with 5 it reaches to 322.5 and covers it. The same pixel therefore tells both
    // states apart.
    const size_t before = UndoCount();
    ShapeUiType(*section->strokeValue, "5");
    Refresh();
    EXPECT_EQ(Thickness(), 100);
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_TRUE(IsDarkPixel(StagePixel(275, 321))) << "the 5-pixel line";
    EXPECT_EQ(Section()->strokeValue->GetNumber(), 5.0);
    Undo();
    EXPECT_EQ(Thickness(), 40);
    // The field follows the undo too, not just the line.
    EXPECT_EQ(Section()->strokeValue->GetNumber(), 2.0);

    // The undo above removed the new size, so it is typed again to have something to save.
    ShapeUiType(*Section()->strokeValue, "5");
    Refresh();
    ASSERT_TRUE(RunCommand(u"File.Save"));
    h->Settle();
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    ASSERT_TRUE(h->Open(path));
    // The old stage and view went with the closed document, so both are taken from the reopened
    // one before ClickLine() uses them.
    stage = h->ActiveStage();
    ASSERT_TRUE(stage);
    view = stage->GetSketchView();
    ASSERT_NO_FATAL_FAILURE(ClickLine());
    EXPECT_EQ(Thickness(), 100) << "after save and reopen";
    EXPECT_EQ(Section()->strokeValue->GetNumber(), 5.0);
}

// Values typed outside the range are corrected and not refused, and the field then shows the
// corrected value.
TEST_F(PIShapeUi, TypedSizesAndMiterLimitsAreHeldToTheirRanges)
{
    ASSERT_NO_FATAL_FAILURE(ClickLine());
    struct SizeCase {
        const char* typed;
        int twips;
        double shown;
    };
    // The field shows what was stored, not what was typed: 1.337 is kept as 26 twips and shown as
    // 26 / 20 = 1.3, and 5000 is cut to 4000 twips and shown as 200.
    for (const SizeCase& c : {SizeCase{"0", 2, 0.1}, SizeCase{"-1", 2, 0.1}, SizeCase{"0.05", 2, 0.1},
                              SizeCase{"1.337", 26, 1.3}, SizeCase{"5000", 4000, 200}}) {
        SCOPED_TRACE(c.typed);
        ShapeUiType(*Section()->strokeValue, c.typed);
        Refresh();
        EXPECT_EQ(Thickness(), c.twips);
        EXPECT_DOUBLE_EQ(Section()->strokeValue->GetNumber(), c.shown);
    }

    // The line's join is round: the miter field is off until miter is chosen.
    EXPECT_EQ(Section()->join->GetValue(), 1);
    // The miter limit means something only for a miter join, so the field depends on the item
    // chosen for the join.
    EXPECT_FALSE(Section()->miter->IsEnabled());
    Section()->join->UI_UserChose(0);
    // Checked before Refresh() on purpose: the field reacts to the choice itself and doesn't wait
    // for the panel to read the document again.
    EXPECT_TRUE(Section()->miter->IsEnabled()) << "at once";
    Refresh();
    EXPECT_EQ(SelectedLine().joinType, 0);
    struct MiterCase {
        const char* typed;
        int fixed;
        double shown;
    };
    // 3.3 is stored as 845, which is about 3.3008, yet the field has to show 3.3. 0.5 and 75 are
    // shown as the limits 1 and 60.
    for (const MiterCase& c : {MiterCase{"0.5", 256, 1}, MiterCase{"75", 15360, 60}, MiterCase{"3.3", 845, 3.3}}) {
        SCOPED_TRACE(c.typed);
        ShapeUiType(*Section()->miter, c.typed);
        Refresh();
        EXPECT_EQ(SelectedLine().miterLimit & SHAPE_LINE::miterLimitMask, c.fixed);
        EXPECT_DOUBLE_EQ(Section()->miter->GetNumber(), c.shown);
    }
    Section()->join->UI_UserChose(2);
    EXPECT_FALSE(Section()->miter->IsEnabled()) << "bevel";
}

// The order of the choices matters: Dashed comes right after the hairline to see its thickness
// replaced, and Dotted and Solid come after a typed 3 to see that thickness kept.
TEST_F(PIShapeUi, TheStylePresetsSetTheHairlineAndKeepOtherThicknesses)
{
    ASSERT_NO_FATAL_FAILURE(ClickLine());
    ChooseStyle(0);
    // The hairline is 1 twip, less than the 2 twips a typed size can reach. Field and slider show
    // their smallest value, 0.1, and not the exact 0.05.
    EXPECT_EQ(Thickness(), 1) << "Hairline";
    EXPECT_DOUBLE_EQ(Section()->strokeValue->GetNumber(), 0.1);
    EXPECT_DOUBLE_EQ(Section()->strokeSlider->GetSliderValue(), 0.1);
    EXPECT_EQ(Section()->strokeStyle->GetValue(), 0);

    ChooseStyle(2);
    // A hairline's thickness isn't carried over to another style; the line gets 20 twips, which is
    // 1 pixel.
    EXPECT_EQ(Thickness(), 20) << "Dashed after the hairline";
    EXPECT_EQ(SelectedLine().style, SHAPE_LINE::lineDashed);
    EXPECT_EQ(Section()->strokeStyle->GetValue(), 2);
    // A dashed stroke: no cap, join or scale item, all three off, hinting
    // and miter off too.
    EXPECT_EQ(Section()->cap->GetValue(), -1);
    // -1 means that no item is chosen, in contrast to a first item with value 0.
    EXPECT_EQ(Section()->join->GetValue(), -1);
    EXPECT_EQ(Section()->scale->GetValue(), -1);
    for (nubraui::controls::UI_View* off :
         std::vector<nubraui::controls::UI_View*>{Section()->cap.get(), Section()->join.get(), Section()->scale.get(),
                                                  Section()->hinting.get(), Section()->miter.get()})
        EXPECT_FALSE(off->IsEnabled()) << off->GetNodeID();
    // The size still applies to a dashed line, so this field stays on.
    EXPECT_TRUE(Section()->strokeValue->IsEnabled());

    // 3 pixels are 60 twips, a thickness that neither the hairline nor the 20 twips after it would
    // give.
    ShapeUiType(*Section()->strokeValue, "3");
    Refresh();
    ChooseStyle(3);
    EXPECT_EQ(Thickness(), 60) << "Dotted keeps the thickness";
    EXPECT_EQ(SelectedLine().style, SHAPE_LINE::lineDotted);
    ChooseStyle(1);
    EXPECT_EQ(Thickness(), 60) << "Solid keeps it too";
    // Back on Solid, the items that the dashed line had switched off can be used again.
    EXPECT_TRUE(Section()->cap->IsEnabled());
}

TEST_F(PIShapeUi, DifferingStrokesShowNoItemOrMixed)
{
    // A second stroke in the drawing: square cap, bevel join, horizontal scale.
    CViewParentIter frames(view, 0);
    // Takes the first frame the iterator gives and adds the new stroke to its shape, so that it
    // lies in the same drawing as the line already there.
    CPicShape* frame = frames.NextFrame();
    ASSERT_TRUE(frame);
    SHAPE_LINE line;
    // Starts from an empty line so that each field not set below has a defined value.
    ShapeEmptyLine(&line);
    line.thickness = 40;
    line.fill.color.all = 0xff000000;
    line.capType = 2;
    line.joinType = 2;
    line.scaleType = 1;
    // The edge refers to its stroke by an index into the shape's own lines, so the index has to be
    // taken from the same shape the edge is merged into.
    const uint16_t index = ShapeFindLine(&frame->shape, &line);
    // Pixels become twips with 20 and are then shifted to the finer units in which shapes keep
    // their points. Leaving out the shift would make the line far too short.
    SPOINT a{(60 * 20) << shapeUnitShift, (380 * 20) << shapeUnitShift};
    SPOINT b{(300 * 20) << shapeUnitShift, (380 * 20) << shapeUnitShift};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &e), 0);
    // The stroke is set before the merge, while the edge is still a single piece.
    e->line = index;
    ASSERT_EQ(ShapeMergeSplitEdge(&frame->shape, e), 0);
    frame->Invalidate(CPicObj::kInvalidateSelf);

    // Selects the old strokes and the new one together, which makes caps, joins and scales differ.
    ASSERT_TRUE(RunCommand(u"Edit.SelectAll"));
    Refresh();
    ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeShape);
    auto section = Section();
    ASSERT_TRUE(section && section->IsInserted());
    // Cap and join show differing values as no item at all, while the scale popup below uses its
    // unknown flag.
    EXPECT_EQ(section->cap->GetValue(), -1) << "caps differ";
    EXPECT_EQ(section->join->GetValue(), -1) << "joins differ";
    EXPECT_FALSE(section->miter->IsEnabled());
    EXPECT_TRUE(section->scale->IsValueUnknown()) << "scales differ";
    EXPECT_EQ(Model()->scaleType, -1);
    // The same mixed mark as the -1 above, held in an unsigned 8-bit field, where -1 becomes 255.
    EXPECT_EQ(Model()->currentStroke.scaleType, 255);
    EXPECT_TRUE(section->fillColor->IsValueUnknown()) << "red and blue fills";
}

TEST_F(PIShapeUi, ASliderDragIsOneStepAndEscapeOrACancelledDialogChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(ClickLine());
    auto section = Section();
    ASSERT_TRUE(section && section->IsInserted());
    // The reference stays valid because the local section pointer keeps its owner alive through
    // the undo and refresh calls below.
    nubraui::controls::UI_Slider& slider = *section->strokeSlider;
    const size_t before = UndoCount();
    // Turns a size into the x position for the pointer. The middle of the thumb runs from half a
    // thumb width to half a thumb width before the right end, so the minimum gives kThumbWidth / 2
    // and the maximum the frame width less that half.
    auto xOf = [&](double pixels) {
        const float track = slider.GetFrame().width - nubraui::controls::UI_Slider::kThumbWidth;
        return static_cast<float>(nubraui::controls::UI_Slider::kThumbWidth / 2 +
                                  track * (pixels - slider.GetMinimum()) / (slider.GetMaximum() - slider.GetMinimum()));
    };

    slider.BeginDrag(xOf(2));
    slider.DragTo(xOf(20));
    const int live = Thickness();
    // 20 pixels would be 400 twips; the lower bound leaves room for the coarse steps of a pointer
    // position.
    EXPECT_GT(live, 300) << "the line follows the drag";
    EXPECT_EQ(UndoCount(), before) << "no step while dragging";
    // A second move within the same drag, so that one step for several changes is really put to
    // the test.
    slider.DragTo(xOf(40));
    slider.EndDrag();
    Refresh();
    const int dragged = Thickness();
    EXPECT_GT(dragged, live);
    // Compared with the slider's own value through the same conversion, which avoids guessing the
    // exact size that a pointer position gives.
    EXPECT_EQ(dragged, tarvel::PIShapeModel::SizeToTwips(slider.GetSliderValue()));
    EXPECT_EQ(UndoCount(), before + 1) << "one step for the drag";
    Undo();
    EXPECT_EQ(Thickness(), 40);

    // Escape during a drag puts the line back, unrecorded.
    slider.BeginDrag(xOf(2));
    slider.DragTo(xOf(30));
    // The line has to have moved first; otherwise the return to 40 after Escape would prove
    // nothing.
    EXPECT_GT(Thickness(), 40);
    slider.UI_DoKeyboardEvent(nullptr, nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kPress, 0,
                                                                   nubraui::ui::kKeyEscape, false));
    Refresh();
    EXPECT_EQ(Thickness(), 40);
    EXPECT_EQ(UndoCount(), before);

    // The stroke style dialog: cancelled, nothing changes; confirmed, its
    // thickness and cap reach the line.
    tarvel::SetLineStyleDialogFunction([](SHAPE_LINE& edited) {
        // The line is changed although the dialog then answers 0, so the test sees that a
        // cancelled dialog's changes are thrown away.
        edited.thickness = 200;
        return 0;
    });
    // Presses the button as a user would; the function set above answers in place of a real
    // dialog.
    section->customStroke->UI_UserChangedValue(1);
    Refresh();
    EXPECT_EQ(Thickness(), 40);
    EXPECT_EQ(UndoCount(), before);
    tarvel::SetLineStyleDialogFunction([](SHAPE_LINE& edited) {
        edited.thickness = 60;
        edited.capType = 2;
        // 1 confirms the dialog, and the changed line is taken over.
        return 1;
    });
    Section()->customStroke->UI_UserChangedValue(1);
    Refresh();
    EXPECT_EQ(Thickness(), 60);
    EXPECT_EQ(SelectedLine().capType, 2);
    EXPECT_EQ(UndoCount(), before + 1) << "thickness and cap in one step";
}

TEST_F(PIShapeUi, TheMoviesAccessibilityEditedWithNothingSelectedIsSavedAndReopened)
{
    // This point lies on no object, so the click clears the selection and the panel turns to the
    // document itself.
    ClickAt(500, 380);
    ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeDocument);
    auto section = std::dynamic_pointer_cast<tarvel::PIAccessibilitySection>(
        Inspector()->AcquireInspectorSection(tarvel::PIAccessibilitySection::kSectionType));
    ASSERT_TRUE(section && section->IsInserted());
    EXPECT_EQ(section->objectAccessible->GetText(), u"Make movie accessible");
    // Shortcut and tab index are hidden here, where the document is the selection.
    EXPECT_FALSE(section->shortcut->IsVisible());
    EXPECT_FALSE(section->tabIndex->IsVisible());
    const size_t before = UndoCount();
    section->description->UI_UserEditedText(u"A red rectangle, a blue oval and a line");
    // Typing and committing are separate calls; the count is read after the commit, which leaves
    // one step for the whole text.
    section->description->UI_UserCommitted();
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(AccessibilityOf(*view->GetDocument()).GetStoredCounter(), 1) << "the movie gets no name";

    ASSERT_TRUE(RunCommand(u"File.Save"));
    h->Settle();
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    ASSERT_TRUE(h->Open(path));
    // Taken again because the earlier stage and view belonged to the closed document.
    stage = h->ActiveStage();
    ASSERT_TRUE(stage);
    view = stage->GetSketchView();
    // Read from the reopened document and not from the panel, so this proves that the text was in
    // the file.
    EXPECT_EQ(AccessibilityOf(*view->GetDocument()).GetAccessibleInfo().GetAccDescription().ToUtf8(),
              "A red rectangle, a blue oval and a line");
}

TEST_F(PIShapeUi, RectangleRadiiAreTwipsLockedTogetherMergedAndReset)
{
    // The radii are twips: 200 is 10 pixels and 400 is 20. Both rectangles start locked, and the
    // clicks at (110, 230) and (240, 230) hit their middles.
    CPicRect* a = AddRectanglePrimitive(60, 200, 100, 60, 200, true);
    CPicRect* b = AddRectanglePrimitive(200, 200, 80, 60, 400, true);
    ClickAt(110, 230);
    ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeRectanglePrimitive);
    auto header = Inspector()->AcquireInspectorSection(tarvel::PIRectangleHeaderSection::kSectionType);
    ASSERT_TRUE(header && header->IsInserted());
    auto section = std::dynamic_pointer_cast<tarvel::PIRectanglePrimitivesSection>(
        Inspector()->AcquireInspectorSection(tarvel::PIRectanglePrimitivesSection::kSectionType));
    ASSERT_TRUE(section && section->IsInserted());
    ASSERT_TRUE(Section() && Section()->IsInserted()) << "fill and stroke too";
    EXPECT_EQ(section->radius[0]->GetNumber(), 10);

    // Both locked, 10 and 20: the slider is mixed, the top-left field shows
    // the first, the other three are off.
    ShiftClickAt(240, 230);
    // Two rectangles still count as a rectangle selection, not a mixed one, so the same section
    // stays in use.
    ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeRectanglePrimitive);
    EXPECT_TRUE(section->radiusAll->IsValueUnknown());
    EXPECT_TRUE(section->radiusAll->IsEnabled());
    EXPECT_EQ(section->radius[0]->GetNumber(), 10);
    // While the corners are locked only field 0 can be edited, and it stands for all four.
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(section->radius[i]->IsEnabled()) << i;

    // The panel as it shows the two rectangles, saved for a look.
    if (QDockWidget* dock = h->panels->GetPresenter().DockWidgetOf(Panel()->GetPellowTabPane())) {
        // The panel is taken out of the dock and given a fixed size for the picture. Nothing
        // compares the saved file; it is there for a person to look at.
        dock->setFloating(true);
        dock->resize(300, 420);
        Refresh();
    }
    if (QWidget* panelView = h->panels->GetPresenter().ViewOf(Panel()->GetHostWidget())) {
        panelView->repaint();
        h->Settle();
        panelView->grab().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "rectangle_options.png").string()));
    }
    const size_t before = UndoCount();
    // 12.57 pixels are 251.4 twips, stored as 251 and shown as 251 / 20 = 12.55. The edit goes to
    // both rectangles, whose radii differed before.
    ShapeUiType(*section->radius[0], "12.57");
    Refresh();
    for (CPicRect* r : {a, b}) {
        EXPECT_EQ(r->topLeftRadius, 251);
        EXPECT_EQ(r->bottomRightRadius, 251) << "locked: all four";
    }
    EXPECT_DOUBLE_EQ(section->radius[0]->GetNumber(), 12.55);
    EXPECT_EQ(UndoCount(), before + 1);
    ShapeUiType(*section->radius[0], "5");
    // Typed without a refresh in between. Both entries join the step of the 12.57 above, so the
    // count doesn't grow, and the last one counts: 9 * 20 = 180.
    ShapeUiType(*section->radius[0], "9");
    Refresh();
    EXPECT_EQ(a->topLeftRadius, 180);
    EXPECT_EQ(UndoCount(), before + 1) << "typed radii join one step";

    // Unlocked, each corner its own; locking again takes the top left.
    section->lock->UI_UserChangedValue(0);
    Refresh();
    // Without the lock each corner has its own field, and the slider, which sets all of them, goes
    // off.
    EXPECT_FALSE(a->lockFlag);
    EXPECT_TRUE(section->radius[1]->IsEnabled());
    EXPECT_FALSE(section->radiusAll->IsEnabled());
    // The fields are in the order top left, bottom left, top right, bottom right, the order in
    // which the radii are compared below: 4, 8, 12 and 16 pixels as 80, 160, 240 and 320 twips.
    const char* typed[] = {"4", "8", "12", "16"};
    for (int i = 0; i < 4; ++i)
        ShapeUiType(*section->radius[i], typed[i]);
    Refresh();
    EXPECT_EQ((std::vector<int32_t>{b->topLeftRadius, b->bottomLeftRadius, b->topRightRadius, b->bottomRightRadius}),
              (std::vector<int32_t>{80, 160, 240, 320}));
    // Locking has to settle on one value; the other three corners take the 80 of the top left.
    section->lock->UI_UserChangedValue(1);
    Refresh();
    EXPECT_TRUE(b->lockFlag);
    EXPECT_EQ((std::vector<int32_t>{b->topLeftRadius, b->bottomLeftRadius, b->topRightRadius, b->bottomRightRadius}),
              (std::vector<int32_t>{80, 80, 80, 80}));

    // Reset: locked, no radii, one step, the slider at 0.
    section->radiusAll->SetSliderValue(30);
    // Counted after the slider was moved, so that a step from that move isn't mistaken for one of
    // the reset.
    const size_t beforeReset = UndoCount();
    section->reset->Click();
    Refresh();
    EXPECT_EQ(UndoCount(), beforeReset + 1);
    EXPECT_EQ(a->topLeftRadius, 0);
    EXPECT_EQ(b->bottomRightRadius, 0);
    EXPECT_EQ(section->radiusAll->GetSliderValue(), 0);
    // A radius that is no number changes nothing.
    theColorManager.SetSelectedRectangle(view, true, std::nan(""), 0, 0, 0, 2, true, false);
    // Neither a step nor a changed radius, although the call went straight to the colour manager
    // and past the panel's fields.
    EXPECT_EQ(UndoCount(), beforeReset + 1);
    EXPECT_EQ(a->topLeftRadius, 0);
}

TEST_F(PIShapeUi, OvalValuesAreMixedDraggedAsOneStepAndAnEmptyOpenOvalGoes)
{
    // The first oval has equal angles and is whole; the second starts at 90. They differ in the
    // start angle alone, so only its slider and field may show mixed.
    CPicOval* a = AddOvalPrimitive(60, 190, 100, 80, 0, 0);
    CPicOval* b = AddOvalPrimitive(200, 190, 80, 80, 90, 0);
    ClickAt(110, 230);
    ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeOvalPrimitive);
    auto section = std::dynamic_pointer_cast<tarvel::PIOvalPrimitivesSection>(
        Inspector()->AcquireInspectorSection(tarvel::PIOvalPrimitivesSection::kSectionType));
    ASSERT_TRUE(section && section->IsInserted());
    ShiftClickAt(240, 230);
    EXPECT_TRUE(section->sliders[0]->IsValueUnknown()) << "start angles 0 and 90";
    EXPECT_TRUE(section->fields[0]->IsValueUnknown());
    // Both end angles are 0, so this slider has a known value next to the mixed one.
    EXPECT_FALSE(section->sliders[1]->IsValueUnknown());
    EXPECT_EQ(section->closePaths->GetValue(), 1);

    // One oval: a start-angle drag to 180 follows live, leaves one step.
    ClickAt(110, 230);
    nubraui::controls::UI_Slider& start = *section->sliders[0];
    const float track = start.GetFrame().width - nubraui::controls::UI_Slider::kThumbWidth;
    // The same geometry as for the stroke slider, with 0 to 360 degrees as its range: 180 lies in
    // the middle of the track.
    auto xOf = [&](double degrees) {
        return static_cast<float>(nubraui::controls::UI_Slider::kThumbWidth / 2 + track * degrees / 360);
    };
    const size_t before = UndoCount();
    start.BeginDrag(xOf(0));
    start.DragTo(xOf(90));
    // A pointer position can't hit an angle exactly, so 2 degrees either way are accepted. The
    // oval itself has changed already, while no step is recorded yet.
    EXPECT_NEAR(a->startAngle, 90, 2);
    EXPECT_EQ(UndoCount(), before);
    start.DragTo(xOf(180));
    start.EndDrag();
    Refresh();
    EXPECT_NEAR(a->startAngle, 180, 2);
    EXPECT_EQ(UndoCount(), before + 1);
    Undo();
    // Exactly 0 and without a margin, because undo restores the stored angle and doesn't work it
    // out from a position.
    EXPECT_EQ(a->startAngle, 0);

    // Typed end angles are a step each.
    ShapeUiType(*section->fields[1], "45");
    Refresh();
    EXPECT_EQ(section->sliders[1]->GetSliderValue(), 45);
    ShapeUiType(*section->fields[1], "60");
    Refresh();
    EXPECT_EQ(a->endAngle, 60);
    // 45 and 60 add one step each, unlike typed rectangle radii, which join into one.
    EXPECT_EQ(UndoCount(), before + 2);

    // Open, equal angles: a full turn with its fill, kept.
    ShapeUiType(*section->fields[1], "0");
    Refresh();
    section->closePaths->UI_UserChangedValue(0);
    Refresh();
    EXPECT_FALSE(a->closePath);
    // A parent that isn't null means that the oval is still in the drawing. With equal angles it
    // remains a whole oval even when its path is open.
    EXPECT_NE(a->GetParent(), nullptr);
    // Open from 0 to 90 without a stroke: nothing left to show, removed.
    ClickAt(240, 230);
    ASSERT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeOvalPrimitive);
    // This oval starts at 90, so an end of 180 leaves a quarter arc. Once it is opened below it
    // has no fill to show, and it never had a stroke.
    ShapeUiType(*section->fields[1], "180");
    Refresh();
    section->closePaths->UI_UserChangedValue(0);
    Refresh();
    // A removed object is known by its missing parent, the opposite of the check on the first
    // oval.
    EXPECT_EQ(b->GetParent(), nullptr) << "the empty open arc is gone";
}

} // namespace
