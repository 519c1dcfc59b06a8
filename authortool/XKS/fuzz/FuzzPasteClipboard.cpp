// Pastes the input as clipboard bytes (a clipboard document, or anything
// else another process may have put on the clipboard) onto a keyframe of a
// drawing document that holds a symbol and a bitmap of its own, as the
// stage's paste does: read, take the library items over, place the
// objects; then dumps the document and undoes the paste.
#include "History/Undo.h"
#include "ObjectStore/PicObjVector.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKS/fuzz/PasteFuzzDocument.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

KESTO_FUZZ_TARGET(kesto_XKSBinding_paste_fuzzer)(const uint8_t* data, size_t size)
{
    PasteFuzzDocument made = MakePasteFuzzDocument();
    CDocumentModel* doc = made.doc;
    // Items a paste may meet by path.
    xksdoc::BuildFolders(doc, CString(u"art"));

    const std::vector<unsigned char> bytes(data, data + size);
    {
        TransactionBlock block(made.scene);
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
        TVectorOfPicObj objects;
        XKSClipboardUtilities::ReadObjectsFromClipboard(doc, nullptr, kNoParentID, bytes, objects, false);
        for (CPicObj* object : objects)
            made.frame->AddChild(object, CPicObj::kLast);
        block.EndTransaction();
    }
    XKSDocumentDump(made.held.get());
    made.scene->Undo();
    XKSDocumentDump(made.held.get());
    FreePasteFuzzDocument(made);
    return 0;
}
