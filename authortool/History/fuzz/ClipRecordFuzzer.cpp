// Reads clip records from arbitrary bytes, as the clipboard may hold them.
#include "History/TransactionDescriptor.h"

#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstdint>
#include <vector>

KESTO_FUZZ_TARGET(kesto_History_clip_fuzzer)(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    // Up to eight records are read one after another from the same file, each starting where the
    // last read stopped; the first one that raises ends the run.
    for (int i = 0; i < 8; ++i) {
        TransactionDescriptor d;
        try {
            d.ReadClipFile(file);
        } catch (CException&) {
            break;
        }
        CString user;
        d.GetUserString(user);
        (void)d.CanExecute();
        (void)d.GetIconName();
        // The receiving descriptor gets its argument from the record's own user string, so Merge
        // meets text derived from the input on both sides.
        TransactionDescriptor older(163);
        older.SetArguments(1, user);
        older.Merge(&d);
    }
    return 0;
}
