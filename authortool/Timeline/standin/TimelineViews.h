// Stand-in for the timeline's track control, holding what the timeline
// commands ask of it and recording what it is told, until the timeline view
// exists. It is bound to the stage view of a drawing document. The track
// control is found through the Timeline panel look-up
// (FindTimelineTrackControl), null while no panel is shown.
#pragma once

#include <string>
#include <vector>

#include "ObjectStore/FrameSelection.h"
#include "playerengine/Geometry.h"

class CPicLayer;
class CSketchView;

namespace tarvel {

// The timeline view of the Timeline panel: its clicked and top layers, its
// frame selection and the selection and scrolling calls of the commands.
// A call named in `failOn` raises the class library's memory exception
// (a failure of the view inside a command).
class TarvelTrackControl
{
public:
    explicit TarvelTrackControl(CSketchView* view) : mView(view) {}

    CSketchView* GetView() const { return mView; }
    // The clicked layer, else the bound view's current layer.
    CPicLayer* SelectedLayer() const;
    CFrameSelectionList* GetFrameSelectionList() { return &mSelection; }

    void FinishEditBox(bool commit) { Record(commit ? "FinishEditBox" : "CancelEditBox"); }
    void SetFirstVisibleLayer(CPicLayer* layer);
    void F4_ClearSelection();
    void ClearSelection(bool redraw);
    void SetSelection(const CFrameSelection& item);
    void F4_InvalidateSelection() { Record("F4_InvalidateSelection"); }
    void MakeSureLayerIsVisible(CPicLayer*) { Record("MakeSureLayerIsVisible"); }
    void SetFrameNum(int frame);
    void F4_UpdateHorzScrollBar() { Record("F4_UpdateHorzScrollBar"); }
    void F4_UpdateVertScrollBar() { Record("F4_UpdateVertScrollBar"); }

    CSketchView* mView;
    CPicLayer* mClickedLayer = nullptr;
    CPicLayer* mTopLayer = nullptr;
    CFrameSelectionList mSelection;
    int mFrameNum = 0;
    std::vector<std::string> calls;
    std::string failOn;

private:
    void Record(const char* call);
};

// The track control of the Timeline panel (panel type 266), or null.
TarvelTrackControl* FindTimelineTrackControl();
// Shows (or with null hides) the panel's track control; not owned.
void SetTimelineTrackControl(TarvelTrackControl* control);

} // namespace tarvel
