/*
 * Lets scripts drive the Motion Presets panel through two classes, one for the panel and one for a
 * row in it. Neither holds panel data: the panel is looked up through the installed PanelServices
 * on each call, and a row object carries just its row id, which is looked up again on each read.
 * Methods read their arguments, find the panel or report that it is missing, and hand the work to
 * PanelHost, whose answer becomes the script's result. SetPanelServices has to run first, since
 * without it no panel is found.
 */
#include "JavaScript/Interp/JSObjPresetPanel.h"

#include <utility>

#include <js/Array.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/URI.h"

namespace JSObjPresetPanel {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

const JSClass s_panelClass = {"PresetPanel", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};
const JSClass s_itemClass = {"PresetItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

PanelServices& Services()
{
    // Built on first use, with no callbacks set until SetPanelServices fills it in. That is why
    // the callers test a callback before they call it.
    static PanelServices services;
    return services;
}

PanelHost* FindPanel()
{
    return Services().findPanel ? Services().findPanel() : nullptr;
}

// The panel, or the no-panel message.
PanelHost* PanelOrReport(ScriptCall& call)
{
    PanelHost* panel = FindPanel();
    if (!panel)
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_PRESET_PANEL=Unable to access the Motion "
                                                             "Presets panel.\nOpen the Motion Presets panel then run "
                                                             "script again."));
    return panel;
}

// ----- PresetItem

uint64_t RowIdOf(JSObject* obj)
{
    // The slot holds a row id only on a PresetItem, so an object of another class is turned away
    // before its slots are read. The result 0 means no row, so 0 cannot serve as the id of a real
    // one.
    if (!obj || JS::GetClass(obj) != &s_itemClass)
        return 0;
    const JS::Value& slot = JS::GetReservedSlot(obj, jsslots::kPrivateSlot);
    // The id is stored in the slot in the form of a pointer value. It is a number and must not be
    // followed or freed, which is why the class has no finalizer.
    return slot.isUndefined() ? 0 : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(slot.toPrivate()));
}

bool RowOf(JSObject* obj, RowInfo& info)
{
    const uint64_t id = RowIdOf(obj);
    PanelHost* panel = id ? FindPanel() : nullptr;
    // Nothing is cached in the object, so a read shows the row as the panel has it now. With the
    // panel gone, or when Row does not find the id, the item counts as invalid.
    return panel && panel->Row(id, info);
}

bool ItemAlive(JSObject* obj)
{
    // Applies the same test as the getter, so an item is alive exactly when its properties can be
    // read. The row data fetched on the way is dropped.
    RowInfo info;
    return RowOf(obj, info);
}

// These values link the rows of s_item_props_extra to the switch in ItemGetProperty, so the two
// must change together.
enum : int8_t { kIsDefault = 0, kIsFolder = 1, kLevel = 2, kName = 3, kOpen = 4, kPath = 5 };
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

bool ItemGetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    RowInfo info;
    if (!RowOf(call.obj, info)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    switch (tinyid) {
    case kIsDefault: value.setBoolean(info.isDefault); return true;
    case kIsFolder: value.setBoolean(info.isFolder); return true;
    case kLevel: value.setInt32(info.level); return true;
    case kOpen: value.setBoolean(info.open); return true;
    case kName:
    case kPath: {
        const CString& text = tinyid == kName ? info.name : info.path;
        JSString* str = text.IsEmpty() ? nullptr : JSUtility::NewString(call.cx, text);
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    default: return true;
    }
}

const JSPropertyExtraSpec s_item_props_extra[itemPropsNum] = {
    {"isDefault", kIsDefault, kRO, "Boolean"}, {"isFolder", kIsFolder, kRO, "Boolean"},
    {"level", kLevel, kRO, "int"},            {"name", kName, kRO, "String"},
    {"open", kOpen, kRO, "Boolean"},          {"path", kPath, kRO, "String"},
    {nullptr, 0, 0, ""},
};
const JSFunctionExtraSpec s_item_methods_extra[1] = {
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& ItemSpec()
{
    static const ScriptClassSpec spec{&s_itemClass, s_item_props_extra, s_item_methods_extra, ItemGetProperty, nullptr,
                                      ItemAlive, nullptr};
    return spec;
}

bool ItemConstructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_itemClass);
}

// ----- PresetPanel

bool RowsToArray(ScriptCall& call, PanelHost* panel, bool selectedOnly, JS::MutableHandleValue out)
{
    JS::RootedObject window(call.cx, JSUtility::WindowOfObject(call.obj));
    if (!window)
        return false;
    // The vector is rooted: creating a later item can start a garbage collection, and the earlier
    // items are held by nothing else until the array exists.
    JS::RootedValueVector items(call.cx);
    std::vector<uint64_t> rows;
    // With `selectedOnly` false this serves the `items` property, with true getSelectedItems. The
    // array is a snapshot of the row ids, while each item in it still reads live data.
    panel->JSGetAllRows(rows, selectedOnly);
    for (uint64_t id : rows) {
        JSObject* item = jsbinding::NewInstance(call.cx, window, "PresetItem", &s_itemClass,
                                                reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
        if (!item || !items.append(JS::ObjectValue(*item)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, items);
    if (!array)
        return true;
    out.setObject(*array);
    return true;
}

bool PanelGetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    // Id 0 is `items`, the one property in the table. Each read builds a new array with new item
    // objects, so a script that loops over it does better to keep it in a variable.
    return tinyid == 0 ? RowsToArray(call, panel, false, value) : true;
}

// A file URI's local path, or the invalid-URI message.
bool LocalPathOf(ScriptCall& call, const CString& uri, CString& path)
{
    // `path` must come in empty, because it is written only for a valid file URI and the emptiness
    // test is what finds the failure. A web URI, for example, is valid but not of type file, so
    // `path` stays empty and the message goes out.
    const CURI parsed(uri);
    if (parsed.IsValidURI() && parsed.IsOfType(CString(u"file")))
        path = parsed.ToLocalPath();
    if (path.IsEmpty()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", uri));
        return false;
    }
    return true;
}

// Panel first; an argument that cannot be read is reported and the default
// taken.
bool AddNewItem(ScriptCall& call)
{
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path))) {
        // The exception has to be taken off the context, as the method goes on and returns true.
        // The path is then emptied in case the failed read had already written to it.
        jsinterp::TakePendingException(call.cx);
        path = CString();
    }
    call.args.rval().setBoolean(panel->JSAddNewPreset(path));
    return true;
}

bool DeleteRows(ScriptCall& call, bool folders)
{
    // The panel is looked up before the arguments are read, so with no panel the script gets that
    // message even if its argument is bad too. `folders` is all that sets deleteFolder apart from
    // deleteItem.
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    call.args.rval().setBoolean(panel->JSDeleteItem(path, folders));
    return true;
}

bool DeleteItem(ScriptCall& call)
{
    return DeleteRows(call, false);
}

bool DeleteFolder(ScriptCall& call)
{
    return DeleteRows(call, true);
}

bool ExportOrImport(ScriptCall& call, bool exporting)
{
    CString uri, path, local;
    // Arguments and URI are checked before the panel is looked up, so a bad URI is reported even
    // while the panel is closed. Only the first argument is a URI and is turned into a local path;
    // the second goes to the panel as the script wrote it.
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*S", uri, opt(path)) || !LocalPathOf(call, uri, local))
        return false;
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    call.args.rval().setBoolean(exporting ? panel->JSExportPreset(local, path) : panel->JSImportPreset(local, path));
    return true;
}

bool ExportItem(ScriptCall& call)
{
    return ExportOrImport(call, true);
}

bool ImportItem(ScriptCall& call)
{
    return ExportOrImport(call, false);
}

bool SelectItem(ScriptCall& call)
{
    CString path;
    // These start values are what an omitted argument means: selectItem("a") selects "a" and
    // replaces the current selection. They must agree with the defaults in the method table.
    bool replace = true, select = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B%*B", path, opt(replace), opt(select)))
        return false;
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    call.args.rval().setBoolean(panel->JSSelectItem(path, replace, select));
    return true;
}

bool GetSelectedItems(ScriptCall& call)
{
    PanelHost* panel = PanelOrReport(call);
    return panel && RowsToArray(call, panel, true, call.args.rval());
}

bool RenameItem(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    call.args.rval().setBoolean(panel->JSRename(name));
    return true;
}

bool NewFolder(ScriptCall& call)
{
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    call.args.rval().setBoolean(panel->JSNewFolder(path));
    return true;
}

bool MoveToFolder(ScriptCall& call)
{
    CString folder, item;
    // The folder is required and comes first; the item to move is optional and reaches the panel
    // as an empty string when left out.
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*S", folder, opt(item)))
        return false;
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    call.args.rval().setBoolean(panel->JSMoveToFolder(folder, item));
    return true;
}

bool ExpandFolder(ScriptCall& call)
{
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    bool expand = true, recurse = false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B%*B%*S", opt(expand), opt(recurse), opt(path))) {
        jsinterp::TakePendingException(call.cx);
        // All three values are set back, since the read may have stored some before it failed. If
        // `expand` was read as false and a later argument cannot be read, the call still runs with
        // true, false and an empty path.
        expand = true;
        recurse = false;
        path = CString();
    }
    // The script gives the path last, while the host takes it first.
    call.args.rval().setBoolean(panel->JSOpenFolder(path, expand, recurse));
    return true;
}

bool FindItemIndex(ScriptCall& call)
{
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path))) {
        jsinterp::TakePendingException(call.cx);
        path = CString();
    }
    call.args.rval().setInt32(panel->JSFindPresetIndex(path));
    // The only method here that answers with a number; the panel's index is passed on unchanged.
    return true;
}

bool ApplyPreset(ScriptCall& call)
{
    CString path;
    // An argument that cannot be read ends the call here, unlike in findItemIndex, where the
    // default is used instead.
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(path)))
        return false;
    PanelHost* panel = PanelOrReport(call);
    if (!panel)
        return false;
    call.args.rval().setBoolean(panel->JSApply(path));
    return true;
}

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"items", 0, kRO, "Array"},
    {nullptr, 0, 0, ""},
};
// The last column spells out each parameter with its type and default. The native functions set
// their defaults themselves, so a change to one has to be made in both places. The empty row ends
// the table and counts towards methodsNum.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"addNewItem", AddNewItem, 1, "Boolean", "namePath:String:"},
    {"deleteItem", DeleteItem, 1, "Boolean", "folderPath:String:"},
    {"exportItem", ExportItem, 2, "Boolean", "pathURI:String: namePath:String:"},
    {"importItem", ImportItem, 2, "Boolean", "pathURI:String: namePath:String:"},
    {"selectItem", SelectItem, 3, "Boolean", "nameStr:String bReplace:Boolean:true bSelect:Boolean:true"},
    {"getSelectedItems", GetSelectedItems, 0, "Array", ""},
    {"renameItem", RenameItem, 1, "Boolean", "newName:String"},
    {"newFolder", NewFolder, 1, "Boolean", "folderPath:String:"},
    {"deleteFolder", DeleteFolder, 1, "Boolean", "folderPath:String:"},
    {"moveToFolder", MoveToFolder, 2, "Boolean", "folderPath:String itemToMove:String:"},
    {"expandFolder", ExpandFolder, 3, "Boolean", "bExpand:Boolean:true bRecurse:Boolean:false folderPath:String:"},
    {"findItemIndex", FindItemIndex, 1, "int", "namePath:String:"},
    {"applyPreset", ApplyPreset, 1, "Boolean", "namePath:String:"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& PanelSpec()
{
    static const ScriptClassSpec spec{&s_panelClass, s_props_extra, s_methods_extra, PanelGetProperty, nullptr,
                                      nullptr, nullptr};
    return spec;
}

bool PanelConstructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_panelClass);
}

}  // namespace

void SetPanelServices(PanelServices services)
{
    // Replaces the whole set, so a callback left empty in the new one is gone, not kept from
    // before. Script objects that already exist use the new callbacks from their next call, as
    // they store none.
    Services() = std::move(services);
}

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    return jsbinding::InitScriptClass(cx, window, nullptr, PanelSpec(), PanelConstructor) &&
           jsbinding::InitScriptClass(cx, window, nullptr, ItemSpec(), ItemConstructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent)
{
    // The panel is created only if none is found. The outcome is not checked: the script object is
    // made either way, and each of its methods looks for the panel again and reports when there is
    // none.
    if (!FindPanel() && Services().createPanel)
        Services().createPanel();
    JS::RootedObject window(cx, JSUtility::WindowOfObject(parent));
    if (!window)
        return nullptr;
    return jsbinding::NewInstance(cx, window, "PresetPanel", &s_panelClass);
}

}  // namespace JSObjPresetPanel
