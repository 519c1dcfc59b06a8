// The script class "SymbolItem": a graphic, button or movie clip symbol of a
// document's library. The LibraryItem prototype is its parent. Nine
// properties (the timeline, the type, the link to a symbol of another
// document, the scaling grid, the dirty flag and the library date) and five
// methods (exports to SWF, SWC, PNG images and a bitmap item, conversion to
// a compiled clip), in the order of the two tables.
#pragma once

#include <functional>

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"
#include "mivrel/String.h"

class CDocumentPage;
class CLibraryItem;
class CSketchDoc;

namespace JSObjLibItemSymbol {

// 10 and 6 rows, the closing rows included.
constexpr int propsNum = 10;
constexpr int methodsNum = 6;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered) with the LibraryItem
// prototype as parent; the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* symbol);

// The symbol of the document whose library path is `path` exactly
// (letter case included), or null.
CDocumentPage* getValidSymbol(CSketchDoc* doc, const CString& path);

// Takes the content of the symbol of the document file at `fullPath` (found
// by the symbol's source record) into `symbol`; false when the update was
// refused (the symbol's source content holds it), which refuses the new
// link. A file without that symbol updates nothing and refuses nothing. The
// code that pastes between documents installs it; with none installed a
// changed source link is only recorded. Returns the previous updater.
using SourceUpdater = std::function<bool(const CString& fullPath, CDocumentPage* symbol)>;
SourceUpdater SetSourceUpdater(SourceUpdater updater);

}  // namespace JSObjLibItemSymbol
