/*
 * Builds a warning's model from the preferences when the dialog is constructed, then lets DoModal
 * settle the answer from that model. The stored tick and answer are read once, in Init, so a
 * preference changed afterwards does not reach a dialog that already exists. Warning dialogs run
 * the same Init first and then lay their own texts and extra box over the result. DoModal writes
 * to the preferences only after a box was shown.
 */
#include "Alerts/OptionalDialog.h"
#include "Utility/MasterHandlers.h"

#include "Alerts/Alerts.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

using kestoprocore::KSPreferences;

namespace {

CString Load(const char* key)
{
    CStringZ text;
    if (key)
        text.LoadString(key);
    return text;
}

// Each message can have two entries: the tick under the key itself and the answer under this
// second name. For the key "Delete" the answer is at "Delete_Value".
CString ValueKey(const CString& key)
{
    return key + u"_Value";
}

// A missing entry reads as not ticked. Case does not matter, so "true" counts, but any other text
// such as "1" does not.
bool StoredTrue(const CString& key)
{
    const CString stored = KSPreferences::GetProfileString(kWarningDialogSection, key.GetString(), u"FALSE");
    return stored.CompareNoCase(u"TRUE") == 0;
}

} // namespace

TarvelOptionalDialog::TarvelOptionalDialog(const char* textKey1, const char* textKey2, unsigned style,
                                           bool rememberCancel, bool remembered)
{
    Init(Load(textKey1), Load(textKey2), style, rememberCancel, remembered);
}

TarvelOptionalDialog::~TarvelOptionalDialog()
{
    delete m_model;
}

// Replaces the whole model, so a pointer taken earlier from GetModel is dangling after this call.
void TarvelOptionalDialog::Init(const CString& key, const CString& text, unsigned style, bool rememberCancel,
                                bool remembered)
{
    delete m_model;
    m_model = new OptionalDialogModel;
    m_model->key = key;
    m_model->text = text;
    m_model->rememberCancel = rememberCancel;
    m_model->remembered = remembered;
    m_model->title = Load("$$$/private/IDS_KESTO_NAME_FULL=Corvane Kesto Professional");
    m_model->dontShowAgainText = Load("$$$/IDS_DONT_SHOW_AGAIN=Don't show again.");
    m_model->showCancel = style == 919 || style == 1048;
    // Without remembering, the preferences are not consulted, so an old tick under the same key
    // cannot silence this message.
    if (remembered) {
        m_model->dontShowAgain = StoredTrue(key);
        // A tick with no stored answer beside it counts as OK, because the default here is true.
        m_model->storedAnswer = KSPreferences::GetProfileBool(kWarningDialogSection, ValueKey(key).GetString(), true);
    } else {
        m_model->storedAnswer = true;
        m_model->dontShowAgain = false;
    }
}

int TarvelOptionalDialog::DoModal()
{
    OptionalDialogModel& model = *m_model;
    // Tested before the quiet mode, so a silenced warning leaves no line in the output.
    if (model.dontShowAgain)
        return model.storedAnswer ? 1 : 2;
    // Scripts that run without anyone to ask (the script host's quiet mode)
    // get the stored answer.
    if (kestoprocore::alerts::AlertsGoToOutput()) {
        kestoprocore::trace::TraceHost::Get().AppendLine(model.text.Str(), true);
        return model.storedAnswer ? 1 : 2;
    }
    const int answer = tarvel::alerts::ShowWarning(m_model);
    // The box has put the user's tick into the model by now. A ticked Cancel (answer 2) with
    // rememberCancel false stores nothing, so the warning comes up again next time instead of
    // being silently answered.
    if (!model.remembered || (answer != 1 && !model.rememberCancel) || !model.dontShowAgain)
        return answer;
    KSPreferences::WriteProfileString(kWarningDialogSection, model.key.GetString(), u"TRUE");
    if (model.rememberCancel && answer == 2)
        KSPreferences::WriteProfileBool(kWarningDialogSection, ValueKey(model.key).GetString(), false);
    return answer;
}

TarvelWarningDialog::TarvelWarningDialog(const char16_t* title, const char16_t* text, const char16_t* okText,
                                         const char16_t* cancelText, unsigned style, bool, bool rememberCancel,
                                         bool noDontShowBox, const char16_t* extraText, bool extraTicked)
{
    InitWarning(CString(title ? title : u""), CString(text ? text : u""), CString(okText ? okText : u""),
                CString(cancelText ? cancelText : u""), style, rememberCancel, noDontShowBox,
                CString(extraText ? extraText : u""), extraTicked);
}

TarvelWarningDialog::TarvelWarningDialog(const char* titleKey, const char* textKey, const char* okKey,
                                         const char* cancelKey, unsigned style, bool, bool rememberCancel,
                                         bool noDontShowBox, const char* extraKey, bool extraTicked)
{
    InitWarning(Load(titleKey), Load(textKey), Load(okKey), Load(cancelKey), style, rememberCancel, noDontShowBox,
                Load(extraKey), extraTicked);
}

TarvelWarningDialog::TarvelWarningDialog(const char* titleKey, const char* textKey)
    : TarvelWarningDialog(titleKey, textKey, nullptr, nullptr, 1048, false, false, false, nullptr, false)
{
}

void TarvelWarningDialog::InitWarning(const CString& title, const CString& text, const CString& okText,
                                      const CString& cancelText, unsigned style, bool rememberCancel,
                                      bool noDontShowBox, const CString& extraText, bool extraTicked)
{
    // Has to come first, since it creates the model and gives it the general title replaced below.
    // The title is passed as the preference key, and a warning without the box is neither looked
    // up nor stored.
    Init(title, text, style, rememberCancel, !noDontShowBox);
    m_model->title = title;
    m_model->okText = okText;
    m_model->cancelText = cancelText;
    m_model->noDontShowAgainBox = noDontShowBox;
    m_model->okOnly = false;
    m_model->extraCheckText = extraText;
    m_model->extraTicked = extraTicked;
}

bool TarvelWarningDialog::GetDontShowMeAgainState(const char* titleKey)
{
    return StoredTrue(Load(titleKey));
}

// Switching off writes "FALSE" and keeps the entry. The state is found by the loaded title text,
// so it concerns the warnings constructed with that same title.
void TarvelWarningDialog::SetDontShowMeAgainState(const char* titleKey, bool on)
{
    KSPreferences::WriteProfileString(kWarningDialogSection, Load(titleKey).GetString(), on ? u"TRUE" : u"FALSE");
}
