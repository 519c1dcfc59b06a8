/*
 * Turns characters or font glyphs into outlines and hands them, curve by curve, to a renderer
 * fill, a shape, a consumer object or a path. A style must be set first, as it picks the font and
 * the faux bold and italic flags; GetOutline then takes the font engine's outline or, for small
 * text, one traced from a one-bit image. Both routes end in AddCurve, which picks the destination.
 * Engine outlines are replayed from a ring of command lists and traced ones from hash buckets,
 * both shared by all contexts.
 */
#include "FontManagement/GlyphOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "FontManagement/FontManagerBase.h"
#include "Geometry/BitmapTracer.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/TextStyle.h"
#include "Renderer/Render.h"
#include "playerengine/Bitmap.h"

namespace {

constexpr int kCacheSlots = 1024;
constexpr int kBuckets = 256;
constexpr int kBucketLimit = 50;

struct CacheSlot
{
    // Owned by the slot: the list is freed when the ring comes round and overwrites it.
    TXGlyphCommand* list = nullptr;
    uint32_t code = 0;     // a character, or with `byGlyph` the font's glyph
    bool byGlyph = false;
    uint32_t key = 0;
    bool vertical = false;
    bool faux = false;
};

// The ring of engine outlines. The key holds the faux-style request as well
// as the font's faux bits, so a glyph fetched plain is never replayed for a
// slanted request.
struct OutlineCache
{
    // The slot to be written next. `count` grows with it up to 1024 and then stays there while
    // `next` wraps to 0.
    int next = 0;
    int count = 0;
    std::array<CacheSlot, kCacheSlots> slots;
};

OutlineCache& Cache()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* cache = new OutlineCache;
    return *cache;
}

struct TracedNode
{
    uint16_t code = 0;
    uint64_t key = 0;
    TracedGlyph traced;
};

// Traced small-text outlines by (code & 0xFF) ^ (code >> 8).
struct OptimizedGlyphCache
{
    std::array<std::vector<TracedNode>, kBuckets> buckets;  // newest first
};

OptimizedGlyphCache& TracedCache()
{
    static auto* cache = new OptimizedGlyphCache;
    return *cache;
}

SCOORD ToUnits(float v)
{
    // Outline units (2048 to the em) in 16.16, from engine units (256 to the
    // em); far points are clipped.
    const double scaled = std::trunc(double(v) * 65536.0 * 8.0);
    // The limit is 32767 whole units in 16.16. An engine value of 256, one em, becomes 2048 units;
    // values beyond 4095.875 are clipped.
    return SCOORD(std::clamp(scaled, -2147418112.0, 2147418112.0));
}

// The engine's outline, segment by segment.
struct Recorder : fontaro::PathSink
{
    struct Segment
    {
        int op;  // 0 move, 1 line, 2 cubic, 3 close
        std::array<float, 6> p;
    };
    // The whole outline is gathered before any of it is delivered, so an engine failure halfway
    // leaves no partial glyph at the destination.
    std::vector<Segment> segments;
    void MoveTo(float x, float y) override { segments.push_back({0, {x, y, 0, 0, 0, 0}}); }
    void LineTo(float x, float y) override { segments.push_back({1, {x, y, 0, 0, 0, 0}}); }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        segments.push_back({2, {x1, y1, x2, y2, x3, y3}});
    }
    void ClosePath() override { segments.push_back({3, {0, 0, 0, 0, 0, 0}}); }
};

FontaroFontManagerBase* Fonts()
{
    return FontaroFontManagerBase::GetInstance();
}

} // namespace

// ---------------------------------------------------------------------------
// Commands

void TXGlyphCommand::Run(const TXGlyphCommand* list, GlyphOutlineContext& context)
{
    // Replays a list into a context. The stored points already carry the faux styles but not the
    // context's matrix, so one list serves any size. Commands of other kinds, such as the blank
    // one heading each list, are passed over.
    for (const TXGlyphCommand* c = list; c; c = c->next) {
        switch (c->kind) {
        case kMove:
            context.MoveTo(c->point);
            break;
        case kCurve:
            context.AddCurve(&c->curve);
            break;
        case kClose:
            context.ClosePath();
            break;
        default:
            break;
        }
    }
}

void TXGlyphCommand::Free(TXGlyphCommand* list)
{
    while (list) {
        TXGlyphCommand* next = list->next;
        delete list;
        list = next;
    }
}

int GlyphOutlineCacheCount()
{
    return Cache().count;
}

int OptimizedGlyphCacheBucketCount(uint16_t code)
{
    return int(TracedCache().buckets[size_t((code & 0xFF) ^ (code >> 8))].size());
}

// ---------------------------------------------------------------------------
// The context

GlyphOutlineContext::GlyphOutlineContext()
{
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xFF000000u;
}

GlyphOutlineContext::~GlyphOutlineContext()
{
    // Frees only a list not yet given to the cache; after a glyph is cached m_head is null.
    TXGlyphCommand::Free(m_head);
}

// With a text style the other overload chooses the font. Without one only the colour and direction
// change, and the font set earlier stays. A null style changes nothing.
void GlyphOutlineContext::SetStyle(const DrawTextStyle* style)
{
    if (!style)
        return;
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = style->color;
    if (style->textStyle)
        SetStyle(style->textStyle);
    else
        vertical = (style->flags & DrawTextStyle::kVertical) != 0;
}

void GlyphOutlineContext::SetStyle(const CTextStyle* style)
{
    // Cleared before the early returns, so a null style or an absent font manager leaves no font
    // from an earlier style behind.
    font.reset();
    fontKey = 0;
    if (!style)
        return;
    FontaroFontManagerBase* fonts = Fonts();
    if (!fonts)
        return;
    const CString name = style->GetRealFontName(false, false, true);
    // The font name is set on a copy, so the caller's style keeps its own font.
    CTextStyle copy = *style;
    copy.StyleSetFont(name);
    copy.chainFontKey = 0;
    fontKey = copy.GetEffectiveFontKey();
    font = fontKey ? fonts->GetFontStyleRefFromMenuID(fontKey) : fontaro::FontRef();
    fauxBold = style->bold != 0;
    fauxItalic = style->italic != 0;
    // A generic font asked for bold or italic is replaced by its real base font, and real styled
    // faces are tried first. Each face found clears its faux flag, or the glyph would be styled
    // twice: with a bold face but no italic partner, the bold face is used and only the slant is
    // faked.
    if (fontKey && fonts->IsGenericFont(fontKey) && (fauxBold || fauxItalic)) {
        fontKey = fonts->GetRealFontKey(fontKey);
        fontaro::FontRef real = fonts->GetFontStyleRefFromMenuID(fontKey);
        if (real) {
            if (fauxBold && fonts->ToggleBoldIfPossible(real))
                fauxBold = false;
            if (fauxItalic && fonts->ToggleItalicIfPossible(real))
                fauxItalic = false;
            font = real;
            fontKey = fonts->GetFontMenuID(real);
        }
    }
    vertical = style->NeedsVerticalLayout();
}

// A size of -1 keeps the present size. The old flag is returned so that the caller can put it back
// afterwards.
bool GlyphOutlineContext::SetSmallTextFlag(bool on, int64_t size)
{
    const bool previous = smallText;
    smallText = on;
    if (size != -1)
        smallTextSize = size;
    return previous;
}

bool GlyphOutlineContext::GetOutline(unsigned short code, bool applyFauxStyles)
{
    // Small text answers true even when no loop was delivered; an empty glyph shows only by the
    // absence of curves.
    if (smallText) {
        GetHintedTTOutline(code);
        return true;
    }
    return GetFontaroOutline(code, applyFauxStyles);
}

void GlyphOutlineContext::Append(TXGlyphCommand* command)
{
    if (m_tail)
        m_tail->next = command;
    else
        m_head = command;
    m_tail = command;
}

void GlyphOutlineContext::BeginRendererFill(const SPOINT& point)
{
    if (!render)
        return;
    // The renderer takes whole outline units, so the 16 fraction bits are dropped.
    SPOINT p{point.x >> 16, point.y >> 16};
    // One fill for the whole glyph: holes wind against their outer contour.
    if (!m_fillBegun) {
        render->BeginFill(&fill, nullptr, &p, 2);
        m_fillBegun = true;
    } else {
        render->FillMoveTo(&p);
    }
}

void GlyphOutlineContext::MoveTo(const SPOINT& point)
{
    // Only the renderer is told of the move. A shape's path takes its first point from the next
    // curve instead, in AddCurve.
    current = contourStart = point;
    BeginRendererFill(point);
}

void GlyphOutlineContext::ClosePath()
{
    // The closing line is built from the current point to the contour's start; when the two
    // already meet, AddCurve drops it as empty.
    CURVE back;
    CurveSetLine(&current, &contourStart, &back);
    AddCurve(&back);
    // Each closed contour goes into the shape as a path of its own. Freeing the path sets it back
    // to no points, which is how AddCurve knows to start the next contour.
    if (shape && !render && path.nPoints > 0) {
        ShapeAddPath(shape, &path, 0, edgeFill, 0);
        PathFree(&path);
    }
    if (!render && consumer)
        consumer->Close();
}

void GlyphOutlineContext::AddCurve(const CURVE* incoming)
{
    CURVE c;
    CurveShift(incoming, -16, &c);
    // A curve shorter than a unit can shrink to a single point. Both its ends are then the same
    // whole unit, so leaving it out opens no gap.
    if (c.anchor1.x == c.control.x && c.anchor1.y == c.control.y && c.anchor1.x == c.anchor2.x &&
        c.anchor1.y == c.anchor2.y)
        return;
    // The first destination present wins: renderer, then shape, then consumer, then the bare path.
    // One curve never goes to two of them.
    if (render) {
        if (c.isLine)
            render->AddFillLine(&c.anchor2);
        else
            render->AddFillCurve(&c.control, &c.anchor2);
    } else if (shape) {
        CURVE mapped = c;
        if (fromDevice) {
            // Where the renderer puts the point, taken into the shape.
            CurveTransform(&mapped, &matrix4);
            const FromDevice& m = *fromDevice;
            auto back = [&m](SPOINT& p) {
                auto at = [](double v) { return SCOORD(std::clamp(std::round(v), -2147418112.0, 2147418112.0)); };
                // Both coordinates are copied first because each new one needs both old ones.
                const double x = p.x, y = p.y;
                p = SPOINT{at(m.a * x + m.c * y + m.tx), at(m.b * x + m.d * y + m.ty)};
            };
            back(mapped.anchor1);
            back(mapped.anchor2);
            back(mapped.control);
        } else {
            CurveTransform(&mapped, &matrix);
        }
        // The start point is added only for the first curve of a contour. After that a line adds
        // one point and a curve two, since each begins where the last one ended.
        if (path.nPoints == 0)
            PathAddPoint(&path, &mapped.anchor1, 0, 0, 16);
        if (!mapped.isLine)
            PathAddPoint(&path, &mapped.control, 1, 0, 16);
        PathAddPoint(&path, &mapped.anchor2, 0, 0, 16);
    } else if (consumer) {
        CURVE mapped = c;
        CurveTransform(&mapped, &matrix);
        consumer->AddCurve(&mapped);
    } else if (usePath) {
        // This path keeps its points in untransformed outline units and is not emptied by
        // ClosePath, so it gathers all contours of the glyph.
        PathAddCurve(&path, &c, 16);
    }
    // Kept from the incoming curve in 16.16, not from the shortened copy, so rounding does not
    // build up from segment to segment.
    current = incoming->anchor2;
}

bool GlyphOutlineContext::GetFontGlyphOutline(uint32_t glyph, bool applyFauxStyles)
{
    // The font's glyphs have no traced small-text form: always the outline.
    return EngineOutline(glyph, true, applyFauxStyles);
}

bool GlyphOutlineContext::GetFontaroOutline(uint16_t code, bool applyFauxStyles)
{
    return EngineOutline(code, false, applyFauxStyles);
}

// Delivers a glyph from the ring if the same request was cached, and otherwise fetches it from the
// engine, records it as commands and caches the list. It returns false only without a font: a
// glyph the engine fails on is delivered and cached as an empty one.
bool GlyphOutlineContext::EngineOutline(uint32_t code, bool byGlyph, bool applyFauxStyles)
{
    if (!font)
        return false;
    m_fillBegun = false;
    // The top two bits carry the faux flags: font key 0x1234 with faux bold becomes 0x80001234,
    // and with both flags 0xC0001234.
    const uint32_t key = fontKey | (fauxBold ? 0x80000000u : 0u) | (fauxItalic ? 0x40000000u : 0u);
    OutlineCache& cache = Cache();
    auto matches = [&](const CacheSlot& s) {
        return s.code == code && s.byGlyph == byGlyph && s.key == key && s.vertical == vertical &&
               s.faux == applyFauxStyles;
    };
    // Searches from newest to oldest. With next at 3 in a full ring the order is 2, 1, 0 and then
    // 1023 down to 3; before the ring is full, count equals next and the second loop has nothing
    // to do.
    int hit = -1;
    for (int i = cache.next - 1; i >= 0 && hit < 0; --i)
        if (matches(cache.slots[size_t(i)]))
            hit = i;
    for (int i = cache.count - 1; i >= cache.next && hit < 0; --i)
        if (matches(cache.slots[size_t(i)]))
            hit = i;
    if (hit >= 0) {
        if (cache.slots[size_t(hit)].list)
            TXGlyphCommand::Run(cache.slots[size_t(hit)].list, *this);
        if (shape && path.nPoints > 0) {
            ShapeAddPath(shape, &path, 0, edgeFill, 0);
            PathFree(&path);
        }
        return true;
    }

    Recorder recorder;
    try {
        const std::array<float, 6> engineMatrix{256, 0, 0, -256, 0, 0};  // y down
        fontaro::FontInstanceRef instance = fontaro::FontInstance::New(
            font, engineMatrix, vertical, fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingUTF16));
        uint32_t glyph = code;
        if (!byGlyph) {
            // The character goes in as two bytes, low byte first: 0x0041 becomes 0x41, 0x00. With
            // byGlyph set, the number is already the font's glyph and needs no look-up.
            const uint8_t bytes[2] = {uint8_t(code & 0xFF), uint8_t((code >> 8) & 0xFF)};
            instance->GetGlyphID(bytes, 2, glyph);
        }
        instance->GetOutlines(glyph, recorder);
    } catch (const fontaro::EngineException&) {
        recorder.segments.clear();
    } catch (const std::bad_alloc&) {
        recorder.segments.clear();
    }

    // A list left over from a delivery that was broken off is freed here. The blank command put in
    // front keeps the list non-null even for an empty glyph.
    TXGlyphCommand::Free(m_head);
    m_head = m_tail = nullptr;
    Append(new TXGlyphCommand);

    fauxMatrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    if (applyFauxStyles) {
        // 72089 is 1.1 in 16.16, so faux bold widens the glyph by a tenth. The slant is -0.15, or
        // -0.165 for the widened glyph; as y points down, a point 1000 units above the baseline
        // moves 150 to the right.
        if (fauxBold)
            fauxMatrix.a = 72089;
        if (fauxItalic)
            fauxMatrix.c = fauxBold ? -10813 : -9830;
    }
    auto point = [&](float x, float y) {
        SPOINT p{ToUnits(x), ToUnits(y)};
        SPOINT out;
        MatrixTransformPoint(&fauxMatrix, &p, &out);
        return out;
    };
    // Curves of vertical text are only listed and measured inside the loop. The replay after it
    // delivers them, once verticalBounds covers the whole glyph.
    RectSetEmpty(&verticalBounds);
    auto deliver = [&](const CURVE& curve) {
        auto* command = new TXGlyphCommand;
        command->kind = TXGlyphCommand::kCurve;
        command->curve = curve;
        Append(command);
        if (!vertical) {
            AddCurve(&curve);
        } else {
            // AddCurve is not called here, so the current point must be moved on by hand, or the
            // next segment would start from the wrong place.
            current = curve.anchor2;
            SRECT b;
            CurveBounds(&curve, &b);
            RectUnion(&verticalBounds, &b, &verticalBounds);
        }
    };
    for (const Recorder::Segment& s : recorder.segments) {
        switch (s.op) {
        case 0: {
            const SPOINT p = point(s.p[0], s.p[1]);
            auto* command = new TXGlyphCommand;
            command->kind = TXGlyphCommand::kMove;
            command->point = p;
            Append(command);
            if (!vertical) {
                MoveTo(p);
            } else {
                current = p;
                RectUnionPoint(&p, &verticalBounds);
            }
            break;
        }
        case 1: {
            CURVE c;
            const SPOINT p = point(s.p[0], s.p[1]);
            CurveSetLine(&current, &p, &c);
            deliver(c);
            break;
        }
        case 2: {
            const SPOINT cubic[4] = {current, point(s.p[0], s.p[1]), point(s.p[2], s.p[3]), point(s.p[4], s.p[5])};
            CURVE pieces[8];
            // CURVE has a single control point, so each cubic is split into at most eight
            // quadratic pieces, delivered in order.
            const int n = CubicToQuadratic(cubic, pieces, 8, 0x40000);
            for (int i = 0; i < n; ++i)
                deliver(pieces[i]);
            break;
        }
        default: {
            // Only the close itself is recorded, not the line it draws; a replay builds that line
            // anew in ClosePath.
            auto* command = new TXGlyphCommand;
            command->kind = TXGlyphCommand::kClose;
            Append(command);
            if (!vertical)
                ClosePath();
            break;
        }
        }
    }
    if (vertical)
        TXGlyphCommand::Run(m_head, *this);
    // Picks up a last contour that the font never closed; the cached route does the same.
    if (shape && path.nPoints > 0) {
        ShapeAddPath(shape, &path, 0, edgeFill, 0);
        PathFree(&path);
    }
    CacheSlot& slot = cache.slots[size_t(cache.next)];
    // The slot may hold the oldest glyph of a full ring, whose list is freed before the new one
    // moves in. Clearing m_head afterwards matters, since the destructor would otherwise free the
    // cached list.
    TXGlyphCommand::Free(slot.list);
    slot.list = m_head;
    slot.code = code;
    slot.byGlyph = byGlyph;
    slot.key = key;
    slot.vertical = vertical;
    slot.faux = applyFauxStyles;
    m_head = m_tail = nullptr;
    cache.next = (cache.next + 1) % kCacheSlots;
    cache.count = std::min(cache.count + 1, kCacheSlots);
    return true;
}

// Renders the glyph as a one-bit image at its pixel size and delivers the traced edges, so units
// here are whole pixels rather than 2048 to the em. Returns true only if at least one loop was
// delivered.
bool GlyphOutlineContext::GetHintedTTOutline(uint16_t code)
{
    if (!font)
        return false;
    m_fillBegun = false;
    FontaroFontManagerBase* fonts = Fonts();
    const uint32_t first = fonts ? fonts->GetFirstKey() : 0;
    // Font offset in the low bits, the faux flags at 0x8000 and 0x4000, and the size from bit 16
    // up. Offset 5 with faux bold at size 240 gives 0xF08005. Offsets below 0x4000 leave the flag
    // bits free.
    const uint64_t key = (uint64_t(uint32_t(fontKey - first) & 0xFFFFFFFFu) | (fauxBold ? 0x8000u : 0u) |
                          (fauxItalic ? 0x4000u : 0u)) +
                         (uint64_t(smallTextSize < 0 ? 0 : smallTextSize) << 16);
    std::vector<TracedNode>& bucket = TracedCache().buckets[size_t((code & 0xFF) ^ (code >> 8))];
    const TracedGlyph* traced = nullptr;
    for (const TracedNode& node : bucket)
        if (node.code == code && node.key == key) {
            traced = &node.traced;
            break;
        }
    TracedGlyph fresh;
    bool isFresh = false;
    if (!traced) {
        // Sizes are in twentieths of a pixel and the division drops the rest: 240 gives 12 pixels,
        // while anything under 20, the unset -1 included, gives 0 and is refused.
        const float s = float(smallTextSize / 20);
        if (!(s > 0))
            return false;
        try {
            // The y axis points up in this matrix, unlike the engine outline's, so a positive
            // slant leans right. At 12 pixels faux bold scales the width by 13.2 and the slant
            // term is 2.94.
            const std::array<float, 6> m{fauxBold ? s * 1.1f : s, 0, fauxItalic ? s * 0.245f : 0, s, 0, 0};
            fontaro::FontInstanceRef instance = fontaro::FontInstance::New(
                font, m, false, fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingUTF16));
            const uint8_t bytes[2] = {uint8_t(code & 0xFF), uint8_t(code >> 8)};
            uint32_t glyph = 0;
            instance->GetGlyphID(bytes, 2, glyph);
            fontaro::GlyphImage image;
            if (!instance->GetTextImage(glyph, fontaro::kImageOneBit, image) || image.width <= 0 ||
                image.height <= 0)
                return false;
            fresh = TraceOneBitImage(image.pixels.data(), image.width, image.height, image.rowBytes);
            for (auto& loop : fresh.loops)
                for (SPOINT& p : loop) {
                    // Traced points count from the image's corner and are moved to the glyph's
                    // origin: with image.top at 9, the first row lands at y -9.
                    p.x += image.left;
                    p.y -= image.top;
                }
        } catch (const fontaro::EngineException&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
        traced = &fresh;
        isFresh = true;
    }
    int delivered = 0;
    for (const auto& loop : traced->loops) {
        if (loop.size() < 2)
            continue;
        ++delivered;
        // Shifted up to 16.16 because AddCurve shifts every point down again.
        const SPOINT startPoint{loop[0].x << 16, loop[0].y << 16};
        if (render) {
            BeginRendererFill(startPoint);
            current = contourStart = startPoint;
        }
        for (size_t i = 0; i < loop.size(); ++i) {
            const SPOINT a{loop[i].x << 16, loop[i].y << 16};
            // The index wraps, so the last corner joins the first. A loop of four corners gives a
            // shape or consumer four lines; the renderer gets three here and its closing line
            // afterwards.
            const SPOINT& nb = loop[(i + 1) % loop.size()];
            const SPOINT b{nb.x << 16, nb.y << 16};
            if (i + 1 == loop.size() && render)
                break;  // the renderer's contour is closed below
            CURVE c;
            CurveSetLine(&a, &b, &c);
            AddCurve(&c);
        }
        if (render) {
            CURVE back;
            CurveSetLine(&current, &contourStart, &back);
            AddCurve(&back);
        }
        if (shape && path.nPoints > 0) {
            ShapeAddPath(shape, &path, 0, edgeFill, 0);
            PathFree(&path);
        }
    }
    // Cached only after delivery, because `traced` points at `fresh`, which is moved away here. A
    // bucket that has reached 51 glyphs is emptied whole before the new one goes in.
    if (isFresh && !fresh.loops.empty()) {
        if (int(bucket.size()) > kBucketLimit)
            bucket.clear();
        TracedNode node;
        node.code = code;
        node.key = key;
        node.traced = std::move(fresh);
        bucket.insert(bucket.begin(), std::move(node));
    }
    return delivered > 0;
}

// ---------------------------------------------------------------------------
// The least tracer

TracedGlyph TraceOneBitImage(const uint8_t* pixels, int width, int height, int rowBytes)
{
    // Turns the set pixels into closed loops of corner points, in pixels from the image's top left
    // with y down. The region tracer finds the boundaries, which are then given a direction,
    // joined end to end and reduced to their corners. Unusable input gives no loops.
    TracedGlyph out;
    if (!pixels || width <= 0 || height <= 0 || rowBytes * 8 < width)
        return out;
    // The image as a two-colour bitmap: set pixels opaque, the rest clear,
    // so that only the set pixels get a fill.
    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0x00000000u;
    table.colors[1].all = 0xff000000u;
    SBitmap bitmap;
    if (!bitmap.Create(SBitmapCore::format1, width, height, &table))
        return out;
    // The two row lengths may differ through padding, so only the bytes both rows have are copied.
    const size_t bytes = size_t(std::min(rowBytes, bitmap.rowBytes));
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.bits + size_t(y) * size_t(bitmap.rowBytes), pixels + size_t(y) * size_t(rowBytes), bytes);
    // One twip a pixel; every colour its own region, no fitting.
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    MATRIX identity;
    MatrixIdentity(&identity);
    {
        BRegionTracer tracer(&bitmap, &identity, &shape);
        tracer.colorThreshold = 100;
        tracer.minimumArea = 1;
        tracer.Build();
        tracer.Trace();
    }
    // The traced boundaries directed with the set pixels on their right
    // (y down): outer loops run clockwise on screen.
    std::multimap<std::pair<int, int>, std::pair<int, int>> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const bool setOnRight = (e->half[1].fill & styleIndexMask) != 0;
        // An edge with set pixels on both sides, or on neither, is no part of the outline.
        if (setOnRight == ((e->half[0].fill & styleIndexMask) != 0))
            continue;
        const std::pair<int, int> a{e->curve.anchor1.x >> shapeUnitShift, e->curve.anchor1.y >> shapeUnitShift};
        const std::pair<int, int> b{e->curve.anchor2.x >> shapeUnitShift, e->curve.anchor2.y >> shapeUnitShift};
        if (setOnRight)
            edges.emplace(a, b);
        else
            edges.emplace(b, a);
    }
    ShapeFree(&shape);
    auto sign = [](int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    // Each step uses up one edge, so the walk must end. A single pixel at the origin gives the
    // corners (0,0), (1,0), (1,1) and (0,1).
    while (!edges.empty()) {
        auto it = edges.begin();
        const std::pair<int, int> start = it->first;
        std::vector<SPOINT> loop;
        std::pair<int, int> at = start;
        std::pair<int, int> direction{0, 0};
        while (true) {
            auto range = edges.equal_range(at);
            if (range.first == range.second)
                break;
            // Where two pixels meet at a corner, turn right so that they
            // stay separate loops.
            auto chosen = range.first;
            if (std::next(range.first) != range.second) {
                for (auto c = range.first; c != range.second; ++c) {
                    const int dx = sign(c->second.first - at.first), dy = sign(c->second.second - at.second);
                    // With y down, a positive cross product is a turn to the right: heading right
                    // as (1,0), an edge going down gives 1 and is taken, one going up gives -1. On
                    // the first step there is no heading yet and the first edge stands.
                    if (-direction.second * dx + direction.first * dy > 0 ||
                        (dx == -direction.second && dy == direction.first)) {
                        chosen = c;
                        break;
                    }
                }
            }
            const std::pair<int, int> next = chosen->second;
            const std::pair<int, int> d{sign(next.first - at.first), sign(next.second - at.second)};
            // A point is kept only where the heading changes, so a straight run of edges becomes
            // one side.
            if (d != direction)
                loop.push_back(SPOINT{at.first, at.second});
            direction = d;
            edges.erase(chosen);
            at = next;
            if (at == start)
                break;
        }
        // A loop that started mid-run repeats its first corner direction.
        if (loop.size() >= 2) {
            const SPOINT& p = loop[loop.size() - 1];
            const SPOINT& q = loop[0];
            const SPOINT& r = loop[1];
            if ((q.x - p.x == 0 && r.x - q.x == 0) || (q.y - p.y == 0 && r.y - q.y == 0))
                loop.erase(loop.begin());
        }
        // Fewer than three corners enclose no area.
        if (loop.size() >= 3)
            out.loops.push_back(std::move(loop));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Consumers

CGlyphOutline::CGlyphOutline() = default;
CGlyphOutline::~CGlyphOutline() = default;

// Readies the context and the matrix from outline units to the style's size, and returns whether
// the text is vertical. It does not switch the small-text route on; that is SetSmallTextFlag's
// part.
bool CGlyphOutline::SetStyle(const CTextStyle* style)
{
    if (!registered) {
        context.consumer = this;
        registered = true;
    }
    if (!style)
        return false;
    context.SetStyle(style);
    int64_t units = 2048;
    if (style->aliasText) {
        if (context.smallTextSize == -1)
            context.smallTextSize = style->bitmapSize;
        // Aliased text is measured in pixels, so the em is its pixel size instead of 2048, with 4
        // as the least: size 240 gives 12, and 60 gives 4.
        units = context.smallTextSize < 80 ? 4 : context.smallTextSize / 20;
        if (units <= 0)
            units = 4;
    }
    // This is size / units in 16.16, worked out with one extra bit and halved to round. Size 240
    // over 2048 units gives 7680, or 0.1171875. The 64-bit product leaves room before the result
    // is capped.
    const int64_t scale = (int64_t(style->size) * (int64_t(1) << 17) / units + 1) / 2;
    const SFIXED s = SFIXED(std::min<int64_t>(scale, 0x7FFFFFFF));
    context.matrix = MATRIX{s, 0, 0, s, 0, 0};
    context.vertical = style->NeedsVerticalLayout();
    return context.vertical;
}

bool CGlyphOutline::GetOutline(uint16_t code)
{
    if (!registered) {
        context.consumer = this;
        registered = true;
    }
    try {
        // A nonzero fontGlyph takes precedence over `code` and bypasses the small-text route.
        // Exceptions, those thrown by a derived class's AddCurve included, come back as false.
        return fontGlyph ? context.GetFontGlyphOutline(fontGlyph, applyFauxStyles)
                         : context.GetOutline(code, applyFauxStyles);
    } catch (...) {
        return false;
    }
}

// The return value tells only whether the outline was fetched. The answer itself is in `near` and
// `crossings`, which are reset here because AddCurve adds to them.
bool CHitTestGlyph::HitTest(uint16_t code, const SPOINT& p, SCOORD t)
{
    near = false;
    crossings = 0;
    point = p;
    tolerance = t;
    return GetOutline(code);
}

void CHitTestGlyph::AddCurve(CURVE* curve)
{
    const int n = CurveXRaySect(curve, &point, 0);
    // Crossings are signed by the curve's direction, so opposite sides of a contour cancel: a ray
    // that meets both sides of a box sums to 0, one that starts inside it to 1 or -1.
    crossings += curve->anchor1.y < curve->anchor2.y ? -n : n;
    if (tolerance != 0 && !near && CurveNearestPoint(curve, &point, tolerance, nullptr) >= 0)
        near = true;
}

// Returns 2 if every curve tested came out inside the path, 1 if every one was outside, and 3 if
// they were mixed or no curve arrived.
int CCompareGlyph::ComparePath(uint16_t code, PATH* p, const MATRIX* m)
{
    path = p;
    matrix = m ? *m : MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    inside = outside = result = 0;
    GetOutline(code);
    if (result)
        return result;
    if (inside)
        return 2;
    if (outside)
        return 1;
    return 3;
}

void CCompareGlyph::AddCurve(CURVE* curve)
{
    if (result || !path)
        return;
    CURVE mapped = *curve;
    CurveTransform(&mapped, &matrix);
    const int where = PathCurveIn(path, &mapped);
    // The first curve that disagrees settles the result: after one found inside, one found outside
    // sets 3, and the curves still to come are skipped.
    if (where == 3 || (where == 2 && outside) || (where == 1 && inside)) {
        result = 3;
        return;
    }
    if (where == 2)
        ++inside;
    else if (where == 1)
        ++outside;
}

// `rect` is written even when the outline fails, and then holds whatever was gathered, which is
// the empty rectangle if no curve came.
bool CGlyphBounds::GetBounds(uint16_t code, SRECT* rect)
{
    RectSetEmpty(&bounds);
    const bool ok = GetOutline(code);
    if (rect)
        *rect = bounds;
    return ok;
}

void CGlyphBounds::AddCurve(CURVE* curve)
{
    SRECT b;
    CurveTightBounds(curve, &b);
    RectUnion(&bounds, &b, &bounds);
}

void InstallGlyphOutlines()
{
    // Each call makes a new context, so contexts share the two glyph caches but not their fonts,
    // styles or current points.
    SetOutlineContextFactory([]() -> OutlineContext* { return new GlyphOutlineContext; });
}
