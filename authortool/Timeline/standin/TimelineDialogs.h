// The dialogs the timeline commands open, and the sink of their usage
// events, as hooks: the application installs its dialogs (a test its
// scripted answers). Without a hook the layer properties dialogs do
// nothing, the paste-special and preset-name dialogs are cancelled and
// usage events are dropped; the commands that would open them are
// disabled then (the Has... queries).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "mivrel/String.h"

class CPicLayer;
class CSketchView;

namespace tarvel {
namespace dialogs {

struct Hooks
{
    std::function<void(CSketchView*, CPicLayer*)> layerProperties;
    std::function<void(CSketchView*, const std::vector<CPicLayer*>&)> layerPropertiesOfLayers;
    // Answers 1 for OK and sets the property mask.
    std::function<int(bool filters, bool colour, uint32_t& mask)> pasteMotionPropsSpecial;
    // Answers the name, empty when cancelled.
    std::function<CString(const CString& defaultName)> presetName;
};
// The installed hooks (cleared with Hooks{}).
Hooks& GetHooks();
bool HasLayerPropertiesDialog();
bool HasPasteMotionPropsSpecialDialog();
bool HasPresetNameDialog();

void DoLayerPropertiesDialog(CSketchView* view, CPicLayer* layer);
void DoLayerPropertiesDialog(CSketchView* view, const std::vector<CPicLayer*>& layers);
int AskPasteMotionPropsSpecial(bool filters, bool colour, uint32_t& mask);
CString AskPresetName(const CString& defaultName);

} // namespace dialogs

} // namespace tarvel

