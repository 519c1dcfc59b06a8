// Helpers that move values between model objects and the controls of any
// panel or dialog, the same way everywhere: enable, show, check, set and
// read controls, show a control as mixed, popup item lists, the icons of
// layout controls, the import file dialog over the "Import" preferences and
// the folder chooser. The property inspector's controllers add their own
// variants on top (they also record the player-version base states).
//
// Every helper requires a non-null control.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Utility/CStringZ.h"
#include "mivrel/String.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/controls/Slider.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/Input.h"
#include "AppResources/Icons.h"

namespace nubraui::ui {
class UI_NodeBuilder;
}

namespace tarvel {

class UI_PictureButton_Kesto;
class UI_StaticImage_Kesto;

// The characters of a class-library text as a toolkit text.
std::u16string CString_to_UTF16String(const CString& text);

namespace utils {

using nubraui::controls::UI_Checkbox;
using nubraui::controls::UI_ColorSwatchButton;
using nubraui::controls::UI_HotTextNumber;
using nubraui::controls::UI_NumberEdit;
using nubraui::controls::UI_PictureButton;
using nubraui::controls::UI_Popup;
using nubraui::controls::UI_StaticText;
using nubraui::controls::UI_TextEdit;
using nubraui::controls::UI_View;

// ----- Enable, show and check (no player-version bookkeeping).
void EnableCtrl(UI_View& control, bool enable);
bool IsEnabled(const UI_View& control);
void ShowCtrl(UI_View& control, bool show);
void CheckCtrl(UI_Checkbox& box, bool on);
void CheckCtrl(nubraui::controls::UI_RadioButton& button, bool on);
void ToggleCheck(UI_Checkbox& box);
int GetDisclosureValue(const nubraui::controls::UI_DisclosureTriangleButton& button);
// Gives the field the keyboard focus and selects all its text.
void FocusAndSelect(UI_TextEdit& field);
// Whether a field with the keyboard focus takes `key` before the window's
// shortcuts: never a release or a key with Control or Command; Return, Enter
// and Escape always; Tab and Backspace while it is being typed in; any other
// key when `types` says the field types it.
bool FieldTakesKeyFirst(const nubraui::ui::KeyboardEvent& key, bool typing,
                        bool (*types)(const nubraui::ui::KeyboardEvent& key));

// ----- Set and read values.
void SetPopupIndex(UI_Popup& popup, int index);
int GetPopupIndex(const UI_Popup& popup);
// Down (1) for any value but 0.
void SetValue(UI_PictureButton& button, int value);
void SetSliderValue(nubraui::controls::UI_Slider& slider, double value);
void SetNumberValue(UI_HotTextNumber& control, double value);
void SetNumberValue(UI_NumberEdit& field, double value);
double GetNumberValue(const UI_HotTextNumber& control);
// The field's number; with `asShown` not 0, rounded exactly as the field
// shows it (its decimal places).
double GetNumberValue(const UI_NumberEdit& field, int asShown);
// A text field's typed number (blanks around it, a comma as the decimal
// separator) rounded to `decimals` places; false while it is no number (a
// lone "-" as it is typed, letters) or beyond 1e12 either way. A number
// field's own unit label may follow the number.
bool GetTypedNumber(const UI_TextEdit& field, int decimals, double& value);
// `localise` not 0: the number text first takes the user's decimal separator.
void SetStringValue(UI_StaticText& text, const CString& value, int localise = 0);
// Always sets the text (the controllers' variant skips an unchanged one).
void SetStringValue(UI_TextEdit& field, const CString& value);
void GetStringValue(const UI_TextEdit& field, CString& value);
// Selects the item with that text.
void SetStringValue(UI_Popup& popup, const CString& value);
// The selected item's text (empty when none is selected).
void GetStringValue(const UI_Popup& popup, CString& value);
void SetStringValue(nubraui::controls::UI_TextButton& button, const CString& value);
// The red, green and blue bytes of a packed colour (the top byte is ignored)
// as the swatch's colour, alpha 1.
void SetColorValue(UI_ColorSwatchButton& swatch, uint32_t color);
uint32_t GetColorValue(const UI_ColorSwatchButton& swatch);

// ----- Show as mixed.
void SetValueUnknown(UI_Checkbox& box);
void SetValueUnknown(UI_HotTextNumber& control);
void SetValueUnknown(UI_PictureButton& button);
void SetValueUnknown(UI_Popup& popup);
// A plain text field only empties (it is not marked mixed).
void SetValueUnknown(UI_TextEdit& field);

// A whole number in [low, high] (blanks around it allowed) into `out`, or
// false with `out` untouched.
bool ParseWholeNumber(const CString& text, int low, int high, int& out);

// ----- Popup item lists.
struct PopupItemDescriptor {
    std::u16string text;
    bool enabled = true;
};
using PopupItems = std::vector<PopupItemDescriptor>;
void AddPopupItem(PopupItems& items, const CString& text);
void GetPopupItem(const PopupItems& items, size_t index, CString& text);
// The first item whose text equals `text` ignoring case, or -1.
int FindPopupItem(const PopupItems& items, const CString& text);
void InitializePopup(UI_Popup& popup, const PopupItems& items);
void ClearPopup(UI_Popup& popup);

// ----- Icons of layout controls: the control of an id when it has that
// type (its icon name and size set), else null and nothing changes.
using ControlsByID = std::map<std::string, nubraui::controls::UI_ViewP>;
std::shared_ptr<UI_PictureButton_Kesto> InitPictureButtonKesto(nubraui::ui::UI_NodeBuilder& builder,
                                                               const ControlsByID& controls, const std::string& id,
                                                               const std::string& iconName,
                                                               kestopro::IconSize iconSize);
std::shared_ptr<UI_StaticImage_Kesto> InitStaticImageKesto(nubraui::ui::UI_NodeBuilder& builder,
                                                           const ControlsByID& controls, const std::string& id,
                                                           const std::string& iconName, kestopro::IconSize iconSize);

// ----- File and folder choosers.
using FileDialogFilterInfo = nubraui::dialogs::FileFilter;
// Appends a filter: a localised description and extensions without dots,
// separated by ";" ("jpg;jpeg").
void addSpecificsToFileFilter(std::vector<FileDialogFilterInfo>& filters, const CStringZ& description,
                              const CString& extensions);

// The import file dialog after it ran; the caller reads the chosen files
// and filter from it.
class ImportFileDialog {
public:
    const nubraui::dialogs::FileDialogRequest& GetRequest() const { return m_request; }
    // 1 when the user chose files, 0 when cancelled.
    int GetResult() const { return m_result.chosen ? 1 : 0; }
    const std::vector<std::u16string>& GetChosenFiles() const { return m_result.paths; }
    int GetSelectedFilterIndex() const { return m_result.filterIndex; }

private:
    friend ImportFileDialog LaunchDialog(const CStringZ&, std::vector<FileDialogFilterInfo>, const CString&, bool, int);
    nubraui::dialogs::FileDialogRequest m_request;
    nubraui::dialogs::FileDialogResult m_result;
};
// Format types: 1 images, 2 sounds, 3 videos, others anything. The start
// folder and the filter come from the "Import" preferences of the format
// type, which a chosen file updates. `reserved` has no effect.
ImportFileDialog LaunchDialog(const CStringZ& title, std::vector<FileDialogFilterInfo> filters,
                              const CString& allExtensions, bool reserved, int formatType);

// The folder chooser: true with `result` = the chosen folder's full path
// and "/", else false and `result` untouched. Keys are localised; an
// empty prompt key shows no prompt. `parent` is the window it shows over
// (the toolkit's active window when null).
bool BrowseForFolder(UI_View* parent, const char* titleKey, const CString& startFolder, unsigned options,
                     CString& result, const char* promptKey);
bool BrowseForFolder(UI_View* parent, const char* titleKey, const CString& startFolder, CString& result);
bool BrowseForFolder(UI_View* parent, const char* titleKey, const char* promptKey, const CString& startFolder,
                     CString& result);

} // namespace utils
} // namespace tarvel
