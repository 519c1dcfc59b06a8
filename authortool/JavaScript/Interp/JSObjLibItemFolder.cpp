/*
 * Registers a script class whose two tables hold just their closing rows, and wraps library
 * folders as instances of it.
 */
#include "JavaScript/Interp/JSObjLibItemFolder.h"

#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"

namespace JSObjLibItemFolder {

namespace {

const JSClass s_class = {"FolderItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {nullptr, 0, 0, ""},
};
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra};
    return spec;
}

// Handed to InitScriptClass so that calling new on the class from a script raises this error;
// folder objects come from CreateInstance. Returning false with an error pending is how a native
// function throws.
bool Constructor(JSContext* cx, unsigned, JS::Value*)
{
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* folder)
{
    return jsbinding::NewInstance(cx, window, "FolderItem", &s_class, folder);
}

}  // namespace JSObjLibItemFolder
