// Stand-in for the Create New Symbol and Convert to Symbol dialog: until the
// symbol dialogs exist it accepts at once with the values a new dialog
// offers (an automatic name, a graphic, registered at its top left corner)
// and creates the symbol the way the dialog does. A test, or a later
// dialog, installs an answerer that gives other values or cancels.
#pragma once

#include <functional>
#include <optional>

#include "Library/LibraryItem.h"
#include "mivrel/String.h"

class CDocumentPage;
class CSketchView;

namespace tarvel::dialogs {

struct CreateSymbolAnswer {
    CString name;        // empty: "Symbol n"
    int symbolType = 0;  // 0 graphic, 1 button, 2 movie clip, 5 IK container
    int regPoint = 0;    // -1 undefined, 0 to 8 by rows from the top left
    TLibraryItemID folder = kNoParentID;
};

// Given whether objects are converted and the proposed folder: the answer,
// or none when cancelled.
using CreateSymbolAnswerer = std::function<std::optional<CreateSymbolAnswer>(bool convert, TLibraryItemID folder)>;
CreateSymbolAnswerer SetCreateSymbolAnswerer(CreateSymbolAnswerer answerer);

// Asks for the new symbol's settings and creates it in the view's document
// (CSketchView::CreateNewSymbolNoDialog); the new page, or null when the
// dialog was cancelled or the name was refused. `folder` receives the
// chosen folder.
CDocumentPage* DoCreateSymbolDialog(CSketchView* view, bool convert, TLibraryItemID& folder);

} // namespace tarvel::dialogs
