// The tools' side of the Properties panel: selection types of tools, the
// header's name, the shape section's enablement and value forms, pencil
// and brush smoothing and the magic wand's threshold.
#include <gtest/gtest.h>

#include "DrawingTools/BrushTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PluginTool.h"
#include "DrawingTools/ToolManager.h"
#include "Preferences/KSPreferences.h"
#include "Tools/src/TarvelToolPI.h"
#include "Tools/src/TarvelToolPIShape.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace {

using namespace tarvel;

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
    for (const Case& c : {Case{33508, 0}, Case{33325, 27}, Case{33323, 28}, Case{33503, 29}, Case{33512, 35},
                          Case{33120, 40}, Case{33513, 31}, Case{33509, 0}}) {
        tools->ActivateTool(c.commandID);
        EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), c.type) << c.commandID;
    }
    // A script tool: its own negative id, 0 with the "movie" inspector.
    auto* script = new CPluginTool;
    ASSERT_TRUE(tools->AddToolDescriptor(9, -1, -1, 0, script, CString(u"s"), CString()));
    tools->ActivateTool(-1);
    ASSERT_EQ(tools->GetActiveTool(), script);
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), -1);
    tools->SetPI(script, CToolManager::PINameToID(u"movie"));
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), 0);
    tools->SetPI(script, CToolManager::PINameToID(u"symbol"));
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), -1);
    // The shape section follows the "stroke" and "fill" controls.
    EXPECT_TRUE(ToolPIShapeController::IsStrokeEnabled(-1));
    tools->EnablePIControl(script, u"stroke", false);
    EXPECT_FALSE(ToolPIShapeController::IsStrokeEnabled(-1));
    EXPECT_TRUE(ToolPIShapeController::IsFillEnabled(-1));
    tools->ActivateTool(33508);
}

TEST_F(ToolInspector, HeaderNamesAndShownValues)
{
    EXPECT_EQ(ToolHeaderName(u"Pencil Tool (Y)"), CString(u"Pencil Tool "));
    EXPECT_EQ(ToolHeaderName(u"(X)"), CString(u"(X)"));
    EXPECT_EQ(ToolHeaderName(u"Box Tool"), CString(u"Box Tool"));
    EXPECT_EQ(ToolRadiusPixels(29), 1);
    EXPECT_EQ(ToolRadiusPixels(-29), -1);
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
    section->smoothing = std::make_shared<UI_HotTextNumber_Kesto>();
    section->CreateController();
    auto* controller = static_cast<ToolPISmoothingController*>(section->GetController());
    const int64_t brushBefore = tools->Brush()->GetSmoothness();
    tools->ActivateTool(33512);
    tools->Pencil()->SetMode(1);
    controller->UpdateInspector();
    EXPECT_TRUE(section->smoothing->IsEnabled());
    section->smoothing->SetNumber(37.9);
    controller->SmoothnessValueControlChanged();
    EXPECT_EQ(tools->Pencil()->GetSmoothness(), 37);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Stroke", u"Pencil Smoothness", 0), 37);
    EXPECT_EQ(tools->Brush()->GetSmoothness(), brushBefore);
    // Straighten mode: shown, disabled.
    tools->Pencil()->SetMode(0);
    controller->UpdateInspector();
    EXPECT_FALSE(section->smoothing->IsEnabled());

    auto wand = PISection::Make<ToolPIMagicWandSection>();
    wand->threshold = std::make_shared<UI_HotTextNumber_Kesto>();
    wand->CreateController();
    wand->threshold->SetNumber(12.6);
    static_cast<ToolPIMagicWandController*>(wand->GetController())->ThresholdControlChanged();
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Wand", u"Threshold", 0), 12);
    tools->ActivateTool(33508);
}

} // namespace
