// Pastes the input as clipboard bytes (a clipboard document, or anything
// else another process may have put on the clipboard) onto a keyframe of a
// drawing document that holds a symbol and a bitmap of its own, as the
// stage's paste does: read, take the library items over, place the
// objects; then dumps the document and undoes the paste.
#include "FontManagement/tests/FontTestSupport.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "XKS/KestoXKSDocument.h"
#include "XKS/XKSClipboardUtilities.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

KESTO_FUZZ_TARGET(kesto_XKSBinding_paste_fuzzer)(const uint8_t* data, size_t size)
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    (void)fonts;
    static const bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;

    // An ActionScript 3.0 document (kind 4).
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
    // Items a paste may meet by path.
    xksdoc::MakeSymbol(doc, CString(u"Symbol 1"), CDocumentPage::kGraphic, nullptr);
    xksdoc::BuildFolders(doc, CString(u"art"));

    const std::vector<unsigned char> bytes(data, data + size);
    {
        TransactionBlock block(scene);
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
        TVectorOfPicObj objects;
        XKSClipboardUtilities::ReadObjectsFromClipboard(doc, nullptr, kNoParentID, bytes, objects, false);
        for (CPicObj* object : objects)
            frame->AddChild(object, CPicObj::kLast);
        block.EndTransaction();
    }
    XKSDocumentDump(held.get());
    scene->Undo();
    XKSDocumentDump(held.get());
    CUndoTransaction* saved = CUndoTransaction::theUndo;
    CUndoTransaction::theUndo = nullptr;
    doc->SetModifiedFlag(false, false);
    // The history goes before the pages it refers to.
    doc->FreeTransactions(0);
    DeleteHeldContents(*held);
    CUndoTransaction::theUndo = saved;
    return 0;
}
