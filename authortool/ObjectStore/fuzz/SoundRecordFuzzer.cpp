// Reads a sound item's record from untrusted bytes and then its content
// (the samples, and for a compressed sound the marker and the 5.5 kHz copy)
// from the bytes that follow, as a media stream holds it; what was read is
// written back, and a compressed sound builds its copy once more. Damaged
// data must end in the class library's archive exception.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/ObjectStoreInit.h"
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
    CMediaSound item;
    bool read = false;
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        if (withDocument)
            ar.SetDocument(&doc);
        try {
            item.Serialize(ar);
            item.SerializeContent(ar);
            read = true;
        } catch (const CArchiveException&) {
        } catch (const CMemoryException&) {
        }
    }
    if (read) {
        for (int version : {5, 7, 130}) {
            doc.SetKsaVersionForSaveAs(version);
            CMemFile out;
            CArchive ar(&out, CArchive::store);
            ar.SetDocument(&doc);
            item.Serialize(ar);
            item.SerializeContent(ar);
            ar.Close();
        }
        // A small compressed sound decodes its samples once more.
        if (item.sound.Compressed() && item.sound.nSamples <= (1u << 16))
            item.BuildCache();
    }
    item.SetDocument(nullptr);
    ForgetMediaDocument(&doc);
    return 0;
}
