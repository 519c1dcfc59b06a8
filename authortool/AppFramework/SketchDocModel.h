// The document model (ObjectStore/DocumentModel.h) of a drawing document,
// for code that holds the document only as a forward-declared pointer. The
// object tree itself never calls it: it holds the model.
#pragma once

class CDocumentModel;
class CSketchDoc;

// Null for null.
CDocumentModel* ModelOf(CSketchDoc* doc);
const CDocumentModel* ModelOf(const CSketchDoc* doc);
