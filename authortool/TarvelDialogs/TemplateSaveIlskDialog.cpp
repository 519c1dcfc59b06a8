/*
 * Asks for a name, category and description and saves the document as a template under them. The
 * controls' change handlers copy their text into the model, and OK runs ValidateAndApply, which
 * checks the names, builds the path and saves. The names pass through templateFolders on the way:
 * ValidateNames stores them there and TemplateFilePath reads them back, so that order matters. A
 * refusal leaves a field number in errorField, from which HandleOkButton picks the control to
 * focus.
 */
#include "TarvelDialogs/TemplateSaveIlskDialog.h"

#include <algorithm>
#include <filesystem>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Alerts/OptionalDialog.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"

namespace tarvel::model {

namespace {

constexpr char kTemplateDirectoryKey[] = "$$$/private/IDS_TEMPLATE_DIRECTORY=Templates";
constexpr char kBadCharsKey[] = "$$$/private/IDS_TEMPLATE_BAD_FILE_CHARS=./\\[]:;=,*?<>|";

// Strips spaces, tabs, line ends and the ideographic space (0x3000) from both ends and keeps those
// inside. For " a b " first stops at 1 and last at 4, which gives "a b". Text of blanks alone
// brings first up to last, so the second loop does nothing and the result is empty.
CString Trimmed(const CString& text)
{
    const std::u16string& s = text.Str();
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000; };
    size_t first = 0, last = s.size();
    while (first < last && blank(s[first]))
        ++first;
    while (last > first && blank(s[last - 1]))
        --last;
    return CString(s.substr(first, last - first));
}

// The error_code overload turns a failed lookup into false instead of an exception.
bool IsFolder(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_directory(std::filesystem::u8path(path.ToUtf8()), ec);
}

} // namespace

// The folder name is set in the initializer list because Initialize, called from the body, already
// hands it to InitData.
TemplateSaveIlskDialogModel::TemplateSaveIlskDialogModel(CSketchDoc* document)
    : DialogModel(document), templatesFolderName(u"Templates")
{
    Initialize();
}

TemplateSaveIlskDialogModel::~TemplateSaveIlskDialogModel() = default;

// Without a document templateFolders stays null, so the other methods test it before use or make
// one.
void TemplateSaveIlskDialogModel::Initialize()
{
    if (!m_document)
        return;
    templateFolders = std::make_unique<TemplateFolderInfo>();
    templateFolders->SetDescription(m_document->GetTemplateDescription());
    templateFolders->InitData(templatesFolderName);
    description = templateFolders->GetDescription();
}

// The trimmed text is written back to the caller even when the name is refused, so the model's
// field changes either way.
bool TemplateSaveIlskDialogModel::IsValidFilename(CString& text, bool showMessage)
{
    text = Trimmed(text);
    const bool valid = SketchUtilities::IsValidFilename(text);
    if (!valid && showMessage) {
        if (text.IsEmpty()) {
            SketchUtilities::DisplayMessageBox("$$$/IDS_TEMPLATE_BLANK=The field cannot be left blank.",
                                               alertstyle::kIconStop, false);
        } else {
            // @1 takes the second argument, the list of characters; the refused text goes in as
            // @0, which this message does not use.
            CStringZ message;
            message.ReplaceInString("$$$/IDS_TEMPLATE_BAD_NAME=The name must be less than 250 characters long and "
                                    "cannot contain any of the following characters: @1",
                                    text, CString(LoadLocalizedText(kBadCharsKey)));
            SketchUtilities::DisplayMessageBox(message.GetString(), alertstyle::kIconStop, false);
        }
    }
    return valid;
}

// Falls back to the application's folder when the user has none. This is for reading a path back;
// TemplateFilePath does without the fallback because it names a file to write.
CString TemplateSaveIlskDialogModel::TemplatesRoot()
{
    const CString user = SketchUtilities::GetConfigurationPath(kTemplateDirectoryKey, false, SketchUtilities::kUserConfig);
    if (IsFolder(user))
        return user;
    return SketchUtilities::GetConfigurationPath(kTemplateDirectoryKey, false, SketchUtilities::kAppConfig);
}

// Name and category come from templateFolders, not from templateName and category, so
// ValidateNames has to have stored them first. With create false no category folder is made, which
// lets the path be used for a mere existence check.
CString TemplateSaveIlskDialogModel::TemplateFilePath(bool create, bool* missedUserFolder) const
{
    // Templates are only ever written into the user's own folder: the
    // application's folder is shared and is not the user's to change.
    const CString folder =
        SketchUtilities::GetConfigurationPath(kTemplateDirectoryKey, create, SketchUtilities::kUserConfig);
    if (missedUserFolder)
        *missedUserFolder = !IsFolder(folder);
    if (!IsFolder(folder))
        return CString();
    CString categoryName, name;
    if (templateFolders) {
        templateFolders->GetCategory(categoryName, -1);
        templateFolders->GetDocument(name, -1, -1);
    }
    const CString categoryFolder = folder + categoryName + u"/";
    // A document kept as a document folder is saved as one, in a folder of
    // the template's name.
    const bool asFolder = m_document && m_document->IsFolderFormat();
    const CString fileFolder = asFolder ? categoryFolder + name + u"/" : categoryFolder;
    if (create) {
        // A folder that cannot be made is left to the save to report.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::u8path(fileFolder.ToUtf8()), ec);
    }
    return fileFolder + name + (asFolder ? u".xks" : u".ksa");
}

// The name is checked before the category, so errorField is 1 when both are bad. The later steps
// run with both names already trimmed.
bool TemplateSaveIlskDialogModel::ValidateNames()
{
    if (!IsValidFilename(templateName, true)) {
        errorField = 1;
        return false;
    }
    if (!IsValidFilename(category, true)) {
        errorField = 2;
        return false;
    }
    errorField = 0;
    if (!templateFolders)
        templateFolders = std::make_unique<TemplateFolderInfo>();
    // These must be stored before the path is asked for, since TemplateFilePath builds it from
    // them.
    templateFolders->SetDocumentName(templateName);
    templateFolders->SetCategoryName(category);
    templateFolders->SetDescription(description);
    const CString file = TemplateFilePath(false);
    if (!file.IsEmpty() && SketchUtilities::FileExists(file)) {
        CString base = file;
        GetBaseFileName(base);
        base = RemoveFileExtension(base);
        CStringZ question;
        question.ReplaceInString("$$$/IDS_TEMPLATE_EXISTS=@0 already exists.^n^nDo you want to replace it?", base);
        if (SketchUtilities::DisplayMessageBox(question.GetString(), alertstyle::kOkCancel, false) !=
            alertstyle::kAnswerOk) {
            // Declining the replacement counts as a name error, so the focus goes to the name
            // field for another try.
            errorField = 1;
            return false;
        }
    }
    return true;
}

// Nothing in the document changes until the names are accepted and the user's folder is found; the
// description, the file name and the SWF history are touched after that. When the folder is
// missing errorField is still 0, so no field takes the focus.
bool TemplateSaveIlskDialogModel::ValidateAndApply()
{
    if (!ValidateNames())
        return false;
    bool missedUserFolder = false;
    const CString file = TemplateFilePath(true, &missedUserFolder);
    if (missedUserFolder) {
        // Nothing is saved and the dialog stays, so another name or Cancel
        // can follow.
        SketchUtilities::DisplayMessageBox("$$$/IDS_TEMPLATE_OVERRIDE=^nIf you cannot change the permissions,^nyou "
                                           "must create a new Templates directory^nin your user-level configuration "
                                           "folder.",
                                           alertstyle::kIconStop, false);
        return false;
    }
    if (m_document) {
        m_document->SetTemplateDescription(templateFolders->GetDescription());
        m_document->SetTemplateFilename(file);
        kestopro::Application* app = kestopro::Application::Get();
        CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
        if (view) {
            templateFolders->SetPreviewFrame(view->ActiveFrame());
            // A negative frame is raised to 0 before the cast, because -1 as uint32_t would become
            // 4294967295.
            m_document->SetTemplatePreviewFrame(static_cast<uint32_t>(std::max(0, view->ActiveFrame())));
        }
        m_document->EraseSWFHistory();
        // The save-as writes the document whether or not it had changes.
        m_document->SetModifiedFlag(true, true);
        if (app)
            app->SaveSpecificDocIfModified(m_document, file.Str());
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr int kSaveFocusReason = 2;

} // namespace

TemplateSaveIlskDialog::~TemplateSaveIlskDialog()
{
    if (m_preview)
        m_preview->Destroy();
}

void TemplateSaveIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::KestoPlaceholderAdapterFactory;
}

void TemplateSaveIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_EDIT_NAME");
    m_description = GetNode<UI_TextEdit>("UI_EDIT_DESCRIPTION");
    m_category = GetNode<UI_Popup>("UI_POPUP_CATEGORY");
    m_preview = GetNode<TemplatePreview>("UI_TEMPLATE_PREVIEW");
}

// The model's strings follow the controls from here on, so ValidateAndApply can read the model
// alone. SetupControls comes last, once the handlers are in place.
void TemplateSaveIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->templateName); });
    if (m_description)
        m_description->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_description, m_model->description); });
    if (m_category)
        m_category->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_category, m_model->category); });
    SetupControls();
}

void TemplateSaveIlskDialog::SetupControls()
{
    if (!m_model)
        return;
    if (m_preview) {
        m_preview->ShowBorder(false);
        m_preview->PreviewFromActiveDoc();
    }
    if (m_description)
        utils::SetStringValue(*m_description, m_model->description);
    if (m_category) {
        m_category->SetPopupType(1);
        m_category->RemoveAllItems();
        if (m_model->templateFolders) {
            for (int i = 0; i < m_model->templateFolders->GetNumCategories(); ++i) {
                CString name;
                m_model->templateFolders->GetCategory(name, i);
                m_category->AddItem(name.Str());
            }
        }
    }
    // The field starts with the category the document came from, if any.
    if (m_category)
        m_category->SetValueString(std::u16string());
    // The category was cleared before these early returns, so a document with no usable template
    // path leaves the field empty and the model's name and category as they were.
    CSketchDoc* document = m_model->GetDocument();
    if (!document)
        return;
    const CString root = model::TemplateSaveIlskDialogModel::TemplatesRoot();
    CString path = document->GetTemplateFilename();
    if (root.IsEmpty() || path.Find(root.GetString()) < 0)
        return;
    // root, category, "/", name, extension
    path = RemoveFileExtension(path);
    // For a path ending in "Templates/Ads/Banner", its extension already removed, the last slash
    // gives the name "Banner" and the one before it the category "Ads".
    const int nameSlash = path.ReverseFind(u'/');
    if (nameSlash < 0)
        return;
    m_model->templateName = path.Mid(nameSlash + 1);
    path = path.Left(nameSlash);
    const int categorySlash = path.ReverseFind(u'/');
    m_model->category = categorySlash < 0 ? path : path.Mid(categorySlash + 1);
    if (m_name)
        utils::SetStringValue(*m_name, m_model->templateName);
    if (m_category)
        utils::SetStringValue(*m_category, m_model->category);
}

// With errorField 0 the focus stays where it is, as after a missing user folder, which neither
// field can cure.
void TemplateSaveIlskDialog::HandleOkButton(bool ok)
{
    if (ok)
        return;
    if (m_model->errorField == 1 && m_name)
        m_name->UI_GainKeyboardFocus(kSaveFocusReason);
    else if (m_model->errorField == 2 && m_category)
        m_category->UI_GainKeyboardFocus(kSaveFocusReason);
}

void DoTemplateSaveIlskDialog(CSketchDoc* document)
{
    if (!document)
        return;
    TarvelWarningDialog warning("$$$/IDS_SAVE_TEMPLATE_W_SWFHIST_TITLE=Save As Template Warning",
                                "$$$/IDS_SAVE_AS_TEMPLATE_DIALOG=SWF history data will be cleared if saved as template.",
                                "$$$/IDS_SAVE_AS_TEMPLATE_YES=Save As Template", "$$$/IDS_CANCEL=Cancel", 1048, true,
                                false, false, nullptr, false);
    // Answer 2 leaves before the model exists, so the document is untouched.
    if (warning.DoModal() == 2)
        return;
    auto model = std::make_unique<model::TemplateSaveIlskDialogModel>(document);
    auto dialog = std::make_unique<TemplateSaveIlskDialog>(model.get());
    dialog->Launch(u"TemplateSave", u"", nullptr);
    // The dialog holds a plain pointer to the model, so it has to go first.
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
