// Until the script host lands: the application script object's calls into
// a movie's exposed functions. `startPageCall(request, args...)` finds the
// start page tab and its player and calls the request there, the way the
// SwfPanel object's call does for an extension panel's movie: the request
// and its arguments become the invoke text the movie's player takes, and
// the function's answer is the script's result.
//
// The script host would run the request script (RequestScript) with the
// glue functions in the player's script scope and take the invoke text it
// answers; here the invoke text is written directly (InvokeText) from the
// script values the host would have read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestopro::swfviewer {
class KestoPlayerInstance;
}

namespace kestopro::scriptcall {

// A script value as the call reads it: its kind and its text ("3", "true").
struct ScriptValue {
    enum class Kind { String, Number, Boolean, Null, Undefined };
    Kind kind = Kind::String;
    std::u16string text;

    static ScriptValue String(std::u16string text) { return {Kind::String, std::move(text)}; }
    static ScriptValue Number(std::u16string text) { return {Kind::Number, std::move(text)}; }
    static ScriptValue Boolean(bool value) { return {Kind::Boolean, value ? u"true" : u"false"}; }
    static ScriptValue Null() { return {Kind::Null, u"null"}; }
    static ScriptValue Undefined() { return {Kind::Undefined, u"undefined"}; }
};

// The movie name the start page's calls run under.
extern const char16_t* const kStartPageMovieName;

// The call the request script makes after the glue code:
// __kesto__request("name", args...);\n with strings as escaped double-quoted
// literals and other values as their text.
std::u16string RequestScript(const std::u16string& request, const std::vector<ScriptValue>& args);

// The invoke text of a request: <invoke name="..." returntype="javascript">
// <arguments>...</arguments></invoke>, each argument as its typed element
// (strings with &, <, >, " and ' escaped; the name is not escaped).
std::string InvokeText(const std::u16string& request, const std::vector<ScriptValue>& args);

// The outcome of a call: failed, or succeeded with the movie's answer or
// without one.
struct CallOutcome {
    bool succeeded = false;
    std::optional<std::u16string> result;
};

// Calls a request on a player's movie (the player form of the SwfPanel
// object's call): fails without a player or when the player does not take
// the call; an answer is widened byte for byte into the result.
CallOutcome CallPlayer(swfviewer::KestoPlayerInstance* player, const std::u16string& movieName,
                       const std::u16string& request, const std::vector<ScriptValue>& args);

// The application object's startPageCall: the first open start page tab's
// player; fails without a start page tab or without its player.
CallOutcome StartPageCall(const std::u16string& request, const std::vector<ScriptValue>& args);

} // namespace kestopro::scriptcall
