// Stand-in for the stage commands that open a symbol for editing: until the
// symbols and object transfer commands land, opening a symbol only shows
// its page in the view (in place, or instead of the page shown), and every
// symbol may be edited, imported ones too. A test may install a hook that
// runs first (to follow the calls or to make one fail).
#pragma once

#include <functional>

class CDocumentPage;
class CSketchView;

namespace symbolediting {

// Opens the symbol page in `view` (the view's own page when `view` is
// null is not changed): in place with `inPlace`, at the page's edit frame.
void EditSymbol(CDocumentPage* page, bool, int, bool inPlace, int kind, CSketchView* view);
// Whether the symbol may be edited; always here.
bool CheckEditImportedAsset(CDocumentPage* page);

using EditSymbolHook = std::function<void(CDocumentPage* page, bool inPlace, int kind)>;
// Installs the hook (empty: none); answers the previous one.
EditSymbolHook SetEditSymbolHook(EditSymbolHook hook);

} // namespace symbolediting
