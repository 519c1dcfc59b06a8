// The swap dialogs: Swap Symbol, Swap Bitmap and Swap Video show the
// document's library folders and its items of one kind in a tree with a
// preview, preselect the item the (first) instance shows, and on OK make
// every instance show the chosen one as an undoable step. Swap Symbol can
// also copy the chosen symbol under a new name and swap to the copy, which
// is made only on OK; Swap Bitmap can import a bitmap file into the library
// and swap to it at once. One layout serves all three: the resource
// "SwapLibraryItem". Their models and the dialog class are in
// SwapLibraryItemModels.h.
#pragma once

#include <functional>
#include <vector>

#include "nubraui/drawbot/Drawbot.h"

class CLibraryItem;
class CPicObj;
class CPicVideoStream;
class CSketchView;

namespace tarvel::dialogs {


// Each runs its dialog modally: 1 when it closed with OK (the swap done),
// 2 when cancelled, 0 when nothing could be shown.
int DoSwapSymbolIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances, bool hideDuplicate);
int DoSwapBitmapIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances);
int DoSwapVideoStreamIlskDialog(CSketchView* view, CPicVideoStream* video);

} // namespace tarvel::dialogs
