// Reads objects of the test classes from arbitrary bytes. Every created
// object is collected through the archive's created-object hook and freed
// afterwards, as the document layer does with its lost list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../tests/TestClasses.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

void Collect(CObject* object, void* context)
{
    static_cast<std::vector<CObject*>*>(context)->push_back(object);
}

} // namespace

KESTO_FUZZ_TARGET(mivrel_archive_fuzzer)(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        mivrel_test::RegisterTestClasses();
        mivrel_test::g_nodesOwnChildren = false;
        return true;
    }();
    (void)registered;

    std::vector<uint8_t> copy(data, data + size);
    std::vector<CObject*> created;
    {
        CMemFile file(copy.data(), copy.size());
        CArchive ar(&file, CArchive::load, 256);
        ar.SetCreatedObjectHook(&Collect, &created);
        ar.SetMaxDepth(64);
        try {
            for (int i = 0; i < 8; ++i)
                ar.ReadObject(i % 2 == 0 ? nullptr : RUNTIME_CLASS(mivrel_test::TestBase));
            CString text;
            ar >> text;
            (void)ar.ReadCount();
        } catch (const CArchiveException&) {
        }
    }
    for (CObject* object : created)
        delete object;
    if (mivrel_test::g_liveObjects != 0)
        std::abort();
    return 0;
}
