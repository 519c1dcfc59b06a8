// The number fields of the layouts: "number_edit" a text field holding a
// number, "hot_number" a number the user scrubs or types in place.
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/OwnControlAdapter.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/ListControls.h"

namespace tarvel::dialogs {

inline void AddNumberFieldFactories(CustomControlMap& map)
{
    map["number_edit"] = [](const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                            const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
        auto field = std::make_shared<nubraui::controls::UI_NumberEdit>();
        field->SetNodeID(node.name);
        field->SetCharacters(8);
        return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
    };
    map["hot_number"] = [](const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                           const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
        auto field = std::make_shared<nubraui::controls::UI_HotTextNumber>();
        field->SetNodeID(node.name);
        return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
    };
}

} // namespace tarvel::dialogs
