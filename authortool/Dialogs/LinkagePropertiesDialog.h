// The Linkage Properties dialog of one library item, and the linkage part
// of the bitmap, sound and symbol dialogs: fourteen controls of the layout
// "LinkageProperties" bound to a LinkagePropertiesModel. Changed values and
// enabled states come from the model's bit sets; each control's own
// player-version enabler can keep it disabled; the Check and Edit buttons
// look up or open the class files; a failed check or OK puts the focus in
// the field concerned.
#pragma once

#include <memory>

#include "Dialogs/LinkagePropertiesModel.h"
#include "Dialogs/TarvelIlskForms.h"

class CLibraryItem;
class CPlayerVersionUIEnable;

namespace nubraui::controls {
class UI_Checkbox;
class UI_PictureButton;
class UI_StaticText;
class UI_TextEdit;
struct UI_ControlChangedMessage;
} // namespace nubraui::controls

namespace tarvel::dialogs {

// Whether the enabler's feature is there for the document's script and
// player versions (false for none).
bool GetASPlayerEnabled(CPlayerVersionUIEnable* enabler);

class LinkagePropertiesDialog : public ExpandableOptionDialog {
public:
    explicit LinkagePropertiesDialog(model::LinkagePropertiesModel* model);
    ~LinkagePropertiesDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    bool IsExpandable() override { return false; }
    // A refused OK puts the focus in the field concerned.
    void HandleOkButton(bool validated) override;
    virtual bool IsExpanded() { return m_linkageModel->m_expanded; }
    virtual void UpdateAllDisabledStates();
    void UpdateControls();
    void EnableControls();
    void FocusControls();

    void OnSymbolExportAS(nubraui::controls::UI_ControlChangedMessage* message);
    void OnSymbolExportInFrame(nubraui::controls::UI_ControlChangedMessage* message);
    void OnSymbolExportSharing(nubraui::controls::UI_ControlChangedMessage* message);
    void OnSymbolImportSharing(nubraui::controls::UI_ControlChangedMessage* message);
    void OnCheckDefinition(nubraui::controls::UI_ControlChangedMessage* message);
    void OnEditDefinition(nubraui::controls::UI_ControlChangedMessage* message);
    void OnCheckBaseClass(nubraui::controls::UI_ControlChangedMessage* message);
    void OnEditBaseClass(nubraui::controls::UI_ControlChangedMessage* message);
    void OnStringsChanged(nubraui::controls::UI_ControlChangedMessage* message);

    bool ClosedForClassEdit() const { return m_closedForClassEdit; }
    // The dialogs that hold the linkage on their tab 1: a click on tab 0
    // from there checks the linkage without applying it; a failed check
    // puts the focus in the field concerned and keeps the tab.
    bool MayLeaveLinkageTab(unsigned long currentTab, unsigned long clickedTab);

protected:
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_exportAS;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_exportFrame;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_exportSharing;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_importSharing;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_class;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_baseClass;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_url;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_classLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_baseClassLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_urlLabel;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_classCheck;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_classEdit;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_baseCheck;
    std::shared_ptr<nubraui::controls::UI_PictureButton> m_baseEdit;
    model::LinkagePropertiesModel* m_linkageModel;
    bool m_closedForClassEdit = false;
    // The player and script versions from which the class field is offered;
    // the font embedding dialog asks for newer ones.
    int m_classFieldPlayer = 6;
    int m_classFieldScript = 2;
};

// The Linkage Properties dialog of `item` (nothing without one). OK has
// written the linkage as one undoable step.
void DoLinkagePropertiesDialog(CSketchDoc* document, CLibraryItem* item);

} // namespace tarvel::dialogs
