#include "TarvelDialogs/SymbolPropertiesDialog.h"

#include <optional>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SymbolDialogs.h"
#include "Dialogs/Alerts.h"
#include "Dialogs/SketchControllerApply.h"
#include "TarvelDialogs/MoveToFolderDialog.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Library/panel/LibraryItemModel.h"
#include "Library/panel/LibraryPanelModel.h"
#include "Library/panel/standin/LibraryDialogs.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/SymbolNameIlskDialog.h"
#include "TarvelDialogs/SymbolPropertiesApply.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kDefaultTypeKey = u"CreateNewSymbolDefaultType";
constexpr const char16_t* kDefaultRegistrationKey = u"Default Registration Point";

CString Text(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

} // namespace

SymbolPropertiesModel::SymbolPropertiesModel(CSketchView* view, int mode, const TLibraryItemID& folder)
    : LinkagePropertiesModel(view ? view->GetDocument() : nullptr, view, nullptr), folderID(folder), mode(mode)
{
    if (view)
        pendingName = view->ProposeNewSymbolName(folderID);
    typeIndex = kestoprocore::KSPreferences::GetProfileInt(kSettings, kDefaultTypeKey, kMovieClipIndex);
    if (typeIndex < kMovieClipIndex || typeIndex > kGraphicIndex)
        typeIndex = kMovieClipIndex;
    registrationPoint = kestoprocore::KSPreferences::GetProfileInt(kSettings, kDefaultRegistrationKey, 0);
    if (registrationPoint < -1 || registrationPoint > 8)
        registrationPoint = 0;
    showRegistration = mode == kConvert;
    initialName = pendingName;
}

SymbolPropertiesModel::SymbolPropertiesModel(CSketchDoc* document, CDocumentPage* edited, int mode,
                                             const CString& name)
    : LinkagePropertiesModel(document, nullptr, edited), mode(mode)
{
    if (mode == kDuplicate) {
        // The copy's settings start as the original's; the copy is made on
        // OK.
        duplicateOf = edited;
        libraryItem = nullptr;
        linkageProps = nullptr;
    } else {
        page = edited;
    }
    if (edited) {
        edited->GetNameForLibrary(pendingName);
        if (mode == kDuplicate)
            pendingName = name;
        typeIndex = TypeIndexOfKind(edited->GetSymbolType());
        registrationPoint = edited->GetCenter();
        folderID = edited->GetParentID();
        scale9 = edited->GetScale9();
        if (const CLinkageProps* linkage = edited->GetLinkageProps())
            if (const CLibraryItemSourceInfo* source = linkage->GetSourceInfo()) {
                sourceFilePath = source->GetFilePath();
                sourceLibraryPath = source->GetLibraryPath();
                autoUpdate = source->GetAutoUpdate() != 0;
                // A copy is no item of the source document.
                sourceID = mode == kDuplicate ? kNullItemID : source->GetID();
            }
    }
    initialName = pendingName;
    initialSourceFilePath = sourceFilePath;
    initialSourceLibraryPath = sourceLibraryPath;
}

SymbolPropertiesModel::~SymbolPropertiesModel() = default;

int SymbolPropertiesModel::TypeIndexOfKind(int kind)
{
    switch (kind) {
    case CDocumentPage::kMovieClip:
        return kMovieClipIndex;
    case CDocumentPage::kButton:
        return kButtonIndex;
    case 3:
        return 3;
    default:
        return kGraphicIndex;
    }
}

int SymbolPropertiesModel::GetSymbolType() const
{
    switch (typeIndex) {
    case kMovieClipIndex:
        return CDocumentPage::kMovieClip;
    case kButtonIndex:
        return CDocumentPage::kButton;
    case 3:
        return 3;
    default:
        return CDocumentPage::kGraphic;
    }
}

bool SymbolPropertiesModel::SomethingChanged() const
{
    if (!page)
        return false;
    CString current;
    page->GetNameForLibrary(current);
    if (!(pendingName == current) || GetSymbolType() != page->GetSymbolType() || scale9 != page->GetScale9() ||
        LinkagePropertiesModel::SomethingChanged())
        return true;
    // The link to a source symbol is part of the linkage.
    const CLinkageProps* linkage = page->GetLinkageProps();
    const CLibraryItemSourceInfo* source = linkage ? linkage->GetSourceInfo() : nullptr;
    return source && (!(sourceFilePath == source->GetFilePath()) || !(sourceLibraryPath == source->GetLibraryPath()) ||
                      autoUpdate != (source->GetAutoUpdate() != 0));
}

// The edited name: "/" becomes "-"; it must be free in the symbol's folder
// (a change of letter case alone is allowed) and usable.
bool SymbolPropertiesModel::PropertiesNameIsOK()
{
    pendingName.Replace(u"/", u"-");
    page->SanitizeItemName(pendingName);
    if (pendingName.IsEmpty()) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_TEMPLATE_BLANK=The field cannot be left blank.", alertstyle::kOk,
                                           false);
        return false;
    }
    CString current;
    page->GetNameForLibrary(current);
    if (pendingName == current)
        return true;
    const bool caseOnly = pendingName.CompareNoCase(current.GetString()) == 0;
    CString name = pendingName;
    if (!caseOnly &&
        !TVectorOfLibraryItems::NewNameIsOK(name, page->GetParentID(), m_document->LibraryItemList(31), false, nullptr)) {
        ShowNameMessage("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.");
        return false;
    }
    if (!LibraryItemModel::IsUsableItemName(pendingName)) {
        ShowNameMessage("$$$/IDS_LIB_NAMEUNUSABLE=The name ^Q@0^Q cannot be used. Please use a different name.");
        return false;
    }
    return true;
}

// The library's rename messages, through the application's alert handler.
void SymbolPropertiesModel::ShowNameMessage(const char* key) const
{
    CStringZ text;
    text.ReplaceInString(key, pendingName);
    SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kOk, false);
}

void SymbolPropertiesModel::UpdateSymbolType(int index)
{
    typeIndex = index;
}

bool SymbolPropertiesModel::ValidateAndApply()
{
    if (mode == kDuplicate) {
        if (!duplicateOf || !m_document)
            return false;
        pendingName.Replace(u"/", u"-");
        duplicateOf->SanitizeItemName(pendingName);
        if (pendingName.IsEmpty()) {
            SketchUtilities::DisplayMessageBox("$$$/IDS_TEMPLATE_BLANK=The field cannot be left blank.",
                                               alertstyle::kOk, false);
            return false;
        }
        CString name = pendingName;
        if (!TVectorOfLibraryItems::NewNameIsOK(name, folderID, m_document->LibraryItemList(31), false, nullptr)) {
            ShowNameMessage("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.");
            return false;
        }
        page = sketch_controller::ApplyDuplicateSymbolChanges(this);
        if (!page) {
            sketch_controller::ShowApplyFailed();
            return false;
        }
        return true;
    }
    if (mode == kProperties) {
        if (!page || !m_document)
            return false;
        if (!PropertiesNameIsOK())
            return false;
        if (!sketch_controller::ApplySymbolPropertiesChanges(this)) {
            alerts::ShowCaution("$$$/Dialogs/ApplyFailed=The change could not be made. The document is as it was.", 0);
            return false;
        }
        return true;
    }
    if (!m_document || !m_view)
        return false;
    // The name is checked unless it is the proposal for the folder it was
    // made for; "/" and "\" become "-".
    if (!(pendingName == initialName) || pendingName.IsEmpty()) {
        if (!TVectorOfLibraryItems::NewNameIsOK(pendingName, folderID, m_document->LibraryItemList(31), false, nullptr)) {
            CString message =
                Text("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.");
            message.Replace(u"^Q", u"\"");
            message.Replace(u"@0", pendingName);
            alerts::ShowCaution(message, 0);
            return false;
        }
    }
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kDefaultRegistrationKey, registrationPoint);
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kDefaultTypeKey, typeIndex);
    page = sketch_controller::ApplyCreateSymbolChanges(this);
    if (!page) {
        sketch_controller::ShowApplyFailed();
        return false;
    }
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

SymbolPropertiesIlskDialog::SymbolPropertiesIlskDialog(model::SymbolPropertiesModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

SymbolPropertiesIlskDialog::~SymbolPropertiesIlskDialog() = default;

void SymbolPropertiesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The layout's one placeholder is the registration grid.
    map["placeholder"] = custom_controls::UI_RegistrationControl_KestoAdapterFactory;
}

void SymbolPropertiesIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_gridLabel = GetNode<UI_StaticText>("UI_GRID_LABEL");
    m_grid = GetNode<UI_RegistrationControl_Kesto>("UI_GRID_CONTROL");
    m_types = GetNode<UI_Popup>("UI_SYMBOL_TYPES");
    m_scale9 = GetNode<UI_Checkbox>("UI_ENABLE_SLICE");
    if (m_scale9)
        m_scale9->SetValue(m_model->scale9 ? 1 : 0);
    if (m_gridLabel)
        m_gridLabel->SetVisible(m_model->showRegistration);
    if (m_grid) {
        m_grid->SetVisible(m_model->showRegistration);
        m_grid->SetValue(m_model->registrationPoint);
    }
    if (m_types && m_model->typeIndex >= 0)
        m_types->SetValue(static_cast<double>(m_model->typeIndex));
    if (m_name) {
        utils::SetStringValue(*m_name, m_model->pendingName);
        m_name->SetSelection(0, -1);
    }
}

void SymbolPropertiesIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->pendingName); });
    if (m_types)
        m_types->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->UpdateSymbolType(static_cast<int>(m_types->GetValue() + 0.5));
        });
    if (m_scale9)
        m_scale9->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->scale9 = m_scale9->GetValue() != 0; });
    if (m_grid)
        m_grid->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // The point is taken when the interaction ends.
            if (message && message->kind == kChangeCommitted)
                m_model->registrationPoint = m_grid->GetValue();
        });
}

CDocumentPage* ShowCreateSymbolDialog(CSketchView* view, bool convert, TLibraryItemID& folder)
{
    if (!view || !view->GetDocument())
        return nullptr;
    using Model = model::SymbolPropertiesModel;
    auto model = std::make_unique<Model>(view, convert ? Model::kConvert : Model::kCreate, folder);
    CDocumentPage* page = nullptr;
    if (const CreateSymbolAnswerer& answerer = GetCreateSymbolAnswerer()) {
        // The user's answer, checked as OK checks it.
        const std::optional<CreateSymbolAnswer> answer = answerer(convert, folder);
        if (answer) {
            if (!answer->name.IsEmpty())
                model->pendingName = answer->name;
            model->typeIndex = Model::TypeIndexOfKind(answer->symbolType);
            model->registrationPoint = answer->regPoint;
            model->folderID = answer->folder;
            if (model->ValidateAndApply())
                page = model->GetPage();
        }
    } else {
        auto dialog = std::make_unique<SymbolPropertiesIlskDialog>(model.get());
        dialog->Launch(u"SymbolProperties", u"",
                       convert ? "$$$/IDS_CONVERTTOSYMBOL=Convert to Symbol" : "$$$/IDS_CREATENEWSYMBOL=Create New Symbol");
        if (dialog->GetResponse() == 1)
            page = model->GetPage();
        dialog.reset();
    }
    if (page)
        folder = model->folderID;
    return page;
}

int DoSymbolPropertiesDialog(CSketchDoc* document, CDocumentPage* page)
{
    if (!document || !page)
        return 2;
    auto model = std::make_unique<model::SymbolPropertiesModel>(document, page);
    auto dialog = std::make_unique<SymbolPropertiesIlskDialog>(model.get());
    dialog->Launch(u"SymbolProperties", u"", "$$$/IDS_SYMBOL_PROPERTIES=Symbol Properties");
    const int response = dialog->GetResponse();
    dialog.reset();
    return response == 1 ? 1 : 2;
}

CDocumentPage* DoDuplicateSymbolIlskDialog(CSketchDoc* document, CDocumentPage* page, const CString& proposedName)
{
    if (!document || !page)
        return nullptr;
    using Model = model::SymbolPropertiesModel;
    auto model = std::make_unique<Model>(document, page, Model::kDuplicate, proposedName);
    auto dialog = std::make_unique<SymbolPropertiesIlskDialog>(model.get());
    dialog->Launch(u"SymbolProperties", u"", "$$$/IDS_DUPLICATESYMBOL=Duplicate Symbol");
    CDocumentPage* made = dialog->GetResponse() == 1 ? model->GetPage() : nullptr;
    dialog.reset();
    return made;
}

void InstallSymbolDialogs()
{
    SetDuplicateSymbolDialog(DoDuplicateSymbolIlskDialog);
    SetCreateSymbolDialog(ShowCreateSymbolDialog);
    CSketchView::SetSymbolNamePrompt(DoSymbolNameIlskDialog);
}

} // namespace tarvel::dialogs
