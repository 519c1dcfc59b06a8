// Random edge sequences through merging, simplification and contour
// finding; the shape's invariants are checked after every step.
#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "../tests/MergeTestSupport.h"
#include "../tests/PlanarMapCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    // A coordinate in shape units over about 400 twips, often on coarse
    // steps so that coincidences and shared points are frequent.
    SCOORD Coord()
    {
        uint8_t b = Byte();
        if (b & 0x80)
            return static_cast<SCOORD>(b & 0x7f) * 8 * 256;
        return static_cast<SCOORD>(b) * 3 * 256 + Byte();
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

void AddStyles(SHAPE* s)
{
    mergetest::AddSolidFills(s, 3, 0xff000020u);
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 20;
    l.capType = 2;
    ShapeFindLine(s, &l);
}

int InsertFrom(SHAPE* s, Reader& in)
{
    uint8_t kind = in.Byte();
    SPOINT a = {in.Coord(), in.Coord()};
    SPOINT b = {in.Coord(), in.Coord()};
    CURVE c;
    if (kind & 1) {
        SPOINT ctl = {in.Coord(), in.Coord()};
        CurveSet(&a, &ctl, &b, &c);
    } else {
        CurveSetLine(&a, &b, &c);
    }
    return mergetest::MergeCurve(s, c, (kind >> 1) & 1, (kind >> 2) & 3, (kind >> 4) & 3,
                                 static_cast<uint16_t>((kind >> 6) & 3));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048)
        return 0;
    Reader in{data, size};
    SHAPE shape;
    SHAPE other;
    ShapeInit(&shape, nullptr);
    ShapeInit(&other, nullptr);
    AddStyles(&shape);
    AddStyles(&other);
    int step = 0;
    // Dense random art makes quadratic numbers of pieces: keep each input
    // to a few hundred edges so that a run stays quick.
    constexpr int32_t maxEdges = 300;
    while (in.More() && step < 80 && shape.nEdges < maxEdges && other.nEdges < maxEdges) {
        ++step;
        switch (in.Byte() % 6) {
        case 0:
        case 1:
            InsertFrom(&shape, in);
            Check(&shape, step, false);
            break;
        case 2:
            InsertFrom(&other, in);
            Check(&other, step, false);
            break;
        case 3: {
            uint8_t mode = in.Byte();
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
        }
    }
    ShapeSimplify(&shape);
    Check(&shape, step + 1, true);
    ShapeFree(&shape);
    ShapeFree(&other);
    return 0;
}
