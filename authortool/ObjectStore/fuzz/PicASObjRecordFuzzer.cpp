// Reads script-backed object records from untrusted bytes through the
// archive's object read, then asks the object for its bounds, the live
// stage's bounds and its drawing, and writes it back for the versions that
// change the form. Damaged data must end in the archive exception, never in
// a crash, and must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Renderer/Draw.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#if !defined(KESTO_FUZZ_REPLAY)
// Drawing an object's placeholder reads the installed fonts' configuration,
// and the font configuration library keeps some of what it parses to the end
// of the process: not a leak of an input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

namespace {

CSketchDoc* MakePicASObjFuzzDocument()
{
    ObjectStoreClassInit();
    return MakeHeldDocument().release();
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_picasobj_record_fuzzer)(const uint8_t* data, size_t size)
{
    static CSketchDoc* doc = MakePicASObjFuzzDocument();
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
    if (auto* object = mivrel::DynamicDowncast<CPicASObj>(read)) {
        CPicBounds bounds;
        object->GetBounds(&bounds, false, true);
        CPicBounds effects;
        object->GetBounds(&effects, true, true);
        long x = 0, y = 0, w = 0, h = 0;
        (void)object->stageBounds(1, 0, 0, x, y, w, h);
        CDraw draw;
        object->Draw(&draw);
        for (int version : {10, 11, 130}) {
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
    return 0;
}
