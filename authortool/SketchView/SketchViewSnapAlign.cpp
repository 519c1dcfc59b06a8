// Snap-align guides: how far a dragged selection's rectangle moves so that
// an edge or its centre lines up with another object, keeps the document's
// spacing from it, or keeps the border spacing from the stage edge, and the
// two guide lines that show it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SnapAlignKeptDrawings.h"
#include "SketchView/SNAP.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/DrawEdgeCache.h"
#include "nubraui/ui/Input.h"

namespace {

constexpr int32_t kEmptyCoord = rectEmptyValue;

// How far a guide line reaches past the two rectangles it relates: a fifth
// of their joint extent along the line, at least 400 twips.
int32_t AlignGuideOverhang(int64_t extent)
{
    return static_cast<int32_t>(std::max<int64_t>(extent / 5, 400));
}

int32_t AlignClamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

void AlignVerticalLine(SnapAlignGuide* guide, int64_t x, int64_t top, int64_t bottom)
{
    const int32_t p = AlignGuideOverhang(bottom - top);
    guide->hasVertical = true;
    guide->vx = AlignClamp32(x);
    guide->vy1 = AlignClamp32(top - p);
    guide->vy2 = AlignClamp32(bottom + p);
}

void AlignHorizontalLine(SnapAlignGuide* guide, int64_t y, int64_t left, int64_t right)
{
    const int32_t p = AlignGuideOverhang(right - left);
    guide->hasHorizontal = true;
    guide->hy = AlignClamp32(y);
    guide->hx1 = AlignClamp32(left - p);
    guide->hx2 = AlignClamp32(right + p);
}

// The correction found on one axis with its line.
struct AxisCandidate {
    bool found = false;
    int64_t delta = 0;
    SnapAlignGuide line;   // only the axis's half is meaningful
};

// Running result: a new candidate wins when it is no farther than the
// running one (so the later one wins ties).
void AlignMergeAxis(AxisCandidate& running, const AxisCandidate& next)
{
    if (next.found && (!running.found || std::llabs(next.delta) <= std::llabs(running.delta)))
        running = next;
}

struct SnapResult {
    AxisCandidate x;
    AxisCandidate y;
    void Merge(const SnapResult& other)
    {
        AlignMergeAxis(x, other.x);
        AlignMergeAxis(y, other.y);
    }
};

bool AlignRectUnset(const SRECT& r)
{
    return r.xmin == kEmptyCoord || r.xmax == kEmptyCoord || r.ymin == kEmptyCoord || r.ymax == kEmptyCoord;
}

// The line of an edge test: edges 0 (left) and 2 (right) of `target` give a
// vertical line, 1 (top) and 3 (bottom) a horizontal one, shifted by
// `offset` and reaching past both rectangles.
void GetSnapGuides(const SRECT& target, const SRECT& moving, int edge, int offset, SnapAlignGuide* guide)
{
    if (!guide)
        return;
    switch (edge) {
    case 0:
    case 2:
        AlignVerticalLine(guide, int64_t{edge == 0 ? target.xmin : target.xmax} + offset,
                     std::min(target.ymin, moving.ymin), std::max(target.ymax, moving.ymax));
        break;
    case 1:
    case 3:
        AlignHorizontalLine(guide, int64_t{edge == 1 ? target.ymin : target.ymax} + offset,
                       std::min(target.xmin, moving.xmin), std::max(target.xmax, moving.xmax));
        break;
    default:
        break;
    }
}

// The edge candidates of one target rectangle on both axes: edges aligned,
// edges meeting, and edges at the spacing. Of the candidates below the
// threshold the nearest wins, the earlier one on ties.
bool TestBoxForAutoAlign(const SRECT& target, int hGap, int vGap, const SRECT& moving, SPOINT* delta, int pixelSize,
                         SnapAlignGuide* guide)
{
    const int64_t threshold = int64_t{pixelSize} * gAssistant.hitMax;
    if (guide) {
        guide->hasVertical = false;
        guide->hasHorizontal = false;
    }
    struct Candidate {
        int64_t value;
        int edge;
        int offset;
    };
    auto best = [&](const Candidate (&candidates)[6], int64_t* out, int* edge, int* offset) {
        int64_t current = 2 * threshold;
        bool found = false;
        for (const Candidate& c : candidates) {
            if (std::llabs(c.value) < threshold && std::llabs(c.value) < std::llabs(current)) {
                current = c.value;
                *edge = c.edge;
                *offset = c.offset;
                found = true;
            }
        }
        *out = found ? current : 0;
        return found;
    };
    const int64_t bx0 = target.xmin, bx1 = target.xmax, mx0 = moving.xmin, mx1 = moving.xmax;
    const int64_t by0 = target.ymin, by1 = target.ymax, my0 = moving.ymin, my1 = moving.ymax;
    const Candidate xs[6] = {
        {bx0 - mx0, 0, 0},       {hGap + bx1 - mx0, 2, hGap}, {bx1 - mx0, 2, 0},
        {bx0 - hGap - mx1, 0, -hGap}, {bx0 - mx1, 0, 0},     {bx1 - mx1, 2, 0},
    };
    const Candidate ys[6] = {
        {by0 - my0, 1, 0},       {vGap + by1 - my0, 3, vGap}, {by1 - my0, 3, 0},
        {by0 - vGap - my1, 1, -vGap}, {by0 - my1, 1, 0},     {by1 - my1, 3, 0},
    };
    int64_t dx = 0, dy = 0;
    int xEdge = 0, xOffset = 0, yEdge = 1, yOffset = 0;
    const bool foundX = best(xs, &dx, &xEdge, &xOffset);
    const bool foundY = best(ys, &dy, &yEdge, &yOffset);
    if (delta) {
        delta->x = static_cast<int32_t>(dx);
        delta->y = static_cast<int32_t>(dy);
    }
    if (foundX)
        GetSnapGuides(target, moving, xEdge, xOffset, guide);
    if (foundY)
        GetSnapGuides(target, moving, yEdge, yOffset, guide);
    return foundX || foundY;
}

// Redraws where the guide's present lines are, each line on its own (the
// rectangle round both would take in much of the view).
void InvalidateGuideArea(CSketchView* view, SnapAlignGuide* guide)
{
    if (!view || !guide || (!guide->hasVertical && !guide->hasHorizontal))
        return;
    if (guide->hasVertical) {
        const SRECT v{guide->vx, guide->vx, std::min(guide->vy1, guide->vy2), std::max(guide->vy1, guide->vy2)};
        view->InvalidateDocRect(&v, false, false);
    }
    if (guide->hasHorizontal) {
        const SRECT h{std::min(guide->hx1, guide->hx2), std::max(guide->hx1, guide->hx2), guide->hy, guide->hy};
        view->InvalidateDocRect(&h, false, false);
    }
}

// The candidates of one target rectangle: its edges, then its centre lines
// where the document aligns centres (a centre wins over an equal edge).
SnapResult AlignTestTarget(const SRECT& target, const SRECT& moving, int hGap, int vGap, int pixelSize,
                      bool vCentre, bool hCentre)
{
    SnapResult result;
    const int64_t threshold = int64_t{pixelSize} * gAssistant.hitMax;
    const int64_t cx = (int64_t{moving.xmin} + moving.xmax) / 2, cy = (int64_t{moving.ymin} + moving.ymax) / 2;
    const int64_t tx = (int64_t{target.xmin} + target.xmax) / 2, ty = (int64_t{target.ymin} + target.ymax) / 2;
    if (vCentre && std::llabs(tx - cx) < threshold) {
        result.x.found = true;
        result.x.delta = tx - cx;
        AlignVerticalLine(&result.x.line, tx, std::min(cy, ty), std::max(cy, ty));
    }
    if (hCentre && std::llabs(ty - cy) < threshold) {
        result.y.found = true;
        result.y.delta = ty - cy;
        AlignHorizontalLine(&result.y.line, ty, std::min(cx, tx), std::max(cx, tx));
    }
    SPOINT edgeDelta{0, 0};
    SnapAlignGuide edgeGuide;
    if (TestBoxForAutoAlign(target, hGap, vGap, moving, &edgeDelta, pixelSize, &edgeGuide)) {
        if (edgeGuide.hasVertical && (!result.x.found || std::llabs(edgeDelta.x) < std::llabs(result.x.delta))) {
            result.x.found = true;
            result.x.delta = edgeDelta.x;
            result.x.line = edgeGuide;
        }
        if (edgeGuide.hasHorizontal && (!result.y.found || std::llabs(edgeDelta.y) < std::llabs(result.y.delta))) {
            result.y.found = true;
            result.y.delta = edgeDelta.y;
            result.y.line = edgeGuide;
        }
    }
    return result;
}

void AlignAddContourTargets(SHAPE_CONTOUR* contour, const SRECT& moving, int hGap, int vGap, int pixelSize, bool vCentre,
                       bool hCentre, SnapResult& out)
{
    for (; contour; contour = contour->next) {
        SRECT r = contour->bounds;
        RectShift(&r, -shapeUnitShift);
        if (!AlignRectUnset(r))
            out.Merge(AlignTestTarget(r, moving, hGap, vGap, pixelSize, vCentre, hCentre));
        AlignAddContourTargets(contour->children, moving, hGap, vGap, pixelSize, vCentre, hCentre, out);
    }
}

// The contours' rectangles in the order AlignAddContourTargets asks them.
void AlignGatherContours(SHAPE_CONTOUR* contour, std::vector<SnapAlignTargets::Target>& out)
{
    for (; contour; contour = contour->next) {
        SRECT r = contour->bounds;
        RectShift(&r, -shapeUnitShift);
        if (!AlignRectUnset(r))
            out.push_back(SnapAlignTargets::Target{r, nullptr});
        AlignGatherContours(contour->children, out);
    }
}

// The bounds of a drawing's vertices, when it has no contours (empty
// otherwise or when it has none).
SRECT AlignVertexBounds(SHAPE* shape)
{
    SRECT all;
    RectSetEmpty(&all);
    QTREE_ITER qi;
    QTreeIterInit(&qi, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* vertex = ShapeVertexIterNext(&qi))
        RectUnionPoint(&vertex->pt, &all);
    RectShift(&all, -shapeUnitShift);
    return all;
}

bool indexesSnapAlignTargets = true;
bool indexesAtSecondQuery = true;
bool keepsSnapAlignIndex = true;
// The index the last gathering made, for the next to take again.
std::shared_ptr<const SnapAlignTargets::BucketIndex> keptAlignIndex;

// What the last gathering found in each frame's drawing (its contours'
// rectangles, or its vertices' bounds), kept by the frame and the
// drawing's edge stamp, so that the next gathering (the next drag's too)
// walks only the drawings changed since. Frames are looked for in the
// order the last gathering met them, and through an index made only when
// that order does not hold.
struct AlignKeptFrame {
    const CPicShape* frame = nullptr;
    std::array<uint64_t, 7> stamp{};
    uint32_t first = 0;
    uint32_t count = 0;
};
struct AlignKeptDrawings {
    const CSketchView* view = nullptr;
    const CSketchDoc* doc = nullptr;
    std::vector<AlignKeptFrame> frames;
    std::vector<SRECT> rects;
    std::unordered_map<const CPicShape*, uint32_t> index;
    bool indexed = false;
    std::size_t next = 0;
    // The targets the last gathering gathered in all (what the next reserves).
    std::size_t lastTargets = 0;
    // The storage of the store before the last, filled again by the next
    // gathering (so that it does not take fresh memory each time).
    std::vector<AlignKeptFrame> spareFrames;
    std::vector<SRECT> spareRects;

    const AlignKeptFrame* Find(const CPicShape* frame)
    {
        if (next < frames.size() && frames[next].frame == frame)
            return &frames[next++];
        if (!indexed) {
            index.reserve(frames.size());
            for (std::size_t i = 0; i < frames.size(); ++i)
                index.emplace(frames[i].frame, static_cast<uint32_t>(i));
            indexed = true;
        }
        const auto it = index.find(frame);
        if (it == index.end())
            return nullptr;
        next = it->second + 1;
        return &frames[it->second];
    }
    void Clear()
    {
        view = nullptr;
        doc = nullptr;
        frames.clear();
        rects.clear();
        index.clear();
        indexed = false;
        next = 0;
        lastTargets = 0;
        spareFrames = {};
        spareRects = {};
    }
};
bool keepsSnapAlignDrawings = true;
AlignKeptDrawings keptAlignDrawings;
uint32_t alignDrawingsWalked = 0;
// Whether a gathering given the frames takes them as they are.
bool gathersOverGivenFrames = true;

// The drawing's edge stamp, and the part of it whose contours wait to be
// built (building them there adds contours without another stamp).
std::array<uint64_t, 7> AlignDrawingStamp(const SHAPE* shape)
{
    const DrawEdgeStamp s = ShapeEdgeStamp(shape);
    const SRECT& c = shape->contourRect;
    return {s.words[0],
            s.words[1],
            s.words[2],
            s.words[3],
            s.words[4],
            (uint64_t{static_cast<uint32_t>(c.xmin)} << 32) | static_cast<uint32_t>(c.xmax),
            (uint64_t{static_cast<uint32_t>(c.ymin)} << 32) | static_cast<uint32_t>(c.ymax)};
}

// A drawing's targets in gathering order: its contours' rectangles, or the
// bounds of its vertices when it has no contours.
void AlignGatherDrawing(SHAPE* shape, std::vector<SnapAlignTargets::Target>& out)
{
    if (shape->contours) {
        AlignGatherContours(shape->contours, out);
    } else {
        const SRECT all = AlignVertexBounds(shape);
        if (!RectIsEmpty(&all) && !AlignRectUnset(all))
            out.push_back(SnapAlignTargets::Target{all, nullptr});
    }
}

bool SameTarget(const SnapAlignTargets::Target& a, const SnapAlignTargets::Target& b)
{
    return a.object == b.object && a.rect.xmin == b.rect.xmin && a.rect.xmax == b.rect.xmax &&
           a.rect.ymin == b.rect.ymin && a.rect.ymax == b.rect.ymax;
}

} // namespace

void SnapAlignTargets::Buckets::Make(std::vector<int64_t> byTarget)
{
    values = std::move(byTarget);
    starts.clear();
    entries.clear();
    if (values.empty()) {
        from = 0;
        last = -1;
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    from = *low;
    last = *high;
    // About one bucket for every four targets, at most 4096.
    const int64_t count = std::clamp<int64_t>(static_cast<int64_t>(values.size()) / 4, 1, 4096);
    width = (last - from) / count + 1;
    const auto bucketOf = [&](int64_t v) { return static_cast<std::size_t>((v - from) / width); };
    starts.assign(static_cast<std::size_t>((last - from) / width) + 2, 0);
    for (const int64_t v : values)
        ++starts[bucketOf(v) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
    entries.resize(values.size());
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        entries[next[bucketOf(values[i])]++] = static_cast<uint32_t>(i);
}

void SnapAlignTargets::Buckets::Near(int64_t at, int64_t threshold, std::vector<uint32_t>& out) const
{
    const int64_t lo = std::max(at - threshold + 1, from), hi = std::min(at + threshold - 1, last);
    if (lo > hi)
        return;
    const auto b0 = static_cast<std::size_t>((lo - from) / width), b1 = static_cast<std::size_t>((hi - from) / width);
    for (uint32_t e = starts[b0]; e < starts[b1 + 1]; ++e) {
        const uint32_t t = entries[e];
        if (values[t] >= lo && values[t] <= hi)
            out.push_back(t);
    }
}

void SnapAlignTargets::Queried() const
{
    if (!indexed && ++queries >= 2)
        Index();
}

void SnapAlignTargets::Index() const
{
    auto made = std::make_shared<BucketIndex>();
    const std::size_t n = targets.size();
    std::vector<int64_t> x0(n), x1(n), xc(n), y0(n), y1(n), yc(n);
    for (std::size_t i = 0; i < n; ++i) {
        const SRECT& r = targets[i].rect;
        x0[i] = r.xmin;
        x1[i] = r.xmax;
        xc[i] = (int64_t{r.xmin} + r.xmax) / 2;
        y0[i] = r.ymin;
        y1[i] = r.ymax;
        yc[i] = (int64_t{r.ymin} + r.ymax) / 2;
    }
    made->left.Make(std::move(x0));
    made->right.Make(std::move(x1));
    made->centreX.Make(std::move(xc));
    made->top.Make(std::move(y0));
    made->bottom.Make(std::move(y1));
    made->centreY.Make(std::move(yc));
    index = made;
    indexed = true;
    takenAgain = false;
    if (keepsSnapAlignIndex) {
        made->targets = targets;
        keptAlignIndex = made;
    }
}

bool SnapAlignTargets::TakeKeptIndex() const
{
    const std::shared_ptr<const BucketIndex> kept = keptAlignIndex;
    if (!keepsSnapAlignIndex || !kept)
        return false;
    const std::vector<Target>& old = kept->targets;
    const std::size_t n = targets.size(), m = old.size();
    std::size_t before = 0;
    while (before < n && before < m && SameTarget(targets[before], old[before]))
        ++before;
    std::size_t after = 0;
    while (after < n - before && after < m - before && SameTarget(targets[n - 1 - after], old[m - 1 - after]))
        ++after;
    // Beyond this many targets differing, the index is made anew.
    const std::size_t most = std::max<std::size_t>(64, n / 32);
    if (n - before - after > most || m - before - after > most)
        return false;
    index = kept;
    indexed = true;
    takenAgain = true;
    sameBefore = static_cast<uint32_t>(before);
    indexAfter = static_cast<uint32_t>(m - after);
    looseEnd = static_cast<uint32_t>(n - after);
    return true;
}

void CSketchView::SetIndexesSnapAlignTargets(bool on)
{
    indexesSnapAlignTargets = on;
}

bool CSketchView::IndexesSnapAlignTargets()
{
    return indexesSnapAlignTargets;
}

void CSketchView::SetIndexesSnapAlignTargetsAtSecondQuery(bool on)
{
    indexesAtSecondQuery = on;
}

bool CSketchView::WantsSnapAlignIndexKept()
{
    return keepsSnapAlignIndex && keptAlignIndex == nullptr;
}

void CSketchView::SetKeepsSnapAlignIndex(bool on)
{
    keepsSnapAlignIndex = on;
    if (!on)
        keptAlignIndex.reset();
}

void SnapAlignSetKeepsDrawings(bool on)
{
    keepsSnapAlignDrawings = on;
    if (!on)
        keptAlignDrawings.Clear();
}

bool SnapAlignKeepsDrawings()
{
    return keepsSnapAlignDrawings;
}

uint32_t SnapAlignDrawingsWalked()
{
    return alignDrawingsWalked;
}

void SnapAlignSetGathersOverGivenFrames(bool on)
{
    gathersOverGivenFrames = on;
}

bool SnapAlignGathersOverGivenFrames()
{
    return gathersOverGivenFrames;
}

void CSketchView::GatherSnapAlignTargets(SnapAlignTargets* out)
{
    GatherSnapAlignTargetsOver(out, nullptr);
}

void CSketchView::GatherSnapAlignTargets(SnapAlignTargets* out, const std::vector<CPicShape*>& frames)
{
    GatherSnapAlignTargetsOver(out, gathersOverGivenFrames ? &frames : nullptr);
}

void CSketchView::GatherSnapAlignTargetsOver(SnapAlignTargets* out, const std::vector<CPicShape*>* frames)
{
    if (!out)
        return;
    out->targets.clear();
    out->index.reset();
    out->indexed = false;
    out->takenAgain = false;
    out->queries = 0;
    alignDrawingsWalked = 0;
    AlignKeptDrawings& kept = keptAlignDrawings;
    const bool keeping = keepsSnapAlignDrawings;
    if (keeping && (kept.view != this || kept.doc != GetDocument()))
        kept.Clear();
    kept.next = 0;
    // What this gathering finds, kept for the next in place of the last's.
    std::vector<AlignKeptFrame> keptFrames;
    std::vector<SRECT> keptRects;
    if (keeping) {
        keptFrames.swap(kept.spareFrames);
        keptRects.swap(kept.spareRects);
        keptFrames.clear();
        keptRects.clear();
        keptFrames.reserve(kept.frames.size());
        keptRects.reserve(kept.rects.size());
        out->targets.reserve(kept.lastTargets);
    }
    const auto gatherFrame = [&](CPicShape* frame) {
        for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev()) {
            CPicBounds b;
            object->GetBounds(&b, false, true);
            if (!AlignRectUnset(b.m_rect))
                out->targets.push_back(SnapAlignTargets::Target{b.m_rect, object});
        }
        SHAPE* shape = &frame->shape;
        if (!keeping) {
            AlignGatherDrawing(shape, out->targets);
            ++alignDrawingsWalked;
            return;
        }
        const std::size_t first = out->targets.size();
        const std::array<uint64_t, 7> stamp = AlignDrawingStamp(shape);
        const AlignKeptFrame* found = kept.Find(frame);
        if (found && found->stamp == stamp) {
            for (uint32_t i = 0; i < found->count; ++i)
                out->targets.push_back(SnapAlignTargets::Target{kept.rects[found->first + i], nullptr});
        } else {
            AlignGatherDrawing(shape, out->targets);
            ++alignDrawingsWalked;
        }
        AlignKeptFrame now{frame, stamp, static_cast<uint32_t>(keptRects.size()),
                           static_cast<uint32_t>(out->targets.size() - first)};
        for (std::size_t i = first; i < out->targets.size(); ++i)
            keptRects.push_back(out->targets[i].rect);
        keptFrames.push_back(now);
    };
    // The frames a walk just made met, or a walk of them here.
    if (frames) {
        for (CPicShape* frame : *frames)
            gatherFrame(frame);
    } else {
        CViewParentIter iter(this, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers);
        while (CPicShape* frame = iter.NextFrame())
            gatherFrame(frame);
    }
    if (keeping) {
        kept.view = this;
        kept.doc = GetDocument();
        kept.lastTargets = out->targets.size();
        kept.spareFrames.swap(kept.frames);
        kept.spareRects.swap(kept.rects);
        kept.frames.swap(keptFrames);
        kept.rects.swap(keptRects);
        kept.index.clear();
        kept.indexed = false;
        kept.next = 0;
    }
    if (!out->TakeKeptIndex() && !indexesAtSecondQuery)
        out->Index();
}

bool CSketchView::GetSnapAlignDelta(const SRECT& bounds, const SPOINT& offset, SPOINT* delta)
{
    return GetSnapAlignDelta(bounds, offset, delta, nullptr);
}

bool CSketchView::GetSnapAlignDelta(const SRECT& bounds, const SPOINT& offset, SPOINT* delta,
                                    const SnapAlignTargets* gathered)
{
    if (!delta || bounds.xmin == kEmptyCoord)
        return false;
    *delta = SPOINT{0, 0};
    CSketchDoc* doc = GetDocument();
    const SRECT moving{AlignClamp32(int64_t{bounds.xmin} + offset.x), AlignClamp32(int64_t{bounds.xmax} + offset.x),
                       AlignClamp32(int64_t{bounds.ymin} + offset.y), AlignClamp32(int64_t{bounds.ymax} + offset.y)};
    const int hGap = doc ? doc->GetSnapAlignHSpacingTwips() : 0;
    const int vGap = doc ? doc->GetSnapAlignVSpacingTwips() : 0;
    const bool vCentre = doc && doc->GetSnapAlignVCenter();
    const bool hCentre = doc && doc->GetSnapAlignHCenter();
    const int pixelSize = GetPixelSize();
    const int64_t threshold = int64_t{pixelSize} * gAssistant.hitMax;
    const bool option = (nubraui::ui::GetCurrentModifiers() & nubraui::ui::kModOption) != 0;

    SnapResult running;
    auto testGathered = [&](const SnapAlignTargets::Target& t) {
        if (t.object && t.object->IsSelected() && !option)
            return;
        running.Merge(AlignTestTarget(t.rect, moving, hGap, vGap, pixelSize, vCentre, hCentre));
    };
    if (gathered)
        gathered->Queried();
    if (gathered && gathered->indexed && gathered->index && indexesSnapAlignTargets) {
        const SnapAlignTargets::BucketIndex& index = *gathered->index;
        // A target gives a candidate on an axis only where one of its
        // coordinates there lies within the threshold of one the moving
        // rectangle's candidates compare it with (its edges, shifted by the
        // spacing, and its centre); the others leave the result as it is.
        // Those asked in the order gathered give the same winner.
        std::vector<uint32_t> near;
        if (threshold > 0) {
            const int64_t mx0 = moving.xmin, mx1 = moving.xmax, my0 = moving.ymin, my1 = moving.ymax;
            for (int64_t at : {mx0, mx1 + hGap, mx1})
                index.left.Near(at, threshold, near);
            for (int64_t at : {mx0 - hGap, mx0, mx1})
                index.right.Near(at, threshold, near);
            for (int64_t at : {my0, my1 + vGap, my1})
                index.top.Near(at, threshold, near);
            for (int64_t at : {my0 - vGap, my0, my1})
                index.bottom.Near(at, threshold, near);
            if (vCentre)
                index.centreX.Near((mx0 + mx1) / 2, threshold, near);
            if (hCentre)
                index.centreY.Near((my0 + my1) / 2, threshold, near);
        }
        // Each found once and in the order gathered, through a bit per
        // target.
        std::vector<uint64_t> found((gathered->targets.size() + 63) / 64, 0);
        auto mark = [&](uint32_t i) { found[i / 64] |= uint64_t{1} << (i % 64); };
        if (!gathered->takenAgain) {
            for (const uint32_t i : near)
                mark(i);
        } else {
            // An earlier gathering's index: its targets placed where they
            // are now, those of the stretch that differs each asked.
            for (const uint32_t i : near) {
                if (i < gathered->sameBefore)
                    mark(i);
                else if (i >= gathered->indexAfter)
                    mark(i - gathered->indexAfter + gathered->looseEnd);
            }
            for (uint32_t i = gathered->sameBefore; i < gathered->looseEnd; ++i)
                mark(i);
        }
        for (std::size_t w = 0; w < found.size(); ++w)
            for (uint64_t bits = found[w]; bits; bits &= bits - 1)
                testGathered(gathered->targets[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
    } else if (gathered) {
        // The same candidates in the same order: the nearest, the later on
        // ties, wins over any grouping of them.
        for (const SnapAlignTargets::Target& t : gathered->targets)
            testGathered(t);
    } else {
        CViewParentIter iter(this, CViewParentIter::kReverse | CViewParentIter::kVisibleLayers);
        while (CPicShape* frame = iter.NextFrame()) {
            for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev()) {
                if (object->IsSelected() && !option)
                    continue;
                CPicBounds b;
                object->GetBounds(&b, false, true);
                if (AlignRectUnset(b.m_rect))
                    continue;
                running.Merge(AlignTestTarget(b.m_rect, moving, hGap, vGap, pixelSize, vCentre, hCentre));
            }
            SHAPE* shape = &frame->shape;
            SnapResult shapeResult;
            if (shape->contours) {
                AlignAddContourTargets(shape->contours, moving, hGap, vGap, pixelSize, vCentre, hCentre, shapeResult);
            } else {
                const SRECT all = AlignVertexBounds(shape);
                if (!RectIsEmpty(&all) && !AlignRectUnset(all))
                    shapeResult = AlignTestTarget(all, moving, hGap, vGap, pixelSize, vCentre, hCentre);
            }
            running.Merge(shapeResult);
        }
    }

    // The stage, shrunk by the border spacing.
    if (doc) {
        SRECT paper;
        doc->GetPaperBounds(&paper);
        const int64_t b = int64_t{doc->GetSnapAlignBorderSpacing()} * 20;
        const int64_t left = b, right = int64_t{paper.xmax} - paper.xmin - b;
        const int64_t top = b, bottom = int64_t{paper.ymax} - paper.ymin - b;
        SnapResult stage;
        const int64_t r = right - moving.xmax, l = left - moving.xmin;
        const bool rOk = std::llabs(r) < threshold, lOk = std::llabs(l) < threshold;
        if (rOk || lOk) {
            const bool useRight = rOk && (!lOk || std::llabs(r) < std::llabs(l));
            stage.x.found = true;
            stage.x.delta = useRight ? r : l;
            AlignVerticalLine(&stage.x.line, useRight ? right : left, moving.ymin, moving.ymax);
        }
        const int64_t bo = bottom - moving.ymax, t = top - moving.ymin;
        const bool bOk = std::llabs(bo) < threshold, tOk = std::llabs(t) < threshold;
        if (bOk || tOk) {
            const bool useTop = tOk && (!bOk || std::llabs(t) < std::llabs(bo));
            stage.y.found = true;
            stage.y.delta = useTop ? t : bo;
            AlignHorizontalLine(&stage.y.line, useTop ? top : bottom, moving.xmin, moving.xmax);
        }
        running.Merge(stage);
    }

    SnapAlignGuide local;
    if (running.x.found) {
        delta->x = static_cast<int32_t>(running.x.delta);
        local.hasVertical = true;
        local.vx = running.x.line.vx;
        local.vy1 = running.x.line.vy1;
        local.vy2 = running.x.line.vy2;
    }
    if (running.y.found) {
        delta->y = static_cast<int32_t>(running.y.delta);
        local.hasHorizontal = true;
        local.hy = running.y.line.hy;
        local.hx1 = running.y.line.hx1;
        local.hx2 = running.y.line.hx2;
    }
    const bool found = local.hasVertical || local.hasHorizontal;
    IStagePlayer* player = GetStagePlayer(false);
    const bool inDrag = player && player->IsInDrag();
    if (found && ShowSnapAlignGuides(this)) {
        m_snapAlign = local;
        m_snapAlignVisible = true;
        if (inDrag)
            InvalidateGuideArea(this, &m_snapAlign);
    } else {
        m_snapAlignVisible = false;
        if (inDrag) {
            m_snapAlign.hasVertical = false;
            m_snapAlign.hasHorizontal = false;
        }
    }
    return found;
}
