// The Color panel over a stage view: alpha in percent and bytes, the fill
// type changes with the last solid and the last gradient, the picker's
// live preview with one commit when the button is let go, the buttons that
// set both colours, linear RGB, "Add Swatch" and a bitmap import that fails.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "ColorManagement/manager/tests/ColoursToTheStage.h"
#include "DrawingTools/Tool.h"
#include "Geometry/ShapeFeatures.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "History/Undo.h"
#include "Utility/MasterHandlers.h"
#include "ObjectStore/PicText.h"
#include "Preferences/KSPreferences.h"
#include "ObjectStore/TextStyle.h"
#include "mivrel/Exceptions.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/tests/SelectionPanelsFixture.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/PanelActiveView.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

namespace {

using namespace sketchviewtest;
using namespace selectionpanelstest;
using kestoauth::ColorController;
using kestoauth::ColorPanel;


SRGB PanelArgb(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

SHAPE_FILL PanelSolid(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.color = PanelArgb(argb);
    MatrixIdentity(&fill.matrix);
    return fill;
}

// Red at 0, green at `middle`, blue at 255, of the gradient type.
SHAPE_FILL RedGreenBlue(uint8_t style, uint8_t middle)
{
    SHAPE_FILL fill{};
    fill.style = style;
    MatrixIdentity(&fill.matrix);
    fill.gradCount = 3;
    fill.posArray[1] = middle;
    fill.posArray[2] = 255;
    fill.colorArray[0] = PanelArgb(0xFFFF0000);
    fill.colorArray[1] = PanelArgb(0xFF00FF00);
    fill.colorArray[2] = PanelArgb(0xFF0000FF);
    return fill;
}

// A colour definition of the fill that keeps its matrix.
CColorDef WithMatrixOf(const SHAPE_FILL& fill)
{
    CColorDef def(fill);
    def.SetMatrix(fill.matrix);
    return def;
}

struct FillCounter : orrin::messaging::Listener<const FillChangedMessage&> {
    FillCounter() { ListenTo(theColorManager.m_fillChangedBroadcaster); }
    void ListenToMessage(const FillChangedMessage&) override { ++heard; }
    int heard = 0;
};

// The stage's active view: it takes the colours announced to its selection.
class ActiveView : public TestSketchView {
public:
    bool IsActiveView() override { return true; }
};

// Keeps the texts of the message boxes shown while it lives.
struct ShownMessages : kestoprocore::alerts::AlertHandler {
    ShownMessages() : before(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~ShownMessages() override { kestoprocore::alerts::InstallMasterAlertHandler(before); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return alertstyle::kAnswerOk;
    }
    std::vector<std::string> texts;
    kestoprocore::alerts::AlertHandler* before;
};

class ColorPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theColorManager.SetFillColor(false, CColorDef(PanelSolid(0xFFFFFFFF)), true);
        theColorManager.SetStrokeColor(false, CColorDef(PanelSolid(0xFF000000)), true);
        theColorManager.SetFillFocus();
        layer->SetCurrent();
        view.SetPage(&d.scene);
        kestoauth::SetPanelActiveViewSource([this] { return &view; });
        ColorPanel::SetLeftButtonQuery([this] { return buttonDown; });
        ASSERT_TRUE(panel.BuildControls(PanelLayout("colorpanel.xml")));
        c = panel.GetController();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(panel.colorPicker, nullptr);
        ASSERT_NE(panel.gradientEditor, nullptr);
        ASSERT_NE(panel.alphaEdit, nullptr);
        ASSERT_NE(panel.fillType, nullptr);
    }
    void TearDown() override
    {
        kestoauth::SetPanelActiveViewSource({});
        ColorPanel::SetLeftButtonQuery({});
        SetActiveSketchView(nullptr);
        // The colours and the focus as the tests after this one expect them.
        theColorManager.SetFillColor(false, CColorDef(PanelSolid(0xFFFFFFFF)), true);
        theColorManager.SetStrokeColor(false, CColorDef(PanelSolid(0xFF000000)), true);
        theColorManager.SetFillFocus();
    }
    // A selected drawing object over `r`: a blue square with a 1-pixel
    // line of `stroke` along its top.
    CPicShape* StrokedBox(SRECT r, uint32_t stroke)
    {
        CPicShape* box = SelectedBox(layer->FindFrame(0), r);
        box->Select(false, true);
        picshapetest::AddStrokeEdge(&box->shape, SPOINT{r.xmin << shapeUnitShift, r.ymin << shapeUnitShift},
                                    SPOINT{r.xmax << shapeUnitShift, r.ymin << shapeUnitShift}, 0, stroke);
        box->Select(true, true);
        // The colour manager takes the selection's colours, as it does when
        // the selection changes.
        SetActiveSketchView(&view);
        theColorManager.UpdateDocumentColors();
        c->FullRefresh();
        return box;
    }
    // The undo steps of the document.
    int Steps()
    {
        int n = 0;
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
    // The selection's fill (none: the style 0xFF) and stroke colour
    // (none: 0).
    SHAPE_FILL StageFill()
    {
        SHAPE_FILL fill{};
        int count = 0;
        if (!theColorManager.GetSelectedFill(&view, fill, count) || count == 0)
            fill.style = 0xFF;
        return fill;
    }
    uint32_t StageStroke()
    {
        SHAPE_LINE line{};
        int count = 0;
        if (!theColorManager.GetSelectedStroke(&view, line, count) || count == 0)
            return 0;
        return line.fill.color.all;
    }
    SHAPE_FILL ManagerFill() const
    {
        CColorDef fill;
        theColorManager.GetFillColor(&fill);
        return *fill.GetShapeFill();
    }
    void ChooseType(int index) { panel.fillType->UI_UserChangedValue(index, nubraui::controls::kChangeSelection); }
    void PickGreen()
    {
        kestopro::ColorPickerModel candidate = panel.colorPicker->GetConstModel();
        candidate.red = 0;
        candidate.green = 1;
        candidate.blue = 0;
        panel.colorPicker->ModelUpdate(candidate);
    }

    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    ActiveView view;
    ColorPanel panel{ColorPanel::kPanelID, u"Color"};
    ColorController* c = nullptr;
    bool buttonDown = false;
};

TEST_F(ColorPanelTest, AlphaIsShownInPercentAndAFinalChangeEqualToTheByteAppliesNothing)
{
    struct Case {
        int byte;
        int percent;
    };
    for (const Case& k : {Case{128, 50}, Case{1, 0}, Case{255, 100}, Case{0, 0}, Case{64, 25}})
        EXPECT_EQ(ColorController::PercentFromAlphaByte(k.byte), k.percent) << k.byte;
    EXPECT_EQ(ColorController::AlphaByteFromPercent(50), 128) << "127.5 rounds up";
    EXPECT_EQ(ColorController::AlphaByteFromPercent(100), 255);
    EXPECT_EQ(panel.alphaEdit->GetValue(), 100);
    // The picker's fields say what they are.
    ASSERT_NE(dynamic_cast<tarvel::KestoColorPickerContainer*>(panel.colorPicker.get()), nullptr);
    std::function<std::u16string(nubraui::controls::UI_View&, const std::string&)> tip =
        [&](nubraui::controls::UI_View& in, const std::string& id) -> std::u16string {
        if (in.GetNodeID() == id)
            return in.GetToolTip();
        for (const auto& child : in.GetChildren())
            if (std::u16string found = tip(*child, id); !found.empty())
                return found;
        return {};
    };
    EXPECT_EQ(tip(panel.colorPicker->GetContentView(), "Hex"), u"Hex");
    EXPECT_EQ(tip(panel.colorPicker->GetContentView(), "HotText_Sat"), u"Saturation");

    FillCounter heard;
    // Live: the chip and the fill button follow, nothing is stored.
    panel.alphaEdit->SetValue(50);
    c->AlphaHotTextChanged(1);
    EXPECT_EQ(heard.heard, 0);
    EXPECT_EQ(ManagerFill().color.all, 0xFFFFFFFFu);
    EXPECT_NEAR(panel.colorChipView->GetNewColor().alpha, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(panel.fillColor->GetValue().alpha, 128 / 255.0f, 1e-6);
    // Final: 50 % is stored as 128.
    c->AlphaHotTextChanged(2);
    EXPECT_EQ(heard.heard, 1);
    EXPECT_EQ(ManagerFill().color.all, 0x80FFFFFFu);
    EXPECT_EQ(panel.alphaEdit->GetValue(), 50);
    // The same byte again applies nothing.
    c->AlphaHotTextChanged(2);
    EXPECT_EQ(heard.heard, 1);
}

TEST_F(ColorPanelTest, FillTypesTakeTheLastGradientAndKeepItsStopsBetweenLinearAndRadial)
{
    EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeSolid);
    FillCounter heard;
    ChooseType(kestoauth::kColorTypeSolid);
    EXPECT_EQ(heard.heard, 0) << "the entry shown changes nothing";

    ChooseType(kestoauth::kColorTypeLinear);
    SHAPE_FILL linear = ManagerFill();
    EXPECT_EQ(linear.style, SHAPE_FILL::fillLinearGradient);
    ASSERT_EQ(linear.gradCount, 2);
    EXPECT_EQ(linear.colorArray[0].all, 0xFF000000u);
    EXPECT_EQ(linear.colorArray[1].all, 0xFFFFFFFFu);
    EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeLinear);
    EXPECT_TRUE(panel.gradientEditor->IsVisible());
    EXPECT_FALSE(panel.colorChipView->IsVisible());

    // A stop added and the spread set to reflect, then radial: all kept.
    const int committed = heard.heard;
    panel.gradientEditor->AddControl(100, PanelArgb(0xFFFF0000));
    EXPECT_EQ(ManagerFill().gradCount, 3) << "a stop added in the editor is committed";
    EXPECT_EQ(heard.heard, committed + 1);
    EXPECT_EQ(panel.alphaEdit->GetValue(), 100) << "the new stop's alpha";
    panel.linearReflect->UI_UserChangedValue(1);
    linear = ManagerFill();
    ASSERT_EQ(linear.gradCount, 3);
    EXPECT_EQ(linear.gradFlags & 0x0C, 0x04);
    c->m_fill.matrix.a = 0x20000;
    ChooseType(kestoauth::kColorTypeRadial);
    const SHAPE_FILL radial = ManagerFill();
    EXPECT_EQ(radial.style, SHAPE_FILL::fillRadialGradient);
    EXPECT_EQ(radial.gradCount, 3);
    EXPECT_EQ(radial.posArray[1], 100);
    EXPECT_EQ(radial.colorArray[1].all, 0xFFFF0000u);
    EXPECT_EQ(radial.gradFlags & 0x0C, 0x04);
    EXPECT_EQ(radial.matrix.a, 0x20000);

    // The spread button in effect again: pressed, nothing applied.
    const int before = heard.heard;
    panel.linearReflect->UI_UserChangedValue(1);
    EXPECT_EQ(heard.heard, before);
    EXPECT_EQ(panel.linearReflect->GetValue(), 1);

    // Back to solid: the last solid, not the gradient's colour.
    ChooseType(kestoauth::kColorTypeSolid);
    EXPECT_EQ(ManagerFill().style, SHAPE_FILL::fillSolid);

    // None: the Add Swatch item is off.
    ChooseType(kestoauth::kColorTypeNone);
    CColorDef none;
    EXPECT_TRUE(theColorManager.GetFillColor(&none));
    pellowhost::FlyoutMenu menu;
    panel.PopulateFlyoutMenu(menu);
    ASSERT_FALSE(menu.items.empty());
    EXPECT_FALSE(menu.items[0].enabled);
}

TEST_F(ColorPanelTest, APickerDragPreviewsLiveAndCommitsOnceWhenTheButtonIsLetGo)
{
    FillCounter heard;
    buttonDown = true;
    PickGreen();
    EXPECT_EQ(heard.heard, 0);
    EXPECT_FALSE(panel.IsIdle());
    EXPECT_EQ(panel.colorChipView->GetNewColor().green, 1.0f);
    EXPECT_EQ(panel.fillColor->GetValue().green, 1.0f);
    EXPECT_EQ(panel.fillColor->GetValue().red, 0.0f);
    EXPECT_EQ(ManagerFill().color.all, 0xFFFFFFFFu);
    const int timer = panel.GetPendingTimer();
    ASSERT_NE(timer, 0);
    EXPECT_FALSE(panel.SpendTimeSelf(timer + 1)) << "another timer";
    EXPECT_TRUE(panel.SpendTimeSelf(timer));
    EXPECT_EQ(heard.heard, 0) << "the button is still down";

    buttonDown = false;
    EXPECT_TRUE(panel.SpendTimeSelf(timer));
    EXPECT_EQ(heard.heard, 1);
    EXPECT_EQ(ManagerFill().color.all, 0xFF00FF00u);
    EXPECT_TRUE(panel.IsIdle());
    EXPECT_EQ(panel.GetPendingTimer(), 0);

    // Typed (the button up): at once.
    kestopro::ColorPickerModel candidate = panel.colorPicker->GetConstModel();
    candidate.red = 1;
    candidate.green = 0;
    candidate.blue = 0;
    panel.colorPicker->ModelUpdate(candidate);
    EXPECT_EQ(heard.heard, 2);
    EXPECT_EQ(ManagerFill().color.all, 0xFFFF0000u);
}

// The chip's halves meet on a whole row; a transparent half is drawn
// under a grid of black at a fifth (51 / 255), rows every 6 pixels within
// the half and columns over its height; an opaque half gets none.
TEST(ColorChipView, ATransparentHalfGetsTheGridWithinItsOwnRowsAnOpaqueOneNone)
{
    using tarvel::testing::DrawCall;
    struct Case {
        float height;
        bool newTransparent;        // else the initial colour is
        float fillSplit;            // where the halves meet
        std::vector<float> rows;    // the grid's rows
        float top, bottom;          // the grid's columns
    };
    const Case cases[] = {
        {40, true, 20, {7, 13, 19}, 1, 20},
        {40, false, 20, {26, 32, 38}, 20, 39},
        {41, true, 20, {7, 13, 19}, 1, 20},
        {41, false, 20, {26, 32, 38}, 20, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.height) + (k.newTransparent ? " new" : " initial"));
        tarvel::KestoColorChipView chip;
        chip.SetFrame({0, 0, 199, k.height});
        const nubraui::drawbot::ColorRGBA clear{1, 0, 0, 0}, opaque{0, 1, 0, 1};
        chip.SetNewColor(k.newTransparent ? clear : opaque);
        chip.SetInitialColor(k.newTransparent ? opaque : clear);
        tarvel::testing::RecordingDrawbot drawbot;
        chip.UI_Draw(drawbot);
        const std::vector<DrawCall> fills = drawbot.Of(DrawCall::kFill);
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0].rect.top, 1);
        EXPECT_EQ(fills[0].rect.bottom, k.fillSplit);
        EXPECT_EQ(fills[1].rect.top, k.fillSplit);
        EXPECT_EQ(fills[1].rect.bottom, k.height - 1);
        std::vector<float> rows;
        int columns = 0;
        for (const DrawCall& line : drawbot.Of(DrawCall::kLine)) {
            EXPECT_NEAR(line.color.alpha, 51 / 255.0f, 1e-6);
            EXPECT_EQ(line.color.red, 0);
            if (line.rect.top == line.rect.bottom) {
                rows.push_back(line.rect.top);
                EXPECT_EQ(line.rect.left, 1);
                EXPECT_EQ(line.rect.right, 198);
            } else {
                ++columns;
                EXPECT_EQ(line.rect.top, k.top);
                EXPECT_EQ(line.rect.bottom, k.bottom);
            }
        }
        EXPECT_EQ(rows, k.rows);
        EXPECT_EQ(columns, 32) << "x = 7, 13, ... 193";
    }
    EXPECT_EQ(tarvel::KestoColorChipView::GridAlpha(1.0f), 0);
    EXPECT_EQ(tarvel::KestoColorChipView::GridAlpha(0.0f), 51);
}

// A stop's colour chosen in the gradient editor: the picker starts from
// it, the alpha field shows its alpha, and the gradient is committed once
// (the same colour again commits nothing); a picker change that leaves a
// solid colour as it is commits nothing.
TEST_F(ColorPanelTest, AStopColourChosenInTheEditorShowsInThePickerAndIsCommittedOnce)
{
    ChooseType(kestoauth::kColorTypeLinear);
    FillCounter heard;
    panel.gradientEditor->SetActiveIndex(0);
    panel.gradientEditor->SetCurrentBulbColor(PanelArgb(0x80FF0000u));
    EXPECT_EQ(heard.heard, 1);
    SHAPE_FILL fill = ManagerFill();
    ASSERT_EQ(fill.gradCount, 2);
    EXPECT_EQ(fill.colorArray[0].all, 0x80FF0000u);
    EXPECT_EQ(fill.colorArray[1].all, 0xFFFFFFFFu);
    EXPECT_EQ(panel.alphaEdit->GetValue(), 50);
    const nubraui::drawbot::ColorRGBA start = panel.colorPicker->GetConstModel().initialColor;
    EXPECT_NEAR(start.red, 1.0f, 1e-6);
    EXPECT_NEAR(start.green, 0.0f, 1e-6);
    panel.gradientEditor->SetCurrentBulbColor(PanelArgb(0x80FF0000u));
    EXPECT_EQ(heard.heard, 1) << "the gradient as committed";

    ChooseType(kestoauth::kColorTypeSolid);
    PickGreen();
    const int committed = heard.heard;
    EXPECT_EQ(ManagerFill().color.rgb.green, 255);
    PickGreen();
    EXPECT_EQ(heard.heard, committed) << "the same colour again";
}

// A drag in the picker with the button held reaches the stage once, when
// the button is let go: one step, which Undo takes back.
TEST_F(ColorPanelTest, APickerDragIsOneStepOnTheStageAtTheReleaseAndUndoTakesItBack)
{
    StrokedBox(SRECT{0, 2000, 0, 2000}, 0xFF000000);
    colourtest::ColoursToTheStage stage(view);
    ASSERT_EQ(StageFill().color.all, 0xFF0000FFu);
    EXPECT_EQ(c->m_fill.color.all, 0xFF0000FFu) << "the panel shows the selection's fill";
    const int before = Steps();

    buttonDown = true;
    PickGreen();
    kestopro::ColorPickerModel candidate = panel.colorPicker->GetConstModel();
    candidate.red = 1;
    candidate.green = 0;
    candidate.blue = 0;
    panel.colorPicker->ModelUpdate(candidate);
    EXPECT_EQ(Steps(), before) << "nothing during the drag";
    EXPECT_EQ(StageFill().color.all, 0xFF0000FFu);
    EXPECT_EQ(panel.fillColor->GetValue().red, 1.0f) << "the button follows";
    EXPECT_TRUE(panel.SpendTimeSelf(panel.GetPendingTimer()));
    EXPECT_EQ(Steps(), before);

    buttonDown = false;
    EXPECT_TRUE(panel.SpendTimeSelf(panel.GetPendingTimer()));
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(StageFill().color.all, 0xFFFF0000u) << "the colour the drag ended on";
    EXPECT_EQ(StageStroke(), 0xFF000000u);

    view.HandleEditUndo();
    EXPECT_EQ(StageFill().color.all, 0xFF0000FFu);
    EXPECT_EQ(Steps(), before);

    // A hexadecimal value typed (the button up): one step at once.
    std::function<nubraui::controls::UI_View*(nubraui::controls::UI_View&)> hexIn =
        [&](nubraui::controls::UI_View& in) -> nubraui::controls::UI_View* {
        if (in.GetNodeID() == "Hex")
            return &in;
        for (const auto& child : in.GetChildren())
            if (nubraui::controls::UI_View* found = hexIn(*child))
                return found;
        return nullptr;
    };
    auto* hex = dynamic_cast<nubraui::controls::UI_TextEdit*>(hexIn(panel.colorPicker->GetContentView()));
    ASSERT_NE(hex, nullptr);
    hex->UI_UserEditedText(u"00ff00");
    EXPECT_EQ(Steps(), before) << "typing alone";
    hex->UI_UserCommitted(nubraui::controls::UI_TextEdit::kCommitReturn);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(StageFill().color.all, 0xFF00FF00u);
}

// The default, swap and no-colour buttons on a blue square with a black
// line: each is one step of its own kind, Undo restores both colours; no
// colour on a target that is none already applies nothing; without an
// active stage view default and swap change nothing.
TEST_F(ColorPanelTest, DefaultSwapAndNoColourAreEachOneStepThatUndoTakesBack)
{
    StrokedBox(SRECT{0, 2000, 0, 2000}, 0xFFFF0000);
    colourtest::ColoursToTheStage stage(view);
    ASSERT_EQ(StageFill().color.all, 0xFF0000FFu);
    ASSERT_EQ(StageStroke(), 0xFFFF0000u);
    struct Case {
        const char* name;
        std::function<void()> press;
        uint32_t fill;     // 0: none
        uint32_t stroke;
        int editType;      // of the step; 0: not checked
    };
    const Case cases[] = {
        {"default", [&] { panel.defaultButton->UI_UserChangedValue(1); }, 0xFFFFFFFF, 0xFF000000, 1},
        {"swap", [&] { panel.swapButton->UI_UserChangedValue(1); }, 0xFFFF0000, 0xFF0000FF, 173},
        {"no colour", [&] { panel.nocolorButton->UI_UserChangedValue(1); }, 0, 0xFFFF0000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int before = Steps();
        k.press();
        EXPECT_EQ(Steps(), before + 1);
        if (k.editType) {
            ASSERT_NE(d.doc.GetCurrentUndo(), nullptr);
            EXPECT_EQ(d.doc.GetCurrentUndo()->m_descriptor.GetEditType(), k.editType);
        }
        const SHAPE_FILL fill = StageFill();
        if (k.fill)
            EXPECT_EQ(fill.color.all, k.fill);
        else
            EXPECT_EQ(fill.style, 0xFF) << "no fill";
        EXPECT_EQ(StageStroke(), k.stroke);
        if (!k.fill) {
            EXPECT_TRUE(c->m_fillNone);
            EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeNone);
            panel.nocolorButton->UI_UserChangedValue(1);
            EXPECT_EQ(Steps(), before + 1) << "none again applies nothing";
        }
        view.HandleEditUndo();
        EXPECT_EQ(Steps(), before);
        EXPECT_EQ(StageFill().color.all, 0xFF0000FFu);
        EXPECT_EQ(StageStroke(), 0xFFFF0000u);
        c->FullRefresh();
    }

    SetActiveSketchView(nullptr);
    const int before = Steps();
    CColorDef fill, stroke;
    theColorManager.GetFillColor(&fill);
    theColorManager.GetStrokeColor(&stroke);
    panel.defaultButton->UI_UserChangedValue(1);
    panel.swapButton->UI_UserChangedValue(1);
    EXPECT_EQ(Steps(), before);
    CColorDef fillAfter, strokeAfter;
    theColorManager.GetFillColor(&fillAfter);
    theColorManager.GetStrokeColor(&strokeAfter);
    EXPECT_EQ(fillAfter.GetRGB().all, fill.GetRGB().all);
    EXPECT_EQ(strokeAfter.GetRGB().all, stroke.GetRGB().all);
}

// Linear RGB sets and clears bit 0 of the target gradient's own flags,
// keeps its spread, and the box shows the state of the target in view.
TEST_F(ColorPanelTest, LinearRgbTurnsTheTargetsOwnInterpolationOnAndOffAndKeepsItsSpread)
{
    StrokedBox(SRECT{0, 2000, 0, 2000}, 0xFFFF0000);
    colourtest::ColoursToTheStage stage(view);
    ChooseType(kestoauth::kColorTypeLinear);
    panel.linearReflect->UI_UserChangedValue(1);
    ASSERT_EQ(StageFill().style, SHAPE_FILL::fillLinearGradient);
    ASSERT_EQ(StageFill().gradFlags, 0x04);
    EXPECT_TRUE(panel.linearRGB->IsVisible());
    EXPECT_EQ(panel.linearRGB->GetValue(), 0);

    const int before = Steps();
    panel.linearRGB->Toggle();
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(StageFill().gradFlags, 0x05);
    EXPECT_EQ(ManagerFill().gradFlags, 0x05);
    EXPECT_EQ(panel.linearRGB->GetValue(), 1);

    // The stroke, a gradient of its own: its flag, not the fill's.
    panel.strokeIcon->UI_UserChangedValue(1);
    ASSERT_TRUE(c->m_targetIsStroke);
    EXPECT_EQ(panel.linearRGB->IsVisible(), false) << "a solid stroke";
    ChooseType(kestoauth::kColorTypeLinear);
    EXPECT_EQ(panel.linearRGB->GetValue(), 0);
    panel.linearRGB->Toggle();
    SHAPE_LINE line{};
    int count = 0;
    ASSERT_TRUE(theColorManager.GetSelectedStroke(&view, line, count));
    EXPECT_EQ(line.fill.style, SHAPE_FILL::fillLinearGradient);
    EXPECT_EQ(line.fill.gradFlags & 0x01, 0x01);
    EXPECT_EQ(StageFill().gradFlags, 0x05) << "the fill as it was";

    panel.fillIcon->UI_UserChangedValue(1);
    EXPECT_EQ(panel.linearRGB->GetValue(), 1);
    panel.linearRGB->Toggle();
    EXPECT_EQ(StageFill().gradFlags, 0x04) << "off again, the spread kept";
    EXPECT_EQ(panel.linearRGB->GetValue(), 0);
    view.HandleEditUndo();
    EXPECT_EQ(StageFill().gradFlags, 0x05);
}

// "Add Swatch" adds the target, a solid colour to the document's colours
// and a gradient to its gradients; it is off without an active stage view
// and for no colour, and then adds nothing.
TEST_F(ColorPanelTest, AddSwatchAddsTheTargetToItsOwnListAndIsOffWhereItCannot)
{
    CSketchDocSwatches& swatches = SwatchesOf(d.doc);
    delete swatches.GetColorList();
    swatches.SetColorList(new CColorList);
    delete swatches.GetSpecialFillList();
    swatches.SetSpecialFillList(new CColorList);
    CColorList& solids = *swatches.GetColorList();
    CColorList& gradients = *swatches.GetSpecialFillList();
    auto itemOn = [&] {
        pellowhost::FlyoutMenu menu;
        panel.PopulateFlyoutMenu(menu);
        return !menu.items.empty() && menu.items[0].command == ColorPanel::kAddSwatchCommand && menu.items[0].enabled;
    };
    StrokedBox(SRECT{0, 2000, 0, 2000}, 0xFFFF0000);
    colourtest::ColoursToTheStage stage(view);

    ASSERT_TRUE(itemOn());
    panel.DoFlyoutMenuCommand(ColorPanel::kAddSwatchCommand);
    ASSERT_EQ(solids.GetCount(), 1);
    EXPECT_EQ(solids.OwnAt(0)->GetRGB().all, 0xFF0000FFu);
    EXPECT_EQ(gradients.GetCount(), 0);

    panel.strokeIcon->UI_UserChangedValue(1);
    panel.DoFlyoutMenuCommand(ColorPanel::kAddSwatchCommand);
    ASSERT_EQ(solids.GetCount(), 2);
    EXPECT_EQ(solids.OwnAt(1)->GetRGB().all, 0xFFFF0000u) << "the stroke's colour";

    panel.fillIcon->UI_UserChangedValue(1);
    ChooseType(kestoauth::kColorTypeRadial);
    ASSERT_TRUE(itemOn());
    panel.DoFlyoutMenuCommand(ColorPanel::kAddSwatchCommand);
    ASSERT_EQ(gradients.GetCount(), 1);
    const SHAPE_FILL& added = *gradients.OwnAt(0)->GetShapeFill();
    EXPECT_EQ(added.style, SHAPE_FILL::fillRadialGradient);
    ASSERT_EQ(added.gradCount, 2);
    EXPECT_EQ(added.colorArray[0].all, 0xFF000000u);
    EXPECT_EQ(added.colorArray[1].all, 0xFFFFFFFFu);
    EXPECT_EQ(solids.GetCount(), 2);

    ChooseType(kestoauth::kColorTypeNone);
    EXPECT_FALSE(itemOn());
    panel.DoFlyoutMenuCommand(ColorPanel::kAddSwatchCommand);
    EXPECT_EQ(solids.GetCount() + gradients.GetCount(), 3) << "no colour adds nothing";

    view.HandleEditUndo();
    c->FullRefresh();
    ASSERT_EQ(c->m_typeIndex, kestoauth::kColorTypeRadial);
    ASSERT_TRUE(itemOn());
    kestoauth::SetPanelActiveViewSource([] { return nullptr; });
    EXPECT_FALSE(itemOn()) << "no stage view";
}

// A bitmap import that throws, from the type popup or from the import
// button: one message saying why (none when the user has been told
// already), nothing leaves the handler, and the fill stays as it was,
// no colour included.
TEST_F(ColorPanelTest, AFailedBitmapImportSaysWhyAndKeepsTheFillAsItWas)
{
    ASSERT_NE(panel.bitmapSwatch, nullptr);
    ASSERT_EQ(panel.bitmapSwatch->GetNumItems(), 0) << "no bitmaps: the type change imports";
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* says;   // part of the message; null: no message
    };
    const Case cases[] = {
        {"file", [] { AfxThrowFileException(CFileException::hardIO); }, "were not imported"},
        {"memory", [] { AfxThrowMemoryException(); }, "not enough memory"},
        {"allocation", [] { throw std::bad_alloc(); }, "not enough memory"},
        {"library", [] { throw std::runtime_error("the disk went away"); }, "the disk went away"},
        {"anything", [] { throw 7; }, "were not imported"},
        {"told already", [] { AfxThrowUserException(); }, nullptr},
    };
    for (const Case& k : cases) {
        for (const bool fromPopup : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (fromPopup ? " popup" : " button"));
            auto previous = nubraui::dialogs::SetFileDialogBackend(
                [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&)
                    -> nubraui::dialogs::FileDialogResult {
                    k.fail();
                    return {};
                });
            // From the popup the fill is no colour; the button keeps the
            // solid white.
            if (fromPopup)
                ChooseType(kestoauth::kColorTypeNone);
            else
                ChooseType(kestoauth::kColorTypeSolid);
            const SHAPE_FILL fill = ManagerFill();
            ShownMessages shown;
            FillCounter heard;
            EXPECT_NO_THROW({
                if (fromPopup)
                    ChooseType(kestoauth::kColorTypeBitmap);
                else
                    panel.importButton->Click();
            });
            nubraui::dialogs::SetFileDialogBackend(previous);
            if (k.says) {
                ASSERT_EQ(shown.texts.size(), 1u);
                EXPECT_NE(shown.texts[0].find(k.says), std::string::npos) << shown.texts[0];
            } else {
                EXPECT_TRUE(shown.texts.empty());
            }
            EXPECT_EQ(heard.heard, 0) << "nothing applied";
            EXPECT_FALSE(view.IsBitmapFillImport());
            CColorDef now;
            EXPECT_EQ(theColorManager.GetFillColor(&now), fromPopup) << "no colour stays no colour";
            EXPECT_EQ(now.GetShapeFill()->color.all, fill.color.all);
            EXPECT_EQ(c->m_fillNone, fromPopup);
            EXPECT_EQ(c->m_typeIndex, fromPopup ? kestoauth::kColorTypeNone : kestoauth::kColorTypeSolid);
            EXPECT_EQ(panel.fillType->GetValue(), c->m_typeIndex) << "the popup shows the fill's type again";
        }
    }
}

// A colour chosen elsewhere (a swatch, the Tools panel) is what the panel
// shows and what its next edit starts from: the type, the stops, the
// alpha; the swap exchanges the colours now held.
TEST_F(ColorPanelTest, AColourChosenElsewhereIsWhatThePanelsNextEditStartsFrom)
{
    ASSERT_EQ(c->m_typeIndex, kestoauth::kColorTypeSolid);
    theColorManager.SetFillColor(false, CColorDef(PanelSolid(0xFFFF0000)), false);
    EXPECT_EQ(panel.fillColor->GetValue().red, 1.0f);
    panel.alphaEdit->SetValue(50);
    c->AlphaHotTextChanged(2);
    EXPECT_EQ(ManagerFill().color.all, 0x80FF0000u) << "red at half, not the colour shown before";

    theColorManager.SetFillColor(false, WithMatrixOf(RedGreenBlue(SHAPE_FILL::fillRadialGradient, 128)), false);
    EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeRadial);
    EXPECT_EQ(panel.fillType->GetValue(), kestoauth::kColorTypeRadial);
    EXPECT_TRUE(panel.gradientEditor->IsVisible());
    panel.linearRepeat->UI_UserChangedValue(1);
    const SHAPE_FILL repeated = ManagerFill();
    EXPECT_EQ(repeated.style, SHAPE_FILL::fillRadialGradient);
    ASSERT_EQ(repeated.gradCount, 3) << "the stops chosen, not the panel's last gradient";
    EXPECT_EQ(repeated.colorArray[1].all, 0xFF00FF00u);
    EXPECT_EQ(repeated.gradFlags & 0x0C, 0x08);

    theColorManager.SetStrokeColor(false, CColorDef(PanelSolid(0xFF00FF00)), false);
    SetActiveSketchView(&view);
    panel.swapButton->UI_UserChangedValue(1);
    CColorDef stroke;
    theColorManager.GetStrokeColor(&stroke);
    EXPECT_EQ(stroke.GetShapeFill()->style, SHAPE_FILL::fillRadialGradient) << "the fill now held";
    EXPECT_EQ(ManagerFill().color.all, 0xFF00FF00u) << "the stroke now held";
}

// A colour chosen on the fill or the stroke button: a gradient becomes the
// last gradient and shows in the editor, a solid colour the last solid; the
// button's colour becomes the target and the colour manager's focus.
TEST_F(ColorPanelTest, AButtonsColourBecomesTheTargetTheLastOfItsKindAndTheFocus)
{
    auto choose = [](tarvel::KestoColorSwatchButton& button, const SHAPE_FILL& fill) {
        TarvelColorDef def({0, 0, 0, 1}, true);
        def.SetShapeFill(fill);
        button.ShowPopup(true);
        auto* popup = dynamic_cast<tarvel::KestoColorSwatchPopup*>(button.GetPopup());
        ASSERT_NE(popup, nullptr);
        popup->SetColor(def, true);
        popup->CloseSavingChanges(true);
    };
    theColorManager.SetStrokeFocus();
    choose(*panel.fillColor, RedGreenBlue(SHAPE_FILL::fillLinearGradient, 60));
    EXPECT_FALSE(c->m_targetIsStroke);
    EXPECT_TRUE(theColorManager.TargetIsFill());
    EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeLinear);
    EXPECT_EQ(ManagerFill().gradCount, 3);
    EXPECT_EQ(c->m_lastGradient.gradCount, 3);
    EXPECT_EQ(panel.gradientEditor->GetStopCount(), 3);
    EXPECT_EQ(panel.gradientEditor->GetStopRatio(1), 60);

    choose(*panel.strokeColor, PanelSolid(0xFF00FF00));
    EXPECT_TRUE(c->m_targetIsStroke);
    EXPECT_TRUE(theColorManager.TargetIsStroke());
    CColorDef stroke;
    theColorManager.GetStrokeColor(&stroke);
    EXPECT_EQ(stroke.GetRGB().all, 0xFF00FF00u);
    EXPECT_EQ(c->m_lastSolid.color.all, 0xFF00FF00u);
    EXPECT_EQ(c->m_lastGradient.gradCount, 3) << "the gradient kept";
    // Solid for the fill again: the green, the last solid.
    panel.fillIcon->UI_UserChangedValue(1);
    ChooseType(kestoauth::kColorTypeSolid);
    EXPECT_EQ(ManagerFill().color.all, 0xFF00FF00u);
    theColorManager.SetFillFocus();
}

// While text is edited on the stage the panel shows its colour as a solid
// fill and edits the fill.
TEST_F(ColorPanelTest, EditedTextShowsItsColourAsASolidFillAndTheTargetIsTheFill)
{
    auto* text = new CPicText;
    layer->FindFrame(0)->AddChild(text);
    text->SetText(CString(u"Hi"));
    CTextStyle style;
    style.color = PanelArgb(0xFF336699);
    text->ApplyStyle(&style, CTextStyle::kColor, false);
    panel.strokeIcon->UI_UserChangedValue(1);
    ASSERT_TRUE(c->m_targetIsStroke);
    view.SetEditedText(text);
    c->FullRefresh();
    view.SetEditedText(nullptr);
    EXPECT_FALSE(c->m_targetIsStroke);
    EXPECT_EQ(c->m_fill.style, SHAPE_FILL::fillSolid);
    EXPECT_EQ(c->m_fill.color.all, 0xFF336699u);
    EXPECT_EQ(c->m_lastSolid.color.all, 0xFF336699u);
    EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeSolid);
}

// The bitmap entry: with bitmap fills in the document the first becomes the
// fill, with none the import is offered and, cancelled, leaves the fill
// with its none flag cleared.
TEST_F(ColorPanelTest, TheBitmapEntryTakesTheFirstBitmapOrAfterACancelledImportKeepsTheFill)
{
    int asked = 0;
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            ++asked;
            return nubraui::dialogs::FileDialogResult{};
        });
    ChooseType(kestoauth::kColorTypeNone);
    ChooseType(kestoauth::kColorTypeBitmap);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(c->m_fillNone);
    EXPECT_EQ(ManagerFill().color.all, 0xFFFFFFFFu) << "the fill as it was";
    EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeSolid);

    d.doc.BuildBitmapFillList();
    SHAPE_FILL bitmap{};
    bitmap.style = 0x41;
    bitmap.color.all = 0xFF808080;
    MatrixIdentity(&bitmap.matrix);
    SwatchesOf(d.doc).GetBitmapFillList()->AddBitmap(&bitmap);
    theColorManager.m_mediaListChangedBroadcaster.BroadcastMessage(MediaListChangedMessage{});
    ASSERT_EQ(panel.bitmapSwatch->GetNumItems(), 1);
    ChooseType(kestoauth::kColorTypeBitmap);
    EXPECT_EQ(asked, 1) << "no import with bitmaps to choose from";
    EXPECT_EQ(c->m_bitmapIndex, 1);
    EXPECT_EQ(c->m_fill.style, 0x41);
    EXPECT_EQ(c->m_typeIndex, kestoauth::kColorTypeBitmap);
    EXPECT_TRUE(panel.bitmapSwatch->IsVisible());
    EXPECT_TRUE(panel.importButton->IsVisible());
    EXPECT_FALSE(panel.colorPicker->IsVisible());
    pellowhost::FlyoutMenu menu;
    panel.PopulateFlyoutMenu(menu);
    ASSERT_FALSE(menu.items.empty());
    EXPECT_FALSE(menu.items[0].enabled) << "Add Swatch is off for a bitmap fill";
    nubraui::dialogs::SetFileDialogBackend(previous);
}

// The application's active document panel a test movie: the panel stays as
// it was; otherwise a view going away disables it.
TEST_F(ColorPanelTest, ATestMovieBecomingActiveLeavesThePanelAsItWas)
{
    kestopro::App app;
    pellowhost::PellowPanel movie{pellowhost::kTestMovieTab, u"Test"};
    pellowhost::PellowPanel* active = &movie;
    app.SetActiveDocumentPanelQuery([&] { return active; });
    c->ListenToMessage(kestopro::DocumentViewActivationChangedMessage(nullptr));
    EXPECT_FALSE(panel.IsDisabled());
    active = nullptr;
    c->ListenToMessage(kestopro::DocumentViewActivationChangedMessage(nullptr));
    EXPECT_TRUE(panel.IsDisabled());
}

// Only with its controls container and the application's resource manager
// does the panel build its controls and controller; otherwise its menu's
// item is off and does nothing.
TEST(ColorPanelCreation, WithoutTheContainerOrTheResourceManagerNothingIsBuilt)
{
    struct Case {
        bool container, app, resources, built;
    } const cases[] = {
        {true, false, false, false}, {true, true, false, false}, {false, true, true, false}, {true, true, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.container << k.app << k.resources);
        std::unique_ptr<kestopro::App> app = k.app ? std::make_unique<kestopro::App>() : nullptr;
        if (k.resources)
            app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        ColorPanel panel{ColorPanel::kPanelID, u"Color"};
        panel.UI_SetSize(256, 252);
        if (k.container)
            panel.Initialize();
        panel.FinishCreate();
        EXPECT_EQ(panel.GetController() != nullptr, k.built);
        EXPECT_EQ(panel.colorPicker != nullptr, k.built);
        if (k.built)
            continue;
        pellowhost::FlyoutMenu menu;
        panel.PopulateFlyoutMenu(menu);
        for (const auto& item : menu.items)
            EXPECT_FALSE(item.enabled && item.command);
        panel.DoFlyoutMenuCommand(ColorPanel::kAddSwatchCommand);
    }
}

// The picker starts in the mode the preferences keep (a value out of range
// as the nearer end) and a picker change keeps its mode there; the other
// custom controls come as the layout names them.
TEST_F(ColorPanelTest, ThePickerModeComesFromThePreferencesAndGoesBackThere)
{
    using kestoprocore::KSPreferences;
    struct Case {
        int stored;
        int mode;
    } const cases[] = {{1, 1}, {5, 5}, {9, 5}, {-3, 0}, {3, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        KSPreferences::WriteProfileInt(u"Color Panel", u"Mode", k.stored);
        auto picker = std::dynamic_pointer_cast<tarvel::KestoColorPickerContainer>(
            ColorPanel::InstantiateCustomControl(u"KestoColorPickerContainer"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(static_cast<int>(picker->GetConstModel().GetMode()), k.mode);
    }
    kestopro::ColorPickerModel green = panel.colorPicker->GetConstModel();
    green.mode = kestopro::kPickerGreen;
    panel.colorPicker->ModelUpdate(green);
    PickGreen();
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Color Panel", u"Mode", -1), static_cast<int>(kestopro::kPickerGreen));
    KSPreferences::WriteProfileInt(u"Color Panel", u"Mode", 3);

    auto chip = std::dynamic_pointer_cast<tarvel::KestoColorChipView>(
        ColorPanel::InstantiateCustomControl(u"KestoColorChipView"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->GetFrame().width, 199);
    EXPECT_EQ(chip->GetFrame().height, 40);
    EXPECT_EQ(chip->GetNewColor().alpha, 1.0f);
    EXPECT_EQ(chip->GetInitialColor().red, 0.0f);
    EXPECT_NE(std::dynamic_pointer_cast<SwatchGridControl>(ColorPanel::InstantiateCustomControl(u"SwatchGridControl")),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<tarvel::GradientEditor>(ColorPanel::InstantiateCustomControl(u"GradientEditor")),
              nullptr);
    EXPECT_EQ(ColorPanel::InstantiateCustomControl(u"UI_StaticText"), nullptr) << "the builder's own";
    EXPECT_EQ(panel.bitmapSwatch->GetCellRect(1).width, 0) << "no bitmaps, no cells";
}

}  // namespace
