// Scaling the content of every scene with the stage when the document's
// stage size changes: each scene is shown, its content selected through
// the old stage and transformed by one factor, anchored to a point of the
// new stage.
#include "AppFramework/SketchView.h"

#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace {

constexpr EDIT_TYPE kScaleContentType = 184;

// A side of exactly 20 is still too small; 21 passes. This also keeps zero sizes out of the scale
// computation.
bool TooSmall(const SRECT& r)
{
    return RectIsEmpty(&r) || r.xmax - r.xmin <= 20 || r.ymax - r.ymin <= 20;
}

} // namespace

// Anchors number a three by three grid row by row from xmin, ymin: 5 gives column 2 and row 1, the
// middle of the xmax side. Any other anchor, or a null pointer, leaves both points unwritten.
void CSketchView::GetAnchorBounds(SRECT* a, SRECT* b, SPOINT* pa, SPOINT* pb, int anchor)
{
    if (anchor < 0 || anchor > 8 || !a || !b || !pa || !pb)
        return;
    const int column = anchor % 3, row = anchor / 3;
    auto point = [&](const SRECT& r) {
        // The sum is taken in 64 bits so that two large coordinates can't overflow before the
        // halving.
        const SCOORD x = column == 0 ? r.xmin : column == 1 ? static_cast<SCOORD>((int64_t{r.xmin} + r.xmax) / 2) : r.xmax;
        const SCOORD y = row == 0 ? r.ymin : row == 1 ? static_cast<SCOORD>((int64_t{r.ymin} + r.ymax) / 2) : r.ymax;
        return SPOINT{x, y};
    };
    *pa = point(*a);
    *pb = point(*b);
}

bool CSketchView::PreScaleContentWithStage(bool)
{
    return true;
}

// The document must already have its new stage size, because that is read from it here; oldStage
// carries the previous one. Equal width and height return false, even if the origin moved.
bool CSketchView::ScaleContentWithStage(SRECT* oldStage, bool includeLockedHidden, int anchor)
{
    CSketchDoc* doc = GetDocument();
    if (!oldStage || TooSmall(*oldStage) || !doc)
        return false;
    SRECT paper{0, 0, 0, 0};
    doc->GetPaperBounds(&paper);
    if (TooSmall(paper))
        return false;
    const int32_t newWidth = paper.xmax - paper.xmin, newHeight = paper.ymax - paper.ymin;
    if (newWidth == oldStage->xmax - oldStage->xmin && newHeight == oldStage->ymax - oldStage->ymin)
        return false;

    // SetPage in the loop replaces the current page, so the one on view is remembered and shown
    // again at the end.
    CDocumentPage* shown = m_page;
    double s = 1.0;
    for (CDocumentPage* scene = doc->GetFirstPage(); scene; scene = scene->GetNextPage()) {
        if (CSketchDoc::IsInTrash(scene))
            continue;
        SetPage(scene, 0, 0, -1);
        CPicPage* page = PageObj();
        if (!page)
            continue;
        // The view state is saved per scene and put back after the catch, so a scene that fails
        // with a CException restores it too.
        const int savedOnion = m_onionMode;
        const int savedStart = GetFrameMarkStart(), savedEnd = GetFrameMarkEnd();
        const bool savedRelative = m_markersFollow;
        try {
            RunAsUndoStep(scene, TransactionDescriptor(kScaleContentType), [&] {
                SetOnionMode(m_onionMode | kEditMultiple);
                m_markersFollow = false;
                SetFrameMarkers(0, page->GetNumFrames(), true);
                SelectAll(false, false, true, nullptr, includeLockedHidden);
                SRECT area = *oldStage;
                // The selection area is the old stage grown on every side by 2% of its shorter
                // side: 11000 by 8000 grows by 160. The negative inset is what enlarges it.
                const double grow = 0.02 * std::min(area.xmax - area.xmin, area.ymax - area.ymin);
                RectInset(-static_cast<SCOORD>(grow), &area);
                PATH path;
                PathMakeRect(&path, &area);
                SelectArea(&path, false, includeLockedHidden, true);
                SRECT sel;
                SelectionBounds(&sel, includeLockedHidden);
                if (RectIsEmpty(&sel))
                    sel = *oldStage;
                // m is the smaller gap between the selection and the old stage's xmax and ymax
                // edges, negative if the selection sticks out. With an old stage of 11000 by 8000
                // at the origin and a selection ending at 10000, 7600, m is 400; for a new stage
                // of 22000 by 16000 the ratios are 16000/8000 = 2 and 22000/10400 = 2.12, and s is
                // 2.
                const int32_t m = std::min(oldStage->xmax - sel.xmax, oldStage->ymax - sel.ymax);
                s = std::min(double(newHeight) / double(int64_t{sel.ymax} + m), double(newWidth) / double(int64_t{sel.xmax} + m));
                MATRIX transform;
                MatrixIdentity(&transform);
                // The matrix takes 16.16 fixed point, so a factor of 1.5 is stored as 98304. One
                // value for both axes keeps proportions.
                transform.a = transform.d = static_cast<SFIXED>(s * 65536.0);
                // The content's bounds, guide layers left out.
                SRECT content;
                RectSetEmpty(&content);
                for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
                    CPicLayer* layer = row->GetCPicLayerPtr();
                    if (!layer || layer->IsGuide() || layer->IsFolder())
                        continue;
                    if (!includeLockedHidden && (layer->IsLayerLocked() || layer->IsHidden()))
                        continue;
                    CPicBounds b;
                    layer->GetBounds(&b, true, true);
                    RectUnion(&content, &b.m_rect, &content);
                }
                if (RectIsEmpty(&content))
                    content = *oldStage;
                // For any other anchor tx and ty stay 0 and the content scales about the origin.
                if (anchor >= 0 && anchor <= 8) {
                    SPOINT pa, pb;
                    GetAnchorBounds(&paper, &content, &pa, &pb, anchor);
                    // Scaling moves the content's anchor to pb times s; the offset brings it onto
                    // the stage's anchor. With pa.x 11000, pb.x 5000 and s 2, tx is 1000.
                    transform.tx = static_cast<SCOORD>(pa.x - pb.x * s);
                    transform.ty = static_cast<SCOORD>(pa.y - pb.y * s);
                }
                SelectAll(true, false, false, nullptr, includeLockedHidden);
                if (HasSelection(0x3, includeLockedHidden))
                    TransformSelection(&transform, false, false, false, false, true, includeLockedHidden);
                SelectAll(false, false, false, nullptr, includeLockedHidden);
            });
        } catch (const CException&) {
            // That scene keeps its content; the others are still scaled.
        }
        m_markersFollow = savedRelative;
        SetFrameMarkStart(savedStart);
        SetFrameMarkEnd(savedEnd);
        // Only the kEditMultiple bit comes from the saved mode; the other bits stay as they are
        // now.
        SetOnionMode((m_onionMode & ~kEditMultiple) | (savedOnion & kEditMultiple));
    }
    if (shown)
        SetPage(shown, 0, 0, -1);
    (void)s;
    // True means the sizes differed and the scenes were gone through, even if some were skipped or
    // kept their content.
    return true;
}
