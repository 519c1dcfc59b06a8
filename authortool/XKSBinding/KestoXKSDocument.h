// What a read asks of the drawing document beyond its own reading members
// (the document's ReadXKS and the rest): the scenes in their order, library
// symbols and folders made from library paths.
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CLibraryItem;
class CDocumentModel;

namespace xksdoc {

// Scenes: `after` null puts the page at the head of the list.
void AddScene(CDocumentModel* doc, CDocumentPage* page, CDocumentPage* after);
CDocumentPage* LastScene(CDocumentModel* doc);

// A symbol page of the library at the library path (kind: the model's
// symbol kind), reusing `page` when given; null when none can be made.
CDocumentPage* MakeSymbol(CDocumentModel* doc, const CString& path, int kind, CDocumentPage* page);
// The folders of a folder path, the missing ones made; the deepest or null.
CLibraryItem* BuildFolders(CDocumentModel* doc, const CString& path);

}  // namespace xksdoc
