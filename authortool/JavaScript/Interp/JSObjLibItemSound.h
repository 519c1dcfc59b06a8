// The script class "SoundItem": a sound of a document's library: its compression settings for
// publishing, read and written through the sound settings model, facts
// about its source file, and its export to an MP3 or WAV file.
// The LibraryItem prototype is its parent.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CLibraryItem;

namespace JSObjLibItemSound {

// The rows, the closing rows included.
constexpr int propsNum = 14;
constexpr int methodsNum = 2;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered) with the LibraryItem
// prototype as parent; the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item);

}  // namespace JSObjLibItemSound
