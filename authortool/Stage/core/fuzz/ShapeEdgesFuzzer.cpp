// The records a host gives for an external shape inside QXA_BuildEdges:
// sections, styles, edges, their join marks, units and matrices, each call
// read from the bytes; the shape is then painted.
//
// The first byte picks the view: bits 0-1 the scale (a sixteenth, a
// quarter, one or four times), bit 2 painted again after a second play
// step (the shape then kept; its outermost parent moved first when it has
// one), bits 3-4 how many groups the shape lies in (0 to 3, the outermost
// on the view), bit 5 the innermost of them (or the shape) placed in 3D.
// Each group's matrix follows: a b c d (int16, 4096 to one), tx ty (int16,
// pixels); then, with bit 5, the sixteen terms of the 3D matrix (int16,
// 4096 to one; the offsets, 12 to 14, as they stand). With bit 6 the
// frame of its span the shape draws (DrawFrame, uint16) before the first
// play step, with bit 7 another one before the second (when painted
// again). The host builds a frame other than 0 from the calls read from
// that many bytes on (modulo their length), as a shape tween's in-between
// has geometry of its own. Then calls, each an
// operation byte (modulo the operations below) and its arguments,
// little-endian, missing bytes read as zero:
//   0 BeginShape       fills (int8), lines (int8)
//   1 SetShapeUnits    units (int16)
//   2 SetEdgeMatrix    flag (uint8; 0: none), a b c d (int32), tx ty (int16)
//   3 AddSolidFill     red green blue alpha
//   4 AddGradientFill  a gradient (below)
//   5 AddBitmapFill    type (uint8), a b c d tx ty (int32), a bitmap (below)
//   6 AddSolidLine     a line (below), red green blue alpha
//   7 AddGradientLine  a line, a gradient
//   8 AddBitmapLine    a line, flag (uint8; 0: no record), type, six int32,
//                      a bitmap
//   9 AddEdge          bits (uint8: 1 new path, 2 straight, 4 no control),
//                      start, control, end (int16 x, y each), fill 0,
//                      fill 1, line (int8 each)
//  10 SetEdgeJoins     joins (int8)
//  11 SetLastStylePattern line (uint8), pattern (int8), flags (int8)
//  12 SetLastLineGradientKey key (int32)
//  13 GetShapeMatrices bits (uint8: 1 a list, 2 the count, 4 the device
//                      matrix asked for), capacity (int8; at most the four
//                      the list holds)
//  14 JoinSection
// A line: flags (uint16), width (int16), miter limit (int16). A gradient:
// type (uint8), spread (uint8), a b c d tx ty (int32), stop count (int8),
// that many stops (at most 15: ratio, red, green, blue, alpha), focal
// point (int16). A bitmap: which (uint8; 0 none, else one of four the
// host shares), then for one: width, height (uint8, 1 to 16 pixels), bits
// per pixel (uint8; odd: 32, else 8) and pixel format (uint8), over pixels
// of the host's that are always that large. Each shared bitmap given back
// must be one of the host's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/QXAbi.h"
#include "playerengine/QXScripting.h"
#include "Stage/core/fuzz/FuzzMarkerMovie.h"
#include "testing/FuzzTarget.h"

// Named apart: the replaying program compiles the fuzz targets together.
namespace stagecore_shape_edges_fuzz {

QXPFunctionTable g_table{};
QXAFunctionTable g_host{};

// The host's shared bitmaps, their pixels 16 × 16 and rows 64 bytes apart.
std::uint32_t g_pixels[4][16 * 16];
QXBitmap g_shared[4];

// The calls the shape is built from, read again at every build.
const std::uint8_t* g_bytes = nullptr;
std::size_t g_size = 0;

struct Reader {
    const std::uint8_t* at;
    std::size_t left;

    std::uint8_t U8()
    {
        if (!left)
            return 0;
        --left;
        return *at++;
    }
    std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
    std::int16_t I16()
    {
        const std::uint16_t lo = U8();
        return static_cast<std::int16_t>(lo | std::uint16_t(U8()) << 8);
    }
    std::int32_t I32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(U8()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    QXColorRecord Colour() { return QXColorRecord{U8(), U8(), U8(), U8()}; }
    QXLineRecord Line()
    {
        QXLineRecord l{};
        l.flags = static_cast<std::uint16_t>(I16());
        l.width = I16();
        l.miterLimit = I16();
        return l;
    }
    QXGradientRecord Gradient()
    {
        QXGradientRecord g{};
        g.type = U8();
        g.spreadAndInterpolation = U8();
        for (std::int64_t& m : g.matrix)
            m = I32();
        g.stopCount = I8();
        for (int i = 0; i < g.stopCount && i < 15; ++i) {
            g.stops[i].ratio = U8();
            g.stops[i].color = Colour();
        }
        g.focalPoint = I16();
        return g;
    }
    QXBitmapFillRecord Bitmap()
    {
        QXBitmapFillRecord b{};
        b.type = U8();
        for (std::int64_t& m : b.matrix)
            m = I32();
        b.bitmap = Shared();
        return b;
    }
    QXBitmap* Shared()
    {
        const std::uint8_t which = U8();
        if (!which)
            return nullptr;
        std::uint32_t* pixels = g_pixels[(which - 1) & 3];
        QXBitmap& q = g_shared[(which - 1) & 3];
        q.bits = pixels;
        q.width = 1 + U8() % 16;
        q.height = 1 + U8() % 16;
        q.bitsPerPixel = (U8() & 1) ? 32 : 8;
        q.rowBytes = 16 * 4;
        q.pixelFormat = U8();
        for (int i = 0; i < 16 * 16; ++i)
            pixels[i] = 0x80402010u * static_cast<std::uint32_t>(i + which);
        return &q;
    }
    QXEdgePoint Point()
    {
        const std::int32_t x = I16();
        return QXEdgePoint{x, I16()};
    }
};

template <class F>
F Slot(std::size_t slot)
{
    return QXSlotAs<F>(g_table.entries[slot]);
}

void BuildEdges(QXP* handle, void*, unsigned long flags, void* shape)
{
    const std::size_t skip = g_size ? (flags & 0xFFFFu) % (g_size + 1) : 0;
    Reader r{g_bytes + skip, g_size - skip};
    while (r.left) {
        switch (r.U8() % 15) {
        case 0: {
            const std::int32_t fills = r.I8();
            Slot<qxp::BeginShape>(kQXP_BeginShape)(handle, shape, fills, r.I8());
            break;
        }
        case 1:
            Slot<qxp::SetShapeUnits>(kQXP_SetShapeUnits)(handle, shape, r.I16());
            break;
        case 2: {
            const bool given = r.U8() != 0;
            QXShapeMatrix m{};
            m.a = r.I32();
            m.b = r.I32();
            m.c = r.I32();
            m.d = r.I32();
            m.tx = r.I16();
            m.ty = r.I16();
            Slot<qxp::SetEdgeMatrix>(kQXP_SetEdgeMatrix)(handle, shape, given ? &m : nullptr);
            break;
        }
        case 3: {
            const QXColorRecord c = r.Colour();
            Slot<qxp::AddSolidFill>(kQXP_AddSolidFill)(handle, shape, &c);
            break;
        }
        case 4: {
            const QXGradientRecord g = r.Gradient();
            Slot<qxp::AddGradientFill>(kQXP_AddGradientFill)(handle, shape, &g);
            break;
        }
        case 5: {
            const QXBitmapFillRecord b = r.Bitmap();
            Slot<qxp::AddBitmapFill>(kQXP_AddBitmapFill)(handle, shape, &b);
            break;
        }
        case 6: {
            const QXLineRecord l = r.Line();
            const QXColorRecord c = r.Colour();
            Slot<qxp::AddSolidLine>(kQXP_AddSolidLine)(handle, shape, &l, &c);
            break;
        }
        case 7: {
            const QXLineRecord l = r.Line();
            const QXGradientRecord g = r.Gradient();
            Slot<qxp::AddGradientLine>(kQXP_AddGradientLine)(handle, shape, &l, &g);
            break;
        }
        case 8: {
            const QXLineRecord l = r.Line();
            const bool given = r.U8() != 0;
            const QXBitmapFillRecord b = r.Bitmap();
            Slot<qxp::AddBitmapLine>(kQXP_AddBitmapLine)(handle, shape, &l, given ? &b : nullptr);
            break;
        }
        case 9: {
            const std::uint8_t bits = r.U8();
            const QXEdgePoint start = r.Point(), control = r.Point(), end = r.Point();
            const std::int32_t fill0 = r.I8(), fill1 = r.I8();
            const std::int32_t line = r.I8();
            Slot<qxp::AddEdge>(kQXP_AddEdge)(handle, shape, (bits & 1) != 0, &start, (bits & 4) ? nullptr : &control,
                                             &end, (bits & 2) != 0, fill0, fill1, line);
            break;
        }
        case 10:
            Slot<qxp::SetEdgeJoins>(kQXP_SetEdgeJoins)(handle, shape, r.I8());
            break;
        case 11: {
            const std::int32_t line = r.U8();
            const std::int32_t pattern = r.I8();
            Slot<qxp::SetLastStylePattern>(kQXP_SetLastStylePattern)(handle, shape, line, pattern, r.I8());
            break;
        }
        case 12:
            Slot<qxp::SetLastLineGradientKey>(kQXP_SetLastLineGradientKey)(handle, shape, r.I32());
            break;
        case 13: {
            const std::uint8_t bits = r.U8();
            const std::int32_t capacity = std::min<std::int32_t>(r.I8(), 4);
            QXShapeMatrix list[4], device{};
            std::int32_t count = 0;
            Slot<qxp::GetShapeMatrices>(kQXP_GetShapeMatrices)(handle, shape, (bits & 1) ? list : nullptr, capacity,
                                                               (bits & 2) ? &count : nullptr,
                                                               (bits & 4) ? &device : nullptr);
            break;
        }
        case 14:
            Slot<qxp::JoinSection>(kQXP_JoinSection)(handle, shape);
            break;
        }
    }
}

void* MemAlloc(int size)
{
    return size >= 0 ? std::malloc(static_cast<std::size_t>(size) + 1) : nullptr;
}

int MemFree(void* p)
{
    std::free(p);
    return 0;
}

QXError Invalidate(QXP*, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return 0;
}

void Unlock(QXP*, QXBitmap* bitmap)
{
    if (bitmap < g_shared || bitmap >= g_shared + 4)
        std::abort();   // not one the host shared
}

// The marker movie's URL, written once into a folder of the run.
const std::string& MovieURL()
{
    static const std::string url = WriteFuzzMarkerMovie("kesto-stagecore-edges-fuzz");
    return url;
}

bool Initialize()
{
    g_host.entries[kQXA_MemAlloc] = QXSlotOf(&MemAlloc);
    g_host.entries[kQXA_MemFree] = QXSlotOf(&MemFree);
    g_host.entries[kQXA_InvalidateRect] = QXSlotOf(&Invalidate);
    g_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildEdges);
    g_host.entries[kQXA_UnlockSharedBitmap] = QXSlotOf(&Unlock);
    return StageCore_Initialize(&g_host, &g_table) == 0;
}

} // namespace stagecore_shape_edges_fuzz

KESTO_FUZZ_TARGET(kesto_StageCore_fuzz_shape_edges)(const std::uint8_t* data, std::size_t size)
{
    using namespace stagecore_shape_edges_fuzz;
    static const bool ready = Initialize();
    if (!ready || size < 1)
        return 0;
    const double scales[4] = {1 / 16.0, 0.25, 1.0, 4.0};
    const double scale = scales[data[0] & 3];
    const bool again = (data[0] & 4) != 0;
    const int parents = (data[0] >> 3) & 3;
    const bool inDepth = (data[0] & 0x20) != 0;
    const bool framed = (data[0] & 0x40) != 0, reframed = (data[0] & 0x80) != 0;
    // The groups' matrices and the 3D one, then the calls.
    stagecore_shape_edges_fuzz::Reader head{data + 1, size - 1};
    double placed[3][6] = {};
    for (int i = 0; i < parents; ++i)
        for (int k = 0; k < 6; ++k)
            placed[i][k] = k < 4 ? head.I16() / 4096.0 : head.I16();
    double turned[16] = {};
    if (inDepth)
        for (int k = 0; k < 16; ++k)
            turned[k] = k >= 12 && k < 15 ? head.I16() : head.I16() / 4096.0;
    // The frames asked for, as given: the core keeps them within 16 bits.
    const std::int32_t frames[2] = {framed ? static_cast<std::uint16_t>(head.I16()) : 0,
                                    reframed ? static_cast<std::uint16_t>(head.I16()) : 0};
    g_bytes = head.at;
    g_size = head.left;

    QXP handle{nullptr, nullptr};
    if (Slot<qxp::CreatePlayer>(kQXP_CreatePlayer)(&handle) != 0)
        return 0;
    QXScriptingFuncs f{};
    f.version = 2;
    if (Slot<qxp::GetScriptingFuncs>(kQXP_GetScriptingFuncs)(&handle, &f) == 0 &&
        Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&handle, 0, MovieURL().c_str(), 0) == 0) {
        QXAtom root = 0, view = 0, ignored = 0;
        f.GetRootObject(&handle, &root);
        QXAtom args[4] = {root, 0, 0, 0};
        f.InvokeMethod(&handle, root, "AddView", 0, args, &view);
        args[1] = view;
        f.InvokeMethod(&handle, root, "DrawingView", 1, args, &ignored);
        auto number = [&](double v) {
            QXAtom a = 0;
            f.DoubleToAtom(&handle, v, &a);
            return a;
        };
        // The groups, each in the one before, the outermost on the view.
        QXAtom parent = view, outermost = 0;
        for (int i = 0; i < parents; ++i) {
            QXAtom group = 0, make[2] = {0, QXIntAtom(100 + i)};
            f.CreateObject(&handle, "ZuzorArod.display.StageDisplayObject", 1, make, &group);
            QXAtom add[4] = {root, group, parent, QXIntAtom(-1)};
            f.InvokeMethod(&handle, root, "AddChildToParent", 3, add, &ignored);
            QXAtom move[8] = {root, group};
            for (int k = 0; k < 6; ++k)
                move[2 + k] = number(placed[i][k]);
            f.InvokeMethod(&handle, root, "ApplyTransform", 7, move, &ignored);
            outermost = outermost ? outermost : group;
            parent = group;
        }
        QXAtom shape = 0, create[2] = {0, QXIntAtom(1)};
        f.CreateObject(&handle, "authoring.authExternalShape", 1, create, &shape);
        QXAtom add[4] = {root, shape, parent, QXIntAtom(-1)};
        f.InvokeMethod(&handle, root, "AddChildToParent", 3, add, &ignored);
        if (inDepth) {
            QXAtom turn[18] = {root, parents ? parent : shape};
            for (int k = 0; k < 16; ++k)
                turn[2 + k] = number(turned[k]);
            f.InvokeMethod(&handle, root, "Apply3DTransform", 17, turn, &ignored);
        }
        auto drawFrame = [&](std::int32_t frame) {
            QXAtom given[2] = {shape, QXIntAtom(frame)};
            f.InvokeMethod(&handle, shape, "DrawFrame", 1, given, &ignored);
        };
        if (framed)
            drawFrame(frames[0]);
        std::vector<std::uint32_t> pixels(64 * 64, 0);
        QXBitmap bitmap;
        bitmap.bits = pixels.data();
        bitmap.width = 64;
        bitmap.height = 64;
        bitmap.rowBytes = 64 * 4;
        Slot<qxp::SetBitmap>(kQXP_SetBitmap)(&handle, &bitmap);
        QXMatrix camera{3277 * scale, 0, 0, 3277 * scale, 0, 0};
        Slot<qxp::SetCamera>(kQXP_SetCamera)(&handle, &camera);
        Slot<qxp::BoolQuery>(kQXP_DoPlay)(&handle);
        if (stagecore::Player* player = stagecore::Player::Of(&handle)) {
            CBitBuffer bits;
            if (bits.CreateBits(64, 64)) {
                const SRECT whole{0, 64, 0, 64};
                player->Paint(bits, whole);
                if (again) {
                    if (outermost) {
                        QXAtom move[8] = {root, outermost, number(0.5), number(0.25), number(-0.25), number(0.75),
                                          number(3.5), number(-2.25)};
                        f.InvokeMethod(&handle, root, "ApplyTransform", 7, move, &ignored);
                    }
                    if (reframed)
                        drawFrame(frames[1]);
                    Slot<qxp::BoolQuery>(kQXP_DoPlay)(&handle);
                    player->Paint(bits, SRECT{8, 40, 8, 40});
                }
            }
        }
    }
    Slot<qxp::DeletePlayer>(kQXP_DeletePlayer)(&handle);
    return 0;
}
