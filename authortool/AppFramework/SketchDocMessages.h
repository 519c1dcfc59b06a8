// The broadcasters of a drawing document: the model half lives with the object
// tree (ObjectStore/SketchDocMessages.h); this header adds the function that reaches it
// from a forward-declared application document.
#pragma once

#include "ObjectStore/SketchDocMessages.h"

class CSketchDoc;

// The broadcasters of a document (its CSketchDocBroadcasters base).
CSketchDocBroadcasters& BroadcastersOf(CSketchDoc& doc);
