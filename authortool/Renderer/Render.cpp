/*
 * Turns fills, curves, bitmaps and clip masks into two linked lists, edges in device sub-pixels
 * and the colours those edges name, which Paint then has rasterised. A begin call sets `color1`,
 * `color2`, `fillRule` and `pen`; the line and curve calls after it transform their points, clip
 * and split the result, and store edges carrying that state. `paintDepth` ties it together, as it
 * forms the high half of a colour's `order` and part of the key under which a fill is found again.
 * A clip runs DefineClip, mask shapes, BeginClip, clipped shapes, EndClip. Tapes keep finished
 * edges and colour requests, call records keep calls with untransformed points, and a step they
 * cannot hold breaks them.
 */
#include "Renderer/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <tuple>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Spin.h"
#include "Renderer/RenderTape.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace {

// Both kinds of split in AddCurveDirected test against this limit, so recursion ends even for a
// curve that never gets small or monotone enough.
constexpr int kMaxCurveDepth = 15;
// A curve is split until its spans are at most this many sub-pixels.
constexpr int32_t kMaxEdgeSpan = 256;
constexpr uint32_t kEdgeTag = 0x22222222u;
constexpr uint32_t kColorTag = 0x44444444u;

// Depth fills the high 32 bits, so comparing two orders compares depth first and the low bits only
// break ties: depth 3 gives 0x300000000. The step through uint32_t stops a negative depth from
// being sign-extended.
uint64_t DepthKey(int32_t depth)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(depth)) << 32;
}

uint32_t DepthOf(uint64_t order)
{
    return static_cast<uint32_t>(order >> 32);
}

// Matrices in doubles for inverses that keep their precision.
struct MatD {
    // Points are row vectors: x' = a*x + c*y + tx and y' = b*x + d*y + ty. Then and InvertToFixed
    // both depend on this layout.
    double a, b, c, d, tx, ty;
};

// Only the four linear terms are 16.16 and get divided (0x18000 becomes 1.5); the translation is
// already in whole units and is taken as it is.
MatD ToD(const MATRIX& m)
{
    return {m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0, double(m.tx), double(m.ty)};
}

// First m then n.
MatD Then(const MatD& m, const MatD& n)
{
    return {m.a * n.a + m.b * n.c,           m.a * n.b + m.b * n.d,           m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d,           m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
}

int32_t RoundClamp(double v)
{
    // Only NaN differs from itself. It has to be caught here, because std::clamp would let it
    // through to the integer conversion.
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::lrint(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The inverse in 16.16 terms and translation; false when singular.
bool InvertToFixed(const MatD& m, MATRIX* out, bool translationFixed)
{
    // The determinant is tested before any division. An infinite or NaN value is refused like
    // zero, and `out` is then left untouched, so the caller has to supply a fallback.
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0.0 || !std::isfinite(det))
        return false;
    MatD inv;
    // Without skew each axis is inverted by one division of its own, which avoids the rounding of
    // the determinant's products: a = 4, tx = 40 gives 0.25 and -10.
    if (m.b == 0.0 && m.c == 0.0) {
        inv = {1.0 / m.a, 0.0, 0.0, 1.0 / m.d, -m.tx / m.a, -m.ty / m.d};
    } else {
        inv.a = m.d / det;
        inv.b = -m.b / det;
        inv.c = -m.c / det;
        inv.d = m.a / det;
        // The inverse translation is the negated translation put through the inverse linear part,
        // so inv.a to inv.d have to be set first.
        inv.tx = -(m.tx * inv.a + m.ty * inv.c);
        inv.ty = -(m.tx * inv.b + m.ty * inv.d);
    }
    // The translation comes out either in 16.16 (times 65536) or in the units it came in, as the
    // caller needs; the linear terms are 16.16 in both cases.
    const double t = translationFixed ? 65536.0 : 1.0;
    *out = MATRIX{RoundClamp(inv.a * 65536.0), RoundClamp(inv.b * 65536.0), RoundClamp(inv.c * 65536.0),
                  RoundClamp(inv.d * 65536.0), RoundClamp(inv.tx * t), RoundClamp(inv.ty * t)};
    return true;
}

// Colour tables of renderers that were done, every bucket empty, with the
// storage of their lists of buckets used: a view paints through a new
// renderer every time, and a table made anew is faulted in again on every
// paint. A few, for renderers at work on several threads at once; never
// freed (a renderer may be destroyed as the program ends).
struct SpareColorTables {
    // Guards both lists below; TakeColorTable and KeepColorTable hold it while they swap storage
    // in or out.
    std::mutex lock;
    std::vector<std::vector<RColor*>> buckets;
    std::vector<std::vector<uint32_t>> used;
};

// Applies to each of the two lists separately. A table that finds its list full is simply freed
// with its renderer.
constexpr size_t kKeptColorTables = 4;

// Built on the first call; the language makes that initialisation happen once even when several
// threads arrive together.
SpareColorTables& SpareTables()
{
    static auto* spare = new SpareColorTables;
    return *spare;
}

} // namespace

// Produces the matrix that leads from a buffer pixel back to a bitmap pixel. The forward matrix,
// bitmap then device, is in sub-pixels, so all six terms are scaled by 1/factor before inverting.
// With factor 4, an identity bitmap matrix and a device matrix of a = d = 4.0, tx = 40, the
// forward matrix becomes scale 1, tx 10, and `out` gets a = 0x10000, tx = -655360. A singular
// matrix gives identity, so `out` is set in every case.
void BitmapMatrixSetup(const MATRIX& device, const MATRIX& bitmap, int factor, MATRIX& out)
{
    const double s = factor == 4 ? 0.25 : factor == 2 ? 0.5 : 1.0;
    MatD m = Then(ToD(bitmap), ToD(device));
    m = {m.a * s, m.b * s, m.c * s, m.d * s, m.tx * s, m.ty * s};
    if (!InvertToFixed(m, &out, true))
        MatrixIdentity(&out);
}

// ---------------------------------------------------------------------------
// Set-up.

CRender::CRender(CBitBuffer* bits, SRECT* clip, SPOINT* originPoint, signed char antialias, signed char smooth)
    : edgePool_(sizeof(REdge), 600, 0, kEdgeTag), colorPool_(sizeof(RColor), 128, 0, kColorTag)
{
    TakeColorTable();
    cxform.Clear();
    // Has to come before the clip below, which is moved by this origin.
    if (originPoint)
        origin = *originPoint;
    // SRECT lists xmin, xmax, ymin, ymax. A given clip is shifted into the renderer's own
    // coordinates; with no clip the whole bitmap is used, and with no valid bits the rectangle
    // stays empty.
    SRECT r{0, 0, 0, 0};
    if (clip) {
        r = *clip;
        RectOffset(-origin.x, -origin.y, &r);
    } else if (bits && bits->BitsValid()) {
        r = SRECT{0, bits->width(), 0, bits->height()};
    }
    if (bits)
        bits->LockBits();
    // Smoothing raises the quality only together with antialiasing; either flag alone leaves it at
    // 1.
    quality = (antialias && smooth) ? 2 : 1;
    this->antialias = antialias ? 1 : 0;
    Attach(bits, &r, antialias ? 4 : 1);
    BeginPaint();

    // The sub-pixel factor in 16.16: 4 becomes 0x40000, the value SetTransform compares with
    // before it accepts a ready-made four-times matrix.
    const SFIXED f = subPixelFactor << 16;
    scaleMatrix = MATRIX{f, 0, 0, f, 0, 0};
    MatrixInvert(&scaleMatrix, &invScaleMatrix);
    minWidth = pixelUnit = subPixelFactor;
    deviceMatrix = scaleMatrix;
    lineMatrix = scaleMatrix;
}

// Order matters: Clear empties the buckets and the list of used ones, and KeepColorTable hands a
// table on only in that state. Swapped round, the table would still point at this renderer's
// colours and would not be kept.
CRender::~CRender()
{
    Clear();
    KeepColorTable();
    if (Bits())
        Bits()->UnlockBits();
}

// Runs from the constructor, while `hash_` and `usedBuckets_` are still empty, so a swap leaves
// nothing behind in the spare lists but an empty vector, which is popped at once.
void CRender::TakeColorTable()
{
    if (CRaster::KeepsTablesBetweenPaints()) {
        SpareColorTables& spare = SpareTables();
        const std::lock_guard<std::mutex> hold(spare.lock);
        if (!spare.buckets.empty()) {
            hash_.swap(spare.buckets.back());
            spare.buckets.pop_back();
        }
        if (!spare.used.empty()) {
            usedBuckets_.swap(spare.used.back());
            spare.used.pop_back();
        }
    }
    // Covers both the case where no spare was at hand and the one where tables are not kept. A
    // spare passes the test, since KeepColorTable takes in only tables of this size, and is not
    // filled again.
    if (hash_.size() != kColorBuckets)
        hash_.assign(kColorBuckets, nullptr);
}

void CRender::KeepColorTable()
{
    // Clear emptied the buckets it used; no other bucket was filled.
    if (!CRaster::KeepsTablesBetweenPaints() || !usedBuckets_.empty() || hash_.size() != kColorBuckets)
        return;
    SpareColorTables& spare = SpareTables();
    const std::lock_guard<std::mutex> hold(spare.lock);
    // Swapping with a new empty vector moves the storage without copying it, and leaves `hash_`
    // empty for the destructor.
    if (spare.buckets.size() < kKeptColorTables) {
        spare.buckets.emplace_back().swap(hash_);
    }
    // A list that never held a bucket has no storage worth a place among the spares.
    if (spare.used.size() < kKeptColorTables && usedBuckets_.capacity() > 0) {
        spare.used.emplace_back().swap(usedBuckets_);
    }
}

// Sets the width of one pixel in sub-pixels for the given scale. The fraction is dropped and the
// result kept within 1 to 65536: factor 4 at scale 0.3 gives 1.2, stored as 1, and scale 0 gives 1
// as well, so `minWidth` is never zero. Neither record has a place for a scale, hence the two
// breaks.
void CRender::SetScale(double s)
{
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    scale = s;
    const double unit = subPixelFactor == 1 ? s : subPixelFactor * s;
    minWidth = pixelUnit = std::max(1, static_cast<int32_t>(std::clamp(unit, 0.0, 65536.0)));
}

// A running call record breaks here, but a tape does not: TapeColor compares the transforms when a
// colour is next asked for, so a change that is undone before then, or a matrix change that only
// solid fills see, does no harm to it.
void CRender::SetTransform(MATRIX* view, MATRIX* line, MATRIX* view4, ColorTransform* cx)
{
    if (calls_)
        BreakCalls();
    // Subtracts in 64 bits and pins the result to the 32-bit range, so a translation near the
    // limit sticks there instead of wrapping round to the other side.
    auto less = [](SCOORD v, int64_t d) {
        return static_cast<SCOORD>(std::clamp<int64_t>(int64_t{v} - d, INT32_MIN, INT32_MAX));
    };
    // `view4` is already in quarter pixels and so fits only a scale of exactly four. The origin is
    // in whole pixels and is multiplied to match: an origin of 10 takes off 40.
    if (view4 && scaleMatrix.a == 0x40000) {
        deviceMatrix = *view4;
        deviceMatrix.tx = less(deviceMatrix.tx, int64_t{origin.x} * 4);
        deviceMatrix.ty = less(deviceMatrix.ty, int64_t{origin.y} * 4);
    } else {
        // Here the origin comes off while the matrix is still in whole pixels; the concatenation
        // afterwards scales the linear part and the translation together.
        MATRIX m;
        if (view)
            m = *view;
        else
            MatrixIdentity(&m);
        m.tx = less(m.tx, origin.x);
        m.ty = less(m.ty, origin.y);
        MatrixConcat(&m, &scaleMatrix, &deviceMatrix);
    }
    // A separate line matrix is scaled but not shifted by the origin, whereas the fallback is the
    // device matrix, in which the origin is already taken off.
    if (line)
        MatrixConcat(line, &scaleMatrix, &lineMatrix);
    else
        lineMatrix = deviceMatrix;
    if (cx)
        cxform = *cx;
    else
        cxform.Clear();
}

// From drawing coordinates to the device sub-pixels that `pen` and the edges are in.
void CRender::Transform(const SPOINT* in, SPOINT* out) const
{
    MatrixTransformPoint(&deviceMatrix, in, out);
}

// ---------------------------------------------------------------------------
// Lists.

void CRender::FreeBlendRecords(BlendStack* stack)
{
    // Frees each record with its buffer and nulls the slot, so a second call does nothing. Count,
    // modes and depths stay as they were; callers that want an empty stack assign a new one
    // afterwards.
    for (BlendRecord*& r : stack->record) {
        if (r) {
            SFree(r->buffer);
            SFree(r);
            r = nullptr;
        }
    }
}

// Gives a colour its own picture of the open layers, which outlives EndBlendLayer and the reset in
// Paint. The caller owns the result and frees it through FreeColor. If memory runs out the result
// is null, never a partial stack.
BlendStack* CRender::CopyBlendStack() const
{
    BlendStack* copy = nullptr;
    if (SAlloc(sizeof(BlendStack), &copy) != 0)
        return nullptr;
    copy->count = blend.count;
    copy->spare = blend.spare;
    std::copy(std::begin(blend.lastDepth), std::end(blend.lastDepth), copy->lastDepth);
    std::copy(std::begin(blend.beginDepth), std::end(blend.beginDepth), copy->beginDepth);
    std::copy(std::begin(blend.mode), std::end(blend.mode), copy->mode);
    for (int i = 0; i < BlendStack::maxLevels; ++i) {
        if (!blend.record[i])
            continue;
        if (SAlloc(sizeof(BlendRecord), &copy->record[i]) != 0) {
            for (BlendRecord*& r : copy->record)
                SFree(r);
            SFree(copy);
            return nullptr;
        }
        copy->record[i]->cxform = blend.record[i]->cxform;
        copy->record[i]->buffer = nullptr;   // buffers are not shared
    }
    return copy;
}

// This list owns the colours: Clear frees what is on it. Colours made outside the hash table, for
// clips and drawn bitmaps, are reached only from here.
void CRender::PushColor(RColor* c)
{
    c->nextColor = colorList_;
    colorList_ = c;
}

// Does not unlink the colour from `colorList_` or its hash bucket. Clear, its caller, discards
// both as a whole.
void CRender::FreeColor(RColor* c)
{
    c->FreeCache();
    if (c->blend) {
        FreeBlendRecords(c->blend);
        SFree(c->blend);
        c->blend = nullptr;
    }
    colorPool_.Free(c);
}

void CRender::Clear()
{
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    for (REdge* e = edgeList_; e;) {
        // The link is read before the item returns to the pool, as its contents may not be relied
        // on afterwards.
        REdge* next = e->next;
        edgePool_.Free(e);
        e = next;
    }
    edgeList_ = nullptr;
    for (RColor* c = colorList_; c;) {
        RColor* next = c->nextColor;
        FreeColor(c);
        c = next;
    }
    colorList_ = nullptr;
    // Only buckets that received a colour are reset, which spares a walk over the whole table.
    // Missing one would leave a pointer to a freed colour for the next lookup, or for the next
    // renderer that takes the table over.
    for (uint32_t bucket : usedBuckets_)
        hash_[bucket] = nullptr;
    usedBuckets_.clear();
    paintDepth = 0;
    clipColor = nullptr;
    // The records must be freed before the stack is overwritten, as the assignment drops the only
    // pointers to them.
    FreeBlendRecords(&blend);
    blend = BlendStack{};
    color1 = color2 = nullptr;
    pathActive = false;
    strokeMode = 0;
}

// Layers still open are dropped first; colours made inside them rely on the copies they took when
// they were created. The edge and colour lists are not emptied here, which is left to Clear.
void CRender::Paint()
{
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    BeginPaint();
    FreeBlendRecords(&blend);
    blend = BlendStack{};
    AddEdges(edgeList_);
    PaintBits();
}

// ---------------------------------------------------------------------------
// Edges.

void CRender::StoreEdge(const CURVE& c, int8_t dir)
{
    // An edge that finds no memory is dropped without notice, and the rest of the shape goes on.
    auto* e = static_cast<REdge*>(edgePool_.Alloc());
    if (!e)
        return;
    bool straight = c.isLine != 0;
    if (!straight) {
        // Flatness is the distance from the chord's midpoint to the control point, estimated
        // without a square root as the larger part plus half the smaller. Anchors (0,0) and (10,0)
        // with control (5,1) give 1, below 2, so it counts as a line; control (5,3) gives 3 and
        // stays a curve.
        const double dx = std::fabs((double(c.anchor1.x) + c.anchor2.x) / 2.0 - c.control.x);
        const double dy = std::fabs((double(c.anchor1.y) + c.anchor2.y) / 2.0 - c.control.y);
        straight = dx + dy - std::min(dx, dy) / 2.0 < 2.0;
    }
    // Every field is set (the pool's items come as they were left).
    e->next = edgeList_;
    e->color1 = color1;
    e->color2 = color2;
    e->x0 = c.anchor1.x;
    e->y0 = c.anchor1.y;
    e->cx = c.control.x;
    e->cy = c.control.y;
    e->x1 = c.anchor2.x;
    e->y1 = c.anchor2.y;
    e->isLine = straight ? 1 : 0;
    e->fillRule = static_cast<uint8_t>(fillRule);
    e->dir = dir;
    e->reserved = 0;
    // Width 0 marks an edge that belongs to a fill; `strokeWidth` may still hold the value of an
    // earlier stroke.
    e->strokeWidth = strokeMode ? strokeWidth : 0;
    edgeList_ = e;
    if (tape_)
        TapeEdge(*e);
}

// `sign` is +1 when the curve's points run in the direction of travel, -1
// when they run against it; halves of a split keep the direction of travel.
void CRender::AddCurveDirected(CURVE c, int8_t sign)
{
    // Edges are stored with y increasing, and `dir` keeps the lost direction for winding. A line
    // drawn from y = 80 to y = 20 with sign 1 is stored as 20 to 80 with dir -1.
    int8_t dir = sign;
    if (c.anchor1.y > c.anchor2.y) {
        CurveReverse(&c);
        dir = static_cast<int8_t>(-sign);
    }
    const int32_t y0 = c.anchor1.y, y1 = c.anchor2.y;

    // A curve lies inside the bounds of its points: above, below or right
    // of the clip it changes no pixel.
    // The bounds of its points (as CurveBounds gives them, worked out here:
    // they are asked for every edge).
    SRECT b;
    if (c.anchor1.x == rectEmptyValue || c.anchor2.x == rectEmptyValue || c.control.x == rectEmptyValue) {
        CurveBounds(&c, &b);
    } else {
        b.xmin = std::min(std::min(c.anchor1.x, c.anchor2.x), c.control.x);
        b.xmax = std::max(std::max(c.anchor1.x, c.anchor2.x), c.control.x);
        b.ymin = std::min(std::min(c.anchor1.y, c.anchor2.y), c.control.y);
        b.ymax = std::max(std::max(c.anchor1.y, c.anchor2.y), c.control.y);
    }
    const SRECT& clip = ClipRect();
    // Held in 64 bits so that the clip's edges times the factor cannot overflow.
    const int64_t S = subPixelFactor;
    const int64_t top = clip.ymin * S, bottom = clip.ymax * S;
    // The left side is missing from this test on purpose of the fill: an edge left of the clip
    // still decides whether the pixels to its right are inside. For clip rows 0 to 100 at factor
    // 4, a curve ending at y = 0 or starting at y = 400 is dropped.
    if (b.ymax <= top || b.ymin >= bottom || b.xmin >= clip.xmax * S)
        return;

    // A control point above or below both ends means the curve turns back in y. The stored edge
    // should run one way only, so it is cut at the turning point.
    if (!c.isLine && (c.control.y < y0 || c.control.y > y1)) {
        const bool above = c.control.y < y0;
        const int64_t dist = above ? int64_t{y0} - c.control.y : int64_t{c.control.y} - y1;
        // An overshoot under 3 sub-pixels is flattened by moving the control point level with the
        // nearer end, which is also how the recursion ends once it is too deep.
        if (dist < 3 || curveDepth_ > kMaxCurveDepth) {
            c.control.y = above ? y0 : y1;
        } else {
            // Split at the y extreme: t = |y0 - cy| / |y0 - 2 cy + y1|.
            const int64_t num = std::llabs(int64_t{y0} - c.control.y);
            const int64_t den = std::llabs(int64_t{y0} - 2 * int64_t{c.control.y} + y1);
            SFIXED t = 0x7fffffff;
            // The quotient num/den in 16.16, rounded to nearest. For y0 = 0, control -50, y1 =
            // 100: num is 50, den is 200, and t comes out as 0x4000, a quarter. The cap keeps the
            // value within SFIXED.
            if (den != 0)
                t = static_cast<SFIXED>(std::min<int64_t>((num * 0x20000 + den) / (2 * den), 0x7fffffff));
            CURVE first, second;
            CurveDivide(&c, t, &first, &second);
            ++curveDepth_;
            // `dir` is passed and not `sign`, because `c` may have been reversed above and the
            // halves follow its present order. A half that runs upwards is reversed again in its
            // own call.
            AddCurveDirected(first, dir);
            AddCurveDirected(second, dir);
            --curveDepth_;
            return;
        }
    }
    // Tested only after the split above, since a curve whose ends are level may still bulge
    // between them; what arrives here with equal ends is flat.
    if (y0 == y1)
        return;   // horizontal: crosses no scanline

    // Wholly left of the clip, only the toggle counts: a vertical line just
    // left of it, over the clip's rows.
    if (b.xmax < clip.xmin * S) {
        // One sub-pixel left of the clip: xmin 10 at factor 4 gives x = 39. The rows are cut to
        // one sub-pixel beyond the clip at either end, so a long edge far to the left costs no
        // more than the clip's height.
        const auto x = static_cast<int32_t>(clip.xmin * S - 1);
        const SPOINT a{x, static_cast<int32_t>(std::max<int64_t>(y0, top - 1))};
        const SPOINT z{x, static_cast<int32_t>(std::min<int64_t>(y1, bottom + 1))};
        CURVE v;
        CurveSetLine(&a, &z, &v);
        StoreEdge(v, dir);
        return;
    }

    // Lines are exempt, whatever their length. A curve 600 sub-pixels tall with its control point
    // at mid-height gives halves of 300 and then quarters of 150, which are stored.
    if (!c.isLine && curveDepth_ <= kMaxCurveDepth &&
        (int64_t{b.ymax} - b.ymin > kMaxEdgeSpan || int64_t{b.xmax} - b.xmin >= kMaxEdgeSpan + 1)) {
        CURVE first, second;
        CurveDivide(&c, 0x8000, &first, &second);
        ++curveDepth_;
        AddCurveDirected(first, dir);
        AddCurveDirected(second, dir);
        --curveDepth_;
        return;
    }
    StoreEdge(c, dir);
}

// Takes a curve already in device sub-pixels and gives it the current colours and rule. It works
// on a copy, so the caller's curve is not reversed. Call records have no operation for it and
// break.
void CRender::AddCurve(CURVE* curve)
{
    if (calls_)
        BreakCalls();
    AddCurveDirected(*curve, 1);
}

void CRender::AddLineEdge(const SPOINT& a, const SPOINT& b)
{
    // A line of no length would add no crossing; AddPath relies on this when it closes an outline
    // that already ends at its start.
    if (a == b)
        return;
    CURVE c;
    CurveSetLine(&a, &b, &c);
    AddCurveDirected(c, 1);
}

// ---------------------------------------------------------------------------
// Colours.

RColor* CRender::GetColor(SHAPE_FILL* fill)
{
    RColor* c = FindColor(fill);
    // Every request is taped, also one answered from the table. The fill is passed as the caller
    // gave it, before the colour transform, because a replay applies the transform again.
    if (tape_ && fill)
        TapeColor(*fill, c);
    return c;
}

// Finds or makes the colour for a fill at the current depth. While a mask is being defined the
// fill's own look is ignored and a clip colour is returned. Null means no colour: no fill was
// given, the mask is nested too deep, or memory ran out. New colours go on the owning list and,
// unless they are clip colours, into the hash table.
RColor* CRender::FindColor(SHAPE_FILL* fillIn)
{
    if (!fillIn)
        return nullptr;
    // Keeps the innermost open layer informed of the latest depth drawn in it.
    if (blend.count)
        blend.lastDepth[blend.count - 1] = paintDepth;

    if (definingClip) {
        if (clipOverflow > 0 || clipTop < 0)
            return nullptr;
        // The high half is the depth at which the mask began and the low half the depth of the
        // shape now drawn, so a mask's colours stay together in order: a mask begun at 5 with a
        // shape at 7 gives 0x500000007.
        const uint64_t key = clipStack[clipTop] | static_cast<uint32_t>(paintDepth);
        // A colour of this mask already: one shape's fills share it, a
        // later shape (at another depth) joins a colour of its own to it,
        // so that the shapes add up where they overlap instead of
        // toggling one colour twice.
        const bool ofThisMask = clipColor && clipColor != clipOuter[clipTop];
        if (ofThisMask && clipColor->order == key)
            return clipColor;
        auto* c = static_cast<RColor*>(colorPool_.Alloc());
        if (!c)
            return nullptr;
        c->SetUp(this);
        c->kind = RColor::kindClip;
        c->clipJoinsParent = ofThisMask ? 1 : 0;
        // The parent is the clip colour current so far, either an earlier one of this mask or the
        // enclosing mask's; with none, the chain gets its end marker, which ClipChainHasMore
        // recognises in EndClip.
        c->clipParent = clipColor ? clipColor : ClipChainEnd();
        c->blue = 255;
        c->alpha = 255;
        c->transparent = 1;
        c->order = key;
        PushColor(c);
        c->BuildCache();
        clipColor = c;
        return c;
    }

    // The fill as given, or its copy under the colour transform.
    SHAPE_FILL transformed;
    const SHAPE_FILL* given = fillIn;
    if (cxform.flags) {
        transformed = *fillIn;
        transformed.color = cxform.Apply(transformed.color);
        if (transformed.style & SHAPE_FILL::fillGradientBit) {
            for (int i = 0; i < std::min<int>(transformed.gradCount, SHAPE_FILL::maxGradient); ++i)
                transformed.colorArray[i] = cxform.Apply(transformed.colorArray[i]);
        }
        given = &transformed;
    }
    const SHAPE_FILL& f = *given;
    // The gradient bit is tested first, so a style with both bits set is treated as a gradient.
    const uint8_t kind = (f.style & SHAPE_FILL::fillGradientBit) ? RColor::kindGradient
                         : (f.style & SHAPE_FILL::fillBitmapBit) ? RColor::kindBitmap
                                                                 : RColor::kindSolid;
    const int32_t pattern = f.auxValue;
    const uint8_t count = static_cast<uint8_t>(std::min<int>(f.gradCount, SHAPE_FILL::maxGradient));
    const uint8_t spread = (f.gradFlags & SHAPE_FILL::gradReflect)  ? GradColorRamp::spreadReflect
                           : (f.gradFlags & SHAPE_FILL::gradRepeat) ? GradColorRamp::spreadRepeat
                                                                    : GradColorRamp::spreadPad;
    const SRGB col = f.color;
    // Fills at many depths would crowd a few buckets by the sum below alone, so colour, depth and
    // pattern are also scrambled together and the top ten bits used.
    const uint32_t mixed = (col.all ^ (static_cast<uint32_t>(paintDepth) * 0x9E3779B1u) ^
                            (static_cast<uint32_t>(pattern) * 0x85EBCA77u)) * 0xC2B2AE3Du;
    // The low five bits come from the plain sum and the next ten from `mixed`, giving 0 to 32767.
    // `hash_` must have at least that many entries, as the index is not checked.
    const uint32_t bucket =
        ((uint32_t{f.style} + ((uint32_t{col.rgb.blue} + col.rgb.green + col.rgb.red) >> 3) +
          static_cast<uint32_t>(paintDepth) + static_cast<uint32_t>(pattern)) & 31) |
        ((mixed >> 22) << 5);

    for (RColor* c = hash_[bucket]; c; c = c->nextHash) {
        // The depth must match too: the same red at depths 4 and 5 needs two records, since each
        // carries its own `order`.
        if (c->rgb.all != col.all || DepthOf(c->order) != static_cast<uint32_t>(paintDepth) ||
            c->pattern != pattern || c->kind != kind)
            continue;
        if (kind == RColor::kindBitmap) {
            // The bitmap's pixels are not transformed yet, so the colour transform is part of the
            // match. A gradient needs no such test, as its ramp colours were transformed above.
            if (c->bitmap != f.bits || c->fillType != f.style || !c->cxform.Equal(cxform) ||
                !MatrixEqual(&c->fillMatrix, &f.matrix))
                continue;
        } else if (kind == RColor::kindGradient) {
            if (c->ramp.count != count || c->fillType != f.style || !MatrixEqual(&c->fillMatrix, &f.matrix) ||
                c->ramp.spread != spread || c->ramp.focal != f.focalPoint)
                continue;
            bool same = true;
            for (int i = 0; i < count && same; ++i)
                same = c->ramp.ratio[i] == f.posArray[i] && c->ramp.color[i].all == f.colorArray[i].all;
            if (!same)
                continue;
        }
        return c;
    }

    auto* c = static_cast<RColor*>(colorPool_.Alloc());
    if (!c)
        return nullptr;
    c->SetUp(this);
    c->pattern = pattern;
    c->options = f.auxKind;
    c->rgb = col;
    c->clipParent = clipColor;
    // Copied now because the layers may be closed long before Paint runs.
    if (blend.count && pattern == 0)
        c->blend = CopyBlendStack();
    c->kind = kind;

    if (kind == RColor::kindBitmap) {
        c->bitmap = f.bits;
        c->fillType = f.style;
        c->cxform = cxform;
        // An alpha multiplier below 256 or a negative alpha offset can make opaque pixels
        // see-through, so even a bitmap without alpha is then marked transparent.
        const bool cxAlpha = cxform.flags && (cxform.aa < 256 || cxform.ab < 0);
        c->transparent = pattern ? 0 : (cxAlpha || (f.bits && f.bits->transparent)) ? 1 : 0;
        c->fillMatrix = f.matrix;
        BitmapMatrixSetup(deviceMatrix, f.matrix, subPixelFactor, c->invMatrix);
    } else if (kind == RColor::kindGradient) {
        c->fillType = f.style;
        c->ramp.focal = f.focalPoint;
        c->ramp.spread = spread;
        c->ramp.count = count;
        // One stop with alpha below 255 is enough to make the whole gradient transparent, unless a
        // pattern is set.
        bool opaque = true;
        for (int i = 0; i < count; ++i) {
            c->ramp.ratio[i] = f.posArray[i];
            c->ramp.color[i] = f.colorArray[i];
            opaque &= f.colorArray[i].rgb.alpha == 255;
        }
        c->transparent = (pattern || opaque) ? 0 : 1;
        c->fillMatrix = f.matrix;
        // Buffer pixels from the device matrix; translations times 256 keep
        // sub-unit precision in the 16.16 inverse.
        MatD p = Then(ToD(deviceMatrix), ToD(invScaleMatrix));
        p.tx *= 256.0;
        p.ty *= 256.0;
        MatD fm = ToD(f.matrix);
        fm.tx *= 256.0;
        fm.ty *= 256.0;
        const MatD m = Then(fm, p);
        if (!InvertToFixed(m, &c->invMatrix, false) || (m.a == 0 && m.b == 0 && m.c == 0 && m.d == 0))
            MatrixIdentity(&c->invMatrix);
    } else {
        // With a pattern the channels are stored as given and the alpha is full, whatever the
        // fill's alpha says.
        if (pattern) {
            c->alpha = 255;
            c->red = col.rgb.red;
            c->green = col.rgb.green;
            c->blue = col.rgb.blue;
        } else {
            const uint32_t a = col.rgb.alpha;
            c->alpha = static_cast<uint16_t>(a);
            // Channels are premultiplied by (alpha + 1) / 256: red 200 at alpha 127 becomes 200 *
            // 128 >> 8 = 100. `rgb` keeps the unmultiplied colour, which the lookup compares.
            if (a <= 254) {
                c->transparent = 1;
                c->red = static_cast<uint16_t>((col.rgb.red * (a + 1)) >> 8);
                c->green = static_cast<uint16_t>((col.rgb.green * (a + 1)) >> 8);
                c->blue = static_cast<uint16_t>((col.rgb.blue * (a + 1)) >> 8);
            } else {
                c->red = col.rgb.red;
                c->green = col.rgb.green;
                c->blue = col.rgb.blue;
            }
        }
    }
    // Orders colours of equal depth by pattern, then the top three bits of red, the top three of
    // green and the top four of blue. Red 255, green 128, blue 64 without a pattern gives 0xe44.
    // Close colours can get the same value, so `order` is not a unique key.
    const uint32_t low = (static_cast<uint32_t>(pattern * 0x4000) & 0xffff) | ((uint32_t{col.rgb.red} << 4) & 0xe00) |
                         (uint32_t{col.rgb.blue} >> 4) | ((uint32_t{col.rgb.green} >> 1) & 0x70);
    c->order = DepthKey(paintDepth) | low;
    // Must be tested before the colour is linked in; the bucket is then listed once, however many
    // colours join it, and Clear knows to empty it.
    if (!hash_[bucket])
        usedBuckets_.push_back(bucket);
    c->nextHash = hash_[bucket];
    hash_[bucket] = c;
    PushColor(c);
    c->BuildCache();
    return c;
}

// ---------------------------------------------------------------------------
// Fills.

bool CRender::BeginFill(SHAPE_FILL* left, SHAPE_FILL* right, SPOINT* start, int rule)
{
    // Recorded first, while the arguments are as given and before GetColor or the pen change
    // anything.
    if (calls_)
        RecordCall(RenderCalls::kBeginFill, start, nullptr, false, left, right, rule);
    Spin();
    // The count lets a replay make the same number of Spin calls.
    if (tape_)
        ++tape_->spins;
    strokeMode = 0;
    fillRule = rule;
    color1 = GetColor(left);
    color2 = GetColor(right);
    // Rule 0 allows a colour on either side of the edge. Equal colours, including two nulls, leave
    // no visible border, so the path is switched off. With one colour only, it is moved to
    // `color1` and the edge becomes one-sided under rule 1.
    if (rule == 0) {
        if (color1 == color2) {
            pathActive = false;
        } else {
            if (!color1) {
                color1 = color2;
                color2 = nullptr;
                fillRule = 1;
            } else if (!color2) {
                fillRule = 1;
            }
            pathActive = true;
        }
    } else {
        // The other rules fill with the left colour alone; without it the path draws nothing.
        color2 = nullptr;
        pathActive = color1 != nullptr;
    }
    // Done even for an inactive path, so `pen` follows the start point either way.
    if (start)
        Transform(start, &pen);
    return pathActive;
}

// Moves the pen without an edge and without asking whether the path is active, unlike the two
// calls below.
void CRender::FillMoveTo(SPOINT* point)
{
    if (calls_)
        RecordCall(RenderCalls::kMoveTo, point, nullptr, false);
    Transform(point, &pen);
}

void CRender::AddFillLine(SPOINT* anchor)
{
    if (calls_)
        RecordCall(RenderCalls::kFillLine, anchor, nullptr, false);
    // For an inactive path the pen stays put as well, so `pen` is only current after a begin or a
    // move.
    if (!pathActive)
        return;
    SPOINT a;
    Transform(anchor, &a);
    AddLineEdge(pen, a);
    pen = a;
}

void CRender::AddFillCurve(SPOINT* control, SPOINT* anchor)
{
    if (calls_)
        RecordCall(RenderCalls::kFillCurve, control, anchor, false);
    if (!pathActive)
        return;
    // All three points are in sub-pixels before the curve is built: `pen` was transformed when it
    // was set.
    SPOINT ctl, a;
    Transform(control, &ctl);
    Transform(anchor, &a);
    CURVE c;
    CurveSet(&pen, &ctl, &a, &c);
    AddCurveDirected(c, 1);
    pen = a;
}

void CRender::AddPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, int rule)
{
    if (calls_)
        BreakCalls();
    if (!path || path->nPoints < 2)
        return;
    SPOINT first = path->points[0].pt;
    if (fill) {
        // The fill and the outline each take a depth of their own, so their colours never share a
        // record or an `order`.
        ++paintDepth;
        if (BeginFill(fill, nullptr, &first, rule)) {
            PATH_STEPPER st;
            PathInitStepper(path, &st);
            CURVE c;
            while (PathStep(&st, &c)) {
                if (c.isLine)
                    AddFillLine(&c.anchor2);
                else
                    AddFillCurve(&c.control, &c.anchor2);
            }
            // Closes the fill back to the first point. The stroke below is not closed in this way
            // and ends where the path ends.
            AddFillLine(&first);
        }
    }
    if (line) {
        ++paintDepth;
        BeginStroke(line, &first, false);
        PATH_STEPPER st;
        PathInitStepper(path, &st);
        CURVE c;
        while (PathStep(&st, &c)) {
            if (c.isLine)
                AddStrokeLine(&c.anchor2, false);
            else
                AddStrokeCurve(&c.control, &c.anchor2, false);
        }
        EndStroke(false);
    }
}

// ---------------------------------------------------------------------------
// Bitmaps.

bool CRender::DrawBitmap(SBitmap* bitmap, int smoothing)
{
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    // The depth advances even when the bitmap is null or no colour can be had, so later drawing
    // gets the same depths in either case.
    ++paintDepth;
    if (blend.count)
        blend.lastDepth[blend.count - 1] = paintDepth;
    if (!bitmap)
        return false;
    auto* c = static_cast<RColor*>(colorPool_.Alloc());
    if (!c)
        return false;
    c->SetUp(this);
    c->kind = RColor::kindBitmap;
    c->clipParent = clipColor;
    const bool cxAlpha = cxform.flags && (cxform.aa < 256 || cxform.ab < 0);
    c->transparent = (cxAlpha || bitmap->transparent) ? 1 : 0;
    c->green = 255;
    c->bitmap = bitmap;
    c->fillType = static_cast<uint8_t>(smoothing | 0x41);
    c->cxform = cxform;
    if (blend.count)
        c->blend = CopyBlendStack();
    SRECT pixels;
    RectSet(0, 0, bitmap->width, bitmap->height, &pixels);
    // Maps the bitmap's pixel rectangle onto its frame; the call after it needs this matrix to
    // lead device pixels back to bitmap pixels.
    MatrixMap(&pixels, &bitmap->frame, &c->fillMatrix);
    BitmapMatrixSetup(deviceMatrix, c->fillMatrix, subPixelFactor, c->invMatrix);
    c->order = DepthKey(paintDepth);
    // The colour goes on the owning list but not in the hash table, so a later fill cannot find
    // and share it.
    PushColor(c);
    c->BuildCache();

    color1 = c;
    color2 = nullptr;
    fillRule = 1;
    pathActive = true;
    strokeMode = 0;
    SPOINT corners[4];
    RectGetPoint(&bitmap->frame, 3, &corners[0]);
    RectGetPoint(&bitmap->frame, 2, &corners[1]);
    RectGetPoint(&bitmap->frame, 1, &corners[2]);
    RectGetPoint(&bitmap->frame, 0, &corners[3]);
    Transform(&corners[0], &pen);
    // The index wraps, so corners 1, 2, 3 and then 0 close the rectangle.
    for (int i = 1; i <= 4; ++i)
        AddFillLine(&corners[i & 3]);
    // What is drawn next gets a depth beyond the bitmap's. The bitmap's colour stays current with
    // the path active, so a new shape has to start with BeginFill.
    ++paintDepth;
    return true;
}

// ---------------------------------------------------------------------------
// Clips.

void CRender::DefineClip()
{
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    // From here until BeginClip, FindColor answers with clip colours, and fills shape the mask
    // instead of painting.
    definingClip = true;
    if (clipTop + 1 >= clipStackSize) {
        ++clipOverflow;   // deeper definitions are ignored
        return;
    }
    clipStack[++clipTop] = DepthKey(paintDepth);
    // Remembered so that BeginClip can tell whether this mask drew something and EndClip knows how
    // far back to go.
    clipOuter[clipTop] = clipColor;
}

void CRender::BeginClip()
{
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    // Ends the mask; ordinary colours made from now on take `clipColor` as their parent and are
    // clipped by it.
    definingClip = false;
    if (clipOverflow > 0 || clipTop < 0)
        return;
    // A mask that drew nothing hides everything it clips: give it a clip
    // colour without edges.
    if (clipColor && clipColor != clipOuter[clipTop])
        return;
    auto* c = static_cast<RColor*>(colorPool_.Alloc());
    if (!c)
        return;
    c->SetUp(this);
    c->kind = RColor::kindClip;
    c->clipParent = clipColor ? clipColor : ClipChainEnd();
    c->blue = 255;
    c->alpha = 255;
    c->transparent = 1;
    c->order = clipStack[clipTop] | static_cast<uint32_t>(paintDepth);
    PushColor(c);
    clipColor = c;
}

void CRender::EndClip()
{
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    // Definitions beyond the stack are the innermost ones, so they are closed first, and only the
    // count goes down.
    if (clipOverflow > 0) {
        --clipOverflow;
        ++paintDepth;
        return;
    }
    if (clipTop < 0)
        return;
    ++paintDepth;
    // The mask's colours, back to the one current when it began.
    RColor* const outer = clipOuter[clipTop];
    RColor* c = clipColor;
    while (ClipChainHasMore(c) && c != outer) {
        // The mask's colours move from the depth where the mask began to the depth where it ends,
        // keeping their low half. With a start at 5, a shape at 7 and an end at 12, 0x500000007
        // becomes 0xC00000007.
        c->order = DepthKey(paintDepth) | (c->order & 0xffffffffu);
        c = c->clipParent;
    }
    // The end marker is not a real clip, so an emptied chain is stored as null.
    clipColor = ClipChainHasMore(c) ? c : nullptr;
    clipOuter[clipTop] = nullptr;
    --clipTop;
}

// ---------------------------------------------------------------------------
// Blend layers.

bool CRender::BeginBlendLayer(unsigned char mode)
{
    // Modes below 2 are accepted only inside another layer, and they take a level without a
    // record. On false nothing has changed, and the caller must not call EndBlendLayer for it.
    if ((mode < 2 && blend.count == 0) || blend.count >= BlendStack::maxLevels)
        return false;
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    ++paintDepth;
    const int level = blend.count;
    if (blend.record[level]) {
        SFree(blend.record[level]->buffer);
        SFree(blend.record[level]);
        blend.record[level] = nullptr;
    }
    // The colour transform is taken as it stands when the layer opens. If memory runs out the
    // level still opens, just without a record, so begin and end calls stay paired.
    if (mode >= 2 && SAlloc(sizeof(BlendRecord), &blend.record[level]) == 0)
        blend.record[level]->cxform = cxform;
    blend.mode[level] = mode;
    blend.lastDepth[level] = paintDepth;
    blend.beginDepth[level] = paintDepth;
    ++blend.count;
    return true;
}

void CRender::EndBlendLayer()
{
    if (blend.count == 0)
        return;
    if (tape_)
        BreakTape();
    if (calls_)
        BreakCalls();
    // The count drops first and then names the level being closed. Colours drawn in it keep their
    // copies of the stack.
    const int level = --blend.count;
    if (blend.record[level]) {
        SFree(blend.record[level]->buffer);
        SFree(blend.record[level]);
        blend.record[level] = nullptr;
    }
    blend.mode[level] = 0;
    blend.lastDepth[level] = 0;
    blend.beginDepth[level] = 0;
}

// ---------------------------------------------------------------------------
// Tapes.

bool CRender::BeginTape(RenderTape* tape)
{
    // A tape has no place for layers or a mask in progress, so it cannot start inside them; nor
    // can two run at once.
    if (!tape || tape_ || blend.count != 0 || definingClip)
        return false;
    tape->Clear();
    tape_ = tape;
    // Depths on the tape are relative to this one, so it can be replayed at another depth.
    tapeDepth_ = paintDepth;
    tapeDevice_ = deviceMatrix;
    tapeCxform_ = cxform;
    tapeWhole_ = true;
    tapeColors_.clear();
    return true;
}

// The place of a colour among the tape's records (searched from the last:
// an edge's colours are nearly always the last ones asked for).
static_assert(std::is_same_v<RenderTape::ColorIndex, uint32_t>, "CRender::TapeIndex answers a tape's place");

uint32_t CRender::TapeIndex(const RColor* c) const
{
    // A null colour and one unknown to the tape give the same answer, so callers must check the
    // pointer to tell them apart.
    if (!c)
        return RenderTape::kNoColor;
    for (size_t i = tapeColors_.size(); i-- > 0;)
        if (tapeColors_[i] == c)
            return static_cast<RenderTape::ColorIndex>(i);
    return RenderTape::kNoColor;
}

bool CRender::EndTape()
{
    RenderTape* tape = tape_;
    if (!tape)
        return false;
    // Cleared before the rest, so later drawing is no longer taped whatever the outcome.
    tape_ = nullptr;
    tape->depth = paintDepth - tapeDepth_;
    tape->pen = pen;
    tape->color1 = TapeIndex(color1);
    tape->color2 = TapeIndex(color2);
    // A current colour made before the tape began cannot be named by it, and a replay could not
    // restore the state, so the tape counts as incomplete.
    if ((color1 && tape->color1 == RenderTape::kNoColor) || (color2 && tape->color2 == RenderTape::kNoColor))
        tapeWhole_ = false;
    tape->fillRule = fillRule;
    tape->pathActive = pathActive;
    tape->strokeMode = strokeMode;
    tape->strokeWidth = strokeWidth;
    tape->strokeStarted = strokeStarted;
    tape->lineFlags = lineFlags;
    tape->miterLimit = miterLimit;
    tapeColors_.clear();
    // An incomplete tape is emptied, so that a caller who ignores the result does not replay half
    // a drawing.
    if (!tapeWhole_)
        tape->Clear();
    return tapeWhole_;
}

void CRender::TapeColor(const SHAPE_FILL& fill, RColor* color)
{
    RenderTape& tape = *tape_;
    if (!tapeWhole_ || tape.colors.size() >= RenderTape::kMaxColors) {
        BreakTape();
        return;
    }
    // A replay asks for the colours under the transforms the tape started
    // with: colours made under others are not given again.
    const bool placed = (fill.style & (SHAPE_FILL::fillGradientBit | SHAPE_FILL::fillBitmapBit)) != 0;
    if (!cxform.Equal(tapeCxform_) || cxform.flags != tapeCxform_.flags ||
        (placed && !MatrixEqual(&deviceMatrix, &tapeDevice_))) {
        BreakTape();
        return;
    }
    // A fill index of -1 says that the colour, style and two aux values are enough to ask again.
    // Gradients and bitmaps need their matrix and more, so the whole fill is stored and its index
    // put here.
    RenderTape::Color record{fill.color, fill.style, fill.auxKind, fill.auxValue, -1, paintDepth - tapeDepth_};
    try {
        if (placed) {
            record.fill = static_cast<int32_t>(tape.fills.size());
            tape.fills.push_back(fill);
        }
        tape.colors.push_back(record);
        // Runs parallel to `tape.colors`: a position here is the index TapeIndex hands out.
        tapeColors_.push_back(color);
    } catch (...) {
        BreakTape();
    }
}

// The edge is taped as stored, already transformed, clipped and split. A replay repeats none of
// this, so the tape holds for the device matrix and clip it was made under.
void CRender::TapeEdge(const REdge& e)
{
    RenderTape& tape = *tape_;
    if (!tapeWhole_ || tape.edges.size() >= RenderTape::kMaxEdges) {
        BreakTape();
        return;
    }
    const RenderTape::ColorIndex c1 = TapeIndex(e.color1), c2 = TapeIndex(e.color2);
    if ((e.color1 && c1 == RenderTape::kNoColor) || (e.color2 && c2 == RenderTape::kNoColor)) {
        BreakTape();   // a colour from before the tape
        return;
    }
    try {
        tape.edges.push_back(RenderTape::Edge{e.x0, e.y0, e.cx, e.cy, e.x1, e.y1, e.strokeWidth, c1, c2, e.isLine,
                                              e.fillRule, e.dir});
    } catch (...) {
        BreakTape();
    }
}

void CRender::PlayTape(const RenderTape& tape)
{
    PlayTapeKept(tape, nullptr, nullptr);
}

// Plays only the groups of colours that can touch this clip. While another tape runs everything is
// played, since that tape must hold it all; a reach whose sizes do not fit the tape also falls
// back to the whole.
void CRender::PlayTapeIn(const RenderTape& tape, const RenderTapeReach& reach)
{
    if (tape_ || reach.colors.size() != tape.colors.size() || reach.edgeGroups.size() != tape.edges.size()) {
        PlayTape(tape);
        return;
    }
    const SRECT& clip = ClipRect();
    playGroups_.assign(static_cast<size_t>(reach.groups), 0);
    // One colour within reach keeps its whole group, because an edge between two colours has to be
    // given for both or not at all.
    for (size_t i = 0; i < reach.colors.size(); ++i) {
        const int32_t group = reach.colors[i].group;
        if (group >= 0 && !playGroups_[static_cast<size_t>(group)] && reach.Reaches(i, clip, subPixelFactor))
            playGroups_[static_cast<size_t>(group)] = 1;
    }
    PlayTapeKept(tape, &reach, &playGroups_);
}

void CRender::PlayTapeKept(const RenderTape& tape, const RenderTapeReach* reach, const std::vector<uint8_t>* groups)
{
    // Given again inside another tape, it becomes part of that one.
    for (uint32_t i = 0; i < tape.spins; ++i)
        Spin();
    if (tape_)
        tape_->spins += tape.spins;
    const int32_t start = paintDepth;
    // Without a group list everything is kept. With one, group -1, meaning no usable edge, is left
    // out.
    auto kept = [&](int32_t group) { return !groups || (group >= 0 && (*groups)[static_cast<size_t>(group)]); };
    playColors_.resize(tape.colors.size());
    for (size_t i = 0; i < tape.colors.size(); ++i) {
        const RenderTape::Color& c = tape.colors[i];
        // Left out: a colour no edge given names (the path's own are kept).
        if (reach && !kept(reach->colors[i].group) && i != tape.color1 && i != tape.color2) {
            playColors_[i] = nullptr;
            continue;
        }
        // Has to be set before GetColor, which makes the depth part of the colour's key and order.
        paintDepth = start + c.depth;
        if (c.fill >= 0) {
            SHAPE_FILL f = tape.fills[static_cast<size_t>(c.fill)];
            playColors_[i] = GetColor(&f);
        } else {
            SHAPE_FILL f{};
            f.color = c.color;
            f.style = c.style;
            f.auxKind = c.auxKind;
            f.auxValue = c.auxValue;
            playColors_[i] = GetColor(&f);
        }
    }
    auto colorAt = [&](RenderTape::ColorIndex index) { return index == RenderTape::kNoColor ? nullptr : playColors_[index]; };
    for (size_t k = 0; k < tape.edges.size(); ++k) {
        // The edges left out here are those whose colours were left out above, so a kept edge does
        // not lose a colour.
        if (reach && !kept(reach->edgeGroups[k]))
            continue;
        const RenderTape::Edge& t = tape.edges[k];
        auto* e = static_cast<REdge*>(edgePool_.Alloc());
        if (!e)
            continue;
        *e = REdge{};
        // Edges go straight to the list without passing through AddCurveDirected, because they
        // were clipped and split when taped.
        e->x0 = t.x0;
        e->y0 = t.y0;
        e->cx = t.cx;
        e->cy = t.cy;
        e->x1 = t.x1;
        e->y1 = t.y1;
        e->isLine = t.isLine;
        e->dir = t.dir;
        e->strokeWidth = t.strokeWidth;
        e->fillRule = t.fillRule;
        e->color1 = colorAt(t.color1);
        e->color2 = colorAt(t.color2);
        e->next = edgeList_;
        edgeList_ = e;
        if (tape_)
            TapeEdge(*e);
    }
    // Leaves the renderer as the recorded drawing did, so calls that follow continue from the same
    // pen, colours and stroke state.
    paintDepth = start + tape.depth;
    pen = tape.pen;
    color1 = colorAt(tape.color1);
    color2 = colorAt(tape.color2);
    fillRule = tape.fillRule;
    pathActive = tape.pathActive;
    strokeMode = tape.strokeMode;
    strokeWidth = tape.strokeWidth;
    strokeStarted = tape.strokeStarted;
    lineFlags = tape.lineFlags;
    miterLimit = tape.miterLimit;
}

// ---------------------------------------------------------------------------
// What a tape's colours reach.

RenderTapeReach RenderTapeReach::Of(const RenderTape& tape)
{
    RenderTapeReach out;
    const size_t n = tape.colors.size();
    // An empty result has no colours, so PlayTapeIn sees that it does not fit and plays the whole
    // tape.
    if (n >= RenderTape::kNoColor)
        return out;
    // A forest over the colours: each points towards its group's root, and at the start each is
    // its own.
    std::vector<int32_t> parent(n);
    for (size_t i = 0; i < n; ++i)
        parent[i] = static_cast<int32_t>(i);
    auto root = [&parent](int32_t i) {
        while (parent[static_cast<size_t>(i)] != i) {
            // Skips a step on the way up by pointing at the grandparent, which keeps later
            // searches short.
            parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
            i = parent[static_cast<size_t>(i)];
        }
        return i;
    };
    // The ends of the edges for each colour, by their height alone (the
    // renderer leaves level edges out, and those would join ends at one
    // height): by the winding (arriving -1, leaving +1) and by the
    // crossings (+1 each). A sub-scanline at height h crosses edges whose
    // ends lie on either side of it, adding up the ends at or above it:
    // where the ends at each height add up to none (an even number), so do
    // the windings (the crossings) on every sub-scanline.
    struct End {
        uint32_t color;
        uint32_t winding;
        int32_t y;
        int32_t delta;
        // `delta` is left out, so ends of one colour, kind and height compare equal and become
        // neighbours after sorting.
        bool operator<(const End& o) const { return std::tie(color, winding, y) < std::tie(o.color, o.winding, o.y); }
    };
    std::vector<End> ends;
    ends.reserve(tape.edges.size() * 2);
    std::vector<Reach> colors(n);
    // The first colour of each edge as the raster takes it, or -1 for an edge without one; it
    // gives the edge its group at the end.
    std::vector<int32_t> firsts(tape.edges.size(), -1);
    auto widen = [&colors](RenderTape::ColorIndex c, const RenderTape::Edge& e) {
        Reach& r = colors[c];
        // A quadratic curve stays within the box of its three points, so counting the control
        // point may widen the box but never makes it too small.
        const int32_t x0 = std::min({e.x0, e.cx, e.x1}), x1 = std::max({e.x0, e.cx, e.x1});
        const int32_t y0 = std::min({e.y0, e.cy, e.y1}), y1 = std::max({e.y0, e.cy, e.y1});
        if (!r.edged) {
            r.xmin = x0, r.xmax = x1, r.ymin = y0, r.ymax = y1;
            r.edged = true;
            return;
        }
        r.xmin = std::min(r.xmin, x0), r.xmax = std::max(r.xmax, x1);
        r.ymin = std::min(r.ymin, y0), r.ymax = std::max(r.ymax, y1);
    };
    for (size_t k = 0; k < tape.edges.size(); ++k) {
        const RenderTape::Edge& e = tape.edges[k];
        if ((e.color1 != RenderTape::kNoColor && e.color1 >= n) || (e.color2 != RenderTape::kNoColor && e.color2 >= n))
            return RenderTapeReach{};
        // The colours as the raster reads them (RasterPaint::SlotsOf).
        RenderTape::ColorIndex c1 = e.color1, c2 = e.color2;
        uint8_t rule = e.fillRule > 2 ? 1 : e.fillRule;
        if (c1 == RenderTape::kNoColor) {
            std::swap(c1, c2);
            if (rule == 0)
                rule = 1;
        }
        if (c1 == RenderTape::kNoColor)
            continue;
        // Only rule 0 has a second side, so under the other rules `color2` neither widens a box
        // nor joins groups.
        if (rule != 0)
            c2 = RenderTape::kNoColor;
        firsts[k] = c1;
        widen(c1, e);
        // The sign follows the direction of travel. A line drawn down from 0 to 40 gives +1 at 0
        // and -1 at 40; one drawn back up gives +1 at 40 and -1 at 0, and both heights add up to
        // zero.
        const bool down = e.dir >= 0;
        if (rule == 2) {
            ends.push_back({c1, 1, down ? e.y0 : e.y1, 1});
            ends.push_back({c1, 1, down ? e.y1 : e.y0, -1});
        } else {
            ends.push_back({c1, 0, e.y0, 1});
            ends.push_back({c1, 0, e.y1, 1});
        }
        if (c2 != RenderTape::kNoColor) {
            widen(c2, e);
            ends.push_back({c2, 0, e.y0, 1});
            ends.push_back({c2, 0, e.y1, 1});
            const int32_t a = root(c1), b = root(c2);
            // An edge with two colours binds them into one group; the lower index becomes the
            // root.
            if (a != b)
                parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    std::sort(ends.begin(), ends.end());
    for (size_t i = 0; i < ends.size();) {
        size_t j = i;
        int64_t sum = 0;
        for (; j < ends.size() && !(ends[i] < ends[j]); ++j)
            sum += ends[j].delta;
        // Winding ends must cancel exactly, crossing ends need only be even. Three crossing ends
        // at one height, for example, mark the colour as not closed.
        if (ends[i].winding ? sum != 0 : (sum & 1) != 0)
            colors[ends[i].color].closed = false;
        i = j;
    }
    std::vector<int32_t> groupOf(n, -1);
    int32_t groups = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!colors[i].edged)
            continue;
        const auto r = static_cast<size_t>(root(static_cast<int32_t>(i)));
        // Groups are numbered from 0 in the order of their first colour with edges, so `groups` is
        // the size PlayTapeIn needs for its flags.
        if (groupOf[r] < 0)
            groupOf[r] = groups++;
        colors[i].group = groupOf[r];
    }
    out.edgeGroups.resize(tape.edges.size());
    for (size_t k = 0; k < tape.edges.size(); ++k)
        out.edgeGroups[k] = firsts[k] < 0 ? -1 : colors[static_cast<size_t>(firsts[k])].group;
    out.colors = std::move(colors);
    out.groups = groups;
    return out;
}

bool RenderTapeReach::Reaches(size_t index, const SRECT& clip, int32_t factor) const
{
    const Reach& r = colors[index];
    if (!r.edged)
        return false;
    // As the raster takes pieces in (RasterPaint::AddPiece): none beyond the
    // top or the bottom; wholly beyond the right side, only at the side;
    // wholly left of it, at the side on the left, where a colour whose
    // edges close toggles nothing.
    const int64_t S = factor;
    // Touching is not enough: for clip rows 0 to 50 at factor 4, a colour starting at 200 is out.
    if (r.ymax <= clip.ymin * S || r.ymin >= clip.ymax * S)
        return false;
    if (r.xmin > clip.xmax * S)
        return false;
    if (r.closed && r.xmax < clip.xmin * S - 1)
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Call records.

bool CRender::BeginCalls(RenderCalls* calls)
{
    // Only one call record can run at a time, but a tape may run beside it.
    if (!calls || calls_)
        return false;
    calls->Clear();
    calls_ = calls;
    callsDepth_ = paintDepth;
    callsWhole_ = true;
    return true;
}

bool CRender::EndCalls()
{
    RenderCalls* calls = calls_;
    if (!calls)
        return false;
    // Unlike EndTape, an incomplete record is not emptied here, so the caller must look at the
    // result before playing it.
    calls_ = nullptr;
    calls->depth = paintDepth - callsDepth_;
    return callsWhole_;
}

// Keeps the arguments as given, in drawing coordinates, so a replay goes through the transform,
// clip and colours in force at that time. Fills and lines are copied into lists and named by
// index.
void CRender::RecordCall(uint8_t op, const SPOINT* a, const SPOINT* b, bool joined, const SHAPE_FILL* left,
                         const SHAPE_FILL* right, int rule, const SHAPE_LINE* line)
{
    RenderCalls& calls = *calls_;
    if (!callsWhole_ || calls.calls.size() >= RenderCalls::kMaxCalls ||
        (op == RenderCalls::kBeginStroke && !line)) {
        BreakCalls();
        return;
    }
    RenderCalls::Call call;
    call.op = op;
    call.depth = paintDepth - callsDepth_;
    call.joined = joined ? 1 : 0;
    // Tells a null start point from one at the origin, which PlayCalls passes on as null.
    call.hasStart = a ? 1 : 0;
    if (a)
        call.a = *a;
    if (b)
        call.b = *b;
    call.rule = rule;
    try {
        if (left) {
            call.left = static_cast<int32_t>(calls.fills.size());
            calls.fills.push_back(*left);
        }
        if (right) {
            call.right = static_cast<int32_t>(calls.fills.size());
            calls.fills.push_back(*right);
        }
        if (line) {
            // `left` serves as the index of the line here; PlayCalls reads it so for a stroke's
            // beginning.
            call.left = static_cast<int32_t>(calls.lines.size());
            calls.lines.push_back(*line);
        }
        calls.calls.push_back(call);
    } catch (...) {
        // Running out of memory ends the record but not the drawing it was taken from.
        BreakCalls();
    }
}

void CRender::PlayCalls(const RenderCalls& calls)
{
    // Each call gets copies, as the drawing's own did: the renderer may
    // change what it is given.
    const int32_t start = paintDepth;
    for (const RenderCalls::Call& c : calls.calls) {
        // Depth steps taken between the recorded calls are not calls themselves, so each call
        // brings its own depth.
        paintDepth = start + c.depth;
        SPOINT a = c.a, b = c.b;
        switch (c.op) {
        case RenderCalls::kBeginFill: {
            SHAPE_FILL left = c.left >= 0 ? calls.fills[static_cast<size_t>(c.left)] : SHAPE_FILL{};
            SHAPE_FILL right = c.right >= 0 ? calls.fills[static_cast<size_t>(c.right)] : SHAPE_FILL{};
            BeginFill(c.left >= 0 ? &left : nullptr, c.right >= 0 ? &right : nullptr, c.hasStart ? &a : nullptr,
                      c.rule);
            break;
        }
        case RenderCalls::kMoveTo:
            FillMoveTo(&a);
            break;
        case RenderCalls::kFillLine:
            AddFillLine(&a);
            break;
        case RenderCalls::kFillCurve:
            AddFillCurve(&a, &b);
            break;
        case RenderCalls::kBeginStroke: {
            // The index needs no test, because RecordCall refuses the beginning of a stroke
            // without a line.
            SHAPE_LINE line = calls.lines[static_cast<size_t>(c.left)];
            BeginStroke(&line, c.hasStart ? &a : nullptr, c.joined != 0);
            break;
        }
        case RenderCalls::kStrokeLine:
            AddStrokeLine(&a, c.joined != 0);
            break;
        case RenderCalls::kStrokeCurve:
            AddStrokeCurve(&a, &b, c.joined != 0);
            break;
        case RenderCalls::kEndStroke:
            EndStroke(c.joined != 0);
            break;
        default:
            break;
        }
    }
    // Also counts steps made after the last recorded call, so drawing that follows gets the depths
    // it had originally.
    paintDepth = start + calls.depth;
}
