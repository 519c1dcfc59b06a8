// The way into a symbol's timeline from the stage: the runtime-sharing
// question of an imported symbol, then the symbol opened in a view (in
// place where the view's in-place matrix can be inverted, else in symbol
// mode). A test may install a hook that runs first (to follow the calls or
// to make one fail).
#pragma once

#include <functional>

class CDocumentPage;
class CSketchView;

namespace symbolediting {

// Opens the symbol page in `view` (nothing without a view): in place with
// `inPlace`, at the page's edit frame; nothing when the user keeps an
// imported symbol imported.
void EditSymbol(CDocumentPage* page, bool, int, bool inPlace, int kind, CSketchView* view);
// Whether the symbol may be edited. A symbol imported for runtime sharing
// asks first; Yes makes it the document's own (its import settings are
// cleared), No keeps everything as it was. A source that updates itself
// stops doing so. A change marks the page and the document modified.
bool CheckEditImportedAsset(CDocumentPage* page);

using EditSymbolHook = std::function<void(CDocumentPage* page, bool inPlace, int kind)>;
// Installs the hook (empty: none); answers the previous one.
EditSymbolHook SetEditSymbolHook(EditSymbolHook hook);

} // namespace symbolediting
