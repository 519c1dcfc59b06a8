// Reads ruler guides from untrusted bytes: the first byte chooses the guides
// XML (even) or the binary record (odd). What is read is written back and
// read again, and must come back the same.
#include "ObjectStore/GuideLine.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool SameGuides(const VectorOfCGuideLine& a, const VectorOfCGuideLine& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

void FuzzGuidesXml(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    VectorOfCGuideLine guides;
    const bool any = guides.SetXML(CString::FromUtf8(text));
    if (any != !guides.empty())
        std::abort();
    CString written;
    guides.GetXML(written);
    VectorOfCGuideLine back;
    back.SetXML(written);
    if (!SameGuides(guides, back))
        std::abort();
}

void FuzzGuidesRecord(const uint8_t* data, size_t size)
{
    VectorOfCGuideLine guides;
    try {
        std::vector<uint8_t> bytes(data, data + size);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        guides.Serialize(ar);
    } catch (const CException&) {
        // A damaged record keeps the guides read before the damage.
    }
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        guides.Serialize(ar);
        ar.Close();
    }
    std::vector<uint8_t> stored(out.GetData(), out.GetData() + out.GetLength());
    CMemFile in(stored.data(), stored.size());
    CArchive ar(&in, CArchive::load);
    VectorOfCGuideLine back;
    back.Serialize(ar);
    if (!SameGuides(guides, back))
        std::abort();
}

} // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_guides_fuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        FuzzGuidesXml(data + 1, size - 1);
    else
        FuzzGuidesRecord(data + 1, size - 1);
    return 0;
}
