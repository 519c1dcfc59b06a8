// The shape tween of a keyframe span: whether the span can be shape
// tweened, building and evaluating its tween, and the shape hints the hint
// tool places, selects, removes, draws and hit-tests.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Geometry/DrawingAssistant.h"
#include "Geometry/ShapeHitTest.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Renderer/Draw.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"

namespace {

// Hints pair a start point on one keyframe with an end point on the next, and the list belongs to
// the earlier one. Most hint code therefore looks at both neighbours. Null means no neighbour, or
// one that is not a CPicFrame.
CPicFrame* NextKeyframe(CPicFrame* frame)
{
    CPicObj* next = frame->GetNext();
    return next ? next->GetCPicFramePtr() : nullptr;
}

CPicFrame* PreviousKeyframe(CPicFrame* frame)
{
    CPicObj* previous = frame->GetPrev();
    return previous ? previous->GetCPicFramePtr() : nullptr;
}

bool HasHints(const CPicFrame* frame)
{
    return frame && frame->GetHints() && !frame->GetHints()->IsEmpty();
}

// Calls visit with each non-null hint and its position in the list. A null entry is skipped but
// still uses up a number, so later hints keep their positions.
template <typename Visit>
void ForEachHint(CObList* hints, Visit visit)
{
    if (!hints)
        return;
    int n = 0;
    for (POSITION pos = hints->GetHeadPosition(); pos; ++n)
        if (auto* hint = static_cast<CMorphHintItem*>(hints->GetNext(pos)))
            visit(hint, n);
}

// The radius of the hint tool in twips: tolerance units of the assistant.
int64_t HintRadius(int radius)
{
    // Widened before multiplying so a large radius cannot overflow 32 bits. With radius 4 and
    // hitMin 20 the result is 80; a hitMin of 0 counts as 1 and gives 4.
    return int64_t{radius} * std::max<int32_t>(gAssistant.hitMin, 1);
}

bool Within(const SPOINT& a, const SPOINT& b, int radius)
{
    // Strictly less: at a radius of 80, a point exactly 80 away misses.
    return PointDistance(&a, &b) < HintRadius(radius);
}

// The point hits the shape of the frame or of one of its shape children.
bool HitsFrame(CPicFrame* frame, const SPOINT& point)
{
    auto hits = [&](SHAPE* shape, const SPOINT& p) {
        SHAPE_HIT hit = MorphHintHit(p);
        ShapeHitTest(shape, &hit);
        // Only a contour, edge or vertex hit counts; whatever else the test reports is ignored.
        return hit.hitContour || hit.hitEdge || hit.hitVertex;
    };
    if (hits(&frame->shape, point))
        return true;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        if (!child->IsKindOf(RUNTIME_CLASS(CPicShape)))
            continue;
        auto* shape = static_cast<CPicShape*>(child);
        MATRIX m;
        shape->GetMatrix(&m);
        SPOINT p = point;
        // Child shapes are tested in their own space, so the point goes through the inverse
        // matrix. It always starts from the original point, so one child's transform never carries
        // into the next. A child whose matrix has no inverse is skipped.
        if (!MatrixIsIdentity(&m)) {
            MATRIX inverse;
            if (!MatrixInvert(&m, &inverse))
                continue;
            MatrixTransformPoint(&inverse, &point, &p);
        }
        if (hits(&shape->shape, p))
            return true;
    }
    return false;
}

} // namespace

bool CPicFrame::CanShapeTween()
{
    // The :: is needed because the member of the same name hides the free function.
    return ::CanShapeTween(this);
}

// Takes ownership of tween and frees the one held before. The dirty flag is set too, so the next
// BuildMorphShape replaces this tween with one made from the keyframes.
void CPicFrame::SetMorphShape(CPicMorphShape* tween)
{
    m_morphShape.reset(tween);
    m_morphDirty = true;
}

// Lazy: returns at once unless m_morphDirty is set, so code that changes the shape, the hints or
// the tween has to set that flag. The old tween is dropped first, and with no following keyframe
// none takes its place.
void CPicFrame::BuildMorphShape()
{
    if (!m_morphDirty)
        return;
    // Cleared before the search for the next keyframe, so a failed build is not retried until
    // something sets the flag again.
    m_morphDirty = false;
    m_morphShape.reset();
    CPicFrame* next = NextKeyframe(this);
    if (!next)
        return;
    auto tween = std::make_unique<CPicMorphShape>();
    tween->blendType = m_morphType;
    tween->Create(this, next, m_hints, 0);
    m_morphShape = std::move(tween);
}

int32_t CPicFrame::MorphRatio(int frameOffset) const
{
    return ::MorphRatio(m_acceleration, m_duration, frameOffset);
}

bool CPicFrame::stageCacheAsBitmap()
{
    if (GetSpanType() != kShapeTween)
        return false;
    BuildMorphShape();
    // True only for a shape tween span that has no tween even after the build, as when no keyframe
    // follows.
    return !m_morphShape;
}

void CPicFrame::ShapeChanged()
{
    CPicShape::ShapeChanged();
    // The range is inclusive: a span at frame 10 with duration 5 reports 10 to 14.
    if (CPicLayer* layer = Layer())
        layer->GuideChanged(m_frameNum, m_frameNum + m_duration - 1);
    if (GetSpanType() == kShapeTween)
        m_morphDirty = true;
}

// Returns 1 when this span is a shape tween, -1 when only the previous span is, so this keyframe
// is its end, and 0 otherwise. Its own span wins when both are tweened.
int CPicFrame::IsShapeHintAvail()
{
    if (GetSpanType() == kShapeTween)
        return 1;
    CPicFrame* previous = PreviousKeyframe(this);
    return previous && previous->GetSpanType() == kShapeTween ? -1 : 0;
}

// Adds nothing when no keyframe follows, and limitReached stays false in that case; it turns true
// only when the list already holds kMaxShapeHints.
void CPicFrame::AddNewShapeHint(bool& limitReached)
{
    limitReached = false;
    CPicFrame* next = NextKeyframe(this);
    if (!next)
        return;
    CPicBounds bounds, nextBounds;
    CPicShape::GetBounds(&bounds);
    next->CPicShape::GetBounds(&nextBounds);
    if (!m_hints)
        m_hints = new CObList(10);
    if (m_hints->GetCount() >= kMaxShapeHints) {
        limitReached = true;
        return;
    }
    auto* hint = new CMorphHintItem;
    // The same point index on both bounds puts the two ends at matching places on their shapes.
    RectGetPoint(&bounds.m_rect, 8, &hint->startPoint);
    RectGetPoint(&nextBounds.m_rect, 8, &hint->endPoint);
    // Called before the list changes, as in the removing methods below.
    SaveHintUndo();
    m_hints->AddTail(hint);
    m_morphDirty = true;
}

// Selects every hint within the radius, not just the nearest. With replace, each hint's flag is
// overwritten, so a point that hits nothing clears the selection in both lists; without it, hints
// are only added.
bool CPicFrame::SetSelectedHint(int radius, const SPOINT* point, bool replace)
{
    if (!point)
        return false;
    bool any = false;
    auto select = [&](CObList* hints, bool start) {
        ForEachHint(hints, [&](CMorphHintItem* hint, int) {
            const bool within = Within(start ? hint->startPoint : hint->endPoint, *point, radius);
            any = any || within;
            if (replace)
                hint->selected = within;
            else if (within)
                hint->selected = true;
        });
    };
    // This keyframe shows the start points of its own hints and the end points of the previous
    // keyframe's, so each list is tested by a different end.
    select(m_hints, true);
    if (CPicFrame* previous = PreviousKeyframe(this))
        select(previous->m_hints, false);
    return any;
}

// Clears only the hints that start here; those of the previous keyframe that end here stay.
void CPicFrame::RemoveAllShapeHints()
{
    if (!m_hints)
        return;
    SaveHintUndo();
    DeleteHints();
    ShapeChanged();
}

void CPicFrame::RemoveSelectedHints()
{
    auto removeSelected = [](CPicFrame* frame) {
        CObList* hints = frame->m_hints;
        if (!hints)
            return;
        frame->SaveHintUndo();
        for (POSITION pos = hints->GetHeadPosition(); pos && !hints->IsEmpty();) {
            // GetNext moves pos on before the removal, so RemoveAt frees a node the loop has
            // already left.
            const POSITION here = pos;
            auto* hint = static_cast<CMorphHintItem*>(hints->GetNext(pos));
            if (hint && hint->selected) {
                hints->RemoveAt(here);
                delete hint;
            }
        }
        frame->ShapeChanged();
    };
    removeSelected(this);
    if (CPicFrame* previous = PreviousKeyframe(this))
        removeSelected(previous);
}

// Grows the caller's rectangle rather than resetting it, so it must hold a valid rectangle on
// entry.
void CPicFrame::GetHintsBounds(SRECT* rect)
{
    if (!rect)
        return;
    auto add = [&](const SPOINT& p) {
        SRECT r;
        RectSetPoint(&p, &r);
        // A negative inset widens the point to a box: a hint at 100,100 covers 76 to 124 both
        // ways.
        RectInset(-24, &r);
        RectUnion(rect, &r, rect);
    };
    if (CPicFrame* previous = PreviousKeyframe(this))
        ForEachHint(previous->m_hints, [&](CMorphHintItem* hint, int) { add(hint->endPoint); });
    ForEachHint(m_hints, [&](CMorphHintItem* hint, int) { add(hint->startPoint); });
}

bool CPicFrame::HitHintHandles(int radius, const SPOINT* point)
{
    if (!point)
        return false;
    bool hit = false;
    ForEachHint(m_hints, [&](CMorphHintItem* hint, int) { hit = hit || Within(hint->startPoint, *point, radius); });
    if (CPicFrame* previous = PreviousKeyframe(this))
        ForEachHint(previous->m_hints,
                    [&](CMorphHintItem* hint, int) { hit = hit || Within(hint->endPoint, *point, radius); });
    return hit;
}

void CPicFrame::ShowShapeHints(CDraw* draw)
{
    if (!draw)
        return;
    CPicFrame* previous = PreviousKeyframe(this);
    if (previous && previous->GetSpanType() == kShapeTween && HasHints(previous))
        ForEachHint(previous->m_hints, [&](CMorphHintItem* hint, int k) {
            SPOINT p = hint->endPoint;
            const bool valid = IsValidShapeHint(previous, this, hint->startPoint, hint->endPoint);
            // The list position sits above the low eight bits, which hold the handle kind: 16 for
            // a valid end, 8 for a valid start, 32 for either when invalid. The third hint (k = 2)
            // gives 528 here when valid and 544 when not.
            draw->DrawHandle(&p, (k << 8) | (valid ? 16 : 32), nullptr);
        });
    CPicFrame* next = NextKeyframe(this);
    if (GetSpanType() == kShapeTween && HasHints(this) && next)
        ForEachHint(m_hints, [&](CMorphHintItem* hint, int k) {
            SPOINT p = hint->startPoint;
            const bool valid = IsValidShapeHint(this, next, hint->startPoint, hint->endPoint);
            draw->DrawHandle(&p, (k << 8) | (valid ? 8 : 32), nullptr);
        });
}

// A hint is valid only when both ends lie on the outlines of their own keyframes; a missing
// keyframe makes it invalid.
bool CPicFrame::IsValidShapeHint(CPicFrame* a, CPicFrame* b, const SPOINT& startPoint, const SPOINT& endPoint)
{
    return a && b && HitsFrame(a, startPoint) && HitsFrame(b, endPoint);
}

// ---------------------------------------------------------------------------
// Frame selections

bool CFrameSelectionList::CanApplyShapeTweenToSelection() const
{
    TVectorOfPicFrame frames;
    GetSelectedFrames(frames, false, 0);
    // An empty selection gives true, since all_of holds for an empty range; a null frame gives
    // false.
    return std::all_of(frames.begin(), frames.end(), [](CPicFrame* frame) { return frame && frame->CanShapeTween(); });
}

// ---------------------------------------------------------------------------
// The stored tween

namespace {

// The objects the archive makes while the tween is read.
struct MorphRead
{
    std::vector<CObject*> created;
};

void NoteMorphObject(CObject* object, void* context)
{
    // Creation order matters: the cleanup and LoadMorphShape both expect the tween to come first.
    static_cast<MorphRead*>(context)->created.push_back(object);
}

// After a failed read: the tween frees its lists, each segment its curves;
// whatever none of them holds is freed on its own.
void DeleteMorphRead(MorphRead& read)
{
    if (read.created.empty())
        return;
    // Filled completely before anything is deleted, because the lists cannot be read once their
    // owners are gone. If segment A is in the tween but B was created and not yet added, A and its
    // curves are held, B is deleted alone, and the tween then frees A.
    std::unordered_set<const CObject*> held;
    auto* tween = DYNAMIC_DOWNCAST(CPicMorphShape, read.created.front());
    if (tween) {
        for (POSITION pos = tween->segments.GetHeadPosition(); pos;)
            held.insert(tween->segments.GetNext(pos));
        for (POSITION pos = tween->hints.GetHeadPosition(); pos;)
            held.insert(tween->hints.GetNext(pos));
    }
    for (CObject* object : read.created)
        if (auto* segment = DYNAMIC_DOWNCAST(CMorphSegment, object))
            for (POSITION pos = segment->curves.GetHeadPosition(); pos;)
                held.insert(segment->curves.GetNext(pos));
    for (size_t i = tween ? 1 : 0; i < read.created.size(); ++i)
        if (!held.count(read.created[i]))
            delete read.created[i];
    delete tween;
}

} // namespace

void CPicFrame::StoreMorphShape(CArchive& ar)
{
    if (GetSpanType() != kShapeTween) {
        ar.WriteObject(nullptr);
        return;
    }
    // An earlier build may have found no next keyframe and cleared the flag, so a missing tween is
    // tried once more before writing. If there is still none, a null object is written.
    if (!m_morphShape)
        m_morphDirty = true;
    BuildMorphShape();
    ar.WriteObject(m_morphShape.get());
}

void CPicFrame::LoadMorphShape(CArchive& ar)
{
    MorphRead read;
    void* savedContext = nullptr;
    const CArchive::CreatedObjectHook savedHook = ar.GetCreatedObjectHook(&savedContext);
    ar.SetCreatedObjectHook(NoteMorphObject, &read);
    CObject* object = nullptr;
    try {
        object = ar.ReadObject(RUNTIME_CLASS(CPicMorphShape));
    } catch (...) {
        // The hook's context points at the local read, so the saved hook must be restored on both
        // paths before this function exits.
        ar.SetCreatedObjectHook(savedHook, savedContext);
        DeleteMorphRead(read);
        throw;
    }
    ar.SetCreatedObjectHook(savedHook, savedContext);
    // A reference back to an object read before belongs elsewhere.
    if (!object || read.created.empty() || read.created.front() != object)
        return;
    // Adopted only because this read created it; taking a back reference would give the object two
    // owners.
    m_morphShape.reset(static_cast<CPicMorphShape*>(object));
    m_morphDirty = true;
}
