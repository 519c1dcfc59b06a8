// Reads a shape object from untrusted bytes as an archive object: the class
// reference (a plain shape object or an oval or rectangle primitive), the
// record every node shares with its children (of any registered class),
// then the shape's own fields and a primitive's parameters. Damaged data must end in
// the archive exception (or the memory exception of a shape that cannot be
// built), never in a crash, and must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicShape.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_shape_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)registered;

    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CPicShape* shape = nullptr;
    try {
        ar >> shape;
    } catch (CArchiveException&) {
    } catch (CMemoryException&) {
    }
    delete shape;
    // A read that failed freed what it made; a good one left its objects to
    // the tree just deleted.
    if (!CPicObj::IsLostListEmpty())
        std::abort();
    return 0;
}
