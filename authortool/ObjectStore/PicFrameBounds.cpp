// A keyframe span's bounds over the frames a query asks for, and its update
// record. At the keyframe (or in a broken tween) the span measures its
// content; at an in-between frame of a classic tween it measures the key
// object as the frame's in-between record places it, and a shape tween its
// tween at the frame's ratio.
//
// Frame numbers stay timeline numbers here, as everywhere in the tree: the
// objects of the span make them local themselves (CalcLocalFrameNum). A
// record of one frame therefore has the window of that timeline frame.
#include "ObjectStore/PicFrame.h"

#include <algorithm>
#include <optional>

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicUpdate.h"

namespace {

// A fresh record with the query's settings and matrix over first..last.
CPicBounds FrameBoundsRecord(const CPicBounds* query, int first, int last)
{
    CPicBounds sub;
    sub.m_includeCenters = query->m_includeCenters;
    sub.m_extra = query->m_extra;
    sub.m_skipEmpty = query->m_skipEmpty;
    sub.m_matrix = query->m_matrix;
    sub.m_reserved = query->m_reserved;
    sub.m_windowFirst = first;
    sub.m_windowLast = last;
    return sub;
}

// Grows `bounds` by the area `filters` add around it (nothing without any).
void AddFiltersArea(CPicBounds* bounds, const CObList* filters, CPicObj* owner)
{
    if (!filters)
        return;
    GraphicEffectInstance::AddGraphicEffectBbox(bounds, filters, owner->GetStagePlayer(), nullptr);
}

// Whether `m` turns or skews what it places: an upright rectangle mapped
// through it is then looser than the drawings it holds.
bool TurnsOrSkews(const MATRIX& m)
{
    return m.b != 0 || m.c != 0;
}

// Whether a motion tween's target, measured over a frame, stands where
// that frame shows it (a symbol instance placed flat does).
bool MeasuresItselfAtFrames(CPicObj* target)
{
    return target && target->IsPicSymbol() && !target->HasMatrix3D() && !target->BelongsTo3DMotionObject();
}

// Whether a motion tween's target is placed in 3D at its in-betweens and
// projected by the live stage there: the records' rectangles hold it where
// the keyframe projects it, not where each in-between's 3D placement does.
bool ProjectedAtInBetweens(CPicObj* target)
{
    return target && target->GetStagePlayer() && (target->HasMatrix3D() || target->BelongsTo3DMotionObject());
}

CPicFrame* FollowingKeyframe(CPicFrame* frame)
{
    CPicObj* next = frame->GetNext();
    return next ? next->GetCPicFramePtr() : nullptr;
}

// The shape tween for the span's in-between frames, rebuilt when dirty;
// null for a broken span, one of a single frame or one without a tween.
CPicMorphShape* BoundsTween(CPicFrame* frame)
{
    if (frame->GetDuration() <= 1 || frame->IsTweenBroken())
        return nullptr;
    frame->BuildMorphShape();
    return frame->GetMorphShape();
}

// The area both keyframes of a shape tween cover (this one's content, and
// the next one's when this one is not empty).
SRECT TweenExtent(CPicFrame* frame, const CPicBounds* query, bool withoutCenters)
{
    CPicBounds own = FrameBoundsRecord(query, -kLastFrame, kLastFrame);
    frame->CPicShape::GetBounds(&own, withoutCenters, true);
    SRECT rect = own.m_rect;
    if (!RectIsEmpty(&rect))
        if (CPicFrame* next = FollowingKeyframe(frame)) {
            CPicBounds other = FrameBoundsRecord(query, -kLastFrame, kLastFrame);
            next->CPicShape::GetBounds(&other, withoutCenters, true);
            RectUnion(&rect, &other.m_rect, &rect);
        }
    return rect;
}

// The frames of a span that a query's window covers.
struct SpanWindow {
    int start = 0; // the span's first frame
    int type = 0;  // its kind (GetSpanType)
    int first = 0; // the first and last frame the span and window share
    int last = 0;
};

// The part of `frame`'s span inside the query's window, nothing when the
// window misses the span. A classic tween's in-between records are brought
// up to date for the frames to measure.
std::optional<SpanWindow> WindowOfSpan(CPicFrame* frame, const CPicBounds* query)
{
    SpanWindow window;
    window.start = frame->FrameNum();
    window.type = frame->GetSpanType();
    window.first = std::max(window.start, query->m_windowFirst);
    window.last = std::min(window.start + frame->GetDuration() - 1, query->m_windowLast);
    if (window.last < window.first)
        return std::nullopt;
    if (window.type == CPicFrame::kClassicTween)
        frame->CalcMotionBetween();
    return window;
}

// Adds each frame of a shape tween's window to `local`: the content
// (`contentAt`) at the keyframe and where the span has no tween, elsewhere
// the tween at the frame's ratio, measured with or without centers and
// through `matrix` (none: untransformed).
template <typename ContentAt>
void AddShapeTweenFrames(CPicFrame* frame, const SpanWindow& window, CPicBounds* local, bool centers,
                         const MATRIX* matrix, ContentAt contentAt)
{
    CPicMorphShape* tween = window.last > window.start ? BoundsTween(frame) : nullptr;
    for (int at = window.first; at <= window.last; ++at) {
        const int i = at - window.start;
        if (i == 0 || !tween) {
            CPicBounds sub = contentAt(at);
            local->Add(&sub);
            continue;
        }
        SRECT rect;
        RectSetEmpty(&rect);
        tween->GetBounds(&rect, frame->MorphRatio(i), centers, matrix);
        local->Add(&rect, at, at);
    }
}

} // namespace

void CPicFrame::GetBounds(CPicBounds* query, bool withoutCenters, bool /*allLayers*/)
{
    const std::optional<SpanWindow> window = WindowOfSpan(this, query);
    if (!window)
        return;
    const auto [start, type, first, last] = *window;

    CPicBounds spanBounds = FrameBoundsRecord(query, first, last);
    CPicBounds* local = &spanBounds;
    auto contentAt = [&](int frame) {
        CPicBounds sub = FrameBoundsRecord(query, frame, frame);
        CPicShape::GetBounds(&sub, withoutCenters, true);
        return sub;
    };
    // The record keeps the frame's rectangle in the span's own space: a
    // query's matrix places it like everything else.
    auto addRecordRect = [&](const CBetweenInfo* record, int frame) {
        SRECT rect = query->m_includeCenters ? record->m_boundsWithCenter : record->m_bounds;
        if (!MatrixIsIdentity(&query->m_matrix) && !RectIsEmpty(&rect))
            MatrixTransformRect(&query->m_matrix, &rect, &rect);
        local->Add(&rect, frame, frame);
    };

    switch (type) {
    case kStatic:
        CPicShape::GetBounds(local, withoutCenters, true);
        break;
    case kClassicTween:
    case kMotionSpan:
        for (int frame = first; frame <= last; ++frame) {
            const int i = frame - start;
            CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(i), 0);
            // A target placed in 3D is measured at its in-betweens as the
            // stage draws them: worked out first, as drawing works them out.
            if (!record && i > 0 && type == kMotionSpan && !m_tweenBroken && ProjectedAtInBetweens(GetKeyObject()) &&
                !(GetMotionData() && GetMotionData()->calculating))
                InBetween(i, record);
            // A motion tween span shows its keyframe until its motion gives
            // records.
            if (i == 0 || m_tweenBroken || (type == kMotionSpan && !record)) {
                CPicBounds sub = contentAt(frame);
                if (query->m_skipEmpty) {
                    if (record) {
                        AddFiltersArea(&sub, record->GetFilters(), this);
                    } else if (i == 0) {
                        CPicObj* key = GetKeyObject();
                        if (GraphicEffectInstance* effects = key ? key->GetGraphicEffect() : nullptr)
                            AddFiltersArea(&sub, effects->GetFilters(), this);
                    }
                }
                local->Add(&sub);
            } else if (!record) {
                continue;
            } else if (query->m_skipEmpty) {
                CPicBounds sub = FrameBoundsRecord(query, frame, frame);
                if (type == kClassicTween)
                    MatrixConcat(&record->m_matrix, &query->m_matrix, &sub.m_matrix);
                CPicShape::GetBounds(&sub, withoutCenters, true);
                AddFiltersArea(&sub, record->GetFilters(), this);
                local->Add(&sub);
            } else if (type == kClassicTween && TurnsOrSkews(query->m_matrix)) {
                // Turned, the record's upright rectangle would reach past the
                // drawings at its corners: the key object is measured where
                // the in-between puts it, through the query's matrix.
                CPicBounds sub = FrameBoundsRecord(query, frame, frame);
                MatrixConcat(&record->m_matrix, &query->m_matrix, &sub.m_matrix);
                CPicShape::GetBounds(&sub, withoutCenters, true);
                local->Add(&sub);
            } else if (type == kMotionSpan && ProjectedAtInBetweens(GetKeyObject())) {
                // A target placed in 3D is measured lent the in-between's
                // placement, projected where the stage shows it at the frame.
                const KeyPlacedInBetween inside(this, GetKeyObject(), record);
                if (inside.placed) {
                    CPicBounds sub = contentAt(frame);
                    local->Add(&sub);
                } else {
                    addRecordRect(record, frame);
                }
            } else if (type == kMotionSpan && TurnsOrSkews(query->m_matrix) && MeasuresItselfAtFrames(GetKeyObject())) {
                // So for a motion tween's instance, which a measure of the
                // frame places where the frame shows it.
                CPicBounds sub = contentAt(frame);
                local->Add(&sub);
            } else {
                addRecordRect(record, frame);
            }
        }
        break;
    case kShapeTween:
        if (!query->m_includeCenters || query->m_skipEmpty) {
            AddShapeTweenFrames(this, *window, local, query->m_includeCenters, &query->m_matrix, contentAt);
        } else {
            const SRECT rect = TweenExtent(this, query, withoutCenters);
            local->Add(&rect, start, start + m_duration - 1);
        }
        break;
    default:
        // Pose spans have no bounds of their own.
        break;
    }

    const CPicLayer* layer = Layer();
    if (RectSize(&local->m_rect) == 0 && layer && layer->IsScreenLayer())
        return;
    query->Add(local);
}

void CPicFrame::GetRawBounds(CPicBounds* query)
{
    const std::optional<SpanWindow> window = WindowOfSpan(this, query);
    if (!window)
        return;
    const auto [start, type, first, last] = *window;

    CPicBounds spanBounds = FrameBoundsRecord(query, first, last);
    CPicBounds* local = &spanBounds;
    auto rawContentAt = [&](int frame) {
        CPicBounds sub;
        sub.m_includeCenters = query->m_includeCenters;
        sub.m_windowFirst = frame;
        sub.m_windowLast = frame;
        CPicShape::GetRawBounds(&sub);
        return sub;
    };

    switch (type) {
    case kStatic:
        CPicShape::GetRawBounds(local);
        break;
    case kClassicTween:
    case kMotionSpan:
        for (int frame = first; frame <= last; ++frame) {
            const int i = frame - start;
            CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(i), 0);
            // A target placed in 3D is measured at its in-betweens as the
            // stage draws them: worked out first, as drawing works them out.
            if (!record && i > 0 && type == kMotionSpan && !m_tweenBroken && ProjectedAtInBetweens(GetKeyObject()) &&
                !(GetMotionData() && GetMotionData()->calculating))
                InBetween(i, record);
            if (i == 0 || m_tweenBroken || (type == kMotionSpan && !record)) {
                CPicBounds sub = rawContentAt(frame);
                local->Add(&sub);
            } else if (record) {
                local->Add(query->m_includeCenters ? &record->m_boundsWithCenter : &record->m_bounds, frame, frame);
            }
        }
        break;
    case kShapeTween:
        if (query->m_includeCenters) {
            const SRECT rect = TweenExtent(this, query, false);
            local->Add(&rect, start, start + m_duration - 1);
        } else {
            AddShapeTweenFrames(this, *window, local, false, nullptr, rawContentAt);
        }
        break;
    default:
        break;
    }
    query->Add(local);
}

void CPicFrame::CalcUpdateSelf()
{
    CPicShape::CalcUpdateSelf();
    CalcBetween();

    // The collected range is in the span's own frames (children post the
    // whole timeline, in-between areas their frame offsets): it is kept to
    // the span, checked for a change of emptiness and moved onto the
    // timeline.
    auto setRange = [this](int first, int last) {
        const SRECT area = m_update.GetBounds();
        const uint16_t flags = m_update.GetFlags();
        m_update.Clear();
        if (last < first)
            return;
        m_update.CPicRegion::Add(&area);
        m_update.AddRange(first, last);
        m_update.AddFlags(flags);
    };
    if (!m_update.IsRangeEmpty())
        setRange(std::max(0, m_update.GetFirstFrame()), std::min(m_duration - 1, m_update.GetLastFrame()));
    if (!m_update.IsRangeEmpty()) {
        CPicBounds bounds;
        GetBounds(&bounds, false, true);
        const bool empty = bounds.IsEmpty();
        if (empty != m_frameEmpty) {
            m_frameEmpty = empty;
            m_update.AddFlags(CPicLayer::kFramesChanged);
            m_update.AddRange(0, 0);
        }
        const int start = FrameNum();
        setRange(m_update.GetFirstFrame() + start, m_update.GetLastFrame() + start);
    }
    m_stateBits &= static_cast<uint8_t>(~(kSelfChanged | kChildrenChanged));
    m_undoSaved = false;
}
