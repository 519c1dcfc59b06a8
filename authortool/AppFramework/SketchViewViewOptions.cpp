// The view's pasteboard and hide-edges options.
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "ObjectStore/PicShape.h"

namespace {

constexpr uint8_t kShowPasteboardFlag = 4;

} // namespace

// Showing the pasteboard zooms to the page, hiding it goes back to 100 percent. The choice is also
// kept in the document's display flags, where only this one bit changes: flags of 5 become 1 when
// it is hidden.
void CSketchView::OnViewPasteboard()
{
    const int mode = GetPasteboardMode() == kWithPasteboard ? kStageOnly : kWithPasteboard;
    if (mode != GetPasteboardMode()) {
        SetPasteboardMode(mode);
        if (mode == kWithPasteboard)
            ZoomShowPage();
        else
            Zoom(Scale100(), nullptr);
    }
    if (CSketchDoc* doc = GetDocument()) {
        const uint8_t flags = doc->GetDisplayFlags();
        doc->SetDisplayFlags(mode == kWithPasteboard ? static_cast<uint8_t>(flags | kShowPasteboardFlag)
                                                     : static_cast<uint8_t>(flags & ~kShowPasteboardFlag));
    }
}

void CSketchView::OnHideEdges()
{
    m_hideEdges = !m_hideEdges;
    // Shapes need their selection display updated only if a stage player already exists.
    if (GetStagePlayer(false)) {
        CViewParentIterBU iter(this, 0);
        while (CPicObj* object = iter.Next()) {
            if (CPicShape* shape = object->GetCPicShapePtr())
                shape->UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles();
        }
    }
    // The edges show on selected objects, so without a selection no redraw is needed.
    if (HasSelection(kSelShapeOrDrawing | kSelObject, false) || HasSelection(0x20, false))
        InvalidateDocRect(nullptr, false, false);
}
