/*
 * Implements the script object for a document's library: listing, selecting, finding, renaming,
 * deleting, moving and adding items. A method usually resolves its script object to a document and
 * controller, reads its arguments, then acts on a path or on the current selection. A false return
 * means the call failed; an ordinary refusal returns true with false as the script's result. The
 * methods here that change the library pass RefusedAsExternal before they touch anything. Changes
 * of selection or folders are followed by SyncLibraryWindow in several of them.
 */
#include "JavaScript/Interp/JSObjLibrary.h"

#include <vector>

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/LibraryItemMoves.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaVideoStream.h"
#include "mivrel/Exceptions.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjLibraryImport.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSSharedArrayView.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryTransaction.h"

namespace JSObjLibrary {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// The `items` cache uses slots 2 and 3, so the reserved count must stay above the highest index
// used in this code.
const JSClass s_class = {"Library", JSCLASS_HAS_RESERVED_SLOTS(4) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// The item objects of `items` as last built, and the library generation
// they were built at: a read while the library is unchanged hands out a
// copy of them without walking the library again.
constexpr uint32_t kItemsSlot = 2;
// Until a list has been kept this slot holds no number, so the isNumber test in GetProperty fails
// and the first read builds the list.
constexpr uint32_t kItemsGenerationSlot = 3;

enum PropertyId { kItems = 0, kUnusedItems = 1 };

CSketchDoc* DocumentOf(ScriptCall& call)
{
    return JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
}

// The document's library controller, or null (the member then fails
// without a message).
CLibraryController* ControllerOf(ScriptCall& call, CSketchDoc** docOut = nullptr)
{
    // `docOut` is filled even when the controller turns out to be null. GetProperty relies on
    // this, since `items` needs only the document.
    CSketchDoc* doc = DocumentOf(call);
    if (docOut)
        *docOut = doc;
    return doc ? doc->GetLibraryController() : nullptr;
}

// Reports under the name of the running method, taken from `call.name`, and returns false, the
// value by which a method signals failure.
bool Unavailable(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_FUNCTION_UNAVAILABLE=The function @0() is currently "
                                                         "unavailable.",
                                                         CString(call.name)));
    return false;
}

// The library-changing methods refuse a document opened as an external
// library.
bool RefusedAsExternal(ScriptCall& call, CSketchDoc* doc)
{
    // A true result means the message is already reported and the caller must return false at
    // once. `doc` is not checked for null: callers get here only after ControllerOf returned a
    // controller, which it does only for an existing document.
    if (!doc->IsOpenedAsLibrary())
        return false;
    Unavailable(call);
    return true;
}

// An array of the items' script objects; false (silently) when one has
// none or the engine fails. The vector roots every object until the array
// holds it.
template <class Items>
bool ItemsToArray(ScriptCall& call, CSketchDoc* doc, const Items& items, JS::MutableHandleValue out)
{
    JS::RootedValueVector values(call.cx);
    for (CLibraryItem* item : items) {
        JSObject* obj = JSInterp::LibItemToJSObject(item, doc);
        if (!obj || !values.append(JS::ObjectValue(*obj)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    // `out` is written only on success, so a caller never sees a partial array. No items at all
    // gives an empty array, not a failure.
    out.setObject(*array);
    return true;
}

// Both the `items` property and FindItemIndex take their list from here. That shared order is what
// makes an index found by one usable with the other, so any change of the flags must serve both.
std::vector<CLibraryItem*> AllItems(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 1 | 2 | 4 | 8);
    return items;
}

// Needs a document but not always a controller: `items` can be listed without one, while
// `unusedItems` fails.
bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!doc)
        return false;
    switch (tinyid) {
    case kItems: {
        const JS::Value& kept = JS::GetReservedSlot(call.obj, kItemsSlot);
        const JS::Value& keptAt = JS::GetReservedSlot(call.obj, kItemsGenerationSlot);
        const double generation = controller ? controller->GetGeneration() : -1.0;
        JS::RootedValue list(call.cx);
        // Example: a list kept at generation 7 is reused while the controller still reports 7;
        // once it reports 8 the comparison fails and the library is walked again. Anything that
        // changes which items exist therefore has to move the generation, or scripts go on reading
        // the old list.
        if (kept.isObject() && keptAt.isNumber() && keptAt.toNumber() == generation) {
            list = kept;
        } else {
            if (!ItemsToArray(call, doc, AllItems(doc), &list))
                return false;
            // List and generation are stored together, and only after the build succeeded. A
            // failed build leaves the earlier pair intact, so a generation number is never
            // attached to a list from another time.
            JS::SetReservedSlot(call.obj, kItemsSlot, list);
            JS::SetReservedSlot(call.obj, kItemsGenerationSlot, JS::NumberValue(generation));
        }
        // Each read is an array of its own: it reads the kept list until
        // the script changes it, so what a script does to one read
        // touches no other.
        JS::RootedObject listObj(call.cx, &list.toObject());
        JSObject* view = JSSharedArrayView::Make(call.cx, listObj);
        if (!view)
            return false;
        value.setObject(*view);
        return true;
    }
    case kUnusedItems: {
        if (!controller)
            return false;
        // Nothing is cached here: every read asks the controller again and builds a new array.
        TVectorOfLibraryItems unused;
        controller->GetUnusedItems(unused);
        return ItemsToArray(call, doc, unused, value);
    }
    default:
        return true;
    }
}

// Both properties are read-only; an assignment is accepted and dropped without an error, so a
// script that makes one carries on.
bool SetProperty(ScriptCall&, int, JS::HandleValue)
{
    return true;
}

// ----- Selection and lookup.

bool SelectAll(ScriptCall& call)
{
    // The default stands when the script passes no argument, so selectAll() selects and
    // selectAll(false) clears the selection.
    bool select = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(select)))
        return false;
    CLibraryController* controller = ControllerOf(call);
    if (!controller)
        return false;
    controller->SelectAll(select);
    controller->SyncLibraryWindow();
    return true;
}

bool SelectNone(ScriptCall& call)
{
    CLibraryController* controller = ControllerOf(call);
    if (!controller)
        return false;
    controller->SelectAll(false);
    controller->SyncLibraryWindow();
    return true;
}

bool SelectItem(ScriptCall& call)
{
    CLibraryController* controller = ControllerOf(call);
    if (!controller)
        return false;
    CString path;
    bool replace = true, select = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B%*B", path, opt(replace), opt(select)))
        return false;
    // Tested before the selection is cleared, so a path that names nothing returns false and
    // leaves the current selection as it was.
    if (!controller->ItemExists(path)) {
        call.args.rval().setBoolean(false);
        return true;
    }
    // By default the named item becomes the whole selection. With `replace` false the others keep
    // their state: selectItem(path, false, false) asks only for that one item to be deselected.
    if (replace)
        controller->SelectAll(false);
    const bool found = controller->Select(path, select);
    if (found)
        controller->SyncLibraryWindow();
    call.args.rval().setBoolean(found);
    return true;
}

bool GetSelectedItems(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    TVectorOfLibraryItems selection;
    controller->ExtractSelection(selection, true);
    return ItemsToArray(call, doc, selection, call.args.rval());
}

bool ItemExists(ScriptCall& call)
{
    CLibraryController* controller = ControllerOf(call);
    if (!controller)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", path))
        return false;
    call.args.rval().setBoolean(controller->ItemExists(path));
    return true;
}

// Returns an array of positions rather than a single index. With items at paths "a", "b" and "c",
// looking for "b" gives [1]; a path that matches nothing gives an empty array. The walk does not
// stop at the first match.
bool FindItemIndex(ScriptCall& call)
{
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", path))
        return false;
    CSketchDoc* doc = DocumentOf(call);
    if (!doc)
        return true;
    const std::vector<CLibraryItem*> items = AllItems(doc);
    JS::RootedValueVector found(call.cx);
    for (size_t i = 0; i < items.size(); ++i) {
        CString itemPath;
        items[i]->GetLibraryPath(itemPath);
        if (itemPath == path && !found.append(JS::Int32Value(static_cast<int32_t>(i))))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, found);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool GetItemType(ScriptCall& call)
{
    CLibraryController* controller = ControllerOf(call);
    if (!controller)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    // Without a path the answer is about the selection, which must be exactly one item. None or
    // several is reported as an error, because no single type would be right.
    if (path.IsEmpty()) {
        TVectorOfLibraryItems selection;
        controller->ExtractSelection(selection, false);
        if (selection.size() != 1) {
            JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_SELECTION='@0' requires a selection.",
                                                                 CString(call.name)));
            return false;
        }
        selection[0]->GetLibraryPath(path);
    }
    CString type;
    controller->GetItemType(path, type);
    // The script receives the word "undefined" as a string, not the undefined value, so scripts
    // must compare against text.
    if (type.IsEmpty())
        type = CString(u"undefined");
    JSString* str = JSUtility::NewString(call.cx, type);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

// Asks the selected items in turn and returns the first read that succeeds. Reading a name the
// object does not have also succeeds in the engine, with undefined, so such an item ends the
// search; only a failed read moves on to the next one.
bool GetItemProperty(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    TVectorOfLibraryItems selection;
    controller->ExtractSelection(selection, true);
    // The engine call takes a pointer and a length, so the copy is kept alive across the whole
    // loop.
    const std::u16string key(name.Str());
    for (CLibraryItem* item : selection) {
        JS::RootedObject obj(call.cx, JSInterp::LibItemToJSObject(item, doc));
        if (!obj)
            return false;
        JS::RootedValue value(call.cx);
        if (JS_GetUCProperty(call.cx, obj, key.c_str(), key.size(), &value)) {
            call.args.rval().set(value);
            return true;
        }
        // A getter that failed leaves its message in the run; the next
        // item is asked.
        JS_ClearPendingException(call.cx);
    }
    return true;
}

// ----- Changes.

bool RenameItem(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString newName;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", newName))
        return false;
    if (RefusedAsExternal(call, doc))
        return false;
    // From here on, early exits with true tell the script false: selection not exactly one item,
    // name unchanged, or name not acceptable.
    call.args.rval().setBoolean(false);
    TVectorOfLibraryItems selection;
    controller->ExtractSelection(selection, false);
    if (selection.size() != 1)
        return true;
    CLibraryItem* item = selection[0];
    CString current;
    item->GetNameForLibrary(current);
    if (newName == current)
        return true;
    // A new spelling that NamesMatch treats as the current name skips the check. Any other name is
    // tested by NewNameIsOK against the library's items, with the item's own parent folder.
    if (!TVectorOfLibraryItems::NamesMatch(newName, current)) {
        const TVectorOfLibraryItems items = controller->GetItems();
        if (!TVectorOfLibraryItems::NewNameIsOK(newName, item->GetParentID(), items, true, nullptr))
            return true;
    }
    // The name is set first, then the document is marked as modified and the controller told, so
    // whatever reacts to ItemChanged already finds the new name.
    item->SetLibraryItemName(newName);
    doc->SetModifiedFlag(true, true);
    controller->ItemChanged(item, true, true);
    call.args.rval().setBoolean(true);
    return true;
}

bool DeleteItem(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    if (RefusedAsExternal(call, doc))
        return false;
    // An empty or omitted path means the selected items, so a script that passes an empty string
    // by accident deletes the selection. The window is refreshed only when something was deleted.
    const bool deleted = path.IsEmpty() ? controller->DeleteSelectedItems(false, true) : controller->DeleteItem(path);
    if (deleted)
        controller->SyncLibraryWindow();
    call.args.rval().setBoolean(deleted);
    return true;
}

bool SetItemProperty(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    if (RefusedAsExternal(call, doc))
        return false;
    call.args.rval().setNull();
    // Taken directly from the arguments because the value may be of any type, while ReadArgs here
    // reads only the name. A missing second argument becomes undefined.
    JS::RootedValue value(call.cx, call.args.get(1));
    TVectorOfLibraryItems selection;
    controller->ExtractSelection(selection, true);
    const std::u16string key(name.Str());
    for (CLibraryItem* item : selection) {
        // Folders are skipped, so a selection that mixes folders and items sets the property on
        // the items only.
        if (item->IsLibraryFolder())
            continue;
        JS::RootedObject obj(call.cx, JSInterp::LibItemToJSObject(item, doc));
        if (!obj)
            return false;
        // The first refused assignment ends the loop. Items before it keep the new value, as
        // nothing here undoes them. The engine's exception is cleared so that the invalid argument
        // report takes its place.
        if (!JS_SetUCProperty(call.cx, obj, key.c_str(), key.size(), value)) {
            JS_ClearPendingException(call.cx);
            JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
            return false;
        }
    }
    return true;
}

bool NewFolder(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    if (RefusedAsExternal(call, doc))
        return false;
    const bool made = controller->MakeFolders(path, true);
    controller->SyncLibraryWindow();
    call.args.rval().setBoolean(made);
    return true;
}

// The item at the path and, for a folder, everything inside it.
TVectorOfLibraryItems ItemAndContents(CLibraryController& controller, const CString& path)
{
    TVectorOfLibraryItems items;
    // An empty or unknown path gives an empty list, which MoveToFolder turns into a plain false
    // for the script.
    CLibraryItem* item = path.IsEmpty() ? nullptr : controller.GetItems().GetItemWithPath(path);
    if (!item)
        return items;
    items.push_back(item);
    controller.BuildInclusiveList(items);
    return items;
}

bool MoveToFolder(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString folderPath, itemPath;
    bool replace = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*S%*B", folderPath, opt(itemPath), opt(replace)))
        return false;
    if (RefusedAsExternal(call, doc))
        return false;
    TVectorOfLibraryItems items;
    // With no item path the selection is moved; otherwise the named item is moved together with
    // its contents, gathered now so that the destination test below can see them.
    if (itemPath.IsEmpty())
        controller->ExtractSelection(items, true);
    else
        items = ItemAndContents(*controller, itemPath);
    // The destination: the top level, or a folder. A path naming nothing,
    // or an item that is no folder, is refused: nothing may get a parent
    // that cannot hold it.
    CLibraryItem* destination = nullptr;
    if (!folderPath.IsEmpty()) {
        destination = controller->GetItems().GetItemWithPath(folderPath);
        if (!destination || !destination->IsLibraryFolder()) {
            JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
            return false;
        }
        // The list includes the contents of a moved folder, so this one comparison also stops a
        // folder from going into its own subfolder. Moving "A" to "A/B" lists both A and B, finds
        // B as the destination and refuses; otherwise the parent chain would form a loop.
        for (CLibraryItem* item : items)
            if (item == destination) {
                CString path;
                destination->GetLibraryPath(path);
                JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_SELECTION=items to move includes "
                                                                     "destination folder '@0' itself.",
                                                                     path));
                return false;
            }
    }
    // Tested after the destination, so a bad folder path is reported even when there is nothing to
    // move.
    if (items.empty()) {
        call.args.rval().setBoolean(false);
        return true;
    }
    // kNoParentID stands for the top level, which is chosen by an empty folder path.
    const TLibraryItemID target = destination ? destination->GetID() : kNoParentID;
    // Without a question: a name taken in the folder is replaced when
    // `replace` asks for it (the old item's instances switch to the moved
    // one), else the moved item takes a free name.
    if (tarvel::sketch_controller::MoveItemsToFolderUI(controller, doc, items, target, false, replace) !=
        tarvel::sketch_controller::MoveResult::kCancelled)
        doc->SetModifiedFlag(true, true);
    controller->SyncLibraryWindow();
    call.args.rval().setBoolean(true);
    return true;
}

bool ExpandFolder(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    bool expand = false, recurse = false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%B%*B%*S", expand, opt(recurse), opt(path)))
        return false;
    TVectorOfLibraryItems items;
    // Without a path, `recurse` is handed to the selection query; with one, the contents are added
    // only when the item is a folder and `recurse` is set. An unknown path is reported as a bad
    // third argument.
    if (path.IsEmpty()) {
        controller->ExtractSelection(items, recurse);
    } else {
        CLibraryItem* item = controller->GetItems().GetItemWithPath(path);
        if (!item) {
            JSUtility::ReportInvalidArgument(call.cx, call.name, 3);
            return false;
        }
        items.push_back(item);
        if (item->IsLibraryFolder() && recurse)
            controller->BuildInclusiveList(items);
    }
    bool folders = false;
    for (CLibraryItem* item : items) {
        if (!item->IsLibraryFolder())
            continue;
        // Set for any folder met, even one already in the wanted state. The script's result
        // therefore says whether there was a folder to act on, not whether something changed.
        folders = true;
        // IsExpanded is reduced to a bool before the comparison, since any nonzero value counts as
        // expanded. Folders already in the wanted state are left alone.
        if ((item->IsExpanded() != 0) != expand)
            controller->SetLibraryItemExpand(item, expand);
    }
    if (folders)
        controller->SyncLibraryWindow();
    call.args.rval().setBoolean(folders);
    return true;
}

bool EditItem(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    if (RefusedAsExternal(call, doc))
        return false;
    // A path that names nothing gives false. The fallback below applies only to an empty path, so
    // a mistyped name does not open the first scene.
    CLibraryItem* item = controller->GetLibraryItemFromPath(path);
    // Without a single selected item the first scene is edited.
    if (!item && path.IsEmpty())
        item = doc->GetPageFromIndex(0);
    call.args.rval().setBoolean(item != nullptr);
    if (item)
        CLibraryController::EditItem(item);
    return true;
}

// Edit type of a symbol made by addNewItem ("Create New Symbol").
constexpr int kEditCreateSymbol = 232;

// The new item alone selected.
void SelectOnly(CLibraryController& controller, CLibraryItem* item)
{
    // The old selection is cleared before the new item is selected, and the window is synchronised
    // last so that it shows the final state. The item goes through its library path because Select
    // takes a path.
    controller.SelectAll(false);
    CString path;
    item->GetLibraryPath(path);
    controller.Select(path, true);
    controller.SyncLibraryWindow();
}

// Picks a maker by the type name. Folder, font, video and bitmap each go to one controller call
// and return early; the symbol types share the longer route through the sketch view. An unknown
// type, a missing view or a failed creation gives the script false without an error.
bool AddNewItem(ScriptCall& call)
{
    CSketchDoc* doc = nullptr;
    CLibraryController* controller = ControllerOf(call, &doc);
    if (!controller)
        return false;
    CString typeName, path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*S", typeName, opt(path)))
        return false;
    if (RefusedAsExternal(call, doc))
        return false;
    std::u16string type = typeName.Str();
    // Only the ASCII letters A to Z are lowered, independent of locale, so "Movie Clip" and "movie
    // clip" are the same type.
    for (char16_t& c : type)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    call.args.rval().setBoolean(false);
    if (type == u"folder") {
        call.args.rval().setBoolean(controller->MakeFolders(path, true));
        return true;
    }
    if (type == u"font") {
        if (CLibraryItem* font = controller->MakeFont(path, true)) {
            SelectOnly(*controller, font);
            call.args.rval().setBoolean(true);
        }
        return true;
    }
    if (type == u"video") {
        call.args.rval().setBoolean(controller->MakeVideo(path, true, true) != nullptr);
        return true;
    }
    if (type == u"bitmap") {
        // A bitmap leaves the selection as it is.
        const bool made = controller->MakeBitmap(path, true);
        controller->SyncLibraryWindow();
        call.args.rval().setBoolean(made);
        return true;
    }
    const int symbolType = type == u"movie clip" || type == u"movieclip" ? CDocumentPage::kMovieClip
                           : type == u"graphic"                          ? CDocumentPage::kGraphic
                           : type == u"button"                           ? CDocumentPage::kButton
                           : type == u"screen"                           ? CDocumentPage::kScreen
                                                                         : -1;
    if (symbolType < 0)
        return true;
    // Symbols are created through a view of the document, so without one the method ends with the
    // false set above.
    CSketchView* view = JSUtility::GetSketchView(doc);
    if (!view)
        return true;
    // The folder part of the path, made where missing; then the name.
    CString cleaned = path;
    CLibraryController::StripExtraSlashes(cleaned);
    TLibraryItemID folder = kNoParentID;
    CString name = cleaned;
    // The last slash separates folder from name: in "ui/buttons/ok" it is at index 10, giving the
    // folder "ui/buttons" and the name "ok". Without a slash the whole text is the name and the
    // symbol goes to the top level.
    const int slash = cleaned.ReverseFind(u'/');
    if (slash >= 0) {
        CLibraryFolder* made = controller->BuildFolders(cleaned.Left(slash), false);
        if (!made)
            return true;
        folder = made->GetID();
        name = cleaned.Mid(slash + 1);
    }
    CDocumentPage* page = nullptr;
    {
        TransactionBlock block(doc->GetUndoContext());
        // Opens an edit on the document's undo context, labelled with the create-symbol edit type,
        // around the creation of the symbol.
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(EDIT_TYPE(kEditCreateSymbol)));
        try {
            // Exceptions are caught both as pointers and as references. Each handler aborts the
            // transaction and clears `page`, so a failure ends as false for the script and does
            // not unwind through the engine's own frames.
            page = view->CreateNewSymbolNoDialog(symbolType, name, 4, folder);
        } catch (CException* e) {
            block.AbortTransaction(e);
            page = nullptr;
        } catch (CException& e) {
            block.AbortTransaction(&e);
            page = nullptr;
        }
        block.EndTransaction();
    }
    if (!page)
        return true;
    // A screen leaves the selection as it is.
    if (symbolType == CDocumentPage::kScreen)
        controller->SyncLibraryWindow();
    else
        SelectOnly(*controller, page);
    call.args.rval().setBoolean(true);
    return true;
}

bool Constructor(JSContext* cx, unsigned, JS::Value*)
{
    // The pending error together with the false return makes `new` throw in the script. Library
    // objects are made by CreateInstance instead.
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

}  // namespace

// The id in each row is what GetProperty receives as `tinyid`, so rows and enum must agree. The
// null row closes the table.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"items", kItems, 3, "Array"},
    {"unusedItems", kUnusedItems, 3, "Array"},
    {nullptr, 0, 0, ""},
};

// Script names are bound to functions here. The array size is fixed by methodsNum, which counts
// the closing row: an extra row without raising it does not compile, and a missing one leaves a
// zeroed row at the end.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"addNewItem", AddNewItem, 2, "Boolean", "typeStr:String nameStr:String:"},
    {"importEmbeddedSWF", ImportEmbeddedSWF, 3, "void", "linkageName:String data:String libName:String:"},
    {"importSWC", ImportSWC, 3, "Boolean", "itemName:String categoryName:String swcPath:String"},
    {"addItemToDocument", AddItemToDocument, 2, "Boolean", "jsPoint:Object nameStr:String:"},
    {"deleteItem", DeleteItem, 1, "Boolean", "nameStr:String:"},
    {"duplicateItem", DuplicateItem, 1, "Boolean", "nameStr:String"},
    {"updateItem", UpdateItem, 1, "Boolean", "nameStr:String"},
    {"selectAll", SelectAll, 1, "void", "bSelect:Boolean:true"},
    {"selectNone", SelectNone, 0, "void", ""},
    {"selectItem", SelectItem, 3, "Boolean", "nameStr:String bReplace:Boolean:true bSelect:Boolean:true"},
    {"getSelectedItems", GetSelectedItems, 0, "Array", ""},
    {"renameItem", RenameItem, 1, "Boolean", "newName:String"},
    {"editItem", EditItem, 1, "Boolean", "newName:String:"},
    {"getItemProperty", GetItemProperty, 1, "Object", "propStr:String"},
    {"setItemProperty", SetItemProperty, 2, "void", "propStr:String prop:Object"},
    {"newFolder", NewFolder, 1, "Boolean", "folderName:String:"},
    {"expandFolder", ExpandFolder, 3, "Boolean", "expand:Boolean recurse:Boolean:false folderName:String:"},
    {"moveToFolder", MoveToFolder, 3, "Boolean", "folderPath:String itemToMove:String replace:Boolean:false"},
    {"getItemType", GetItemType, 1, "String", "nameStr:String:"},
    {"itemExists", ItemExists, 1, "Boolean", "nameStr:String"},
    {"findItemIndex", FindItemIndex, 1, "Array", "itemName:String"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty, nullptr, nullptr};
    return spec;
}

const JSClass* Class()
{
    // The address identifies the class, so every caller has to get this same static object.
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window)
{
    // The null last argument means that no library item stands behind this object; its methods
    // find their document through JSObjectToSketchDoc.
    return jsbinding::NewInstance(cx, window, "Library", &s_class, nullptr);
}

}  // namespace JSObjLibrary
