// Why the stage view has no destination for new content and how the user
// is told, whether the destination lies in a tween span, and whether 3D may
// be applied to an object.
#include "SketchView/SketchView.h"

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/standin/StageAlerts.h"
#include "StageView/InPlaceObj.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/CStringZ.h"

namespace {

constexpr int kDestEditPlain = 1;

// The search starts at the parent, so an object that is itself a layer is not its own answer. A
// null object, or one with no layer above it in the tree, gives null.
CPicLayer* LayerOf(CPicObj* object)
{
    for (CPicObj* a = object ? object->GetParent() : nullptr; a; a = a->GetParent())
        if (CPicLayer* layer = a->GetCPicLayerPtr())
            return layer;
    return nullptr;
}

// A mask layer above the layer on its page.
bool MaskAbove(CPicLayer* layer)
{
    // The walk goes on past the next row, so a mask layer several rows up counts as well. A null
    // layer gives false.
    for (CPicObj* row = layer ? layer->GetNext() : nullptr; row; row = row->GetNext())
        if (CPicLayer* above = row->GetCPicLayerPtr(); above && above->IsClipper())
            return true;
    return false;
}

} // namespace

// The first flag is ignored. With tweenSpansOnly the keyframe itself must hold a motion object;
// without it, a plain keyframe on a tween layer counts too. When motionTweens is false the answer
// is false for every keyframe.
bool CSketchView::DestBelongsSpanHelper(bool, bool motionTweens, bool tweenSpansOnly, bool setReason)
{
    // Kept before DestParent runs, so that a mere query (setReason false) leaves m_destReason as
    // it was.
    const int savedReason = m_destReason;
    bool answer = false;
    CPicObj* dest = DestParent(false, false);
    CPicFrame* key = dest && dest->IsPicFrame() ? dest->GetCPicFramePtr() : nullptr;
    if (key) {
        if (motionTweens && key->IsMotionObject())
            answer = true;
        else if (!tweenSpansOnly) {
            CPicLayer* layer = key->Layer();
            answer = motionTweens && layer && layer->IsTweenLayer();
        }
    }
    // With setReason and a negative answer, the reason stays as it stands after DestParent. The
    // value 4 is what WarnNoDest tests for its tween span messages.
    if (!setReason)
        m_destReason = savedReason;
    else if (answer)
        m_destReason = 4;
    return answer;
}

bool CSketchView::DestBelongsToMotionTweenSpan(bool setReason)
{
    return DestBelongsSpanHelper(false, true, true, setReason);
}

// The reasons are tested in order: 4, then 2, then no current layer. What is left is taken as a
// locked or hidden layer. While the movie plays `current` is null, so reason 4 gives the general
// text and the question is not reached.
void CSketchView::WarnNoDest()
{
    stagealerts::Alerts& alerts = stagealerts::GetAlerts();
    CPicPage* page = PageObj();
    CPicLayer* current = page && !m_playing ? page->GetCurrentLayer() : nullptr;
    CStringZ text;
    if (m_destReason == 4) {
        if (current && current->IsTweenLayer())
            text.ReplaceInString("$$$/IDS_VIEW_CANT_DRAW_IN_MOTION_LAYER=The current selection in layer '@0' is a "
                                 "tween span, which does not support drawing.",
                                 current->GetName());
        else
            text.LoadString("$$$/IDS_VIEW_CANT_DRAW_IN_LAYER=The selected layer type does not support drawing.");
        alerts.ShowCaution(text);
        return;
    }
    if (m_destReason == 2) {
        text.LoadString("$$$/IDS_VIEW_NOFRAME=There is no current frame to draw into.  Also check that the current "
                        "frame is not an interpolated frame.");
        alerts.ShowCaution(text);
        return;
    }
    if (!current) {
        text.LoadString("$$$/IDS_VIEW_NOACTIVELAYER=Please select a layer before using this tool.");
        alerts.ShowCaution(text);
        return;
    }
    text.ReplaceInString("$$$/IDS_VIEW_NODEST_WARN=The current layer ^Q@0^Q is either locked or hidden.  Would you "
                         "like to unlock and show this layer?",
                         current->GetName());
    if (!alerts.AskYesNo(text) || !m_page)
        return;
    // Both changes share one step, so a single undo hides and locks the layer again as it was.
    RunAsUndoStep(m_page, TransactionDescriptor(kDestEditPlain), [current] {
        current->SetHidden(false, true);
        current->SetLocked(false, true);
    });
}

bool CSketchView::CanApply3D(CPicObj* object)
{
    if (!object || !object->GetThreeDInstance())
        return false;
    // The tween test applies to an object directly on a keyframe; for any other parent the frame
    // is null and the test is passed over.
    auto* frame = object->GetParent() ? object->GetParent()->GetCPicFramePtr() : nullptr;
    if (frame && frame->GetSpanType() == CPicFrame::kClassicTween)
        return false;
    if (MaskAbove(LayerOf(object)))
        return false;
    // While symbols are edited in place, a mask over the object of any open level refuses 3D too,
    // not just one over the object's own layer.
    for (CInPlaceObj* level : m_inPlaceStack)
        if (level && MaskAbove(LayerOf(level->GetObject())))
            return false;
    return true;
}

void CSketchView::InvalidateAllDocViewRects(const SRECT* rect, bool rootCoordinates, bool updateNow)
{
    InvalidateDocRect(rect, rootCoordinates, updateNow);
}

void CSketchView::UpdateStageSize(CSketchDoc* doc, int width, int height, bool documentFlag, int anchorMode, int dx,
                                  int dy)
{
    if (!doc)
        return;
    // Set before SetPaperBounds below, so that the flag is in force when the new size is stored.
    doc->SetNotifyViewsOfStageSize(documentFlag);
    SRECT paper;
    doc->GetPaperBounds(&paper);
    // The top left corner stays and the size moves the other two edges: xmin 100 with width 500
    // gives xmax 600.
    paper.xmax = paper.xmin + width;
    paper.ymax = paper.ymin + height;
    constexpr int kAnchorMovesContent = 2;
    if (anchorMode == kAnchorMovesContent && (dx != 0 || dy != 0)) {
        ks::BusyCursorForcer busy(CString(u"UpdateStageSize"));
        // The content moves against the offset: dx 200 and dy 0 shift it by -200 horizontally.
        // Symbol pages are skipped, since their instances already move with the page they stand
        // on.
        MATRIX shift{fixed1, 0, 0, fixed1, -dx, -dy};
        for (CDocumentPage* page = doc->GetFirstPage(); page; page = page->GetNextPage())
            if (!page->IsSymbol())
                if (CPicPage* content = page->GetContent())
                    content->Transform(&shift);
        const SPOINT centre{paper.xmin + width / 2, paper.ymin + height / 2};
        Zoom(GetScale(), &centre);
        MergeSelection(false, false);
    }
    doc->SetPaperBounds(paper);
}
