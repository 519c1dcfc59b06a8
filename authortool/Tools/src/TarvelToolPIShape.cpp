/*
 * Feeds the shape, rectangle and oval sections with the settings a drawing tool will use next. The
 * model copies the colour manager's stroke and converts its units for display, while the
 * controllers push colours, radii and angles into the controls. The selection type from
 * ToolPIManager decides whether stroke and fill are enabled, and a negative type passes the
 * question on to the active script tool.
 */
#include "Tools/src/TarvelToolPIShape.h"

#include <cmath>

#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "Tools/src/TarvelToolPI.h"

namespace tarvel {

int ToolRadiusPixels(int twips) { return twips / 20; }

double ToolMiterLimit(unsigned miter)
{
    // A masked value of 853 gives 3.33203125; times 100 plus 0.5 is about 333.7, cut to 333, so
    // the section shows 3.33.
    const double limit = (miter & SHAPE_LINE::miterLimitMask) / 256.0;
    return std::trunc(limit * 100 + 0.5) / 100;
}

void ToolPIShapeModel::UpdateModel()
{
    CColorManager& colours = theColorManager;
    if (GetManager() && GetSketchView()) {
        TarvelColorDef stroke(nubraui::drawbot::ColorRGBA{}, true);
        colours.GetStrokeColor(&stroke);
        strokeColor = *stroke.GetShapeFill();
    }
    // The stroke is copied, so clearing the hinting below leaves the colour manager's own stroke
    // alone. The hinting is read after that step and so is never 2 or more.
    currentStroke = colours.m_strokeLine;
    if (currentStroke.strokeHinting >= 2)
        currentStroke.strokeHinting = 0;
    hinting = currentStroke.strokeHinting;
    scaleType = currentStroke.scaleType;
    cap = currentStroke.capType;
    join = currentStroke.joinType;
    miterLimit = ToolMiterLimit(currentStroke.miterLimit);
    // Dividing by 20.0 keeps fractions: 30 twips show as 1.5, where ToolRadiusPixels would give 1.
    strokeSize = currentStroke.thickness / 20.0;
}

bool ToolPIShapeController::IsStrokeEnabled(int type)
{
    switch (type) {
    case 27: case 28: case 30: case 32: case 33: case 34: case 35: case 37: return true;
    default: break;
    }
    // The answer is for the active tool, whichever negative id was passed.
    if (type < 0) {
        CToolManager* manager = CToolManager::Get();
        return manager && manager->IsPluginTool(manager->GetActiveTool()) &&
               manager->PIControlIsEnabled(manager->GetActiveTool(), CString(u"stroke"));
    }
    return false;
}

bool ToolPIShapeController::IsFillEnabled(int type)
{
    // Types 29 and 36 fill without a stroke, 30, 32, 35 and 37 stroke without a fill, and 27, 28,
    // 33 and 34 do both.
    switch (type) {
    case 27: case 28: case 29: case 33: case 34: case 36: return true;
    default: break;
    }
    if (type < 0) {
        CToolManager* manager = CToolManager::Get();
        return manager && manager->IsPluginTool(manager->GetActiveTool()) &&
               manager->PIControlIsEnabled(manager->GetActiveTool(), CString(u"fill"));
    }
    return false;
}

bool ToolPIShapeController::ShouldEnableStrokeItems()
{
    return IsStrokeEnabled(ToolPIManager::Instance()->GetCurrentToolSelectionType());
}

bool ToolPIShapeController::ShouldEnableFillItems()
{
    return IsFillEnabled(ToolPIManager::Instance()->GetCurrentToolSelectionType());
}

void ToolPIShapeController::SetColorsFromSelection()
{
    CColorManager& colours = theColorManager;
    SetStrokeControls(colours.m_strokeLine);
    const int type = ToolPIManager::Instance()->GetCurrentToolSelectionType();
    TarvelColorDef stroke(nubraui::drawbot::ColorRGBA{}, true);
    // A true result is handled like a tool type that takes no stroke. The last argument of
    // SetColor picks the stroke (true) or the fill (false).
    const bool noStroke = colours.GetStrokeColor(&stroke);
    SetColor(noStroke || !IsStrokeEnabled(type), stroke, true);
    TarvelColorDef fill(nubraui::drawbot::ColorRGBA{}, true);
    const bool noFill = colours.GetFillColor(&fill);
    SetColor(noFill || !IsFillEnabled(type), fill, false);
}

bool ToolPIShapeSection::SectionSupportsSelectionType(int type)
{
    // The gap at 31 is the text tool.
    if ((type >= 27 && type <= 30) || (type >= 32 && type <= 37))
        return true;
    CToolManager* manager = CToolManager::Get();
    return type < 0 && manager && manager->GetPIIndex(manager->GetActiveTool()) == 5;
}

void ToolPIRectController::SetRectangleFromSelection()
{
    // If the manager or the pencil is missing, the controls keep what they show.
    CKestoToolManager* tools = CToolManager::Get() ? CKestoToolManager::GetInstance() : nullptr;
    PENCIL* pencil = tools ? tools->Pencil() : nullptr;
    if (!pencil)
        return;
    const PENCIL::ShapeToolSettings& set = pencil->SettingsOf(ShapeToolPrimitive::kRectangle);
    SetRectangleControl(set.rectRadiiLocked, ToolRadiusPixels(set.rectRadii[0]), ToolRadiusPixels(set.rectRadii[1]),
                        ToolRadiusPixels(set.rectRadii[2]), ToolRadiusPixels(set.rectRadii[3]));
    EnableRectangleItems(set.rectRadiiLocked);
}

void ToolPIOvalController::SetOvalFromSelection()
{
    CKestoToolManager* tools = CToolManager::Get() ? CKestoToolManager::GetInstance() : nullptr;
    PENCIL* pencil = tools ? tools->Pencil() : nullptr;
    if (!pencil)
        return;
    const PENCIL::ShapeToolSettings& set = pencil->SettingsOf(ShapeToolPrimitive::kOval);
    // Angles and inner radius are passed unscaled, unlike the rectangle's radii.
    SetOvalControl(set.ovalClosePath, set.ovalStartAngle, set.ovalEndAngle, set.ovalInnerRadius);
}

} // namespace tarvel
