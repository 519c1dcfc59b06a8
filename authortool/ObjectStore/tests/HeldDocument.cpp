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
