// Reads the input as the transfer data of a symbol update (demanded
// versions, library references, folders, objects) into a document that
// holds a symbol, a folder and a screen of its own: the pre-flight, the
// folder merge and the object read; then dumps the document, undoes what
// the merge recorded and dumps it again.
#include "FontManagement/tests/FontTestSupport.h"
#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "XKS/KestoXKSDocument.h"
#include "XKS/XKSClipboardUtilities.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

KESTO_FUZZ_TARGET(kesto_XKSBinding_paste_archive_fuzzer)(const uint8_t* data, size_t size)
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    (void)fonts;
    static const bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;

    HeldDocument held = MakeHeldDocument(4);
    CDocumentModel* doc = HeldModel(*held);
    doc->SetInvisibleDoc();
    auto* scene = new CDocumentPage(doc);
    scene->SetContent(new CPicPage);
    scene->SetLabel(u"Scene 1");
    xksdoc::AddScene(doc, scene, nullptr);
    doc->SetCurrentPage(scene);
    auto* layer = new CPicLayer;
    layer->SetName(CString(u"Layer 1"), false);
    scene->GetContent()->AddChild(layer, CPicObj::kFirst);
    auto* frame = new CPicFrame;
    frame->SetDuration(1);
    layer->AddChild(frame, CPicObj::kLast);
    // Items the transfer may meet by path or identifier.
    xksdoc::MakeSymbol(doc, CString(u"Symbol 1"), CDocumentPage::kGraphic, nullptr);
    CLibraryItem* art = xksdoc::BuildFolders(doc, CString(u"art"));
    if (CDocumentPage* screen = xksdoc::MakeSymbol(doc, CString(u"art/Screen 1"), CDocumentPage::kGraphic, nullptr))
        screen->SetSymbolType(CDocumentPage::kScreen);
    doc->FreeTransactions(0);

    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    XKSClipboardUtilities::ReadSymbolTransfer(file, doc, art ? art->GetID() : kNoParentID);
    XKSDocumentDump(held.get());
    scene->Undo();
    XKSDocumentDump(held.get());
    CUndoTransaction* saved = CUndoTransaction::theUndo;
    CUndoTransaction::theUndo = nullptr;
    doc->SetModifiedFlag(false, false);
    doc->FreeTransactions(0);
    DeleteHeldContents(*held);
    CUndoTransaction::theUndo = saved;
    return 0;
}
