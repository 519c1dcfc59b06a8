// Reads a colour list record (with its definitions and sets) from arbitrary
// bytes; a list that reads must save and read back to the same index space.
#include "ColorManagement/ColorList.h"

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

KESTO_FUZZ_TARGET(kesto_ColorManagement_fuzz)(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    CColorList list;
    bool read = false;
    try {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        list.Serialize(ar);
        read = true;
    } catch (const CException&) {
    }
    if (read) {
        CMemFile out;
        {
            CArchive ar(&out, CArchive::store);
            list.Serialize(ar);
            ar.Close();
        }
        std::vector<uint8_t> again(out.GetData(), out.GetData() + out.GetLength());
        CColorList copy;
        CMemFile file(again.data(), again.size());
        CArchive ar(&file, CArchive::load);
        copy.Serialize(ar);
        if (copy.GetCount() != list.GetCount())
            std::abort();
    }
    return 0;
}
