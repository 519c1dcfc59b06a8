// Random edit sequences on two shapes: edges merged in (some while memory
// runs out), one shape merged into the other, clean-up, contours and areas,
// affine and projective transforms, and edits undone and redone. The
// shape's invariants are checked after every step.
//
// Inputs are bounded so that one core runs hundreds of them a second: a
// short input, a few dozen steps, a few dozen edges drawn and a cap on the
// pieces they make, coordinates over a small stage and three fills and two
// lines.
#include "Geometry/Curve.h"
#include "Geometry/FMatrix.h"
#include "Geometry/Memory.h"
#include "Geometry/ShapeMerge.h"
#include "../tests/MergeTestSupport.h"
#include "../tests/PlanarMapCheck.h"
#include "testing/FuzzTarget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr size_t maxInput = 256;
constexpr int maxSteps = 16;
constexpr int maxDrawn = 8;        // edges drawn into both shapes together
constexpr int32_t maxPieces = 32;  // no more drawing once a shape holds this many edges
constexpr int32_t maxMerged = 16;  // edges of a shape merged into the other
constexpr int32_t maxEdges = 64;   // the run stops once a shape holds this many

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    // A coordinate in shape units over about 64 twips, often on coarse
    // steps (half a twip) so that coincidences and shared points are
    // frequent.
    SCOORD Coord()
    {
        uint8_t b = Byte();
        if (b & 0x80)
            return static_cast<SCOORD>(b & 0x7f) * 128;
        return static_cast<SCOORD>(b) * 128 + Byte();
    }
};

void Fail(const std::string& why, int step)
{
    std::fprintf(stderr, "planar map fault after step %d: %s\n", step, why.c_str());
    std::abort();
}

void Check(SHAPE* shape, int step, bool noEmpty)
{
    PlanarCheckOptions options;
    options.noEmptyVertices = noEmpty;
    std::string why = PlanarMapCheck(shape, options);
    if (!why.empty())
        Fail(why, step);
}

using EdgeKey = std::tuple<SCOORD, SCOORD, SCOORD, SCOORD, SCOORD, SCOORD, uint16_t, uint16_t, uint16_t>;

std::vector<EdgeKey> Keys(SHAPE* s)
{
    std::vector<EdgeKey> keys;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        keys.emplace_back(c.anchor1.x, c.anchor1.y, c.control.x, c.control.y, c.anchor2.x, c.anchor2.y, e->line,
                          e->half[0].fill, e->half[1].fill);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void AddStyles(SHAPE* s)
{
    mergetest::AddSolidFills(s, 3, 0xff000020u);
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 20;
    l.capType = 2;
    ShapeFindLine(s, &l);
}

CURVE CurveFrom(Reader& in, uint8_t kind)
{
    SPOINT a = {in.Coord(), in.Coord()};
    SPOINT b = {in.Coord(), in.Coord()};
    CURVE c;
    // About one edge in four is bent: crossings of curves cost far more to
    // find.
    if ((kind & 1) && in.Byte() < 0x80) {
        SPOINT ctl = {in.Coord(), in.Coord()};
        CurveSet(&a, &ctl, &b, &c);
    } else {
        CurveSetLine(&a, &b, &c);
    }
    return c;
}

int InsertFrom(SHAPE* s, Reader& in)
{
    uint8_t kind = in.Byte();
    CURVE c = CurveFrom(in, kind);
    return mergetest::MergeCurve(s, c, (kind >> 1) & 1, (kind >> 2) & 3, (kind >> 4) & 3,
                                 static_cast<uint16_t>((kind >> 6) & 3));
}

// An edge merged while memory runs out after a few allocations (or one pool
// is capped): the insertion succeeds, or it fails and the shape holds
// exactly the edges it held before.
void InsertShort(SHAPE* s, Reader& in, int step)
{
    uint8_t how = in.Byte();
    long after = how & 0x3f;
    std::vector<EdgeKey> before = Keys(s);
    ChunkAlloc* pool = nullptr;
    switch (how >> 6) {
    case 0:
        MemoryFailAfter(after);
        break;
    case 1:
        pool = &ShapeEdgePool();
        break;
    case 2:
        pool = &ShapeVertexPool();
        break;
    default:
        pool = &QTreeNodePool();
        break;
    }
    if (pool)
        pool->SetLimit(pool->InUse() + (after & 0xf));
    int err = InsertFrom(s, in);
    MemoryFailAfter(-1);
    if (pool)
        pool->SetLimit(-1);
    if (err != 0 && err != memFullErr)
        Fail("insertion answered " + std::to_string(err), step);
    if (err != 0 && Keys(s) != before)
        Fail("a failed insertion changed the edges", step);
}

void Transform(SHAPE* s, Reader& in)
{
    uint8_t how = in.Byte();
    if (how & 0x80) {
        // A convex quadrilateral: each corner of the square moved inwards
        // by up to a third of its side (a folding map would multiply the
        // edges).
        constexpr SCOORD side = 64 * 256;
        SRECT r = {0, side, 0, side};
        const SPOINT corners[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        SPOINT quad[4];
        for (int i = 0; i < 4; ++i) {
            SCOORD dx = static_cast<SCOORD>(in.Byte()) * (side / 3 / 255);
            SCOORD dy = static_cast<SCOORD>(in.Byte()) * (side / 3 / 255);
            quad[i].x = corners[i].x == 0 ? dx : side - dx;
            quad[i].y = corners[i].y == 0 ? dy : side - dy;
        }
        FMATRIX f;
        MapRectToQuad(&r, quad, &f);
        ShapeProjectiveTransform(s, &f);
        return;
    }
    MATRIX m;
    MatrixIdentity(&m);
    MatrixRotate(&m, static_cast<SFIXED>(in.Byte()) * 0x16800);   // up to 360 degrees
    const SFIXED scale = 0x4000 + static_cast<SFIXED>(in.Byte()) * 0x200;   // 1/4 to about 2 1/4
    m.a = static_cast<SFIXED>((int64_t{m.a} * scale) >> 16) * ((how & 1) ? -1 : 1);
    m.b = static_cast<SFIXED>((int64_t{m.b} * scale) >> 16);
    m.c = static_cast<SFIXED>((int64_t{m.c} * scale) >> 16);
    m.d = static_cast<SFIXED>((int64_t{m.d} * scale) >> 16);
    m.tx = static_cast<SCOORD>(static_cast<int8_t>(in.Byte())) * 2;
    m.ty = static_cast<SCOORD>(static_cast<int8_t>(in.Byte())) * 2;
    ShapeTransform(s, &m, (how & 2) != 0);
}

// One open edit of `shape` with its undo record and the edges it began with.
struct Edit {
    bool open = false;
    SHAPE_UNDO undo = {};
    std::vector<EdgeKey> before;
};

void EndEdit(SHAPE* s)
{
    SRECT r;
    ShapeCalcUpdate(s, &r);
}

// Opens an edit, or closes the open one, undoes it (the shape is as it was
// when the edit opened) and, on request, redoes it.
void UndoStep(SHAPE* s, Edit& edit, Reader& in, int step)
{
    if (!edit.open) {
        // Undo restores edges; the shape must be merged and cleaned first.
        ShapeSimplify(s);
        EndEdit(s);
        edit.before = Keys(s);
        ShapeUndoInit(&edit.undo, s);
        edit.open = true;
        return;
    }
    edit.open = false;
    ShapeSimplify(s);
    EndEdit(s);
    std::vector<EdgeKey> after = Keys(s);
    SHAPE_UNDO redo = {};
    ShapeUndoInit(&redo, s);
    redo.redoSide = 1;
    int err = ShapeUndoApply(&edit.undo);
    EndEdit(s);
    ShapeUndoFree(&edit.undo);
    if (err != 0)
        Fail("undo answered " + std::to_string(err), step);
    if (Keys(s) != edit.before)
        Fail("undo did not bring the edges back", step);
    Check(s, step, false);
    if (in.Byte() & 1) {
        SHAPE_UNDO undoAgain = {};
        ShapeUndoInit(&undoAgain, s);
        err = ShapeUndoApply(&redo);
        EndEdit(s);
        ShapeUndoFree(&undoAgain);
        if (err != 0)
            Fail("redo answered " + std::to_string(err), step);
        if (Keys(s) != after)
            Fail("redo did not bring the edit back", step);
    }
    ShapeUndoFree(&redo);
}

} // namespace

// libFuzzer's entropic schedule spends most of each run on its own feature
// bookkeeping with the many features this target reaches: unless the command
// line chooses a schedule, the plain one runs.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-entropic=", 10) == 0)
            return 0;
    static char plain[] = "-entropic=0";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, plain);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

KESTO_FUZZ_TARGET(kesto_Geometry_planar_fuzz)(const uint8_t* data, size_t size)
{
    if (size > maxInput)
        return 0;
    Reader in{data, size};
    SHAPE shape;
    SHAPE other;
    ShapeInit(&shape, nullptr);
    ShapeInit(&other, nullptr);
    AddStyles(&shape);
    AddStyles(&other);
    Edit edit;
    int step = 0;
    int drawn = 0;
    while (in.More() && step < maxSteps && shape.nEdges <= maxEdges && other.nEdges <= maxEdges) {
        ++step;
        const bool mayDraw = drawn < maxDrawn && shape.nEdges < maxPieces && other.nEdges < maxPieces;
        switch (in.Byte() % 10) {
        case 0:
        case 1:
            if (!mayDraw)
                break;
            ++drawn;
            InsertFrom(&shape, in);
            Check(&shape, step, false);
            break;
        case 2:
            if (!mayDraw)
                break;
            ++drawn;
            InsertFrom(&other, in);
            Check(&other, step, false);
            break;
        case 3: {
            uint8_t mode = in.Byte();
            if (other.nEdges > maxMerged || shape.nEdges > maxPieces)
                break;
            ShapeMerge(&other, &shape, static_cast<uint16_t>(mode & 0x8 ? 8 : mode & 3));
            Check(&shape, step, false);
            Check(&other, step, false);
            break;
        }
        case 4:
            ShapeSimplify(&shape);
            Check(&shape, step, true);
            break;
        case 5: {
            SPOINT p = {in.Coord(), in.Coord()};
            ShapeFindContour(&shape, &p);
            ShapeBuildAreas(&shape);
            ShapeFindArea(&shape, &p);
            ShapeFreeAreas(&shape);
            Check(&shape, step, false);
            break;
        }
        case 6:
            if (!mayDraw)
                break;
            ++drawn;
            InsertShort(&shape, in, step);
            Check(&shape, step, false);
            break;
        case 7:
            if (shape.nEdges > maxPieces)
                break;
            // Moved edges wait for the clean-up to merge them again.
            Transform(&shape, in);
            ShapeSimplify(&shape);
            Check(&shape, step, true);
            break;
        case 8:
            UndoStep(&shape, edit, in, step);
            Check(&shape, step, false);
            break;
        case 9:
            ShapeSortVerticies(&shape);
            ShapeBuildContours(&shape);
            Check(&shape, step, false);
            break;
        }
    }
    if (edit.open) {
        shape.undo = nullptr;
        ShapeUndoFree(&edit.undo);
    }
    ShapeSimplify(&shape);
    Check(&shape, step + 1, true);
    ShapeFree(&shape);
    ShapeFree(&other);
    return 0;
}
