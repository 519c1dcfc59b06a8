// Reads a shape record from arbitrary bytes: the first byte picks the
// version, the rest is the record. A record that reads must save and read
// back again.
#include "Geometry/ShapeRecords.h"

#include "Geometry/Shape.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

KESTO_FUZZ_TARGET(kesto_Geometry_records_fuzz)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = data[0] % (shapeRecordMaxVersion + 1);
    std::vector<uint8_t> record(data + 1, data + size);
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    bool read = false;
    try {
        CMemFile file(record.data(), record.size());
        CArchive ar(&file, CArchive::load);
        read = ShapeRestore(&shape, ar, version) == 0;
    } catch (const CException&) {
    }
    if (read) {
        CMemFile out;
        {
            CArchive ar(&out, CArchive::store);
            ShapeSave(&shape, ar, version);
            ar.Close();
        }
        std::vector<uint8_t> again(out.GetData(), out.GetData() + out.GetLength());
        SHAPE copy;
        ShapeInit(&copy, nullptr);
        CMemFile file(again.data(), again.size());
        CArchive ar(&file, CArchive::load);
        if (ShapeRestore(&copy, ar, version) != 0 || copy.nEdges != shape.nEdges)
            std::abort();
        ShapeFree(&copy);
    }
    ShapeFree(&shape);
    return 0;
}
