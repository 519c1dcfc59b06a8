// The undo history of a drawing document: the model half lives with the object
// tree (ObjectStore/SketchDocHistory.h); this header adds the function that reaches it
// from a forward-declared application document.
#pragma once

#include "ObjectStore/SketchDocHistory.h"

class CSketchDoc;

// The undo history of a document (its CSketchDocHistory base).
CSketchDocHistory& HistoryOf(CSketchDoc& doc);
const CSketchDocHistory& HistoryOf(const CSketchDoc& doc);
