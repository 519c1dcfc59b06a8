// The ruler guides and the scale-9 guides of a page.
#include "ObjectStore/PicPage.h"

#include <algorithm>
#include <cstdlib>

#include "Geometry/Path.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"

namespace {

// How far a drawn guide reaches on either side of the origin, in twips:
// beyond any stage.
constexpr SCOORD kGuideReach = 0x3FFFFFF;

// The distance of the point from the guide, across the guide's axis.
int64_t DistanceTo(const CGuideLine& guide, const SPOINT& point)
{
    // The point is widened to 64 bits before the subtraction, so coordinates at opposite ends of
    // the range cannot overflow.
    const int64_t coordinate = guide.IsVertical() ? point.x : point.y;
    return std::llabs(coordinate - static_cast<int64_t>(guide.Location()));
}

// Scans every accepted guide and keeps the closest. The tolerance is the starting best and the
// test is strict, so a guide exactly that far away is not found, and of two equally close guides
// the earlier wins. With tolerance 40, guides at 100 and 130 and the point at 120, the distances
// are 20 and 10 and the guide at 130 is returned. The pointer leads into the vector itself and
// holds only until guides are added or removed.
template <class Accept>
CGuideLine* Nearest(VectorOfCGuideLine& guides, const SPOINT& point, int tolerance, Accept accept)
{
    CGuideLine* best = nullptr;
    int64_t bestDistance = tolerance;
    for (CGuideLine& guide : guides) {
        if (!accept(guide))
            continue;
        const int64_t d = DistanceTo(guide, point);
        if (d < bestDistance) {
            best = &guide;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// ---------------------------------------------------------------------------
// The guide vector's look-up and drawing

CGuideLine* VectorOfCGuideLine::Find(SPOINT point, int tolerance)
{
    return Nearest(*this, point, tolerance, [](const CGuideLine&) { return true; });
}

CGuideLine* VectorOfCGuideLine::Find(SPOINT point, bool vertical, int tolerance)
{
    return Nearest(*this, point, tolerance, [&](const CGuideLine& g) { return g.IsVertical() == vertical; });
}

// Works out the ends of a guide along its own axis. Passing low above high means there is no area
// to limit it, and the whole reach comes back.
GuideSpan VisibleGuideSpan(SCOORD low, SCOORD high, const SHAPE_LINE* line)
{
    GuideSpan span{-kGuideReach, kGuideReach};
    // A guide crosses any stage, so the full line is far longer than a
    // dashed stroke's limit on marks: the dashes would run out long before
    // the visible part. Only the part over the drawn area (with a margin)
    // is stroked, started on the full line's dash pattern so the dashes
    // stay in place whatever area is redrawn.
    if (low > high)
        return span;
    const int64_t margin = 1440;
    // An area from 0 to 10000 gives -1440 to 11440. The sums are 64-bit so that the margin cannot
    // overflow an extreme coordinate.
    int64_t from = std::max<int64_t>(int64_t{low} - margin, -kGuideReach);
    int64_t to = std::min<int64_t>(int64_t{high} + margin, kGuideReach);
    // An area wholly past the reach leaves nothing to stroke. Draw skips such an empty span.
    if (from >= to)
        return GuideSpan{0, 0};
    // Both lengths must be positive, which also keeps the period below from being zero.
    if (line && line->style == SHAPE_LINE::lineDashed && line->param1 > 0 && line->param2 > 0) {
        const int64_t period = int64_t{line->param1} + line->param2;
        // The start moves back to a whole number of periods from the full line's start. The clamp
        // above makes the dividend zero or more, so the division rounds down and the start never
        // moves into the drawn area. With dashes of 60 and gaps of 40, a start of -1440 lies
        // 67107423 from the line's start, is cut to 67107400 and becomes -1463.
        from = -kGuideReach + (from + kGuideReach) / period * period;
    }
    return GuideSpan{static_cast<SCOORD>(from), static_cast<SCOORD>(to)};
}

void VectorOfCGuideLine::Draw(CDraw* draw, SHAPE_LINE* line) const
{
    if (!draw)
        return;
    const SRECT& clip = draw->clipRect;
    const bool clipped = !RectIsEmpty(&clip);
    // The x range of the clip limits the horizontal guides and its y range the vertical ones. An
    // empty clip passes 1 and 0, the low-above-high case that asks for full lines.
    const GuideSpan across = clipped ? VisibleGuideSpan(clip.xmin, clip.xmax, line) : VisibleGuideSpan(1, 0, line);
    const GuideSpan down = clipped ? VisibleGuideSpan(clip.ymin, clip.ymax, line) : VisibleGuideSpan(1, 0, line);
    for (const CGuideLine& guide : *this) {
        const GuideSpan& along = guide.IsVertical() ? down : across;
        if (along.from >= along.to)
            continue;
        PATH path;
        PathInit(&path);
        const SPOINT a = guide.IsVertical() ? SPOINT{guide.Location(), along.from}
                                            : SPOINT{along.from, guide.Location()};
        const SPOINT b = guide.IsVertical() ? SPOINT{guide.Location(), along.to}
                                            : SPOINT{along.to, guide.Location()};
        // The line is drawn only when both points were added, but the path is freed either way.
        if (PathAddPoint(&path, &a, 0, 0, 2) == 0 && PathAddPoint(&path, &b, 0, 0, 2) == 0)
            draw->DrawPath(&path, line, nullptr);
        PathFree(&path);
    }
}

// ---------------------------------------------------------------------------
// Ruler guides

void CPicPage::SetOwner(CDocumentPage* owner)
{
    // The scale-9 guides come from the owner's rectangle, so they are rebuilt for each new owner.
    // A null owner, or one without scale-9, leaves the list empty.
    m_owner = owner;
    InitScale9Guides();
}

void CPicPage::AddGuide(CGuideLine& guide)
{
    // The caller's guide is marked dirty before it is copied, so the copy in the list carries the
    // mark too. Adding may move the storage, after which pointers from FindGuide no longer hold.
    m_stateBits |= kSelfChanged;
    guide.SetDirty(true);
    m_guides.push_back(guide);
}

// Takes a pointer as FindGuide returns it and turns it into an index. Null, or a guide outside
// m_guides such as a scale-9 guide, is ignored.
void CPicPage::DeleteGuide(CGuideLine* guide)
{
    if (!guide || m_guides.empty() || guide < m_guides.data() || guide >= m_guides.data() + m_guides.size())
        return;
    m_guides.erase(m_guides.begin() + (guide - m_guides.data()));
}

void CPicPage::ClearGuides()
{
    m_guides.clear();
}

CGuideLine* CPicPage::FindGuide(SPOINT point, int tolerance)
{
    return m_guides.Find(point, tolerance);
}

CGuideLine* CPicPage::FindGuide(SPOINT point, bool vertical, int tolerance)
{
    return m_guides.Find(point, vertical, tolerance);
}

void CPicPage::DrawGuides(CDraw* draw, SHAPE_LINE* line)
{
    m_guides.Draw(draw, line);
}

// ---------------------------------------------------------------------------
// Scale-9 guides

bool CPicPage::OwnerHasScale9() const
{
    return m_owner && m_owner->GetScale9();
}

// Rebuilds the four guides from the owner's rectangle. When that is empty, a default is worked out
// from the bounds of the page's content.
void CPicPage::InitScale9Guides()
{
    m_scale9Guides.clear();
    m_stateBits |= kSelfChanged;
    if (!OwnerHasScale9())
        return;
    SRECT r;
    m_owner->GetScale9Rect(r);
    if (RectIsEmpty(&r)) {
        CPicBounds bounds;
        bounds.m_windowFirst = 0;
        bounds.m_windowLast = 0;
        bounds.m_includeCenters = true;
        GetBounds(&bounds, false, true);
        if (bounds.IsEmpty()) {
            // Nothing to measure: a square of 200 by 200 twips around the origin. SRECT lists
            // xmin, xmax, ymin, ymax.
            r = SRECT{-100, 100, -100, 100};
        } else {
            const SRECT& b = bounds.m_rect;
            const int64_t width = static_cast<int64_t>(b.xmax) - b.xmin;
            const int64_t height = static_cast<int64_t>(b.ymax) - b.ymin;
            // Each guide goes a quarter of the way in, leaving the middle half. Content from 0 to
            // 4000 gets guides at 1000 and 3000.
            r.xmin = static_cast<SCOORD>(b.xmin + width / 4);
            r.xmax = static_cast<SCOORD>(b.xmax - width / 4);
            r.ymin = static_cast<SCOORD>(b.ymin + height / 4);
            r.ymax = static_cast<SCOORD>(b.ymax - height / 4);
        }
    }
    SetScale9Rect(r);
    for (CGuideLine& guide : m_scale9Guides)
        guide.SetDirty(true);
}

void CPicPage::SetScale9Rect(const SRECT& rect)
{
    // The order left, top, right, bottom is fixed: GetScale9Rect reads the guides back by index.
    m_scale9Guides.clear();
    m_scale9Guides.emplace_back(true, rect.xmin);
    m_scale9Guides.emplace_back(false, rect.ymin);
    m_scale9Guides.emplace_back(true, rect.xmax);
    m_scale9Guides.emplace_back(false, rect.ymax);
    for (CGuideLine& guide : m_scale9Guides)
        guide.SetDirty(true);
}

bool CPicPage::GetScale9Rect(SRECT& rect)
{
    // Fewer than four guides (none built yet) mean no grid.
    if (!OwnerHasScale9() || m_scale9Guides.size() < 4) {
        RectSetEmpty(&rect);
        return false;
    }
    const SCOORD left = m_scale9Guides[0].Location();
    const SCOORD top = m_scale9Guides[1].Location();
    const SCOORD right = m_scale9Guides[2].Location();
    const SCOORD bottom = m_scale9Guides[3].Location();
    // A guide may have passed its opposite one, so each pair is sorted. A left guide at 500 and a
    // right one at 300 give xmin 300 and xmax 500.
    rect.xmin = std::min(left, right);
    rect.xmax = std::max(left, right);
    rect.ymin = std::min(top, bottom);
    rect.ymax = std::max(top, bottom);
    return true;
}

bool CPicPage::GetClampedScale9Rect(SRECT& rect)
{
    if (!OwnerHasScale9()) {
        RectSetEmpty(&rect);
        return false;
    }
    // A clamped rectangle, once set, goes before the guides. While it is empty the guides' own
    // positions are returned.
    if (!RectIsEmpty(&m_clampedScale9Rect)) {
        rect = m_clampedScale9Rect;
        return true;
    }
    return GetScale9Rect(rect);
}

// Holds each edge of s at least one unit inside the matching edge of b. With b from 0 to 100, an s
// from -5 to 100 becomes 1 to 99. The differences are taken in 64 bits.
SRECT CPicPage::ClampScale9Rect(const SRECT& s, const SRECT& b)
{
    SRECT out;
    out.xmin = static_cast<int64_t>(s.xmin) - b.xmin < 1 ? b.xmin + 1 : s.xmin;
    out.xmax = static_cast<int64_t>(b.xmax) - s.xmax < 1 ? b.xmax - 1 : s.xmax;
    out.ymin = static_cast<int64_t>(s.ymin) - b.ymin < 1 ? b.ymin + 1 : s.ymin;
    out.ymax = static_cast<int64_t>(b.ymax) - s.ymax < 1 ? b.ymax - 1 : s.ymax;
    return out;
}

void CPicPage::ClearScale9Guides()
{
    m_scale9Guides.clear();
}

CGuideLine* CPicPage::FindScale9Guide(SPOINT point, int tolerance)
{
    return m_scale9Guides.Find(point, tolerance);
}

bool CPicPage::IsScale9Guide(const CGuideLine* guide) const
{
    return m_scale9Guides.ContainsGuide(guide);
}

void CPicPage::DrawScale9Guides(CDraw* draw, SHAPE_LINE* line)
{
    // Only an owner without scale-9 stops the drawing. A page with no owner draws whatever guides
    // its list holds.
    if (!m_owner || m_owner->GetScale9())
        m_scale9Guides.Draw(draw, line);
}
