/*
 * Gathers redraw areas and bounds as one growing rectangle plus one growing frame span, so the
 * result covers what was added and may cover more. An update keeps a separate flag for an empty
 * range, while bounds take their empty rectangle as the sign that no range is held yet. Gathered
 * bounds pass into an update through its three-argument Add, and updates merge into each other
 * together with their flags.
 */
#include "ObjectStore/PicUpdate.h"

#include <algorithm>
#include <utility>

namespace {

// Puts swapped bounds of a rectangle in order; an empty rectangle stays empty.
SRECT NormalisedRect(const SRECT& r)
{
    SRECT out = r;
    if (RectIsEmpty(&out))
        return out;
    if (out.xmax < out.xmin)
        std::swap(out.xmin, out.xmax);
    if (out.ymax < out.ymin)
        std::swap(out.ymin, out.ymax);
    return out;
}

void UniteInto(SRECT& target, const SRECT& r)
{
    RectUnion(&target, &r, &target);
}

} // namespace

CPicRegion::CPicRegion()
{
    RectSetEmpty(&m_bounds);
}

void CPicRegion::Clear()
{
    RectSetEmpty(&m_bounds);
}

void CPicRegion::Add(const SRECT* rect)
{
    if (!rect)
        return;
    if (RectIsEmpty(&m_bounds))
        m_bounds = *rect;
    else
        UniteInto(m_bounds, *rect);
}

void CPicRegion::Add(const CPicRegion* other)
{
    if (!other)
        return;
    UniteInto(m_bounds, NormalisedRect(other->m_bounds));
}

void CPicRegion::Transform(const MATRIX* matrix)
{
    if (RectIsEmpty(&m_bounds))
        return;
    SRECT out;
    MatrixTransformRect(matrix, &m_bounds, &out);
    m_bounds = out;
}

CPicUpdate::CPicUpdate() = default;

void CPicUpdate::Clear()
{
    CPicRegion::Clear();
    m_firstFrame = 0;
    m_lastFrame = 0;
    m_flags = 0;
    m_rangeEmpty = true;
}

void CPicUpdate::Add(const SRECT* rect)
{
    if (!rect || RectIsEmpty(rect))
        return;
    m_firstFrame = 0;
    m_lastFrame = kLastFrame;
    m_rangeEmpty = false;
    UniteInto(m_bounds, *rect);
}

void CPicUpdate::AddRange(int first, int last)
{
    // The flag, not the numbers, marks an empty range, since 0..0 also means frame 0 alone. Adding
    // 5..9 to an empty range gives 5..9, not 0..9; adding 2..6 then gives 2..9.
    if (m_rangeEmpty) {
        m_firstFrame = first;
        m_lastFrame = last;
    } else {
        m_firstFrame = std::min(m_firstFrame, first);
        m_lastFrame = std::max(m_lastFrame, last);
    }
    m_rangeEmpty = false;
}

void CPicUpdate::Add(const SRECT* rect, int first, int last)
{
    if (!rect || RectIsEmpty(rect))
        return;
    AddRange(first, last);
    UniteInto(m_bounds, *rect);
}

void CPicUpdate::Add(const CPicBounds* bounds)
{
    if (bounds)
        Add(&bounds->m_rect, bounds->m_firstFrame, bounds->m_lastFrame);
}

void CPicUpdate::Add(const CPicUpdate* other)
{
    if (!other)
        return;
    if (!other->m_rangeEmpty) {
        AddRange(other->m_firstFrame, other->m_lastFrame);
        UniteInto(m_bounds, NormalisedRect(other->m_bounds));
    }
    m_flags |= other->m_flags;
}

CPicBounds::CPicBounds()
{
    SetEmpty();
}

// The window and the settings are reset too, so a caller must set its own after this call.
void CPicBounds::SetEmpty()
{
    RectSetEmpty(&m_rect);
    m_firstFrame = 0;
    m_lastFrame = 0;
    m_includeCenters = true;
    m_extra = false;
    m_skipEmpty = false;
    MatrixIdentity(&m_matrix);
    m_reserved = 0;
    m_windowFirst = -kLastFrame;
    m_windowLast = kLastFrame;
}

void CPicBounds::Add(const SRECT* rect)
{
    if (!rect || RectIsEmpty(rect))
        return;
    UniteInto(m_rect, *rect);
    m_firstFrame = m_windowFirst;
    m_lastFrame = m_windowLast;
}

void CPicBounds::Add(const SRECT* rect, int first, int last)
{
    if (!rect || RectIsEmpty(rect))
        return;
    if (m_skipEmpty && RectSize(rect) == 0)
        return;
    // With a window of 0..10, a range of 5..20 is clipped to 5..10, while 12..20 becomes 12..10
    // and is dropped with its rectangle.
    const int clippedFirst = std::max(first, m_windowFirst);
    const int clippedLast = std::min(last, m_windowLast);
    if (clippedLast < clippedFirst)
        return;
    // Must come before the union below: once m_rect is filled, the initial 0..0 would count as
    // covered.
    if (RectIsEmpty(&m_rect)) {
        m_firstFrame = clippedFirst;
        m_lastFrame = clippedLast;
    } else {
        m_firstFrame = std::min(m_firstFrame, clippedFirst);
        m_lastFrame = std::max(m_lastFrame, clippedLast);
    }
    UniteInto(m_rect, *rect);
}

// Only the other's rectangle and range carry over; this record's own window and skip-empty setting
// decide what counts.
void CPicBounds::Add(const CPicBounds* other)
{
    if (other)
        Add(&other->m_rect, other->m_firstFrame, other->m_lastFrame);
}

// The window moves with the range so that later adds are clipped in the same shifted numbering.
void CPicBounds::OffsetFrame(int d)
{
    m_firstFrame += d;
    m_lastFrame += d;
    m_windowFirst += d;
    m_windowLast += d;
}
