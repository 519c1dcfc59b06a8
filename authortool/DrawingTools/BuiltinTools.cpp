#include "DrawingTools/BuiltinTools.h"

#include "DrawingTools/ToolManager.h"

void PENCIL::SetMode(int newMode)
{
    mode = newMode;
    if (mode == 17)
        plainRectangleLastUsed = true;
    else if (mode == 21)
        plainRectangleLastUsed = false;
    else if (mode == 18)
        plainOvalLastUsed = true;
    else if (mode == 20)
        plainOvalLastUsed = false;
    else if (mode >= 0 && mode <= 2)
        pencilMode = mode;
}

void PENCIL::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate) {
        switch (toolIndex) {
        case 2: SetMode(19); break;
        case 6: SetMode(18); break;
        case 7: SetMode(17); break;
        case 8: SetMode(pencilMode); break;
        case 12: SetMode(3); break;
        case 21: SetMode(20); break;
        case 22: SetMode(21); break;
        default: break;
        }
    }
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

int PENCIL::GetToolProperty(unsigned int property)
{
    if (property == kPropMode)
        return mode;
    return KestoTOOL::GetToolProperty(property);
}

void PENCIL::SetToolProperty(unsigned int property, int value)
{
    ToolPropertyChangeBroadcaster broadcast(this, property);
    if (property == kPropMode)
        SetMode(value);
    else
        KestoTOOL::SetToolProperty(property, value);
}

void BRUSH::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate)
        mode = toolIndex == 13 ? 6 : 0;
    if (CToolManager* manager = CToolManager::Get()) {
        manager->brushPressure = false;
        manager->brushTilt = false;
    }
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

void Eraser::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    // The eraser keeps its own mode (6 the faucet) across activations.
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

void CLassoTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate) {
        magicWand = toolIndex == 30;
        CPolygonSelectTool::polygonLassoLastUsed = false;
    }
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

int CLassoTool::GetToolProperty(unsigned int property)
{
    if (property == kPropMagicWand)
        return magicWand ? 1 : 0;
    return KestoTOOL::GetToolProperty(property);
}

void CLassoTool::SetToolProperty(unsigned int property, int value)
{
    ToolPropertyChangeBroadcaster broadcast(this, property);
    if (property == kPropMagicWand)
        magicWand = value != 0;
    else
        KestoTOOL::SetToolProperty(property, value);
}

void CPolygonSelectTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate && !isTempTool)
        polygonLassoLastUsed = true;
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}
