// Reads accessibility records from untrusted bytes: the first byte picks the
// form (0 multibyte texts, 1 the older counted UTF-16 texts, 2 UTF-16 texts
// with the tab index); the record read is then turned into its run-time
// script and its folder attribute group. Damaged data must end in the
// archive exception, never in a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Panels/AccessibleInfo.h"
#include "XKS/XKSAttributeRecords.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Panels_accessibility_fuzzer)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    std::vector<uint8_t> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), bytes.size());
    CAccessibleInfo info;
    {
        CArchive ar(&file, CArchive::load);
        try {
            info.Serialize(ar, mode);
        } catch (CArchiveException&) {
        } catch (CMemoryException&) {
        }
    }
    CString script;
    const CString name(u"clip");
    info.GetScriptText(&name, script, 3);
    info.GetScriptText(nullptr, script, 1);
    wadr::CXKAccessAttribGroup group;
    info.WriteXKS(&group);
    CAccessibleInfo back;
    back.ReadXKS(&group);
    (void)info.GetAccRelativeTabIndexWORD();
    return 0;
}
