/*
 * Binds the controls of a property panel to named property values that travel as strings.
 * UpdateInspector hands the controllers a copy of the model's property map; a controller looks up
 * its name and shows the value, a mixed state or a disabled control. In the other direction a
 * change callback builds a string and passes it to the owner, which forwards it to the model and
 * so to the edited object. A name can join several properties: the owner joins their values for
 * display and splits them again for writing. Menu entries, units and the model have to be set up
 * before the first refresh.
 */
#include "TarvelPanels/ASPropUI.h"

#include <algorithm>
#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "FontManagement/FontManager.h"
#include "Utility/CStringZ.h"
#include "Application/Application.h"
#include "Utility/Units.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel {

using nubraui::controls::UI_ControlChangedMessage;
namespace utf = revozodod::utility;

namespace {

bool IsMixedOrAbsent(const PropInfo* info)
{
    return !info || info->mixed;
}

// Picks the value to show or start from when a selection holds several, joined by the value
// delimiter: from a and b it returns a. ParseToDelimiter gets a copy because it takes a string it
// may change. Text without a delimiter comes back whole.
std::string FirstOfMixed(const std::string& value)
{
    std::string rest = value;
    const std::string head = ParseToDelimiter(rest, ASPROP_VALUE_DELIM);
    return value.find(ASPROP_VALUE_DELIM) == std::string::npos ? value : head;
}

// NaN stands for "no shown number to compare with". It is unequal even to itself, so a plain
// comparison could not find it.
bool IsSet(double v)
{
    return !std::isnan(v);
}

// The measurement unit of the active view's document; points without one.
int ActiveDocumentUnit()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    CSketchDoc* document = view ? view->GetDocument() : nullptr;
    return document ? StageOf(*document).GetRulerUnits() : 2;
}

} // namespace

// ---------------------------------------------------------------------------

void ASPropertiesModel::SetPropertyValueFromUI(const std::string& name, const std::string& value, int commit)
{
    // The map entry is created when the name is new. The value is stored and the mixed flag
    // cleared before the object is told, so a refresh caused by that call already finds the new,
    // single value.
    PropInfo& info = GetPropertyValues()[name];
    info.value = value;
    info.mixed = false;
    UpdatePropertyInASObj(name, value, commit);
}

// Orders menu entries by their shown text, with A to Z folded to lower case and other characters
// compared by their UTF-16 code units. Entries that differ only in the case of those letters count
// as equal, so neither sorts before the other.
bool MenuItemSpec::operator<(const MenuItemSpec& other) const
{
    const std::u16string a = utf::UTF8to16(display), b = utf::UTF8to16(other.display);
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const char16_t x = lower(a[i]), y = lower(b[i]);
        if (x != y)
            return x < y;
    }
    // One text is the start of the other, and the shorter comes first: "Bold" agrees with "bolder"
    // in four characters, and 4 is less than 6.
    return a.size() < b.size();
}

// Translates a value into the form the control knows. The first matching key wins, and a value
// without a match is returned unchanged, so an empty table has no effect.
std::string ASPropUIControllerBase::GetSubstitution(const std::string& value) const
{
    for (const auto& [key, shown] : substitutions)
        if (PropertyValuesMatch(value, key))
            return shown;
    return value;
}

// Passes the value on under the controller's full name, which may be a joined one; the owner does
// the splitting. Without an owner the change is dropped.
void ASPropUIControllerBase::Send(const std::string& value, int commit)
{
    if (m_owner)
        m_owner->SetPropertyValueFromUI(m_name, value, commit);
}

// Null means that the selection lacks the property, which is different from an entry marked as
// mixed. The pointer leads into the caller's map and is good only as long as that map is.
const PropInfo* ASPropUIControllerBase::Find(const PropertyMap& map) const
{
    const auto it = map.find(m_name);
    return it == map.end() ? nullptr : &it->second;
}

// One set of defaults for all swappers, handed to the lookup in SetAppropriateIcon.
PropertyDefaults ASPropIconSwapper::sDefaults;

ASPropIconSwapper::ASPropIconSwapper(std::string name, ASPropertiesUIController* owner, const std::string& buttonId)
    : m_name(std::move(name)), m_owner(owner)
{
    if (m_owner)
        m_button = m_owner->GetTypedControlForID<nubraui::controls::UI_PictureButton>(buttonId);
}

// Shows the icon of the first key that matches the current value. When no key matches, the last
// icon stays.
void ASPropIconSwapper::SetAppropriateIcon(const PropertyMap& map)
{
    const std::string value = GetCompositePropertyValue(map, sDefaults, m_name, true);
    for (const auto& [key, icon] : m_icons)
        if (PropertyValuesMatch(key, value)) {
            // The button is touched only when the icon differs from the last one, so repeated
            // refreshes do not cause redraws.
            if (icon != m_current) {
                m_current = icon;
                if (m_button) {
                    m_button->SetImageBaseName(icon);
                    m_button->Changed();
                }
            }
            return;
        }
}

// ---------------------------------------------------------------------------

ASPropertiesUIController::~ASPropertiesUIController() = default;

void ASPropertiesUIController::SetModel(PIModel* model)
{
    // A null model fails the cast just like one of another type, so both end in the exception.
    // m_model is null by then, and the other methods treat that as "no model".
    m_model = dynamic_cast<ASPropertiesModel*>(model);
    if (!m_model)
        throw ASPropModelError();
}

void ASPropertiesUIController::AddPropertyController(std::unique_ptr<ASPropUIControllerBase> controller)
{
    // The first controller for a name stays. A second one with the same name is destroyed on
    // return, so a caller must not keep a pointer to it.
    if (!controller || m_controllers.count(controller->GetName()))
        return;
    const std::string name = controller->GetName();
    m_controllers.emplace(name, std::move(controller));
}

ASPropUIControllerBase* ASPropertiesUIController::GetPropertyController(const std::string& name) const
{
    const auto it = m_controllers.find(name);
    return it == m_controllers.end() ? nullptr : it->second.get();
}

nubraui::controls::UI_ViewP ASPropertiesUIController::GetNodeForID(const std::string& id) const
{
    return nubraui::ui::GetNodeForID(m_controls, id);
}

std::shared_ptr<nubraui::controls::UI_PictureButton> ASPropertiesUIController::InitPictureButton(
    const std::string& id) const
{
    return GetTypedControlForID<nubraui::controls::UI_PictureButton>(id);
}

// Refreshes all controllers and then the icon swappers. Without a model or with an empty map it
// leaves the controls as they are. It works on a copy of the properties because joined entries are
// added to it, and these must not end up in the model.
void ASPropertiesUIController::UpdateInspector()
{
    if (!m_model || m_model->GetPropertyValues().empty())
        return;
    PropertyMap working = m_model->GetPropertyValues();
    for (auto& [name, controller] : m_controllers) {
        if (name.find(ASPROP_PROP_DELIM) != std::string::npos || name.find(ASPROP_ALIAS_DELIM) != std::string::npos) {
            std::vector<std::string> parts;
            SplitString(name, ASPROP_PROP_DELIM, parts);
            std::string joined;
            bool mixed = false;
            bool complete = true;
            for (size_t i = 0; i < parts.size() && complete; ++i) {
                // The part is looked up under its full spelling first. Only if that fails is the
                // alias cut off and the plain property name tried, so a value stored for the alias
                // itself takes precedence.
                auto it = working.find(parts[i]);
                if (it == working.end() && parts[i].find(ASPROP_ALIAS_DELIM) != std::string::npos)
                    it = working.find(parts[i].substr(0, parts[i].find(ASPROP_ALIAS_DELIM)));
                if (it == working.end()) {
                    complete = false;
                    break;
                }
                if (i)
                    joined += ASPROP_PROP_DELIM;
                joined += it->second.value;
                // One mixed part makes the whole joined value mixed. With two parts of which only
                // the second is mixed, the controller still gets a mixed entry.
                mixed = mixed || it->second.mixed;
            }
            // Added only when every part was found. Otherwise nothing is joined, and a controller
            // that finds no entry under its name shows itself as disabled. The swappers further
            // down see these joined entries too.
            if (complete)
                working[name] = PropInfo{joined, mixed};
        }
        controller->UpdateControls(working);
    }
    for (ASPropIconSwapper* swapper : m_swappers)
        if (swapper)
            swapper->SetAppropriateIcon(working);
}

// The way back for all controllers. A plain name goes straight to the model. A joined name and its
// value are split at the same delimiter, and each pair is written on its own with the same commit
// argument.
void ASPropertiesUIController::SetPropertyValueFromUI(const std::string& name, const std::string& value, int commit)
{
    if (!m_model)
        return;
    if (name.find(ASPROP_PROP_DELIM) == std::string::npos && name.find(ASPROP_ALIAS_DELIM) == std::string::npos) {
        m_model->SetPropertyValueFromUI(name, value, commit);
        return;
    }
    std::vector<std::string> names, values;
    SplitString(name, ASPROP_PROP_DELIM, names);
    SplitString(value, ASPROP_PROP_DELIM, values);
    // Parts are paired by position, so unequal counts cannot be assigned. The change is then
    // dropped as a whole, before any part is written.
    if (names.size() != values.size())
        return;
    for (size_t i = 0; i < names.size(); ++i) {
        // A wildcard in the value leaves that one property as it is, so a control can change some
        // of its properties without knowing the others.
        if (values[i] == ASPROP_PROP_WILDCARD)
            continue;
        // The model knows the property without its alias. If there is no alias, find gives npos
        // and substr returns the whole name.
        const std::string plain = names[i].substr(0, names[i].find(ASPROP_ALIAS_DELIM));
        m_model->SetPropertyValueFromUI(plain, values[i], commit);
    }
}

// The plain rule for a change of unit: the number stays and only the unit changes, so 12 of one
// unit becomes 12 of the next.
double ASPropertiesUIController::ConvertUnit(double value, const UnitSpec&, const UnitSpec&, const std::string&)
{
    return value;
}

// Gives the number to start with when a named value is replaced by a unit: the one nearest to zero
// within the unit's range. A range from 8 to 720 starts at 8, one from -10 to -2 at -2, and a
// range that includes zero at 0.
double ASPropertiesUIController::EnumToUnit(const std::string&, const UnitSpec& to, const std::string&)
{
    if (to.minimum > 0)
        return to.minimum;
    if (to.maximum < 0)
        return to.maximum;
    return 0;
}

// ---------------------------------------------------------------------------
// Text field

StringPropController::StringPropController(std::string name, ASPropertiesUIController* owner,
                                           const std::string& fieldId)
    : ASPropUIControllerBase(std::move(name), owner)
{
    m_field = owner->GetTypedControlForID<UI_TextEdit_Kesto>(fieldId);
    CStringZ mixed;
    mixed.LoadString("$$$/PI/StringPropController/value/mixed=Mixed");
    m_field->SetUnknownStateText(mixed.Str());
    // Only a committed change is handled, so single key strokes are not written to the object.
    m_field->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        if (message && message->kind == nubraui::controls::kChangeCommitted)
            FieldChanged();
    });
}

// Writes the text only if it differs from what the last refresh showed; leaving the field without
// an edit changes nothing.
void StringPropController::FieldChanged()
{
    const std::string text = utf::UTF16to8(m_field->GetText());
    if (text != m_last) {
        Send(text);
        return;
    }
    // For a mixed selection m_last is empty, so an empty field counts as unedited. The field then
    // gets its mixed text back instead of staying blank.
    if (m_mixed)
        m_field->SetValueUnknown();
}

void StringPropController::UpdateControls(const PropertyMap& map)
{
    const PropInfo* info = Find(map);
    if (!info) {
        m_field->SetText(u"");
        m_field->SetEnabled(false);
        return;
    }
    m_field->SetEnabled(true);
    if (info->mixed) {
        m_field->SetValueUnknown();
        // Cleared so that the old text is not taken for the shown one. If the field had shown "a"
        // before, typing "a" over the mixed state would otherwise look like no change.
        m_last.clear();
        m_mixed = true;
        return;
    }
    m_field->SetKnownValue(utf::UTF8to16(info->value));
    m_last = info->value;
    m_mixed = false;
}

// ---------------------------------------------------------------------------
// Check box and toggle button

CheckboxController::CheckboxController(std::string name, ASPropertiesUIController* owner, const std::string& boxId,
                                       std::string offValue, std::string onValue)
    : ASPropUIControllerBase(std::move(name), owner), m_off(std::move(offValue)), m_on(std::move(onValue))
{
    m_box = owner->GetTypedControlForID<nubraui::controls::UI_Checkbox>(boxId);
    m_box->NotifyWhenChanged([this](UI_ControlChangedMessage*) { BoxChanged(); });
}

void CheckboxController::BoxChanged()
{
    Send(m_box->GetValue() == 1 ? m_on : m_off);
}

// Three states: disabled and unknown without the property, unknown but enabled for mixed values so
// that a click can settle them, otherwise on or off. A value that is not the on value after
// substitution shows as off.
void CheckboxController::UpdateControls(const PropertyMap& map)
{
    const PropInfo* info = Find(map);
    if (!info) {
        utils::SetValueUnknown(*m_box);
        m_box->SetEnabled(false);
        return;
    }
    m_box->SetEnabled(true);
    if (info->mixed)
        utils::SetValueUnknown(*m_box);
    else
        m_box->SetValue(GetSubstitution(info->value) == m_on ? 1 : 0);
}

ToggleButtonController::ToggleButtonController(std::string name, ASPropertiesUIController* owner,
                                               const std::string& buttonId, std::string offValue, std::string onValue)
    : ASPropUIControllerBase(std::move(name), owner), m_off(std::move(offValue)), m_on(std::move(onValue))
{
    m_button = owner->GetTypedControlForID<nubraui::controls::UI_PictureButton>(buttonId);
    m_button->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ButtonChanged(); });
}

void ToggleButtonController::ButtonChanged()
{
    // The callback reads the state the button has after the click, so down writes the on value.
    Send(m_button->IsDown() ? m_on : m_off);
}

void ToggleButtonController::UpdateControls(const PropertyMap& map)
{
    const PropInfo* info = Find(map);
    if (!info) {
        utils::SetValueUnknown(*m_button);
        m_button->SetEnabled(false);
        return;
    }
    m_button->SetEnabled(true);
    if (info->mixed)
        utils::SetValueUnknown(*m_button);
    else
        m_button->SetDown(GetSubstitution(info->value) == m_on);
}

void ValueButtonSpec::ToggleButtonChanged()
{
    if (group)
        group->SetPropValue(value);
}

void MultiToggleButtonController::AddValueButton(const ValueButtonSpec& entry)
{
    // The controller keeps its own copy on the heap. The callback holds a plain pointer to it,
    // which stays valid when m_buttons grows and moves its elements.
    auto copy = std::make_unique<ValueButtonSpec>(entry);
    copy->button = m_owner->GetTypedControlForID<nubraui::controls::UI_PictureButton>(copy->buttonId);
    copy->group = this;
    ValueButtonSpec* raw = copy.get();
    copy->button->NotifyWhenChanged([raw](UI_ControlChangedMessage*) { raw->ToggleButtonChanged(); });
    m_buttons.push_back(std::move(copy));
}

// Makes the buttons act as a group: the one with the chosen value goes down and the others come
// up. A click on the button that is already down leaves it down, so the group cannot be switched
// off by hand.
void MultiToggleButtonController::SetPropValue(const std::string& value)
{
    for (const auto& entry : m_buttons) {
        entry->button->SetEnabled(true);
        entry->button->SetDown(entry->value == value);
    }
    Send(value);
}

void MultiToggleButtonController::UpdateControls(const PropertyMap& map)
{
    const PropInfo* info = Find(map);
    if (!info) {
        for (const auto& entry : m_buttons) {
            utils::SetValueUnknown(*entry->button);
            entry->button->SetEnabled(false);
        }
        return;
    }
    const std::string text = GetSubstitution(info->value);
    for (const auto& entry : m_buttons) {
        entry->button->SetEnabled(true);
        // With mixed values no button can stand for the selection, so they all show the unknown
        // state. They stay enabled, and a click on one gives the whole selection its value.
        if (info->mixed)
            utils::SetValueUnknown(*entry->button);
        else
            entry->button->SetDown(PropertyValuesMatch(text, entry->value));
    }
}

// ---------------------------------------------------------------------------
// Popups

PopupMenuPropController::PopupMenuPropController(std::string name, ASPropertiesUIController* owner,
                                                 const std::string& popupId)
    : ASPropUIControllerBase(std::move(name), owner)
{
    m_popup = owner->GetTypedControlForID<nubraui::controls::UI_Popup>(popupId);
    m_popup->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        if (message)
            PopupChanged(static_cast<int>(message->value));
    });
}

// The entry is only recorded here. The popup itself is filled by RebuildMenu at the next
// UpdateControls, so a run of additions costs one rebuild.
void PopupMenuPropController::AddValue(const std::string& display, const std::string& value)
{
    MenuItemSpec item;
    item.display = display;
    item.value = value;
    m_items.push_back(item);
    m_rebuild = true;
}

bool PopupMenuPropController::HasValue(const std::string& value) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const MenuItemSpec& item) { return item.value == value; });
}

// Hides the value from the menu but keeps it in m_items, so a selection that already has it can
// still be recognised. Disabling it twice adds no second entry.
void PopupMenuPropController::DisableValue(const std::string& value)
{
    if (std::find(m_hidden.begin(), m_hidden.end(), value) == m_hidden.end())
        m_hidden.push_back(value);
    m_rebuild = true;
}

void PopupMenuPropController::EnableAllValues()
{
    m_hidden.clear();
    m_rebuild = true;
}

// Fills the popup with the values that are not hidden and records for each menu position the index
// in m_items. With A, B and C and B hidden, m_indexMap is {0, 2}, so position 1 means C.
void PopupMenuPropController::RebuildMenu()
{
    if (!m_rebuild)
        return;
    m_popup->RemoveAllItems();
    m_indexMap.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (std::find(m_hidden.begin(), m_hidden.end(), m_items[i].value) != m_hidden.end())
            continue;
        m_popup->AddItem(utf::UTF8to16(m_items[i].display));
        m_indexMap.push_back(i);
    }
    m_rebuild = false;
}

// Turns a menu position back into a value through m_indexMap, since hidden entries shift the
// positions. A position outside the map does not stand for a listed entry, and the popup's own
// text is sent instead.
void PopupMenuPropController::PopupChanged(int position)
{
    if (position >= 0 && static_cast<size_t>(position) < m_indexMap.size() && m_indexMap[position] < m_items.size())
        Send(m_items[m_indexMap[static_cast<size_t>(position)]].value);
    else
        Send(utf::UTF16to8(m_popup->GetText()));
}

void PopupMenuPropController::UpdateControls(const PropertyMap& map)
{
    // Comes first because the search below turns item indexes into menu positions, which are right
    // only after the menu has been rebuilt.
    RebuildMenu();
    const PropInfo* info = Find(map);
    if (!info) {
        utils::SetValueUnknown(*m_popup);
        m_popup->SetEnabled(false);
        return;
    }
    m_popup->SetEnabled(true);
    if (info->mixed) {
        utils::SetValueUnknown(*m_popup);
        return;
    }
    m_popup->SetValueKnown();
    const std::string s = GetSubstitution(info->value);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (PropertyValuesMatch(m_items[i].value, s)) {
            const auto at = std::find(m_indexMap.begin(), m_indexMap.end(), i);
            // The position comes from m_indexMap, not from the item index. A value that is known
            // but hidden gets -1, so no other entry is shown as chosen.
            m_popup->SetValue(at == m_indexMap.end() ? -1 : static_cast<double>(at - m_indexMap.begin()));
            return;
        }
    // Reached when the value is not in the list at all. The popup then shows its text, so the user
    // still sees what the object holds.
    m_popup->SetValueString(utf::UTF8to16(info->value));
}

PicturePopupPropController::PicturePopupPropController(std::string name, ASPropertiesUIController* owner,
                                                       const std::string& popupId)
    : ASPropUIControllerBase(std::move(name), owner)
{
    m_popup = owner->GetTypedControlForID<nubraui::controls::UI_PicturePopup>(popupId);
    // Entries left in the popup would shift the positions. After this, position i is the i-th
    // AddValue call, which PopupChanged relies on.
    m_popup->RemoveAllItems();
    m_popup->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        if (message)
            PopupChanged(static_cast<int>(message->value));
    });
}

void PicturePopupPropController::AddValue(const std::string& display, const std::string& value,
                                          const std::string& icon)
{
    // The popup, m_values and m_icons grow together and share their index, so an entry must be
    // added to all three.
    m_popup->AddItem(utf::UTF8to16(display));
    m_values.push_back(value);
    m_icons.push_back(icon);
}

void PicturePopupPropController::PopupChanged(int position)
{
    if (position >= 0 && static_cast<size_t>(position) < m_values.size())
        Send(m_values[static_cast<size_t>(position)]);
}

void PicturePopupPropController::UpdateControls(const PropertyMap& map)
{
    const PropInfo* info = Find(map);
    // The popup is enabled whenever the property exists, mixed or not. The shared branch below
    // then shows the unknown state for both the mixed and the absent case.
    m_popup->SetEnabled(info != nullptr);
    if (IsMixedOrAbsent(info)) {
        utils::SetValueUnknown(*m_popup);
        m_position = -1;
        return;
    }
    const std::string s = GetSubstitution(info->value);
    for (size_t i = 0; i < m_values.size(); ++i)
        if (PropertyValuesMatch(m_values[i], s)) {
            m_position = static_cast<int>(i);
            m_popup->SetValueKnown();
            m_popup->SetValue(static_cast<double>(i));
            return;
        }
    utils::SetValueUnknown(*m_popup);
}

// ---------------------------------------------------------------------------
// Colour

ColorPropController::ColorPropController(std::string name, ASPropertiesUIController* owner,
                                         const std::string& swatchId, std::string noColorValue)
    : ASPropUIControllerBase(std::move(name), owner), m_noColor(std::move(noColorValue))
{
    // A joined name means that the property carries a colour and an alpha. The swatch then offers
    // alpha, and the values sent have two parts as well. An empty no-colour value means that
    // "none" is not offered.
    m_alpha = m_name.find(ASPROP_PROP_DELIM) != std::string::npos;
    m_allowsNone = !m_noColor.empty();
    m_swatch = owner->GetTypedControlForID<KestoColorSwatchButton>(swatchId);
    m_options = KestoColorSwatchButton::kSwatchSolidsOnly | (m_allowsNone ? KestoColorSwatchButton::kSwatchAllowNone : 0u) |
                (m_alpha ? 0u : KestoColorSwatchButton::kSwatchNoAlpha);
    m_swatch->SetOptionFlags(m_options);
    m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) { SwatchChanged(); });
}

void ColorPropController::SwatchChanged()
{
    if (m_allowsNone && m_swatch->IsNoneSelected()) {
        // With alpha a second part is needed here too. The owner splits name and value and drops a
        // change whose counts differ, so a lone no-colour value would not be written.
        Send(m_alpha ? m_noColor + ASPROP_PROP_DELIM + "1.0" : m_noColor);
        return;
    }
    const nubraui::drawbot::ColorRGBA c = m_swatch->GetColor();
    // Packs the channels into one number with red in the highest place. Red 1, green 0.5 and blue
    // 0 give 255, 127 and 0, which makes 255 * 65536 + 127 * 256 = 16744192, or FF7F00 in
    // hexadecimal.
    const unsigned rgb = static_cast<unsigned>(std::trunc(c.red * 255)) * 65536u +
                         static_cast<unsigned>(std::trunc(c.green * 255)) * 256u +
                         static_cast<unsigned>(std::trunc(c.blue * 255));
    std::string value = NumberToHexString(rgb);
    if (m_alpha)
        value += ASPROP_PROP_DELIM + NumberToValueString(c.alpha);
    Send(value);
}

void ColorPropController::UpdateControls(const PropertyMap& map)
{
    const PropInfo* info = Find(map);
    if (!info) {
        m_swatch->SetEnabled(false);
        return;
    }
    m_swatch->SetEnabled(true);
    std::string colourText = info->value, alphaText;
    if (m_alpha) {
        std::vector<std::string> parts;
        SplitString(info->value, ASPROP_PROP_DELIM, parts);
        colourText = parts[0];
        alphaText = parts.size() > 1 ? parts[1] : std::string();
    }
    // Shows a colour given as text, with the three channels unpacked from one number. Alpha is 1
    // when the property has none or its part is empty.
    auto show = [&](const std::string& colour, const std::string& alpha) {
        const unsigned rgb = ValueStringToUINT(colour);
        const float a = m_alpha && !alpha.empty() ? static_cast<float>(ValueStringToNumber(alpha)) : 1.0f;
        m_swatch->SetColor(nubraui::drawbot::ColorRGBA{((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f,
                                                       (rgb & 0xff) / 255.0f, a});
    };
    if (info->mixed) {
        // Colour and alpha are lists of their own once split, so the first entry is taken from
        // each. The swatch shows that colour without a sign that the others differ.
        show(FirstOfMixed(colourText), FirstOfMixed(alphaText));
        return;
    }
    if (colourText != m_noColor) {
        show(colourText, alphaText);
        return;
    }
    // No colour: black with the no-colour mark.
    m_swatch->SetColor(nubraui::drawbot::ColorRGBA{0, 0, 0, 1});
    // Follows SetColor so that the mark stays on top of the black; a shown black alone would look
    // like a chosen colour.
    m_swatch->SetValueUnknown();
}

// ---------------------------------------------------------------------------
// Numbers

std::function<int()>& HotNumericPropController::DocumentUnitFunction()
{
    // One replaceable source for the document's unit, shared by all number controllers. It starts
    // empty, and as long as it is, the active document is asked instead.
    static std::function<int()> function;
    return function;
}

HotNumericPropController::HotNumericPropController(std::string name, ASPropertiesUIController* owner,
                                                   const std::string& numberId, double minimum, double maximum,
                                                   bool useDocumentUnits, double scale, float increment,
                                                   bool dropPrecisionOnIncrement)
    : ASPropUIControllerBase(std::move(name), owner), m_useDocumentUnits(useDocumentUnits), m_fixedScale(scale),
      m_minimum(minimum), m_maximum(maximum)
{
    m_number = owner->GetTypedControlForID<UI_HotTextNumber_Kesto>(numberId);
    m_number->NotifyWhenChangedInteractively(
        [this](const UI_InteractiveControlChangedMessage& message) { HotTextControlChanged(message); });
    m_number->SetIncrement(increment);
    // Typed and dragged numbers stay within the range.
    m_number->SetFormatFlags(m_number->GetFormatFlags() | nubraui::controls::UI_HotTextNumber::kFormatClampToRange);
    (void)dropPrecisionOnIncrement;
}

// Shows the property in the user's unit: the shown number is the stored one divided by m_scale,
// and a change multiplies by it again. With a fixed scale of 0.01, a stored 0.5 is shown as 50,
// and 50 is written back as 0.5.
void HotNumericPropController::UpdateControls(const PropertyMap& map)
{
    m_mixed = false;
    if (m_useDocumentUnits) {
        m_documentUnit = DocumentUnitFunction() ? DocumentUnitFunction()() : ActiveDocumentUnit();
        // Worked out at each refresh, because the document or its unit may have changed. A unit
        // factor of 400 gives a scale of 20, so a stored 40 shows as 2 with two decimals and steps
        // of 0.01. A factor of 20 gives a scale of 1, and 40 shows as 40 with one decimal and
        // steps of 0.1.
        m_scale = UnitFactor(m_documentUnit) / 20.0;
        CString label;
        GetUnitString(m_documentUnit, label);
        m_number->SetUnitLabel(label.Str());
        m_number->SetDecimalPlaces(m_scale > 10 ? 2 : 1);
        m_number->SetIncrement(m_scale > 10 ? 0.01 : 0.1);
    } else {
        m_scale = m_fixedScale;
    }
    // The limits are kept in stored units and have to follow the scale. They are set before the
    // number, since the control holds its number to the range.
    m_number->SetMinimum(m_minimum / m_scale);
    m_number->SetMaximum(m_maximum / m_scale);
    const PropInfo* info = Find(map);
    if (!info) {
        m_number->SetValueUnknown();
        m_number->SetEnabled(false);
        m_lastShown = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    m_number->SetEnabled(true);
    // The number is read back without the suffix it was written with.
    std::string text = info->mixed ? FirstOfMixed(info->value) : info->value;
    if (!m_suffix.empty() && text.size() > m_suffix.size() && text.ends_with(m_suffix))
        text.resize(text.size() - m_suffix.size());
    // For a mixed selection this is the first of the values. It is set before the control is
    // marked as unknown, so that a drag has a number to start from.
    const double n = ValueStringToNumber(text) / m_scale;
    m_lastShown = n;
    m_number->SetNumber(n);
    if (info->mixed) {
        m_number->SetValueUnknown();
        m_mixed = true;
    }
}

// Turns the control's reports into writes. Kind 1 is a running change and is sent with commit 0,
// kind 2 ends it with commit 1, and kind 0 sends nothing. m_lastKind links the reports to each
// other.
void HotNumericPropController::HotTextControlChanged(const UI_InteractiveControlChangedMessage& message)
{
    const int kind = message.GetChangeMessage();
    if (kind != 0) {
        const double x = m_number->GetNumber();
        const std::string text = NumberToValueString(x * m_scale) + m_suffix;
        if (kind == 1) {
            if ((!IsSet(m_lastShown) || x != m_lastShown) && !m_number->IsEditingInPlace()) {
                Send(text, 0);
                // Clears the comparison value after the first write. Say 10 was shown: a report of
                // 10 sends nothing, 12 is sent, and a return to 10 must be sent too, or the object
                // would stay at 12.
                m_lastShown = std::numeric_limits<double>::quiet_NaN();
            }
            if (m_mixed && m_number->IsEditingInPlace())
                m_lastShown = std::numeric_limits<double>::quiet_NaN();
        } else if (kind == 2 && m_lastKind == 1) {
            // Sent only when a running change came just before, so a click that changes nothing
            // writes nothing.
            Send(text, 1);
        }
    }
    m_lastKind = kind;
}

HotNumWithUnitsPropController::HotNumWithUnitsPropController(std::string name, ASPropertiesUIController* owner,
                                                             const std::string& numberId,
                                                             const std::string& unitPopupId)
    : ASPropUIControllerBase(std::move(name), owner)
{
    m_number = owner->GetTypedControlForID<UI_HotTextNumber_Kesto>(numberId);
    m_popup = owner->GetTypedControlForID<nubraui::controls::UI_Popup>(unitPopupId);
    m_number->NotifyWhenChangedInteractively(
        [this](const UI_InteractiveControlChangedMessage& message) { HotTextControlChanged(message); });
    m_popup->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        if (message)
            UnitsControlChanged(static_cast<int>(message->value));
    });
    // Empties the popup because the units and named values find their entries by position, counted
    // from the first AddUnit.
    m_popup->RemoveAllItems();
    m_number->SetFormatFlags(m_number->GetFormatFlags() | nubraui::controls::UI_HotTextNumber::kFormatClampToRange);
    // The left edges are kept from the original layout. SetControlsForEnum and SetControlsForUnit
    // move the popup later, and its current frame no longer tells where it belongs.
    m_numberLeft = m_number->GetFrame().x;
    m_popupLeft = m_popup->GetFrame().x;
}

void HotNumWithUnitsPropController::AddUnit(const UnitSpec& unit)
{
    m_popup->AddItem(utf::UTF8to16(unit.name));
    UnitSpec copy = unit;
    // The position of the entry just added, kept with the unit so that SetControlsForUnit can
    // select it.
    copy.menuItem = static_cast<int>(m_popup->GetItems().size()) - 1;
    m_units.push_back(copy);
}

// Puts the named values after the units, behind one empty entry. With two units at 0 and 1 the
// empty entry is 2, and the first named value is at 3. Units have to be added first:
// UnitsControlChanged takes positions from the first named value on as named values.
void HotNumWithUnitsPropController::AddEnumValue(const std::string& display, const std::string& value)
{
    if (m_firstEnumPosition < 0) {
        m_popup->AddItem(u"");
        m_firstEnumPosition = static_cast<int>(m_popup->GetItems().size());
    }
    m_popup->AddItem(utf::UTF8to16(display));
    m_enums.push_back(value);
}

// An unknown or missing suffix falls back to the first unit, so a bare number is shown in that
// one. There must be at least one unit, as front() needs an element; the callers return early when
// the list is empty.
const UnitSpec& HotNumWithUnitsPropController::UnitBySuffix(const std::string& suffix) const
{
    for (const UnitSpec& unit : m_units)
        if (unit.suffix == suffix)
            return unit;
    return m_units.front();
}

const UnitSpec& HotNumWithUnitsPropController::UnitByName(const std::string& name) const
{
    for (const UnitSpec& unit : m_units)
        if (unit.name == name)
            return unit;
    return m_units.front();
}

// Gives the index in m_enums, or -1 when the value is not a named one and has to be read as a
// number with a unit.
int HotNumWithUnitsPropController::MatchingEnum(const std::string& value) const
{
    for (size_t i = 0; i < m_enums.size(); ++i)
        if (PropertyValuesMatch(m_enums[i], value))
            return static_cast<int>(i);
    return -1;
}

// Shows the number beside the popup, with the range and decimals of the unit. The popup's right
// edge stays and only the left one moves back. Exactly one of m_currentUnit and m_currentEnum is
// filled after this, and UnitsControlChanged relies on that to choose the conversion.
void HotNumWithUnitsPropController::SetControlsForUnit(const UnitSpec& unit)
{
    m_number->SetVisible(true);
    nubraui::controls::RectF frame = m_popup->GetFrame();
    const float right = frame.x + frame.width;
    frame.x = m_popupLeft;
    frame.width = right - frame.x;
    m_popup->SetFrame(frame);
    m_currentUnit = unit.name;
    m_currentEnum.clear();
    m_popup->SetValueKnown();
    m_popup->SetValue(unit.menuItem);
    m_number->SetMinimum(unit.minimum);
    m_number->SetMaximum(unit.maximum);
    m_number->SetDecimalPlaces(unit.decimals);
}

// A named value needs no number, so the popup takes over its place. With the number at 10 and the
// popup from 60 to 100, the popup becomes 10 to 100. The right edge is kept, so repeated calls do
// not let it grow.
void HotNumWithUnitsPropController::SetControlsForEnum(const std::string& value)
{
    m_number->SetVisible(false);
    nubraui::controls::RectF frame = m_popup->GetFrame();
    const float right = frame.x + frame.width;
    frame.x = m_numberLeft;
    frame.width = right - frame.x;
    m_popup->SetFrame(frame);
    m_currentUnit.clear();
    m_currentEnum = value;
    m_lastShown = std::numeric_limits<double>::quiet_NaN();
}

void HotNumWithUnitsPropController::UpdateControls(const PropertyMap& map)
{
    m_mixed = false;
    const PropInfo* info = Find(map);
    if (!info || m_units.empty()) {
        m_number->SetValueUnknown();
        m_number->SetEnabled(false);
        utils::SetValueUnknown(*m_popup);
        m_popup->SetEnabled(false);
        m_lastShown = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    m_number->SetEnabled(true);
    m_popup->SetEnabled(true);
    if (info->mixed) {
        m_mixed = true;
        // A mixed selection can differ in number, in unit or in kind. One named value among them
        // is enough to hide the number; otherwise the number is unknown, and the popup shows the
        // unit only if all values share it.
        std::vector<std::string> values;
        SplitString(info->value, ASPROP_VALUE_DELIM, values);
        auto showEnumMixed = [&] {
            SetControlsForEnum("");
            utils::SetValueUnknown(*m_popup);
        };
        if (MatchingEnum(values[0]) >= 0) {
            showEnumMixed();
            return;
        }
        std::string firstUnit;
        ParseNumberWithUnits(values[0], m_lastShown, firstUnit);
        bool sameUnit = true;
        for (size_t i = 1; i < values.size(); ++i) {
            if (MatchingEnum(values[i]) >= 0) {
                showEnumMixed();
                return;
            }
            double n = 0;
            std::string unit;
            ParseNumberWithUnits(values[i], n, unit);
            // The suffixes are compared, not the numbers: 10px and 12px still agree on a unit,
            // while 10px and 10% do not. The search can stop at the first difference.
            if (unit != firstUnit) {
                sameUnit = false;
                break;
            }
        }
        SetControlsForUnit(UnitBySuffix(firstUnit));
        const double shown = m_lastShown;
        // The first number is set and then marked as unknown, so that a drag starts from a real
        // value.
        m_number->SetNumber(shown);
        m_number->SetValueUnknown();
        if (!sameUnit)
            utils::SetValueUnknown(*m_popup);
        return;
    }
    const std::string s = GetSubstitution(info->value);
    const int named = MatchingEnum(s);
    if (named >= 0) {
        m_popup->SetValueKnown();
        // Named values follow each other from m_firstEnumPosition, so an index of 1 with the first
        // one at 3 selects position 3 + 1 = 4.
        m_popup->SetValue(m_firstEnumPosition + named);
        SetControlsForEnum(m_enums[static_cast<size_t>(named)]);
        return;
    }
    std::string unit;
    ParseNumberWithUnits(info->value, m_lastShown, unit);
    // The unit's range first: the number is held to it.
    SetControlsForUnit(UnitBySuffix(unit));
    m_number->SetNumber(m_lastShown);
}

void HotNumWithUnitsPropController::HotTextControlChanged(const UI_InteractiveControlChangedMessage& message)
{
    if (m_units.empty())
        return;
    const double x = m_number->GetNumber();
    const int kind = message.GetChangeMessage();
    if (kind == 0) {
        // A new interaction starts without a typed unit; one left from the last edit would
        // otherwise change the unit of this one.
        m_typedUnit.clear();
        m_lastKind = kind;
        return;
    }
    // Built from the shown number and the suffix of the unit that is current before a typed unit
    // can switch it.
    std::string text = NumberToValueString(x) + UnitByName(m_currentUnit).suffix;
    if (kind == 1) {
        if (m_number->IsEditingInPlace()) {
            double typed = 0;
            std::string unit;
            ParseNumberWithUnits(utf::UTF16to8(m_number->GetEditBuffer()), typed, unit);
            if (!unit.empty())
                m_typedUnit = unit;
            if (m_mixed)
                m_lastShown = std::numeric_limits<double>::quiet_NaN();
        } else if (!IsSet(m_lastShown) || x != m_lastShown) {
            // The same rule as in HotNumericPropController: after the first running write the
            // comparison value is cleared, so that going back to the start value is written too.
            Send(text, 0);
            m_lastShown = std::numeric_limits<double>::quiet_NaN();
        }
    } else if (kind == 2) {
        if (!m_typedUnit.empty())
            for (const UnitSpec& unit : m_units)
                if (unit.name == m_typedUnit) {
                    SetControlsForUnit(unit);
                    text = NumberToValueString(x) + unit.suffix;
                    break;
                }
        if (m_lastKind == 1)
            Send(text, 1);
    }
    m_lastKind = kind;
}

// Handles a choice in the popup, which holds units and named values in one list. A named value is
// sent as it is; a unit needs a number, which is worked out from the state before the change.
void HotNumWithUnitsPropController::UnitsControlChanged(int position)
{
    if (m_units.empty())
        return;
    if (!m_enums.empty() && m_firstEnumPosition >= 0 && position >= m_firstEnumPosition) {
        const size_t index = static_cast<size_t>(position - m_firstEnumPosition);
        if (index < m_enums.size())
            Send(m_enums[index], 1);
        return;
    }
    const std::string chosen =
        position >= 0 && static_cast<size_t>(position) < m_popup->GetItems().size()
            ? utf::UTF16to8(m_popup->GetItems()[static_cast<size_t>(position)])
            : std::string();
    // Choosing the unit that is already shown must not write the value again. For a named value
    // m_currentUnit is empty, so choosing any named unit goes on.
    if (chosen == m_currentUnit)
        return;
    const UnitSpec next = UnitByName(chosen);
    double y = 0;
    // From another unit the shown number is converted. From a named value there is no number, and
    // the owner supplies one. Both have to happen before SetControlsForUnit, which overwrites the
    // current unit and clears the named value.
    if (!m_currentUnit.empty())
        y = m_owner->ConvertUnit(m_number->GetNumber(), UnitByName(m_currentUnit), next, m_name);
    else
        y = m_owner->EnumToUnit(m_currentEnum, next, m_name);
    SetControlsForUnit(next);
    m_number->SetNumber(y);
    Send(NumberToValueString(y) + next.suffix, 1);
}

// ---------------------------------------------------------------------------
// The font controller

namespace {

std::string FontNameOf(FontaroFontManager& fonts, const FRFontRef& font, int kind)
{
    CString name;
    fonts.GetFontName(font, kind, name, kFRScriptPreference);
    return name.ToUtf8();
}

// The value a chosen font writes: its family, "italic" or "normal", "bold"
// or "normal"; empty without a font.
std::string GetChosenFontValString(FontaroFontManager& fonts, const FRFontRef& font)
{
    if (!font)
        return {};
    const int style = font->GetStyle();
    return FontNameOf(fonts, font, kFRNameFamily) + "|" + ((style & kFRStyleItalic) ? "italic" : "normal") + "|" +
           ((style & kFRStyleBold) ? "bold" : "normal");
}

// The font of a menu id: a family's key stands for its first face.
FRFontRef FontOfMenuId(FontaroFontManager* fonts, uint32_t id)
{
    // Id 0 belongs to no font: it is the id of the separator and what the callers pass when
    // nothing is chosen. An empty reference comes back for it.
    if (!fonts || !id)
        return {};
    return fonts->IsMenuIDFamily(id) ? fonts->GetFontStyleRefFromFamilyMenuID(id) : fonts->GetFontStyleRefFromMenuID(id);
}

} // namespace

FontPropController::FontPropController(std::string name, std::string writeName, ASPropertiesUIController* owner,
                                       const std::string& familyPopupId, const std::string& stylePopupId)
    : ASPropUIControllerBase(std::move(name), owner), m_writeName(std::move(writeName))
{
    m_fonts = FontaroFontManager::GetInstance();
    m_family = owner->GetTypedControlForID<KestoFontNamePreviewPopup>(familyPopupId);
    m_style = owner->GetTypedControlForID<KestoFontStylePreviewPopup>(stylePopupId);
    m_family->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        if (message)
            FamilyPopupChanged(message->kind);
    });
    m_style->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
        if (message)
            StylePopupChanged(message->kind);
    });
    for (KestoPreviewPopup* popup : {static_cast<KestoPreviewPopup*>(m_family.get()),
                                     static_cast<KestoPreviewPopup*>(m_style.get())}) {
        popup->SetPopupType(1);
        popup->SetStageTextMenu(true);
    }
    // Forces the first fill, as RefreshFontMenu returns at once unless the flag is set.
    m_needsRefresh = true;
    RefreshFontMenu();
}

// Rebuilds the family menu when asked to and puts the earlier choice back. The flag is cleared
// first, so the later refreshes from UpdateControls cost nothing until it is set again.
void FontPropController::RefreshFontMenu()
{
    if (!m_needsRefresh)
        return;
    m_needsRefresh = false;
    const int current = m_family->GetCurSel();
    // Read before ResetContent empties the menu, because the id is needed below to tell whether
    // the chosen family was a missing font.
    const uint32_t rememberedId = current >= 0 ? m_family->GetMenuId(current) : 0;
    m_family->ResetContent();
    if (m_fonts) {
        // The device fonts, a separator, then the installed families; the
        // id of each is its family's key.
        std::lock_guard<std::mutex> guard(FontaroFontManagerBase::frfm_mutex_main);
        bool first = true;
        for (const FRFontSetRef& set : {m_fonts->GetGenericFontSet(), m_fonts->GetSystemFontSet()}) {
            if (!first)
                m_family->AddString(CString(KestoPreviewPopup::kSeparator), 0);
            first = false;
            for (const FRFamilyRef& family : m_fonts->GetFontFamilyVector(set)) {
                // A family that cannot be registered or has no faces gets no entry. The name below
                // is read from the first face, so there must be one.
                if (!m_fonts->RegisterFontFamily(family, false) || family->GetNumFonts() == 0)
                    continue;
                for (size_t i = 0; i < family->GetNumFonts(); ++i)
                    m_fonts->RegisterFontRefToFamily(family->GetNthFont(i), family);
                CString name;
                m_fonts->GetFontName(family->GetNthFont(0), kFRNameFamily, name, kFRScriptPreference);
                m_family->AddString(name, m_fonts->GetFontFamilyMenuID(family));
            }
        }
    }
    m_family->AddItemsDone();
    m_family->ChangeToOwnerDraw(true);
    if (m_currentFamily.empty())
        return;
    const std::u16string family = utf::UTF8to16(m_currentFamily);
    CString renamed;
    // A missing font may be listed under another name after the rebuild. If the family is no
    // longer found and the old choice was such a font, the new name is taken over, so the
    // selection can follow it.
    if (m_family->FindStringExact(family) < 0 && m_fonts && rememberedId && m_fonts->IsMissingFont(rememberedId) &&
        m_fonts->GetMenuNameForMissingFont(CString(family), renamed))
        m_currentFamily = renamed.ToUtf8();
    m_family->SetValue(m_family->FindStringExact(utf::UTF8to16(m_currentFamily)));
    if (!m_currentStyle.empty() && AddStyleNames())
        m_style->SetValue(m_style->FindStringExact(utf::UTF8to16(m_currentStyle)));
}

// Fills the style menu from the family that is selected now, so the family has to be set first. A
// font with a known family lists all its faces, one without lists only itself. Returns whether
// there is anything to choose.
bool FontPropController::AddStyleNames()
{
    m_style->ResetContent();
    const int at = m_family->GetCurSel();
    const FRFontRef font = at >= 0 ? FontOfMenuId(m_fonts, m_family->GetMenuId(at)) : FRFontRef();
    const FRFamilyRef family = font ? m_fonts->FindFamilyForFont(font) : FRFamilyRef();
    if (family) {
        for (size_t i = 0; i < family->GetNumFonts(); ++i) {
            const FRFontRef face = family->GetNthFont(i);
            m_style->AddString(CString(utf::UTF8to16(FontNameOf(*m_fonts, face, kFRNameStyle))),
                               m_fonts->GetFontMenuID(face));
        }
    } else if (font) {
        m_style->AddString(CString(utf::UTF8to16(FontNameOf(*m_fonts, font, kFRNameStyle))),
                           m_fonts->GetFontMenuID(font));
    }
    m_style->AddItemsDone();
    m_style->ChangeToOwnerDraw(true);
    return m_style->GetCount() > 0;
}

// Resolves the stored font name to the names used in the two menus. In styleBits 1 is italic and 2
// is bold, so 3 asks for both. Both results are cleared first, so they are empty when nothing is
// found and the result is false.
bool FontPropController::FontNameToFamilyAndStyle(const std::string& fontName, int styleBits, std::string& family,
                                                  std::string& style)
{
    family.clear();
    style.clear();
    if (!m_fonts)
        return false;
    const CString name(utf::UTF8to16(fontName));
    if (FRFontRef font = m_fonts->SWFDeviceFontLookup(name, (styleBits & 2) != 0, (styleBits & 1) != 0)) {
        family = FontNameOf(*m_fonts, font, kFRNameFamily);
        // A device font has no faces of its own to show.
        if (!m_fonts->IsGenericFont(font))
            style = FontNameOf(*m_fonts, font, kFRNameStyle);
        return true;
    }
    // Names that start with an underscore are looked up as device fonts, and the name itself is
    // used if that fails. The style stays empty.
    if (!fontName.empty() && fontName.front() == '_') {
        const FRFontRef device = m_fonts->LookupFont(name);
        family = device ? FontNameOf(*m_fonts, device, kFRNameFamily) : fontName;
        return true;
    }
    // A name that ends in an asterisk is taken as the family as it stands, without a lookup and
    // without a style.
    if (!fontName.empty() && fontName.back() == '*') {
        family = fontName;
        return true;
    }
    return false;
}

void FontPropController::UpdateControls(const PropertyMap& map)
{
    RefreshFontMenu();
    const PropInfo* info = Find(map);
    if (!info) {
        utils::SetValueUnknown(*m_family);
        utils::SetValueUnknown(*m_style);
        m_family->SetEnabled(false);
        m_style->SetEnabled(false);
        return;
    }
    m_family->SetEnabled(true);
    m_style->SetEnabled(true);
    std::vector<std::string> parts;
    SplitString(info->value, "|", parts);
    const std::string fontName = parts.empty() ? std::string() : parts[0];
    if (info->mixed) {
        m_currentStyle.clear();
        std::vector<std::string> names;
        SplitString(fontName, "\t", names);
        std::string style;
        FontNameToFamilyAndStyle(names.empty() ? std::string() : names[0], 0, m_currentFamily, style);
        // The families are compared, not the stored names, so two faces of one family still count
        // as the same. One name that differs or cannot be resolved clears the family, which ends
        // the loop.
        for (size_t i = 1; i < names.size() && !m_currentFamily.empty(); ++i) {
            std::string family;
            FontNameToFamilyAndStyle(names[i], 0, family, style);
            if (family != m_currentFamily)
                m_currentFamily.clear();
        }
        const int at = m_currentFamily.empty() ? -1 : m_family->FindStringExact(utf::UTF8to16(m_currentFamily));
        if (at >= 0) {
            m_family->SetValueKnown();
            m_family->SetValue(at);
            // All values share the family, so its styles can be offered although the current one
            // is unknown. Choosing one gives the whole selection that face.
            AddStyleNames();
        } else {
            m_family->SetValue(-1);
            utils::SetValueUnknown(*m_family);
            m_style->ResetContent();
            m_style->SetEnabled(false);
        }
        utils::SetValueUnknown(*m_style);
        return;
    }
    // The parts are name, italic and bold, so "Arial|italic|bold" gives 1 + 2 = 3 and
    // "Arial|normal|bold" gives 2. A missing part counts as normal.
    const int bits = (parts.size() > 1 && parts[1] == "italic" ? 1 : 0) + (parts.size() > 2 && parts[2] == "bold" ? 2 : 0);
    if (!FontNameToFamilyAndStyle(fontName, bits, m_currentFamily, m_currentStyle))
        return;
    m_family->SetValueKnown();
    m_style->SetValueKnown();
    m_family->SetValue(m_family->FindStringExact(utf::UTF8to16(m_currentFamily)));
    AddStyleNames();
    // With a single style there is nothing to choose, so the popup shows it but stays disabled.
    // The count is right only after AddStyleNames.
    m_style->SetEnabled(m_style->GetCount() > 1);
    m_style->ChangeToOwnerDraw(true);
    m_style->SetValue(m_style->FindStringExact(utf::UTF8to16(m_currentStyle)));
}

// Writes the font behind a menu id under the write name, which may differ from the name that is
// read. An id without a font writes nothing; the refresh puts the popups back to what the object
// holds.
void FontPropController::FontChosen(uint32_t menuId)
{
    const FRFontRef font = FontOfMenuId(m_fonts, menuId);
    const std::string value = font ? GetChosenFontValString(*m_fonts, font) : std::string();
    if (value.empty()) {
        if (m_owner)
            m_owner->UpdateInspector();
        return;
    }
    if (m_owner)
        m_owner->SetPropertyValueFromUI(m_writeName, value, 1);
}

void FontPropController::FamilyPopupChanged(int kind)
{
    if (!m_family->PreviewChangedInteractively(kind))
        return;
    const int at = m_family->GetCurSel();
    uint32_t id = at >= 0 ? m_family->GetMenuId(at) : 0;
    const FRFontRef font = FontOfMenuId(m_fonts, id);
    // The style shown now is kept when the new family has a face of that
    // style name.
    if (!m_currentStyle.empty() && font && !m_fonts->IsGenericFont(id) && !m_fonts->IsMissingFont(id)) {
        const FRFamilyRef family = m_fonts->FindFamilyForFont(font);
        if (family && family->GetNumFonts() > 1)
            for (size_t i = 0; i < family->GetNumFonts(); ++i) {
                const FRFontRef face = family->GetNthFont(i);
                if (FontNameOf(*m_fonts, face, kFRNameStyle) == m_currentStyle) {
                    id = m_fonts->GetFontMenuID(face);
                    break;
                }
            }
    }
    FontChosen(id);
}

void FontPropController::StylePopupChanged(int kind)
{
    if (!m_style->PreviewChangedInteractively(kind))
        return;
    const int at = m_style->GetCurSel();
    // The style menu holds face ids, so the choice names the font completely and the family popup
    // is not consulted. Without a selection the id is 0, which makes FontChosen refresh the panel.
    FontChosen(at >= 0 ? m_style->GetMenuId(at) : 0);
}

} // namespace tarvel
