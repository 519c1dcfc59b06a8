// Artistic strokes, special, gradient and bitmap fills and handles drawn
// through the drawing context from arbitrary styles and geometry, as a
// damaged or hostile document may hold them: any kind, thickness and
// parameters, fill matrices from singular to huge, coordinates anywhere in
// the 32-bit range, view zooms from tiny to huge. Every call must end (the
// marks and steps of one stroke or fill are capped) and each pixel must stay
// valid premultiplied colour.
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "Renderer/fuzz/FuzzInput.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns an input into a short drawing script: a view first, then up to eight commands, each with a
// path, line and fill read from the bytes and a draw call picked by an opcode. Reader hands out
// bytes in order and gives zeros once they run out, so a cut-off command still completes. The
// commands share one CDrawBits over one buffer, and the pixels and lock count are examined only
// after that object is gone.
constexpr size_t drawMaxInput = 256;
constexpr int drawMaxCommands = 8;
constexpr int drawMaxPoints = 8;
constexpr int drawWidth = 24, drawHeight = 20;

using renderfuzz::Check;
using renderfuzz::Reader;

// A byte below 128 gives a 16.16 scale in steps of 1/16, from 0 to just under 8: 16 << 12 is
// 65536, or 1.0. A larger byte takes the next four as any 32-bit value, negatives included.
SFIXED Scale(Reader& in)
{
    const uint8_t b = in.Byte();
    if (b < 128)
        return static_cast<SFIXED>(b) << 12;
    return static_cast<SFIXED>(in.Long());
}

} // namespace

KESTO_FUZZ_TARGET(kesto_Renderer_draw_fuzzer)(const uint8_t* data, size_t size)
{
    if (size > drawMaxInput)
        return 0;
    Reader in{data, size};
    CBitBuffer bits;
    if (!bits.CreateBits(drawWidth, drawHeight))
        return 0;
    SBitmap bitmap;
    bitmap.Create(SBitmapCore::format32, 3, 2, nullptr);
    {
        CDrawBits draw(&bits, (in.Byte() & 1) != 0, true);
        MATRIX view{Scale(in), 0, 0, Scale(in), in.Coord(), in.Coord()};
        // A zero in either diagonal term, which is also what exhausted input yields, swaps the
        // whole view for one pixel per 20 twips, so 480 twips span the 24 pixels.
        if (view.a == 0 || view.d == 0)
            view = MATRIX{fixed1 / 20, 0, 0, fixed1 / 20, 0, 0};
        draw.Concat(&view);
        draw.SetScale(1 + (in.Byte() & 3));
        for (int command = 0; command < drawMaxCommands && in.More(); ++command) {
            PATH path;
            const int n = 1 + in.Byte() % drawMaxPoints;
            for (int i = 0; i < n; ++i) {
                SPOINT p{in.Coord(), in.Coord()};
                // The flag can be set on interior points only; the && chain also means the first
                // and last points use up no flag byte.
                PathAddPoint(&path, &p, static_cast<int8_t>(i > 0 && i + 1 < n && (in.Byte() & 1)), 0, n);
            }
            SHAPE_LINE line;
            ShapeEmptyLine(&line);
            line.style = in.Byte() % 7;
            line.thickness = static_cast<int16_t>(in.Word());
            line.highlight = in.Byte() & 3;
            line.param1 = static_cast<int16_t>(in.Word());
            line.param2 = static_cast<int16_t>(in.Word());
            line.param3 = static_cast<int16_t>(in.Byte());
            line.param4 = static_cast<int16_t>(in.Byte());
            line.param5 = static_cast<int16_t>(in.Byte());
            line.param6 = static_cast<int16_t>(in.Byte());
            line.fill.color.all = in.Long();
            SHAPE_FILL fill{};
            static const uint8_t kinds[] = {0x00, 0x10, 0x12, 0x20, 0x21, 0x22, 0x23, 0x40, 0x41, 0x42, 0x30};
            fill.style = kinds[in.Byte() % sizeof(kinds)];
            fill.auxKind = in.Byte() & 1;
            fill.color.all = in.Long();
            fill.color2.all = in.Long();
            fill.matrix = MATRIX{Scale(in), 0, 0, Scale(in), in.Coord(), in.Coord()};
            fill.gradCount = static_cast<uint8_t>(in.Byte() % 17);
            // gradCount can be 16 and is passed on as read; the second test only keeps these
            // writes inside the arrays.
            for (int i = 0; i < fill.gradCount && i < SHAPE_FILL::maxGradient; ++i) {
                fill.posArray[i] = in.Byte();
                fill.colorArray[i].all = in.Long();
            }
            fill.bits = (fill.style & 0x40) ? &bitmap : nullptr;
            // The low two bits pick the call, bit 2 the handle form and bit 7 a flush: 0x86 gives
            // DrawHandle2 and then a flush.
            const uint8_t op = in.Byte();
            switch (op % 4) {
            case 0:
                draw.DrawPath(&path, &line, &fill);
                break;
            case 1:
                draw.DrawPath(&path, &line, nullptr);
                break;
            case 2: {
                SPOINT p{in.Coord(), in.Coord()};
                if (op & 4)
                    draw.DrawHandle2(&p, static_cast<HandleStyle>(in.Byte() % 9), nullptr);
                else
                    draw.DrawHandle(&p, in.Word(), nullptr);
                break;
            }
            default:
                draw.DrawBitmapFillContents(&path, nullptr, &fill);
                break;
            }
            if (op & 0x80)
                draw.DrawFlush();
        }
        draw.DrawFlush();
    }
    Check(bits);
    // The inner block has ended draw's lifetime by now, so a nonzero count means a lock was never
    // released.
    if (bits.LockCount() != 0)
        std::abort();
    return 0;
}
