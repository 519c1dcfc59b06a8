// The Component Definition dialog (Library > Component Definition...): the
// parameters of a movie clip symbol's component definition in a four-column
// tree (Name, Variable, Value, Type) with its button strip and cells edited
// in place by column and value type, the class that can supply the
// parameters (Class Check takes them over; Cancel gives the symbol its own
// back), the custom interface and live preview movies, the library icon,
// the lock, the Components panel display and tooltip, the edit frame and a
// required player version. The model writes the symbol on OK. Layout:
// "UserProperties".
#pragma once

#include <map>
#include <memory>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "TarvelDialogs/UserPropertiesIlskDialogModel.h"

class CDocumentPage;
class FontaroFontManager;

namespace nubraui::controls {
class UI_Checkbox;
struct UI_ControlChangedMessage;
class UI_HotTextNumber;
class UI_PictureSupplyMessage;
class UI_Popup;
class UI_StaticText;
class UI_TextButton;
class UI_TextEdit;
class UI_TreeCellTextEdit;
class UI_TreeCellNumberEdit;
class UI_TreeCellPopup;
class UI_TreeCellPopDlg;
class UI_TreeCellFont;
template <class SwatchButton> class UI_TreeCellColorOn;
} // namespace nubraui::controls

namespace tarvel {
class KestoColorSwatchButton;
class KestoPicturePopup;
namespace controls {
class UserPropertyParameterTree;
}
} // namespace tarvel

namespace tarvel::dialogs {

class UserPropertiesIlskDialog : public TarvelIlskDialog,
                                 public nubraui::controls::CellEditControlProvider,
                                 public controls::ItemTreeContainer {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    using ColorEditor = nubraui::controls::UI_TreeCellColorOn<KestoColorSwatchButton>;

    explicit UserPropertiesIlskDialog(model::UserPropertiesIlskDialogModel* model);
    ~UserPropertiesIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    // "placeholder" the parameter tree, "icon_popup" the icon menu, and the
    // number fields.
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }
    // A validated OK saves the model and tells that the definition changed.
    void HandleOkButton(bool ok) override;
    // After a Class Check the symbol gets its class and parameters back.
    void HandleCancelButton() override;

    // ----- The parameter list and its cells.
    virtual void OnRowSingleClickDown(Row* row, nubraui::controls::PointF point, uint8_t modifiers, unsigned column);
    void HandleSingleClick(controls::ItemTreeNode* item) override;
    void HandleDoubleClick(controls::ItemTreeNode* item, unsigned column) override;
    void HandleEditItem(controls::ItemTreeNode* item, const CString& text, unsigned column) override;
    std::shared_ptr<nubraui::controls::UI_InteractiveControlView> GetEditControl(Row* row, uint32_t column) override;
    std::u16string GetEditControlValue(nubraui::controls::UI_InteractiveControlView* editor) override;
    void InitialTree();
    void UpdateTreeItems();
    bool CheckAndEditCell(Row* row, unsigned column);
    void HandleTabKeyForCellEditControl(bool backward);
    void OnButtonPlus();
    void OnButtonMinus();
    void OnButtonMoveUp();
    void OnButtonMoveDown();
    void OnPopupDlgCtrl();
    void OnEditFontCombo(nubraui::controls::UI_ControlChangedMessage* message);

    // ----- The fields.
    void OnEditClassName();
    void OnSetClassName();
    void OnButtonClassCheck();
    void OnButtonSetCustomUI();
    void OnButtonSetLivePreview();
    void OnCheckboxLock();
    void OnCheckboxDisplayInPanel();
    void EnableToolTipField(bool enable);
    void OnSetToolTips();
    void OnSetEditFrame();
    void OnCheckboxReqPlayerVersion();

    // ----- The icon menu and the player version popup.
    void InitialCustomIconPopup();
    void OnCustomIconImageChanged();
    // The picture of item `item` of the icon menu: its icon at its size,
    // normal, at the message's scale factor.
    void GetIconMenuItemImage(nubraui::controls::UI_PictureSupplyMessage* message, int item);
    void InitPlayerPopUpCtrl();
    void OnPopupReqPlayerVersion();
    // The image names of the icon menu's 37 items.
    static const char* const sImageNames[37];

    controls::UserPropertyParameterTree* GetTree() const { return m_tree.get(); }
    int GetSelectedRow() const { return selectedRow; }
    int GetEditColumn() const { return editColumn; }
    bool ParametersEditable() const { return parametersEditable; }

private:
    // Minus, move up and move down by the selection, while editable.
    void EnableRowButtons();
    void EnableBar(bool plus, bool minus, bool up, bool down);
    controls::ItemTreeNode* SelectedItem() const;
    void SelectRow(int index);

    model::UserPropertiesIlskDialogModel* m_model;
    bool classApplied = false;
    bool parametersEditable = true;
    int selectedRow = -1;
    int editColumn = -1;
    FontaroFontManager* m_fontManager = nullptr;
    CString lastFontName;
    std::shared_ptr<controls::UserPropertyParameterTree> m_tree;
    std::unique_ptr<controls::ItemTreeController> m_controller;
    std::shared_ptr<nubraui::controls::UI_TreeCellTextEdit> m_textEditor;
    std::shared_ptr<nubraui::controls::UI_TreeCellNumberEdit> m_numberEditor;
    std::shared_ptr<nubraui::controls::UI_TreeCellPopup> m_popupEditor;
    std::shared_ptr<ColorEditor> m_colorEditor;
    std::shared_ptr<nubraui::controls::UI_TreeCellPopDlg> m_popDlgEditor;
    std::shared_ptr<nubraui::controls::UI_TreeCellFont> m_fontEditor;

    std::shared_ptr<nubraui::controls::UI_StaticText> m_parametersLabel;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_className;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_classCheck;
    std::shared_ptr<KestoPicturePopup> m_iconPopup;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_setCustomUI;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_customUI;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_setLivePreview;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_livePreview;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_lock;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_panelDisplay;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_tooltip;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_editFrame;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_requirePlayer;
    std::shared_ptr<nubraui::controls::UI_Popup> m_version;
};

// The player libraries' display names and versions the version popup
// offers, letter case ignored (rebuilt with each fill).
std::map<CString, int, bool (*)(const CString&, const CString&)>& mapVersionNameToID();

// Runs the dialog on the symbol page; 1 after OK, 2 otherwise.
int DoUserPropertiesIlskDialog(CDocumentPage* page);

} // namespace tarvel::dialogs
