// The tools' side of the Properties panel: selection types of tools, the
// header's name, the shape section's enablement and value forms, pencil
// and brush smoothing and the magic wand's threshold.
#include <gtest/gtest.h>

#include "DrawingTools/BrushTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "JavaScript/Interp/PluginTool.h"
#include "DrawingTools/ToolManager.h"
#include "Preferences/KSPreferences.h"
#include "Tools/src/TarvelToolPI.h"
#include "Tools/src/TarvelToolPIShape.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"

namespace {

using namespace tarvel;

// Every test gets the tool manager in SetUp and deletes it in TearDown, so script tools, modes and
// the chosen tool do not carry over to the next test. The pointer must not be used after that.
class ToolInspector : public ::testing::Test {
protected:
    void SetUp() override { tools = CKestoToolManager::GetInstance(); }
    void TearDown() override { CKestoToolManager::DeleteInstance(); }
    CKestoToolManager* tools = nullptr;
};

TEST_F(ToolInspector, SelectionTypesOfTools)
{
    struct Case {
        int commandID;
        int type;
    };
    // The ids 33508 and 33509 are not in the type table, which gives 0; the others are found
    // there, such as 33325 with 27.
    for (const Case& c : {Case{33508, 0}, Case{33325, 27}, Case{33323, 28}, Case{33503, 29}, Case{33512, 35},
                          Case{33120, 40}, Case{33513, 31}, Case{33509, 0}}) {
        tools->ActivateTool(c.commandID);
        EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), c.type) << c.commandID;
    }
    // A script tool: its own negative id, 0 with the "movie" inspector.
    auto* script = new CPluginTool;
    ASSERT_TRUE(tools->AddToolDescriptor(9, -1, -1, 0, script, CString(u"s"), CString()));
    // The added script tool answers to command id -1, and the next line confirms it. Negative ids
    // skip the type table and are judged by their inspector.
    tools->ActivateTool(-1);
    ASSERT_EQ(tools->GetActiveTool(), script);
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), -1);
    // "movie" is inspector 3, for which the manager returns 0 although the id is -1; with "symbol"
    // the id itself comes back.
    tools->SetPI(script, CToolManager::PINameToID(u"movie"));
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), 0);
    tools->SetPI(script, CToolManager::PINameToID(u"symbol"));
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), -1);
    // The shape section follows the "stroke" and "fill" controls.
    EXPECT_TRUE(ToolPIShapeController::IsStrokeEnabled(-1));
    // For a negative type the answer follows the script tool's own settings. Both controls start
    // enabled, and switching one off must leave the other alone.
    tools->EnablePIControl(script, u"stroke", false);
    EXPECT_FALSE(ToolPIShapeController::IsStrokeEnabled(-1));
    EXPECT_TRUE(ToolPIShapeController::IsFillEnabled(-1));
    tools->ActivateTool(33508);
}

TEST_F(ToolInspector, HeaderNamesAndShownValues)
{
    // The name is cut at the bracket and keeps the space before it. A name that starts with the
    // bracket stays whole, as the cut would leave nothing.
    EXPECT_EQ(ToolHeaderName(u"Pencil Tool (Y)"), CString(u"Pencil Tool "));
    EXPECT_EQ(ToolHeaderName(u"(X)"), CString(u"(X)"));
    EXPECT_EQ(ToolHeaderName(u"Box Tool"), CString(u"Box Tool"));
    EXPECT_EQ(ToolRadiusPixels(29), 1);
    EXPECT_EQ(ToolRadiusPixels(-29), -1);
    // The values fit 256 units to one: 768 / 256 is 3, and 800 / 256 is 3.125, shown with two
    // decimals as 3.13.
    EXPECT_DOUBLE_EQ(ToolMiterLimit(768), 3.0);
    EXPECT_DOUBLE_EQ(ToolMiterLimit(800), 3.13);
    // Brush and paint bucket draw no stroke; pen, pencil, line and ink
    // bottle no fill.
    for (int type : {29, 36})
        EXPECT_FALSE(ToolPIShapeController::IsStrokeEnabled(type)) << type;
    for (int type : {30, 32, 35, 37})
        EXPECT_FALSE(ToolPIShapeController::IsFillEnabled(type)) << type;
    EXPECT_TRUE(ToolPIShapeController::IsFillEnabled(27) && ToolPIShapeController::IsStrokeEnabled(27));
}

TEST_F(ToolInspector, SmoothingIsTruncatedAndKeptPerTool)
{
    auto section = PISection::Make<ToolPISmoothingSection>();
    // The section is made without a layout, so the test supplies the control itself before the
    // controller is created.
    section->smoothing = std::make_shared<UI_HotTextNumber_Kesto>();
    section->CreateController();
    auto* controller = static_cast<ToolPISmoothingController*>(section->GetController());
    // Remembered to show that changing the pencil's smoothing leaves the brush's alone.
    const int64_t brushBefore = tools->Brush()->GetSmoothness();
    tools->ActivateTool(33512);
    tools->Pencil()->SetMode(1);
    // The control's enabled state follows the pencil's mode at a refresh, so each SetMode here is
    // followed by one.
    controller->UpdateInspector();
    EXPECT_TRUE(section->smoothing->IsEnabled());
    // 37.9 tells truncation from rounding, which would give 38. The handler is called directly, in
    // place of an edit by the user.
    section->smoothing->SetNumber(37.9);
    controller->SmoothnessValueControlChanged();
    EXPECT_EQ(tools->Pencil()->GetSmoothness(), 37);
    // The default of 0 differs from 37, so a preference that was not stored would show.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Stroke", u"Pencil Smoothness", 0), 37);
    EXPECT_EQ(tools->Brush()->GetSmoothness(), brushBefore);
    // Straighten mode: shown, disabled.
    tools->Pencil()->SetMode(0);
    controller->UpdateInspector();
    EXPECT_FALSE(section->smoothing->IsEnabled());

    auto wand = PISection::Make<ToolPIMagicWandSection>();
    wand->threshold = std::make_shared<UI_HotTextNumber_Kesto>();
    wand->CreateController();
    // 12.6 becomes 12 by the same truncation. This handler needs neither the wand as active tool
    // nor a refresh first.
    wand->threshold->SetNumber(12.6);
    static_cast<ToolPIMagicWandController*>(wand->GetController())->ThresholdControlChanged();
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Wand", u"Threshold", 0), 12);
    tools->ActivateTool(33508);
}

TEST_F(ToolInspector, TheHeaderPutsAnInertPictureOfTheToolInTheProxysPlace)
{
    auto section = PISection::Make<ToolPIHeaderSection>();
    auto container = std::make_shared<nubraui::controls::UI_View>();
    auto layoutProxy = std::make_shared<nubraui::controls::UI_PictureButton>();
    layoutProxy->SetFrame({4, 3, 32, 32});
    // A second child beside the proxy lets the later counts of 2 show that the picture replaces
    // the proxy and is not merely added.
    container->AppendChild(std::make_shared<nubraui::controls::UI_View>());
    container->AppendChild(layoutProxy);
    section->proxy = layoutProxy;
    section->toolName = std::make_shared<nubraui::controls::UI_StaticText>();
    section->CreateController();
    tools->ActivateTool(33325);
    section->GetController()->UpdateInspector();
    auto first = std::dynamic_pointer_cast<ToolPreviewButton>(section->proxy);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetID(), 0);
    EXPECT_EQ(first->GetSelectedTool()->GetToolID(), 33325);
    EXPECT_EQ(first->GetParentView(), container.get());
    // The local pointer keeps the layout's proxy alive after the swap, so it can be checked as
    // detached and hidden.
    EXPECT_EQ(layoutProxy->GetParentView(), nullptr);
    EXPECT_FALSE(layoutProxy->IsVisible());
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(first->GetFrame().x, 4);
    EXPECT_EQ(first->GetFrame().width, 32);
    EXPECT_EQ(container->GetChildren().size(), 2u);
    EXPECT_TRUE(first->IsSpringLoaded());
    EXPECT_FALSE(first->UI_WantsKeyboardFocus());

    // A press and a move are taken and do nothing: the tool stays, the
    // picture never shows the mouse over it.
    using nubraui::ui::MouseEvent;
    // The tool changes without a refresh, so the picture still stands for 33325. A press that
    // acted like a normal tool button would select that tool, and the pencil would no longer be
    // active.
    tools->ActivateTool(33512);
    for (int action : {MouseEvent::kMove, MouseEvent::kPress, MouseEvent::kRelease})
        EXPECT_TRUE(first->UI_DoMouseEvent(nullptr, MouseEvent(action, 1, 1, {10, 10}, 0)));
    EXPECT_EQ(tools->GetActiveTool(), tools->Pencil());
    EXPECT_EQ(first->GetStateFlags() & nubraui::controls::kStateMouseOver, 0u);
    EXPECT_FALSE(first->IsDown());

    // The next refresh replaces the previous picture.
    section->GetController()->UpdateInspector();
    auto second = std::dynamic_pointer_cast<ToolPreviewButton>(section->proxy);
    ASSERT_TRUE(second);
    // "first" still owns the old picture, so the new one cannot have been given the same address.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetSelectedTool()->GetToolID(), 33512);
    EXPECT_EQ(first->GetParentView(), nullptr);
    EXPECT_EQ(container->GetChildren().size(), 2u);
    // The place is handed on from picture to picture: this is still the y of the layout's proxy,
    // two swaps later.
    EXPECT_EQ(second->GetFrame().y, 3);
    // rfind with position 0 finds the text at the very start or not at all, so this tests a prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(section->toolName->GetText().rfind(u"Pencil Tool", 0), 0u);

    // Without a proxy nothing is put anywhere.
    auto bare = PISection::Make<ToolPIHeaderSection>();
    // With no proxy there is no place to take over, so the given control must stay in the
    // container it is already in.
    bare->SwapProxyControl(second);
    EXPECT_EQ(bare->proxy, nullptr);
    EXPECT_EQ(second->GetParentView(), container.get());
    tools->ActivateTool(33508);
}

} // namespace
