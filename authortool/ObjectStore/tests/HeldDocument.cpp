/*
 * Keeps the work that needs the full CSketchDoc type in one place: creating and deleting the
 * document, converting it to its CDocumentModel base, and forwarding a few calls.
 */
#include "ObjectStore/tests/HeldDocument.h"

#include "AppFramework/SketchDoc.h"

void HeldDocumentDelete::operator()(CSketchDoc* doc) const
{
    delete doc;
}

HeldDocument MakeHeldDocument(int type)
{
    return HeldDocument(new CSketchDoc(type));
}

CDocumentModel* HeldModel(CSketchDoc& doc)
{
    return &doc;
}

void SetHeldFolderFormat(CSketchDoc& doc, bool on)
{
    doc.SetFolderFormat(on);
}

void SetHeldFrameRate(CSketchDoc& doc, int32_t rate)
{
    doc.SetFrameRate(rate);
}

void DeleteHeldContents(CSketchDoc& doc)
{
    doc.DeleteContents();
}
