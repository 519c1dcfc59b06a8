/*
 * Turns a request name and script values into text and runs the request on a movie's player.
 * StartPageCall finds the start page tab's player and hands it to CallPlayer, which sends the text
 * from InvokeText and turns the reply into a CallOutcome. RequestScript writes the same request as
 * a script call and takes no part in that path.
 */
#include "ui/tabs/standin/ScriptPlayerCall.h"

#include "Utility/StringUtilities.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PanelManager.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/tabs/StartPageTab.h"

namespace kestopro::scriptcall {

const char16_t* const kStartPageMovieName = u"StartPage.swf";

namespace {

// A double-quoted script string literal that yields the text unchanged.
std::u16string ScriptLiteralOf(const std::u16string& text)
{
    return SketchUtilities::QuoteScriptLiteral(CString(text)).Str();
}

std::string EscapedXmlOf(const std::u16string& text)
{
    std::string out;
    // Escaping can go byte by byte, since the five characters are ASCII and do not occur inside a
    // longer UTF-8 sequence. The text a&b grows from 3 bytes to 7.
    for (char c : revozodod::utility::UTF16to8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ValueXmlOf(const ScriptValue& value)
{
    switch (value.kind) {
    case ScriptValue::Kind::String: return "<string>" + EscapedXmlOf(value.text) + "</string>";
    case ScriptValue::Kind::Number: return "<number>" + revozodod::utility::UTF16to8(value.text) + "</number>";
    case ScriptValue::Kind::Boolean: return value.text == u"true" ? "<true/>" : "<false/>";
    case ScriptValue::Kind::Null: return "<null/>";
    case ScriptValue::Kind::Undefined: return "<undefined/>";
    }
    return "<null/>";
}

} // namespace

std::u16string RequestScript(const std::u16string& request, const std::vector<ScriptValue>& args)
{
    std::u16string script = u"__kesto__request(" + ScriptLiteralOf(request);
    // For the request go with the string a and the number 3 the result is
    // __kesto__request("go","a",3); and a line feed.
    for (const ScriptValue& arg : args)
        script += u"," + (arg.kind == ScriptValue::Kind::String ? ScriptLiteralOf(arg.text) : arg.text);
    return script + u");\n";
}

std::string InvokeText(const std::u16string& request, const std::vector<ScriptValue>& args)
{
    std::string text = "<invoke name=\"" + revozodod::utility::UTF16to8(request) + "\" returntype=\"javascript\">";
    text += "<arguments>";
    for (const ScriptValue& arg : args)
        text += ValueXmlOf(arg);
    return text + "</arguments></invoke>";
}

CallOutcome CallPlayer(swfviewer::KestoPlayerInstance* player, const std::u16string&, const std::u16string& request,
                       const std::vector<ScriptValue>& args)
{
    CallOutcome outcome;
    if (!player)
        return outcome;
    char* reply = nullptr;
    const bool called = player->QXP_CallFunction2(InvokeText(request, args).c_str(), &reply);
    // The player's answer is a block of the host's allocator.
    const std::optional<std::string> answer = reply ? std::optional<std::string>(reply) : std::nullopt;
    // The reply is copied before the block is freed, and freed before the failure check, so a
    // failed call that left a reply does not leak it.
    QXA_MemFree(reply);
    if (!called)
        return outcome;
    outcome.succeeded = true;
    if (answer) {
        std::u16string widened;
        widened.reserve(answer->size());
        // Going through unsigned char keeps high bytes from being sign-extended: 0xE9 becomes
        // 0x00E9, not 0xFFE9. A two-byte UTF-8 character ends up as two units.
        for (char c : *answer)
            widened += static_cast<char16_t>(static_cast<unsigned char>(c));
        outcome.result = std::move(widened);
    }
    return outcome;
}

CallOutcome StartPageCall(const std::u16string& request, const std::vector<ScriptValue>& args)
{
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    // This reference keeps the tab alive during the call, as page and its player are bare
    // pointers.
    const pellowhost::PanelRef tab = manager ? manager->FindFirstTabOfType(pellowhost::kStartPageTab) : nullptr;
    auto* page = dynamic_cast<StartPageTab*>(tab.get());
    if (!page)
        return {};
    return CallPlayer(page->GetPlayerInstance(), kStartPageMovieName, request, args);
}

} // namespace kestopro::scriptcall
