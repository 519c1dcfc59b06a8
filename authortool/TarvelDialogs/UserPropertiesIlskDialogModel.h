// The model of the Component Definition dialog: an editable copy of a movie
// clip symbol's component definition (parameters, class, live preview and
// custom interface movies, icon, lock, Components panel display and
// tooltip, edit frame, required player version), with the parameters a
// second time as the rows of the dialog's parameter tree. The symbol
// changes only through ReloadUserProps, Revert and SaveResults. It works
// without a dialog too (the built-in suite drives it directly).
#pragma once

#include <vector>

#include "Components/ComponentDefinition.h"
#include "Components/SmartClipMovie.h"
#include "Components/UserProps.h"
#include "Dialogs/DialogModel.h"
#include "Dialogs/ItemTreeNode.h"

class CDocumentPage;

namespace tarvel::model {

// One parameter's row: name, variable, value text, type name, and (column
// 4 and above) the type name the tree draws the value by.
class UserPropertyParameterItem : public controls::ItemTreeNode {
public:
    ~UserPropertyParameterItem() override = default;
    std::u16string GetLabel(unsigned column) const override;

    CString name;
    CString variable;
    CString valueText;
    CString typeName;
    CString drawnTypeName;
};

class UserPropertiesIlskDialogModel : public DialogModel {
public:
    // The class name verdicts.
    static constexpr int CLASSNAME_NONE_ERROR = 11;
    static constexpr int CLASSNAME_IDENTIFIER_ERROR = 22;
    static constexpr int CLASSNAME_NOT_FOUND_ERROR = 33;
    // The icon codes: a built-in icon i is kFirstIconCode + i (0 to 35).
    static constexpr int kFirstIconCode = 24343;
    static constexpr int kCustomIconCode = 538;
    static constexpr int kBuiltInIconCount = 36;
    // The cell edit types.
    enum CellEditType : int {
        kEditText = 0,
        kEditNumber = 1,
        kEditPopup = 2,
        kEditValueDialog = 3,
        kEditColor = 4,
        kEditFont = 5,
        kEditNone = 6,
    };

    // The model of the page's definition (none without a page), initialised.
    explicit UserPropertiesIlskDialogModel(CDocumentPage* page);
    ~UserPropertiesIlskDialogModel() override;

    // Everything from the symbol, the type names offered and the rows.
    void Initialize() override;
    // An empty class name, or one that names a class, passes; otherwise the
    // message and false. Writes nothing.
    bool ValidateAndApply() override;
    // Writes the model into the symbol; no undo step.
    void SaveResults();
    // The symbol's class name and parameters as they were at Initialize.
    void Revert();
    // The symbol takes the class name and reloads its parameters, which the
    // model then takes over.
    void ReloadUserProps();
    void BuildTreeContent();
    int GetItemVectorNumber() const { return static_cast<int>(items.size()); }

    void DoAdd(controls::ItemTreeNode* after);
    void DoDelete(controls::ItemTreeNode* item);
    void DoMoveUp(controls::ItemTreeNode* item);
    void DoMoveDown(controls::ItemTreeNode* item);
    int GetCellEditType(controls::ItemTreeNode* item, unsigned column);
    // A committed cell text (nothing when it equals the cell's).
    void UpdateItems(controls::ItemTreeNode* item, const CString& text, unsigned column);
    // The default value of the item's (new) type.
    void UpdateDefaultValue(UserPropertyParameterItem* item);
    int ValidateClassname(CString& name);
    void UpdateLivePreview();
    void UpdateCustomUI();

    // The position of an item in `items`, -1 when it is none of them.
    int IndexOf(const controls::ItemTreeNode* item) const;
    CDocumentPage* GetPage() const { return m_page; }

    std::vector<controls::ItemTreeNode*> items;  // owned
    std::vector<CString> typeNames;
    std::vector<CString> choiceList;
    CSmartClipMovie livePreview;
    bool livePreviewChanged = false;
    CString livePreviewText;
    CSmartClipMovie customUI;
    bool customUIChanged = false;
    CString customUIText;
    bool parametersLocked = false;
    bool displayInPanel = false;
    bool tooltipEnabled = false;
    CString tooltip;
    int32_t iconCode = kFirstIconCode;
    CString customIconPath;
    CString className;
    CString initialClassName;
    int32_t editFrame = 0;
    int32_t playerVersion = 0;
    bool requirePlayerVersion = false;
    CPropertySymbol* symbol = nullptr;
    CUserProps parameters;
    CUserProps initialParameters;

private:
    void ClearItems();
    CDocumentPage* m_page = nullptr;
};

// The one-line description of a definition's movie: "(none)", or its file's
// name followed by " (embedded)" or " (external)".
CString DescribeSmartClipMovie(CSmartClipMovie& movie);

} // namespace tarvel::model
