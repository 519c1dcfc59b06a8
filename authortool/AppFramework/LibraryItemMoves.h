// Moving library items into a folder as the Library panel's Move to Folder
// and the scripts' moveToFolder do: name clashes asked about or decided,
// replacements that hand instances over, one undoable step per item.
#pragma once

#include "Library/LibraryItem.h"

class CLibraryController;
class CSketchDoc;

namespace tarvel::sketch_controller {

// What a move came to: done (or nothing to move), the user cancelled the
// name-conflict question, or a step failed and was rolled back.
enum class MoveResult { kMoved, kCancelled, kFailed };

// Moves the items (those outside the trash whose folder is not moved with
// them) into the folder, one "Move Library Item" step each naming the
// folder. A name taken there asks keep or replace when `askOnConflict`
// (Cancel moves nothing), else takes `replaceWhenNotAsking`. Replacing
// hands the existing item's instances to the moved one and deletes it; a
// folder is never replaced, and a failed replacement keeps both (the moved
// one under a generated name) and ends with a caution. Names still taken
// are made unique.
MoveResult MoveItemsToFolderUI(CLibraryController* controller, CSketchDoc* doc, TVectorOfLibraryItems& items,
                               const TLibraryItemID& folderId, bool askOnConflict, bool replaceWhenNotAsking);

// Whether the item lies in the library's trash, directly or through its
// folders (`all` the library's items).
bool LiesInTrash(const CLibraryItem* item, const TVectorOfLibraryItems& all);

} // namespace tarvel::sketch_controller
