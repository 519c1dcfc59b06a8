// Tween spans: the next change of a span, snapping a classic tween to its
// motion guide, and the operations that turn shown frames into content.
#include "ObjectStore/PicFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/ThreeDInstance.h"

namespace {

// The largest distance the search for a guide edge accepts (shape units).
constexpr SCOORD kGuideSearchDistance = 0x10000000;
constexpr SCOORD kGuideAcceptDistance = 0x0FFFFFFF;

// The nearest point (twips) of the shape's edges to `from` (twips, in the
// shape's space), searched within kGuideSearchDistance.
bool NearestOnShape(SHAPE* shape, const SPOINT& from, SPOINT& found)
{
    if (!shape || shape->nEdges == 0)
        return false;
    SPOINT probe = from;
    PointShift(&probe, 8);
    return ShapeNearestEdge(shape, &probe, kGuideSearchDistance, nullptr, &found) != nullptr;
}

// The page at the root of the object's tree, or null.
CPicPage* RootPage(CPicObj* object)
{
    CPicObj* root = object;
    while (root && root->GetParent())
        root = root->GetParent();
    return root ? root->GetCPicPagePtr() : nullptr;
}

// Gives `copy`, a copy of a classic tween's first object, the look of the
// in-between `record`: its colour effect, its placement (a copy placed in 3D
// keeps its 3D placement with the in-between's matrix after it in the
// parent's space, as the stage shows it) and its filters.
void PlaceCopyInBetween(CPicObj* copy, const CBetweenInfo& record)
{
    GraphicEffectInstance* effects = copy->GetGraphicEffect();
    if (effects && effects->Supports(GraphicEffectInstance::kSupportsColorEffect))
        effects->SetColorTransform(&record.m_colorTransform, true, false);
    ThreeDInstance* threeD = copy->GetThreeDInstance();
    if (threeD && threeD->HasMatrix3DImpl()) {
        Matrix3D placed = threeD->GetMatrix3DImpl();
        CPicFrame::ThenInBetween(placed, record.m_matrix);
        copy->Invalidate(CPicObj::kInvalidateSelf);
        threeD->SetMatrix3DImpl(placed, false);
        copy->SetMatrix3D(placed, false);
        if (threeD->HasCenter3D()) {
            const SPOINT3D centre = threeD->GetStoredCenter3D();
            const MATRIX& m = record.m_matrix;
            const double x = centre.x, y = centre.y;
            SPOINT3D moved = centre;
            moved.x = static_cast<SCOORD>(std::lround((m.a * x + m.c * y) / 65536.0 + m.tx));
            moved.y = static_cast<SCOORD>(std::lround((m.b * x + m.d * y) / 65536.0 + m.ty));
            threeD->SetCenter3D(moved, false);
        }
    } else {
        MATRIX between = record.m_matrix;
        copy->Transform(&between, false, false, false);
    }
    if (effects && effects->Supports(GraphicEffectInstance::kSupportsFilters))
        effects->SetGraphicEffectList(record.GetFilters(), -1, -1, true, false);
}

// Gives `copy`, a copy of the target of the motion tween span `span`, the
// look the span shows at the in-between `record`.
void PlaceCopyInMotion(CPicFrame* span, CPicObj* target, CPicObj* copy, CBetweenInfo& record)
{
    // The placement the target is lent while the span draws it there: in
    // 3D its own flat matrix followed by the record's, the record's 3D
    // matrix, and its centres carried along; else its own matrix followed
    // by the record's.
    MATRIX flat;
    Matrix3D placed3D;
    SPOINT3D centre3D{};
    SPOINT centre{};
    bool in3D = false;
    {
        const CPicFrame::KeyPlacedInBetween inside(span, target, &record);
        if (ThreeDInstance* threeD = inside.placed ? target->GetThreeDInstance() : nullptr) {
            flat = threeD->Get2DMatrix();
            placed3D = threeD->GetMatrix3DImpl();
            centre3D = threeD->GetStoredCenter3D();
            centre = target->GetStoredCenter();
            in3D = true;
        }
    }
    ThreeDInstance* threeD = copy->GetThreeDInstance();
    if (in3D && threeD) {
        copy->Invalidate(CPicObj::kInvalidateSelf);
        copy->SetMatrix(&flat);
        threeD->SetMatrix3DImpl(placed3D, false);
        copy->SetMatrix3D(placed3D, false);
        threeD->SetCenter3D(centre3D, false);
        if (copy->HasCenter())
            copy->SetCenter(&centre);
    } else {
        MATRIX own;
        target->GetMatrix(&own);
        MatrixConcat(&own, &record.m_matrix, &flat);
        copy->SetMatrix(&flat);
    }
    // The span's filters, and its colour effect where it stands in for the
    // target's own, as it draws them.
    GraphicEffectInstance* effects = copy->GetGraphicEffect();
    if (effects && effects->Supports(GraphicEffectInstance::kSupportsFilters))
        effects->SetGraphicEffectList(record.GetFilters(), -1, -1, true, false);
    if (effects && effects->Supports(GraphicEffectInstance::kSupportsColorEffect) &&
        (record.m_colorTransform.flags != 0 || span->HasColorChanges()))
        effects->SetColorTransform(&record.m_colorTransform, true, false);
}

} // namespace

int CPicFrame::NextChange(int frame)
{
    const int first = FrameNum();
    const int last = first + m_duration - 1;
    if (frame < first)
        return first;
    if (frame > last)
        return kLastFrame;
    if (GetSpanType() != kStatic)
        return frame + 1;
    const int change = CPicObj::NextChange(frame - first);
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + change, last + 1));
}

void CPicFrame::Resolve()
{
    SyncGraphicSymbols();
    CPicLayer* layer = Layer();
    CPicLayer* guide = layer ? layer->GetGuide() : nullptr;
    if (GetSpanType() == kClassicTween && (m_keyMode & kSnapToGuide) && guide) {
        CPicObj* key = GetKeyObject();
        CPicFrame* path = key ? guide->FindFrame(FrameNum()) : nullptr;
        if (path) {
            SPOINT c;
            key->GetCenter(&c);
            SCOORD limit = kGuideAcceptDistance;
            SPOINT best{0, 0};
            bool found = false;
            SPOINT near;
            if (NearestOnShape(&path->shape, c, near) && PointDistance(&c, &near) <= limit) {
                best = near;
                limit = PointDistance(&c, &near);
                found = true;
            }
            // Drawing objects on the guide keyframe are searched with their
            // own edges, placed by their matrices.
            for (CPicObj* child = path->GetFirstChild(); child; child = child->GetNext()) {
                CPicShape* piece = child->GetCPicShapePtr();
                MATRIX inverse;
                if (!piece || piece->shape.nEdges == 0 || !MatrixInvert(&piece->matrix, &inverse))
                    continue;
                SPOINT local;
                MatrixTransformPoint(&inverse, &c, &local);
                if (!NearestOnShape(&piece->shape, local, near))
                    continue;
                SPOINT placed;
                MatrixTransformPoint(&piece->matrix, &near, &placed);
                const SCOORD d = PointDistance(&c, &placed);
                if (d < limit || (!found && d <= limit)) {
                    limit = d;
                    best = placed;
                    found = true;
                }
            }
            if (found) {
                const SCOORD dx = best.x - c.x;
                const SCOORD dy = best.y - c.y;
                if (dx != 0 || dy != 0) {
                    MATRIX move;
                    MatrixIdentity(&move);
                    MatrixTranslate(&move, dx, dy);
                    key->Transform(&move, false, false, false);
                }
            }
        }
    }
    CPicObj::Resolve();
}

void CPicFrame::ExtractFrame(int frameNumber, CPicShape* destination, ksadocmodel::IBreakApartManager*)
{
    if (!destination)
        return;
    switch (GetSpanType()) {
    case kStatic:
    case kShapeTween:
        // A shape tween shows its keyframe until morph shapes are built.
        AddFrameCopyToShape(this, destination);
        break;
    case kClassicTween:
    case kMotionSpan: {
        // A motion tween span shows its target where the motion has it.
        CPicObj* first = GetSpanType() == kMotionSpan ? GetMotionTargetObject() : GetFirstChild();
        if (!first)
            break;
        CPicObj* copied = nullptr;
        CPicPage* page = RootPage(destination);
        if (!page)
            page = RootPage(this);
        CPicPage* const previous = CPicPage::s_currentlySerializingPicPage;
        const bool changed = page && previous != page;
        if (changed)
            CPicPage::s_currentlySerializingPicPage = page;
        try {
            if (CPicObj* copy = CopyPicObjDeep(first)) {
                destination->AddChild(copy, kLast);
                copied = copy;
            }
            if (page)
                page->ResolvePicObjXns(true);
            // A classic tween's copy takes the in-between's look at the
            // frame, as the stage draws it.
            CBetweenInfo* record = nullptr;
            const int local = frameNumber - FrameNum();
            if (copied && GetSpanType() == kClassicTween && local > 0 && InBetween(local, record) && record &&
                local < m_betweenCount)
                PlaceCopyInBetween(copied, *record);
        } catch (...) {
            if (changed) {
                page->CleanupSerializeXnInfo();
                CPicPage::s_currentlySerializingPicPage = previous;
            }
            throw;
        }
        if (changed) {
            page->CleanupSerializeXnInfo();
            CPicPage::s_currentlySerializingPicPage = previous;
        }
        // A motion tween span's copy takes the whole look the span shows at
        // the frame.
        CBetweenInfo* record = nullptr;
        const int offset = frameNumber - FrameNum();
        if (copied && GetSpanType() == kMotionSpan && offset > 0 && offset < m_duration && InBetween(offset, record) &&
            record && offset < m_betweenCount)
            PlaceCopyInMotion(this, first, copied, *record);
        break;
    }
    default:
        break;
    }
    // Graphic symbols of the content start where the span played them to.
    OffsetSymbols(destination, frameNumber - FrameNum());
}

void CPicFrame::AddExtractedContent(CPicShape* shape)
{
    if (!shape)
        return;
    AddChild(shape, kLast);
    shape->BreakApart(0, nullptr);
    MergeChildren(true);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->Select(false, false);
    ShapeSelectAll(&this->shape, 0);
}

void CPicFrame::ConvertTweenToFrameByFrameAnimation()
{
    const int type = GetSpanType();
    if (type != kClassicTween && type != kShapeTween)
        return;
    SaveUndo();
    CPicLayer* layer = Layer();
    if (m_duration > 1 && layer) {
        const int first = FrameNum();
        const int duration = m_duration;
        if (CPicPage* page = layer->Page()) {
            CFrameSelection selection(layer, first, duration);
            page->MakeNewKeyFrame(&selection, first, false, false);
        }
        int left = duration - 1;
        for (CPicFrame* frame = layer->FindFrame(first + 1); frame && left > 0; --left) {
            CPicObj* next = frame->GetNext();
            frame->SetKeyMode((frame->GetKeyMode() & ~0x6FF) | 0x600);
            frame = next ? next->GetCPicFramePtr() : nullptr;
        }
    }
    SetKeyMode((m_keyMode & ~0x6FF) | 0x600);
}
