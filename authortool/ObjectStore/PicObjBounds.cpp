// Bounds, transformation point, invalidation and update collection of
// CPicObj.
#include "Geometry/ChangeClock.h"
#include "ObjectStore/PicObj.h"

#include <algorithm>

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/MotionObjectFrameData.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/DocumentModel.h"

namespace {

// True for a rectangle of zero width and height, such as the one RectSetPoint makes.
// CalcUpdateSelf uses it to leave a lone point ungrown.
bool IsPointRect(const SRECT& r)
{
    return r.xmin == r.xmax && r.ymin == r.ymax;
}

// How far a changed object's area is grown so that its selection feedback is
// redrawn too.
constexpr SCOORD kUpdateMargin = 6;

} // namespace

// The point counts as unset only when both coordinates hold rectEmptyValue; one coordinate with
// that value still belongs to a real point.
bool CPicObj::HasCenter() const
{
    return !(m_center.x == rectEmptyValue && m_center.y == rectEmptyValue);
}

// Gathers the children first, then adds the object's own transformation point as a zero-size
// rectangle. noCenters is handed down, so it keeps out the points of the whole subtree, while
// allLayers is not: children are asked with true whatever the caller passed.
void CPicObj::GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers)
{
    if (!(m_noChildWalk & 1))
        for (CPicObj* child = m_firstChild; child; child = child->m_next)
            child->GetBounds(bounds, noCenters, true);
    if (!HasCenter() || !bounds->m_includeCenters || noCenters || bounds->m_skipEmpty)
        return;
    // The point lies in the parent's space, where the record's matrix places
    // the rest of what is added.
    const auto add = [&](const SPOINT& p) {
        SPOINT at = p;
        if (!MatrixIsIdentity(&bounds->m_matrix))
            MatrixTransformPoint(&bounds->m_matrix, &p, &at);
        SRECT point;
        RectSetPoint(&at, &point);
        bounds->Add(&point);
    };
    // A motion tween's target counts its point where the tween carries it,
    // at the frames its drawing is measured at.
    std::vector<MATRIX> betweens;
    // False means the object is in no motion span and its point counts once, as it stands. True
    // with an empty list adds no point at all.
    if (!GetAnimationBetweensMeasured(*bounds, betweens)) {
        add(m_center);
        return;
    }
    for (const MATRIX& between : betweens) {
        SPOINT p;
        MatrixTransformPoint(&between, &m_center, &p);
        add(p);
    }
}

// Fills out with one matrix for each place where the tween shows the object within the record's
// frame window. Returns false only when the object belongs to no motion span. An identity matrix
// stands for "not moved", so callers can apply each entry without a test.
bool CPicObj::GetAnimationBetweensMeasured(const CPicBounds& bounds, std::vector<MATRIX>& out)
{
    out.clear();
    if (!BelongsToNewAnimationSpan())
        return false;
    MATRIX between;
    // While the span works out its in-between frames it measures its target
    // where the target stands and places each frame's rectangle itself: the
    // records it is replacing carry nothing.
    const CPicFrame* span = GetFrameFromPicObj();
    if (span && span->GetMotionData() && span->GetMotionData()->calculating) {
        MatrixIdentity(&between);
        out.push_back(between);
        return true;
    }
    const int first = bounds.m_windowFirst, last = bounds.m_windowLast;
    // Every frame: where the playhead shows it. One frame: where that frame
    // shows it, as the drawing of an instance is measured at the frame asked
    // (a span measures each of its frames so).
    if ((first == -kLastFrame && last == kLastFrame) || first == last) {
        // With the full window the playhead decides and the frame argument is ignored. With a
        // window of one frame that frame is used, raised to 0 if negative so that the unsigned
        // cast cannot wrap.
        const bool atPlayhead = first != last;
        if (!GetAnimationBetweenFrameMatrix(&between, static_cast<unsigned>(std::max(0, first)), atPlayhead))
            MatrixIdentity(&between);
        out.push_back(between);
        return true;
    }
    // A window that ends before it starts holds no frames, so the list stays empty and the caller
    // adds nothing.
    if (last < first)
        return true;
    // Frames outside the span carry nothing: the object as it stands, once
    // for them all.
    CPicFrame* keyframe = GetFrameFromPicObj();
    const int spanFirst = keyframe ? keyframe->FrameNum() : 0;
    const int spanLast = keyframe ? spanFirst + keyframe->GetDuration() - 1 : -1;
    // For a span of 5 frames starting at 10, spanLast is 14. A window of 8 to 12 adds one identity
    // for frames 8 and 9 together, then the loop adds a matrix each for 10, 11 and 12.
    if (first < spanFirst || last > spanLast) {
        MatrixIdentity(&between);
        out.push_back(between);
    }
    for (int frame = std::max({first, spanFirst, 0}); frame <= std::min(last, spanLast); ++frame) {
        if (!GetAnimationBetweenFrameMatrix(&between, static_cast<unsigned>(frame), false))
            MatrixIdentity(&between);
        out.push_back(between);
    }
    return true;
}

// This level adds nothing of its own and only passes the same record and matrix down the tree; an
// object without children leaves both as they were.
void CPicObj::GetEffectBounds(CPicBounds* bounds, MATRIX* matrix)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->GetEffectBounds(bounds, matrix);
}

// Stops at the first child that answers true. An object without children answers false, so a true
// answer has to come from an override further down.
bool CPicObj::HasFilterInside()
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        if (child->HasFilterInside())
            return true;
    return false;
}

void CPicObj::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* origin)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->GetPerspectiveBounds(bounds, matrix, origin);
}

bool CPicObj::Has3DInside(bool a, bool b)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        if (child->Has3DInside(a, b))
            return true;
    return false;
}

void CPicObj::GetShapeBounds(CPicBounds* bounds)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->GetShapeBounds(bounds);
}

void CPicObj::ClearHiddenLayerBitMap()
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->ClearHiddenLayerBitMap();
}

bool CPicObj::HasHiddenLayer()
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        if (child->HasHiddenLayer())
            return true;
    return false;
}

// Measures in the object's own space: each child's bounds are taken back through the inverse of
// the object's matrix before they are added. The own point needs no such step here, because
// GetXformCenter already returns it in that space.
void CPicObj::GetRawBounds(CPicBounds* bounds)
{
    if (!(m_noChildWalk & 1)) {
        MATRIX matrix;
        GetMatrix(&matrix);
        MATRIX inverse;
        // A matrix without an inverse, such as a scale of 0, cannot be undone; the children's
        // bounds are then added as measured.
        if (!MatrixInvert(&matrix, &inverse))
            MatrixIdentity(&inverse);
        for (CPicObj* child = m_firstChild; child; child = child->m_next) {
            // A fresh record for each child keeps its rectangle apart until it is mapped, and lets
            // the child's own frame range go along with it into the caller's record. The centre
            // setting and the frame window must be copied by hand, or the child would be measured
            // with the defaults.
            CPicBounds childBounds;
            childBounds.m_includeCenters = bounds->m_includeCenters;
            childBounds.m_firstFrame = bounds->m_firstFrame;
            childBounds.m_lastFrame = bounds->m_lastFrame;
            childBounds.m_windowFirst = bounds->m_windowFirst;
            childBounds.m_windowLast = bounds->m_windowLast;
            child->GetBounds(&childBounds, false, true);
            SRECT local;
            MatrixTransformRect(&inverse, &childBounds.m_rect, &local);
            bounds->Add(&local, childBounds.m_firstFrame, childBounds.m_lastFrame);
        }
    }
    if (HasCenter() && bounds->m_includeCenters) {
        SPOINT point;
        GetXformCenter(&point, nullptr);
        SRECT rect;
        RectSetPoint(&point, &rect);
        bounds->Add(&rect);
    }
}

// One record gathers all the children, so the walk ends at the first child that makes it
// non-empty. Children that cover nothing do not count.
bool CPicObj::HasTransformableChildObjects()
{
    CPicBounds bounds;
    for (CPicObj* child = m_firstChild; child; child = child->m_next) {
        child->GetBounds(&bounds, false, true);
        if (!bounds.IsEmpty())
            return true;
    }
    return false;
}

// An object at this level has no placement of its own: its space is its parent's, so mapping
// through this matrix changes nothing.
int CPicObj::GetMatrix(MATRIX* matrix)
{
    MatrixIdentity(matrix);
    return 0;
}

// Transformation points are left out, so a point placed far from the drawing does not widen the
// extents.
void CPicObj::GetExtents(SRECT* rect)
{
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    *rect = bounds.m_rect;
}

void CPicObj::GetFrame(SRECT* rect, int frame)
{
    CPicBounds bounds;
    // kLastFrame leaves the record's default window in place; another value narrows the window to
    // that single frame.
    if (frame != kLastFrame) {
        bounds.m_windowFirst = frame;
        bounds.m_windowLast = frame;
    }
    GetBounds(&bounds, true, true);
    *rect = bounds.m_rect;
}

// ---------------------------------------------------------------------------
// Transformation point

void CPicObj::GetCenter(SPOINT* point)
{
    // A point that was set wins. Otherwise the middle of the bounds is returned, measured without
    // transformation points so that those of the children cannot shift it.
    if (HasCenter()) {
        *point = m_center;
        return;
    }
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    RectGetPoint(&bounds.m_rect, 8, point);
}

// Returns the point in the object's own space, while m_center is kept in the parent's. The matrix
// argument is optional and is filled only when the object has a point of its own.
void CPicObj::GetXformCenter(SPOINT* point, MATRIX* matrix)
{
    if (!HasCenter()) {
        // The raw bounds' centre, in the space the matrix places.
        SRECT raw = RawBoundsUnderMatrix(this);
        RectGetPoint(&raw, 8, point);
        return;
    }
    GetCenter(point);
    MATRIX own;
    GetMatrix(&own);
    if (matrix)
        *matrix = own;
    MATRIX inverse;
    // Without an inverse the point stays in the parent's space.
    if (MatrixInvert(&own, &inverse))
        MatrixTransformPoint(&inverse, point, point);
}

// A null point clears the transformation point by storing the unset pair, after which GetCenter
// falls back to the middle of the bounds.
void CPicObj::SetCenter(const SPOINT* point)
{
    const SPOINT value = point ? *point : SPOINT{rectEmptyValue, rectEmptyValue};
    // Setting the same point again leaves no undo state and causes no redraw.
    if (value == m_center)
        return;
    // Both calls must come before the assignment: the undo state has to hold the old point, and
    // Invalidate measures the object as it was before the change.
    SaveUndo(kUndoStateChange);
    Invalidate(kInvalidateSelf);
    m_center = value;
}

// The counterpart of GetXformCenter: takes a point in the object's own space and stores it in the
// parent's. With a matrix that only moves by (100, 0), the point (10, 20) is stored as (110, 20),
// and GetXformCenter gives (10, 20) back.
void CPicObj::SetXformCenter(const SPOINT* point, MATRIX* matrix)
{
    if (!point) {
        ResetCenter();
        return;
    }
    MATRIX own;
    GetMatrix(&own);
    if (matrix)
        *matrix = own;
    SPOINT mapped;
    MatrixTransformPoint(&own, point, &mapped);
    SetCenter(&mapped);
}

void CPicObj::ResetCenter()
{
    SetCenter(nullptr);
}

void CPicObj::Transform(MATRIX* matrix, bool a, bool b, bool c)
{
    if (!(m_noChildWalk & 1))
        for (CPicObj* child = m_firstChild; child; child = child->m_next)
            child->Transform(matrix, a, b, c);
    // An unset point must not go through the matrix: the mapped pair would no longer equal
    // rectEmptyValue, and HasCenter would take it for a real point.
    if (HasCenter()) {
        SaveUndo(kUndoStateChange);
        SPOINT mapped;
        MatrixTransformPoint(matrix, &m_center, &mapped);
        m_center = mapped;
    }
}

// Applies the matrix in the object's own space, where Transform applies it in the parent's. The
// point is taken into own space, changed there and put back. With an own scale of 2 and a matrix
// that moves x by 5, a point at x 40 becomes 20, then 25, then 50.
void CPicObj::PreTransform(MATRIX* matrix)
{
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->PreTransform(matrix);
    if (!HasCenter())
        return;
    SaveUndo(kUndoStateChange);
    MATRIX own;
    GetMatrix(&own);
    MATRIX inverse;
    if (!MatrixInvert(&own, &inverse))
        MatrixIdentity(&inverse);
    SPOINT local, moved, mapped;
    MatrixTransformPoint(&inverse, &m_center, &local);
    MatrixTransformPoint(matrix, &local, &moved);
    MatrixTransformPoint(&own, &moved, &mapped);
    m_center = mapped;
}

// ---------------------------------------------------------------------------
// Frames

int CPicObj::CalcLocalFrameNum(int frame)
{
    // Climbs to the root, which returns the number unchanged; an override on the way up is where
    // the frame would be translated.
    return m_parent ? m_parent->CalcLocalFrameNum(frame) : frame;
}

// Gives the earliest frame after the given one at which a child reports a change, or kLastFrame
// when none does.
int CPicObj::NextChange(int frame)
{
    int next = kLastFrame;
    for (CPicObj* child = m_firstChild; child; child = child->m_next) {
        const int answer = child->NextChange(frame);
        // No change can come sooner than the very next frame, so the other children need not be
        // asked.
        if (answer <= frame + 1)
            return answer;
        next = std::min(next, answer);
    }
    return next;
}

// Two frames are equal when the next change after the earlier one lies beyond the later one. For
// frames 3 and 7, a next change at 8 gives true and one at 7 gives false.
bool CPicObj::FrameEqual(int a, int b)
{
    return NextChange(std::min(a, b)) > std::max(a, b);
}

// ---------------------------------------------------------------------------
// Invalidation and update collection

bool CPicObj::CollectsUpdates() const
{
    // An object without a parent records no areas of its own on invalidation; its update is filled
    // later, when CalcUpdateSelf runs. Below it the document model decides, and without a model
    // areas are recorded.
    if (!m_parent)
        return false;
    if (CDocumentModel* doc = OwnerModel())
        return doc->IsCollectingUpdates();
    return true;
}

// Marks the path to the root and stops at the first node already marked, which relies on the
// ancestors of a marked node being marked too. Resolve depends on the same rule when it skips an
// unmarked node with everything below it.
void CPicObj::MarkNeedsResolve()
{
    for (CPicObj* node = this; node && !(node->m_resolveBits & kNeedsResolve); node = node->m_parent)
        node->m_resolveBits |= kNeedsResolve;
}

// Call this before changing the object. The area recorded here is what the object covers now, and
// CalcUpdateSelf later adds what it covers after the change, so both places are repainted. An
// unknown kind advances the change clock and marks nothing.
void CPicObj::Invalidate(int kind)
{
    changeclock::TickPlace();
    const bool collect = CollectsUpdates();
    // Adds what the object covers now (grown as any invalidation grows it)
    // to the area to repaint.
    const auto addCurrentBounds = [this] {
        CPicBounds bounds;
        GetBounds(&bounds, true, true);
        SRECT rect = bounds.m_rect;
        InvalidateAdjustBounds(rect);
        m_update.Add(&rect);
    };
    switch (kind) {
    case kInvalidateAdded:
        // An added object has no earlier area to repaint, so its update starts empty. With
        // m_changedWithin off, CalcUpdateSelf adds its full bounds.
        m_stateBits |= kSelfChanged;
        m_changedWithin = false;
        if (collect)
            m_update.Clear();
        if (m_parent)
            m_parent->Invalidate(kInvalidateChildren);
        break;
    case kInvalidateChildren:
        // The bit also means that the ancestors have been told, so a burst of changes below climbs
        // the tree only once between two collections.
        if (!(m_stateBits & kChildrenChanged)) {
            m_stateBits |= kChildrenChanged;
            // A selected object with children is redrawn as a whole, not just where the child
            // changed. The kInvalidateSelf case tells the parent, so it need not be told here as
            // well.
            if (IsSelected() && m_firstChild)
                Invalidate(kInvalidateSelf);
            else if (m_parent)
                m_parent->Invalidate(kInvalidateChildren);
        }
        break;
    case kInvalidateSelf:
        if (m_changedWithin) {
            // A change beyond the area told: what the object covered before
            // it lies within that area and its bounds now.
            m_changedWithin = false;
            if (collect)
                addCurrentBounds();
        }
        // Only the first change since the last collection records the old area. Later ones find
        // the bit set and skip the measuring, since that area is already held.
        if (!(m_stateBits & kSelfChanged)) {
            if (collect)
                addCurrentBounds();
            m_stateBits |= kSelfChanged;
            if (m_parent)
                m_parent->Invalidate(kInvalidateChildren);
            // Set after the parent was told, so that CalcUpdateSelf also collects the updates held
            // by the children of this object.
            m_stateBits |= kChildrenChanged;
        }
        if (sInvalidateUpdatesZuzorArod)
            if (CDocumentModel* doc = OwnerModel())
                doc->GetStagePlayerManager().CacheChangedObjects(this, true);
        break;
    default:
        return;
    }
    MarkNeedsResolve();
}

// For a change known to stay inside one area, so the whole bounds need no repaint. The area must
// cover both the old and the new look, because CalcUpdateSelf adds no bounds while m_changedWithin
// is set.
void CPicObj::InvalidateWithin(const SRECT& area)
{
    changeclock::TickPlace();
    if (CollectsUpdates()) {
        // The area alone, with the flags the update carries.
        const uint16_t flags = m_update.GetFlags();
        m_update.Clear();
        m_update.AddFlags(flags);
        m_update.Add(&area);
    }
    m_changedWithin = true;
    if (!(m_stateBits & kSelfChanged)) {
        m_stateBits |= kSelfChanged;
        if (m_parent)
            m_parent->Invalidate(kInvalidateChildren);
        m_stateBits |= kChildrenChanged;
    }
    MarkNeedsResolve();
}

int CPicObj::InvalidateFlag(int bits)
{
    // The bit has to be set up the tree first, or the collecting walk would pass this object by
    // and the flags would not reach the root's update.
    if (!(m_stateBits & kChildrenChanged))
        Invalidate(kInvalidateChildren);
    m_update.AddFlags(static_cast<uint16_t>(bits));
    return bits;
}

// Collects children before the object itself, so its update ends up holding the whole subtree. The
// object's own update is not broadcast or cleared here: its parent's loop does that, or CalcUpdate
// for the object where the walk began.
void CPicObj::CalcUpdateSelf()
{
    if (m_stateBits & kChildrenChanged) {
        for (CPicObj* child = m_firstChild; child; child = child->m_next) {
            child->CalcUpdateSelf();
            // Listeners must hear of the child's update before it is merged and cleared, as the
            // message carries a pointer to it and not a copy.
            child->m_invalidateBroadcaster.BroadcastMessage(ObjectInvalidateMessage{&child->m_update, child});
            m_update.Add(&child->m_update);
            child->m_update.Clear();
            child->m_stateBits &= static_cast<uint8_t>(~kUndoSaved);
        }
        m_stateBits &= static_cast<uint8_t>(~kChildrenChanged);
    }
    if (m_stateBits & kSelfChanged) {
        // An area told by InvalidateWithin holds all the change.
        if (!m_changedWithin) {
            CPicBounds bounds;
            GetBounds(&bounds, true, true);
            SRECT rect = bounds.m_rect;
            // A negative inset grows the rectangle: 0 to 100 becomes -6 to 106. Empty and
            // single-point rectangles stay as they are, so an object that draws nothing does not
            // claim an area around itself.
            if (!RectIsEmpty(&rect) && !IsPointRect(rect))
                RectInset(-kUpdateMargin, &rect);
            m_update.Add(&rect);
        }
        m_changedWithin = false;
        // Clearing the bit lets the next Invalidate record an old area again.
        m_stateBits &= static_cast<uint8_t>(~kSelfChanged);
    }
}

// Starts a collection at this object and gives it the treatment CalcUpdateSelf gives each child:
// broadcast, hand on, clear. With a null update the listeners are still told, and the collected
// area is then dropped.
void CPicObj::CalcUpdate(CPicUpdate* update)
{
    CalcUpdateSelf();
    m_invalidateBroadcaster.BroadcastMessage(ObjectInvalidateMessage{&m_update, this});
    if (update)
        update->Add(&m_update);
    m_update.Clear();
    m_stateBits &= static_cast<uint8_t>(~kUndoSaved);
}

void CPicObj::Resolve()
{
    if (!(m_resolveBits & kNeedsResolve))
        return;
    // Cleared before the walk, so a mark set while a child resolves stays on this object for the
    // next pass.
    m_resolveBits &= static_cast<uint8_t>(~kNeedsResolve);
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->Resolve();
}

// ---------------------------------------------------------------------------
// 3D placement

bool CPicObj::HasMatrix3D()
{
    return m_threeD && m_threeD->HasMatrix3DImpl();
}

void CPicObj::GetMatrix3D(Matrix3D* out)
{
    if (m_threeD)
        *out = m_threeD->GetMatrix3DImpl();
    else
        out->init(1.0f);
}

void CPicObj::GetAdjustedMatrix3D(Matrix3D* out, bool keepTwips)
{
    if (m_threeD) {
        m_threeD->GetAdjustedMatrix3DImpl(*out, keepTwips);
        return;
    }
    MATRIX m;
    GetMatrix(&m);
    *out = Matrix3D(m);
    // The matrix holds its translation in twips, 20 to a pixel. Unless the caller wants twips, the
    // three translation entries are turned into pixels, so 200 becomes 10; the other entries have
    // no unit and stay.
    if (!keepTwips) {
        out->m[12] /= 20.0f;
        out->m[13] /= 20.0f;
        out->m[14] /= 20.0f;
    }
}

// The registration point is the object's own origin as its matrix places it, which is just the
// translation part.
bool CPicObj::GetRegistrationPt(SPOINT* point, bool)
{
    MATRIX m;
    GetMatrix(&m);
    *point = SPOINT{m.tx, m.ty};
    return true;
}

// ---------------------------------------------------------------------------
// The object in a tweened span

namespace {

// The keyframe of a tweenable object and the offset of the chosen frame into
// its span; null when the object is not tweenable, has no keyframe or the
// frame lies outside the span.
CPicFrame* AnimationSpanOf(CPicObj& object, unsigned frame, bool atPlayhead, unsigned& offset)
{
    if (!object.IsTweenable())
        return nullptr;
    CPicFrame* keyframe = object.GetFrameFromPicObj();
    if (!keyframe)
        return nullptr;
    // With atPlayhead the frame argument is ignored. The sign is tested before the cast, as a
    // negative frame would turn into a very large unsigned one.
    const int chosen = atPlayhead ? keyframe->GetPlayheadFrame() : static_cast<int>(frame);
    if (chosen < 0 || !keyframe->IsFrameIndexWithinSpan(static_cast<unsigned>(chosen)))
        return nullptr;
    // Counted from the keyframe: frame 13 in a span that starts at 10 gives 3. The offset is
    // written only on success, so callers set it to 0 beforehand.
    offset = static_cast<unsigned>(chosen - keyframe->FrameNum());
    return keyframe;
}

} // namespace

bool CPicObj::BelongsToMotionObject()
{
    return BelongsToNewAnimationSpan();
}

bool CPicObj::BelongsToNewAnimationSpan()
{
    if (!IsTweenable())
        return false;
    CPicFrame* keyframe = GetFrameFromPicObj();
    return keyframe && keyframe->IsMotionObject();
}

bool CPicObj::BelongsTo3DMotionObject()
{
    return BelongsToNewAnimationSpan() && GetMotionTransform().Has3DMotionProperties(GetFrameFromPicObj());
}

bool CPicObj::GetAnimationFrame(SRECT* out, unsigned frame, bool atPlayhead)
{
    unsigned offset = 0;
    CPicFrame* keyframe = out ? AnimationSpanOf(*this, frame, atPlayhead, offset) : nullptr;
    if (!keyframe)
        return false;
    // Offset 0 is the keyframe itself, where the object stands as it is, so no in-between record
    // is looked up. A later frame without a record is measured as well.
    if (const CBetweenInfo* record = offset > 0 ? keyframe->GetBetweenInfo(offset, 0) : nullptr) {
        *out = record->m_bounds;
        return true;
    }
    // The object as that frame shows it (a tween's target as it stands on
    // the span's first frame, whatever frame the playhead shows).
    CPicBounds bounds;
    bounds.m_windowFirst = bounds.m_windowLast = keyframe->FrameNum() + static_cast<int>(offset);
    GetBounds(&bounds, true, true);
    *out = bounds.m_rect;
    return true;
}

// Gives the full placement at a frame: the object's matrix followed by the change recorded for
// that frame. An own x offset of 100 and a recorded one of 30 give 130. With fromOwnMatrix false
// the recorded change comes back alone.
bool CPicObj::GetAnimationXFormMatrix(MATRIX* out, unsigned frame, bool atPlayhead, bool fromOwnMatrix)
{
    unsigned offset = 0;
    CPicFrame* keyframe = out ? AnimationSpanOf(*this, frame, atPlayhead, offset) : nullptr;
    if (!keyframe)
        return false;
    MATRIX base;
    MatrixIdentity(&base);
    if (fromOwnMatrix)
        GetMatrix(&base);
    if (const CBetweenInfo* record = offset > 0 ? keyframe->GetBetweenInfo(offset, 0) : nullptr)
        MatrixConcat(&base, &record->m_matrix, out);
    else
        *out = base;
    return true;
}

// The reverse of GetAnimationXFormMatrix. On the keyframe the object's own matrix is replaced; on
// a later frame only the record is written, and the object stays as it was.
bool CPicObj::SetAnimationXFormMatrix(MATRIX* m, unsigned frame, bool atPlayhead)
{
    unsigned offset = 0;
    CPicFrame* keyframe = m ? AnimationSpanOf(*this, frame, atPlayhead, offset) : nullptr;
    if (!keyframe)
        return false;
    if (offset == 0) {
        SetMatrix(m);
        return true;
    }
    CBetweenInfo* record = keyframe->GetBetweenInfo(offset, 0);
    if (!record)
        return false;
    MATRIX own;
    GetMatrix(&own);
    MATRIX inverse;
    // A flattened object (a scale of 0) has no change that would bring it
    // to `m`: its record stays as it was.
    if (!MatrixInvert(&own, &inverse))
        return false;
    MATRIX change;
    // The record holds the change that follows the own matrix, so the own matrix is divided out:
    // with an own scale of 2 and a wanted scale of 6, a scale of 3 is stored.
    MatrixConcat(&inverse, m, &change);
    record->m_matrix = change;
    return true;
}

// Gives the object the placement it has at the frame, as its own matrix. The matrix it had before
// goes to out, and with saveKey also to m_keyMatrix for GetKeyMatrix. Both are written before the
// span is checked, so they are filled even when false is returned.
bool CPicObj::SetAnimationXFormMatToBetweenFrameState(MATRIX* out, unsigned frame, bool atPlayhead, bool saveKey)
{
    if (!out)
        return false;
    GetMatrix(out);
    if (saveKey) {
        m_keyMatrix = *out;
        m_keyMatrixValid = true;
    }
    MATRIX placed;
    if (!GetAnimationXFormMatrix(&placed, frame, atPlayhead, true))
        return false;
    SetMatrix(&placed);
    return true;
}

bool CPicObj::GetKeyMatrix(MATRIX* out) const
{
    if (!out || !m_keyMatrixValid)
        return false;
    *out = m_keyMatrix;
    return true;
}

// The distance moved since the start of the span, not a position: markers at (100, 50) and (130,
// 50) give (30, 0), and offset 0 gives (0, 0).
bool CPicObj::GetOffsetAlongAnimationPath(SPOINT* out, unsigned frame, bool atPlayhead)
{
    unsigned offset = 0;
    CPicFrame* keyframe = out ? AnimationSpanOf(*this, frame, atPlayhead, offset) : nullptr;
    if (!keyframe)
        return false;
    const SPOINT at = keyframe->GetFramePositionMarker(offset);
    const SPOINT start = keyframe->GetFramePositionMarker(0);
    out->x = at.x - start.x;
    out->y = at.y - start.y;
    return true;
}

bool CPicObj::BelongsToClassicMotionTween()
{
    CPicFrame* keyframe = GetFrameFromPicObj();
    if (!keyframe)
        return false;
    if (keyframe->GetSpanType() == CPicFrame::kClassicTween)
        return true;
    // A static keyframe still belongs to the tween when the span right before it is a classic one,
    // since that tween runs up to this keyframe. Other span types do not count.
    if (keyframe->GetSpanType() != CPicFrame::kStatic)
        return false;
    CPicObj* previous = keyframe->GetPrev();
    CPicFrame* before = previous ? previous->GetCPicFramePtr() : nullptr;
    return before && before->GetSpanType() == CPicFrame::kClassicTween;
}

void CPicObj::Invalidate3DChildren()
{
    Invalidate(1);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->Invalidate3DChildren();
}

// Invalidates only the branches that contain 3D. Each child makes the same test for itself, so the
// walk ends where Has3DInside answers false.
bool CPicObj::Invalidate3DMovie()
{
    if (!Has3DInside(false, false))
        return false;
    Invalidate(1);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->Invalidate3DMovie();
    return true;
}

// ---------------------------------------------------------------------------
// Motion tween 3D queries

namespace {

// The keyframe when the object is the target of a 3D motion tween.
CPicFrame* Motion3DSpanOf(CPicObj& object, CPicFrame* keyframe)
{
    // A null keyframe is accepted, so callers can pass on the result of a failed lookup. The
    // object also needs a ThreeDInstance: 3D properties on the span alone are not enough.
    return keyframe && keyframe->IsMotionObject(true) && keyframe->Has3DMotionProperties() &&
                   object.GetThreeDInstance()
               ? keyframe
               : nullptr;
}

Matrix3D Lifted2DMatrix(const MATRIX& m)
{
    Matrix3D lifted;
    Matrix3D::mulInPlace(lifted, Matrix3D(), Matrix3D(m));
    return lifted;
}

} // namespace

bool CPicObj::IsPlayheadAtAnimationBetweenFrame()
{
    unsigned offset = 0;
    CPicFrame* keyframe = AnimationSpanOf(*this, 0, true, offset);
    return keyframe && keyframe->IsMotionObject() && offset > 0;
}

// Gives the recorded change alone, without the object's own matrix. When the object is in no span
// at that frame the answer is false and out holds the own matrix, so a caller that wants "no
// change" must set the identity itself, as GetAnimationBetweensMeasured does.
bool CPicObj::GetAnimationBetweenFrameMatrix(MATRIX* out, unsigned frame, bool atPlayhead)
{
    if (!out)
        return false;
    GetMatrix(out);
    unsigned offset = 0;
    CPicFrame* keyframe = AnimationSpanOf(*this, frame, atPlayhead, offset);
    if (!keyframe)
        return false;
    const CBetweenInfo* record = offset > 0 ? keyframe->GetBetweenInfo(offset, 0) : nullptr;
    if (record)
        *out = record->m_matrix;
    else
        MatrixIdentity(out);
    return true;
}

// The point is in the parent's space, which is where the recorded change applies. Outside a span
// the plain centre is returned, still with true.
bool CPicObj::GetAnimationCenterPoint(SPOINT& point, unsigned frame, bool atPlayhead)
{
    if (!IsTweenable())
        return false;
    GetCenter(&point);
    MATRIX between;
    if (GetAnimationBetweenFrameMatrix(&between, frame, atPlayhead)) {
        const SPOINT own = point;
        MatrixTransformPoint(&between, &own, &point);
    }
    return true;
}

bool CPicObj::GetAnimationXForm3DMatrix(Matrix3D* out, unsigned frame, bool atPlayhead, bool withOwn2D)
{
    if (!out)
        return false;
    unsigned offset = 0;
    CPicFrame* keyframe = AnimationSpanOf(*this, frame, atPlayhead, offset);
    MATRIX placed;
    const bool flat = GetAnimationXFormMatrix(&placed, frame, atPlayhead, true);
    // Without a 3D tween the answer is the 2D placement in 3D form, or the initial matrix when
    // there is no placement either; both return true.
    if (!Motion3DSpanOf(*this, keyframe)) {
        out->init(1.0f);
        if (flat)
            Matrix3D::mulInPlace(*out, *out, Lifted2DMatrix(placed));
        return true;
    }
    if (offset == 0) {
        GetMatrix3D(out);
    } else if (const CBetweenInfo* record = keyframe->GetBetweenInfo(offset, 0)) {
        *out = record->m_matrix3D;
    } else {
        return false;
    }
    // The 2D placement is the first factor and the 3D matrix the second; swapping them would give
    // a different result.
    if (withOwn2D && flat)
        Matrix3D::mulInPlace(*out, Lifted2DMatrix(placed), *out);
    return true;
}

bool CPicObj::GetAnimationBetweenFrame3DMatrix(Matrix3D* out, unsigned frame, bool atPlayhead)
{
    if (!out)
        return false;
    unsigned offset = 0;
    CPicFrame* keyframe = AnimationSpanOf(*this, frame, atPlayhead, offset);
    if (!Motion3DSpanOf(*this, keyframe)) {
        MATRIX between;
        if (!GetAnimationBetweenFrameMatrix(&between, frame, atPlayhead))
            return false;
        *out = Lifted2DMatrix(between);
        return true;
    }
    if (offset == 0) {
        out->init(1.0f);
        return true;
    }
    const CBetweenInfo* record = keyframe->GetBetweenInfo(offset, 0);
    if (!record)
        return false;
    Matrix3D inverse;
    GetMatrix3D(&inverse);
    if (!inverse.invert())
        inverse.init(1.0f);
    // The record's 3D matrix is the full 3D placement, unlike its 2D matrix, which is only a
    // change. The object's own 3D matrix is therefore divided out here to get the change.
    Matrix3D::mulInPlace(*out, inverse, record->m_matrix3D);
    return true;
}

// Writes the record at the playhead's frame. The keyframe itself is refused, since offset 0 is
// served by the object's own 3D matrix and not by a record.
bool CPicObj::SetBetweenFrame3DMatrix(Matrix3D& matrix, Matrix3D* old, unsigned, bool)
{
    unsigned offset = 0;
    CPicFrame* keyframe = AnimationSpanOf(*this, 0, true, offset);
    if (!keyframe || !keyframe->IsMotionObject() || offset == 0)
        return false;
    CBetweenInfo* record = keyframe->GetBetweenInfo(offset, 0);
    if (!record)
        return false;
    if (old)
        *old = record->m_matrix3D;
    record->m_matrix3D = matrix;
    return true;
}

// For a 3D tween target the keyframe works out the matrix, and the 2D placement at the playhead
// goes in front. Otherwise the tool's change follows the 2D in-between change, and the answer is
// false although out is filled, so false does not mean that out is unusable.
bool CPicObj::Calculate3DMatrixFor3DToolChange(Matrix3D* out, double offsetX, double offsetY, double offsetZ,
    double rotationX, double rotationY, double rotationZ, unsigned frame, bool atPlayhead, bool clampToSpan)
{
    if (!out)
        return false;
    out->init(1.0f);
    CPicFrame* keyframe = IsTweenable() ? GetFrameFromPicObj() : nullptr;
    if (Motion3DSpanOf(*this, keyframe)) {
        const bool answer = keyframe->Calculate3DMatrixFor3DTools(out, offsetX, offsetY, offsetZ, rotationX,
            rotationY, rotationZ, frame, atPlayhead, clampToSpan);
        MATRIX placed;
        if (GetAnimationXFormMatrix(&placed, 0, true, true))
            Matrix3D::mulInPlace(*out, Lifted2DMatrix(placed), *out);
        return answer;
    }
    MATRIX between;
    if (GetAnimationBetweenFrameMatrix(&between, frame, atPlayhead))
        *out = Lifted2DMatrix(between);
    SPOINT3D centre{0, 0, 0};
    if (ThreeDInstance* placement = GetThreeDInstance())
        placement->GetCenter3D(centre, true);
    SPOINT3D carried;
    // The tool's matrix is built from the centre as the tween shows it, so the centre has to be
    // carried through the in-between change first.
    Matrix3DApplyPoint(*out, centre, carried);
    Matrix3D tool;
    InitialMatrix3D(tool, offsetX, offsetY, offsetZ, rotationX, rotationY, rotationZ, carried);
    Matrix3D::mulInPlace(*out, *out, tool);
    return false;
}

// Only for targets of a motion tween. Without a ThreeDInstance the origin is carried instead of a
// centre, so the result is still filled.
bool CPicObj::Get3DCenterPointForMotionTarget(SPOINT3D& out, unsigned frame, bool atPlayhead)
{
    CPicFrame* keyframe = IsTweenable() ? GetFrameFromPicObj() : nullptr;
    Matrix3D between;
    if (!keyframe || !keyframe->IsMotionObject() || !GetAnimationBetweenFrame3DMatrix(&between, frame, atPlayhead))
        return false;
    SPOINT3D centre{0, 0, 0};
    if (ThreeDInstance* placement = GetThreeDInstance())
        placement->GetCenter3D(centre, true);
    Matrix3DApplyPoint(between, centre, out);
    return true;
}
