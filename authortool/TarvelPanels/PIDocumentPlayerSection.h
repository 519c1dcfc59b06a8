// The document's publish section of the Properties panel: the publish
// profile's name, the target player, the script version and the document
// class, and the buttons that open the publish, script and runtime target
// settings. Changes go to the document's current publish profile.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TarvelPanels/PIDocumentModel.h"
#include "TarvelPanels/TarvelPI.h"

namespace nubraui::controls {
class UI_Popup;
class UI_StaticText;
}

namespace tarvel {

// What a change of target tells the rest of the application besides the
// code model: a hook until the device list exists (none by default).
struct DocumentPublishHooks {
    std::function<void()> updateDeviceListMenu;
};
DocumentPublishHooks& GetDocumentPublishHooks();

class UI_PictureButtonEnabler_Kesto;
class UI_TextButton_Kesto;
class UI_TextEdit_Kesto;
class PIDocumentPlayerSection;

class PIDocumentPlayerController : public PISectionController {
public:
    // The script versions the popup offers (one item each).
    static constexpr int kFirstOfferedASVersion = 3;
    static constexpr int kLastOfferedASVersion = 3;

    explicit PIDocumentPlayerController(PIDocumentPlayerSection* section);
    ~PIDocumentPlayerController() override;

    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIDocumentModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void ShowHideItems();
    void SyncDocClassString();
    void SyncCurrentProfileName();
    void SyncPlayerVersionString();
    void SyncASVersionString();

    void EditClassButtonChanged() { OnEditDocClass(); }
    void EditClassChanged();
    bool OnClassNameEditDone(CString name, UI_TextEdit_Kesto* field, const CString& previous);
    void OnEditDocClass();
    void ASVersionPopupChanged();
    void TargetPopupChanged();
    void TargetButtonChanged();
    void EditVayloButtonChanged();
    void EditActionScriptButtonChanged();

    bool IsEditGuardSet() const { return m_editGuard; }

private:
    CSketchDoc* Document() const;
    CSketchView* View() const;
    void RefreshTexts();

    PIDocumentModel* m_model = nullptr;
    std::shared_ptr<UI_PictureButtonEnabler_Kesto> m_editClass;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_asVersionLabel, m_profileName;
    std::shared_ptr<UI_TextEdit_Kesto> m_class;
    std::shared_ptr<UI_TextButton_Kesto> m_settings;
    std::shared_ptr<nubraui::controls::UI_Popup> m_target, m_asVersion;
    std::shared_ptr<UI_PictureButtonEnabler_Kesto> m_vaylo, m_asSettings;
    bool m_editGuard = false;
};

class PIDocumentPlayerSection : public PISection {
public:
    static constexpr int kSectionType = 14;
    PIDocumentPlayerSection() : PISection(u"piDocumentPlayer", false) {}
    ~PIDocumentPlayerSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    // Sets up the controls' player-version gates (also for controls made
    // without a layout).
    void ConfigureControls();
    void CreateController() override { m_controller = std::make_unique<PIDocumentPlayerController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIDocumentPlayerController* GetPlayerController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIDocumentPlayerSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIDocumentModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    std::shared_ptr<UI_PictureButtonEnabler_Kesto> editClassButton, vayloSettingsButton, asSettingsButton;
    std::shared_ptr<nubraui::controls::UI_StaticText> asVersionLabel, profileNameText;
    std::shared_ptr<UI_TextEdit_Kesto> classField;
    std::shared_ptr<UI_TextButton_Kesto> settingsButton;
    std::shared_ptr<nubraui::controls::UI_Popup> targetPopup, asVersionPopup;

private:
    std::unique_ptr<PIDocumentPlayerController> m_controller;
};

} // namespace tarvel
