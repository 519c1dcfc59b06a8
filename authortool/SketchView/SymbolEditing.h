// The way into a symbol's timeline from the stage: the page is marked as
// opened and its cached effect bitmaps dirty, an imported symbol asks
// first, then the symbol opens in a view at its edit frame: in place where
// the view's in-place matrix scales both ways, else in symbol mode. A test
// may install a hook that runs first (to follow the calls).
#pragma once

#include <functional>

class CDocumentPage;
class CSketchView;

namespace symbolediting {

// Opens the symbol page. `newWindow`: only the checks and marks (the caller
// opens the window). `statusMode` goes with the view's page change to the
// edit bar; `kind` is the edit bar's kind of the instance entered in place. In place the view is `view` or the active one; out of
// place the view of the page's document (`view` when it shows that
// document, else the active view when it does). The edit frame: the
// view's for a symbol that is not a graphic, else the symbol's own edit
// frame less one.
void EditSymbol(CDocumentPage* page, bool newWindow, int statusMode, bool inPlace, int kind, CSketchView* view);
// Whether the symbol may be edited. A symbol imported for runtime sharing
// asks first; Yes makes it the document's own (its import settings are
// cleared), No keeps everything as it was. A source that updates itself
// stops doing so. A change marks the page and the document modified.
bool CheckEditImportedAsset(CDocumentPage* page);

using EditSymbolHook = std::function<void(CDocumentPage* page, bool inPlace, int kind)>;
// Installs the hook (empty: none); answers the previous one.
EditSymbolHook SetEditSymbolHook(EditSymbolHook hook);

} // namespace symbolediting
