/*
 * Turns the unmet player and script conditions of a CPlayerWarningModel into one message, shows it
 * in a caution box and reports whether the user answered OK. Each installed callback fills a fresh
 * model and hands it to ShowPlayerDisableWarning, which runs the box through
 * DoPlayerWarningDialog. The text is built once, by Initialize, before DoModal reads it. The
 * choice of the settings button comes back through m_openSettings, and the active view opens its
 * publish settings only after the box has closed.
 */
#include "TarvelDialogs/PlayerWarning.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Alerts/Alerts.h"
#include "Alerts/OptionalDialog.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "Utility/PlayerDisableWarning.h"

namespace {

constexpr const char* kDontShowKey = "$$$/IDS_PUB_PLAYER_VERSION_WARNING=Player version warning";

CString Text(const char* key)
{
    return CString(LoadLocalizedText(key));
}

// The parameters p0 to p3 stand for @0 to @3 in that order; a pattern with fewer placeholders
// leaves the later ones at their empty defaults.
CString Fill(const char* pattern, const CString& p0, const CString& p1 = CString(), const CString& p2 = CString(),
             const CString& p3 = CString())
{
    CStringZ text;
    text.ReplaceInString(pattern, p0, p1, p2, p3);
    return text;
}

CString Number(int value)
{
    CString text;
    text.Format(u"%i", value);
    return text;
}

// ", " between the player part and the script part.
void Append(CString& text, const CString& part)
{
    if (!text.IsEmpty())
        text += u", ";
    text += part;
}

} // namespace

CSketchDoc* CPlayerWarningModel::Document() const
{
    // A document set by the caller wins over the active view's. The result is null when there is
    // neither, so callers must check it.
    if (m_document)
        return m_document;
    CSketchView* view = tarvel::sketch_controller::GetActiveSketchView();
    return view ? view->GetDocument() : nullptr;
}

void CPlayerWarningModel::SetFeatureName(const char* key)
{
    m_featureName = key ? Text(key) : CString();
}

// Names only the conditions that are not met, the player before the script; with both met the text
// is empty.
CString CPlayerWarningModel::CurrentTarget() const
{
    CSketchDoc* document = Document();
    CString text;
    // Without a document the player part is left out, while the script part below is still
    // written, with version 0.
    if (!m_playerMet && document) {
        int version = 0;
        document->GetVersionAndPlayerName(version, text);
    }
    if (!m_scriptMet) {
        int script = 0;
        if (document)
            script = document->GetPublishProfileInt(u"Vector", u"ActionScriptVersion",
                                                    document->GetPlayerVersion() < 6 ? -1 : 1);
        // Only @0 is a placeholder in "@0.0"; the ".0" is literal. Script 3 gives "ActionScript
        // 3.0", and after a player part "Kesto Player 9" the whole reads "Kesto Player 9,
        // ActionScript 3.0".
        Append(text, Fill("$$$/IDS_ACTIONSCRIPT_VERSION_1=@0 @1", Text("$$$/private/IDS_ACTIONSCRIPT=ActionScript"),
                          Fill("@0.0", Number(script))));
    }
    return text;
}

CString CPlayerWarningModel::RequiredTarget() const
{
    // The runtime target replaces the whole text: neither the player range nor the script range is
    // looked at.
    if (m_runtimeTarget)
        return Text("$$$/private/ID_CORVANE_VAYLO=Corvane Vaylo");
    CString text;
    PlayerManager* players = PlayerManager::Instance();
    // With a feature query the version range plays no part. Each library that answers exactly 1 is
    // listed, so two matches read "A, B"; with no match the player part stays empty.
    if (!m_playerMet && !m_featureQuery.IsEmpty()) {
        if (players)
            for (const PlayerLibrary* library : players->GetPlayerLibraries())
                if (library && library->GetFeatureSupport(m_featureQuery) == 1)
                    Append(text, library->GetName());
    } else if (!m_playerMet) {
        // Null when there is no player manager or no built-in library of that version. The name is
        // then put together from the product word and the number.
        const PlayerLibrary* lowest = players ? players->GetBuiltInPlayerLibraryByVersion(m_minPlayer) : nullptr;
        const CString kesto = Text("$$$/private/IDS_PP_FMT_KESTOPLAYER=Kesto Player");
        if (m_maxPlayer < 1) {
            text = lowest ? lowest->GetName() : Fill("@0 @1", kesto, Number(m_minPlayer));
        } else {
            // Each end of the range falls back on its own, hence the four cases. For 9 to 10 with
            // neither library found, the text is "Kesto Player 9 - Kesto Player 10".
            const PlayerLibrary* highest = players ? players->GetBuiltInPlayerLibraryByVersion(m_maxPlayer) : nullptr;
            if (lowest && highest)
                text = Fill("@0 - @1", lowest->GetName(), highest->GetName());
            else if (lowest)
                text = Fill("@0 - @1 @2", lowest->GetName(), kesto, Number(m_maxPlayer));
            else if (highest)
                text = Fill("@0 @1 - @2", kesto, Number(m_minPlayer), highest->GetName());
            else
                text = Fill("@0 @1 - @2 @3", kesto, Number(m_minPlayer), kesto, Number(m_maxPlayer));
        }
    }
    if (!m_scriptMet) {
        const CString word = Text("$$$/private/IDS_ACTIONSCRIPT=ActionScript");
        // A minimum of 3 without an upper bound gives "ActionScript 3"; 2 to 3 gives "ActionScript
        // 2 - 3".
        Append(text, m_maxScript < 1 ? Fill("$$$/IDS_ACTIONSCRIPT_MIN_VERSION=@0 @1", word, Number(m_minScript))
                                     : Fill("$$$/IDS_ACTIONSCRIPT_MIN_MAX_VERSION=@0 @1 - @2", word,
                                            Number(m_minScript), Number(m_maxScript)));
    }
    return text;
}

CString CPlayerWarningModel::LoadMainWarningString() const
{
    const char* key = m_nameFeature && m_messageMode == 0
                          ? "$$$/IDS_FEATURE_NAME_NOT_SUPPORTED_HC=@0 is not supported by @1. To use this feature, "
                            "you must target @2."
                          : "$$$/IDS_FEATURE_NOT_SUPPORTED_HC=This feature is not supported by @0. To use this "
                            "feature, you must target @1.";
    // A null alternate key leaves the standard text chosen above in place.
    if ((m_messageMode == 1 || m_messageMode == 2) && m_alternateMessageKey)
        key = m_alternateMessageKey;
    const CString current = m_messageMode == 1 || m_messageMode > 2 ? CString() : CurrentTarget();
    const CString required = RequiredTarget();
    if (m_messageMode == 1)
        return Fill(key, required);
    // A named feature takes @0 and moves the current target to @1 and the required one to @2.
    // Without it they are @0 and @1, so a pattern and m_nameFeature have to agree.
    if (m_nameFeature)
        return Fill(key, m_featureName, current, required);
    return Fill(key, current, required);
}

namespace tarvel::model {

// Copies the text and the button choice out of the warning. DoModal reads only these copies, so
// this must run before it, and later changes to the warning do not show.
void PlayerWarningDialogModel::Initialize()
{
    m_message = m_warning ? m_warning->LoadMainWarningString() : CString();
    m_showSettingsButton = m_warning && m_warning->m_showSettingsButton;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using alerts::UI_MessageBox;

// The toolkit's box has no custom button kind: the Publish Settings
// button is its Ignore button under that label, which Escape does not
// press (closed without a button, the answer is OK).
int PlayerWarningDialog::DoModal()
{
    // Nothing is shown without a model, and the answer is the same as for OK.
    if (!m_model)
        return 1;
    const bool settings = m_model->m_showSettingsButton;
    const unsigned buttons = UI_MessageBox::kButtonOK | (settings ? UI_MessageBox::kButtonIgnore : 0u);
    UI_MessageBox box(LoadLocalizedText("$$$/private/IDS_KESTO_NAME_FULL=Corvane Kesto Professional"),
                      m_model->m_message.Str(), buttons, UI_MessageBox::kButtonOK, UI_MessageBox::kIconCaution,
                      sketch_controller::GetPlatformWindow());
    if (settings)
        alerts::CustomizeSpecificButton(
            box, UI_MessageBox::kButtonIgnore,
            LoadLocalizedText("$$$/PlayerDisableWarning/Button/PublishSettings=Publish Settings..."));
    alerts::RunMessageBox(box);
    return settings && box.GetResponse() == UI_MessageBox::kButtonIgnore ? 2 : 1;
}

// A null warning still brings up a box, with an empty message and the OK button alone, and gives
// 1.
int DoPlayerWarningDialog(CPlayerWarningModel* model)
{
    model::PlayerWarningDialogModel dialogModel(model);
    dialogModel.Initialize();
    const int result = PlayerWarningDialog(&dialogModel).DoModal();
    if (model && result == 2)
        model->m_openSettings = true;
    return result;
}

bool ShowPlayerDisableWarning(CPlayerWarningModel& model)
{
    const int result = DoPlayerWarningDialog(&model);
    if (model.m_openSettings)
        if (CSketchView* view = sketch_controller::GetActiveSketchView())
            view->OnFilePublishSettings();
    // The box has no don't-show-again control: a stored choice is cleared.
    if (model.m_dontShow != TarvelWarningDialog::GetDontShowMeAgainState(kDontShowKey))
        TarvelWarningDialog::SetDontShowMeAgainState(kDontShowKey, model.m_dontShow);
    // False means the user went for the settings instead of OK, even if no active view was there
    // to open them.
    return result == 1;
}

void InstallPlayerWarnings()
{
    kestoprocore::alerts::InstallPlayerDisableWarning(
        [](int minPlayer, int maxPlayer, bool playerMet, int minScript, int maxScript, bool scriptMet,
           const CString& featureName, bool showSettingsButton, bool queryFeature, bool runtimeTarget,
           bool nameFeature) {
            CPlayerWarningModel model;
            model.m_minPlayer = minPlayer;
            model.m_maxPlayer = maxPlayer;
            model.m_playerMet = playerMet;
            model.m_minScript = minScript;
            model.m_maxScript = maxScript;
            model.m_scriptMet = scriptMet;
            model.m_featureName = featureName;
            model.m_showSettingsButton = showSettingsButton;
            // With queryFeature set, one string serves both as the name in the message and as the
            // query put to the libraries. An empty query makes RequiredTarget use the version
            // range.
            model.m_featureQuery = queryFeature ? featureName : CString();
            model.m_runtimeTarget = runtimeTarget;
            model.m_nameFeature = nameFeature;
            return ShowPlayerDisableWarning(model);
        });
    // These warnings have no upper bounds: both maximums keep their default 0. m_nameFeature also
    // stays false, so a mode 2 text takes the current target as @0 and the required one as @1.
    kestoprocore::alerts::InstallAlternatePlayerDisableWarning(
        [](int minPlayer, bool playerMet, int minScript, bool scriptMet, const char* featureKey,
           const char* messageKey, bool showSettingsButton, int mode, CSketchDoc* doc) {
            CPlayerWarningModel model;
            model.m_minPlayer = minPlayer;
            model.m_playerMet = playerMet;
            model.m_minScript = minScript;
            model.m_scriptMet = scriptMet;
            model.SetFeatureName(featureKey);
            // The pointer is stored, not the text. The box is modal and the model ends with this
            // call, so the string need only last until the callback returns.
            model.m_alternateMessageKey = messageKey;
            model.m_showSettingsButton = showSettingsButton;
            model.m_messageMode = mode;
            model.m_document = doc;
            return ShowPlayerDisableWarning(model);
        });
}

} // namespace tarvel::dialogs
