// Reads arbitrary bytes as a command registry resource and as a menu
// resource: either they load or they are refused with ResourceError.
#include "orrin/Commands.h"
#include "orrin/Menus.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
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
    return 0;
}
