// The Library object's members that bring content in from outside or place
// it: importEmbeddedSWF (a compiled clip from the bytes a script string
// holds), importSWC (a component from its package), addItemToDocument (an
// instance on the stage), duplicateItem (a copy of a symbol) and updateItem
// (media items read again from their source files), with the update list
// they use.
#pragma once

#include "Library/UpdateListObj.h"

#include <vector>

#include "JavaScript/Utility/JSClassBinding.h"
#include "Library/LibraryItem.h"

class CSketchDoc;

namespace JSObjLibrary {

bool ImportEmbeddedSWF(ScriptCall& call);
bool ImportSWC(ScriptCall& call);
bool AddItemToDocument(ScriptCall& call);
bool DuplicateItem(ScriptCall& call);
bool UpdateItem(ScriptCall& call);

using ::CUpdateListObj;

// Reads the listed media items (bitmaps and sounds) again from their source
// files, resolved against the document's folder; each one read is marked
// changed and its users told. True when at least one was read; false
// without a document.
bool UpdateMedia(CSketchDoc* doc, std::vector<CUpdateListObj>& list);
// Points each entry at the document's item of its recorded id: the first
// symbol whose linkage source has it, else the first media item that has
// it (the entry is left as it is when none has).
void RebuildItemList(CSketchDoc* doc, std::vector<CUpdateListObj>& list);

}  // namespace JSObjLibrary
