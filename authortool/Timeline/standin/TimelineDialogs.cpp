/*
 * Keeps one Hooks object for the whole program and forwards each dialog request to its callback
 * there. Hooks are looked up on every call, so installing or clearing one takes effect at once.
 */
#include "Timeline/standin/TimelineDialogs.h"

namespace tarvel {
namespace dialogs {

Hooks& GetHooks()
{
    static Hooks hooks;
    return hooks;
}

bool HasLayerPropertiesDialog()
{
    // Both hooks are needed, as this one query stands for both DoLayerPropertiesDialog overloads.
    return GetHooks().layerProperties && GetHooks().layerPropertiesOfLayers;
}

bool HasPasteMotionPropsSpecialDialog()
{
    return static_cast<bool>(GetHooks().pasteMotionPropsSpecial);
}

bool HasPresetNameDialog()
{
    return static_cast<bool>(GetHooks().presetName);
}

void DoLayerPropertiesDialog(CSketchView* view, CPicLayer* layer)
{
    if (GetHooks().layerProperties)
        GetHooks().layerProperties(view, layer);
}

void DoLayerPropertiesDialog(CSketchView* view, const std::vector<CPicLayer*>& layers)
{
    if (GetHooks().layerPropertiesOfLayers)
        GetHooks().layerPropertiesOfLayers(view, layers);
}

int AskPasteMotionPropsSpecial(bool filters, bool colour, uint32_t& mask)
{
    // Without a hook the answer is 0 and mask keeps the caller's value.
    return GetHooks().pasteMotionPropsSpecial ? GetHooks().pasteMotionPropsSpecial(filters, colour, mask) : 0;
}

CString AskPresetName(const CString& defaultName)
{
    return GetHooks().presetName ? GetHooks().presetName(defaultName) : CString();
}

} // namespace dialogs

} // namespace tarvel

