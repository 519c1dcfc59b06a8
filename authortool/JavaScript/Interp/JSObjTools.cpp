// "ToolObj" and "Tools", and the registration of the tool scripting classes.
#include "JavaScript/Interp/JSObjTools.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <jsfriendapi.h>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/BuiltinTools.h"
#include "JavaScript/Interp/PluginTool.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "DrawingTools/ToolSettings.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSToolLoader.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "nubraui/ui/Input.h"

// The drawing layer, path, point and math classes (JSObjDrawingLayer.cpp,
// JSObjMath.cpp).
namespace jsdrawingclasses {
// Gives tool scripts their two objects: ToolObj, which describes one tool's entry in the tool
// slots, and Tools, which exposes the tool list, mouse and modifier state, and point helpers. A
// ToolObj holds a peer naming a slot and an index, and ResolveEntry turns that into the live entry
// before a setter changes it. Options files add accessor properties to a ToolObj that read and
// write the active tool's settings. The jstoolclasses functions at the end register and create
// both classes and pass other names on to the drawing classes declared here.
bool InitClasses(JSContext* cx, JS::HandleObject window);
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model);
bool IsClass(const JSClass* cls);
bool HandlesClass(const char* className);
} // namespace jsdrawingclasses

namespace {

constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;
// Each object has two reserved slots, and finalisers run on the main thread, not on the engine's
// background one.
constexpr unsigned kClassFlags = JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE;
// 1,048,576 bytes, the size limit setIcon hands to the file lookup.
constexpr size_t kMaxIconBytes = 1 << 20;

// The object data keeps a tool object alive while its peer lives; the
// finaliser never finds a peer then. Should one still be there, the
// entry keeps it: the object only lets go.
void FinalizeToolObj(JS::GCContext*, JSObject* obj)
{
    JS::SetReservedSlot(obj, jsinterp::kPrivateSlot, JS::UndefinedValue());
}
const JSClassOps kToolObjOps = {.finalize = FinalizeToolObj};
const JSClass s_toolObjClass = {"ToolObj", kClassFlags, &kToolObjOps};
const JSClass s_toolsClass = {"Tools", kClassFlags, nullptr};

JSObjToolPeer* PeerOf(JSObject* obj)
{
    return static_cast<JSObjToolPeer*>(JSInterp::JSObjectToTool(obj));
}

// The entry the peer stands for; an unbound peer binds to the current
// script tool for good. Null when there is none.
SingleToolDescriptor* ResolveEntry(JSObjToolPeer* peer)
{
    CToolManager* manager = CToolManager::Get();
    if (!peer || !manager)
        return nullptr;
    // Binding happens once: with the script tool found at slot 3, entry 1, the peer keeps that
    // pair even after another tool becomes current. FindTool writes the slot to s and the entry to
    // e.
    if (!peer->slot) {
        TOOL* current = manager->GetScriptTool();
        int s = 0, e = 0;
        if (!current || !manager->FindTool(current, -1, &s, &e))
            return nullptr;
        peer->slot = manager->GetToolDescriptor(s);
        peer->index = e;
    }
    // The slot may have gone with a reload of the tools.
    for (int s = 0; s < manager->GetSlotCount(); ++s)
        if (manager->GetToolDescriptor(s) == peer->slot)
            return peer->slot->GetEntry(peer->index);
    // Until a live slot matches, the peer's slot pointer is only compared and not followed, so a
    // slot that went away gives null here. Callers may use peer->slot only after this function has
    // returned an entry.
    return nullptr;
}

// Finds the entry of the tool in use now, whichever object the script asked. The two outputs are
// written only on success, so callers preset them.
SingleToolDescriptor* ActiveEntry(int* slotOut = nullptr, int* entryOut = nullptr)
{
    CToolManager* manager = CToolManager::Get();
    int s = 0, e = 0;
    if (!manager || !manager->GetActiveTool() || !manager->FindTool(manager->GetActiveTool(), -1, &s, &e))
        return nullptr;
    if (slotOut)
        *slotOut = s;
    if (entryOut)
        *entryOut = e;
    return manager->GetToolDescriptor(s)->GetEntry(e);
}

CPluginTool* ScriptToolOf(SingleToolDescriptor* entry)
{
    // An entry with a positive command ID is not treated as a script tool, and the cast gives null
    // for a tool of another type. Null entries are accepted.
    return entry && entry->commandID <= 0 ? dynamic_cast<CPluginTool*>(entry->tool) : nullptr;
}

// ----------------------------------------------------------------- ToolObj

enum ToolObjProp { kSampleProperty = 0, kPosition, kDepth, kIconID };

bool ToolObjGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CToolManager* manager = CToolManager::Get();
    int s = 0, e = 0;
    // The values come from the active tool's entry, looked up afresh at each read, and not from
    // the peer of the object asked.
    SingleToolDescriptor* active = ActiveEntry(&s, &e);
    switch (tinyid) {
    case kSampleProperty: {
        JSString* str = JS_NewStringCopyZ(call.cx, "foo");
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    // With no active entry the position is the slot count, one past the last slot: 12 slots give
    // 12.
    case kPosition: value.setInt32(active ? s : (manager ? manager->GetSlotCount() : 0)); return true;
    case kDepth: value.setInt32(active ? s : 0); return true;
    case kIconID:
        if (!active)
            return false;
        value.setInt32(active->iconID);
        return true;
    default: return true;
    }
}

// Common body of the setters for tool tip, name and menu string; the member pointer picks the
// field to write. Because call.name goes to the argument reader, messages name the method the
// script called.
bool SetStringField(ScriptCall& call, CString SingleToolDescriptor::*field)
{
    CString text;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return false;
    // Resolving can also bind a peer that has no slot yet, so the first setter called may fix
    // which entry the object stands for.
    SingleToolDescriptor* entry = ResolveEntry(PeerOf(call.obj));
    if (!entry)
        return false;
    entry->*field = text;
    call.args.rval().setBoolean(true);
    return true;
}

bool sampleMethod(ScriptCall&) { return true; }
bool setToolTip(ScriptCall& call) { return SetStringField(call, &SingleToolDescriptor::toolTip); }
bool setToolName(ScriptCall& call) { return SetStringField(call, &SingleToolDescriptor::name); }
bool setMenuString(ScriptCall& call) { return SetStringField(call, &SingleToolDescriptor::menuString); }

bool setIcon(ScriptCall& call)
{
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", name)) {
        // An unreadable argument is forgiven here, unlike in the string setters: the error is
        // dropped and the call answers true, so the tool's script keeps running without an icon.
        JS_ClearPendingException(call.cx);
        call.args.rval().setBoolean(true);
        return true;
    }
    // An empty path covers every failed lookup. The entry then keeps the icon file it had, and the
    // author gets a trace line.
    const CString path = ResolveToolsFile(name, kMaxIconBytes);
    if (path.IsEmpty()) {
        // Said where the author will look; the script goes on.
        CPluginTool::TraceOutput("$$$/IDS_PLUGINTOOL_NO_ICON=Tool icon not found in the Tools folder: @0", name);
    } else if (SingleToolDescriptor* entry = ResolveEntry(PeerOf(call.obj))) {
        entry->iconFile = path;
    }
    call.args.rval().setBoolean(true);
    return true;
}

bool setOptionsFile(ScriptCall& call)
{
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", name)) {
        JS_ClearPendingException(call.cx);
        call.args.rval().setBoolean(true);
        return true;
    }
    call.args.rval().setBoolean(true);
    // The settings belong to this function until a slot takes them, which is why they are deleted
    // when no entry resolves.
    CToolSettings* settings = LoadToolSettings(name);
    if (!settings)
        return true;
    JSObjToolPeer* peer = PeerOf(call.obj);
    SingleToolDescriptor* entry = ResolveEntry(peer);
    CToolManager* manager = CToolManager::Get();
    if (!entry || !manager) {
        delete settings;
        return true;
    }
    // The settings are stored by position, so the entry is searched for in its slot by pointer.
    int index = 0;
    for (int i = 0; i < peer->slot->GetEntryCount(); ++i)
        if (peer->slot->GetEntry(i) == entry)
            index = i;
    peer->slot->SetToolSettings(index, settings);
    // Has to follow SetToolSettings, because DefineSettingProperties reads the settings back from
    // the entry. Only script tools get the accessors.
    if (ScriptToolOf(entry) && !JSObjToolObj::DefineSettingProperties(call.cx, call.obj))
        return false;
    return true;
}

bool showTransformHandles(ScriptCall& call)
{
    bool show = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%B", show))
        return false;
    CToolManager* manager = CToolManager::Get();
    JSObjToolPeer* peer = PeerOf(call.obj);
    CToolButtonDescriptor* slot = nullptr;
    int index = 0;
    // The object's own entry comes first; if it does not resolve, the active tool's entry is used,
    // and without either the call fails.
    if (peer && ResolveEntry(peer)) {
        slot = peer->slot;
        index = peer->index;
    } else {
        int s = 0;
        if (!manager || !ActiveEntry(&s, &index))
            return false;
        slot = manager->GetToolDescriptor(s);
    }
    if (!slot || slot->GetEntryCount() == 0)
        return false;
    // Keeps the index inside the slot: index 5 in a slot of 2 entries becomes 1.
    if (index >= slot->GetEntryCount())
        index = slot->GetEntryCount() - 1;
    slot->GetEntry(index)->showTransformHandles = show ? 1 : 0;
    // The entry keeps the setting, while the running script tool holds its own copy, which has to
    // change too for the call to take effect on it.
    if (auto* tool = manager ? dynamic_cast<CPluginTool*>(manager->GetScriptTool()) : nullptr)
        tool->showTransformHandles = show;
    call.args.rval().setBoolean(true);
    return true;
}

bool setPI(ScriptCall& call)
{
    CString name;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    // An unknown name gives an ID of zero or less, which is reported as a bad first argument.
    const int id = CToolManager::PINameToID(name);
    if (id <= 0) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    if (CToolManager* manager = CToolManager::Get())
        manager->SetPI(manager->GetScriptTool(), id);
    call.args.rval().setBoolean(true);
    return true;
}

bool enablePIControl(ScriptCall& call)
{
    CString name;
    bool on = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%B", name, on))
        return false;
    // Acts on the current script tool, as setPI does; without a tool manager the call does nothing
    // and still answers true.
    if (CToolManager* manager = CToolManager::Get())
        manager->EnablePIControl(manager->GetScriptTool(), name, on);
    call.args.rval().setBoolean(true);
    return true;
}

bool showPIControl(ScriptCall& call)
{
    CString name;
    bool on = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%B", name, on))
        return false;
    if (CToolManager* manager = CToolManager::Get())
        manager->ShowPIControl(manager->GetScriptTool(), name, on);
    call.args.rval().setBoolean(true);
    return true;
}

// The second column is the number ToolObjGet switches on, so a new row needs its own case there.
// The row with a null name ends the table.
const JSPropertyExtraSpec s_toolObjProps[] = {
    {"sampleProperty", kSampleProperty, kRO, "String"},
    {"position", kPosition, kRO, "int"},
    {"depth", kDepth, kRO, "int"},
    {"iconID", kIconID, kRO, "int"},
    {nullptr, 0, 0, ""},
};

// The third column is the argument count and the last describes the arguments as name:type pairs,
// which should agree with the format each method passes to ReadArgs.
const JSFunctionExtraSpec s_toolObjMethods[] = {
    {"sampleMethod", sampleMethod, 0, "void", ""},
    {"setToolTip", setToolTip, 1, "void", "theStr:String"},
    {"setIcon", setIcon, 1, "void", "filePath:String"},
    {"setToolName", setToolName, 1, "void", "toolName:String"},
    {"setMenuString", setMenuString, 1, "void", "theStr:String"},
    {"showTransformHandles", showTransformHandles, 1, "void", "showHandles:Boolean"},
    {"setOptionsFile", setOptionsFile, 1, "void", "filePath:String"},
    {"setPI", setPI, 1, "void", "piName:String"},
    {"enablePIControl", enablePIControl, 2, "void", "ctlName:String enable:Boolean"},
    {"showPIControl", showPIControl, 2, "void", "ctlName:String show:Boolean"},
    {nullptr, nullptr, 0, "", ""},
};

// An object without a peer is dead, which is the state FinalizeToolObj leaves behind.
bool ToolObjAlive(JSObject* obj) { return PeerOf(obj) != nullptr; }

const ScriptClassSpec& ToolObjSpec()
{
    static const ScriptClassSpec spec{&s_toolObjClass, s_toolObjProps, s_toolObjMethods, ToolObjGet, nullptr,
                                      ToolObjAlive};
    return spec;
}

// A setting's accessor: slot 0 of the getter holds the variable name and
// slot 1 the value stored when no setting answers; the setter's slot 0
// holds the getter.
CToolSettingItem* ActiveSetting(JSContext* cx, const JS::Value& nameValue)
{
    // The lookup goes through the active tool at each access, so one property can reach different
    // settings as the user changes tools. Null means that the tool has no settings or none under
    // this name.
    CToolManager* manager = CToolManager::Get();
    if (!manager || !nameValue.isString())
        return nullptr;
    CToolSettings* settings = manager->GetToolSettings(manager->GetActiveTool());
    if (!settings)
        return nullptr;
    JS::RootedValue name(cx, nameValue);
    CString variable;
    if (!JSUtility::JSValToCString(cx, name, variable))
        return nullptr;
    return settings->GetItem(variable);
}

bool SettingGetter(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* self = &args.callee();
    if (CToolSettingItem* item = ActiveSetting(cx, js::GetFunctionNativeReserved(self, 0))) {
        args.rval().set(item->GetJSVal(cx));
        return true;
    }
    // No setting answered, so the script gets the value kept in slot 1: the one from definition
    // time or the last one assigned.
    args.rval().set(js::GetFunctionNativeReserved(self, 1));
    return true;
}

bool SettingSetter(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* getter = &js::GetFunctionNativeReserved(&args.callee(), 0).toObject();
    // A call without arguments stores undefined.
    JS::RootedValue value(cx, args.get(0));
    if (CToolSettingItem* item = ActiveSetting(cx, js::GetFunctionNativeReserved(getter, 0)))
        item->SetJSVal(cx, value);
    // Done whether or not a setting took the value. If 5 is assigned while the active tool has no
    // such setting, reading the property still gives 5.
    js::SetFunctionNativeReserved(getter, 1, value);
    args.rval().setUndefined();
    return true;
}

// ----------------------------------------------------------------- Tools

enum ToolsProp { kToolObjs = 1, kActiveTool, kMouseIsDown, kAltIsDown, kShiftIsDown, kCtlIsDown, kPenLoc, kPenDownLoc };

bool SetPoint(JSContext* cx, const SPOINT& point, JS::MutableHandleValue value)
{
    JS::RootedObject obj(cx);
    if (!JSUtility::SPOINTToJSObj(cx, point, &obj))
        return false;
    value.setObject(*obj);
    return true;
}

// The tool object of an entry, its peer made (and attached) when missing.
JSObject* ToolObjectOf(CToolButtonDescriptor* slot, int index)
{
    SingleToolDescriptor* entry = slot ? slot->GetEntry(index) : nullptr;
    CPluginTool* tool = ScriptToolOf(entry);
    if (!tool)
        return nullptr;
    // The peer is made once per entry and bound to its slot and index at once, so ResolveEntry
    // never ties it to whatever tool happens to be current. SetJSPeer must run before the return,
    // which reads entry->peer.
    if (!entry->peer) {
        auto* peer = new JSObjToolPeer;
        peer->slot = slot;
        peer->index = index;
        slot->SetJSPeer(index, peer);
    }
    return JSInterp::ToolToJSObject(entry->peer, tool);
}

bool ToolsGet(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    JSContext* cx = call.cx;
    CToolManager* manager = CToolManager::Get();
    const uint8_t mods = nubraui::ui::GetCurrentModifiers();
    switch (tinyid) {
    case kToolObjs: {
        if (!manager)
            return false;
        // Rooted, because making the later tool objects can start a collection while the earlier
        // ones are held only here.
        JS::RootedValueVector values(cx);
        for (int s = 0; s < manager->GetSlotCount(); ++s) {
            CToolButtonDescriptor* slot = manager->GetToolDescriptor(s);
            for (int e = 0; e < slot->GetEntryCount(); ++e) {
                // Built-in tools have no tool object: their places hold 0.
                JSObject* obj = ToolObjectOf(slot, e);
                // Each entry takes one place, slot after slot. If slot 0 has 2 entries, entry 1 of
                // slot 1 is at index 3, whether or not the entries before it are script tools.
                if (!values.append(obj ? JS::ObjectValue(*obj) : JS::Int32Value(0)))
                    return false;
            }
        }
        JSObject* array = JS::NewArrayObject(cx, values);
        if (!array)
            return false;
        value.setObject(*array);
        return true;
    }
    case kActiveTool: {
        TOOL* tool = manager ? manager->GetScriptTool() : nullptr;
        int s = 0, e = 0;
        // Having no script tool, or one that is in no slot, fails the read; a tool that is found
        // but has no tool object gives null instead.
        if (!tool || !manager->FindTool(tool, -1, &s, &e))
            return false;
        JSObject* obj = ToolObjectOf(manager->GetToolDescriptor(s), e);
        if (obj)
            value.setObject(*obj);
        else
            value.setNull();
        return true;
    }
    case kMouseIsDown: value.setBoolean(manager && manager->IsLButtonDown()); return true;
    case kAltIsDown: value.setBoolean((mods & nubraui::ui::kModOption) != 0); return true;
    case kShiftIsDown: value.setBoolean((mods & nubraui::ui::kModShift) != 0); return true;
    case kCtlIsDown: value.setBoolean((mods & nubraui::ui::kModCommand) != 0); return true;
    case kPenLoc: {
        CSketchView* view = JSUtility::GetActiveSketchView(cx, call.obj);
        // Without an active view the read succeeds and leaves the value as it was passed in.
        if (!view)
            return true;
        SPOINT pen{0, 0};
        view->PenPosition(&pen, true);
        return SetPoint(cx, pen, value);
    }
    case kPenDownLoc: return SetPoint(cx, manager ? manager->GetMouseDownPoint() : SPOINT{0, 0}, value);
    default: return true;
    }
}

bool ReadPoint(ScriptCall& call, JS::HandleObject obj, SPOINT& out) { return JSUtility::JSObjToSPOINT(call.cx, obj, out); }

bool constrainPoint(ScriptCall& call)
{
    JS::RootedObject a(call.cx), b(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O%O", a, b))
        return false;
    // Returns success without setting a point, so the script has to expect no object when no view
    // is active.
    if (!JSUtility::GetActiveSketchView(call.cx, call.obj))
        return true;
    SPOINT p1{0, 0}, p2{0, 0};
    // The second point is read only if the first could be; a point that is not read stays at 0, 0.
    if (ReadPoint(call, a, p1))
        ReadPoint(call, b, p2);
    // With the constrain key up the second point comes back unchanged: 0, 0 and 30, 10 give 30,
    // 10.
    if (ConstrainKeyIsDown()) {
        SPOINT result = p2;
        ConstrainPoint45(&p1, &p2, &result);
        p2 = result;
    }
    return SetPoint(call.cx, p2, call.args.rval());
}

bool snapPoint(ScriptCall& call)
{
    JS::RootedObject a(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O", a))
        return false;
    CSketchView* view = JSUtility::GetActiveSketchView(call.cx, call.obj);
    if (!view)
        return true;
    // The reach grows with the view's pixel size: a pixel size of 20 and a ConnectErr of 5 give
    // 100.
    const int radius = view->GetPixelSize() * gAssistant.ConnectErr();
    SPOINT p{0, 0};
    ReadPoint(call, a, p);
    // Kept because the steps below overwrite p.
    const SPOINT original = p;
    if (SnapOn()) {
        SNAP_CONTEXT context{};
        SnapInit(&context, &p, radius);
        if (radius > 0) {
            SnapTestView(&context, view);
            CToolManager* manager = CToolManager::Get();
            // The axis test is made from the point where the mouse went down, so it needs the
            // manager as well as object snapping.
            if (SnapOnObjects() && manager) {
                SPOINT down = manager->GetMouseDownPoint();
                SnapTestAxis(&context, 7, &down);
            }
            if (auto* tool = manager ? dynamic_cast<CPluginTool*>(manager->GetActiveTool()) : nullptr)
                tool->SetSnapPoint(context.bestPoint, context.bestRank < 15);
            p = context.bestPoint;
        }
        // Runs after the object test, so it rounds the point that test chose and not the script's
        // own.
        if (DoPixelSnapping(view)) {
            TarvelColorDef stroke(nubraui::drawbot::ColorRGBA{}, true);
            const bool none = theColorManager.GetStrokeColor(&stroke);
            const int thickness = theColorManager.m_strokeLine.thickness;
            // Whole pixels of stroke thickness, then odd or even: 60 gives 3 and so 1, 40 gives 2
            // and so 0, and 50 is cut to 2 and gives 0. No stroke gives 0.
            const signed char half = none ? 0 : static_cast<signed char>((thickness / 20) % 2);
            SPOINT in = p;
            SnapToPixel(half, 20, &in, &p);
        }
    }
    // With a radius of zero or less the script gets its own point back, whatever pixel snapping
    // did to p.
    return SetPoint(call.cx, radius > 0 ? p : original, call.args.rval());
}

bool setCursor(ScriptCall& call)
{
    int index = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d", index))
        return false;
    if (!JSUtility::GetActiveSketchView(call.cx, call.obj))
        return true;
    static const unsigned kCursors[] = {1100, 14390, 14429, 14501, 15533, 15534, 14569, 15027};
    // Values 0 to 7 pick from the table, so 2 sets 14429; other values are passed on as the cursor
    // number itself. The bound of 8 must follow the length of the table.
    ks::Cursor::SetCursor(index >= 0 && index < 8 ? kCursors[index] : static_cast<unsigned>(index));
    return true;
}

bool getKeyDown(ScriptCall& call)
{
    CToolManager* manager = CToolManager::Get();
    auto* tool = manager ? dynamic_cast<CPluginTool*>(manager->GetActiveTool()) : nullptr;
    // The code is kept by the plug-in tool itself; when the active tool is not one, the answer is
    // 0.
    call.args.rval().setInt32(tool ? tool->lastKeyCode : 0);
    return true;
}

bool setCreatingBbox(ScriptCall& call)
{
    CToolManager* manager = CToolManager::Get();
    // Checked before the arguments are read, so without an active tool even a wrong argument
    // passes silently.
    if (!manager || !manager->GetActiveTool())
        return true;
    JS::RootedObject array(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%O", array))
        return false;
    const std::vector<SPOINT> points = JSUtility::JSObjectToPointArray(call.cx, array);
    // An empty list sends no message, so listeners are not handed an empty rectangle.
    if (points.empty())
        return true;
    SRECT bounds;
    RectSetEmpty(&bounds);
    for (const SPOINT& p : points)
        RectUnionPoint(&p, &bounds);
    // The corner is the smallest x and y of the bounds: for bounds from 10, 5 to 50, 20 it is 10,
    // 5.
    SPOINT corner{bounds.xmin, bounds.ymin};
    kestopro::messaging::BroadcastToolCreatingObject(bounds, corner);
    return true;
}

// The numbers must match the cases in ToolsGet. All rows are read-only, and the null name ends the
// table.
const JSPropertyExtraSpec s_toolsProps[] = {
    {"toolObjs", kToolObjs, kRO, "Array"},
    {"activeTool", kActiveTool, kRO, "Tools"},
    {"mouseIsDown", kMouseIsDown, kRO, "Boolean"},
    {"altIsDown", kAltIsDown, kRO, "Boolean"},
    {"shiftIsDown", kShiftIsDown, kRO, "Boolean"},
    {"ctlIsDown", kCtlIsDown, kRO, "Boolean"},
    {"penLoc", kPenLoc, kRO, "Object"},
    {"penDownLoc", kPenDownLoc, kRO, "Object"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_toolsMethods[] = {
    {"constrainPoint", constrainPoint, 2, "Object", "pt1:Object pt2:Object"},
    {"snapPoint", snapPoint, 1, "Object", "pt1:Object"},
    {"setCursor", setCursor, 1, "void", "cursorIndex:int"},
    {"getKeyDown", getKeyDown, 0, "int", ""},
    {"setCreatingBbox", setCreatingBbox, 1, "void", "ptArray:Array"},
    {nullptr, nullptr, 0, "", ""},
};

// Unlike ToolObjSpec this names no liveness check, since a Tools object is made without a model
// that could go away.
const ScriptClassSpec& ToolsSpec()
{
    static const ScriptClassSpec spec{&s_toolsClass, s_toolsProps, s_toolsMethods, ToolsGet, nullptr};
    return spec;
}

// Makes "new ToolObj" and "new Tools" fail with a message; such objects come from CreateInstance
// instead.
bool NoConstructor(JSContext* cx, unsigned, JS::Value*)
{
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

} // namespace

namespace JSObjToolObj {

// Adds one accessor property for each setting that has a variable name. An object without an entry
// or settings is a success with nothing to do, so false means an engine failure.
bool DefineSettingProperties(JSContext* cx, JS::HandleObject obj)
{
    SingleToolDescriptor* entry = ResolveEntry(PeerOf(obj));
    CToolSettings* settings = entry ? entry->settings : nullptr;
    if (!settings)
        return true;
    for (int i = 0; i < settings->GetCount(); ++i) {
        CToolSettingItem* item = settings->GetItem(i);
        if (!item || item->variable.IsEmpty())
            continue;
        const std::u16string& name = item->variable.Str();
        // The accessors need functions made with reserved slots, since that is where SettingGetter
        // and SettingSetter find their data.
        JSFunction* getter = js::NewFunctionWithReserved(cx, SettingGetter, 0, 0, nullptr);
        JSFunction* setter = getter ? js::NewFunctionWithReserved(cx, SettingSetter, 1, 0, nullptr) : nullptr;
        if (!getter || !setter)
            return false;
        // Both functions are rooted before the name string is made, as that allocation can start a
        // collection.
        JS::RootedObject getterObj(cx, JS_GetFunctionObject(getter));
        JS::RootedObject setterObj(cx, JS_GetFunctionObject(setter));
        JSString* nameString = JSUtility::NewString(cx, item->variable);
        if (!nameString)
            return false;
        js::SetFunctionNativeReserved(getterObj, 0, JS::StringValue(nameString));
        js::SetFunctionNativeReserved(getterObj, 1, item->GetJSVal(cx));
        // The setter points at the getter and keeps no value of its own, so an assignment lands in
        // the slot the getter reads.
        js::SetFunctionNativeReserved(setterObj, 0, JS::ObjectValue(*getterObj));
        // The property is not marked permanent, so loading another options file can define the
        // same name again with new accessors.
        if (!JS_DefineUCProperty(cx, obj, name.data(), name.size(), getterObj, setterObj, JSPROP_ENUMERATE))
            return false;
    }
    return true;
}

} // namespace JSObjToolObj

namespace jstoolclasses {

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    // Stops at the first class that fails, leaving the later ones unregistered.
    return jsbinding::InitScriptClass(cx, window, nullptr, ToolObjSpec(), NoConstructor) &&
           jsbinding::InitScriptClass(cx, window, nullptr, ToolsSpec(), NoConstructor) &&
           jsdrawingclasses::InitClasses(cx, window);
}

bool HandlesClass(const char* className)
{
    // The name is compared directly, so it must not be null; the same holds for CreateInstance.
    return std::strcmp(className, "ToolObj") == 0 || std::strcmp(className, "Tools") == 0 ||
           jsdrawingclasses::HandlesClass(className);
}

JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model)
{
    if (std::strcmp(className, "ToolObj") == 0)
        return jsbinding::NewInstance(cx, window, className, &s_toolObjClass, model);
    // The model passed in is ignored, since Tools reads its state from the tool manager and the
    // view at each call.
    if (std::strcmp(className, "Tools") == 0)
        return jsbinding::NewInstance(cx, window, className, &s_toolsClass, nullptr);
    return jsdrawingclasses::CreateInstance(cx, className, window, model);
}

bool IsClass(const JSClass* cls)
{
    // Classes are told apart by address, not by name.
    return cls == &s_toolObjClass || cls == &s_toolsClass || jsdrawingclasses::IsClass(cls);
}

} // namespace jstoolclasses
