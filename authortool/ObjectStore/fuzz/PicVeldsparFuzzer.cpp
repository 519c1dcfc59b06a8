// Rich text from untrusted bytes. The first byte chooses the reader: even,
// the rest is a container's binary record read as an archive object, then
// asked for its links, fonts and text and written back; odd, the rest
// (UTF-8) is a live stage's classic description and a font string, built
// into a classic text. Damaged data must end in the archive exception or
// an empty text, never in a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparFontString.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

CSketchDoc* MakeVeldsparFuzzDocument()
{
    ObjectStoreClassInit();
    return MakeHeldDocument().release();
}

void ReadRecord(CSketchDoc* doc, const uint8_t* data, size_t size)
{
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
    if (auto* text = mivrel::DynamicDowncast<CPicVeldsparText>(read)) {
        std::vector<CPicVeldsparText*> chain;
        text->GetOrderedLinkedContainerList(chain);
        (void)text->GetFontString(0, 10);
        (void)text->Empty();
        (void)text->FindChildByID(0);
        for (int version : {10, 11, 130}) {
            HeldModel(*doc)->SetKsaVersionForSaveAs(version);
            CMemFile out;
            CArchive ar(&out, CArchive::store);
            ar.SetDocument(HeldModel(*doc)->GetArchiveDocument());
            ar.WriteObject(text);
            ar.Close();
        }
    }
    CPicObj::FreeLostList(true);
}

} // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_veldspar_fuzzer)(const uint8_t* data, size_t size)
{
    static CSketchDoc* doc = MakeVeldsparFuzzDocument();
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0) {
        ReadRecord(doc, data + 1, size - 1);
        return 0;
    }
    const CString text = CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    delete veldspar2classic::buildPicTextFromXML(text);
    VeldsparFontStringParser parser(text);
    VeldsparFontItem item;
    for (int i = 0; i < 100000 && parser.GetNext(item); ++i) {
    }
    return 0;
}
