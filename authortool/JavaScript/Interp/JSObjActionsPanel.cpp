/*
 * Gives scripts the text and selection of a code editor through callbacks kept in one shared
 * EditorServices, which SetEditorServices replaces whole. The methods that touch the editor run
 * inside WithEditor, which finds it, sets up the stage view and undoes a temporary follow
 * afterwards. Any callback may be unset, so each is tested before it is called. Arguments that
 * cannot be read do not stop the script: the error is recorded and the method returns early.
 */
#include "JavaScript/Interp/JSObjActionsPanel.h"

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"

namespace JSObjActionsPanel {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

const JSClass s_class = {"ActionsPanel", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// Built on first use and shared by all ActionsPanel objects, which hold no services of their own.
EditorServices& Services()
{
    static EditorServices services;
    return services;
}

// Runs `operation` on the editor while the script's stage view counts as
// the active one; a panel that follows no view follows the script's for
// the time of the operation. False without an editor.
template <class Operation>
bool WithEditor(ScriptCall& call, const Operation& operation)
{
    const EditorServices& services = Services();
    void* editor = services.findEditor ? services.findEditor() : nullptr;
    if (!editor)
        return false;
    JSInterp::stForceActiveSketchView forced(nullptr);
    CSketchView* view = JSUtility::GetActiveSketchView(call.cx, call.obj);
    // A panel that already follows a view is left alone; only one that follows none is switched,
    // and only then is there something to undo.
    const bool switched = view && services.followedView && services.follow && !services.followedView(editor);
    if (switched)
        services.follow(editor, view);
    // The destructor puts the panel back to following no view on every way out of the operation.
    // Being declared after `forced`, it runs first, while the script's view still counts as
    // active.
    struct Back {
        bool on;
        void* editor;
        ~Back()
        {
            if (on)
                Services().follow(editor, nullptr);
        }
    } back{switched, editor};
    operation(editor);
    // True means that an editor was found and the operation ran, not that the operation had an
    // effect.
    return true;
}

// The reader's message goes into the run's errors; the script goes on.
bool ArgumentsRead(ScriptCall& call, bool read)
{
    // The methods return true after a failed read, and a native that reports success must not
    // leave an exception pending, so it is taken here.
    if (!read)
        jsinterp::TakePendingException(call.cx);
    return read;
}

// Sets the script's return value, not the editor's text; false only when the engine cannot make
// the string.
bool SetText(ScriptCall& call, const std::u16string& text)
{
    JSString* str = JSUtility::NewString(call.cx, CString(text));
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

bool HasSelection(ScriptCall& call)
{
    bool has = false;
    // Without an editor the operation never runs and the answer stays false.
    WithEditor(call, [&](void* editor) { has = Services().hasSelection && Services().hasSelection(editor); });
    call.args.rval().setBoolean(has);
    return true;
}

// A fromPanel argument changes nothing.
bool GetSelectedText(ScriptCall& call)
{
    // Without an editor the call succeeds and leaves the return value unset; an editor without the
    // callback gives an empty string.
    std::u16string text;
    if (!WithEditor(call, [&](void* editor) {
            if (Services().selectedText)
                text = Services().selectedText(editor);
        }))
        return true;
    return SetText(call, text);
}

bool ReplaceSelectedText(ScriptCall& call)
{
    // Set before the arguments are read, so that the early return answers false.
    call.args.rval().setBoolean(false);
    CString text;
    if (!ArgumentsRead(call, ReadArgs(call.cx, call.args, call.name, u"%S", text)))
        return true;
    // The answer is whether an editor was found; the replacement itself reports nothing back.
    call.args.rval().setBoolean(WithEditor(call, [&](void* editor) {
        if (Services().replaceSelectedText)
            Services().replaceSelectedText(editor, text.Str());
    }));
    return true;
}

bool SetSelection(ScriptCall& call)
{
    call.args.rval().setBoolean(false);
    int start = 0, length = 0;
    if (!ArgumentsRead(call, ReadArgs(call.cx, call.args, call.name, u"%d%d", start, length)))
        return true;
    // Negative positions select nothing and answer false without a message.
    if (start < 0 || length < 0)
        return true;
    bool selected = false;
    WithEditor(call, [&](void* editor) {
        const EditorServices& services = Services();
        const std::u16string text = services.text ? services.text(editor) : std::u16string();
        // Both ends are counted from the start of the text, because the editor wants bytes. In
        // "aé€b" a start of 1 and a length of 2 give from = 1 and to = 1 + 2 + 3 = 6.
        const int from = Utf8Offset(text, start);
        const int to = Utf8Offset(text, start + length);
        if (services.setSelection)
            services.setSelection(editor, {from, to});
        // An empty selection only places the caret, so there is no range to read back and it
        // counts as done.
        if (length == 0) {
            selected = true;
            return;
        }
        // For a real range the editor is asked what it now has selected. Any non-empty range
        // counts as success, even when it is not exactly the one requested.
        const std::pair<int, int> now = services.selection ? services.selection(editor) : std::pair<int, int>{0, 0};
        selected = now.first < now.second;
    });
    call.args.rval().setBoolean(selected);
    return true;
}

bool SetTextMethod(ScriptCall& call)
{
    call.args.rval().setBoolean(false);
    CString text;
    if (!ArgumentsRead(call, ReadArgs(call.cx, call.args, call.name, u"%S", text)))
        return true;
    bool same = false;
    WithEditor(call, [&](void* editor) {
        if (Services().setText)
            Services().setText(editor, text.Str());
        // Success is judged by reading the text back: an editor that alters what it is given, or
        // one without the `text` callback, answers false.
        same = Services().text && Services().text(editor) == text.Str();
    });
    call.args.rval().setBoolean(same);
    return true;
}

bool GetText(ScriptCall& call)
{
    // Read only for the error a bad argument may give; the text returned is the same for true and
    // false.
    bool fromPanel = false;
    if (!ArgumentsRead(call, ReadArgs(call.cx, call.args, call.name, u"%*B", opt(fromPanel))))
        return true;
    std::u16string text;
    if (!WithEditor(call, [&](void* editor) {
            if (Services().text)
                text = Services().text(editor);
        }))
        return true;
    return SetText(call, text);
}

// Does nothing but note the deprecation; no return value is set.
bool GetClassForObject(ScriptCall& call)
{
    JSUtility::NotifyDeprecated(call.cx, CString(call.name));
    return true;
}

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {nullptr, 0, 0, ""},
};
// methodsNum counts the nameless end entry too: seven methods and the end make 8.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"hasSelection", HasSelection, 0, "Boolean", ""},
    {"getSelectedText", GetSelectedText, 0, "String", "fromPanel:Boolean:false"},
    {"replaceSelectedText", ReplaceSelectedText, 1, "Boolean", "script:String"},
    {"setSelection", SetSelection, 2, "Boolean", "selstart:int sellength:int"},
    {"setText", SetTextMethod, 1, "Boolean", "script:String"},
    {"getText", GetText, 1, "String", "fromPanel:Boolean:false"},
    {"getClassForObject", GetClassForObject, 1, "String", "objectName:String"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, nullptr, nullptr, nullptr, nullptr};
    return spec;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

// Steps through the code units and adds up their UTF-8 lengths. A count that ends inside a
// surrogate pair takes in the whole pair: for "a", an emoji and "b", a count of 2 adds 1 and then
// 4 and gives 5, the same as a count of 3. A count of 0 or less gives 0.
int Utf8Offset(const std::u16string& text, int count)
{
    int bytes = 0;
    size_t i = 0;
    while (i < text.size() && static_cast<int>(i) < count) {
        const char16_t unit = text[i];
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        if (pair) {
            bytes += 4;
            i += 2;
        } else {
            // A surrogate without its partner lands in the last case and counts 3 bytes.
            bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
            ++i;
        }
    }
    return bytes;
}

const JSClass* Class()
{
    return &s_class;
}

// Callbacks missing from the new set are gone afterwards; nothing is merged with the old one.
void SetEditorServices(EditorServices services)
{
    Services() = std::move(services);
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

// The new object belongs to the window that `parent` lives in; a parent without a window gives
// null.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent)
{
    JS::RootedObject window(cx, JSUtility::WindowOfObject(parent));
    if (!window)
        return nullptr;
    return jsbinding::NewInstance(cx, window, "ActionsPanel", &s_class);
}

}  // namespace JSObjActionsPanel
