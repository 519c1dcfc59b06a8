// The movie page of the Publish Settings dialog and the component package
// page that follows it. The movie page model edits the "Vector" section of
// the current profile, feeds the dialog's target and script popups and
// works out what the chosen target and script version allow; the view
// binds the page's controls to the section. The component package page
// keeps its availability, its output check box and "Export Swc" in step.
#pragma once

#include <memory>

#include "Publish/PubSwfProperties.h"
#include "TarvelDialogs/PublishPageView.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

class PlayerLibrary;

namespace nubraui::controls {
class UI_HotTextNumber;
}

namespace tarvel::model {

class PublishPageSWFInfo : public PublishPageInfo {
public:
    PublishPageSWFInfo();
};

class PublishPageSWCInfo : public PublishPageInfo {
public:
    PublishPageSWCInfo();
};

class PublishPageSWCModel;

class PublishPageSWFModel : public PublishPageModel {
public:
    // The numbered players a profile may name by version alone (Kesto
    // Player 5 to 9); they are no longer offered as targets.
    static constexpr int kFirstNumberedPlayer = 5;
    static constexpr int kLastNumberedPlayer = 9;

    // Value-change bits (push into the control).
    static constexpr unsigned kScriptIndex = 0x1, kScriptList = 0x2, kCompression = 0x8, kDeblocking = 0x10,
                              kPermitDebug = 0x20, kHardwareAccel = 0x100, kIncludeHidden = 0x800,
                              kOverrideSound = 0x1000, kPassword = 0x2000, kPlayerIndex = 0x4000, kProtect = 0x8000,
                              kQuality = 0x10000, kReport = 0x20000, kLocalSecurity = 0x40000, kEventSound = 0x80000,
                              kStreamSound = 0x100000, kScriptLimit = 0x200000, kOmitTrace = 0x400000,
                              kTelemetry = 0x1000000, kTelemetryPassword = 0x2000000;
    // Enable-change bits that differ from the value bits.
    static constexpr unsigned kScriptPopup = 0x2, kScriptSettings = 0x4, kPlayerSettings = 0x400;

    explicit PublishPageSWFModel(PublishPageInfo* info);

    void InitProperties(CSketchDoc* document) override;
    void LoadProperties() override;
    void SaveProperties() override;
    void RevertProperties() override;
    void Reset() override;
    CPubSwfProperties* GetProperties() const { return static_cast<CPubSwfProperties*>(m_edited); }
    CSketchDoc* GetDocument() const { return m_document; }

    void CurrentProfileChanged();
    // The user picked an entry of the target or the script popup.
    void CurrentPlayerChanged(int index);
    void CurrentScriptChanged(int index);
    // The runtime settings of a custom target (which need the script host);
    // otherwise nothing is shown and the answer is whether the target is
    // known.
    bool DoPlayerSettings();
    // Script version 3: the ActionScript 3.0 Settings of the working record.
    void DoScriptSettings();
    void SetSWCModel(PublishPageSWCModel* model) { m_swcModel = model; }
    PublishPageSWCModel* GetSWCModel() const { return m_swcModel; }

    // The steps behind a target or script change.
    void OnPlayerMayHaveChanged(bool userChange, int index, const CString& name);
    void OnASVersionChanged();
    void InitializePlayerAndASOptions();
    void UpdateActionScriptOptions(const CString& name, int playerVersion, bool reapply, bool userChange);
    bool UpdateLocalSecurity(PlayerLibrary* library);
    void UpdateHardwareAccel(PlayerLibrary* library);
    void UpdateSoundStrings();
    // The 3D warnings; false when the user refused the change.
    bool CheckPlayerChangeFor3D(int playerVersion);
    bool CheckASChangeFor3D(int scriptVersion);
    // The debugging password's rule: enabled under "Protect", else under
    // "Debugging Permitted" before script 3; emptied whenever disabled.
    void ApplyPasswordRule();

    // The lists.
    void LoadPlayerNameAndVersions(const CPubSwfProperties* properties, CString& name, int& playerVersion,
                                   int& scriptVersion) const;
    void FillVectorOfPlayerOptions(tarvel::utils::PopupItems& list);
    static int GetPlayerVersionIndex(const CString& name, const tarvel::utils::PopupItems& list);
    static void GetVersionAndPlayerName(const CString& name, int& playerVersion, CString& outName);
    static void FillVectorOfScriptOptions(const CString& name, int playerVersion, tarvel::utils::PopupItems& list);
    static int GetASVersionIndex(int scriptVersion, const tarvel::utils::PopupItems& list);
    // The script versions the named target takes. A player library gives
    // its own; a numbered player takes 1 (player 5), 1 to 2 (6 to 8) or 1
    // to 3 (9); any other name 3 only.
    static void GetScriptRange(const CString& name, int& minimum, int& maximum);
    // The script version entry `index` of the script list stands for.
    int ScriptVersionOfIndex(int index) const;

    // Read by the dialog and the view.
    bool m_scriptChoiceEnabled = true;
    bool m_scriptSettingsEnabled = false;
    bool m_passwordEnabled = true;
    bool m_compressEnabled = true;
    bool m_playerSettingsAvailable = false;
    bool m_localSecurityEnabled = true;
    bool m_hardwareAccelEnabled = true;
    bool m_scriptLimitEnabled = true;
    bool m_deblockingEnabled = true;
    bool m_telemetryPasswordEnabled = false;
    int m_scriptVersion = 3;
    int m_currentScript = 0;
    CString m_currentPlayerName;
    int m_playerVersion = 130;
    int m_currentPlayer = 0;
    int m_defaultPlayer = 0;
    CString m_eventSoundText;
    CString m_streamSoundText;
    tarvel::utils::PopupItems m_playerItems;
    tarvel::utils::PopupItems m_scriptItems;
    bool m_redrawStage = false;

private:
    void AfterSaveOrRevert();
    void EnableSWC(bool enable, bool switchOff);
    CSketchDoc* m_document = nullptr;
    PublishPageSWCModel* m_swcModel = nullptr;
};

class PublishPageSWCModel : public PublishPageModel {
public:
    using PublishPageModel::PublishPageModel;
    void SetPublishModels(PublishPageFormatsModel* formats, PublishPageSWFModel* movie)
    {
        m_formats = formats;
        m_movie = movie;
    }
    void UpdateEnableSWC(bool enable);
    void UpdateIncludeSWC(bool include);
    // True: the formats page's choice into "Export Swc"; false: "Export Swc"
    // into the formats page.
    void Sync(bool toProperties);

private:
    PublishPageFormatsModel* m_formats = nullptr;
    PublishPageSWFModel* m_movie = nullptr;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

using PublishPageSWCView = FileBrowsePageView;

class PublishPageSWFView : public FileBrowsePageView {
public:
    // The advanced part opens as it was left ("PublishKestoProperties",
    // "Show Advanced Options").
    explicit PublishPageSWFView(model::PublishPageInfo* info);
    ~PublishPageSWFView() override;
    bool IsExpandableView() override { return true; }
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void DetachControls() override;
    void EnableControls(bool all) override;
    void UpdateControls(bool all) override;

    // Writes the target of that name into the settings: a player library's
    // identifier and version, "Kesto Player 5" to "Kesto Player 9" the
    // numbered player, any other name as the identifier. The script version
    // is clamped into the library's range; player 9 and older ask about 3D
    // motion and new-format font symbols on the active stage (refused: the
    // old target stays); player 5 and older take script 1.
    static void SwitchToPlayerTarget(CPubSwfProperties* settings, const CString& name);

private:
    model::PublishPageSWFModel* Movie() const;
    CPubSwfProperties* Settings() const;
    void OnSoundButton(bool stream);

    std::shared_ptr<nubraui::controls::UI_Checkbox> m_compress, m_includeHidden, m_report, m_omitTrace, m_permitDebug,
        m_protect, m_deblock, m_overrideSound, m_telemetry;
    std::shared_ptr<nubraui::controls::UI_Popup> m_compressType, m_playbackSecurity, m_hardwareAccel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_scriptLimitLabel, m_passwordLabel, m_playbackSecurityLabel,
        m_hardwareAccelLabel, m_telemetryPasswordLabel;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_scriptLimit, m_quality;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_password, m_telemetryPassword;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_streamSound, m_eventSound;
};

} // namespace tarvel::dialogs
