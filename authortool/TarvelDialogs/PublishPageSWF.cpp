/*
 * Turns a choice of player target and script version into a consistent set of movie publish
 * settings and shows them on a dialog page. The page model loads a working record, derives from
 * the target which options apply, resets those that don't, and marks what changed in two bit
 * masks, one for values and one for enabled states. The view copies marked groups from model and
 * record to its controls, and its handlers write user input straight back into the record. A
 * companion page model mirrors one export flag of the same record, and a static switch function
 * writes the chosen target into it on saving.
 */
#include "TarvelDialogs/PublishPageSWF.h"

#include "TarvelDialogs/PackagesSettingsAS3Ilsk.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "CodeView/CodeModel/CodeModelManager.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Alerts/Alerts.h"
#include "ImportExport/SoundSettings.h"
#include "TarvelDialogs/SoundSettingsIlskDialog.h"
#include "ObjectStore/FontElem.h"
#include "TarvelDialogs/PlayerTargetSwitch.h"
#include "TarvelDialogs/PublishSettingsController.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/DialogHandler.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/ColorControls.h"

namespace tarvel::model {

namespace {

constexpr unsigned kWarningStyle = 1048;
constexpr int kAnswerCancel = 2;
// Stands in when a target's version is unknown: a stored version of 0, or a name that is neither a
// described nor a numbered player. It lies above every version threshold tested here (5, 6, 8, 9
// and 13), so such a target keeps the version-dependent options.
constexpr int kUnlistedPlayerVersion = 130;

CString SwfText(const char* key) { return CString(LoadLocalizedText(key)); }

bool Contains(const CString& text, const char16_t* part) { return text.Str().find(part) != std::u16string::npos; }

// Compression types other than zlib need player 13 and a desktop target.
bool CompressionTypeAllowed(int playerVersion, const CString& name)
{
    // The platform test is a case-sensitive search anywhere in the displayed name. A version 13
    // target with "Android" in its name is therefore turned down, and so is any target of version
    // 12.
    return playerVersion >= 13 && !Contains(name, u"iOS") && !Contains(name, u"Android");
}

// Shows the warning of that text; true when it was cancelled. Otherwise,
// when `convert`, the stage's 3D motion is made 2D.
bool Refuse3D(CSketchView* view, const char* textKey, bool convert = true)
{
    // Without a dialog handler or a view nothing is asked and nothing is converted, and the caller
    // goes on as if the change had been accepted.
    auto* dialogs = kestoprocore::ui::GetMasterKestoDialogHandler();
    if (!dialogs || !view)
        return false;
    // The question comes before the conversion because the warning texts say it can't be undone.
    // Cancelling returns with the stage untouched.
    if (dialogs->DoTarvelWarningDialog(SwfText("$$$/IDS_OBJECTSHAPE_TITLE=Warning"), SwfText(textKey), CString(),
                                       CString(), kWarningStyle, false, true, true, CString(), false) == kAnswerCancel)
        return true;
    if (convert)
        view->Convert3DMotionTo2DMotion();
    return false;
}

constexpr const char* k3DPlayerKey =
    "$$$/IDS_WARNING_3DTWEEN_PLAYER=3D tweens can only be supported in Kesto Player 10 or higher. 3D properties will "
    "be permanently removed from all tweened objects if the current Publish settings are changed. There is no undo "
    "for this operation.";
constexpr const char* k3DScriptKey =
    "$$$/IDS_WARNING_3DTWEEN_ACTION=3D tweens can only be supported in ActionScript 3.0 or higher. 3D properties "
    "will be permanently removed from all tweened objects if the current publish settings are changed. There is no "
    "undo for this operation.";
constexpr const char* kFontPlayerKey =
    "$$$/PublishProps/FontSymbol/Player10=Veldspar font symbols can only be supported in Kesto Player 10 or higher. "
    "Veldspar fontsymbols will be permanently converted to classic font symbols if the current publish settings are "
    "changed. There is no undo for this operation.";

// Null means "not a described player". Callers then fall back on the numbered player names or on
// the defaults for unlisted targets, so the result has to be tested before use.
PlayerLibrary* LibraryNamed(const CString& name)
{
    return name.IsEmpty() ? nullptr : PlayerManager::Instance()->GetPlayerLibraryByName(name);
}

CString NumberedPlayerName(int version)
{
    // The pattern is localized text, so the number may stand anywhere in it. For 11 the default
    // pattern gives "Kesto Player 11".
    CString pattern = SwfText("$$$/private/IDS_PP_FMT_KESTOPLAYER_CURRENT_55=Kesto Player @0");
    std::u16string text = pattern.Str();
    CString digits;
    digits.Format(u"%d", version);
    const std::u16string number = digits.Str();
    // Each search resumes behind the digits just inserted, so replaced text isn't scanned again
    // and the loop ends even if the pattern holds several placeholders.
    for (size_t at = text.find(u"@0"); at != std::u16string::npos; at = text.find(u"@0", at + number.size()))
        text.replace(at, 2, number);
    return CString(text);
}

} // namespace

PublishPageSWFInfo::PublishPageSWFInfo()
{
    DescribePublishPage(*this, "$$$/Dialogs/PubSettings/Format/Kesto=Kesto (.swf)", 0, u"PublishSWFSettings",
             u"HELPID_PUBLISH_SWF", 982);
}

PublishPageSWCInfo::PublishPageSWCInfo()
{
    DescribePublishPage(*this, "$$$/Dialogs/PubSettings/Format/SWC=SWC", 5, u"PublishSWCSettings",
                        u"HELPID_PUBLISH_SWC", 979);
}

// An empty player name matches no library and no numbered player, so the first script list holds
// just "ActionScript 3.0". The real lists are built in LoadProperties, once the profile's target
// is known.
PublishPageSWFModel::PublishPageSWFModel(PublishPageInfo* info) : PublishPageModel(info)
{
    FillVectorOfPlayerOptions(m_playerItems);
    FillVectorOfScriptOptions(CString(), m_playerVersion, m_scriptItems);
}

void PublishPageSWFModel::InitProperties(CSketchDoc* document)
{
    m_document = document;
    CreateProperties(new CPubSwfProperties, new CPubSwfProperties);
    PublishPageModel::InitProperties(document);
    // A change of the script version is announced when the dialog applies.
    if (GetProperties())
        GetProperties()->DeferBroadcastPlayerChangedForAS();
}

// The order matters: the name and versions are read from the record first, then the lists and
// dependent states are built from them, and the companion page is brought into line last.
void PublishPageSWFModel::LoadProperties()
{
    PublishPageModel::LoadProperties();
    CPubSwfProperties* properties = GetProperties();
    if (!properties)
        return;
    LoadPlayerNameAndVersions(properties, m_currentPlayerName, m_playerVersion, m_scriptVersion);
    InitializePlayerAndASOptions();
    // This has to follow the initialization, because OnASVersionChanged may have switched the
    // companion format off. Reading the flag back from the record afterwards makes the stored
    // choice decide.
    if (m_swcModel)
        m_swcModel->Sync(false);
    m_telemetryPasswordEnabled = properties->enableTelemetry;
    // A password can't outlive its switch: loading a record with telemetry off empties the
    // password in the working record, and the two bits below have the field's text and state
    // redrawn.
    if (!properties->enableTelemetry)
        properties->telemetryPassword.Empty();
    m_valueChanges |= kTelemetryPassword;
    m_enableChanges |= kTelemetryPassword;
}

void PublishPageSWFModel::LoadPlayerNameAndVersions(const CPubSwfProperties* properties, CString& name,
                                                    int& playerVersion, int& scriptVersion) const
{
    // An empty externalPlayer means a numbered player, so version 11 yields "Kesto Player 11" and
    // a stored 0 takes the unlisted number. An ID that no library knows is used as the name
    // itself, which keeps the profile's target visible.
    if (properties->externalPlayer.IsEmpty()) {
        name = NumberedPlayerName(properties->version ? properties->version : kUnlistedPlayerVersion);
    } else if (PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(properties->externalPlayer)) {
        name = library->GetName();
    } else {
        name = properties->externalPlayer;
    }
    playerVersion = properties->version;
    scriptVersion = properties->actionScriptVersion;
}

void PublishPageSWFModel::InitializePlayerAndASOptions()
{
    // The list is rebuilt before the lookup, with m_currentPlayerName already set, because the
    // fallback entry of an empty list is made from that name.
    FillVectorOfPlayerOptions(m_playerItems);
    m_currentPlayer = GetPlayerVersionIndex(m_currentPlayerName, m_playerItems);
    // A target that isn't in the list is replaced by the default entry, and the name is replaced
    // with it so that index and name keep describing the same player.
    if (m_currentPlayer < 0) {
        m_currentPlayer = m_defaultPlayer;
        tarvel::utils::GetPopupItem(m_playerItems, static_cast<size_t>(m_currentPlayer), m_currentPlayerName);
    }
    // A copy is passed because the call takes its name by reference and assigns
    // m_currentPlayerName while it runs.
    const CString name = m_currentPlayerName;
    OnPlayerMayHaveChanged(false, m_currentPlayer, name);
    // OnPlayerMayHaveChanged applies the script rules itself only if the old script version is
    // missing from the new list. This call applies them in the other cases too, so the settings
    // button, companion page and password field match the loaded version.
    OnASVersionChanged();
}

void PublishPageSWFModel::FillVectorOfPlayerOptions(tarvel::utils::PopupItems& list)
{
    list.clear();
    const CString kesto(u"Kesto");
    auto add = [&](const CString& name) {
        // Each matching name overwrites the index, so the last entry that begins with "Kesto"
        // becomes the default. Names shorter than five characters simply don't match. Without a
        // match the earlier index stays.
        if (name.Str().compare(0, 5, kesto.Str()) == 0)
            m_defaultPlayer = static_cast<int>(list.size());
        tarvel::utils::AddPopupItem(list, name);
    };
    // Only the players the installed descriptions name are offered; a
    // profile that names an older numbered player keeps it until another
    // target is chosen, and is published as ActionScript 3.0 for player 9
    // or later all the same.
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries())
        if (library && !library->GetID().IsEmpty())
            add(library->GetName());
    // Without any description the page still shows the profile's own target.
    if (list.empty() && !m_currentPlayerName.IsEmpty())
        add(m_currentPlayerName);
}

int PublishPageSWFModel::GetPlayerVersionIndex(const CString& name, const tarvel::utils::PopupItems& list)
{
    return tarvel::utils::FindPopupItem(list, name);
}

// A described player supplies its own version, even if its name also begins with the numbered
// prefix. The name is passed through unchanged in all cases.
void PublishPageSWFModel::GetVersionAndPlayerName(const CString& name, int& playerVersion, CString& outName)
{
    const CString prefix = SwfText("$$$/private/IDS_PP_FMT_KESTOPLAYER=Kesto Player");
    if (PlayerLibrary* library = LibraryNamed(name)) {
        playerVersion = library->GetVersion();
    } else if (name.Str().compare(0, prefix.Str().size(), prefix.Str()) == 0) {
        // The digits after the prefix; none gives 0.
        const std::u16string rest = name.Str().substr(prefix.Str().size());
        // Blanks before the number are skipped and reading stops at the first other character, so
        // "Kesto Player 10.2" gives 10.
        size_t at = rest.find_first_not_of(u' ');
        long value = 0;
        // The bound ends the loop once the value has six digits. The largest result is 999999,
        // reached from 99999, so neither the sum nor the cast to int can overflow.
        for (; at < rest.size() && rest[at] >= u'0' && rest[at] <= u'9' && value < 100000; ++at)
            value = value * 10 + (rest[at] - u'0');
        playerVersion = static_cast<int>(value);
    } else {
        playerVersion = kUnlistedPlayerVersion;
    }
    outName = name;
}

// Gives the inclusive range of script versions offered for a target. The popup list and the
// conversion between index and version both rest on it, so a change here shifts what a popup index
// means.
void PublishPageSWFModel::GetScriptRange(const CString& name, int& minimum, int& maximum)
{
    if (PlayerLibrary* library = LibraryNamed(name)) {
        // A described player's movie is published as ActionScript 3.0:
        // older script versions are not offered for it.
        minimum = std::max(library->m_minASVersion, 3);
        // The maximum is raised to the minimum so that the range is never empty. A library
        // described with versions 1 to 2 ends up as 3 to 3.
        maximum = std::max(minimum, library->m_asVersion);
        return;
    }
    for (int version = kFirstNumberedPlayer; version <= kLastNumberedPlayer; ++version)
        if (name == NumberedPlayerName(version)) {
            minimum = 1;
            // A numbered player 9 or later offers 1 to 3, players 6 to 8 offer 1 to 2, and older
            // ones offer 1 alone.
            maximum = version >= 9 ? 3 : version >= 6 ? 2 : 1;
            return;
        }
    // Names that match neither a library nor a numbered player, the empty name included, get
    // script version 3 alone.
    minimum = maximum = 3;
}

// Entries are added in ascending order without gaps, so index 0 is the range's minimum.
// ScriptVersionOfIndex depends on this, and GetASVersionIndex on the exact text built here.
void PublishPageSWFModel::FillVectorOfScriptOptions(const CString& name, int, tarvel::utils::PopupItems& list)
{
    list.clear();
    int minimum = 3, maximum = 3;
    GetScriptRange(name, minimum, maximum);
    for (int version = minimum; version <= maximum; ++version) {
        CString text;
        text.Format(u"ActionScript %d.0", version);
        tarvel::utils::AddPopupItem(list, text);
    }
}

int PublishPageSWFModel::GetASVersionIndex(int scriptVersion, const tarvel::utils::PopupItems& list)
{
    CString text;
    text.Format(u"ActionScript %d.0", scriptVersion);
    return tarvel::utils::FindPopupItem(list, text);
}

// Works from the range of m_currentPlayerName, so the name must be up to date before an index is
// converted. In a range of 1 to 3, index 2 gives version 3. A negative index counts as 0, but
// there is no upper check.
int PublishPageSWFModel::ScriptVersionOfIndex(int index) const
{
    int minimum = 3, maximum = 3;
    GetScriptRange(m_currentPlayerName, minimum, maximum);
    return minimum + std::max(0, index);
}

void PublishPageSWFModel::CurrentProfileChanged()
{
    m_valueChanges |= kScriptIndex | kScriptList | kPlayerIndex;
    m_enableChanges |= kScriptPopup | kScriptSettings | kPlayerSettings;
}

// Entry point for a pick in the player popup. An index outside the list is ignored, and the
// userChange flag it passes on makes an accepted change get saved at once.
void PublishPageSWFModel::CurrentPlayerChanged(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_playerItems.size())
        return;
    CString name;
    tarvel::utils::GetPopupItem(m_playerItems, static_cast<size_t>(index), name);
    OnPlayerMayHaveChanged(true, index, name);
}

// Applies a target to all states that depend on it, both while loading and after a pick by the
// user. Options the target can't have are disabled and also reset in the working record, so a
// disabled control doesn't leave a stale value behind.
void PublishPageSWFModel::OnPlayerMayHaveChanged(bool userChange, int index, const CString& name)
{
    CPubSwfProperties* properties = GetProperties();
    int version = kUnlistedPlayerVersion;
    CString outName;
    GetVersionAndPlayerName(name, version, outName);
    PlayerLibrary* library = LibraryNamed(name);
    // This check stands before the first assignment, so a refusal leaves name, version, index and
    // record as they were. The check has then marked kPlayerIndex, so the popup can be set back to
    // the old entry.
    if (!CheckPlayerChangeFor3D(version))
        return;
    // Name and version are set before the calls below, since ScriptVersionOfIndex reads the name
    // and UpdateHardwareAccel reads the version.
    m_currentPlayerName = outName;
    m_playerVersion = version;
    m_currentPlayer = index;
    UpdateActionScriptOptions(m_currentPlayerName, m_playerVersion, true, userChange);
    if (properties) {
        // Compression begins with player 6. A type other than 0 has stricter terms: moving from
        // player 13 to 11 keeps compressMovie but sets the type back to 0.
        m_compressEnabled = version > 5;
        if (!m_compressEnabled)
            properties->compressMovie = false;
        if (!CompressionTypeAllowed(version, m_currentPlayerName))
            properties->compressionType = 0;
        m_valueChanges |= kCompression;
        m_enableChanges |= kCompression;
    }
    // Only a target whose publish object brings a settings dialog has
    // settings to show.
    m_playerSettingsAvailable = library && !library->m_publishObject2ID.IsEmpty();
    m_enableChanges |= kPlayerSettings;
    UpdateLocalSecurity(library);
    UpdateHardwareAccel(library);
    if (properties) {
        // The time limit can be edited from player 7 on. For older targets it goes back to 15, so
        // an earlier custom value isn't kept in the record.
        m_scriptLimitEnabled = version > 6;
        if (!m_scriptLimitEnabled)
            properties->scriptStuckDelay = 15;
        // Deblocking needs player 10 or later and is cleared in the record for anything older.
        m_deblockingEnabled = version > 9;
        if (!m_deblockingEnabled)
            properties->deblockingFilter = false;
    }
    m_valueChanges |= kScriptLimit | kDeblocking;
    m_enableChanges |= kScriptLimit | kDeblocking;
    UpdateSoundStrings();
    // Loading passes false and so doesn't write the record back. The redraw flag is set first
    // because SaveProperties ends in AfterSaveOrRevert, which reads it.
    if (userChange) {
        m_redrawStage = true;
        SaveProperties();
    }
}

// A described player answers for itself, and either 1 or 2 enables the control. A target without a
// library counts as 1, so the choice stays available.
bool PublishPageSWFModel::UpdateLocalSecurity(PlayerLibrary* library)
{
    const int answer = library ? library->GetFeatureSupport(CString(u"publish_localPlaybackSecurity")) : 1;
    m_localSecurityEnabled = answer == 1 || answer == 2;
    m_enableChanges |= kLocalSecurity;
    return m_localSecurityEnabled;
}

// Unlike the playback security test, only the answer 1 enables this. Without a library the version
// decides, from player 9 on, so m_playerVersion must already hold the new target's version.
void PublishPageSWFModel::UpdateHardwareAccel(PlayerLibrary* library)
{
    m_hardwareAccelEnabled = library ? library->GetFeatureSupport(CString(u"publish_hardwareAcceleration")) == 1
                                     : m_playerVersion > 8;
    m_enableChanges |= kHardwareAccel;
}

// Enabling the page doesn't tick its format; that choice stays with the user or the record.
// Disabling unticks it only when switchOff is set, which lets a load leave the stored choice
// alone.
void PublishPageSWFModel::EnableSWC(bool enable, bool switchOff)
{
    if (!m_swcModel)
        return;
    m_swcModel->UpdateEnableSWC(enable);
    if (!enable && switchOff)
        m_swcModel->UpdateIncludeSWC(false);
}

// Rebuilds the script list for a target and tries to keep the current script version. The old
// version is looked up by its text in the new list, and a miss gives a negative index, which the
// later steps handle.
void PublishPageSWFModel::UpdateActionScriptOptions(const CString& name, int playerVersion, bool reapply,
                                                    bool userChange)
{
    // Players below 6 know script 1 alone, so the version is forced before the lookup. For a
    // numbered player 5 the lookup then finds index 0.
    if (playerVersion < 6) {
        m_currentScript = 0;
        m_scriptVersion = 1;
        m_scriptChoiceEnabled = false;
        EnableSWC(false, userChange);
    }
    FillVectorOfScriptOptions(name, playerVersion, m_scriptItems);
    m_currentScript = GetASVersionIndex(m_scriptVersion, m_scriptItems);
    if (playerVersion >= 6 && m_currentScript >= 0) {
        int version = ScriptVersionOfIndex(m_currentScript);
        if (playerVersion <= 8 && version >= 3) {
            m_currentScript = 1;
            version = ScriptVersionOfIndex(m_currentScript);
            m_scriptVersion = version;
        }
        EnableSWC(version >= 3, userChange);
        m_scriptChoiceEnabled = true;
    }
    // The old version isn't offered any more, so the highest one is taken. Going from numbered
    // player 9 with script 3 to player 7, the list holds 1 and 2, the lookup gives -1, and index 1
    // with version 2 is chosen.
    if (m_currentScript < 0) {
        m_currentScript = std::max(0, static_cast<int>(m_scriptItems.size()) - 1);
        m_scriptVersion = ScriptVersionOfIndex(m_currentScript);
        if (reapply)
            OnASVersionChanged();
    }
    // A target that brings its own publish object keeps the script popup enabled whatever the
    // version tests above decided.
    if (PlayerLibrary* library = LibraryNamed(name); library && !library->m_publishObject2ID.IsEmpty())
        m_scriptChoiceEnabled = true;
    m_valueChanges |= kScriptIndex | kScriptList;
    m_enableChanges |= kScriptPopup | kScriptSettings;
}

// Takes a pick from the script popup. If the change is refused, OnASVersionChanged has already put
// the old index back, so the save that follows writes the previous version.
void PublishPageSWFModel::CurrentScriptChanged(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_scriptItems.size())
        return;
    m_currentScript = index;
    OnASVersionChanged();
    SaveProperties();
}

// Takes the version from m_currentScript, so callers set the index first and let this method
// accept or undo it.
void PublishPageSWFModel::OnASVersionChanged()
{
    const int version = ScriptVersionOfIndex(m_currentScript);
    if (!CheckASChangeFor3D(version)) {
        // m_scriptVersion still holds the last accepted version at this point, so the old index
        // can be recovered from it. The lower bound of 0 covers a version that isn't in the list.
        m_currentScript = std::max(0, GetASVersionIndex(m_scriptVersion, m_scriptItems));
        m_valueChanges |= kScriptIndex;
        return;
    }
    m_scriptVersion = version;
    m_scriptSettingsEnabled = version > 1;
    m_enableChanges |= kScriptSettings;
    // The companion format needs script 3 and player 6 or later. Passing true also unticks it when
    // those terms aren't met.
    EnableSWC(version >= 3 && m_playerVersion > 5, true);
    // The password rule reads m_scriptVersion, so it runs after the new version has been stored.
    ApplyPasswordRule();
}

// Protection from import always allows a password. Debugging alone allows one only below script 3,
// so with protection off a change from script 2 to 3 disables the field and empties the stored
// password. Call this after any change to either flag or to the script version.
void PublishPageSWFModel::ApplyPasswordRule()
{
    CPubSwfProperties* properties = GetProperties();
    if (!properties)
        return;
    if (properties->protect)
        m_passwordEnabled = true;
    else if (properties->debuggingPermitted)
        m_passwordEnabled = m_scriptVersion < 3;
    else
        m_passwordEnabled = false;
    if (!m_passwordEnabled)
        properties->debuggingPassword.Empty();
    m_valueChanges |= kPassword;
    m_enableChanges |= kPassword;
}

// Returns true when the change may go on. Versions from 10 on, and stages without 3D motion, pass
// without a question. When the user accepts the warning the stage has already been converted on
// return.
bool PublishPageSWFModel::CheckPlayerChangeFor3D(int playerVersion)
{
    CSketchView* view = sketch_controller::GetActiveSketchView();
    if (playerVersion > 9 || !view || !view->Has3DMotionInside())
        return true;
    if (Refuse3D(view, k3DPlayerKey)) {
        m_valueChanges |= kPlayerIndex;
        return false;
    }
    return true;
}

// The same test for the script version, where 3 and above pass. The result is inverted because
// Refuse3D reports a cancelled warning, while this method reports permission.
bool PublishPageSWFModel::CheckASChangeFor3D(int scriptVersion)
{
    CSketchView* view = sketch_controller::GetActiveSketchView();
    if (scriptVersion > 2 || !view || !view->Has3DMotionInside())
        return true;
    return !Refuse3D(view, k3DScriptKey);
}

void PublishPageSWFModel::UpdateSoundStrings()
{
    const CPubSwfProperties* properties = GetProperties();
    if (!properties)
        return;
    // Fills a temporary settings object and lets it compose its own description, so the button
    // text comes from the sound code itself. The format is passed on one higher than it is stored:
    // 0 becomes 1.
    auto describe = [](int compress, int format, bool stream) {
        CSoundSettings settings;
        settings.publishMode = true;
        settings.publishEvent = !stream;
        settings.publishStream = stream;
        settings.code = compress;
        settings.param = format + 1;
        settings.DummyDoModal();
        return settings.info;
    };
    m_eventSoundText = describe(properties->eventCompress, properties->eventFormat, false);
    m_streamSoundText = describe(properties->streamCompress, properties->streamFormat, true);
    m_valueChanges |= kEventSound | kStreamSound;
}

// The settings dialog opens only for a document with an active custom player or a publish object.
// Otherwise no dialog appears, and the result just tells whether the name is empty or belongs to a
// described player.
bool PublishPageSWFModel::DoPlayerSettings()
{
    PlayerManager* players = PlayerManager::Instance();
    if (m_document &&
        (players->CustomPlayerIsActive(m_document) || !players->CustomPlayerPublishObject2ID(m_document).IsEmpty()))
        return sketch_controller::DoVayloSettingsDialog(m_document);
    return m_currentPlayerName.IsEmpty() || LibraryNamed(m_currentPlayerName) != nullptr;
}

void PublishPageSWFModel::SaveProperties()
{
    if (CPubSwfProperties* properties = GetProperties()) {
        // The version is kept aside because SwitchToPlayerTarget may change actionScriptVersion to
        // fit the library's range or an old player. The model's own choice is written back after
        // the switch.
        const int script = m_scriptVersion;
        dialogs::PublishPageSWFView::SwitchToPlayerTarget(properties, m_currentPlayerName);
        properties->playerChangedPending = true;
        properties->BroadcastDeferred();
        properties->actionScriptVersion = script;
        // Player 5 and older run script 1 only.
        if (properties->version <= 5)
            properties->actionScriptVersion = 1;
    }
    // The companion page's tick goes into the shared record before the base class saves;
    // afterwards it would miss this save.
    if (m_swcModel)
        m_swcModel->Sync(true);
    PublishPageModel::SaveProperties();
    AfterSaveOrRevert();
}

void PublishPageSWFModel::RevertProperties()
{
    PublishPageModel::RevertProperties();
    AfterSaveOrRevert();
}

void PublishPageSWFModel::AfterSaveOrRevert()
{
    // The target and script version decide which class path applies.
    kestoauth::CodeModelManager::NotifyClassPathChanged(m_document);
    // The flag is set when the user changes the player, so saving or reverting other settings
    // doesn't repaint the stage.
    if (!m_redrawStage)
        return;
    if (CSketchView* view = sketch_controller::GetActiveSketchView())
        view->InvalidateDocRect(nullptr, false, false);
}

void PublishPageSWFModel::DoScriptSettings()
{
    // Script version 3 only: the settings of the working record.
    if (m_scriptVersion != 3 || !GetProperties())
        return;
    dialogs::DoPackagesSettingsAS3Ilsk(GetProperties(), m_document);
}

// Returns to the state before a profile is loaded: script 3, an unlisted player and no document.
// InitProperties must set the document again, since DoPlayerSettings can't open its dialog without
// one.
void PublishPageSWFModel::Reset()
{
    PublishPageModel::Reset();
    m_scriptChoiceEnabled = true;
    m_scriptSettingsEnabled = true;
    m_passwordEnabled = true;
    m_compressEnabled = true;
    m_playerSettingsAvailable = false;
    m_localSecurityEnabled = true;
    m_hardwareAccelEnabled = true;
    m_scriptLimitEnabled = true;
    m_deblockingEnabled = true;
    m_telemetryPasswordEnabled = false;
    m_scriptVersion = 3;
    m_currentScript = 0;
    m_currentPlayerName.Empty();
    m_playerVersion = kUnlistedPlayerVersion;
    m_currentPlayer = 0;
    m_eventSoundText.Empty();
    m_streamSoundText.Empty();
    m_document = nullptr;
}

// Changes whether the page can be used, which is separate from whether its format is included.
// EnableSWC combines the two.
void PublishPageSWCModel::UpdateEnableSWC(bool enable)
{
    if (GetPageInfo())
        GetPageInfo()->SetEnabled(enable);
}

void PublishPageSWCModel::UpdateIncludeSWC(bool include)
{
    if (m_formats && GetPageInfo())
        m_formats->SetIncluded(GetPageInfo()->GetType(), include);
}

// Copies the inclusion flag between the format list and the movie record: towards the record when
// saving, towards the list after loading. Without a movie model or its record it does nothing.
void PublishPageSWCModel::Sync(bool toProperties)
{
    CPubSwfProperties* movie = m_movie ? m_movie->GetProperties() : nullptr;
    if (!movie)
        return;
    if (toProperties) {
        // Without page information the lookup uses type 5, the number PublishPageSWCInfo
        // registers. If the format list has no properties, exportSwc keeps its value.
        if (m_formats && m_formats->GetProperties())
            movie->exportSwc = m_formats->IsIncluded(GetPageInfo() ? GetPageInfo()->GetType() : 5);
    } else if (m_formats && GetPageInfo()) {
        m_formats->SetIncluded(GetPageInfo()->GetType(), movie->exportSwc);
    }
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {


// An empty pointer is accepted, because the controls are unset before InitControls and again after
// DetachControls.
void Enable(const std::shared_ptr<UI_InteractiveControlView>& control, bool on)
{
    if (control)
        control->SetEnabled(on);
}

template <class T>
void Tick(const std::shared_ptr<T>& box, bool on)
{
    if (box)
        box->SetValue(on ? 1 : 0);
}

} // namespace

PublishPageSWFView::PublishPageSWFView(model::PublishPageInfo* info) : FileBrowsePageView(info)
{
    KeepExpandedStateIn(u"PublishKestoProperties");
}

PublishPageSWFView::~PublishPageSWFView()
{
    // The qualified name makes it plain that this class's version runs: virtual calls in a
    // destructor don't reach derived classes.
    PublishPageSWFView::DetachControls();
}

model::PublishPageSWFModel* PublishPageSWFView::Movie() const
{
    return dynamic_cast<model::PublishPageSWFModel*>(m_model);
}

// A non-null result implies that Movie() is non-null too. The handlers and update methods rely on
// this when they test the settings alone and then use the model directly.
CPubSwfProperties* PublishPageSWFView::Settings() const
{
    return Movie() ? Movie()->GetProperties() : nullptr;
}

// Looks up the controls by their node names and sets their ranges. Without a container the control
// pointers stay as they were, which is why later code tests each one.
void PublishPageSWFView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    FileBrowsePageView::InitControls(container);
    if (!container)
        return;
    const auto& engine = container->GetEngine();
    using nubraardwynilsk::GetUINodeAs;
    m_compress = GetUINodeAs<UI_Checkbox>(engine, "UI_COMPRESS_MOVIE");
    m_compressType = GetUINodeAs<UI_Popup>(engine, "UI_POPUP_COMPRESS_TYPE");
    m_includeHidden = GetUINodeAs<UI_Checkbox>(engine, "UI_INCLUDE_HIDDEN");
    m_report = GetUINodeAs<UI_Checkbox>(engine, "UI_SIZE_REPORT");
    m_omitTrace = GetUINodeAs<UI_Checkbox>(engine, "UI_OMIT_TRACE");
    m_permitDebug = GetUINodeAs<UI_Checkbox>(engine, "UI_PERMIT_DEBUG");
    m_protect = GetUINodeAs<UI_Checkbox>(engine, "UI_PROTECT_IMPORT");
    m_scriptLimitLabel = GetUINodeAs<UI_StaticText>(engine, "UI_SCRIPT_LIMIT_label");
    m_scriptLimit = GetUINodeAs<UI_HotTextNumber>(engine, "UI_SCRIPT_LIMIT");
    m_passwordLabel = GetUINodeAs<UI_StaticText>(engine, "UI_PASSWORD_label");
    m_password = GetUINodeAs<UI_TextEdit>(engine, "UI_PASSWORD");
    m_playbackSecurityLabel = GetUINodeAs<UI_StaticText>(engine, "UI_PLAYBACK_SEC_label");
    m_playbackSecurity = GetUINodeAs<UI_Popup>(engine, "UI_PLAYBACK_SEC");
    m_hardwareAccelLabel = GetUINodeAs<UI_StaticText>(engine, "UI_HARDWARE_ACCEL_label");
    m_hardwareAccel = GetUINodeAs<UI_Popup>(engine, "UI_HARDWARE_ACCEL");
    m_quality = GetUINodeAs<UI_HotTextNumber>(engine, "UI_EDIT_QUALITY");
    m_deblock = GetUINodeAs<UI_Checkbox>(engine, "UI_ENABLE_DEBLOCK");
    m_streamSound = GetUINodeAs<UI_TextButton>(engine, "UI_AUDIO_STREAM");
    m_eventSound = GetUINodeAs<UI_TextButton>(engine, "UI_AUDIO_EVENT");
    m_overrideSound = GetUINodeAs<UI_Checkbox>(engine, "UI_OVERRIDE_SOUND");
    m_telemetry = GetUINodeAs<UI_Checkbox>(engine, "UI_ENABLE_TELEMETRY");
    m_telemetryPasswordLabel = GetUINodeAs<UI_StaticText>(engine, "UI_TELEMETRY_PASSWORD_label");
    m_telemetryPassword = GetUINodeAs<UI_TextEdit>(engine, "UI_TELEMTRY_PASSWORD");
    // The range is set before the first refresh below, so the field already has its limits of 0 to
    // 100 and shows whole numbers when the record's value arrives.
    if (m_quality) {
        m_quality->SetMinimum(0);
        m_quality->SetMaximum(100);
        m_quality->SetDecimalPlaces(0);
        m_quality->SetUnitLabel(LoadLocalizedText("$$$/Private/PubSettings/PostLabel/blank= "));
    }
    if (m_scriptLimit) {
        m_scriptLimit->SetMinimum(1);
        m_scriptLimit->SetMaximum(65535);
        m_scriptLimit->SetDecimalPlaces(0);
        m_scriptLimit->SetUnitLabel(u" " + LoadLocalizedText("$$$/Dialog/PubSettings/Label/Seconds=seconds"));
    }
    // Everything has to be drawn here, since fresh controls hold none of the record's values and
    // the change masks needn't mark them all.
    RefreshControls(true);
}

void PublishPageSWFView::ConnectControls()
{
    FileBrowsePageView::ConnectControls();
    // Wraps a checkbox handler so that it fetches the record anew on each change and does nothing
    // without one. The handlers capture this view, so they must not outlive it.
    auto onBox = [this](const std::shared_ptr<UI_Checkbox>& box, auto write) {
        if (box)
            box->NotifyWhenChanged([this, write](UI_ControlChangedMessage* message) {
                if (CPubSwfProperties* settings = Settings())
                    write(*settings, message->value != 0);
            });
    };
    onBox(m_compress, [this](CPubSwfProperties& s, bool on) {
        s.compressMovie = on;
        // The type popup depends on this tick as well as on the target, so the enable bit is set
        // to have it looked at again.
        Movie()->m_enableChanges |= model::PublishPageSWFModel::kCompression;
        RefreshControls(false);
    });
    if (m_compressType)
        m_compressType->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // The popup value is limited to the two types 0 and 1, so an unset selection of -1 is
            // stored as 0.
            if (CPubSwfProperties* settings = Settings())
                settings->compressionType = std::clamp(static_cast<int>(message->value), 0, 1);
        });
    onBox(m_includeHidden, [](CPubSwfProperties& s, bool on) { s.invisibleLayer = on; });
    onBox(m_report, [](CPubSwfProperties& s, bool on) { s.report = on; });
    onBox(m_omitTrace, [](CPubSwfProperties& s, bool on) { s.omitTraceActions = on; });
    onBox(m_permitDebug, [this](CPubSwfProperties& s, bool on) {
        s.debuggingPermitted = on;
        // The password depends on this flag. The rule is applied before the refresh, so the field
        // is disabled and emptied in the same step if need be.
        Movie()->ApplyPasswordRule();
        RefreshControls(false);
    });
    onBox(m_protect, [this](CPubSwfProperties& s, bool on) {
        s.protect = on;
        Movie()->ApplyPasswordRule();
        RefreshControls(false);
    });
    onBox(m_deblock, [](CPubSwfProperties& s, bool on) { s.deblockingFilter = on; });
    onBox(m_overrideSound, [](CPubSwfProperties& s, bool on) { s.overrideSounds = on; });
    // Switching telemetry off discards its password at once. Both masks are marked because the
    // field's text and its enabled state change together.
    onBox(m_telemetry, [this](CPubSwfProperties& s, bool on) {
        s.enableTelemetry = on;
        Movie()->m_telemetryPasswordEnabled = on;
        if (!on)
            s.telemetryPassword.Empty();
        Movie()->m_valueChanges |= model::PublishPageSWFModel::kTelemetryPassword;
        Movie()->m_enableChanges |= model::PublishPageSWFModel::kTelemetryPassword;
        RefreshControls(false);
    });
    if (m_scriptLimit)
        m_scriptLimit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // The fraction is cut off rather than rounded, so 15.9 seconds is stored as 15.
            if (CPubSwfProperties* settings = Settings())
                settings->scriptStuckDelay = static_cast<int>(std::trunc(message->value));
        });
    if (m_quality)
        m_quality->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (CPubSwfProperties* settings = Settings())
                settings->quality = static_cast<int>(std::trunc(message->value));
        });
    if (m_password)
        m_password->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // The text is read from the control, not from the message, so the handler needs
            // m_password to be set while it is connected.
            if (CPubSwfProperties* settings = Settings())
                settings->debuggingPassword = CString(m_password->GetText());
        });
    if (m_telemetryPassword)
        m_telemetryPassword->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (CPubSwfProperties* settings = Settings())
                settings->telemetryPassword = CString(m_telemetryPassword->GetText());
        });
    if (m_playbackSecurity)
        m_playbackSecurity->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (CPubSwfProperties* settings = Settings())
                settings->useNetwork = message->value != 0;
        });
    if (m_hardwareAccel)
        m_hardwareAccel->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // A negative value, such as that of an empty selection, is stored as 0.
            if (CPubSwfProperties* settings = Settings())
                settings->hardwareAcceleration = std::max(0, static_cast<int>(message->value));
        });
    if (m_streamSound)
        m_streamSound->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSoundButton(true); });
    if (m_eventSound)
        m_eventSound->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSoundButton(false); });
}

void PublishPageSWFView::OnSoundButton(bool stream)
{
    if (!Settings())
        return;
    // The same dialog serves both sounds, and the action name tells it which one to edit. The
    // refresh then covers just what has been marked as changed.
    DoSoundSettingsIlskDialog(Movie(), CString(stream ? u"SetStream" : u"SetEvent"));
    RefreshControls(false);
}

// Releases the view's references to its controls. Resetting an empty pointer does nothing, so it
// can run once when the page closes and again from the destructor.
void PublishPageSWFView::DetachControls()
{
    FileBrowsePageView::DetachControls();
    m_compress.reset();
    m_includeHidden.reset();
    m_report.reset();
    m_omitTrace.reset();
    m_permitDebug.reset();
    m_protect.reset();
    m_deblock.reset();
    m_overrideSound.reset();
    m_telemetry.reset();
    m_compressType.reset();
    m_playbackSecurity.reset();
    m_hardwareAccel.reset();
    m_scriptLimitLabel.reset();
    m_passwordLabel.reset();
    m_playbackSecurityLabel.reset();
    m_hardwareAccelLabel.reset();
    m_telemetryPasswordLabel.reset();
    m_scriptLimit.reset();
    m_quality.reset();
    m_password.reset();
    m_telemetryPassword.reset();
    m_streamSound.reset();
    m_eventSound.reset();
}

void PublishPageSWFView::EnableControls(bool all)
{
    model::PublishPageSWFModel* movie = Movie();
    CPubSwfProperties* settings = Settings();
    if (!settings)
        return;
    using M = model::PublishPageSWFModel;
    // A group is handled if everything is asked for or its bit is marked. A model change that
    // forgets its bit in m_enableChanges therefore stays invisible until the next full refresh.
    auto due = [&](unsigned bit) { return all || (movie->m_enableChanges & bit); };
    auto label = [](const std::shared_ptr<UI_StaticText>& text, bool on) {
        if (text)
            text->SetEnabled(on);
    };
    if (due(M::kCompression)) {
        Enable(m_compress, movie->m_compressEnabled);
        // The type popup needs compression switched on as well as a suitable target. The target
        // terms mirror CompressionTypeAllowed and should change together with it; here an empty
        // name is turned down too.
        Enable(m_compressType, movie->m_compressEnabled && settings->compressMovie &&
                                   movie->m_playerVersion >= 13 && !movie->m_currentPlayerName.Str().empty() &&
                                   movie->m_currentPlayerName.Str().find(u"iOS") == std::u16string::npos &&
                                   movie->m_currentPlayerName.Str().find(u"Android") == std::u16string::npos);
    }
    if (due(M::kDeblocking))
        Enable(m_deblock, movie->m_deblockingEnabled);
    if (due(M::kHardwareAccel)) {
        Enable(m_hardwareAccel, movie->m_hardwareAccelEnabled);
        label(m_hardwareAccelLabel, movie->m_hardwareAccelEnabled);
    }
    if (due(M::kPassword)) {
        Enable(m_password, movie->m_passwordEnabled);
        label(m_passwordLabel, movie->m_passwordEnabled);
    }
    if (due(M::kLocalSecurity)) {
        Enable(m_playbackSecurity, movie->m_localSecurityEnabled);
        label(m_playbackSecurityLabel, movie->m_localSecurityEnabled);
    }
    if (due(M::kScriptLimit)) {
        Enable(m_scriptLimit, movie->m_scriptLimitEnabled);
        label(m_scriptLimitLabel, movie->m_scriptLimitEnabled);
    }
    if (due(M::kTelemetryPassword)) {
        Enable(m_telemetryPassword, movie->m_telemetryPasswordEnabled);
        label(m_telemetryPasswordLabel, movie->m_telemetryPasswordEnabled);
    }
}

// Copies values from the record to the controls, and the sound descriptions from the model. It
// tests m_valueChanges, while EnableControls tests m_enableChanges, so a change that affects both
// needs a bit in each mask.
void PublishPageSWFView::UpdateControls(bool all)
{
    model::PublishPageSWFModel* movie = Movie();
    CPubSwfProperties* s = Settings();
    if (!s)
        return;
    using M = model::PublishPageSWFModel;
    auto due = [&](unsigned bit) { return all || (movie->m_valueChanges & bit); };
    if (due(M::kCompression))
        Tick(m_compress, s->compressMovie);
    if (due(M::kPermitDebug))
        Tick(m_permitDebug, s->debuggingPermitted);
    if (due(M::kDeblocking))
        Tick(m_deblock, s->deblockingFilter);
    if (due(M::kHardwareAccel) && m_hardwareAccel)
        m_hardwareAccel->SetValue(s->hardwareAcceleration);
    if (due(M::kIncludeHidden))
        Tick(m_includeHidden, s->invisibleLayer);
    if (due(M::kOverrideSound))
        Tick(m_overrideSound, s->overrideSounds);
    // Marked by ApplyPasswordRule, so a password it has emptied disappears from the field as well.
    if (due(M::kPassword) && m_password)
        m_password->SetText(s->debuggingPassword.Str());
    if (due(M::kProtect))
        Tick(m_protect, s->protect);
    if (due(M::kQuality) && m_quality)
        m_quality->SetNumber(s->quality);
    if (due(M::kReport))
        Tick(m_report, s->report);
    if (due(M::kLocalSecurity) && m_playbackSecurity)
        m_playbackSecurity->SetValue(s->useNetwork ? 1 : 0);
    if (due(M::kEventSound) && m_eventSound)
        m_eventSound->SetText(movie->m_eventSoundText.Str());
    if (due(M::kStreamSound) && m_streamSound)
        m_streamSound->SetText(movie->m_streamSoundText.Str());
    if (due(M::kOmitTrace))
        Tick(m_omitTrace, s->omitTraceActions);
    if (due(M::kScriptLimit) && m_scriptLimit)
        m_scriptLimit->SetNumber(s->scriptStuckDelay);
    // Shares its bit with the compression tick above, since a change of target can reset both
    // values.
    if (due(M::kCompression) && m_compressType)
        m_compressType->SetValue(s->compressionType);
    if (due(M::kTelemetry))
        Tick(m_telemetry, s->enableTelemetry);
    if (due(M::kTelemetryPassword) && m_telemetryPassword)
        m_telemetryPassword->SetText(s->telemetryPassword.Str());
}

// Writes a target into a record by its name, asking first if the stage holds content the target
// can't play. It is static and works on the record it is given, so it needs no open page.
void PublishPageSWFView::SwitchToPlayerTarget(CPubSwfProperties* settings, const CString& name)
{
    if (!settings)
        return;
    // Kept so that a cancelled warning can put the previous player back.
    const CString oldPlayer = settings->externalPlayer;
    const int oldVersion = settings->version;
    PlayerManager* players = PlayerManager::Instance();
    if (PlayerLibrary* library = model::LibraryNamed(name)) {
        settings->externalPlayer = library->GetID();
        settings->version = library->GetVersion();
    } else {
        // The name is stored first and cleared again if it proves to be a numbered one. "Kesto
        // Player 9" ends with an empty externalPlayer and version 9 if 9 is in the numbered range,
        // while an unknown name stays as the ID with the version unchanged.
        settings->externalPlayer = name;
        for (int version = model::PublishPageSWFModel::kFirstNumberedPlayer;
             version <= model::PublishPageSWFModel::kLastNumberedPlayer; ++version) {
            CString text;
            text.Format(u"Kesto Player %d", version);
            if (name == text) {
                settings->externalPlayer.Empty();
                settings->version = version;
            }
        }
    }
    if (!name.IsEmpty() && !settings->externalPlayer.IsEmpty())
        if (PlayerLibrary* library = players->GetPlayerLibraryByID(settings->externalPlayer)) {
            // Brings the script version into the library's range. With a range of 1 to 2 a stored
            // 3 becomes 2; with 3 to 3 a stored 1 becomes 3.
            settings->actionScriptVersion = std::min(settings->actionScriptVersion, library->m_asVersion);
            settings->actionScriptVersion = std::max(settings->actionScriptVersion, library->m_minASVersion);
        }
    CSketchView* view = sketch_controller::GetActiveSketchView();
    if (view && settings->version <= 9) {
        // The warning is asked without its built-in conversion, because it also serves the font
        // question, where the stage's motion mustn't be touched. Each branch converts its own
        // content after consent.
        auto refused = [&](const char* key) { return model::Refuse3D(view, key, false); };
        if (view->Has3DMotionInside()) {
            if (refused(model::k3DPlayerKey)) {
                settings->externalPlayer = oldPlayer;
                settings->version = oldVersion;
                return;
            }
            view->Convert3DMotionTo2DMotion();
        } else if (CSketchDoc* document = view->GetDocument(); document && CFontElem::AnyDF4(document)) {
            if (refused(model::kFontPlayerKey)) {
                settings->externalPlayer = oldPlayer;
                settings->version = oldVersion;
                return;
            }
            // Runs after the warning has been accepted and covers the whole document, not just the
            // stage in view.
            CFontElem::ClearDF4(document);
        }
    }
    // Applied last so that it overrides the library range: a target of version 5 or lower always
    // ends with script 1.
    if (settings->version <= 5)
        settings->actionScriptVersion = 1;
}

void SwitchToPlayerTarget(CPubSwfProperties* settings, const CString& name)
{
    PublishPageSWFView::SwitchToPlayerTarget(settings, name);
}

} // namespace tarvel::dialogs
