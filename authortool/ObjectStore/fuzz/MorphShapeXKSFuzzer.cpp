// Reads morph shape elements from arbitrary XML through the format
// library's reader table into the tween reader, as the document's reader
// does. A tween read is evaluated, and written again it must read back with
// the same segments, curves and hints.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Geometry/Shape.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/XKSMorphEventReader.h"
#include "XKS/XKSReaderInterface.h"
#include "wadrel/WadrelEventIO.h"
#include "testing/FuzzTarget.h"

namespace {

int CurveCount(const CPicMorphShape& t)
{
    int n = 0;
    for (POSITION pos = t.segments.GetHeadPosition(); pos;)
        n += static_cast<const CMorphSegment*>(t.segments.GetNext(pos))->curves.GetCount();
    return n;
}

} // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_morph_xks_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)registered;

    xkstest::TweenCollector reader;
    wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadr::GetZXKS_READER_Interface(), &reader,
                             "fuzz.xml");
    if (!reader.tween)
        return 0;
    const CPicMorphShape& t = *reader.tween;
    for (int ratio : {0, 0x8000, 0x10000}) {
        SRECT r;
        RectSetEmpty(&r);
        t.GetBounds(&r, ratio, true, nullptr);
        CPicHitTest probe;
        t.HitTest(&probe, ratio);
        SHAPE shape;
        if (ShapeInit(&shape, nullptr) == 0)
            t.BuildShape(&shape, ratio);
        ShapeFree(&shape);
    }
    xkstest::TweenCollector again;
    if (!t.WriteXKS(&again, t.blendType, nullptr) || !again.tween || again.refused != 0)
        std::abort();
    if (again.tween->segments.GetCount() != t.segments.GetCount() || CurveCount(*again.tween) != CurveCount(t) ||
        again.tween->hints.GetCount() != t.hints.GetCount())
        std::abort();
    return 0;
}
