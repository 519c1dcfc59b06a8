// What a drag of library items shows under the pointer.
#pragma once

#include "nubraui/drawbot/Drawbot.h"

class CLibraryItem;

namespace tarvel {

class LibraryItemTree;

// The item's icon in the tree (its custom icon when it has one); null when
// there is none.
nubraui::drawbot::BufferImageP LibraryDragImageOf(const LibraryItemTree& tree, CLibraryItem* item);

} // namespace tarvel
