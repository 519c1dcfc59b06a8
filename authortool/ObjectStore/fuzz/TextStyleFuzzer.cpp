// Reads a text style record of any schema from untrusted bytes, then writes
// it for every document version and reads each back: damaged records end in
// the archive exception, and what the program writes it must read again.
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> Store(CTextStyle& style, int version)
{
    CMemFile file;
    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    HeldModel(doc)->SetKsaVersionForSaveAs(version);
    CArchive ar(&file, CArchive::store);
    ar.SetDocument(HeldModel(doc)->GetArchiveDocument());
    style.Serialize(ar);
    ar.Close();
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

void Load(std::vector<uint8_t>& bytes, CTextStyle& style)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    style.Serialize(ar);
}

}  // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_textstyle_fuzzer)(const uint8_t* data, size_t size)
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    (void)fonts;
    std::vector<uint8_t> bytes(data, data + size);
    CTextStyle style;
    try {
        Load(bytes, style);
    } catch (const CArchiveException&) {
        return 0;
    }
    for (int version : {5, 6, 7, 8, 9, 10, 130}) {
        std::vector<uint8_t> stored = Store(style, version);
        CTextStyle again;
        try {
            Load(stored, again);
        } catch (const CArchiveException&) {
            std::abort();  // a record the program wrote must read back
        }
    }
    return 0;
}
