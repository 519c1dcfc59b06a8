// The page lists of a drawing document: the model half lives with the object
// tree (ObjectStore/SketchDocPages.h); this header adds the function that reaches it
// from a forward-declared application document.
#pragma once

#include "ObjectStore/SketchDocPages.h"

class CSketchDoc;

// The page lists of a document (its CSketchDocPages base).
CSketchDocPages& PagesOf(CSketchDoc& doc);
const CSketchDocPages& PagesOf(const CSketchDoc& doc);
