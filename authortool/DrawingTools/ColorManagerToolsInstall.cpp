// The tools as the colour manager asks for them
// (ColorManagement/manager/ColorManagerTools.h), installed as the program
// starts. This file is linked into every program that links the colour
// manager (cmake/Kesto.cmake), so its installation runs before main; the
// tool manager is still made on first use.
#include "ColorManagement/manager/ColorManagerTools.h"

#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"

namespace {

class ToolManagerColorManagerTools final : public ColorManagerTools
{
public:
    ActiveToolColours ActiveTool() override
    {
        ActiveToolColours accepted;
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        if (TOOL* tool = tools ? tools->GetActiveTool() : nullptr) {
            accepted.noneStroke = tool->IsNoneValidStrokeColor();
            accepted.noneFill = tool->IsNoneValidFillColor();
            accepted.fillChangeOnSelection = tool->AllowFillChangeOnSelection();
        }
        return accepted;
    }

    ShapeToolPrimitiveSettings* ShapeToolSettings(ShapeToolPrimitive primitive) override
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        PENCIL* pencil = tools ? tools->Pencil() : nullptr;
        return pencil ? &pencil->SettingsOf(primitive) : nullptr;
    }
};

ToolManagerColorManagerTools s_colorManagerTools;
[[maybe_unused]] const bool s_installed = (SetColorManagerTools(&s_colorManagerTools), true);

} // namespace
