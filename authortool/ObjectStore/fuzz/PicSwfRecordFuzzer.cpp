// Reads compiled clip instance records from untrusted bytes through the
// archive's object read, in a document holding one compiled clip item
// (media number 1), then asks the object for bounds, hits and drawing and
// writes it back for the versions that change the form. Damaged data must
// end in the archive exception, never in a crash, and must leave the item
// with no instance behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Renderer/Draw.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

CSwfPage* gPicSwfFuzzItem = nullptr;

CSketchDoc* MakePicSwfFuzzDocument()
{
    ObjectStoreClassInit();
    CSketchDoc* doc = MakeHeldDocument().release();
    gPicSwfFuzzItem = new CSwfPage;
    gPicSwfFuzzItem->Create(HeldModel(*doc), true);
    gPicSwfFuzzItem->mediaNumber = 1;
    gPicSwfFuzzItem->SetMovieRect(SRECT{0, 2000, 0, 1000});
    return doc;
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_picswf_record_fuzzer)(const uint8_t* data, size_t size)
{
    static CSketchDoc* doc = MakePicSwfFuzzDocument();
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    CObject* read = nullptr;
    {
        CArchive ar(&file, CArchive::load);
        ar.SetDocument(HeldModel(*doc)->GetArchiveDocument());
        try {
            read = ar.ReadObject(RUNTIME_CLASS(CPicObj));
        } catch (CArchiveException&) {
            read = nullptr;
        } catch (CMemoryException&) {
            read = nullptr;
        }
    }
    if (auto* object = static_cast<CPicObj*>(read); object && object->IsPicSwf()) {
        CPicBounds bounds;
        object->GetBounds(&bounds, false, true);
        CPicBounds raw;
        object->GetRawBounds(&raw);
        CPicHitTest probe;
        probe.tolerance = 10;
        (void)object->HitTest(&probe);
        CDraw draw;
        object->Draw(&draw);
        for (int version : {7, 8, 130}) {
            HeldModel(*doc)->SetKsaVersionForSaveAs(version);
            CMemFile out;
            CArchive ar(&out, CArchive::store);
            ar.SetDocument(HeldModel(*doc)->GetArchiveDocument());
            ar.WriteObject(object);
            ar.Close();
        }
    }
    // Everything the reader made, the object read included, is on the lost
    // list until someone takes it.
    CPicObj::FreeLostList(true);
    if (!gPicSwfFuzzItem->GetInstances().empty())
        std::abort();
    return 0;
}
