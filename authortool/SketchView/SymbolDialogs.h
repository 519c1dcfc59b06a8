// What the stage's symbol commands ask the user: the settings of a new
// symbol (Create New Symbol, Convert to Symbol) and the name of a copy
// (Duplicate Symbol, whose prompt is CSketchView::SetSymbolNamePrompt). The
// application installs its dialog; without one (headless runs) a new
// symbol takes the values a new dialog offers. A test answers for the user
// through SetCreateSymbolAnswerer, with or without the dialog installed:
// the installed dialog then takes the answer in place of its window and
// checks it as its OK does.
#pragma once

#include <functional>
#include <optional>

#include "Library/LibraryItem.h"
#include "mivrel/String.h"

class CDocumentPage;
class CSketchView;

namespace tarvel::dialogs {

struct CreateSymbolAnswer {
    CString name;        // empty: the name the dialog proposes ("Symbol n")
    int symbolType = 0;  // 0 graphic, 1 button, 2 movie clip, 5 IK container
    int regPoint = 0;    // -1 undefined, 0 to 8 by rows from the top left
    TLibraryItemID folder = kNoParentID;
};

// Given whether objects are converted and the proposed folder: the answer,
// or none for Cancel.
using CreateSymbolAnswerer = std::function<std::optional<CreateSymbolAnswer>(bool convert, TLibraryItemID folder)>;
CreateSymbolAnswerer SetCreateSymbolAnswerer(CreateSymbolAnswerer answerer);
const CreateSymbolAnswerer& GetCreateSymbolAnswerer();

// The dialog: asks for the new symbol's settings and creates the symbol in
// the view's document; the new page, or null for Cancel. `folder` receives
// the chosen folder.
using CreateSymbolDialog = std::function<CDocumentPage*(CSketchView* view, bool convert, TLibraryItemID& folder)>;
CreateSymbolDialog SetCreateSymbolDialog(CreateSymbolDialog dialog);

// The installed dialog's answer; without one, the answerer's (created by
// CSketchView::CreateNewSymbolNoDialog, which refuses a taken name), or
// the values a new dialog offers: the next "Symbol n", a graphic,
// registered at its top left corner.
CDocumentPage* DoCreateSymbolDialog(CSketchView* view, bool convert, TLibraryItemID& folder);

} // namespace tarvel::dialogs
