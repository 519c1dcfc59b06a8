// The Create Class dialog and the requests for script class files: a new
// ActionScript 3.0 class or interface (its name, and the editor to use when
// the external script editor is installed), or the file of an existing
// class opened for editing. This application's editor creates the new
// document from the class template or opens the class file in a script
// tab; the request is held in `sSDC` until DoScriptDocCreate runs it.
#pragma once

#include <functional>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class CSketchDoc;

namespace kestopro {
class BaseDocument;

// 1 this application's script editor, 2 the external script editor.
enum ActionScriptEditorType : int { kEditorNone = 0, kEditorKestoPro = 1, kEditorKestoBuilder = 2 };

// Hands the request to the editor: the external one gets the document's
// path and the names (a refused name shows its message and answers false);
// this application's fills `sSDC` (whether the class exists is asked of
// the document's class look-up) and, unless deferred, runs
// DoScriptDocCreate at once (false when that gave no document).
bool CreateActionScriptClassWith(ActionScriptEditorType editor, const CString& className, const CString& baseClass,
                                 CSketchDoc* document, bool isInterface, bool editExisting, bool defer);
// A new, unsaved class (interface) document from the template of the
// configuration folder's "ActionScript 3.0/Templates", in a script tab and
// made current.
BaseDocument* CreateActionScriptClass(const CString& className, const CString& baseClass);
BaseDocument* CreateActionScriptInterface(const CString& className, const CString& baseClass);
// The class file in a script tab (added to the recent files); null after
// the error message.
BaseDocument* OpenASDocument(const CString& path, bool unused = false);

} // namespace kestopro

namespace nubraui::controls {
class UI_Checkbox;
class UI_RadioButton;
class UI_StaticText;
class UI_TextButton;
class UI_TextEdit;
} // namespace nubraui::controls

namespace tarvel::model {

class CreateClassModel : public DialogModel {
public:
    explicit CreateClassModel(CSketchDoc* document) : DialogModel(document) {}
    // The editor and the don't-ask choice from the preferences.
    void Initialize() override;
    // Saves the choice; always true.
    bool ValidateAndApply() override;

    int m_editor = kestopro::kEditorKestoPro;
    CString m_className;
    bool m_dontAsk = false;
    bool m_cancelled = false;
    bool m_interface = false;
    bool m_editExisting = false;
};

} // namespace tarvel::model

namespace tarvel::sketch_controller {
bool ValidateCreateClassChanges(model::CreateClassModel* model);
void ApplyCreateClassChanges(model::CreateClassModel* model);
} // namespace tarvel::sketch_controller

namespace tarvel::dialogs {

class CreateClassIlskDialog : public TarvelIlskDialog {
public:
    CreateClassIlskDialog(model::CreateClassModel* model, bool isInterface, bool editExisting);
    ~CreateClassIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void HandleCancelButton() override;
    void UpdateControls();
    void UpdateClassNameError();

    void OnKestoProfessional();
    void OnKestoBuilder();
    void OnDontShowAgainChecked();
    void OnClassNameEdited(nubraui::controls::UI_ControlChangedMessage* message);

    // ASCII letters, digits, "&", "." and "_", not starting with a digit;
    // the empty text passes.
    static bool IsValidClassnameIdentifier(const CString& text);
    int GetLastErrorState() const { return m_lastError; }

private:
    model::CreateClassModel* m_model;
    CString m_emptyNameMessage;
    CString m_invalidNameMessage;
    bool m_interface;
    bool m_editExisting;
    int m_lastError = 0;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_proRadio, m_builderRadio;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_dontShowCheck;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_classNameEdit;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_classNameError;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_ok;
};

// The pending request of a script document.
struct ScriptDocumentCreator {
    bool pending = false;
    CString className;
    CString baseClassName;
    bool createNew = false;
    bool isInterface = false;
    CString filePath;
};
extern ScriptDocumentCreator sSDC;

// Asks (when it must) and hands the request on: the editor used (1 or 2),
// or -1 after Cancel or a refused request. `resultName` receives the name
// (also on Cancel).
int DoCreateClassIlskDialog(CSketchDoc* document, bool isInterface, bool editExisting, const char16_t* className,
                            const char16_t* baseClassName, CString* resultName, bool defer);
// Runs the pending request: the new or opened script document, or null.
kestopro::BaseDocument* DoScriptDocCreate();

// Whether the external script editor is installed (tests answer for it).
using BuilderInstalledTest = std::function<bool()>;
BuilderInstalledTest& GetBuilderInstalledTest();

} // namespace tarvel::dialogs
