/*
 * Builds the program's modal message boxes, runs them and turns the pressed button into a small
 * number, 1 for OK and 2 for Cancel. The caution and fixed-alert functions load their texts by key
 * and turn flag bits into buttons and an icon, then hand over to the functions that create a box.
 * Those all end in RunMessageBox. Check box and radio states travel through bool references, which
 * are written back only if a box could run. The parent window comes from an installed source
 * function; until there is one, boxes get a null parent.
 */
#include "Alerts/Alerts.h"

#include <optional>

#include "AppMessages/ApplicationViews.h"
#include "Cursor/KsCursor.h"
#include "Alerts/OptionalDialog.h"
#include "Utility/PlayerDisableWarning.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"

namespace tarvel::sketch_controller {

namespace {
// The static inside the function is built on first use, so a source may be set even while other
// globals are still being initialised. The reference lets the setter and the getter work on the
// same object.
std::function<PlatformWindow()>& WindowSource()
{
    static std::function<PlatformWindow()> source;
    return source;
}
} // namespace

PlatformWindow GetPlatformWindow()
{
    // The source is asked anew on each call, so the window may change between two boxes. The test
    // comes first because calling an empty std::function throws.
    return WindowSource() ? WindowSource()() : nullptr;
}

void SetPlatformWindowSource(std::function<PlatformWindow()> source)
{
    // Replaces the earlier source. Passing an empty function removes it, and GetPlatformWindow
    // gives null again.
    WindowSource() = std::move(source);
}

CSketchView* GetActiveSketchView()
{
    return applicationviews::ViewInFront();
}

} // namespace tarvel::sketch_controller

namespace tarvel::alerts {

using nubraui::controls::UI_Checkbox;
using nubraui::controls::UI_RadioButton;

// Stands for "none given" where a function takes its text by reference: no title, or no label of
// its own for a button.
const std::u16string kBlankString;

namespace {

// A null key gives an empty text, which the functions below take as "not given": a null button key
// keeps the standard label, and a null third radio key leaves that radio out.
std::u16string Load(const char* key)
{
    if (!key)
        return {};
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

constexpr unsigned kOkCancel = UI_MessageBox::kButtonOK | UI_MessageBox::kButtonCancel;

} // namespace

// Callers depend on these numbers: the motion alert stores its choice on 1, and ShowWarning
// returns 2 itself when it has no model. A response that is none of the listed buttons gives 0.
int ResultCode(unsigned response)
{
    switch (response) {
    case UI_MessageBox::kButtonOK: return 1;
    case UI_MessageBox::kButtonCancel: return 2;
    case UI_MessageBox::kButtonAbort: return 3;
    case UI_MessageBox::kButtonRetry: return 4;
    case UI_MessageBox::kButtonIgnore: return 5;
    case UI_MessageBox::kButtonYes: return 6;
    case UI_MessageBox::kButtonNo: return 7;
    default: return 0;
    }
}

// Example: 0x24 has bit 4 set, so the buttons are Yes and No with Yes as default, and its 0x20
// picks the question icon. 0x30 has none of the button bits and matches neither icon case, so it
// gives a lone OK with the caution icon.
BoxStyle StyleFromFlags(unsigned flags)
{
    BoxStyle style{};
    // The order of these tests matters. 3 contains bit 1 and would end as OK and Cancel if that
    // were tested first; 5 contains bits 4 and 1 and becomes Yes and No because 4 is tested before
    // 1.
    if ((flags & 3) == 3)
        style.buttons = UI_MessageBox::kButtonYes | UI_MessageBox::kButtonNo | UI_MessageBox::kButtonCancel;
    else if ((flags & 4) != 0)
        style.buttons = UI_MessageBox::kButtonYes | UI_MessageBox::kButtonNo;
    else if ((flags & 1) != 0)
        style.buttons = kOkCancel;
    else
        style.buttons = UI_MessageBox::kButtonOK;
    // The default follows from the buttons chosen above: Yes where there is one, otherwise OK, and
    // in no case Cancel.
    style.defaultButton = (style.buttons & UI_MessageBox::kButtonYes) ? UI_MessageBox::kButtonYes
                                                                       : UI_MessageBox::kButtonOK;
    switch (flags & 0x30) {
    case 0x20: style.icon = UI_MessageBox::kIconQuestion; break;
    case 0x10: style.icon = UI_MessageBox::kIconStop; break;
    default: style.icon = UI_MessageBox::kIconCaution; break;
    }
    // A note (the About box) warns of nothing: it shows no alert icon.
    if ((flags & 0xF0) == alertstyle::kIconNote)
        style.icon = UI_MessageBox::kIconNone;
    // Both of these checks look at the four bits of 0xF0, while the switch sees just two of them.
    // They have to come after it, so that their icon replaces the one it picked.
    if ((flags & 0xF0) == alertstyle::kIconInformation)
        style.icon = UI_MessageBox::kIconInformation;
    return style;
}

// ----- The radio-button box.

MessageBoxWithRadioBtn::MessageBoxWithRadioBtn(std::u16string title, std::u16string text, unsigned buttons,
                                               Button defaultButton, Icon icon, PlatformWindow parent)
    : UI_MessageBox(std::move(title), std::move(text), buttons, defaultButton, icon, parent)
{
}

// The radios are shared and may outlive the box, while their change handlers keep a plain pointer
// to it. Each handler is therefore taken off before the box lets go of its radio.
MessageBoxWithRadioBtn::~MessageBoxWithRadioBtn()
{
    for (RadioP& radio : m_radios) {
        if (radio)
            radio->NotifyWhenChanged(nullptr);
        radio.reset();
    }
}

// A slot may be null when its radio was left out. The position counts: slot 0 is the first choice
// even if another is missing, and the methods here skip null slots.
void MessageBoxWithRadioBtn::SetRadioButtons(RadioP first, RadioP second, RadioP third)
{
    m_radios[0] = std::move(first);
    m_radios[1] = std::move(second);
    m_radios[2] = std::move(third);
}

// Ticks one radio and unticks the others, which is what makes them exclude each other. A number
// outside 0 to 2 unticks them all.
void MessageBoxWithRadioBtn::Choose(int which)
{
    for (int i = 0; i < 3; ++i) {
        if (m_radios[i])
            m_radios[i]->SetValue(i == which ? 1 : 0);
    }
}

void MessageBoxWithRadioBtn::UI_Show(bool show)
{
    // The base class shows the box first and the focus is set afterwards, so the choice made here
    // comes last. Hiding the box leaves the focus alone.
    UI_MessageBox::UI_Show(show);
    if (!show)
        return;
    // The focus goes to the ticked radio. The third is taken without a look at its value, as the
    // fallback when neither of the first two is ticked; with no third radio, the focus stays where
    // the base class put it.
    if (m_radios[0] && m_radios[0]->GetValue() != 0)
        m_radios[0]->UI_GainKeyboardFocus(2);
    else if (m_radios[1] && m_radios[1]->GetValue() != 0)
        m_radios[1]->UI_GainKeyboardFocus(2);
    else if (m_radios[2])
        m_radios[2]->UI_GainKeyboardFocus(2);
}

// ----- Low level.

UI_MessageBoxP CreateMessageBox(const std::u16string&, const std::u16string& text, PlatformWindow parent,
                                int buttons, Button defaultButton, Icon icon)
{
    // The caller's title isn't passed on: a plain box is made with a blank one, while the
    // radio-button box below keeps the title it is given.
    return std::make_shared<UI_MessageBox>(kBlankString, text, static_cast<unsigned>(buttons), defaultButton, icon,
                                           parent);
}

std::shared_ptr<MessageBoxWithRadioBtn> CreateMessageBoxWithRadioBtn(const std::u16string& title,
                                                                     const std::u16string& text, PlatformWindow parent,
                                                                     int buttons, Button defaultButton, Icon icon)
{
    return std::make_shared<MessageBoxWithRadioBtn>(title, text, static_cast<unsigned>(buttons), defaultButton, icon,
                                                    parent);
}

// An empty text keeps the standard label. A box that lacks the button is left as it is, so a
// Cancel text may be passed for a box that has only OK.
void CustomizeSpecificButton(UI_MessageBox& box, Button which, const std::u16string& text)
{
    if (text.empty())
        return;
    if (nubraui::controls::UI_TextButton* button = box.GetSpecificButton(which))
        button->SetText(text);
}

void CustomizeOkCancelButtons(UI_MessageBox& box, const std::u16string& okText, const std::u16string& cancelText)
{
    CustomizeSpecificButton(box, UI_MessageBox::kButtonOK, okText);
    CustomizeSpecificButton(box, UI_MessageBox::kButtonCancel, cancelText);
}

int RunMessageBox(UI_MessageBox& box)
{
    // When no box can be shown, its text goes to the trace output, so the message isn't lost.
    // RunModal is called all the same and supplies the result.
    if (!UI_MessageBox::CanRunModal())
        kestoprocore::trace::TraceHost::Get().AppendLine(box.GetText(), true);
    // The box is used with the normal cursor in the middle of an edit.
    std::optional<ks::BusyCursorSuppressor> suppressor;
    // The suppressor is a local, so it lasts until the box has closed and the result is worked
    // out. With no edit open in front it stays empty and the cursor isn't touched.
    if (applicationviews::EditOpenInFront())
        suppressor.emplace();
    return ResultCode(box.RunModal());
}

int ShowTarvelMessageBox(const std::u16string& title, const std::u16string& text, PlatformWindow parent, int buttons,
                         Button defaultButton, Icon icon)
{
    UI_MessageBoxP box = CreateMessageBox(title, text, parent, buttons, defaultButton, icon);
    return RunMessageBox(*box);
}

int ShowTarvelMessageBoxWithCustomButtons(const std::u16string& title, const std::u16string& text,
                                          const std::u16string& okText, const std::u16string& cancelText,
                                          PlatformWindow parent, int buttons, Button defaultButton, Icon icon)
{
    UI_MessageBoxP box = CreateMessageBox(title, text, parent, buttons, defaultButton, icon);
    // Has to happen before the box runs, since RunMessageBox returns only after the user has
    // answered.
    CustomizeOkCancelButtons(*box, okText, cancelText);
    return RunMessageBox(*box);
}

int ShowTarvelMessageBoxWithCheckbox(const std::u16string& title, const std::u16string& text,
                                     const std::u16string& okText, const std::u16string& cancelText,
                                     const std::u16string& optionalCheckText, const std::u16string& extraCheckText,
                                     bool& optionalState, bool& extraState, PlatformWindow parent, int buttons,
                                     Button defaultButton, Icon icon)
{
    UI_MessageBoxP box = CreateMessageBox(title, text, parent, buttons, defaultButton, icon);
    if (!okText.empty() || !cancelText.empty())
        CustomizeOkCancelButtons(*box, okText, cancelText);
    // Stays null when there is no text for it; the caller's extraState is then neither read nor
    // written.
    std::shared_ptr<UI_Checkbox> extra;
    if (!extraCheckText.empty()) {
        extra = std::make_shared<UI_Checkbox>(extraCheckText);
        extra->SetNodeID("CheckBox");
        box->RegisterForKeyboardFocus(extra, -1, false);
        box->AddToContent(extra);
        extra->SetValue(extraState ? 1 : 0);
        extra->SetVisible(true);
        box->GetIconLayoutDecorator().AddSpacerOnTheBottom(15.0f);
        box->GetIconLayoutDecorator().AddBelow(extra, {0, 15});
    }
    box->InitOptionalCheckbox(optionalCheckText, optionalState);
    // Asked before the run. If no box can be shown, the user has ticked nothing, and both states
    // keep the caller's values.
    const bool shown = UI_MessageBox::CanRunModal();
    const int result = RunMessageBox(*box);
    // The states are copied back whichever button was pressed, Cancel included, so a caller who
    // wants them on OK only must look at the result too.
    if (shown) {
        if (UI_Checkbox* optional = box->GetOptionalCheckbox())
            optionalState = optional->GetValue() != 0;
        if (extra)
            extraState = extra->GetValue() != 0;
    }
    return result;
}

int ShowTarvelMessageBoxWithRadioButton(const std::u16string& title, const std::u16string& text,
                                        const std::u16string& okText, const std::u16string& cancelText,
                                        const std::u16string& radio1Text, const std::u16string& radio2Text,
                                        const std::u16string& radio3Text, bool& radio1, bool& radio2, bool& radio3,
                                        PlatformWindow parent, int buttons, Button defaultButton, Icon icon)
{
    std::shared_ptr<MessageBoxWithRadioBtn> box =
        CreateMessageBoxWithRadioBtn(title, text, parent, buttons, defaultButton, icon);
    if (!okText.empty() || !cancelText.empty())
        CustomizeOkCancelButtons(*box, okText, cancelText);
    // The index ties text, flag and slot together. A choice with an empty text is skipped without
    // moving the others up: with texts 1 and 3 given, the radios go to slots 0 and 2.
    const std::u16string* texts[3] = {&radio1Text, &radio2Text, &radio3Text};
    bool* flags[3] = {&radio1, &radio2, &radio3};
    MessageBoxWithRadioBtn::RadioP radios[3];
    // The handlers get a plain pointer on purpose. The box owns the radios and each radio owns its
    // handler, so a shared pointer in the handler would close a circle and the box would never be
    // freed.
    MessageBoxWithRadioBtn* raw = box.get();
    for (int i = 0; i < 3; ++i) {
        if (texts[i]->empty())
            continue;
        auto radio = std::make_shared<UI_RadioButton>(*texts[i]);
        radio->SetNodeID("radio_button");
        box->RegisterForKeyboardFocus(radio, -1, false);
        box->AddToContent(radio);
        radio->SetValue(*flags[i] ? 1 : 0);
        radio->SetVisible(true);
        // A gap of 10 sets the first radio off from the message, and 5 separates the later ones.
        box->GetIconLayoutDecorator().AddSpacerOnTheBottom(i == 0 ? 10.0f : 5.0f);
        box->GetIconLayoutDecorator().AddBelow(radio, {0, 15});
        // Attached after the starting value is set, so setting that value can't call into the box
        // while its slots are still empty.
        radio->NotifyWhenChanged([raw, i](nubraui::controls::UI_ControlChangedMessage*) {
            if (i == 0)
                raw->onRadioButton();
            else if (i == 1)
                raw->onRadioButton2();
            else
                raw->onRadioButton3();
        });
        radios[i] = radio;
    }
    // Must come before the run: the box looks at its slots when it is shown, to place the focus.
    box->SetRadioButtons(radios[0], radios[1], radios[2]);
    const bool shown = UI_MessageBox::CanRunModal();
    const int result = RunMessageBox(*box);
    if (shown) {
        // A flag whose radio was left out keeps the value it came in with.
        for (int i = 0; i < 3; ++i) {
            if (radios[i])
                *flags[i] = radios[i]->GetValue() != 0;
        }
    }
    return result;
}

// ----- Cautions.

int ShowAlert(const std::u16string& text, unsigned flags)
{
    return ShowAlert(text, kBlankString, flags);
}

int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags)
{
    const BoxStyle style = StyleFromFlags(flags);
    return ShowTarvelMessageBox(title, text, sketch_controller::GetPlatformWindow(), static_cast<int>(style.buttons),
                                style.defaultButton, style.icon);
}

int ShowCaution(const CString& text, unsigned flags)
{
    return ShowAlert(text.Str(), flags);
}

int ShowCaution(const char* key, unsigned flags)
{
    return ShowAlert(Load(key), flags);
}

int ShowCautionWithTitle(const CString& text, const CString& title, unsigned flags)
{
    return ShowAlert(text.Str(), title.Str(), flags);
}

int ShowCautionWithCustomButtons(const CString& text, const char* titleKey, const char* okKey, const char* cancelKey,
                                 unsigned flags)
{
    // The buttons are fixed to OK and Cancel with OK as default, and of the flags just the icon is
    // used: 0x24 gives the question icon here but no Yes and No.
    return ShowTarvelMessageBoxWithCustomButtons(Load(titleKey), text.Str(), Load(okKey), Load(cancelKey),
                                                 sketch_controller::GetPlatformWindow(), static_cast<int>(kOkCancel),
                                                 UI_MessageBox::kButtonOK, StyleFromFlags(flags).icon);
}

int ShowCautionWithCustomButtons(const char* textKey, const char* titleKey, const char* okKey, const char* cancelKey,
                                 unsigned flags)
{
    // The loaded text goes on as a CString, which picks the overload above for ready text; passing
    // the key itself would call this same function again.
    return ShowCautionWithCustomButtons(CString(Load(textKey)), titleKey, okKey, cancelKey, flags);
}

int ShowWarning(OptionalDialogModel* model)
{
    // Without a model nothing is shown and the answer is the code for Cancel, so a caller that
    // goes ahead on 1 does nothing.
    if (!model)
        return 2;
    // okOnly wins over showCancel: with both set there is no Cancel button.
    const unsigned buttons =
        model->showCancel && !model->okOnly ? kOkCancel : static_cast<unsigned>(UI_MessageBox::kButtonOK);
    // The box works on copies, which are written to the model afterwards. If no box could be shown
    // the copies are unchanged, and so is the model.
    bool dontShowAgain = model->dontShowAgain;
    bool extraTicked = model->extraTicked;
    const int result = ShowTarvelMessageBoxWithCheckbox(
        model->title.Str(), model->text.Str(), model->okText.Str(), model->cancelText.Str(),
        model->noDontShowAgainBox ? kBlankString : model->dontShowAgainText.Str(), model->extraCheckText.Str(),
        dontShowAgain, extraTicked, sketch_controller::GetPlatformWindow(), static_cast<int>(buttons),
        model->cancelDefault ? UI_MessageBox::kButtonCancel : UI_MessageBox::kButtonOK, UI_MessageBox::kIconCaution);
    model->dontShowAgain = dontShowAgain;
    model->extraTicked = extraTicked;
    return result;
}

// ----- Fixed alerts.

int DoAskRenameAlert(const CString& text)
{
    // The null title key means no title. 0x30 matters for its icon alone, the caution sign. The
    // result is 1 for Rename and 2 for Cancel.
    return ShowCautionWithCustomButtons(text, nullptr, "$$$/IDS_RENAME=Rename", "$$$/IDS_CANCEL=Cancel", 0x30);
}

int DoRevertDocumentAlert()
{
    return ShowCautionWithCustomButtons(
        "$$$/IDS_REVERT_ALERT_MESSAGE=Revert to the last saved version of this document? Reverting is not undoable.",
        nullptr, "$$$/IDS_REVERT=Revert", "$$$/IDS_CANCEL=Cancel", 0x30);
}

int DoMissingLibraryPathsAlert(const CString& text)
{
    return ShowCautionWithCustomButtons(text, nullptr, "$$$/IDS_WARNING_MISSING_OK=Update library path",
                                        "$$$/IDS_CANCEL=Cancel", 0x30);
}

namespace {

// The blank button texts keep the standard OK and Cancel labels, and a null radio3Key makes a box
// with two choices.
int RadioAlert(const char* titleKey, const char* textKey, const char* radio1Key, const char* radio2Key,
               const char* radio3Key, bool& radio1, bool& radio2, bool& radio3)
{
    return ShowTarvelMessageBoxWithRadioButton(Load(titleKey), Load(textKey), kBlankString, kBlankString,
                                               Load(radio1Key), Load(radio2Key), Load(radio3Key), radio1, radio2,
                                               radio3, sketch_controller::GetPlatformWindow(),
                                               static_cast<int>(kOkCancel), UI_MessageBox::kButtonOK,
                                               UI_MessageBox::kIconCaution);
}

constexpr const char16_t* kOptimizeSection = u"Optimize Curves";
constexpr const char16_t* kOptimizeKey = u"OptimizeOrSample";

} // namespace

// Both references go in and out: their values on entry decide which radio starts ticked, so the
// caller should set one of them first.
int DoResolvePresetConflictAlert(bool& dontReplace, bool& replace)
{
    // Fills the third reference. With no third radio it is neither shown nor changed.
    bool unused = false;
    return RadioAlert("$$$/ResolvePresetConflict/Title=Resolve Preset Conflict",
                      "$$$/ResolvePresetConflict/Message=One or more items with the same name already exist in the "
                      "folder:",
                      "$$$/ResolvePresetConflict/RadioButton=Don't replace existing items",
                      "$$$/ResolvePresetConflict/RadioButton2=Replace existing items", nullptr, dontReplace, replace,
                      unused);
}

int DoOptimizeOrSampleMotionAlert(bool& optimize, bool& sample)
{
    // Whatever the caller passed in is overwritten by the stored choice, which is to optimize if
    // nothing is stored. The second flag is its opposite, so exactly one radio starts ticked.
    optimize = kestoprocore::KSPreferences::GetProfileBool(kOptimizeSection, kOptimizeKey, true);
    sample = !optimize;
    bool unused = false;
    const int result = RadioAlert(
        "$$$/OptimizeOrSampleMotion/Title=Optimize or Sample Motion Tween Path",
        "$$$/OptimizeOrSampleMotion/Message=The curve must be simplified to fit the number of frames available in the "
        "current motion tween. Please choose one of the following methods:",
        "$$$/OptimizeOrSampleMotion/RadioButton=Optimize the path",
        "$$$/OptimizeOrSampleMotion/RadioButton2=Sample across frames", nullptr, optimize, sample, unused);
    // The choice is remembered on OK only. After Cancel the two references may already hold a new
    // choice, so the caller has to check the result before using them.
    if (result == 1)
        kestoprocore::KSPreferences::WriteProfileBool(kOptimizeSection, kOptimizeKey, optimize);
    return result;
}

int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& intoFolder, bool componentMode, int inDocument,
                                  int choiceCount)
{
    // This mode has two choices whatever choiceCount says, so intoFolder comes back as it went in.
    // inDocument changes nothing but the message.
    if (componentMode) {
        return RadioAlert(
            "$$$/ResolveLibraryConflict/ComponentMode/Title=Resolve Component Conflict",
            inDocument != 0
                ? "$$$/ResolveLibraryConflict/ComponentModeUsage/Message=A component with this name already exists in "
                  "the document:"
                : "$$$/ResolveLibraryConflict/ComponentMode/Message=A component with this name already exists in "
                  "Library:",
            "$$$/ResolveLibraryConflict/ComponentMode/RadioButton=Use existing component",
            "$$$/ResolveLibraryConflict/ComponentMode/RadioButton2=Replace existing component", nullptr, keep,
            replace, intoFolder);
    }
    // The folder choice appears for a choiceCount of exactly 3. With another count its key is
    // null, no radio is made, and intoFolder keeps the caller's value.
    return RadioAlert("$$$/ResolveLibraryConflict/Title=Resolve Library Conflict",
                      "$$$/ResolveLibraryConflict/Message=One or more library items already exist in the document:",
                      "$$$/ResolveLibraryConflict/RadioButton=Don't replace existing items",
                      "$$$/ResolveLibraryConflict/RadioButton2=Replace existing items",
                      choiceCount == 3 ? "$$$/ResolveLibraryConflict/RadioButton3=Put duplicate items into a folder"
                                       : nullptr,
                      keep, replace, intoFolder);
}

// ----- Forwarders.

int DoTarvelWarningDialog(const CString& title, const CString& text, const CString& okText, const CString& cancelText,
                          unsigned style, bool flag, bool rememberCancel, bool noDontShowBox, const CString& extraText,
                          bool extraTicked)
{
    TarvelWarningDialog dialog(title.GetString(), text.GetString(), okText.GetString(), cancelText.GetString(), style,
                               flag, rememberCancel, noDontShowBox, extraText.GetString(), extraTicked);
    dialog.DoModal();
    const OptionalDialogModel& model = *dialog.GetModel();
    // Packs both ticks into one number: bit 1 for not showing the warning again, bit 2 for the
    // extra box, so 3 means both. Which button was pressed isn't part of the result.
    return (model.dontShowAgain ? 1 : 0) | (model.extraTicked ? 2 : 0);
}

int GetDontShowMeAgainState(const char* key)
{
    return TarvelWarningDialog::GetDontShowMeAgainState(key) ? 1 : 0;
}

int DoPostAlternatePlayerDisableWarning(int a, signed char b, int c, signed char d, const char* featureKey,
                                        const char* messageKey, signed char e, int mode, CSketchDoc* doc)
{
    // The signed char arguments act as flags: a value other than 0, a negative one included,
    // counts as true. The bool that comes back is given out as 1 or 0.
    return PostAlternatePlayerDisableWarning(a, b != 0, c, d != 0, featureKey, messageKey, e != 0, mode, doc) ? 1 : 0;
}

} // namespace tarvel::alerts
