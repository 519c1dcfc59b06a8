/*
 * Asks for the name and editor of a new or existing ActionScript class or interface and then has
 * it created or opened. DoCreateClassIlskDialog fills a model from the preferences, runs the
 * dialog on it, saves the choices and passes the result to CreateActionScriptClassWith. That
 * either hands the class to Kesto Builder or records a request in the shared sSDC, which
 * DoScriptDocCreate carries out at once or, when deferred, on a later call. The dialog's controls
 * write straight into the model, so the model has to outlive the dialog.
 */
#include "Dialogs/CreateClassDialog.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ASCompilerShared/ActionScriptScan.h"
#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/TextDocument.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace {

constexpr char16_t kAppSection[] = u"Application";
constexpr char16_t kClassEditorKey[] = u"ClassEditor";
constexpr char16_t kDontAskKey[] = u"DontAskForClassEditor";
// These two texts are the stored values of the editor preference as well, so changing one makes
// saved choices unreadable.
constexpr char16_t kKestoBuilder[] = u"Kesto Builder";
constexpr char16_t kKestoProfessional[] = u"Kesto Professional";

// The templates a configuration folder starts with; a user's own edited
// template file is never replaced.
struct DefaultTemplate {
    const char* name;
    const char* text;
};
// The %...% markers are written to the template files as they stand; nothing here fills them in.
constexpr DefaultTemplate kDefaultTemplates[] = {
    {"standardClass_as3.as",
     "package %PACKAGE_NAME% {\n\n\tpublic class %CLASS_NAME% {\n\n\t\tpublic function %CLASS_NAME%() {\n"
     "\t\t\t// constructor code\n\t\t}\n\t}\n}\n"},
    {"boundClass_as3.as",
     "package %PACKAGE_NAME% {\n\n\timport %BASE_CLASS_PATH%;%AUTO_IMPORTS%\n\n\tpublic class %CLASS_NAME% extends "
     "%BASE_CLASS_NAME% {%AUTO_ELEMENTS%\n\n\t\tpublic function %CLASS_NAME%() {\n\t\t\t// constructor code\n"
     "\t\t}\n\t}\n}\n"},
    {"standardInterface_as3.as", "package %PACKAGE_NAME% {\n\n\tpublic interface %CLASS_NAME% {\n\n\t}\n}\n"},
};

// Writes the default templates that are not there yet. Without a configuration path it does
// nothing, and folder errors end up in the error code rather than as exceptions.
void EnsureTemplates()
{
    namespace fs = std::filesystem;
    const CString root = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kLocalData);
    if (root.IsEmpty())
        return;
    const fs::path folder = fs::path(root.ToUtf8()) / "ActionScript 3.0" / "Templates";
    std::error_code error;
    fs::create_directories(folder, error);
    for (const DefaultTemplate& t : kDefaultTemplates) {
        const fs::path file = folder / t.name;
        if (fs::exists(file, error))
            continue;
        // Binary mode keeps the line feeds as they are on Windows. The temporary stream closes its
        // file at the end of the statement.
        std::ofstream(file, std::ios::binary) << t.text;
    }
}

// Hands a new document to the application and makes it the active one. Without an application the
// document is destroyed here and null is returned.
kestopro::BaseDocument* AddScriptDocument(std::unique_ptr<kestopro::BaseDocument> document)
{
    kestopro::Application* app = kestopro::Application::Get();
    if (!app || !document)
        return nullptr;
    // The plain pointer is taken before the move, since the application owns the document
    // afterwards and the unique_ptr is empty.
    kestopro::BaseDocument* added = document.get();
    app->AddDocument(std::move(document));
    added->SetDirty(true);
    app->SetActiveDocument(added);
    return added;
}

} // namespace

namespace kestopro {

BaseDocument* CreateActionScriptClass(const CString& className, const CString& baseClass)
{
    // Runs before the document is constructed, so the template files are on disk by then.
    EnsureTemplates();
    return AddScriptDocument(std::make_unique<ASClassDocument>(className.Str(), baseClass.Str()));
}

BaseDocument* CreateActionScriptInterface(const CString& className, const CString& baseClass)
{
    EnsureTemplates();
    return AddScriptDocument(std::make_unique<ASInterfaceDocument>(className.Str(), baseClass.Str()));
}

BaseDocument* OpenASDocument(const CString& path, bool)
{
    Application* app = Application::Get();
    if (!app)
        return nullptr;
    revozodod::filesupport::File file(path.Str());
    // A DocumentOpenError becomes a message box and a null result. Other exceptions pass through
    // to the caller; DoScriptDocCreate catches them.
    try {
        return app->OpenDocument(&file);
    } catch (const DocumentOpenError& e) {
        SketchUtilities::DisplayMessageBox(CString::FromUtf8(e.what()).GetString(), 0x30, false);
    }
    return nullptr;
}

// Routes the class to the chosen editor. True means handed over, not that a document exists:
// Builder and deferred requests return before any result is known here, and an editor that is
// neither Builder nor Pro returns true with nothing done.
bool CreateActionScriptClassWith(ActionScriptEditorType editor, const CString& className, const CString& baseClass,
                                 CSketchDoc* document, bool isInterface, bool editExisting, bool defer)
{
    if (editor == kEditorKestoBuilder) {
        // Only the name of an existing class is checked here; a new name typed into the dialog is
        // checked there on each edit.
        if (editExisting && !tarvel::dialogs::CreateClassIlskDialog::IsValidClassnameIdentifier(className)) {
            SketchUtilities::DisplayMessageBox(
                "$$$/IDS_VALID_IDENTIFIER_ERROR=Class names must be valid identifiers. Please enter a class name that "
                "contains only alphanumeric characters or supported symbols.",
                0, false);
            return false;
        }
        CSketchView::HarrowbyEditClassInBuilder(document ? document->GetPathName() : CString(), className,
                                                baseClass, isInterface);
        return true;
    }
    if (editor != kEditorKestoPro)
        return true;
    // Without a document or a name no lookup is made, and the class counts as new.
    bool exists = false;
    CString location;
    if (document && !className.IsEmpty()) {
        if (AuthASC* compiler = AuthASC::GetInstance(document, false, false, true)) {
            if (compiler->ClassDefinitionExists(className, false, false, false)) {
                bool inLibrary = false;
                compiler->GetClassDefinitionLocation(className, location, inLibrary, false, false, nullptr);
                exists = true;
                // The class's ".as" file; a compiled definition has none.
                if (inLibrary)
                    location = CString();
            }
            // Pairs with GetInstance above, and is needed whether or not the class was found.
            AuthASC::ReleaseInstance(compiler);
        }
    }
    // There is a single request slot, so a new request replaces one still pending. For a class
    // found only in compiled form createNew is false and the path is empty: DoScriptDocCreate then
    // neither creates nor opens anything, and this function returns false unless deferred.
    tarvel::dialogs::ScriptDocumentCreator& request = tarvel::dialogs::sSDC;
    request.pending = true;
    request.createNew = !exists;
    request.isInterface = isInterface;
    request.className = className;
    request.baseClassName = baseClass;
    request.filePath = location;
    // The request stays pending until someone calls DoScriptDocCreate.
    if (defer)
        return true;
    return tarvel::dialogs::DoScriptDocCreate() != nullptr;
}

} // namespace kestopro

namespace tarvel::model {

// Loads the saved choices. Any stored editor text other than "Kesto Builder", in whatever case,
// means Professional.
void CreateClassModel::Initialize()
{
    m_cancelled = false;
    const CString editor =
        kestoprocore::KSPreferences::GetProfileString(kAppSection, kClassEditorKey, kKestoProfessional);
    m_editor = editor.CompareNoCase(CString(kKestoBuilder)) == 0 ? kestopro::kEditorKestoBuilder
                                                                 : kestopro::kEditorKestoPro;
    // Only the low byte counts: a stored 1 gives true, a stored 256 gives false.
    m_dontAsk = (kestoprocore::KSPreferences::GetProfileInt(kAppSection, kDontAskKey, 0) & 0xFF) != 0;
}

bool CreateClassModel::ValidateAndApply()
{
    if (sketch_controller::ValidateCreateClassChanges(this))
        sketch_controller::ApplyCreateClassChanges(this);
    return true;
}

} // namespace tarvel::model

namespace tarvel::sketch_controller {

bool ValidateCreateClassChanges(model::CreateClassModel*)
{
    return true;
}

void ApplyCreateClassChanges(model::CreateClassModel* model)
{
    if (!model)
        return;
    // kEditorNone is stored as an empty text, which Initialize does not take for Builder.
    const char16_t* editor = model->m_editor == kestopro::kEditorKestoBuilder ? kKestoBuilder
                             : model->m_editor == kestopro::kEditorKestoPro   ? kKestoProfessional
                                                                              : u"";
    kestoprocore::KSPreferences::WriteProfileString(kAppSection, kClassEditorKey, editor);
    kestoprocore::KSPreferences::WriteProfileInt(kAppSection, kDontAskKey, model->m_dontAsk ? 1 : 0);
}

} // namespace tarvel::sketch_controller

namespace tarvel::dialogs {

using namespace nubraui::controls;

ScriptDocumentCreator sSDC;

BuilderInstalledTest& GetBuilderInstalledTest()
{
    // Empty unless someone assigns a test; BuilderInstalled then asks the sketch view instead.
    static BuilderInstalledTest test;
    return test;
}

namespace {

CString Localised(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

bool BuilderInstalled()
{
    return GetBuilderInstalledTest() ? GetBuilderInstalledTest()() : CSketchView::IsKestoBuilderInstalled();
}

} // namespace

CreateClassIlskDialog::CreateClassIlskDialog(model::CreateClassModel* model, bool isInterface, bool editExisting)
    : TarvelIlskDialog(model),
      m_model(model),
      m_emptyNameMessage(Localised(isInterface ? "$$$/IDS_INTERFACENAMEEMPTY_ERROR=Please enter an interface name."
                                               : "$$$/IDS_CLASSNAMEEMPTY_ERROR=Please enter a class name.")),
      m_invalidNameMessage(Localised("$$$/IDS_CLASSNAMEINVALID_ERROR=Error: Invalid characters")),
      m_interface(isInterface),
      m_editExisting(editExisting)
{
}

CreateClassIlskDialog::~CreateClassIlskDialog() = default;

// The naming rule for Builder: ASCII letters, digits, "&", "." and "_", with no digit in first
// place. "my.Class2" passes, "2Class" and "my-Class" fail. An empty name passes too, so callers
// that need a name must test for that themselves.
bool CreateClassIlskDialog::IsValidClassnameIdentifier(const CString& text)
{
    const std::u16string& s = text.Str();
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool digit = c >= u'0' && c <= u'9';
        if (!(letter || digit || c == u'&' || c == u'.' || c == u'_'))
            return false;
        if (i == 0 && digit)
            return false;
    }
    return true;
}

void CreateClassIlskDialog::InitControls()
{
    // The editor choices are fetched only when the question is to be asked. In the other case
    // their pointers are not set, which is why later code tests them before use.
    if (!m_model->m_dontAsk) {
        m_proRadio = GetNode<UI_RadioButton>("UI_KESTOPRO_RADIO");
        m_builderRadio = GetNode<UI_RadioButton>("UI_KESTOBUILDER_RADIO");
        m_dontShowCheck = GetNode<UI_Checkbox>("UI_DONTSHOWAGAIN_CHECK");
    }
    if (!m_editExisting) {
        m_classNameEdit = GetNode<UI_TextEdit>("UI_CLASSNAME_EDIT");
        m_classNameError = GetNode<UI_StaticText>("UI_CLASSNAME_ERROR");
        m_ok = GetNode<UI_TextButton>("UI_OK");
        // The first check below always shows its state.
        m_lastError = -1;
    }
    UpdateControls();
    UpdateClassNameError();
}

void CreateClassIlskDialog::ConnectControls()
{
    if (m_proRadio)
        m_proRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnKestoProfessional(); });
    if (m_builderRadio)
        m_builderRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnKestoBuilder(); });
    if (m_dontShowCheck)
        m_dontShowCheck->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDontShowAgainChecked(); });
    if (m_classNameEdit)
        m_classNameEdit->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnClassNameEdited(message); });
}

void CreateClassIlskDialog::HandleCancelButton()
{
    // DoCreateClassIlskDialog sets the flag again from the dialog's response once the dialog has
    // closed.
    m_model->m_cancelled = true;
}

void CreateClassIlskDialog::UpdateControls()
{
    // Any editor but Builder marks the Professional button, so one of the two is marked whatever
    // the model holds.
    if (m_proRadio)
        utils::CheckCtrl(*m_proRadio, m_model->m_editor != kestopro::kEditorKestoBuilder);
    if (m_builderRadio)
        utils::CheckCtrl(*m_builderRadio, m_model->m_editor == kestopro::kEditorKestoBuilder);
    if (m_dontShowCheck)
        utils::CheckCtrl(*m_dontShowCheck, m_model->m_dontAsk);
    // The field is written only when it differs from the model, so a refresh after switching
    // editors leaves the typed text alone.
    if (!m_editExisting && m_classNameEdit && m_classNameEdit->GetText() != m_model->m_className.Str())
        utils::SetStringValue(*m_classNameEdit, m_model->m_className);
}

// Rates the name as 0 valid, 1 empty or 2 invalid, and shows the error text and the OK button to
// match. OK is enabled for state 0 only. Editing an existing class has no name field and needs no
// check.
void CreateClassIlskDialog::UpdateClassNameError()
{
    if (m_editExisting)
        return;
    int state = 0;
    const CString& name = m_model->m_className;
    if (name.IsEmpty()) {
        state = 1;
    } else if (m_model->m_editor == kestopro::kEditorKestoBuilder) {
        state = IsValidClassnameIdentifier(name) ? 0 : 2;
    } else {
        CString undotted = name;
        // The scanner checks a single identifier, so the package dots are taken out first:
        // "a.b.Hero" is tested as "abHero".
        undotted.Remove(u'.');
        state = CActionScriptScan::IsValidIdentifier(undotted.GetString()) ? 0 : 2;
    }
    // While the state stays the same the controls are left alone, so typing does not redraw the
    // message at each key.
    if (state == m_lastError)
        return;
    m_lastError = state;
    if (m_classNameError) {
        // In state 0 the text is set as well but hidden by the next line.
        utils::SetStringValue(*m_classNameError, state == 1 ? m_emptyNameMessage : m_invalidNameMessage);
        m_classNameError->SetVisible(state != 0);
    }
    if (m_ok && m_ok->IsEnabled() != (state == 0))
        utils::EnableCtrl(*m_ok, state == 0);
}

void CreateClassIlskDialog::OnKestoProfessional()
{
    // A radio button also reports losing its mark. Without this test the button just switched off
    // would set its own editor again.
    if (m_proRadio && m_proRadio->GetValue() == 0)
        return;
    m_model->m_editor = kestopro::kEditorKestoPro;
    // The two editors accept different names, so the name is rated again after the editor has
    // changed: "a&b" passes the Builder rule.
    UpdateClassNameError();
    UpdateControls();
}

void CreateClassIlskDialog::OnKestoBuilder()
{
    if (m_builderRadio && m_builderRadio->GetValue() == 0)
        return;
    m_model->m_editor = kestopro::kEditorKestoBuilder;
    UpdateClassNameError();
    UpdateControls();
}

void CreateClassIlskDialog::OnDontShowAgainChecked()
{
    m_model->m_dontAsk = m_dontShowCheck && m_dontShowCheck->GetValue() != 0;
}

void CreateClassIlskDialog::OnClassNameEdited(UI_ControlChangedMessage* message)
{
    if (!message || message->kind > 2 || !m_classNameEdit)
        return;
    // The model takes the new text first, because the check reads the name from the model.
    utils::GetStringValue(*m_classNameEdit, m_model->m_className);
    UpdateClassNameError();
}

// Returns the editor used, or -1 when the user cancelled or the class could not be handed over. A
// null document means the one in the active sketch view, and may still be null after that.
int DoCreateClassIlskDialog(CSketchDoc* document, bool isInterface, bool editExisting, const char16_t* className,
                            const char16_t* baseClassName, CString* resultName, bool defer)
{
    if (!document) {
        kestopro::Application* app = kestopro::Application::Get();
        CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
        document = view ? view->GetDocument() : nullptr;
    }
    auto model = std::make_unique<model::CreateClassModel>(document);
    model->m_interface = isInterface;
    model->m_editExisting = editExisting;
    model->Initialize();
    // For an existing class the name passed in is the result; only a creation replaces it with the
    // name from the dialog.
    CString result = className ? CString(className) : CString();
    if (className)
        model->m_className = className;
    const bool installed = BuilderInstalled();
    std::unique_ptr<CreateClassIlskDialog> dialog;
    // Creating needs the dialog for the name. Editing needs it only to choose an editor, so it is
    // skipped when Builder is not installed or the user asked not to be asked. The test comes
    // before m_dontAsk is overwritten below.
    if (!editExisting || (installed && !model->m_dontAsk))
        dialog = std::make_unique<CreateClassIlskDialog>(model.get(), isInterface, editExisting);
    // Without Builder there is no choice to offer: Professional is forced, and m_dontAsk selects
    // the simple layout when creating.
    if (!installed) {
        model->m_editor = kestopro::kEditorKestoPro;
        model->m_dontAsk = true;
    }
    const char16_t* layout = editExisting ? (isInterface ? u"EditInterface" : u"EditClass")
                             : isInterface ? (model->m_dontAsk ? u"CreateInterfaceSimple" : u"CreateInterface")
                                           : (model->m_dontAsk ? u"CreateClassSimple" : u"CreateClass");
    if (dialog) {
        dialog->Launch(layout, u"", nullptr);
        model->m_cancelled = dialog->GetResponse() == 0;
        if (dialog->GetResponse() != 0) {
            // The forced values are not the user's choice and must not be saved as such. No editor
            // and "ask again" are stored instead, and the forced values are put back for the rest
            // of this function.
            if (!installed) {
                model->m_editor = kestopro::kEditorNone;
                model->m_dontAsk = false;
            }
            sketch_controller::ApplyCreateClassChanges(model.get());
            if (!installed) {
                model->m_editor = kestopro::kEditorKestoPro;
                model->m_dontAsk = true;
            }
        }
    }
    if (!editExisting && !model->m_cancelled)
        result = model->m_className;
    // Written on cancel too; the caller then gets back the name it passed in, or an empty one.
    if (resultName)
        *resultName = result;
    // Copied out because the model is destroyed before they are used.
    const int editor = model->m_editor;
    const bool cancelled = model->m_cancelled;
    // The dialog goes first, since it holds a plain pointer to the model.
    dialog.reset();
    model.reset();
    if (cancelled)
        return -1;
    const CString baseClass = baseClassName ? CString(baseClassName) : CString();
    if (!kestopro::CreateActionScriptClassWith(static_cast<kestopro::ActionScriptEditorType>(editor), result,
                                               baseClass, document, isInterface, editExisting, defer))
        return -1;
    // A class without a base class name logs "New AS3 Class file Created in Kesto Pro"; with base
    // "Sprite" the word "file" gives way to "Sprite". Nothing is logged after a cancel or a
    // failure.
    CString event = u"New AS3 ";
    event += isInterface ? u"Interface " : u"Class ";
    event += baseClassName ? baseClass : CString(u"file");
    event += u" Created in Kesto ";
    event += editor == kestopro::kEditorKestoBuilder ? u"Builder" : u"Pro";
    JSObjKesto::LogUsageEvent(CString(u"Sketch Command"), CString(), event);
    return editor;
}

// Carries out the request left in sSDC and returns the script document, or null when nothing is
// pending or nothing could be created or opened.
kestopro::BaseDocument* DoScriptDocCreate()
{
    if (!sSDC.pending)
        return nullptr;
    kestopro::BaseDocument* result = nullptr;
    if (sSDC.createNew) {
        result = sSDC.isInterface ? kestopro::CreateActionScriptInterface(sSDC.className, sSDC.baseClassName)
                                  : kestopro::CreateActionScriptClass(sSDC.className, sSDC.baseClassName);
    } else if (!sSDC.filePath.IsEmpty()) {
        const revozodod::filesupport::File file(sSDC.filePath.Str());
        if (file.Exists()) {
            try {
                kestopro::Application* app = kestopro::Application::Get();
                // A file that is already open is brought to the front instead of being opened
                // twice. If it is open as something other than an ActionScript document it still
                // gets the focus, but the result is null.
                if (kestopro::BaseDocument* open = app ? app->GetBaseDocumentIfOpen(file) : nullptr) {
                    open->BringDocumentToFocus();
                    result = open->IsASDocument() ? open : nullptr;
                } else {
                    result = kestopro::OpenASDocument(sSDC.filePath, false);
                }
            } catch (...) {
                result = nullptr;
            }
        } else {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_FAILEDOPENAS3FILE=Failed to open ActionScript file: @0", sSDC.filePath);
            SketchUtilities::DisplayMessageBox(text.GetString(), 48, false);
        }
    }
    // Cleared after success and failure alike, so a request is tried once and a failed one is not
    // repeated by the next call.
    sSDC.pending = false;
    return result;
}

} // namespace tarvel::dialogs
