// Editing Properties for several library items at once: the model that
// classifies the selection, owns the setting models of its group (symbols,
// bitmaps or sounds) and of the linkage, checks the linkage on OK and runs
// the script the setting models write over the library's selected items as
// one undoable step.
#pragma once

#include <memory>

#include "Dialogs/DialogModel.h"
#include "Dialogs/EditMultipleManager.h"
#include "Library/LibraryItem.h"

class CLibraryController;

namespace tarvel::model {

class MultipleItemsEditDialogModel : public DialogModel {
public:
    // Which field a refused OK puts the focus in.
    enum : int { kNoField = 0, kEmptyClass = 1, kClassDefinition = 2, kNoURL = 3 };

    MultipleItemsEditDialogModel(CSketchDoc* doc, CSketchView* view, const TVectorOfLibraryItems& items,
                                 bool linkageOnly);

    void Initialize() override;
    void CreateSubModels();
    void SetDefaultSoundCompression();
    void SetDefaultExportFrame();
    // The linkage checked, then the script run; false keeps the dialog
    // open (a message was shown, `errorField` names the field).
    bool ValidateAndApply() override;
    bool VerifyLinkageChanges();
    // The whole script text of the edit.
    CString BuildScript();
    // Builds and runs the script; false when the run failed (taken back
    // whole, the host showed why).
    bool CommitChanges();
    bool RunMultipleEditCommand(const CString& script);
    // Whether the library's selection already is the items, and the
    // selection given back after the run (its folders' contents included)
    // would be the same again: the run then leaves the selection alone.
    static bool SelectionIsAlready(const CLibraryController& library, const TVectorOfLibraryItems& items,
                                   const TVectorOfLibraryItems& givenBack);
    // CheckDefinition of the linkage model with its message shown.
    int ProcessLinkageDefinition(CString& location, bool& inSWC, bool allowNative);

    TVectorOfLibraryItems items;
    bool linkageOnly = false;
    int groupType = 0;
    bool hasGraphic = false;
    bool hasMovieClipAndButton = false;
    int bitmapGroupType = -1;
    int soundGroupType = -1;
    bool showSymbolGroup = false;
    bool showBitmapGroup = false;
    bool showSoundGroup = false;
    CString title;
    int errorField = kNoField;
    std::unique_ptr<CMultipleSymbolModel> symbolModel;
    std::unique_ptr<CMultipleBitmapModel> bitmapModel;
    std::unique_ptr<CMultipleSoundModel> soundModel;
    std::unique_ptr<CMultipleLinkageModel> linkageModel;
};

} // namespace tarvel::model

#include <vector>

#include "Dialogs/TarvelIlskDialog.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_HotTextNumber;
class UI_Popup;
class UI_RadioButton;
class UI_StaticText;
class UI_TextEdit;
class UI_View;
} // namespace nubraui::controls

namespace tarvel::dialogs {

class MultipleItemsEditDialog;

// One group of the dialog: its controls mirror a setting model, and its
// handlers write it.
class MultipleItemView {
public:
    explicit MultipleItemView(MultipleItemsEditDialog* dialog) : dialog(dialog) {}
    virtual ~MultipleItemView() = default;
    virtual void InitView()
    {
        InitControls();
        UpdateFromModel();
    }
    virtual void ConnectControls() = 0;
    virtual void EnableView(bool enable);
    bool IsViewEnabled() const { return enabled; }
    virtual void InitControls() = 0;
    virtual void UpdateFromModel() = 0;
    virtual void UpdateControls() {}

    std::shared_ptr<nubraui::controls::UI_View> groupNode;
    MultipleItemsEditDialog* dialog;
    bool enabled = true;
};

class MultipleSymbolView;
class MultipleBitmapView;
class MultipleSoundView;
class MultipleLinkageView;
class MultipleSharingView;

class MultipleItemsEditDialog : public TarvelIlskDialog {
public:
    explicit MultipleItemsEditDialog(model::MultipleItemsEditDialogModel* model);
    ~MultipleItemsEditDialog() override;

    void CreateSubViews();
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void InitExpandState(corvane::sheet_ptr sheet) override;
    bool IsExpandable() override { return true; }
    int GetButtonLayout() override { return 1; }
    void HandleOkButton(bool valid) override;
    void HandleCancelButton() override;
    void SetLinkageViewsDisabled(bool disabled);

    model::MultipleItemsEditDialogModel* model;
    std::unique_ptr<MultipleSymbolView> symbolView;
    std::unique_ptr<MultipleBitmapView> bitmapView;
    std::unique_ptr<MultipleSoundView> soundView;
    std::unique_ptr<MultipleLinkageView> linkageView;
    std::unique_ptr<MultipleSharingView> sharingView;

private:
    std::vector<MultipleItemView*> Views() const;
};

// Runs the edit modally over `items` of the document (Linkage:
// `linkageOnly`).
void DoMultipleItemsEditDialog(CSketchDoc* doc, CSketchView* view, const TVectorOfLibraryItems& items, bool linkageOnly);

} // namespace tarvel::dialogs
