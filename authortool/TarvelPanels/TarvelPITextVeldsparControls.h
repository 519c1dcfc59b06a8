// What the rich text body sections share when they bind their controls: a
// popup from a list of localisation keys and values, a two-state button.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TarvelPanels/ASPropUI.h"
#include "Utility/Localizer.h"
#include "Utility/StringUtilities.h"
#include "nubraui/controls/PictureControls.h"

namespace tarvel {

// One menu item: its localisation key (with the English text after "=")
// and the value it writes.
struct VeldsparItem {
    const char* key;
    std::string value;
};

inline std::string VeldsparLocalized(const char* key)
{
    return ToUTF8String(CString(LoadLocalizedText(key).c_str()));
}

inline void AddPopup(ASPropertiesUIController& owner, const std::string& name, const std::string& popupId,
                     const std::vector<VeldsparItem>& items)
{
    auto popup = std::make_unique<PopupMenuPropController>(name, &owner, popupId);
    for (const VeldsparItem& item : items)
        popup->AddValue(VeldsparLocalized(item.key), item.value);
    owner.AddPropertyController(std::move(popup));
}

// A button that stays down when pressed and comes up when pressed again.
inline void AddToggle(ASPropertiesUIController& owner, const std::string& name, const std::string& buttonId,
                      const std::string& up, const std::string& down)
{
    owner.GetTypedControlForID<nubraui::controls::UI_PictureButton>(buttonId)->SetSpringLoaded(false);
    owner.AddPropertyController(std::make_unique<ToggleButtonController>(name, &owner, buttonId, up, down));
}

// A number shown as the property's number (or in the document's ruler
// units), with the drag step given.
inline void AddNumber(ASPropertiesUIController& owner, const std::string& name, const std::string& fieldId,
                      double minimum, double maximum, bool rulerUnits, float dragScale)
{
    owner.AddPropertyController(std::make_unique<HotNumericPropController>(name, &owner, fieldId, minimum, maximum,
                                                                           rulerUnits, 1, dragScale, false));
}

} // namespace tarvel
