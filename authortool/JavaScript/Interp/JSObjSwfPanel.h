// The script class "SwfPanel": an extension panel that plays a movie from
// the configuration folder. Scripts read its displayed name, its movie's
// path and its player's scale factor, keep a script that runs when the
// panel closes, show, hide, focus and reload it, and call the functions its
// movie exposes to the host.
//
// An object refers to its panel without keeping it: the panel host answers
// for every use whether the panel is still open; an object whose panel has
// gone (or that a script made itself) reports the invalid object.
#pragma once

#include <functional>

#include <jsapi.h>

#include "mivrel/String.h"

class PlayerInstance;

namespace JSObjSwfPanel {

constexpr int propsNum = 6;
constexpr int methodsNum = 6;
const JSClass* Class();

// What the objects ask of the panel host; the panel is opaque here.
struct PanelServices {
    // Whether the panel is still one of the open extension panels.
    std::function<bool(void* panel)> isOpen;
    // The displayed name; the path of the movie it shows.
    std::function<CString(void* panel)> name;
    std::function<CString(void* panel)> moviePath;
    // The panel's player, null while its view is not made.
    std::function<PlayerInstance*(void* panel)> player;
    std::function<CString(void* panel)> onCloseScript;
    std::function<void(void* panel, const CString& script)> setOnCloseScript;
    std::function<void(void* panel, bool show)> show;
    // Selects the panel in its group, shows it and gives it the keyboard
    // focus.
    std::function<void(void* panel)> setFocus;
    // Loads the movie again from its path.
    std::function<void(void* panel)> reload;
    // Whether the panel's movie may be called: one of the configuration
    // folders' extension movies (unset: none may).
    std::function<bool(void* panel)> answersCalls;
};
void SetPanelServices(PanelServices services);
const PanelServices& GetPanelServices();

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);

// A new SwfPanel object for the panel, for the window of `parent`; null
// when the engine cannot make it.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent, void* panel);

// The glue functions every request script starts with: they turn the
// request and its arguments into the invoke text the player takes (the
// request name and property names escaped as the texts are).
extern const char s_jsGlueCode[];

// The call after the glue code: __kesto__request("name", args...);\n with
// the arguments as the script passed them (strings, and other values that
// are no number, Boolean, null or undefined, as double-quoted literals of
// their text).
CString RequestScript(JSContext* cx, const CString& request, const JS::CallArgs& args);

// Calls the request (argument 0) with the further arguments on the
// player's movie: the request script runs in the player's script scope
// under `movieName`, the invoke text it answers goes to the player, and
// the movie's reply, when it gives one, becomes the result. False without
// a player or its scope, when the script fails or the reply cannot be made
// a string. The reply is read as UTF-8.
bool CallPlayer(JSContext* cx, const JS::CallArgs& args, PlayerInstance* player, const CString& movieName);

// Runs a closing panel's script in a scope of its own, for no document, as
// "JsksOnCloseCallbackScript.jsks"; false when it did not run to its end.
bool RunCloseScript(const CString& script);

}  // namespace JSObjSwfPanel
