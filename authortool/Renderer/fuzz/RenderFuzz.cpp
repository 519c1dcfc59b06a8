// Random drawing on a small buffer: fills, two-sided fills, strokes of
// every style, bitmaps, clips, blend layers, colour transforms, flushes and
// view matrices from tiny to huge zooms, with coordinates anywhere in the
// 32-bit range (documents may hold any) and pools that may run out. After
// every paint each pixel must be valid premultiplied colour, and the
// buffer must be unlocked when the renderer goes.
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Render.h"
#include "Renderer/fuzz/FuzzInput.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Run builds a small bitmap, a target buffer and one CRender, then reads up to 32 steps that add
// shapes, open or close clips and layers, change the colour transform or flush. Fill and Points
// turn bytes into styles and paths for those steps, drawing from the same Reader, so the length of
// one item shifts the meaning of the bytes after it. Pixels are checked after each Paint, and the
// lock count once the renderer has been destroyed.
constexpr size_t maxInput = 512;
constexpr int maxCommands = 32;
constexpr int maxPoints = 10;
constexpr int width = 24, height = 20;

using renderfuzz::Check;
using renderfuzz::Reader;

// Starts from zeros, so remainder 0 leaves a plain colour with style 0; remainders 1 and 2 both
// give a gradient. A bitmap fill borrows the caller's pointer, so the bitmap must outlive the
// fill's use.
SHAPE_FILL Fill(Reader& in, SBitmap* bitmap)
{
    SHAPE_FILL f{};
    f.color.all = in.Long();
    f.auxValue = static_cast<int16_t>(in.Byte() % 4);
    // Folds 1 into 0, so auxValue reaches the renderer as 0, 2 or 3.
    if (f.auxValue == 1)
        f.auxValue = 0;
    switch (in.Byte() % 5) {
    case 1:
    case 2:
        f.style = (in.Byte() & 1) ? SHAPE_FILL::fillRadialGradient : SHAPE_FILL::fillLinearGradient;
        f.gradCount = static_cast<uint8_t>(in.Byte() % 17);
        // Every slot is filled whatever gradCount says, and the positions are neither sorted nor
        // made distinct.
        for (int i = 0; i < SHAPE_FILL::maxGradient; ++i) {
            f.posArray[i] = in.Byte();
            f.colorArray[i].all = in.Long();
        }
        f.focalPoint = static_cast<int16_t>(in.Word());
        f.gradFlags = in.Byte();
        f.matrix = MATRIX{static_cast<SFIXED>(in.Long()), static_cast<SFIXED>(in.Long()),
                          static_cast<SFIXED>(in.Long()), static_cast<SFIXED>(in.Long()), in.Coord(), in.Coord()};
        break;
    case 3:
        f.style = static_cast<uint8_t>(0x40 | (in.Byte() & 3));
        f.bits = bitmap;
        // The two off-diagonal terms are 16-bit, from -0.5 to just under 0.5 in 16.16, while the
        // diagonal ones take any 32-bit value.
        f.matrix = MATRIX{static_cast<SFIXED>(in.Long()), static_cast<SFIXED>(static_cast<int16_t>(in.Word())),
                          static_cast<SFIXED>(static_cast<int16_t>(in.Word())), static_cast<SFIXED>(in.Long()),
                          in.Coord(), in.Coord()};
        break;
    case 4:
        f.style = static_cast<uint8_t>(0x20 | (in.Byte() & 3));
        break;
    default:
        break;
    }
    return f;
}

void Points(Reader& in, PATH* path)
{
    const int n = 1 + in.Byte() % maxPoints;
    for (int i = 0; i < n; ++i) {
        SPOINT p{in.Coord(), in.Coord()};
        PathAddPoint(path, &p, static_cast<int8_t>(i > 0 && i + 1 < n && (in.Byte() & 1)), 0, 8);
    }
}

void Run(Reader& in)
{
    SBitmap bitmap;
    if (!bitmap.Create(SBitmapCore::format32, 1 + in.Byte() % 5, 1 + in.Byte() % 5, nullptr))
        return;
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap.bits + y * bitmap.rowBytes);
        for (int x = 0; x < bitmap.width; ++x) {
            const uint32_t a = in.Byte();
            // Each lower channel is a fraction of alpha, so the source itself is valid
            // premultiplied colour and cannot be what makes Check fail: alpha 200 gives 150, 100
            // and 66.
            row[x] = a << 24 | (a * 3 / 4) << 16 | (a / 2) << 8 | a / 3;
        }
    }
    bitmap.transparent = true;
    bitmap.frame = SRECT{in.Coord(), in.Coord(), in.Coord(), in.Coord()};

    CBitBuffer bits;
    if (!bits.CreateBits(width, height))
        return;
    {
        const uint8_t flags = in.Byte();
        SPOINT origin{static_cast<SCOORD>(in.Byte() % 8), static_cast<SCOORD>(in.Byte() % 8)};
        // The fields run left, right, top, bottom. Insets of at most 7 a side leave at least 10 by
        // 6 pixels, so the clip is never empty. The origin is added even when flag 4 is off and it
        // is not passed.
        SRECT clip{origin.x + in.Byte() % 8, origin.x + width - in.Byte() % 8, origin.y + in.Byte() % 8,
                   origin.y + height - in.Byte() % 8};
        CRender r(&bits, (flags & 2) ? &clip : nullptr, (flags & 4) ? &origin : nullptr, flags & 1, 1);
        static const double zooms[] = {1.0 / 20, 1.0 / 2000, 5.0, 1000.0, 1.0 / 3};
        const double zoom = zooms[in.Byte() % 5];
        auto fx = [](double v) { return static_cast<SFIXED>(v * 65536.0); };
        MATRIX view{fx(zoom), static_cast<SFIXED>(static_cast<int8_t>(in.Byte())) << 10, 0, fx(zoom), in.Coord(), in.Coord()};
        // Multiplies in 64 bits and saturates: an offset of 0x40000000 becomes INT32_MAX, where a
        // 32-bit product would overflow.
        auto times4 = [](SFIXED v) { return static_cast<SFIXED>(std::clamp<int64_t>(int64_t{v} * 4, INT32_MIN, INT32_MAX)); };
        MATRIX view4{times4(view.a), times4(view.b), times4(view.c), times4(view.d), times4(view.tx), times4(view.ty)};
        ColorTransform cx;
        cx.Clear();
        r.SetTransform(&view, &view, &view4, &cx);
        if (flags & 8)
            r.SetScale(1 + (in.Byte() & 3));
        // Set after the bitmap, buffer and renderer are built, so a limit of 0 to 399 bears on the
        // steps and paints and not on that setup.
        if (flags & 16)
            MemoryFailAfter(in.Word() % 400);

        for (int step = 0; step < maxCommands && in.More(); ++step) {
            switch (in.Byte() % 12) {
            case 0: {   // a filled path
                PATH path;
                Points(in, &path);
                SHAPE_FILL f = Fill(in, &bitmap);
                r.AddPath(&path, nullptr, &f, in.Byte() % 3);
                break;
            }
            case 1: {   // a stroked path
                PATH path;
                Points(in, &path);
                SHAPE_LINE l;
                ShapeEmptyLine(&l);
                l.thickness = static_cast<int16_t>(in.Word());
                l.capType = in.Byte() % 3;
                l.joinType = in.Byte() % 3;
                l.strokeHinting = in.Byte() & 1;
                l.scaleType = in.Byte() % 4;
                l.miterLimit = in.Word();
                l.highlight = in.Byte() % 4;
                l.lineFlags = in.Byte();
                l.fill = Fill(in, &bitmap);
                r.AddPath(&path, &l, nullptr, 1);
                break;
            }
            // Clip and layer calls come in any order, so an end may have no begin, and a begin may
            // still be open at Paint.
            case 2:
                r.DefineClip();
                break;
            case 3:
                r.BeginClip();
                break;
            case 4:
                r.EndClip();
                break;
            case 5:
                r.BeginBlendLayer(in.Byte() % 16);
                break;
            case 6:
                r.EndBlendLayer();
                break;
            case 7:
                r.DrawBitmap(&bitmap, in.Byte() & 2);
                break;
            case 8:
                r.paintDepth += in.Word();
                break;
            case 9: {   // edges with a fill on each side
                SHAPE_FILL a = Fill(in, &bitmap), b = Fill(in, &bitmap);
                SPOINT start{in.Coord(), in.Coord()};
                ++r.paintDepth;
                // Edges are added only when BeginFill returns true. There may be none, and the
                // last need not return to start, so the outline can stay open.
                if (r.BeginFill((in.Byte() & 1) ? &a : nullptr, &b, &start, 0)) {
                    const int n = in.Byte() % 6;
                    for (int i = 0; i < n; ++i) {
                        SPOINT c{in.Coord(), in.Coord()}, p{in.Coord(), in.Coord()};
                        if (in.Byte() & 1)
                            r.AddFillCurve(&c, &p);
                        else
                            r.AddFillLine(&p);
                    }
                }
                break;
            }
            case 10:
                // cx lives across steps, so the fields not written here keep their cleared values.
                // CalcFlags has to come after these writes for the flags to match them.
                cx.aa = static_cast<int16_t>(in.Word());
                cx.ab = static_cast<int16_t>(in.Word());
                cx.ra = static_cast<int16_t>(in.Word());
                cx.gb = static_cast<int16_t>(in.Word());
                cx.CalcFlags();
                r.SetTransform(&view, nullptr, &view4, &cx);
                break;
            default:   // a flush
                r.Paint();
                r.Clear();
                Check(bits);
                // Nothing resets this, so paints after the first flush add to the pixels already
                // in the buffer.
                r.keepExistingPixels = 1;
                break;
            }
        }
        r.Paint();
        // Lifts the limit while the renderer still exists, so its destruction runs without it.
        MemoryFailAfter(-1);
        Check(bits);
    }
    if (bits.LockCount() != 0) {
        std::fprintf(stderr, "the buffer is still locked\n");
        std::abort();
    }
}

} // namespace

KESTO_FUZZ_TARGET(kesto_Renderer_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > maxInput)
        return 0;
    Reader in{data, size};
    Run(in);
    MemoryFailAfter(-1);
    return 0;
}
