// The dialogs the timeline's commands open. They belong to the dialog
// library, which builds on the timeline, so the timeline reaches them
// through this interface, which the dialog library registers as the
// application starts (tarvel::dialogs::InstallTimelineDialogs). Until one
// is registered the commands that would open a dialog are disabled.
#pragma once

#include <cstdint>
#include <vector>

#include "mivrel/String.h"

class CPicLayer;
class CSketchView;

namespace tarvel {
namespace dialogs {

class TimelineDialogHost
{
public:
    // Layer Properties for one layer, and for several.
    virtual void LayerProperties(CSketchView* view, CPicLayer* layer) = 0;
    virtual void LayerProperties(CSketchView* view, const std::vector<CPicLayer*>& layers) = 0;
    // Paste Motion Special: 1 after OK, with the chosen property mask set;
    // anything else leaves the mask alone.
    virtual int PasteMotionPropsSpecial(bool filters, bool colour, uint32_t& mask) = 0;
    // The name of a new motion preset; empty when cancelled.
    virtual CString PresetName(const CString& defaultName) = 0;

protected:
    ~TimelineDialogHost() = default;
};

// The registered dialogs (null: none). The host is not owned.
void SetTimelineDialogHost(TimelineDialogHost* host);
TimelineDialogHost* GetTimelineDialogHost();

} // namespace dialogs

} // namespace tarvel
