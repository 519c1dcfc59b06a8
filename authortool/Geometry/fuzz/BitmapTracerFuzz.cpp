// Small bitmaps of any pixels (up to 64 by 64) through the tracer with any
// threshold, minimum area and fitting, and through the wand's seed fill:
// the traced map stays consistent, every traced edge end meets another
// edge, the fills stay within the limit, and the seed region lies in the
// bitmap and traces into closed outlines.
#include "Geometry/BitmapTracer.h"
#include "Geometry/Region.h"
#include "Geometry/Shape.h"
#include "Geometry/tests/PlanarMapCheck.h"
#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

void TracerCheck(bool ok)
{
    if (!ok)
        std::abort();
}

struct TracerReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
};

} // namespace

KESTO_FUZZ_TARGET(kesto_Geometry_tracer_fuzz)(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    TracerReader in{data, size};
    const int w = 1 + in.Byte() % 64, h = 1 + in.Byte() % 64;
    const int threshold = int(in.Word() % 1100) - 40;
    const int minimumArea = int(in.Byte()) - 8;
    const uint8_t flags = in.Byte();
    const uint8_t palette = in.Byte();
    SBitmap bitmap;
    if (!bitmap.Create(SBitmapCore::format32, w, h, nullptr))
        return 0;
    // Few colours when the palette byte is small, so that regions grow.
    uint32_t colours[8];
    for (uint32_t& c : colours)
        c = in.Word();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t b = in.Byte();
            uint32_t argb = palette < 128 ? colours[b & 7] : (uint32_t(b) * 0x01030507u) ^ colours[b & 7];
            // Premultiplied: no channel above the alpha.
            const uint32_t a = argb >> 24;
            uint32_t out = a << 24;
            for (int shift = 0; shift < 24; shift += 8)
                out |= std::min((argb >> shift) & 0xff, a) << shift;
            reinterpret_cast<uint32_t*>(bitmap.bits + size_t(y) * bitmap.rowBytes)[x] = out;
        }

    SHAPE shape;
    ShapeInit(&shape, nullptr);
    {
        const MATRIX pixels{20 << 16, 0, 0, 20 << 16, int32_t(flags & 0x30) * 10, 0};
        const PATH_SMOOTH_INFO fit{0x100ff00u, 0x400ff00u, 0x300ff00, 0x1e0000, 0x5000ff00u, 0};
        BRegionTracer tracer(&bitmap, &pixels, &shape);
        tracer.colorThreshold = threshold;
        tracer.minimumArea = minimumArea;
        tracer.secondFit = (flags & 2) != 0;
        tracer.smoothInfo = (flags & 1) ? &fit : nullptr;
        tracer.Build();
        tracer.Trace();
        TracerCheck(shape.nFills <= BRegionTracer::kMaxFills);
        TracerCheck(PlanarMapCheck(&shape).empty());
        if (!(flags & 1)) {
            // Unfitted boundaries are closed: every edge end meets another.
            std::map<std::pair<SCOORD, SCOORD>, int> ends;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                ++ends[{e->curve.anchor1.x, e->curve.anchor1.y}];
                ++ends[{e->curve.anchor2.x, e->curve.anchor2.y}];
            }
            for (const auto& [point, count] : ends)
                TracerCheck(count >= 2);
        }
    }
    ShapeFree(&shape);

    REGION region;
    const SPOINT seed{int32_t(in.Byte()) - 4, int32_t(in.Byte()) - 4};
    SeedTraceBits(&bitmap, &seed, threshold, &region);
    if (region.rows) {
        TracerCheck(region.top == -1 && region.bottom == h);
        TracerCheck(!region.rows[0] && !region.rows[h + 1]);
        for (int row = 0; row < h; ++row)
            for (const REGION_SPAN* s = region.rows[row + 1]; s; s = s->next)
                TracerCheck(s->xmin >= 0 && s->xmax < w && s->xmin <= s->xmax);
        REGION_TRACE trace;
        RegionTraceInit(&trace, &region);
        for (int outlines = 0;; ++outlines) {
            POLYGON poly;
            if (RegionTraceNext2(&trace, &poly) != 0)
                break;
            TracerCheck(poly.nPoints >= 1 && poly.points[0] == poly.points[poly.nPoints - 1]);
            TracerCheck(outlines < 30000);
        }
    }
    return 0;
}
