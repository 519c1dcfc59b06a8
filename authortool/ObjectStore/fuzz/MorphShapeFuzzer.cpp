// Reads a shape tween from untrusted bytes as an archive object: matrices,
// the two integers, the segment list with its curves, the hint list and the
// style tables. Damaged data must end in the archive exception (or the
// memory exception), never in a crash or a leak; what is read is evaluated
// and written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Geometry/Path.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ObjectStore_morph_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)registered;

    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CPicMorphShape* tween = nullptr;
    try {
        ar >> tween;
    } catch (CArchiveException&) {
    } catch (CMemoryException&) {
    }
    if (!tween)
        return 0;
    for (int ratio : {0, 0x8000, 0x10000}) {
        SRECT r;
        RectSetEmpty(&r);
        tween->GetBounds(&r, ratio, true, nullptr);
        CPicHitTest probe;
        tween->HitTest(&probe, ratio);
    }
    try {
        CMemFile out;
        CArchive store(&out, CArchive::store);
        store << static_cast<CObject*>(tween);
        store.Close();
    } catch (CArchiveException&) {
    }
    delete tween;
    return 0;
}
