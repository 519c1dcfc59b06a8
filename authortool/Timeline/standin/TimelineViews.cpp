#include "Timeline/standin/TimelineViews.h"

#include <algorithm>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "mivrel/Exceptions.h"

namespace tarvel {

TarvelSketchView::TarvelSketchView(CSketchDoc* doc, CDocumentPage* docPage) : m_doc(doc), m_docPage(docPage) {}

void TarvelSketchView::Record(const char* call)
{
    calls.emplace_back(call);
}

CPicPage* TarvelSketchView::PageObj() const
{
    return m_docPage ? m_docPage->GetContent() : nullptr;
}

void TarvelSketchView::SetActiveFrame(int frame, bool, bool)
{
    calls.push_back("SetActiveFrame " + std::to_string(frame));
    CPicPage* page = PageObj();
    if (!page)
        return;
    m_activeFrame = std::clamp(frame, 0, std::max(0, page->GetNumFrames(true) - 1));
}

void TarvelSketchView::CreateNewMotionTween(bool, bool toggle)
{
    calls.push_back(toggle ? "CreateNewMotionTween toggle" : "CreateNewMotionTween");
}

CPicLayer* TarvelTrackControl::SelectedLayer() const
{
    if (mClickedLayer)
        return mClickedLayer;
    CPicPage* page = mView ? mView->PageObj() : nullptr;
    return page ? page->GetCurrentLayer() : nullptr;
}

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
