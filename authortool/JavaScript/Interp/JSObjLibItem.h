// The script class "LibraryItem": one item of a document's library as a
// script object. Its prototype is the parent of the typed item classes
// ("SymbolItem", "BitmapItem", "SoundItem", "VideoItem", "FontItem",
// "FolderItem"), whose objects it serves too. The object's private slot is
// the item (cleared when the item goes, JSObjectLinks.cpp); every member
// finds the document again through the object's window. 10 properties and 8
// methods, in the order of the two tables.
#pragma once

#include <optional>

#include <jsapi.h>

#include "History/TransactionDescriptor.h"

#include "JavaScript/Utility/JSClassBinding.h"

class CLibraryItem;
class CSketchDoc;

namespace JSObjLibItem {

// 11 and 9 rows, the closing rows included.
constexpr int propsNum = 11;
constexpr int methodsNum = 9;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object of the class for the window standing for the item, or null.
// Unlinked: JSInterp::LibItemToJSObject keeps it with the item.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item);

// Whether the engine class is one of the seven library item classes.
bool IsItemClass(const JSClass* cls);

// While one lives, the linkage setters of the document's items look an
// identifier up in one index of the library's class names, made at the
// first look-up and kept up to date by the setters, rather than listing the
// whole library for each assignment (a run over N items then costs N, not
// N squared). Only for a run that does nothing to the library but set the
// properties of its items, such as the edit of several items; the index is
// made again when items join or leave the library. The setters also name
// their undo steps with one description made once a scope, and save each
// item once a step. Scopes nest; the
// innermost one of a document serves it.
class ClassNameIndexScope
{
public:
    explicit ClassNameIndexScope(CSketchDoc* doc);
    ~ClassNameIndexScope();
    ClassNameIndexScope(const ClassNameIndexScope&) = delete;
    ClassNameIndexScope& operator=(const ClassNameIndexScope&) = delete;

    struct Index;

private:
    Index* m_index;
};

// The description of an item's undo step of the edit type: inside a
// class-name index scope of the document the one made once a scope (making
// one reads its texts from the localised table), else one made in `own`.
const TransactionDescriptor& EditDescriptor(CSketchDoc* doc, int editType, std::optional<TransactionDescriptor>& own);

// Saves the item's state (a symbol's name and linkage too) in the open
// undo step before a setter changes it; inside a class-name index scope of
// the document an item is saved once a step.
void SaveItemUndo(CSketchDoc* doc, CLibraryItem* item);

}  // namespace JSObjLibItem
