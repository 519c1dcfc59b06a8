// The Color panel over a stage view: alpha in percent and bytes, the fill
// type changes with the last solid and the last gradient, and the picker's
// live preview with one commit when the button is let go.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/Tool.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/tests/SelectionPanelsFixture.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/PanelActiveView.h"
#include "shell/ResourceManager.h"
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

struct FillCounter : orrin::messaging::Listener<const FillChangedMessage&> {
    FillCounter() { ListenTo(theColorManager.m_fillChangedBroadcaster); }
    void ListenToMessage(const FillChangedMessage&) override { ++heard; }
    int heard = 0;
};

class ColorPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SHAPE_FILL white{};
        white.color = PanelArgb(0xFFFFFFFF);
        MatrixIdentity(&white.matrix);
        theColorManager.SetFillColor(false, CColorDef(white), true);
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
    TestSketchView view;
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

}  // namespace
