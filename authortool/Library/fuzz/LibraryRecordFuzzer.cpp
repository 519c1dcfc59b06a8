// Reads library records from untrusted bytes. The first byte chooses the
// record: 0 a folder list (version, count, folder records), 2 a list of item
// references (clipboard copies), anything else one folder record (its name, then the common item record with identifiers,
// linkage and source record). Damaged data must end in the archive
// exception, never in a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Library/LibraryFolder.h"
#include "Library/LibraryItemRef.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_Library_record_fuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    if (data[0] == 0) {
        TVectorOfLibraryFolders folders;
        try {
            folders.Serialize(ar);
        } catch (CArchiveException&) {
        }
        for (CLibraryFolder* folder : folders) {
            CString path;
            folders.GetPath(folder, path);
        }
        for (CLibraryFolder* folder : folders)
            delete folder;
        return 0;
    }
    if (data[0] == 2) {
        TVectorOfLibraryItemRefs refs;
        try {
            refs.Serialize(ar);
        } catch (CArchiveException&) {
        }
        for (CLibraryItemRef* ref : refs) {
            CString path;
            refs.GetPath(ref, path);
        }
        for (CLibraryItemRef* ref : refs)
            delete ref;
        return 0;
    }
    CLibraryFolder folder{CString()};
    try {
        folder.Serialize(ar);
    } catch (CArchiveException&) {
    }
    CString path;
    folder.GetXksLibraryPath(path);
    return 0;
}
