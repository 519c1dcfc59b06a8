// The compiled clip header of the Properties panel: the movie clip icon,
// the instance name and the compiled clip's library name.
#pragma once

#include <memory>
#include <string>

#include "TarvelPanels/TarvelPI.h"

namespace nubraui::controls {
class UI_StaticText;
}

namespace tarvel {

class UI_PictureButton_Kesto;

class PISWFModel : public PIModel {
public:
    static constexpr int kModelID = 9;
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_SWF"; }
    // The new model has an empty library name until UpdateModel runs.
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PISWFModel>(); }
    void UpdateModel() override { SetTargetInfo(); }

    void SetTargetInfo();
    void ApplyInstanceNameChanges(const CString& name);
    void OnInstanceNameChange(const CString& name);
    const CString& GetLibraryName() const { return m_libraryName; }

private:
    // Written by SetTargetInfo alone, so it is as fresh as the last UpdateModel.
    CString m_libraryName;
};

class PISWFHeaderSection;

class PISWFHeaderController : public PISectionController {
public:
    explicit PISWFHeaderController(PISWFHeaderSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    // A model of another type turns into null here, which the controller's methods treat as having
    // no model.
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PISWFModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void PutSettingsToUI();
    void UpdateASControl();
    void InstanceNameEditChanged();

private:
    // Not owned: the controller never deletes it, so the model must outlive its use here or be
    // replaced through SetModel.
    PISWFModel* m_model = nullptr;
    // These three share ownership with the section's public pointers, and each may be null if the
    // lookup found no control.
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> m_name;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_libraryName;
    std::shared_ptr<UI_PictureButton_Kesto> m_script;
};

class PISWFHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 34;
    PISWFHeaderSection() : PISectionHeader(u"piSWFHdr") {}
    ~PISWFHeaderSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    // Assigning a new controller destroys the one held before.
    void CreateController() override { m_controller = std::make_unique<PISWFHeaderController>(this); }
    void ConnectControls() override
    {
        // A call made before CreateController connects nothing and is not remembered, so it has to
        // be repeated afterwards.
        if (m_controller)
            m_controller->ConnectControls();
    }
    // Gives out a plain pointer, null before CreateController; ownership stays with the section.
    PISectionController* GetController() override { return m_controller.get(); }
    // The copy starts bare, with no controls and no controller, and needs the same setup calls as
    // any other section.
    PISectionP NewSection() override { return Make<PISWFHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    // Taken from the model class so that the two IDs cannot drift apart.
    int GetModelID() override { return PISWFModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeCompiledClip; }

    std::shared_ptr<UI_PictureButton_Kesto> proxyButton;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> nameField;
    std::shared_ptr<nubraui::controls::UI_StaticText> libraryNameText;
    std::shared_ptr<UI_PictureButton_Kesto> scriptButton;

private:
    std::unique_ptr<PISWFHeaderController> m_controller;
};

} // namespace tarvel
