// The library side of a drawing document: the model half lives with the object
// tree (ObjectStore/SketchDocLibrary.h); this header adds the function that reaches it
// from a forward-declared application document.
#pragma once

#include "ObjectStore/SketchDocLibrary.h"

class CSketchDoc;

// The library side of a document (its CSketchDocLibrary base).
CSketchDocLibrary& LibraryOf(CSketchDoc& doc);
const CSketchDocLibrary& LibraryOf(const CSketchDoc& doc);
