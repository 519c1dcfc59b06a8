/*
 * Gives dialogs one set of short calls for setting, reading and blanking the toolkit's controls,
 * so callers need not know which value or method a control expects. Beside these stand helpers
 * that parse typed numbers, pack colours as 0xRRGGBB, fill popups from item lists and find
 * controls by ID. The last part runs the file and folder choosers; the import one takes its folder
 * and filter from the preferences and writes them back after a choice. The number parsers and
 * folder choosers answer false on bad input or cancel and leave their output argument untouched.
 */
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

#include "Preferences/KSPreferences.h"
#include "revozodod/NumberText.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tarvel {

std::u16string CString_to_UTF16String(const CString& text)
{
    return text.Str();
}

namespace utils {

void EnableCtrl(UI_View& control, bool enable)
{
    control.SetEnabled(enable);
}

bool IsEnabled(const UI_View& control)
{
    return control.IsEnabled();
}

void ShowCtrl(UI_View& control, bool show)
{
    control.SetVisible(show);
}

void CheckCtrl(UI_Checkbox& box, bool on)
{
    box.SetValue(on ? 1 : 0);
}

void CheckCtrl(nubraui::controls::UI_RadioButton& button, bool on)
{
    button.SetValue(on ? 1 : 0);
}

// Any value other than 1 becomes 1, so a box that is neither on nor off is turned on first.
void ToggleCheck(UI_Checkbox& box)
{
    box.SetValue(box.GetValue() != 1 ? 1 : 0);
}

int GetDisclosureValue(const nubraui::controls::UI_DisclosureTriangleButton& button)
{
    return static_cast<int>(button.GetValue());
}

void FocusAndSelect(UI_TextEdit& field)
{
    field.UI_GainKeyboardFocus(3);
    field.SetSelection(0, -1);
}

// Return, Enter and Escape are claimed at any time, Tab and Backspace only while typing, and other
// keys only if `types` accepts them; a null `types` claims none. Releases and Control or Command
// combinations are left alone, while Shift makes no difference here.
bool FieldTakesKeyFirst(const nubraui::ui::KeyboardEvent& key, bool typing,
                        bool (*types)(const nubraui::ui::KeyboardEvent& key))
{
    namespace ui = nubraui::ui;
    if (key.GetAction() != ui::KeyboardEvent::kPress || (key.GetModifiers() & (ui::kModControl | ui::kModCommand)))
        return false;
    switch (key.GetKeyCode()) {
    case ui::kKeyReturn:
    case ui::kKeyPadEnter:
    case ui::kKeyEscape:
        return true;
    case ui::kKeyTab:
    case ui::kKeyBackspace:
        return typing;
    default:
        return types && types(key);
    }
}

void SetPopupIndex(UI_Popup& popup, int index)
{
    popup.SetValue(index);
}

int GetPopupIndex(const UI_Popup& popup)
{
    return static_cast<int>(popup.GetValue());
}

void SetValue(UI_PictureButton& button, int value)
{
    button.SetValue(value != 0 ? 1 : 0);
}

void SetSliderValue(nubraui::controls::UI_Slider& slider, double value)
{
    slider.SetSliderValue(value);
}

void SetNumberValue(UI_HotTextNumber& control, double value)
{
    control.SetNumber(value);
}

void SetNumberValue(UI_NumberEdit& field, double value)
{
    field.SetNumber(value);
}

double GetNumberValue(const UI_HotTextNumber& control)
{
    return control.GetNumber();
}

// With `asShown` nonzero the number is formatted with the field's own decimals and flags and read
// back, so the caller gets what the user sees: 2.346 in a plain field of two decimals gives 2.35.
double GetNumberValue(const UI_NumberEdit& field, int asShown)
{
    const double value = field.GetNumber();
    if (asShown == 0)
        return value;
    const std::u16string shown =
        revozodod::utility::NumberToString(value, 1, field.GetDecimalPlaces(), field.GetFlags(), 31);
    double rounded = value;
    revozodod::utility::StringToNumber(shown, rounded, revozodod::utility::kAllowBlanks);
    return rounded;
}

// Accepts spaces around the number and a comma or a dot as decimal sign: " 3,456 " with two
// decimals becomes 3.456, then round(345.6) / 100 = 3.46. Grouping is not understood: "1,234.5"
// turns into "1.234.5" and is refused.
bool GetTypedNumber(const UI_TextEdit& field, int decimals, double& value)
{
    // A number field's own unit after the number is no part of it.
    const auto* number = dynamic_cast<const UI_NumberEdit*>(&field);
    std::string s = CString(number ? number->GetNumberText() : field.GetText()).ToUtf8();
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    if (first == std::string::npos)
        return false;
    s = s.substr(first, last - first + 1);
    std::replace(s.begin(), s.end(), ',', '.');
    char* end = nullptr;
    const double parsed = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end test refuses trailing text. It
    // also reads "inf" and "nan", which isfinite refuses.
    if (end != s.c_str() + s.size() || !std::isfinite(parsed) || std::fabs(parsed) > 1e12)
        return false;
    const double scale = std::pow(10.0, decimals);
    // Rounding comes before the minimum test, so 0.996 typed at two decimals becomes 1 and passes
    // a minimum of 1.
    value = std::round(parsed * scale) / scale;
    // A number field's minimum holds for what is typed too.
    if (number && value < number->GetMinimum())
        value = number->GetMinimum();
    return true;
}

void SetStringValue(UI_StaticText& text, const CString& value, int localise)
{
    text.SetText(localise != 0 ? revozodod::utility::InternationalizeNum(value.Str()) : value.Str());
}

void SetStringValue(UI_TextEdit& field, const CString& value)
{
    field.SetText(value.Str());
}

void GetStringValue(const UI_TextEdit& field, CString& value)
{
    value = CString(field.GetText());
}

// The first item equal to the text is selected; without a match the selection stays as it was. A
// popup of nonzero type also receives the text itself, which GetStringValue reads back for those
// types.
void SetStringValue(UI_Popup& popup, const CString& value)
{
    const auto& items = popup.GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == value.Str()) {
            popup.SetValue(static_cast<double>(i));
            break;
        }
    }
    if (popup.GetPopupType() != 0)
        popup.SetValueString(value.Str());
}

void GetStringValue(const UI_Popup& popup, CString& value)
{
    if (popup.GetPopupType() != 0) {
        value = CString(popup.GetValueString());
        return;
    }
    const double index = popup.GetValue();
    const auto& items = popup.GetItems();
    // The range is tested on the double, since casting a negative one such as -1 to size_t is
    // undefined. An index outside the list gives an empty string.
    value = index >= 0 && index < static_cast<double>(items.size()) ? CString(items[static_cast<size_t>(index)])
                                                                    : CString();
}

void SetStringValue(nubraui::controls::UI_TextButton& button, const CString& value)
{
    button.SetText(value.Str());
}

// Takes 0xRRGGBB and ignores the top byte: 0xFF8000 gives red 1, green 128 / 255 (about 0.502) and
// blue 0.
void SetColorValue(UI_ColorSwatchButton& swatch, uint32_t color)
{
    const auto byte = [color](int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; };
    swatch.SetColor({byte(16), byte(8), byte(0), 1});
}

uint32_t GetColorValue(const UI_ColorSwatchButton& swatch)
{
    const auto& c = swatch.GetColor();
    // Clamping keeps an out-of-range component from spilling into its neighbour's bits, and
    // rounding instead of truncating brings 128 / 255 back to exactly 128.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

void SetValueUnknown(UI_Checkbox& box)
{
    box.SetValueUnknown();
}

void SetValueUnknown(UI_HotTextNumber& control)
{
    control.SetValueUnknown();
}

void SetValueUnknown(UI_PictureButton& button)
{
    // A picture button has no mixed look of its own: it shows up.
    button.SetValue(0);
}

void SetValueUnknown(UI_Popup& popup)
{
    popup.SetValue(-1);
    popup.SetValueUnknown();
}

void SetValueUnknown(UI_TextEdit& field)
{
    field.SetText(u"");
}

bool ParseWholeNumber(const CString& text, int low, int high, int& out)
{
    std::string s = text.ToUtf8();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    int value = 0;
    // from_chars takes no leading plus sign and reports numbers beyond int as errors, and the end
    // test refuses leftovers: " 42 " passes as 42, while "+5", "4.0" and "12a" fail. Both limits
    // are allowed values.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

void AddPopupItem(PopupItems& items, const CString& text)
{
    items.push_back({text.Str()});
}

void GetPopupItem(const PopupItems& items, size_t index, CString& text)
{
    text = CString(items.at(index).text);
}

// Case is ignored and the first match wins; -1 means none.
int FindPopupItem(const PopupItems& items, const CString& text)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (text.CompareNoCase(items[i].text.c_str()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Emptying the popup first makes entry i of the list item i of the popup. DisableItem relies on
// this, and so does using an index from FindPopupItem with SetPopupIndex.
void InitializePopup(UI_Popup& popup, const PopupItems& items)
{
    popup.RemoveAllItems();
    for (size_t i = 0; i < items.size(); ++i) {
        popup.AddItem(items[i].text);
        if (!items[i].enabled)
            popup.DisableItem(i);
    }
}

void ClearPopup(UI_Popup& popup)
{
    popup.RemoveAllItems();
}

namespace {

// A missing ID and a control of another type both give null, which the Init functions pass on to
// their callers.
template <class T> std::shared_ptr<T> ControlOfID(const ControlsByID& controls, const std::string& id)
{
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
}

// Types 1 to 3 each remember their own filter index; other types share one key.
const char16_t* ImportFormatKey(int formatType)
{
    switch (formatType) {
    case 1:
        return u"Import Image Format";
    case 2:
        return u"Import Sound Format";
    case 3:
        return u"Import Video Format";
    default:
        return u"Import Format";
    }
}

CString Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

} // namespace

std::shared_ptr<UI_PictureButton_Kesto> InitPictureButtonKesto(nubraui::ui::UI_NodeBuilder&,
                                                               const ControlsByID& controls, const std::string& id,
                                                               const std::string& iconName,
                                                               kestopro::IconSize iconSize)
{
    auto button = ControlOfID<UI_PictureButton_Kesto>(controls, id);
    if (button)
        button->SetPictureButtonImage(iconName, iconSize);
    return button;
}

std::shared_ptr<UI_StaticImage_Kesto> InitStaticImageKesto(nubraui::ui::UI_NodeBuilder&, const ControlsByID& controls,
                                                           const std::string& id, const std::string& iconName,
                                                           kestopro::IconSize iconSize)
{
    auto image = ControlOfID<UI_StaticImage_Kesto>(controls, id);
    if (image)
        image->SetStaticImage(iconName, iconSize);
    return image;
}

void addSpecificsToFileFilter(std::vector<FileDialogFilterInfo>& filters, const CStringZ& description,
                              const CString& extensions)
{
    filters.push_back({description.Str(), extensions.Str()});
}

ImportFileDialog LaunchDialog(const CStringZ& title, std::vector<FileDialogFilterInfo> filters,
                              const CString& allExtensions, bool, int formatType)
{
    if (!allExtensions.IsEmpty())
        addSpecificsToFileFilter(filters, Localised("$$$/IDS_IMPORT_FORMAT_ALL=All Formats"), allExtensions);
    addSpecificsToFileFilter(filters, Localised("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)"), u"*");
    const int count = static_cast<int>(filters.size());

    ImportFileDialog dialog;
    dialog.m_request.title = title.Str();
    dialog.m_request.filters = std::move(filters);
    // The second last filter is the default. Two filters of the caller's plus All Formats and All
    // Files make 4, so index 2, All Formats; without `allExtensions` there are 3, and index 1 is
    // the caller's last. With All Files alone the index is 0.
    dialog.m_request.filterIndex = count - 2 >= 0 ? count - 2 : 0;
    using kestoprocore::KSPreferences;
    const CString folder = KSPreferences::GetProfileString(u"Import", u"Import Dir", u"");
    std::error_code error;
    // The error_code overload does not throw, so a remembered folder that is gone is simply not
    // used.
    if (!folder.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(folder.Str()), error))
        dialog.m_request.initialFolder = folder.Str();
    const char16_t* formatKey = ImportFormatKey(formatType);
    const int stored = KSPreferences::GetProfileInt(u"Import", formatKey, count - 2);
    // The stored index may come from a longer filter list, so it counts only if it fits this one.
    if (stored >= 0 && stored < count)
        dialog.m_request.filterIndex = stored;

    dialog.m_result = nubraui::dialogs::OS_FileOpenDialog(dialog.m_request);
    // Cancel leaves both preferences as they were. With several files chosen, the folder of the
    // first is remembered.
    if (dialog.m_result.chosen && !dialog.m_result.paths.empty()) {
        const std::filesystem::path first(dialog.m_result.paths.front());
        KSPreferences::WriteProfileString(u"Import", u"Import Dir", first.parent_path().u16string().c_str());
        KSPreferences::WriteProfileInt(u"Import", formatKey, dialog.m_result.filterIndex);
    }
    return dialog;
}

bool BrowseForFolder(UI_View*, const char* titleKey, const CString& startFolder, unsigned options, CString& result,
                     const char* promptKey)
{
    nubraui::dialogs::OS_FolderChooserDialog dialog(options);
    dialog.SetTitle(Localised(titleKey).Str());
    if (promptKey && *promptKey)
        dialog.SetMessage(Localised(promptKey).Str());
    dialog.SetInitialFolder(startFolder.Str());
    if (dialog.RunModal() != 1)
        return false;
    std::u16string path = dialog.GetFolderPath();
    // The trailing slash lets callers append a file name directly: "/a/b" becomes "/a/b/", and
    // "/a/b/" stays as it is.
    if (path.empty() || path.back() != u'/')
        path += u'/';
    result = CString(path);
    return true;
}

bool BrowseForFolder(UI_View* parent, const char* titleKey, const CString& startFolder, CString& result)
{
    return BrowseForFolder(parent, titleKey, startFolder, 4, result, nullptr);
}

bool BrowseForFolder(UI_View* parent, const char* titleKey, const char* promptKey, const CString& startFolder,
                     CString& result)
{
    return BrowseForFolder(parent, titleKey, startFolder, 4, result, promptKey);
}

} // namespace utils
} // namespace tarvel
