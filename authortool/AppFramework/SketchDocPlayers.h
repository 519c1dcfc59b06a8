// The stage players of a drawing document: the model half lives with the object
// tree (ObjectStore/SketchDocPlayers.h); this header adds the function that reaches it
// from a forward-declared application document.
#pragma once

#include "ObjectStore/SketchDocPlayers.h"

class CSketchDoc;

// The stage players of a document (its CSketchDocPlayers base).
CSketchDocPlayers& PlayersOf(CSketchDoc& doc);
const CSketchDocPlayers& PlayersOf(const CSketchDoc& doc);
