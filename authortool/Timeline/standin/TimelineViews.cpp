/*
 * Carries out the track control's calls by logging their names and changing plain fields, with no
 * drawing. Each setter goes through Record first, and a separate pointer holds the control that
 * the look-up returns.
 */
#include "Timeline/standin/TimelineViews.h"

#include "AppFramework/SketchView.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "mivrel/Exceptions.h"

namespace tarvel {

CPicLayer* TarvelTrackControl::SelectedLayer() const
{
    if (mClickedLayer)
        return mClickedLayer;
    CPicPage* page = mView ? mView->PageObj() : nullptr;
    return page ? page->GetCurrentLayer() : nullptr;
}

// The name is logged before the exception is raised, so a failed call still shows in calls. The
// caller's change comes after Record and is skipped: failing on "SetFrameNum" leaves mFrameNum as
// it was.
void TarvelTrackControl::Record(const char* call)
{
    calls.emplace_back(call);
    if (!failOn.empty() && failOn == call)
        AfxThrowMemoryException();
}

void TarvelTrackControl::SetFirstVisibleLayer(CPicLayer* layer)
{
    Record("SetFirstVisibleLayer");
    mTopLayer = layer;
}

void TarvelTrackControl::F4_ClearSelection()
{
    Record("F4_ClearSelection");
    mSelection.ResetList();
}

void TarvelTrackControl::ClearSelection(bool)
{
    Record("ClearSelection");
    mSelection.ResetList();
}

void TarvelTrackControl::SetSelection(const CFrameSelection& item)
{
    Record("SetSelection");
    mSelection.AddItem(item);
}

void TarvelTrackControl::SetFrameNum(int frame)
{
    Record("SetFrameNum");
    mFrameNum = frame;
}

namespace {
// Not owned, so it must be set to null before the control it points to is destroyed.
TarvelTrackControl* s_trackControl = nullptr;
}

TarvelTrackControl* FindTimelineTrackControl()
{
    return s_trackControl;
}

void SetTimelineTrackControl(TarvelTrackControl* control)
{
    s_trackControl = control;
}

} // namespace tarvel
