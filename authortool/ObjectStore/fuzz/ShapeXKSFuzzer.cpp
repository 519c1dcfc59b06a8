// Reads group and shape elements from arbitrary XML through the format
// library into shape objects: each element's attributes through the shape
// object's reader, a shape element's styles and edges through the restore
// functions, members as children. The objects read must write and read
// again, and must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeXKSReader.h"
#include "XKS/XKSReaderInterface.h"
#include "wadrel/WadrelEventIO.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_shape_xks_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)registered;

    {
        xkstest::PicShapeXKSReader reader;
        reader.keepCalls = false;
        wadrel::events::ParseXml(reinterpret_cast<const char*>(data), size, wadr::GetZXKS_READER_Interface(), &reader,
                                 "fuzz.xml");
        xkstest::PicShapeXKSReader again;
        again.keepCalls = false;
        for (const auto& root : reader.roots)
            root->WriteXKS(&again, nullptr, -1);
        if (again.restoreFailures != 0)
            std::abort();
    }
    if (!CPicObj::IsLostListEmpty())
        std::abort();
    return 0;
}
