// Builds a curve from an arbitrary list of (x, y) pairs (doubles, as the
// folder reader and scripts receive them), then uses it as the tween and
// the ease editor do. Nothing may hang or crash, and evaluation stays in
// [0, 1].
#include "ObjectStore/CustomEase.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

KESTO_FUZZ_TARGET(kesto_Dialogs_ease_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    std::vector<RPoint2> pairs;
    for (size_t at = 1; at + 16 <= size && pairs.size() < 64; at += 16) {
        double x, y;
        std::memcpy(&x, data + at, 8);
        std::memcpy(&y, data + at + 8, 8);
        pairs.emplace_back(x, y);
    }
    // Mode bit 0: the curve as stored (no normalising), as the binary
    // reader keeps it.
    CustomEase curve;
    if (mode & 1) {
        for (size_t i = 0; i + 2 < pairs.size(); i += 3) {
            EasePoint p;
            p.inTangent = pairs[i];
            p.anchor = pairs[i + 1];
            p.outTangent = pairs[i + 2];
            curve.AppendPoint(p);
        }
    } else {
        curve = CustomEase::FromPairs(pairs);
    }
    for (int i = 0; i <= 16; ++i) {
        const int y = curve.EvalEase(i / 16.0);
        if (y < 0 || y > 65536)
            std::abort();
    }
    (void)curve.EvalEase(2.0);
    CustomEase copy(curve);
    CustomEase second = copy.Split((mode >> 1) / 127.0);
    (void)second.EvalEase(0.5);
    for (int i = -1; i <= curve.GetNumPoints(); ++i) {
        (void)curve.CurveIsSingleValued(i);
        HitRecord hit;
        hit.index = i;
        hit.side = (mode >> 2) & 1;
        curve.AdjustOppositeTangent(hit);
        curve.InsertPoint(i, 0.5);
        if (curve.GetNumPoints() > 400)
            break;
    }
    (void)(curve == copy);
    return 0;
}
