// Reads arbitrary bytes as a command registry resource, as a menu resource
// and as a keyboard shortcut set: either they load or they are refused with
// ResourceError. A set that loads never gives one key to two commands, and
// every shortcut it leaves is in canonical form.
#include "orrin/Commands.h"
#include "orrin/KeyCommands.h"
#include "orrin/Menus.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

namespace {

const orrin::uisupport::CommandRegistry& ShortcutRegistry()
{
    static const orrin::uisupport::CommandRegistry registry = [] {
        orrin::uisupport::CommandRegistry r;
        r.LoadFromXml(R"(<CommandRegistry><Group name="File">
            <Command name="New" id="1" shortcut="Ctrl+N"/><Command name="Save" id="2" shortcut="Ctrl+S"/>
            <Command name="Close" id="3"/></Group><Group name="Edit">
            <Command name="Undo" id="4" shortcut="Ctrl+Z"/><Command name="Redo" id="5"/></Group>
            </CommandRegistry>)");
        return r;
    }();
    return registry;
}

void CheckShortcutSet(std::string_view text)
{
    orrin::uisupport::KeyCommandManager keys;
    try {
        keys.LoadKeyMappings(text, u"fuzz", ShortcutRegistry());
    } catch (const orrin::uisupport::ResourceError&) {
        return;
    }
    std::set<std::u16string> seen;
    for (std::int32_t id = 1; id <= 5; ++id) {
        const std::u16string shortcut = keys.GetShortcutString(id);
        if (shortcut.empty())
            continue;
        if (!seen.insert(shortcut).second || orrin::uisupport::NormalizeShortcut(shortcut) != shortcut)
            std::abort();
    }
}

} // namespace

KESTO_FUZZ_TARGET(orrin_resource_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orrin::uisupport::CommandRegistry registry;
    try {
        registry.LoadFromXml(text, "fuzz");
    } catch (const orrin::uisupport::ResourceError&) {
    }
    orrin::uisupport::UI_XMLMenuParser parser;
    try {
        parser.LoadMenus(text, "fuzz", registry);
        for (const auto& menu : parser.GetTopLevelMenus())
            (void)parser.GetMenuForID(menu->GetID());
    } catch (const orrin::uisupport::ResourceError&) {
    }
    CheckShortcutSet(text);
    return 0;
}
