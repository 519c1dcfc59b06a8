// Reads the input as the transfer data of a symbol update (demanded
// versions, library references, folders, objects) into a document that
// holds a symbol, a folder and a screen of its own: the pre-flight, the
// folder merge and the object read; then dumps the document, undoes what
// the merge recorded and dumps it again.
#include "Library/LibraryItem.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKS/fuzz/PasteFuzzDocument.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

KESTO_FUZZ_TARGET(kesto_XKSBinding_paste_archive_fuzzer)(const uint8_t* data, size_t size)
{
    PasteFuzzDocument made = MakePasteFuzzDocument();
    CDocumentModel* doc = made.doc;
    // Items the transfer may meet by path or identifier.
    CLibraryItem* art = xksdoc::BuildFolders(doc, CString(u"art"));
    if (CDocumentPage* screen = xksdoc::MakeSymbol(doc, CString(u"art/Screen 1"), CDocumentPage::kGraphic, nullptr))
        screen->SetSymbolType(CDocumentPage::kScreen);
    doc->FreeTransactions(0);

    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    XKSClipboardUtilities::ReadSymbolTransfer(file, doc, art ? art->GetID() : kNoParentID);
    XKSDocumentDump(made.held.get());
    made.scene->Undo();
    XKSDocumentDump(made.held.get());
    FreePasteFuzzDocument(made);
    return 0;
}
