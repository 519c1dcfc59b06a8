// Reads a classic text object's binary record (after its object record)
// from untrusted bytes, as a document or a paste does, then lays the text
// out and writes the record back for every document version. Damaged
// records may raise archive exceptions; the text must stay whole (its last
// character a carriage return, every style index in the table) and nothing
// may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

void CheckWholeRecordText(const CPicText& t)
{
    if (t.nGlyphs < 1 || int(t.glyphs.size()) != t.nGlyphs || t.glyphs[size_t(t.nGlyphs - 1)].ch != 13)
        std::abort();
    for (const CTextChar& g : t.glyphs)
        if (g.styleIndex < 0 || size_t(g.styleIndex) >= t.styles.size())
            std::abort();
}

} // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_text_record_fuzzer)(const uint8_t* data, size_t size)
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    static bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)fonts;
    (void)initialised;
    CPicText text(false);
    CMemFile file(const_cast<uint8_t*>(data), size);
    try {
        CArchive ar(&file, CArchive::load);
        text.Serialize(ar);
    } catch (const CException&) {
    }
    CheckWholeRecordText(text);
    text.Compose(false);
    CheckWholeRecordText(text);
    for (int version : {5, 6, 7, 8, 10, 130}) {
        const HeldDocument docHeld = MakeHeldDocument();
        CSketchDoc& doc = *docHeld;
        HeldModel(doc)->SetKsaVersionForSaveAs(version);
        CMemFile out;
        CArchive ar(&out, CArchive::store);
        ar.SetDocument(HeldModel(doc)->GetArchiveDocument());
        text.Serialize(ar);
        ar.Close();
    }
    return 0;
}
