// Reads the input as a stored statement list and renders it.
#include <cstddef>
#include <cstdint>

#include "ActionsPanel/UIAction.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file;
    file.Write(data, size);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    UIActionList list;
    try {
        list.Serialize(ar);
    } catch (const CException&) {
    }
    (void)list.ToSource(0, 0);
    return 0;
}
