// Internal to the clipboards and duplication of pages: undo switched off
// while a clipboard document is read and taken apart (the scratch document
// it is read into is in PageClipboard.h).
#pragma once

#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PageClipboard.h"

namespace pageclipboard {

// Undo is off while the clipboard document is read and its content taken
// apart: none of that belongs to the target's history.
using NoUndo = UndoSuspended;

} // namespace pageclipboard
