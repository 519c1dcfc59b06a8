// Scaling the content of every scene with the stage when the document's
// stage size changes: each scene is shown, its content selected through
// the old stage and transformed by one factor, anchored to a point of the
// new stage.
#include "SketchView/SketchView.h"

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
#include "ObjectStore/StagePlayer.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"

namespace {

constexpr EDIT_TYPE kScaleContentType = 184;
constexpr EDIT_TYPE kLayerNameType = 137;

bool TooSmall(const SRECT& r)
{
    // Sides of 20 units or less count as too small: a width of 20 fails, 21 passes.
    // ScaleContentWithStage puts both stages through this before it compares their sizes or
    // computes a factor.
    return RectIsEmpty(&r) || r.xmax - r.xmin <= 20 || r.ymax - r.ymin <= 20;
}

} // namespace

void CSketchView::GetAnchorBounds(SRECT* a, SRECT* b, SPOINT* pa, SPOINT* pb, int anchor)
{
    if (anchor < 0 || anchor > 8 || !a || !b || !pa || !pb)
        return;
    // The nine anchors run row by row over a three by three grid. Anchor 5 gives column 2 and row
    // 1: the right edge at half height.
    const int column = anchor % 3, row = anchor / 3;
    auto point = [&](const SRECT& r) {
        // The sum is taken in 64 bits because two large coordinates could overflow a 32-bit one
        // before the halving.
        const SCOORD x = column == 0 ? r.xmin : column == 1 ? static_cast<SCOORD>((int64_t{r.xmin} + r.xmax) / 2) : r.xmax;
        const SCOORD y = row == 0 ? r.ymin : row == 1 ? static_cast<SCOORD>((int64_t{r.ymin} + r.ymax) / 2) : r.ymax;
        return SPOINT{x, y};
    };
    *pa = point(*a);
    *pb = point(*b);
}

namespace {

// An object scaling would change in look or behaviour: turned in 3D
// outside a 3D motion tween, not locked, on an owner layer that the walk
// may change.
bool ScaleCandidate(CPicObj* object, bool includeLockedHidden)
{
    if (object->IsLocked() || object->IsMatrix3DIdentity() || object->BelongsTo3DMotionObject())
        return false;
    CPicLayer* layer = object->OwnerLayer();
    return layer && (includeLockedHidden || (!layer->IsLayerLocked() && !layer->IsHidden()));
}

} // namespace

bool CSketchView::PreScaleContentWithStage(bool includeLockedHidden)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return true;
    CDocumentPage* shown = m_page;
    const int options = includeLockedHidden ? CViewParentIter::kReverse | CViewParentIter::kAllFrames
                                            : CViewParentIter::kReverse;
    bool asked = false;
    // Objects whose conversion failed are not offered again, so that the
    // scan ends.
    std::vector<CPicObj*> refused;
    for (bool again = true; again;) {
        again = false;
        // Each pass converts at most one object. A conversion rearranges the content being walked,
        // so again ends the scene loop and the search starts over from the first scene, until a
        // full pass finds no candidate.
        for (CDocumentPage* scene = doc->GetFirstPage(); scene && !again; scene = scene->GetNextPage()) {
            if (CSketchDoc::IsInTrash(scene))
                continue;
            scene->AddRef();
            SetPage(scene, 0, 0, -1);
            CPicObj* candidate = nullptr;
            CViewParentIter iter(this, options);
            while (!candidate) {
                CPicShape* frame = iter.NextFrame();
                if (!frame)
                    break;
                for (CPicObj* child = frame->GetFirstChild(); child && !candidate; child = child->GetNext())
                    if (ScaleCandidate(child, includeLockedHidden) &&
                        std::find(refused.begin(), refused.end(), child) == refused.end())
                        candidate = child;
            }
            if (candidate && !asked) {
                asked = true;
                const int answer = SketchUtilities::DisplayMessageBox(
                    "$$$/IDS_CONVERT_BEFORE_SCALE_CONTENT_WITH_STAGE=This document contains one or more objects "
                    "whose appearance or behavior might change if scaled.^n^nWould you like to convert these "
                    "objects to symbols to preserve their appearance and behavior?",
                    alertstyle::kYesNo, false);
                // The question is put once, at the first candidate. An answer other than Yes ends
                // the scan with nothing converted, shows the starting page again and returns true,
                // like the other ways out.
                if (answer != alertstyle::kAnswerYes) {
                    scene->Release();
                    if (shown)
                        SetPage(shown, 0, 0, -1);
                    return true;
                }
                if (TimelineEditsMultipleFrames())
                    SetTimelineEditsMultipleFrames(false);
                ShowFrame(0, true, false);
            }
            if (candidate) {
                CPicLayer* layer = candidate->OwnerLayer();
                const bool locked = layer->IsLayerLocked(), hidden = layer->IsHidden();
                // A locked or hidden layer gets this far only with includeLockedHidden. It is
                // opened for the conversion, and its noted state is put back below whether or not
                // the conversion works.
                if (locked)
                    layer->SetLocked(false, true);
                if (hidden)
                    layer->SetHidden(false, true);
                CPicObj* parent = candidate->GetParent();
                // The object may lie on a later key frame than the one on view, so its own frame
                // is shown before it is selected.
                if (CPicFrame* key = parent ? parent->GetCPicFramePtr() : nullptr)
                    ShowFrame(key->FrameNum(), true, false);
                // DoConvertToSymbol is not told which object to take and works on the selection.
                // So the selection is emptied, the candidate alone is selected and the timeline is
                // brought into line before the call.
                SelectAll(false, false, true, nullptr, true);
                candidate->Select(true, false);
                SyncTimelineSelectionWithStage();
                const CString layerName = layer->GetName();
                CString name;
                CDocumentPage* symbol = DoConvertToSymbol(2, name, 0, kNoParentID, false, nullptr);
                if (!symbol) {
                    refused.push_back(candidate);
                } else if (CPicPage* page = layer->Page(); page && !layerName.IsEmpty()) {
                    // The layer's name goes with its content into the symbol.
                    CStringZ renamed;
                    renamed.ReplaceInString("$$$/IDS_LAYER_LABEL_S55=Layer @0", page->GetNextLayerID());
                    layer->SetName(CString(renamed.Str()), true);
                    CPicPage* inside = symbol->GetContent();
                    CPicObj* top = inside ? inside->GetLastChild() : nullptr;
                    if (CPicLayer* topLayer = top ? top->GetCPicLayerPtr() : nullptr) {
                        TransactionDescriptor named(kLayerNameType);
                        named.SetArguments(1, layerName);
                        // The inner rename is an undo step on the symbol, apart from the outer
                        // layer's. SaveUndo must run before SetName so that the old name is what
                        // gets recorded.
                        RunAsUndoStep(symbol, named, [&] {
                            topLayer->SaveUndo();
                            topLayer->SetName(layerName, false);
                        });
                    }
                }
                if (locked)
                    layer->SetLocked(true, true);
                if (hidden)
                    layer->SetHidden(true, true);
                again = true;
            }
            scene->Release();
        }
    }
    if (shown)
        SetPage(shown, 0, 0, -1);
    if (asked)
        ShowFrame(0, true, false);
    return true;
}

bool CSketchView::ScaleContentWithStage(SRECT* oldStage, bool includeLockedHidden, int anchor)
{
    CSketchDoc* doc = GetDocument();
    // The document must already have its new size: oldStage is the stage before the change, and
    // the new one is read from GetPaperBounds. False means nothing was scaled, because a stage was
    // too small or missing or the size is unchanged.
    if (!oldStage || TooSmall(*oldStage) || !doc)
        return false;
    SRECT paper{0, 0, 0, 0};
    doc->GetPaperBounds(&paper);
    if (TooSmall(paper))
        return false;
    const int32_t newWidth = paper.xmax - paper.xmin, newHeight = paper.ymax - paper.ymin;
    if (newWidth == oldStage->xmax - oldStage->xmin && newHeight == oldStage->ymax - oldStage->ymin)
        return false;

    CDocumentPage* shown = m_page;
    const int options = includeLockedHidden ? CViewParentIter::kReverse | CViewParentIter::kAllFrames
                                            : CViewParentIter::kReverse;
    // Whether any scene holds 3D content.
    bool has3D = false;
    for (CDocumentPage* scene = doc->GetFirstPage(); scene && !has3D; scene = scene->GetNextPage()) {
        if (CSketchDoc::IsInTrash(scene))
            continue;
        SetPage(scene, 0, 0, -1);
        CViewParentIter iter(this, options);
        while (CPicShape* frame = iter.NextFrame())
            if (frame->Has3DInside(false, true)) {
                has3D = true;
                break;
            }
    }
    // Lives outside the loop because the vanishing point needs it afterwards. It holds the factor
    // of the last scene that got as far as computing one, or 1.0 if none did.
    double s = 1.0;
    for (CDocumentPage* scene = doc->GetFirstPage(); scene; scene = scene->GetNextPage()) {
        if (CSketchDoc::IsInTrash(scene))
            continue;
        SetPage(scene, 0, 0, -1);
        CPicPage* page = PageObj();
        if (!page)
            continue;
        // View state that the step below changes. It is read before the step and put back after
        // the try block, so the view is also restored for a scene that throws a CException.
        const bool timelineMultiple = TimelineEditsMultipleFrames();
        const int savedOnion = m_onionMode;
        const int savedStart = GetFrameMarkStart(), savedEnd = GetFrameMarkEnd();
        const bool savedRelative = m_markersFollow;
        try {
            RunAsUndoStep(scene, TransactionDescriptor(kScaleContentType), [&] {
                SetOnionMode(m_onionMode | kEditMultiple);
                m_markersFollow = false;
                // The markers span the whole timeline so that, with multiple-frame editing on,
                // selection and transform reach beyond the shown frame.
                SetFrameMarkers(0, page->GetNumFrames(), true);
                SelectAll(false, false, true, nullptr, includeLockedHidden);
                SRECT area = *oldStage;
                const double grow = 0.02 * std::min(area.xmax - area.xmin, area.ymax - area.ymin);
                // The selection path is the old stage grown on each side by 2 percent of its
                // shorter side. For a stage of 11000 by 8000 that is 160, giving -160 to 11160 and
                // -160 to 8160.
                RectInset(-static_cast<SCOORD>(grow), &area);
                PATH path;
                PathMakeRect(&path, &area);
                SelectArea(&path, false, includeLockedHidden, true);
                SRECT sel;
                SelectionBounds(&sel, includeLockedHidden);
                if (RectIsEmpty(&sel))
                    sel = *oldStage;
                // The smaller gap to the old stage's right and bottom edges is kept as a margin.
                // With an 11000 by 8000 stage at the origin and a selection ending at 10000, 7600,
                // m is 400. For a new 22000 by 12000 stage the ratios are 12000 / 8000 = 1.5 and
                // 22000 / 10400 = 2.12; the smaller is taken so that both directions fit.
                const int32_t m = std::min(oldStage->xmax - sel.xmax, oldStage->ymax - sel.ymax);
                s = std::min(double(newHeight) / double(int64_t{sel.ymax} + m), double(newWidth) / double(int64_t{sel.xmax} + m));
                MATRIX transform;
                MatrixIdentity(&transform);
                // Matrix factors are 16.16 fixed point, so 1.5 becomes 98304. Equal a and d keep
                // the proportions.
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
                // With an anchor outside 0 to 8, tx and ty keep the identity's 0 and the content
                // scales about the origin.
                if (anchor >= 0 && anchor <= 8) {
                    SPOINT pa, pb;
                    GetAnchorBounds(&paper, &content, &pa, &pb, anchor);
                    // Chosen so that the content's anchor point lands on that of the new stage.
                    // With a factor of 1.5, a content centre at 5000 and a stage centre at 11000,
                    // tx is 11000 - 7500 = 3500, and 5000 * 1.5 + 3500 is 11000 again.
                    transform.tx = static_cast<SCOORD>(pa.x - pb.x * s);
                    transform.ty = static_cast<SCOORD>(pa.y - pb.y * s);
                }
                // The earlier selection served just to measure. Now the whole scene is selected,
                // so that objects off the old stage scale with the rest.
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
        SetTimelineEditsMultipleFrames(timelineMultiple);
        // Just the multiple-frame bit comes from the saved mode; the other onion bits keep their
        // current value.
        SetOnionMode((m_onionMode & ~kEditMultiple) | (savedOnion & kEditMultiple));
    }
    if (shown)
        SetPage(shown, 0, 0, -1);
    if (has3D) {
        // The perspective follows the content: the vanishing point scales
        // with the last scene's factor.
        const SPOINT vanish = doc->GetVanishingPoint();
        // Scaled about the origin: with a factor of 1.5 a vanishing point at 5500, 4000 moves to
        // 8250, 6000. The document and a live stage player are both given the new point.
        const SPOINT scaled{static_cast<SCOORD>(vanish.x * s), static_cast<SCOORD>(vanish.y * s)};
        doc->SetVanishingPoint(scaled);
        ForceRecalcOnAllMotionObjects(true, false);
        m_refresh = true;
        if (IStagePlayer* player = GetStagePlayer(false))
            player->SetStageVanishPoint(scaled);
    }
    return true;
}
