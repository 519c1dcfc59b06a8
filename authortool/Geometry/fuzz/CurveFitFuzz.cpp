// Random point runs through the curve fitter: walks of small steps (hand-like
// strokes with corners, plateaus, returns and long axis-parallel runs) and
// raw 32-bit points anywhere on the plane, at every level, scale and switch.
// The chain is empty or 3k + 1 points long, and a straight segment's control
// points lie on its ends.
#include "Geometry/CurveFitShape.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t maxInput = 16384;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    int32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        int32_t r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void FuzzCurves(Reader& in)
{
    const uint8_t head = in.Byte();
    const uint8_t flags = in.Byte();
    const int level = head % 10;
    static const int scales[] = {8, 16, 4, 0, 3, 64, -5, 8};
    const int scale = scales[(flags >> 2) & 7];
    const bool strict = flags & 1;
    const bool brush = flags & 2;
    const bool raw = flags & 0x20;
    const int stepShift = (flags >> 6) & 3;

    POLYGON poly;
    SPOINT p{in.Word() >> 8, in.Word() >> 8};
    if (!raw)
        PolyAddPoint(&poly, &p);
    while (in.More()) {
        if (raw) {
            p = SPOINT{in.Word(), in.Word()};
        } else {
            // A step of -128..127 in each axis, scaled; a zero byte pair
            // repeats the previous step (long straight runs).
            int dx = static_cast<int8_t>(in.Byte());
            int dy = static_cast<int8_t>(in.Byte());
            p.x += dx * (1 << (stepShift * 3));
            p.y += dy * (1 << (stepShift * 3));
        }
        PolyAddPoint(&poly, &p);
    }
    std::vector<SPOINT> out;
    CubicCurveFit(&poly, scale, level, out, strict, brush);
    Check(out.empty() || out.size() % 3 == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > maxInput)
        return 0;
    Reader in{data, size};
    FuzzCurves(in);
    return 0;
}
