// The Properties panel's accessibility section: whether the movie or the
// selected instance or text is accessible, whether its children are, the
// automatic labelling, and its accessible name, description, shortcut and
// tab index. An edit is one undoable step of the object's record; an
// unnamed instance whose settings leave the defaults gets a generated name.
#pragma once

#include <memory>
#include <string>

#include "TarvelPanels/TarvelPI.h"

class CAccessibleInfo;

namespace nubraui::controls {
class UI_StaticText;
class UI_View;
}

namespace tarvel {

class UI_Checkbox_Kesto;
class UI_TextEdit_Kesto;
class UI_MultiLineScrollTextEdit_Kesto;

class PIAccessibilityModel : public PIModel {
public:
    static constexpr int kModelID = 37;
    // What the section edits.
    enum Target : int {
        kNothing = 0,
        kDocument = 1,
        kMovieClip = 2,
        kButton = 3,
        kDynamicText = 4,
        kInputText = 5,
        kCompiledClip = 7,
    };

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PANEL_ACCESS"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIAccessibilityModel>(); }
    void UpdateModel() override;

    // Stores the settings in the target's record as one step and names an
    // unnamed instance. The target is looked up again first: when it is no
    // longer the one read, nothing is stored.
    void SetAccessibiltyInfo(bool silent, const CString& name, const CString& description, const CString& shortcut,
                             const CString& tabIndex, bool forceSimple, bool noAutoLabeling);

    // Generated names from the document's counter (which they advance); a
    // number whose name an object of the timeline already has is skipped.
    CString NextComponentName();
    CString NextMovieClipName();
    CString NextButtonName();
    CString NextTextName();

    int targetKind = kNothing;
    CAccessibleInfo* record = nullptr;
    CPicObj* target = nullptr;

private:
    struct Found {
        int kind = kNothing;
        CAccessibleInfo* record = nullptr;
        CPicObj* object = nullptr;
    };
    Found FindTarget() const;
    CString NextName(const char* patternKey);
};

class PIAccessibilitySection;

class PIAccessibilityController : public PISectionController {
public:
    explicit PIAccessibilityController(PIAccessibilitySection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIAccessibilityModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    PIAccessibilityModel* GetAccessibilityModel() const { return m_model; }

    // A change of an enabled input control stores the settings.
    void OnControlChanged(nubraui::controls::UI_View* control);
    void ShowHideItems();
    void PutSettingsToUI();
    void ApplyChanges();

private:
    PIAccessibilityModel* m_model = nullptr;
    PIAccessibilitySection* m_section;
};

class PIAccessibilitySection : public PISection {
public:
    static constexpr int kSectionType = 62;
    PIAccessibilitySection() : PISection(u"piAccessibility", false) {}
    ~PIAccessibilitySection() override { m_controller.reset(); }

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIAccessibilityController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIAccessibilityController* GetAccessibilityController() const { return m_controller.get(); }
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PIAccessibilitySection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIAccessibilityModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;

    void ShowAccessible(bool show);
    void ShowChildAccessible(bool show);
    void ShowAutoLabel(bool show);
    void ShowEditName(bool show);
    void ShowEditShortcut(bool show);
    void ShowEditTabIndex(bool show);
    void ShowEditDesc(bool show);

    std::shared_ptr<UI_Checkbox_Kesto> objectAccessible, childAccessible, autoLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> nameLabel, shortcutLabel, tabIndexLabel, descLabel;
    std::shared_ptr<UI_TextEdit_Kesto> name, shortcut;
    std::shared_ptr<nubraui::controls::UI_TextEdit> tabIndex;
    std::shared_ptr<UI_MultiLineScrollTextEdit_Kesto> description;

private:
    std::unique_ptr<PIAccessibilityController> m_controller;
};

} // namespace tarvel
