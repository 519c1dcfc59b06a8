// The application's message boxes: cautions with standard buttons, boxes
// with custom button captions, with an extra check box or with up to three
// radio buttons, the fixed alerts built on them, and the forwarders of the
// master dialog handler. Every box is the toolkit's modal message box over
// the application's main window; the boxes answer 1 OK, 2 Cancel, 6 Yes,
// 7 No (3 Abort, 4 Retry, 5 Ignore), 0 when closed without a button.
//
// Caution, custom-button and check-box boxes are shown without a title,
// whatever title the caller gives; only radio-button boxes show theirs.
//
// Without a screen (no presenter and no test driver) a box never waits: its
// text becomes one Output line and it answers its default button; check-box
// and radio states are left as they were.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mivrel/String.h"
#include "nubraui/dialogs/MessageBox.h"

class CSketchDoc;
class CSketchView;
class OptionalDialogModel;

namespace tarvel::sketch_controller {

using PlatformWindow = void*;
// The platform window of the application's main window, null without one.
PlatformWindow GetPlatformWindow();
// The application tells where its main window comes from (empty: none).
void SetPlatformWindowSource(std::function<PlatformWindow()> source);
// The active stage view: the application's view in front
// (AppMessages/ApplicationViews.h).
CSketchView* GetActiveSketchView();

} // namespace tarvel::sketch_controller

namespace tarvel::alerts {

using nubraui::dialogs::UI_MessageBox;
using nubraui::dialogs::UI_MessageBoxP;
using Button = UI_MessageBox::Button;
using Icon = UI_MessageBox::Icon;
using sketch_controller::PlatformWindow;

extern const std::u16string kBlankString;

// The result code of a box's response (0 for anything but a button).
int ResultCode(unsigned response);

// What the style flags ask for.
struct BoxStyle {
    unsigned buttons;
    Button defaultButton;
    Icon icon;
};
BoxStyle StyleFromFlags(unsigned flags);

// A box with up to three radio buttons that behave as one group.
class MessageBoxWithRadioBtn : public UI_MessageBox {
public:
    using RadioP = std::shared_ptr<nubraui::controls::UI_RadioButton>;
    MessageBoxWithRadioBtn(std::u16string title, std::u16string text, unsigned buttons, Button defaultButton,
                           Icon icon, PlatformWindow parent);
    ~MessageBoxWithRadioBtn() override;
    void SetRadioButtons(RadioP first, RadioP second, RadioP third);
    void onRadioButton() { Choose(0); }
    void onRadioButton2() { Choose(1); }
    void onRadioButton3() { Choose(2); }
    // Shows the box; the first radio button that is on takes the focus.
    void UI_Show(bool show) override;

private:
    void Choose(int which);
    RadioP m_radios[3];
};

UI_MessageBoxP CreateMessageBox(const std::u16string& title, const std::u16string& text, PlatformWindow parent,
                                int buttons, Button defaultButton, Icon icon);
std::shared_ptr<MessageBoxWithRadioBtn> CreateMessageBoxWithRadioBtn(const std::u16string& title,
                                                                     const std::u16string& text, PlatformWindow parent,
                                                                     int buttons, Button defaultButton, Icon icon);
// An empty text, or a button the box lacks, leaves the box alone.
void CustomizeSpecificButton(UI_MessageBox& box, Button which, const std::u16string& text);
void CustomizeOkCancelButtons(UI_MessageBox& box, const std::u16string& okText, const std::u16string& cancelText);

// Runs a box modally (see the top of this file) and answers the result code.
int RunMessageBox(UI_MessageBox& box);

int ShowTarvelMessageBox(const std::u16string& title, const std::u16string& text, PlatformWindow parent, int buttons,
                         Button defaultButton, Icon icon);
int ShowTarvelMessageBoxWithCustomButtons(const std::u16string& title, const std::u16string& text,
                                          const std::u16string& okText, const std::u16string& cancelText,
                                          PlatformWindow parent, int buttons, Button defaultButton, Icon icon);
int ShowTarvelMessageBoxWithCheckbox(const std::u16string& title, const std::u16string& text,
                                     const std::u16string& okText, const std::u16string& cancelText,
                                     const std::u16string& optionalCheckText, const std::u16string& extraCheckText,
                                     bool& optionalState, bool& extraState, PlatformWindow parent, int buttons,
                                     Button defaultButton, Icon icon);
int ShowTarvelMessageBoxWithRadioButton(const std::u16string& title, const std::u16string& text,
                                        const std::u16string& okText, const std::u16string& cancelText,
                                        const std::u16string& radio1Text, const std::u16string& radio2Text,
                                        const std::u16string& radio3Text, bool& radio1, bool& radio2, bool& radio3,
                                        PlatformWindow parent, int buttons, Button defaultButton, Icon icon);

// Cautions: the buttons, default and icon from the style flags.
int ShowAlert(const std::u16string& text, unsigned flags);
int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags);
int ShowCaution(const CString& text, unsigned flags);
int ShowCaution(const char* key, unsigned flags);
int ShowCautionWithTitle(const CString& text, const CString& title, unsigned flags);
// OK and Cancel with OK the default; the flags give only the icon.
int ShowCautionWithCustomButtons(const CString& text, const char* titleKey, const char* okKey, const char* cancelKey,
                                 unsigned flags);
int ShowCautionWithCustomButtons(const char* textKey, const char* titleKey, const char* okKey, const char* cancelKey,
                                 unsigned flags);
// The box of a warning model; its two check-box states go back into the
// model. A null model answers 2.
int ShowWarning(OptionalDialogModel* model);

// Fixed alerts.
int DoAskRenameAlert(const CString& text);
int DoRevertDocumentAlert();
int DoMissingLibraryPathsAlert(const CString& text);
int DoResolvePresetConflictAlert(bool& dontReplace, bool& replace);
// Starts from the choice remembered under "Optimize Curves"/"OptimizeOrSample"
// and remembers the choice when the answer is OK.
int DoOptimizeOrSampleMotionAlert(bool& optimize, bool& sample);
int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& intoFolder, bool componentMode, int inDocument,
                                  int choiceCount);

// Forwarders.
// The check-box bits after the warning ran: 1 don't show again, 2 the extra box.
int DoTarvelWarningDialog(const CString& title, const CString& text, const CString& okText, const CString& cancelText,
                          unsigned style, bool flag, bool rememberCancel, bool noDontShowBox, const CString& extraText,
                          bool extraTicked);
int GetDontShowMeAgainState(const char* key);
int DoPostAlternatePlayerDisableWarning(int, signed char, int, signed char, const char* featureKey,
                                        const char* messageKey, signed char, int mode, CSketchDoc* doc);

} // namespace tarvel::alerts
