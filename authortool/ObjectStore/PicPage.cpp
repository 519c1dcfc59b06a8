/*
 * Walks the layer rows of a timeline to count frames, find layers and labels, hit test, snap, draw
 * and export. Rows are linked from bottom to top, so drawing runs forward from the first child,
 * while hit testing runs back from the last and lets the topmost row answer first. Two cached
 * frame counts use -1 for "not known": invalidation and changes of children drop them, and
 * GetNumFrames or CalcUpdateSelf counts again. Guide rows stay out of the drawing, and mask rows
 * take effect through the rows they clip.
 */
#include "ObjectStore/PicPage.h"

#include <algorithm>

#include "Geometry/ChangeClock.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/DocumentModel.h"

IMPLEMENT_SERIAL(CPicPage, CPicObj, 1)

CPicPage* CPicPage::s_currentlySerializingPicPage = nullptr;

CPicPage::CPicPage() : CPicObj(true)
{
}

CPicPage::~CPicPage()
{
    CleanUpInStagePlayerForDestructor();
    // The layers go while this is still a page, so that they still find the
    // document whose live stage must forget them.
    CDocumentModel* const previous = sDeleteContext;
    // A context set by an outer deletion stays in force; otherwise this page's document serves
    // until the layers are gone, and the previous value is put back below.
    if (!sDeleteContext)
        sDeleteContext = OwnerModel();
    // The last child is asked for afresh each time, so the loop relies on a deleted layer
    // unlinking itself from the page.
    while (CPicObj* layer = GetLastChild())
        delete layer;
    sDeleteContext = previous;
    // An owner that already holds another page keeps it.
    if (m_owner && m_owner->GetContent() == this)
        m_owner->SetContent(nullptr);
    // A page destroyed during its own read collects nothing more.
    if (s_currentlySerializingPicPage == this)
        s_currentlySerializingPicPage = nullptr;
}

void CPicPage::AddUIDForConnectionAcceptor(ConnectionAcceptor* acceptor, unsigned char flags)
{
    if (!acceptor)
        return;
    if (!m_uidMap)
        m_uidMap = std::make_unique<UIDMap>();
    // The key is the identifier at the time of the call; a later change of the acceptor's
    // identifier does not move the entry.
    m_uidMap->emplace(acceptor->GetUID(), UIDInfo{acceptor, flags});
}

void CPicPage::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicPage(this);
}

void CPicPage::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicPage(this);
}

namespace {

CPicLayer* LayerOf(CPicObj* object)
{
    return object ? object->GetCPicLayerPtr() : nullptr;
}

} // namespace

void CPicPage::Invalidate(int kind)
{
    // Counted again when next asked. The change clock is told by
    // CPicObj::Invalidate (a change of places); a change of a layer's frames
    // tells it itself.
    m_numFrames = -1;
    m_numFramesNoGuides = -1;
    CPicObj::Invalidate(kind);
}

void CPicPage::InvalNumFrames()
{
    // This path does not go through CPicObj::Invalidate, so the clock has to be told here.
    changeclock::Tick();
    m_numFrames = -1;
    m_numFramesNoGuides = -1;
}

void CPicPage::CountFrames()
{
    // Starting from 1 gives a page without layers one frame. With a normal layer of 10 frames and
    // a guide of 25, the counts become 25 and 10.
    m_numFrames = 1;
    m_numFramesNoGuides = 1;
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = LayerOf(row);
        if (!layer)
            continue;
        const int count = layer->GetNumFrames();
        m_numFrames = std::max(m_numFrames, count);
        if (layer->GetLayerType() != CPicLayer::guideType)
            m_numFramesNoGuides = std::max(m_numFramesNoGuides, count);
    }
}

void CPicPage::DirtyAllEffectBitmaps()
{
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = LayerOf(row);
        if (!layer || layer->GetLayerType() == CPicLayer::guideType)
            continue;
        // Goes exactly two levels down, keyframes and then their direct children; objects nested
        // deeper are not visited here.
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext())
            for (CPicObj* object = key->GetFirstChild(); object; object = object->GetNext())
                if (GraphicEffectInstance* effects = object->GetGraphicEffect())
                    effects->SetEffectBitmapDirty(true);
    }
}

int CPicPage::GetNumFrames(bool allLayers)
{
    if (m_numFrames < 0 || m_numFramesNoGuides < 0)
        CountFrames();
    return allLayers ? m_numFrames : m_numFramesNoGuides;
}

void CPicPage::SetCurrentFrame(int frame)
{
    // The count is at least 1, so the result lies in 0 to count - 1: with 10 frames, 12 becomes 9
    // and -3 becomes 0.
    const int count = GetNumFrames(true);
    if (frame >= count)
        frame = count - 1;
    if (frame < 0)
        frame = 0;
    m_currentFrame = frame;
}

CPicLayer* CPicPage::GetCurrentLayer() const
{
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev())
        if (CPicLayer* layer = LayerOf(row); layer && layer->IsCurrent())
            return layer;
    return nullptr;
}

CPicLayer* CPicPage::GetLayerFromIndex(int index) const
{
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = LayerOf(row);
        if (!layer || layer->IsScreenLayer())
            continue;
        // The index counts down over the layers that qualify. For rows A, a screen layer and B
        // from the top, index 1 drops to 0 at A, skips the screen layer and answers B. A negative
        // index matches nothing and gives null.
        if (index-- == 0)
            return layer;
    }
    return nullptr;
}

int CPicPage::GetNumLayers() const
{
    int count = 0;
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev())
        if (CPicLayer* layer = LayerOf(row); layer && !layer->IsScreenLayer())
            ++count;
    return count;
}

int CPicPage::FrameFromLabel(const char16_t* label, CPicFrame** keyframe)
{
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = LayerOf(row);
        if (!layer)
            continue;
        // Keyframes store durations, not positions, so the start is summed up: after durations 5
        // and 10 the third keyframe starts at 16. The playhead counts from 0, so a caller takes
        // one off before passing the answer to SetCurrentFrame.
        int frameNumber = 1;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext()) {
            CPicFrame* frame = child->GetCPicFramePtr();
            if (!frame)
                continue;
            if (frame->HasLabel() && frame->GetLabelType() == CPicFrame::kLabelName &&
                frame->GetLabel().CompareNoCase(label) == 0) {
                if (keyframe)
                    *keyframe = frame;
                return frameNumber;
            }
            frameNumber += frame->GetDuration();
        }
    }
    if (keyframe)
        *keyframe = nullptr;
    return -1;
}

bool CPicPage::IsEmptyFrame(int frame)
{
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = LayerOf(row);
        // Hidden layers are left out whatever the publish setting says, unlike in Draw and
        // HitTest. Mask layers do count as content.
        if (!layer || layer->IsGuide() || layer->IsHidden())
            continue;
        CPicFrame* key = layer->FindFrame(frame);
        if (key && (key->HasShapeEdges() || key->GetFirstChild()))
            return false;
    }
    return true;
}

void CPicPage::CalcUpdateSelf()
{
    // The base class update and the recount are skipped when no child changed and both counts are
    // known; the self-changed bit is cleared either way.
    if ((m_stateBits & kChildrenChanged) || m_numFrames < 0 || m_numFramesNoGuides < 0) {
        CPicObj::CalcUpdateSelf();
        CountFrames();
    }
    m_stateBits &= static_cast<uint8_t>(~kSelfChanged);
}

void CPicPage::ChildAdded(CPicObj* child)
{
    InvalidateFlag(3);
    // The new layer may be longer than the others, and a removed one may have been the longest, so
    // both notifications drop the counts.
    InvalNumFrames();
    CPicObj::ChildAdded(child);
}

void CPicPage::ChildRemoved(CPicObj* child)
{
    InvalidateFlag(3);
    InvalNumFrames();
    CPicObj::ChildRemoved(child);
}

bool CPicPage::GetObjectsInTree(CObArray* objects)
{
    for (CPicObj* row = GetFirstChild(); row; row = row->GetNext())
        row->GetObjectsInTree(objects);
    return true;
}

bool CPicPage::ExportsHiddenLayers() const
{
    CDocumentModel* doc = OwnerModel();
    return !doc || doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1) != 0;
}

bool CPicPage::HitTest(CPicHitTest* probe)
{
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = LayerOf(row);
        if (!layer || layer->IsGuide() || (layer->IsHidden() && !ExportsHiddenLayers()))
            continue;
        // In this mode mask layers are tested as ordinary rows, and a hit on a masked layer counts
        // even outside its mask.
        if (probe->layersWithoutMasking) {
            if (layer->HitTest(probe))
                return true;
            continue;
        }
        if (layer->IsClipper())
            continue;
        if (!layer->HitTest(probe))
            continue;
        CPicLayer* mask = layer->ClippedBy();
        if (!mask)
            return true;
        // The bounds are limited to the probed frame. A mask that is empty there hides nothing
        // from the test, so the hit stands; otherwise the point must hit the mask too, or the
        // search goes on with the row below.
        CPicBounds maskBounds;
        maskBounds.m_windowFirst = maskBounds.m_windowLast = probe->frame;
        mask->GetBounds(&maskBounds, true, true);
        if (RectIsEmpty(&maskBounds.m_rect) || mask->HitTest(probe))
            return true;
    }
    return false;
}

void CPicPage::Snap(SnapRecord* record)
{
    for (CPicObj* row = GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = LayerOf(row);
        if (layer && !layer->IsGuide() && !layer->IsClipper())
            layer->Snap(record);
    }
}

void CPicPage::Draw(CDraw* draw)
{
    for (CPicObj* row = GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = LayerOf(row);
        if (!layer || layer->IsGuide() || layer->IsClipper())
            continue;
        if (layer->IsHidden() && !ExportsHiddenLayers())
            continue;
        CPicLayer* mask = layer->ClippedBy();
        if (!mask) {
            layer->Draw(draw);
        } else if (draw->GetFlags() & CDraw::kCanClip) {
            // What is drawn between DefineClip and BeginClip forms the clip, and what follows up
            // to EndClip is cut by it. The clip is built anew for each masked layer. The inner
            // block ends the life of `flat` before the masked layer is drawn, so that layer is not
            // affected by it.
            draw->DefineClip();
            {
                // The stage projects nothing inside a mask: what is placed
                // in 3D there lies by the flat part of its 3D matrix.
                const OnAPlaneSeenInPerspective flat;
                mask->Draw(draw);
            }
            draw->BeginClip();
            layer->Draw(draw);
            draw->EndClip();
        } else {
            // Without clipping each masked layer draws its mask again over
            // itself.
            layer->Draw(draw);
            mask->Draw(draw);
        }
    }
}

void CPicPage::DrawMovie(IMovieBuilder* builder)
{
    // Neighbouring layers under one mask share a single clip. With A and B masked by M and C above
    // them unmasked, the calls are DefineClip, M, BeginClip, A, B, EndClip, C.
    CPicLayer* openClip = nullptr;
    for (CPicObj* row = GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = LayerOf(row);
        if (!layer || layer->IsGuide() || layer->IsClipper())
            continue;
        if (layer->IsHidden() && !ExportsHiddenLayers())
            continue;
        CPicLayer* mask = layer->ClippedBy();
        if (mask != openClip) {
            if (openClip)
                builder->EndClip();
            openClip = nullptr;
            // When the mask is hidden and hidden layers are not exported, no clip is opened and
            // the layer is exported unclipped.
            if (mask && (!mask->IsHidden() || ExportsHiddenLayers())) {
                builder->DefineClip();
                mask->DrawMovie(builder);
                builder->BeginClip();
                openClip = mask;
            }
        }
        layer->DrawMovie(builder);
        // The body of a clip exported as a bitmap is its first drawn layer.
        CPicObj* owner = builder->GetExportAsBitmapOwnerClip();
        if (owner && owner->GetGraphicEffect() && owner->GetGraphicEffect()->ExportsAsBitmap())
            break;
    }
    // A clip is still open here when the topmost exported row was masked or the loop was left
    // early; the builder's calls must stay paired.
    if (openClip)
        builder->EndClip();
}

CMaskedLayerIter::CMaskedLayerIter(CPicPage* page, CPicLayer* mask)
    : m_row(page ? page->GetLastChild() : nullptr), m_mask(mask)
{
}

CPicLayer* CMaskedLayerIter::Next()
{
    while (m_row) {
        CPicLayer* layer = LayerOf(m_row);
        // The iterator steps on before it answers, so the caller may move or delete the layer it
        // received, but not the row waiting in m_row. A null mask yields the layers that have no
        // mask.
        m_row = m_row->GetPrev();
        if (layer && layer->ClippedBy() == m_mask)
            return layer;
    }
    return nullptr;
}

CGuidedLayerIter::CGuidedLayerIter(CPicPage* page, CPicLayer* guide)
    : m_row(page ? page->GetLastChild() : nullptr), m_guide(guide)
{
}

CPicLayer* CGuidedLayerIter::Next()
{
    while (m_row) {
        CPicLayer* layer = LayerOf(m_row);
        // Steps on first, as the mask iterator does; a null guide yields the layers without one.
        m_row = m_row->GetPrev();
        if (layer && layer->GetGuide() == m_guide)
            return layer;
    }
    return nullptr;
}
