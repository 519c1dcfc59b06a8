// A bare drawing document for test, fuzz and benchmark helpers whose headers
// do not include the document's header: made and deleted in HeldDocument.cpp.
// Reach its parts through the narrow document headers (DocumentOf,
// VersionsOf, HistoryOf, ...).
#pragma once

#include <cstdint>
#include <memory>

class CDocumentModel;
class CSketchDoc;

struct HeldDocumentDelete {
    void operator()(CSketchDoc* doc) const;
};
using HeldDocument = std::unique_ptr<CSketchDoc, HeldDocumentDelete>;

// A new document of the kind (CSketchDocKinds, SketchDocKinds.h), as
// `CSketchDoc doc(type);` makes it; kind 0 as `CSketchDoc doc;` does.
HeldDocument MakeHeldDocument(int type = 0);

// The document's model (ObjectStore/DocumentModel.h), for helpers that reach
// the document only through it.
CDocumentModel* HeldModel(CSketchDoc& doc);
// The settings that helpers set and the model does not.
void SetHeldFolderFormat(CSketchDoc& doc, bool on);
void SetHeldFrameRate(CSketchDoc& doc, int32_t rate);
// Empties the document (its DeleteContents).
void DeleteHeldContents(CSketchDoc& doc);
