// The symbol dialogs on one model and one layout ("SymbolProperties"):
// Create New Symbol, Convert to Symbol (with the registration grid),
// Duplicate Symbol and Symbol Properties (with its Edit button). The model
// proposes a free name, takes the last type and registration point used
// from the preferences, lets the folder be chosen through Move to Folder,
// checks the linkage of its fold-out section and refuses a name that
// another item of the target folder has, and on OK creates the symbol (the
// stage then moves the selection into it) or applies the edited settings
// (name, type, 9-slice scaling, linkage) as one "Symbol Properties" step.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Dialogs/LinkagePropertiesDialog.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Library/LibraryItem.h"

class CDocumentPage;

namespace nubraui::controls {
class UI_Checkbox;
class UI_Popup;
class UI_TextButton;
class UI_StaticText;
class UI_TextEdit;
}

namespace tarvel {
class UI_RegistrationControl_Kesto;
}

namespace tarvel::model {

class MoveToFolderModel;

class SymbolPropertiesModel : public LinkagePropertiesModel {
public:
    enum Mode { kCreate = 0, kConvert = 1, kProperties = 2, kDuplicate = 3 };
    // The type list's order: the dialog's item index.
    enum TypeIndex { kMovieClipIndex = 0, kButtonIndex = 1, kGraphicIndex = 2 };

    // Create New Symbol or Convert to Symbol in the view's document, into
    // `folder`.
    SymbolPropertiesModel(CSketchView* view, int mode, const TLibraryItemID& folder);
    // Symbol Properties of `page`, or (kDuplicate) the settings of a copy
    // of it named `name`.
    SymbolPropertiesModel(CSketchDoc* document, CDocumentPage* page, int mode = kProperties,
                          const CString& name = CString());
    ~SymbolPropertiesModel() override;

    // Create and Convert: a free name (empty refused), then the symbol
    // made and the type and registration point remembered. Properties:
    // the new name and type applied. A refusal shows why and answers false.
    bool ValidateAndApply() override;
    // Properties: whether OK would change the symbol (its name, type,
    // linkage or 9-slice scaling).
    bool SomethingChanged() const;
    // The symbol created, or edited; null while none was made.
    CDocumentPage* GetPage() const override { return page; }
    // The page kind of the type index: movie clip 2, button 1, the index 3
    // kind 3, anything else graphic (0).
    int GetSymbolType() const;
    static int TypeIndexOfKind(int kind);
    // The type chosen: the linkage's reaction to it; guides are turned
    // off and refused for buttons and graphics, allowed again (still off)
    // for movie clips.
    void UpdateSymbolType(int index);
    // Move to Folder for the symbol's destination (nothing moves yet): true
    // once a destination was confirmed, `folderPathText` naming it.
    bool SelectFolder();

    // Properties: the symbol; Create, Convert and Duplicate: the symbol
    // made.
    CDocumentPage* page = nullptr;
    // Duplicate: the symbol copied.
    CDocumentPage* duplicateOf = nullptr;
    TLibraryItemID folderID = kNoParentID;
    int mode = kCreate;
    int typeIndex = -1;
    int registrationPoint = -1;
    CString initialName;
    bool showRegistration = false;
    // 9-slice scaling wanted (guides are made for movie clips only).
    bool scale9 = false;
    // Open the symbol for editing after OK.
    bool editAfter = false;
    // The guides check box may be used (movie clips only).
    bool guidesAllowed = true;
    // What the dialog shows: the Edit button (Properties), the folder link
    // (not for Properties, nor for a symbol made for a given folder) and
    // its text.
    bool showEditButton = false;
    bool showFolder = true;
    CString folderPathText;
    // The guides box's value and enabled state changed since the dialog
    // last showed them.
    enum : unsigned { kGuidesBit = 0x1 };
    unsigned symbolChangedValues = 0;
    unsigned symbolChangedEnables = 0;

    // The symbol this one is updated from in another document: that
    // document's file, the symbol's library path there, whether it is
    // updated before publishing, its item there; and the file and path
    // the dialog started with.
    CString sourceFilePath;
    CString sourceLibraryPath;
    bool autoUpdate = false;
    TLibraryItemID sourceID = kNullItemID;
    CString initialSourceFilePath;
    CString initialSourceLibraryPath;
    // Update Now asked for the symbol to be brought up to date from its
    // source on OK, even when the link stays as it was.
    bool updateNow = false;
    // The symbols the source list offers (library paths): those of the
    // document last chosen, else the linked one alone.
    std::vector<CString> sourceSymbols;
    // The source section changed since the dialog last showed it.
    enum : unsigned { kSourceBit = 0x4 };
    void SetSourceLibraryPath(const CString& path);
    // Browse for the source document: a document file other than this one,
    // read without being shown (no script runs); it becomes the source file,
    // and its symbol of the linked path, else its first, the source symbol.
    // False when cancelled, or when the file cannot be read or holds no
    // symbol (a caution says so); the source stays as it was.
    bool ChooseSourceDocument();
    // The library paths of the symbols of the document file at `path`,
    // opened without being shown; nothing when it cannot be read.
    static std::optional<std::vector<CString>> SymbolsOfDocument(const CString& path);

    // A move into the folder chosen (Move to Folder's rules) instead of
    // the folder the symbol was made for.
    bool folderMove = false;
    std::unique_ptr<MoveToFolderModel> folderChoice;

private:
    bool PropertiesNameIsOK();
    // The folder the name must be free in: the symbol's, or the
    // destination chosen (kNullItemID for a new folder, which is empty).
    TLibraryItemID TargetFolder() const;
    void InitializeFolderPath();
    void InitializeTypeBaseClass();
    void ShowNameMessage(const char* key) const;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SymbolPropertiesDialog : public LinkagePropertiesDialog {
public:
    explicit SymbolPropertiesDialog(model::SymbolPropertiesModel* model);
    ~SymbolPropertiesDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // The linkage section folds out (its state is remembered).
    bool IsExpandable() override { return true; }
    void UpdateAllDisabledStates() override;

private:
    void UpdateSymbolControls();
    void EnableSymbolControls();
    void OnEditSymbol();
    // OK, and the symbol brought up to date from its source in the same step.
    void OnUpdateNow();
    void OnFolderPathLink();
    // The source file's name, the symbol list and the update box.
    void UpdateSourceControls();

    model::SymbolPropertiesModel* m_model;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name;
    std::shared_ptr<nubraui::controls::UI_Popup> m_types;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_gridLabel;
    std::shared_ptr<UI_RegistrationControl_Kesto> m_grid;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_folderLabel;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_folderLink;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_scale9;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_edit;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_sourceBrowse;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_sourceUpdate;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_sourceFile;
    std::shared_ptr<nubraui::controls::UI_Popup> m_sourceSymbol;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_autoUpdate;
};

// Create New Symbol (`convert` false) or Convert to Symbol for the view:
// the new page after OK, null after Cancel. A test's answerer
// (SetCreateSymbolAnswerer) takes the window's place: its answer is checked
// as OK checks the typed values, and a refused one counts as Cancel.
CDocumentPage* ShowCreateSymbolDialog(CSketchView* view, bool convert, TLibraryItemID& folder);
// Symbol Properties: 1 when it closed with OK, 2 otherwise.
int DoSymbolPropertiesDialog(CSketchDoc* document, CDocumentPage* page);
// Duplicate Symbol (the Library's): the copy's name, type and 9-slice
// scaling; the copy after OK, null otherwise.
CDocumentPage* DoDuplicateSymbolIlskDialog(CSketchDoc* document, CDocumentPage* page, const CString& proposedName);
// Makes these dialogs the ones the stage and the Library ask through:
// Create New Symbol, Convert to Symbol and the name of a duplicate (the
// Library panel runs Duplicate Symbol itself).
void InstallSymbolDialogs();

} // namespace tarvel::dialogs
