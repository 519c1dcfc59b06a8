/*
 * Turns shortcut text into one canonical spelling and maps it to command ids through two tables,
 * main shortcuts and alternates, kept by a shared manager. The tables are filled either straight
 * from the command registry or from the registry with an XML set laid over it. An incoming
 * shortcut is normalized before lookup, so the search is a plain string comparison. A command
 * found for a key event must pass the router's enablement check before it is handled. Until one of
 * the two loading methods has run, the tables are empty and no shortcut is found.
 */
#include "orrin/KeyCommands.h"

#include "orrin/Commands.h"
#include "orrin/XmlResource_p.h"
#include "revozodod/UTF.h"

#include <array>
#include <set>
#include <vector>

namespace orrin::uisupport {

namespace res = orrin::resource_internal;

namespace {

// The named keys in their canonical spelling.
constexpr std::array<const char16_t*, 26> kNamedKeys = {
    u"Esc",  u"Tab",  u"Backtab", u"Backspace", u"Return", u"Enter",   u"Ins",      u"Del",      u"Pause",
    u"Print", u"SysReq", u"Home", u"End",       u"Left",   u"Up",      u"Right",    u"Down",     u"PgUp",
    u"PgDown", u"CapsLock", u"NumLock", u"ScrollLock", u"Menu", u"Help", u"Space", u"Clear",
};

// The array order is the canonical modifier order, and NormalizeShortcut indexes its flags by it,
// so reordering the entries changes canonical texts.
constexpr std::array<const char16_t*, 4> kModifiers = {u"Ctrl", u"Alt", u"Shift", u"Meta"};

// Folds ASCII letters only; other characters compare exactly.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// The canonical key name, or nothing.
std::optional<std::u16string> CanonicalKey(std::u16string_view key)
{
    // A one-character key stands for itself, with a to z raised to upper case. Blank, DEL and the
    // control characters below blank are refused, so the space bar has to be written as "Space".
    if (key.size() == 1) {
        const char16_t c = key[0];
        if (c <= u' ' || c == 0x7F)
            return std::nullopt;
        if (c >= u'a' && c <= u'z')
            return std::u16string(1, static_cast<char16_t>(c - u'a' + u'A'));
        return std::u16string(1, c);
    }
    for (const char16_t* name : kNamedKeys) {
        if (EqualsIgnoringCase(key, name))
            return std::u16string(name);
    }
    // Function keys: "f12" gives 12 and becomes "F12", while "F0", "F05" and "F36" are refused.
    // Barring a leading zero keeps one number per key, and the limit of two digits keeps number at
    // 99 or less.
    if (key.size() >= 2 && key.size() <= 3 && (key[0] == u'F' || key[0] == u'f')) {
        int number = 0;
        for (std::size_t i = 1; i < key.size(); ++i) {
            if (key[i] < u'0' || key[i] > u'9')
                return std::nullopt;
            number = number * 10 + (key[i] - u'0');
        }
        if (key[1] != u'0' && number >= 1 && number <= 35)
            return u"F" + revozodod::utility::AsciiToUTF16(std::to_string(number));
    }
    return std::nullopt;
}

std::string Narrow(std::u16string_view text)
{
    return revozodod::utility::UTF16to8(text);
}

} // namespace

// Splits the text into a key and a modifier prefix, then rebuilds the prefix from flags, so the
// input order no longer matters: "shift+ctrl+z" gives "Ctrl+Shift+Z".
std::optional<std::u16string> NormalizeShortcut(std::u16string_view text)
{
    if (text.empty())
        return std::u16string();
    // The key is what follows the last "+", except that a final "+" that
    // follows another "+" (or stands alone) is the plus key.
    std::u16string_view key;
    std::u16string_view modifiers;
    // For "Ctrl++" the key is "+" and the prefix "Ctrl+". A text such as "Ctrl+" takes the other
    // branch, leaves an empty key and is refused by CanonicalKey.
    if (text.back() == u'+' && (text.size() == 1 || text[text.size() - 2] == u'+')) {
        key = text.substr(text.size() - 1);
        modifiers = text.substr(0, text.size() - 1);
    } else {
        const std::size_t plus = text.rfind(u'+');
        key = plus == std::u16string_view::npos ? text : text.substr(plus + 1);
        // The prefix keeps its trailing "+", so the loop below can cut off one name with its "+"
        // at a time.
        modifiers = plus == std::u16string_view::npos ? std::u16string_view() : text.substr(0, plus + 1);
    }
    std::optional<std::u16string> canonicalKey = CanonicalKey(key);
    if (!canonicalKey)
        return std::nullopt;

    std::array<bool, kModifiers.size()> present{};
    while (!modifiers.empty()) {
        const std::size_t plus = modifiers.find(u'+');
        if (plus == std::u16string_view::npos)
            return std::nullopt;  // a modifier must be followed by "+"
        const std::u16string_view name = modifiers.substr(0, plus);
        modifiers.remove_prefix(plus + 1);
        bool known = false;
        for (std::size_t i = 0; i < kModifiers.size(); ++i) {
            if (EqualsIgnoringCase(name, kModifiers[i])) {
                // A repeated modifier, as in "Ctrl+ctrl+A", makes the text invalid instead of
                // being merged.
                if (present[i])
                    return std::nullopt;
                present[i] = known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    std::u16string canonical;
    for (std::size_t i = 0; i < kModifiers.size(); ++i) {
        if (present[i]) {
            canonical += kModifiers[i];
            canonical += u'+';
        }
    }
    return canonical + *canonicalKey;
}

KeyCommandManager& KeyCommandManager::Get()
{
    static KeyCommandManager manager;
    return manager;
}

void KeyCommandManager::UseDefaultSet(const CommandRegistry& registry)
{
    m_shortcuts = registry.GetDefaultShortcuts();
    m_alternates = registry.GetDefaultAlternateShortcuts();
    m_setName.clear();
}

void KeyCommandManager::LoadKeyMappings(std::string_view xml, const std::u16string& setName,
                                        const CommandRegistry& registry)
{
    const std::string resourceName = "shortcut set \"" + Narrow(setName) + "\"";
    res::XmlDocPtr doc = res::ParseResource(xml, resourceName);
    _xmlNode* root = res::RootElement(doc.get());
    // Code after a call to fail counts on it not returning, for instance where *shortcut is read.
    auto fail = [&](_xmlNode* node, const std::string& what) {
        ThrowResourceError(resourceName + ", line " + std::to_string(res::ElementLine(node)) + ": " + what);
    };
    if (res::ElementName(root) != "ShortcutSet")
        fail(root, "the root element must be <ShortcutSet>");

    // Each load starts from the registry's defaults, not from the current set, so sets do not add
    // up. The members are replaced only after the last check, which is what keeps the old set on
    // an error.
    std::map<std::int32_t, std::u16string> shortcuts = registry.GetDefaultShortcuts();
    std::map<std::int32_t, std::u16string> alternates = registry.GetDefaultAlternateShortcuts();
    std::set<std::int32_t> listed;
    for (_xmlNode* entry = res::FirstElement(root); entry; entry = res::NextElement(entry)) {
        if (res::ElementName(entry) != "Shortcut")
            fail(entry, "unexpected element <" + res::ElementName(entry) + ">");
        const std::string name = res::Attribute(entry, "command").value_or("");
        const std::int32_t id = registry.CommandIDForName(revozodod::utility::UTF8to16(name));
        if (id == 0)
            fail(entry, "there is no command \"" + name + "\"");
        if (!listed.insert(id).second)
            fail(entry, "command \"" + name + "\" is listed twice");
        // A missing keys attribute reads as empty text, so it takes the shortcut away just as
        // keys="" does.
        const std::string keys = res::Attribute(entry, "keys").value_or("");
        std::optional<std::u16string> shortcut = NormalizeShortcut(revozodod::utility::UTF8to16(keys));
        if (!shortcut)
            fail(entry, "\"" + keys + "\" is not a key with its modifiers");
        // Done for each listed command, even one with empty keys; otherwise the default alternate
        // would still reach it.
        alternates.erase(id);
        if (shortcut->empty())
            shortcuts.erase(id);
        else
            shortcuts[id] = *shortcut;
    }
    // Checked once all entries are applied, so two commands may trade their default keys although
    // they clash midway. Both tables go into one map, so a key that is one command's shortcut and
    // another's alternate is refused too.
    std::map<std::u16string, std::int32_t> byKey;
    for (const auto* keys : {&shortcuts, &alternates})
        for (const auto& [id, shortcut] : *keys) {
            auto [it, added] = byKey.emplace(shortcut, id);
            if (!added)
                fail(root, "\"" + Narrow(shortcut) + "\" would reach both \"" +
                               Narrow(registry.CommandNameForID(it->second)) + "\" and \"" +
                               Narrow(registry.CommandNameForID(id)) + "\"");
        }
    m_shortcuts = std::move(shortcuts);
    m_alternates = std::move(alternates);
    m_setName = setName;
}

std::u16string KeyCommandManager::GetShortcutString(std::int32_t commandID) const
{
    auto it = m_shortcuts.find(commandID);
    return it == m_shortcuts.end() ? std::u16string() : it->second;
}

std::u16string KeyCommandManager::GetAlternateShortcutString(std::int32_t commandID) const
{
    auto it = m_alternates.find(commandID);
    return it == m_alternates.end() ? std::u16string() : it->second;
}

bool KeyCommandManager::RouteKeyEvent(std::u16string_view shortcut) const
{
    const std::int32_t command = GetCommandForShortcut(shortcut);
    if (command == 0)
        return false;
    CommandRouter& router = CommandRouter::Get();
    EnablementParms parms;
    parms.commandID = command;
    // The command is dispatched only if UpdateEnablement returns true and also leaves enabled set;
    // either one failing reports the key as not handled.
    if (!router.UpdateEnablement(parms) || !parms.enabled)
        return false;
    return router.HandleCommand(command);
}

std::int32_t KeyCommandManager::GetCommandForShortcut(std::u16string_view shortcut) const
{
    std::optional<std::u16string> canonical = NormalizeShortcut(shortcut);
    // Empty text is valid to NormalizeShortcut but is no key, so it must not reach the comparison
    // below.
    if (!canonical || canonical->empty())
        return 0;
    // Main shortcuts are searched before alternates, and each map runs in rising id order, so if a
    // text occurred twice the main shortcut with the lowest id would win.
    for (const auto* keys : {&m_shortcuts, &m_alternates})
        for (const auto& [id, text] : *keys) {
            if (text == *canonical)
                return id;
        }
    return 0;
}

} // namespace orrin::uisupport
