// Feeds arbitrary bytes to the layout builder. A layout either builds a tree
// whose every named control is in the map, or raises the builder's error
// and adds nothing to the map.

#include "nubraui/ui/NodeBuilder.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(nubraui_nodebuilder_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    using namespace nubraui;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ui::UI_ControlIdMap ids;
    ui::UI_CustomControlFactory factory = [](const std::u16string& name) -> controls::UI_ViewP {
        if (name == u"Custom")
            return std::make_shared<controls::UI_Checkbox>();
        return nullptr;
    };
    try {
        ui::UI_NodeBuilder builder(text, "fuzz");
        controls::UI_ViewP root = builder.Build(nullptr, ids, factory);
        if (!root)
            std::abort();
        for (const auto& [id, view] : ids)
            if (!view || view->GetNodeID() != id)
                std::abort();
    } catch (const ui::UI_NodeBuilderError&) {
        if (!ids.empty())
            std::abort();
    }
    return 0;
}
