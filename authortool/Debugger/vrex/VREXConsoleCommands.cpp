/*
 * Parses the arguments of the two console breakpoint commands and passes a file breakpoint on to
 * the running debug session. Both commands' Execute go through Run to ToggleBreakPoint, which
 * splits the text with TokenizeVREXConsoleArgs, checks the numbers and then asks the debug
 * manager. A false result from ToggleBreakPoint makes Run print the command's name and description
 * after any message already written. The commands keep no state of their own, but reaching the
 * manager through Instance creates it when there is none yet.
 */
#include "Debugger/vrex/VREXConsoleCommands.h"

#include "Debugger/vrex/VrexDebugManager.h"

using revozodod::UTF16OutputStream;
using revozodod::UTF16String;

const UTF16String VREXBPAddCommand::kName = u"vrex.bp.add";
const UTF16String VREXBPAddCommand::kDescription =
    u"vrex.bp.add filename lineno or vrex.bp.add classname::functionname lineno - add breakpoint to AS file or "
    u"frame script";
const UTF16String VREXBPRemoveCommand::kName = u"vrex.bp.remove";
const UTF16String VREXBPRemoveCommand::kDescription =
    u"vrex.bp.remove filename lineno or vrex.bp.remove classname::functionname lineno - remove breakpoint from AS "
    u"file or frame script";

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

// The decimal number of the whole token (an optional sign, then digits);
// -1 when it is none.
long Number(const UTF16String& token)
{
    // The whole token must be a number: "12" gives 12 and "-3" gives -3, while "12a", "+" and an
    // empty token give -1. The callers refuse all values of 0 or less, so -1 needs no separate
    // error signal.
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == u'-' || token[i] == u'+'))
        negative = token[i++] == u'-';
    if (i == token.size())
        return -1;
    long value = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < u'0' || token[i] > u'9')
            return -1;
        // Growth stops once the value has twelve digits, so an endless run of digits cannot
        // overflow a 64-bit long. Later characters are still checked, and a letter far behind
        // still makes the token invalid.
        if (value < 100000000000L)
            value = value * 10 + (token[i] - u'0');
    }
    return negative ? -value : value;
}

bool ToggleBreakPoint(bool add, const UTF16String& arguments, UTF16OutputStream& out)
{
    // An empty list, which is also what a bad quotation gives, matches neither count below and
    // ends in the false that prints the usage.
    const std::vector<UTF16String> tokens = TokenizeVREXConsoleArgs(arguments);
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    if (tokens.size() == 2) {
        const long line = Number(tokens[1]);
        if (line <= 0) {
            out << u"Line number must be greater than 0." << u'\n';
            return false;
        }
        // The arguments were well formed, so the command counts as handled and the usage text
        // stays away.
        if (!manager->IsInUse()) {
            out << u"Must start debug session before toggling break points" << u'\n';
            return true;
        }
        // The manager's first parameter means remove, hence the inverted flag.
        manager->ToggleBreakpoint(!add, CString(tokens[0]), static_cast<int>(line));
        out << u"Breakpoint " << (add ? u"added" : u"removed") << u" at line " << tokens[1] << u" of " << tokens[0]
            << u'\n';
        return true;
    }
    if (tokens.size() == 4) {
        const long frame = Number(tokens[2]);
        const long line = Number(tokens[3]);
        if (frame <= 0)
            out << u"Frame number must be greater than 0." << u'\n';
        else if (line <= 0)
            out << u"Line number must be greater than 0." << u'\n';
        else if (!manager->IsInUse())
            out << u"Must start debug session before toggling break points" << u'\n';
    }
    return false;
}

void Run(bool add, const UTF16String& arguments, UTF16OutputStream& out, const UTF16String& name,
         const UTF16String& description)
{
    if (!ToggleBreakPoint(add, arguments, out))
        out << u"Illegal arguments to command " << name << u'\n' << description << u'\n';
}

} // namespace

// Scans from left to right, one token a round. For example, "My File.as" in quotes followed by 12
// gives the two tokens My File.as and 12. Either quotation mark may open a token, and only the
// same mark closes it, so the other kind can stand inside.
std::vector<UTF16String> TokenizeVREXConsoleArgs(const UTF16String& text)
{
    std::vector<UTF16String> tokens;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    for (;;) {
        std::size_t at = pos;
        while (at < size && IsSpace(text[at]))
            ++at;
        if (at == size)
            return tokens;
        std::size_t end = at;
        UTF16String token;
        if (IsQuote(text[at])) {
            const char16_t quote = text[at];
            const std::size_t close = text.find(quote, at + 1);
            // A quotation that is never closed or has nothing in it drops the tokens already found
            // as well.
            if (close == UTF16String::npos || close == at + 1)
                return {};
            token = text.substr(at + 1, close - at - 1);
            end = close + 1;
        } else {
            // A quotation mark ends a plain token too, so a quoted text directly after it becomes
            // the next token without a blank between them.
            while (end < size && !IsSpace(text[end]) && !IsQuote(text[end]))
                ++end;
            token = text.substr(at, end - at);
        }
        tokens.push_back(std::move(token));
        pos = end;
    }
}

void VREXBPAddCommand::Execute(const UTF16String& arguments, UTF16OutputStream& out)
{
    Run(true, arguments, out, kName, kDescription);
}

void VREXBPRemoveCommand::Execute(const UTF16String& arguments, UTF16OutputStream& out)
{
    Run(false, arguments, out, kName, kDescription);
}

void RegisterVREXConsoleCmds()
{
    using revozodod::console::CommandRegistrar;
    using revozodod::console::CommandRegistry;
    CommandRegistry::RegisterCommand(VREXBPAddCommand::kName, VREXBPAddCommand::kDescription,
                                     &CommandRegistrar<VREXBPAddCommand>::CreateCommand);
    CommandRegistry::RegisterCommand(VREXBPRemoveCommand::kName, VREXBPRemoveCommand::kDescription,
                                     &CommandRegistrar<VREXBPRemoveCommand>::CreateCommand);
}

void UnregisterVREXConsoleCmds()
{
    revozodod::console::CommandRegistry::UnregisterCommand(VREXBPAddCommand::kName);
    revozodod::console::CommandRegistry::UnregisterCommand(VREXBPRemoveCommand::kName);
}
