// Reads bitmap item records (the media item base record and the bitmap
// item's own fields) from untrusted bytes, for a document or without one,
// and writes what was read back for the versions that change the form.
// Damaged data must end in the class library's archive exception.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = (ObjectStoreClassInit(), true);
    (void)initialised;
    if (size < 1)
        return 0;
    const bool withDocument = data[0] & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    CSketchDoc doc;
    CMediaBits item;
    bool read = false;
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        if (withDocument)
            ar.SetDocument(&doc);
        try {
            item.Serialize(ar);
            read = true;
        } catch (const CArchiveException&) {
        } catch (const CMemoryException&) {
        }
    }
    if (read) {
        for (int version : {6, 9, 130}) {
            doc.SetKsaVersionForSaveAs(version);
            CMemFile out;
            CArchive ar(&out, CArchive::store);
            ar.SetDocument(&doc);
            item.Serialize(ar);
            ar.Close();
        }
    }
    item.SetDocument(nullptr);
    ForgetMediaDocument(&doc);
    return 0;
}
