// The tools as the stage view asks for them (SketchView/ViewTools.h),
// installed as the program starts. This file is linked into every program
// that links the view (cmake/Kesto.cmake), so its installation runs before
// main; the tool manager is still made on first use.
#include "SketchView/ViewTools.h"

#include "SketchView/SketchView.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ThreeDTools.h"
#include "DrawingTools/ToolMachine.h"
#include "DrawingTools/ToolManager.h"

namespace {

CKestoToolManager* Tools() { return CKestoToolManager::GetInstance(); }

TOOL* BuiltIn(CKestoToolManager* tools, ViewTool tool)
{
    switch (tool) {
    case ViewTool::kSelection: return tools->Gesture();
    case ViewTool::kFreeTransform: return tools->FreeXform();
    case ViewTool::kPencil: return tools->Pencil();
    case ViewTool::kSubselection: return tools->BezierSelect();
    case ViewTool::kPen: return tools->Pen();
    case ViewTool::kThreeDTranslation: return tools->ThreeDTranslation();
    case ViewTool::kThreeDRotation: return tools->ThreeDRotation();
    }
    return nullptr;
}

class ToolManagerViewTools final : public ViewTools
{
public:
    orrin::messaging::Broadcaster<const ActiveToolChangedMessage&>* ActiveToolBroadcaster(bool make) override
    {
        CToolManager* tools = make ? Tools() : CToolManager::Get();
        return tools ? &tools->GetActiveToolBroadcaster() : nullptr;
    }

    bool IsActive(ViewTool tool, bool selected) override
    {
        CKestoToolManager* tools = Tools();
        TOOL* builtIn = tools ? BuiltIn(tools, tool) : nullptr;
        return builtIn && (selected ? tools->GetSelectedTool() : tools->GetActiveTool()) == builtIn;
    }

    void Choose(ViewTool tool, int toolNumber) override
    {
        if (CKestoToolManager* tools = Tools())
            tools->SetTool(BuiltIn(tools, tool), false, false, GetToolIndex(toolNumber));
    }

    bool Setting(ViewToolSetting setting) override
    {
        CKestoToolManager* tools = Tools();
        if (!tools)
            return false;
        switch (setting) {
        case ViewToolSetting::kGlobal3DTransform: return tools->useGlobal3DTransform;
        case ViewToolSetting::kNormalEditFill: return tools->normalEditFill;
        case ViewToolSetting::kContactSensitiveSelection: return tools->useContactSensitiveSelection;
        }
        return false;
    }

    bool IsRunningScript() override
    {
        CKestoToolManager* tools = Tools();
        return tools && tools->IsRunningJSCode();
    }

    bool ActiveToolIsScripted() override
    {
        CKestoToolManager* tools = Tools();
        return tools && tools->IsPluginTool(tools->GetActiveTool());
    }

    int ViewModeOf(TOOL* tool) override { return tool ? tool->GetViewMode() : 0; }
    bool IsTextTool(TOOL* tool) override { return dynamic_cast<CTextTool*>(tool) != nullptr; }
    bool IsPenTool(TOOL* tool) override { return dynamic_cast<CBezierPenTool*>(tool) != nullptr; }

    bool SetToolCursor(CSketchView* view, SPOINT* pen) override
    {
        CKestoToolManager* tools = Tools();
        TOOL* tool = tools->IsEraserTipActive() ? tools->EraserTip() : tools->GetActiveTool();
        return tool && tool->SetCursor(view, pen);
    }

    void DrawActiveTool(CDraw* draw) override
    {
        if (TOOL* tool = Tools()->GetActiveTool())
            tool->Draw(draw);
    }

    bool ActiveToolAllowsFillChange() override
    {
        TOOL* tool = Tools()->GetActiveTool();
        return !tool || tool->AllowFillChangeOnSelection();
    }

    bool SelectedToolTakesKey(CSketchView* view, unsigned short key) override
    {
        CKestoToolManager* tools = Tools();
        TOOL* tool = tools ? tools->GetSelectedTool() : nullptr;
        return tool && tool->KeyDown(view, key, static_cast<short>(key), false, false, false);
    }

    void SelectionToolTap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect) override
    {
        if (CKestoToolManager* tools = Tools(); tools && tools->Gesture())
            tools->Gesture()->Tap(view, point, shift, shiftSelect);
    }

    void ToggleTransformMode(CSketchView* view, int mode) override { CFreeXformTool::ToggleTransformMode(view, mode); }

    void SetFreeTransformHandleCursor(unsigned int cursor) override
    {
        if (CKestoToolManager* tools = Tools(); tools && tools->FreeXform())
            tools->FreeXform()->SetHandleCursor(cursor);
    }

    void EndPenPath() override
    {
        if (CKestoToolManager* tools = Tools(); tools && tools->Pen())
            tools->Pen()->EndPath();
    }

    void TransformPenPoints(const MATRIX* matrix) override
    {
        CKestoToolManager* tools = Tools();
        if (!tools || !tools->Pen())
            return;
        for (int i = 0; i < CBezierPenTool::numPointsForCubic && i < 4; ++i) {
            SPOINT moved;
            MatrixTransformPoint(matrix, &CBezierPenTool::cubicPoints[i], &moved);
            CBezierPenTool::cubicPoints[i] = moved;
        }
    }

    void ApplyTextStyle(const CTextStyle* style, uint32_t properties, bool savePreference) override
    {
        if (CKestoToolManager* tools = Tools(); tools && tools->Text())
            tools->Text()->ApplyTextStyle(style, properties, savePreference);
    }

    void DocumentSwitched() override
    {
        if (auto* tools = dynamic_cast<CKestoToolManager*>(CToolManager::Get()); tools && tools->Text())
            tools->Text()->DocumentSwitched();
    }

    bool PublishAllows3D(CSketchView* view) override { return ThreeDToolBase::PublishAllows3D(view); }

    void LogUsage(const CString& text) override { CToolManager::LogUsage(text); }

    std::unique_ptr<ViewToolKeys> MakeKeys() override { return std::make_unique<CToolMachine>(); }
};

ToolManagerViewTools s_viewTools;
[[maybe_unused]] const bool s_installed = (SetViewTools(&s_viewTools), true);

} // namespace
