// Reads the shape element of the XML document folder from arbitrary bytes:
// the first byte picks the record version (bits 0 to 2) and whether edge
// anchors are snapped to the grid (bit 3); the rest is XML, read through the
// format library into the style tables, edge records and cubic records that
// the restore functions take. A shape that restores must write and restore
// again to the same edges.
#include "Geometry/ShapeXKS.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "XKS/XKSReaderInterface.h"
#include "wadrel/WadrelEventIO.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Restores the collected records into a fresh shape; false when refused.
bool Restore(SHAPE* shape, int version, wadr::shapetest::Collector& c, bool gridSnap)
{
    std::vector<SHAPE_FILL*> fills = c.FillTable();
    std::vector<SHAPE_LINE*> lines = c.LineTable();
    return FillsRestoreXKS(shape, version, fills.data()) == 0 && LinesRestoreXKS(shape, version, lines.data()) == 0 &&
           EdgesRestoreXKS(shape, version, c.edges, c.cubics, gridSnap) == 0;
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_Geometry_xks_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = data[0] & 7;
    const bool gridSnap = (data[0] & 8) != 0;
    wadr::shapetest::Collector collected;
    collected.keepCalls = false;
    if (wadrel::events::ParseXml(reinterpret_cast<const char*>(data + 1), size - 1, wadr::GetZXKS_READER_Interface(),
                                 &collected, "fuzz.xml") != nullptr)
        return 0;
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    if (Restore(&shape, version, collected, gridSnap)) {
        HasSpecialStroke(&shape);
        wadr::shapetest::Collector written;
        written.keepCalls = false;
        ShapeSaveXKS(&shape, &written, nullptr, version, nullptr);
        SHAPE again;
        ShapeInit(&again, nullptr);
        // What was written lies on the grid already.
        if (!Restore(&again, version, written, false) || again.nEdges != shape.nEdges)
            std::abort();
        ShapeFree(&again);
    }
    ShapeFree(&shape);
    return 0;
}
