/*
 * Backs one dialog used four ways: to create a symbol, convert to one, duplicate one or edit its
 * properties. The mode given to the model decides which parts show and which apply routine OK ends
 * in. Control handlers write straight into the model, so ValidateAndApply checks and applies what
 * the model holds and does not read the controls. Change bits in the model tell the dialog which
 * controls to refresh and are cleared once that is done. The dialog keeps a plain pointer to the
 * model, so the model must outlive it. The page that results is read from the model after OK.
 */
#include "TarvelDialogs/SymbolPropertiesDialog.h"

#include <algorithm>
#include <optional>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocViewWrapper.h"
#include "SketchView/SketchView.h"
#include "SketchView/SymbolDialogs.h"
#include "Alerts/Alerts.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Dialogs/MoveToFolderDialog.h"
#include "Library/LinkageProps.h"
#include "Dialogs/CustomControlAdapters.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "TarvelDialogs/SymbolNameIlskDialog.h"
#include "TarvelDialogs/SymbolPropertiesApply.h"
#include "Utility/CStringZ.h"
#include "Utility/PathUtilities.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"

namespace tarvel::model {

namespace {

constexpr const char16_t* kSettings = u"Settings";
// Both values are read when the model for a new symbol is built and written back just before such
// a symbol is made, so each new symbol starts from the last one's type and point.
constexpr const char16_t* kDefaultTypeKey = u"CreateNewSymbolDefaultType";
constexpr const char16_t* kDefaultRegistrationKey = u"Default Registration Point";

// Also reached from tarvel::dialogs as model::Text, since names in an unnamed namespace can be
// found through the namespace around it.
CString Text(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

} // namespace

// The model for a symbol still to be made, by Create or Convert. The base class gets a null page,
// and ValidateAndApply fills in `page` once the symbol exists. Without a view there is no document
// and no proposed name.
SymbolPropertiesModel::SymbolPropertiesModel(CSketchView* view, int mode, const TLibraryItemID& folder)
    : LinkagePropertiesModel(view ? view->GetDocument() : nullptr, view, nullptr), folderID(folder), mode(mode)
{
    if (view)
        pendingName = view->ProposeNewSymbolName(folderID);
    typeIndex = kestoprocore::KSPreferences::GetProfileInt(kSettings, kDefaultTypeKey, kMovieClipIndex);
    // The stored number may be anything, so one outside the range from movie clip to graphic falls
    // back to movie clip instead of selecting a type the popup lacks.
    if (typeIndex < kMovieClipIndex || typeIndex > kGraphicIndex)
        typeIndex = kMovieClipIndex;
    registrationPoint = kestoprocore::KSPreferences::GetProfileInt(kSettings, kDefaultRegistrationKey, 0);
    // -1 to 8 are kept as stored; a 9 or a -2 becomes 0.
    if (registrationPoint < -1 || registrationPoint > 8)
        registrationPoint = 0;
    showRegistration = mode == kConvert;
    // Must follow the choice of typeIndex above, because the base class is picked from it.
    InitializeTypeBaseClass();
    // A caller that names a folder puts the symbol there without a choice.
    showFolder = folderID == kNoParentID;
    guidesAllowed = typeIndex == kMovieClipIndex;
    // Kept so that ValidateAndApply can tell an untouched proposal from a typed name; only the
    // untouched one may skip the name check.
    initialName = pendingName;
    InitializeFolderPath();
    // The bits start set so that the dialog's first pass fills and enables its controls;
    // UpdateSymbolControls and EnableSymbolControls each clear their own field to 0 afterwards.
    symbolChangedValues = symbolChangedEnables = 0xf;
}

// The model for a symbol that exists: its properties, or the original of a copy. For a copy `page`
// is left unset here, and `duplicateOf` holds the original until ValidateAndApply stores the new
// page.
SymbolPropertiesModel::SymbolPropertiesModel(CSketchDoc* document, CDocumentPage* edited, int mode,
                                             const CString& name)
    : LinkagePropertiesModel(document, nullptr, mode == kDuplicate ? nullptr : edited), mode(mode)
{
    if (mode == kDuplicate) {
        // The copy's name, type and guides start as the original's, its
        // linkage empty (a second symbol of the same class would clash);
        // the copy is made on OK.
        duplicateOf = edited;
    } else {
        page = edited;
    }
    if (edited) {
        edited->GetNameForLibrary(pendingName);
        // The original's name was only read into pendingName as the general case; a copy starts
        // from the name proposed by the caller.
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
    // The starting values are taken after the fields are filled and, for a copy, after the
    // proposed name is in place, since ValidateAndApply compares pendingName with initialName.
    initialName = pendingName;
    initialSourceFilePath = sourceFilePath;
    initialSourceLibraryPath = sourceLibraryPath;
    // The source document is not opened just to show the dialog, so the list holds only the symbol
    // already linked. ChooseSourceDocument replaces it with the full list.
    if (!sourceLibraryPath.IsEmpty())
        sourceSymbols.push_back(sourceLibraryPath);
    showEditButton = mode == kProperties;
    showFolder = mode != kProperties;
    // Only a copy needs this: Properties gives the base class a page to take the kind from, while
    // a copy has none yet.
    if (mode == kDuplicate)
        InitializeTypeBaseClass();
    guidesAllowed = typeIndex == kMovieClipIndex;
    InitializeFolderPath();
    symbolChangedValues = symbolChangedEnables = 0xf;
}

// A symbol still to make has no item for the linkage to take its kind
// from: the type gives the base class that exporting it proposes.
void SymbolPropertiesModel::InitializeTypeBaseClass()
{
    // With any other type, a graphic for instance, no base class is proposed.
    if (typeIndex == kButtonIndex)
        InitializeDefaultBaseClass(kButtonKind);
    else if (typeIndex == kMovieClipIndex)
        InitializeDefaultBaseClass(kClipKind);
}

void SymbolPropertiesModel::InitializeFolderPath()
{
    // The library root text is set first and stays whenever the folder cannot be named: no
    // document or controller, an item not found, one that cannot hold others, or one without a
    // path.
    folderPathText = Text("$$$/IDS_DEFAULT_FOLDER_LOC=Library root");
    if (folderID == kNoParentID || !m_document)
        return;
    CLibraryController* controller = m_document->GetLibraryController();
    CLibraryItem* folder = controller ? controller->FindByID(folderID) : nullptr;
    CString path;
    if (folder && folder->CanBeParent() && folder->GetLibraryPath(path))
        folderPathText = path;
}

void SymbolPropertiesModel::SetSourceLibraryPath(const CString& path)
{
    sourceLibraryPath = path;
    symbolChangedValues |= kSourceBit;
}

// Opens the document at `path` for a moment and lists the library paths of its symbols. Null means
// that it could not be opened, an empty list that it holds none; ChooseSourceDocument refuses both
// with the same message.
std::optional<std::vector<CString>> SymbolPropertiesModel::SymbolsOfDocument(const CString& path)
{
    if (path.IsEmpty())
        return std::nullopt;
    // Read only: the document is never saved, and opening it runs nothing.
    CSketchDocViewWrapper wrapper(path, true, true);
    CSketchDoc* other = wrapper.GetDocument();
    if (!other)
        return std::nullopt;
    std::vector<CLibraryItem*> items;
    other->BuildLibraryItemList(items, 2);
    std::vector<CString> paths;
    for (CLibraryItem* item : items) {
        CString itemPath;
        // Only the path is kept from each item, because the items belong to the temporary document
        // and must not be used once it is closed.
        if (item->IsLibraryDocumentPage() && item->GetLibraryPath(itemPath) && !itemPath.IsEmpty())
            paths.push_back(itemPath);
    }
    // Closing comes after the last use of `other` and `items`; `paths` holds strings of its own
    // and can be returned.
    wrapper.closeTempDoc();
    return paths;
}

// Asks for the source document and takes it over only when every check has passed. Cancel, the
// symbol's own document, and one without symbols all return false and leave the present link and
// list as they were.
bool SymbolPropertiesModel::ChooseSourceDocument()
{
    CSketchDoc* doc = GetDocument();
    nubraui::dialogs::FileDialogRequest request;
    request.title = Text("$$$/SymbolProperties/SourceTitle=Select Source Document").Str();
    request.filters = {
        {Text("$$$/FileDialogFilter/AllKestoDocuments=All Kesto Documents (*.ksa *.xks)").Str(), u"ksa;xks"},
        {Text("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)").Str(), u"*"},
    };
    if (!sourceFilePath.IsEmpty()) {
        // The path is cut down to its folder in a copy, so that sourceFilePath keeps its file
        // name.
        CString folder = sourceFilePath;
        GetPathFromFileName(folder);
        request.initialFolder = folder.Str();
    }
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    if (!result.chosen || result.paths.empty() || result.paths.front().empty())
        return false;
    const CString path(result.paths.front());
    // A symbol is never its own source.
    if (doc && path == doc->GetPathName()) {
        alerts::ShowCaution("$$$/SymbolProperties/SourceIsThisDocument=A symbol cannot take its source from its own document.", 0);
        return false;
    }
    const std::optional<std::vector<CString>> symbols = SymbolsOfDocument(path);
    // The null test must come first, as `symbols->empty()` may not be called on an empty optional.
    if (!symbols || symbols->empty()) {
        alerts::ShowCaution("$$$/SymbolProperties/SourceHasNoSymbols=The document could not be read or holds no symbol.", 0);
        return false;
    }
    sourceFilePath = path;
    sourceSymbols = *symbols;
    // A link to the same library path survives a change of document. With "Icons/Star" linked, a
    // new list of "Ball" and "Icons/Star" keeps "Icons/Star", while "Ball" and "Box" gives "Ball".
    // front() is valid because an empty list was refused above.
    const bool linked = std::find(sourceSymbols.begin(), sourceSymbols.end(), sourceLibraryPath) != sourceSymbols.end();
    SetSourceLibraryPath(linked ? sourceLibraryPath : sourceSymbols.front());
    return true;
}

// Lets the user pick a folder and updates the text shown for it; nothing is moved until OK. The
// result tells whether a folder has been chosen at all, so a cancel after an earlier OK still
// returns true, with the earlier choice in force.
bool SymbolPropertiesModel::SelectFolder()
{
    // The choice model is made once and then reused, so opening the dialog again works on the same
    // object after refreshing it from the document.
    if (folderChoice)
        folderChoice->TransferDataFromDoc();
    else
        folderChoice = std::make_unique<MoveToFolderModel>(m_document, kNoParentID, nullptr);
    auto dialog = std::make_unique<dialogs::MoveToFolderDialog>(folderChoice.get());
    dialog->Launch(u"MoveToFolder", u"", nullptr);
    if (dialog->GetResponse() == 1) {
        CString path;
        // A folder still to be made has no library item and so no path; the name typed for it is
        // shown instead.
        if (folderChoice->m_destination == MoveToFolderModel::kNewFolder)
            folderPathText = folderChoice->m_newName;
        else if (folderChoice->m_resultFolder && folderChoice->m_resultFolder->GetLibraryPath(path))
            folderPathText = path;
        else
            folderPathText = Text("$$$/IDS_DEFAULT_FOLDER_LOC=Library root");
        folderMove = true;
    }
    return folderMove;
}

// The folder in which the name has to be free. kNoParentID is the library root, while kNullItemID
// means a folder that does not exist yet, which callers take as having no names to clash with.
// Without a chosen move it is the model's own folder.
TLibraryItemID SymbolPropertiesModel::TargetFolder() const
{
    if (!folderMove || !folderChoice)
        return folderID;
    switch (folderChoice->m_destination) {
    case MoveToFolderModel::kLibraryRoot:
        return kNoParentID;
    case MoveToFolderModel::kNewFolder:
        return kNullItemID;
    default:
        // A chosen item that cannot hold others does not count as a target, and the model's folder
        // is used.
        return folderChoice->m_chosen && folderChoice->m_chosen->CanBeParent() ? folderChoice->m_chosen->GetID()
                                                                                : folderID;
    }
}

// Defined here, where MoveToFolderModel is a complete type, as destroying folderChoice requires.
SymbolPropertiesModel::~SymbolPropertiesModel() = default;

// Turns a page's symbol kind into the position used by the type popup; GetSymbolType goes the
// other way. The two switches must be changed together, or a symbol would seem to have changed
// type without an edit. A kind not listed is shown as a graphic.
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

// Compares the model with the page as it stands now, not with the values from when the dialog
// opened. Without a page there is nothing to compare, and the answer is false.
bool SymbolPropertiesModel::SomethingChanged() const
{
    if (!page)
        return false;
    CString current;
    page->GetNameForLibrary(current);
    // The name is compared exactly, so "star" edited to "Star" counts as a change.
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
    // Cleaning comes before the blank test, so a name of which nothing remains is refused as
    // blank. It alters pendingName itself: "a/b" is from here on "a-b". The page is used without a
    // test, so the caller must have checked it.
    pendingName.Replace(u"/", u"-");
    page->SanitizeItemName(pendingName);
    if (pendingName.IsEmpty()) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_TEMPLATE_BLANK=The field cannot be left blank.", alertstyle::kOk,
                                           false);
        return false;
    }
    CString current;
    page->GetNameForLibrary(current);
    // An unchanged name passes at once; looked up as a new name it would meet the symbol's own
    // entry in the folder.
    if (pendingName == current)
        return true;
    // For "Star" edited to "star" the lookup is skipped for the same reason: the name it would
    // find taken is the symbol's own. The lookup gets a copy of the name, which leaves pendingName
    // as the user will see it.
    const bool caseOnly = pendingName.CompareNoCase(current.GetString()) == 0;
    CString name = pendingName;
    if (!caseOnly &&
        !TVectorOfLibraryItems::NewNameIsOK(name, page->GetParentID(), m_document->LibraryItemList(31), false, nullptr)) {
        ShowNameMessage("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.");
        return false;
    }
    // This test also covers a change of case alone, which the lookup above lets through.
    if (!TVectorOfLibraryItems::IsUsableItemName(pendingName)) {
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

// Takes a new type from the popup and lets the base class adjust the linkage settings to it.
// Leaving movie clip clears the 9-slice setting for good: movie clip, button and movie clip again
// ends with the box enabled but not ticked.
void SymbolPropertiesModel::UpdateSymbolType(int index)
{
    typeIndex = index;
    switch (index) {
    case kGraphicIndex:
        OnGraphicSymbol();
        scale9 = guidesAllowed = false;
        break;
    case kButtonIndex:
        OnButtonSymbol();
        scale9 = guidesAllowed = false;
        break;
    case kMovieClipIndex:
        OnMCSymbol();
        guidesAllowed = true;
        break;
    default:
        break;
    }
    // Without these bits the refresh that follows in the dialog would leave the 9-slice box in its
    // old state.
    symbolChangedValues |= kGuidesBit;
    symbolChangedEnables |= kGuidesBit;
}

// What OK does in each mode: the shared checks first, then the name, then the apply routine for
// the mode. False refuses the OK. The document is changed only by that last call, so a refusal
// before it leaves the document untouched.
bool SymbolPropertiesModel::ValidateAndApply()
{
    // The linkage section's rules; the linkage is written with the rest.
    const bool apply = applyOnValidate;
    // Switched off so that the base class checks the linkage without writing it by itself, which
    // would fall outside the single history step. The old value is put back before the result is
    // tested, so a refusal restores it too.
    applyOnValidate = false;
    const bool linkageOK = LinkagePropertiesModel::ValidateAndApply();
    applyOnValidate = apply;
    if (!linkageOK)
        return false;
    if (folderMove && folderChoice && !sketch_controller::ValidateMoveToFolderChanges(folderChoice.get()))
        return false;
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
        // The proposed name in the source's folder was free when proposed;
        // a new folder is empty.
        const TLibraryItemID target = TargetFolder();
        CString name = pendingName;
        // With "Star copy" proposed, leaving the name and folder alone skips the lookup; a new
        // name, or the same name in another existing folder, is looked up. A folder still to be
        // made needs no lookup.
        if (target != kNullItemID && !(pendingName == initialName && target == folderID) &&
            !TVectorOfLibraryItems::NewNameIsOK(name, target, m_document->LibraryItemList(31), false, nullptr)) {
            ShowNameMessage("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.");
            return false;
        }
        // On failure `page` is null again, but duplicateOf still holds the original, so OK can be
        // tried once more.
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
    const TLibraryItemID target = TargetFolder();
    // An empty name is always looked up for an existing folder, even when the proposal itself was
    // empty, so it cannot pass as an untouched proposal.
    if (target != kNullItemID && (!(pendingName == initialName) || pendingName.IsEmpty() || target != folderID)) {
        // pendingName is passed itself, not a copy, because the corrected form is the one the
        // symbol is to be given.
        if (!TVectorOfLibraryItems::NewNameIsOK(pendingName, target, m_document->LibraryItemList(31), false, nullptr)) {
            CString message =
                Text("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.");
            // The quotes are put in before the name, so a name that itself contains "^Q" is shown
            // as typed. For Star the message begins: The name "Star" is already taken.
            message.Replace(u"^Q", u"\"");
            message.Replace(u"@0", pendingName);
            alerts::ShowCaution(message, 0);
            return false;
        }
    }
    // Stored only after the name has passed, so a refused OK leaves the defaults alone.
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

// The base class and m_model point to the same model; m_model only gives access to the symbol's
// own fields. The dialog does not own it.
SymbolPropertiesDialog::SymbolPropertiesDialog(model::SymbolPropertiesModel* model)
    : LinkagePropertiesDialog(model), m_model(model)
{
}

SymbolPropertiesDialog::~SymbolPropertiesDialog() = default;

void SymbolPropertiesDialog::InitCustomControlMap(CustomControlMap& map)
{
    LinkagePropertiesDialog::InitCustomControlMap(map);
    // The layout's one placeholder is the registration grid.
    map["placeholder"] = custom_controls::UI_RegistrationControl_KestoAdapterFactory;
}

// Finds the controls and fills them from the model. Each control is tested before use, so a layout
// may leave some out.
void SymbolPropertiesDialog::InitControls()
{
    LinkagePropertiesDialog::InitControls();
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_folderLabel = GetNode<UI_StaticText>("UI_FOLDER_PATH_label");
    m_folderLink = GetNode<UI_TextButton>("UI_FOLDER_PATH");
    m_gridLabel = GetNode<UI_StaticText>("UI_GRID_LABEL");
    m_grid = GetNode<UI_RegistrationControl_Kesto>("UI_GRID_CONTROL");
    m_types = GetNode<UI_Popup>("UI_SYMBOL_TYPES");
    m_scale9 = GetNode<UI_Checkbox>("UI_ENABLE_SLICE");
    m_edit = GetNode<UI_TextButton>("UI_EDIT_SYMBOL");
    m_sourceBrowse = GetNode<UI_TextButton>("UI_SOURCE_BROWSE");
    m_sourceUpdate = GetNode<UI_TextButton>("UI_SOURCE_UPDATE");
    m_sourceFile = GetNode<UI_StaticText>("UI_SOURCE_FILE");
    m_sourceSymbol = GetNode<UI_Popup>("UI_SOURCE_SYMBOL");
    m_autoUpdate = GetNode<UI_Checkbox>("UI_SOURCE_AUTO_UPDATE");
    // 9-slice scaling needs player 8 and script 2.
    if (auto* box = dynamic_cast<UI_Checkbox_Kesto*>(m_scale9.get())) {
        box->SetupUIEnabler("$$$/private/IDS_UIFEATURE_9SLICESCALING=nine_slice_scaling", 8, 2);
        box->m_document = m_model->GetDocument();
    }
    if (m_edit)
        m_edit->SetVisible(m_model->showEditButton);
    if (m_gridLabel)
        m_gridLabel->SetVisible(m_model->showRegistration);
    if (m_grid) {
        m_grid->SetVisible(m_model->showRegistration);
        if (m_model->showRegistration)
            m_grid->SetValue(m_model->registrationPoint);
    }
    if (m_folderLabel)
        m_folderLabel->SetVisible(m_model->showFolder);
    if (m_folderLink) {
        m_folderLink->SetVisible(m_model->showFolder);
        m_folderLink->SetText(m_model->folderPathText.Str());
    }
    // Popup values are doubles, and the order of the popup's items must match the type indexes.
    if (m_types && m_model->typeIndex >= 0)
        m_types->SetValue(static_cast<double>(m_model->typeIndex));
    UpdateSymbolControls();
    UpdateSourceControls();
    // Comes after UpdateSymbolControls has put the name in, so that the selection applies to the
    // final text and typing replaces the proposal.
    if (m_name)
        m_name->SetSelection(0, -1);
    UpdateAllDisabledStates();
    EnableSymbolControls();
}

// Copies the model to the name field and the 9-slice box. The name is written every time, the box
// only when its bit is set; the bits are then used up, so a later change has to set them again.
void SymbolPropertiesDialog::UpdateSymbolControls()
{
    if (m_name)
        utils::SetStringValue(*m_name, m_model->pendingName);
    if ((m_model->symbolChangedValues & model::SymbolPropertiesModel::kGuidesBit) && m_scale9)
        m_scale9->SetValue(m_model->scale9 ? 1 : 0);
    m_model->symbolChangedValues = 0;
}

// Shows the link to the source symbol. Unlike the symbol controls it uses no change bits and
// redraws everything from the model, so it can be called after any change of source.
void SymbolPropertiesDialog::UpdateSourceControls()
{
    const bool linked = !m_model->sourceFilePath.IsEmpty();
    if (m_sourceFile) {
        // Only the file name is shown: "art\shared.ksa" becomes "art/shared.ksa" and then
        // "shared.ksa". A path without a separator is shown whole.
        CString name = m_model->sourceFilePath;
        name.Replace(u"\\", u"/");
        const int slash = name.ReverseFind(u'/');
        if (slash >= 0)
            name = name.Mid(slash + 1);
        m_sourceFile->SetText(linked ? name.Str() : model::Text("$$$/SymbolProperties/NoSource=None").Str());
    }
    if (m_sourceSymbol) {
        // The items are rebuilt in the order of sourceSymbols, because the popup's handler uses
        // the selected position as an index into that list.
        m_sourceSymbol->RemoveAllItems();
        for (const CString& path : m_model->sourceSymbols)
            m_sourceSymbol->AddItem(path.Str());
        const auto at =
            std::find(m_model->sourceSymbols.begin(), m_model->sourceSymbols.end(), m_model->sourceLibraryPath);
        if (at != m_model->sourceSymbols.end())
            m_sourceSymbol->SetValue(static_cast<double>(at - m_model->sourceSymbols.begin()));
        utils::EnableCtrl(*m_sourceSymbol, linked && !m_model->sourceSymbols.empty());
    }
    if (m_autoUpdate) {
        m_autoUpdate->SetValue(m_model->autoUpdate ? 1 : 0);
        utils::EnableCtrl(*m_autoUpdate, linked);
    }
    if (m_sourceUpdate)
        utils::EnableCtrl(*m_sourceUpdate, linked && !m_model->sourceLibraryPath.IsEmpty());
}

// Enables the 9-slice box only when both the symbol type and the player and script versions allow
// it. A box without version rules follows the type alone.
void SymbolPropertiesDialog::EnableSymbolControls()
{
    if ((m_model->symbolChangedEnables & model::SymbolPropertiesModel::kGuidesBit) && m_scale9) {
        auto* enabler = dynamic_cast<CPlayerVersionUIEnable*>(m_scale9.get());
        if (enabler)
            enabler->SetBaseEnableState(m_model->guidesAllowed);
        utils::EnableCtrl(*m_scale9, m_model->guidesAllowed && (!enabler || GetASPlayerEnabled(enabler)));
    }
    m_model->symbolChangedEnables = 0;
}

// Does the same for the box when the version state is evaluated anew, without regard to the change
// bits. A missing box gives a null cast and is skipped.
void SymbolPropertiesDialog::UpdateAllDisabledStates()
{
    LinkagePropertiesDialog::UpdateAllDisabledStates();
    if (auto* enabler = dynamic_cast<CPlayerVersionUIEnable*>(m_scale9.get())) {
        enabler->SetBaseEnableState(m_model->guidesAllowed);
        enabler->UpdateDisabledState();
        utils::EnableCtrl(*m_scale9, m_model->guidesAllowed && GetASPlayerEnabled(enabler));
    }
}

// Ties each control to the model, so that an edit is in the model as soon as it is made. The
// handlers capture `this` and must not run after the dialog is gone.
void SymbolPropertiesDialog::ConnectControls()
{
    LinkagePropertiesDialog::ConnectControls();
    if (m_name)
        m_name->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->pendingName); });
    if (m_edit)
        m_edit->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnEditSymbol(); });
    if (m_folderLink)
        m_folderLink->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnFolderPathLink(); });
    if (m_grid)
        m_grid->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // The point is taken when the interaction ends.
            if (message && message->kind == kChangeCommitted)
                m_model->registrationPoint = m_grid->GetValue();
        });
    if (m_types)
        m_types->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // Adding 0.5 rounds to the nearest index: 1.9999 gives 2.4999 and so 2, where a plain
            // cast would give 1. The model is updated first, since the four refreshes below read
            // the type, linkage and change bits from it.
            m_model->UpdateSymbolType(static_cast<int>(m_types->GetValue() + 0.5));
            LinkagePropertiesDialog::UpdateControls();
            LinkagePropertiesDialog::EnableControls();
            UpdateSymbolControls();
            EnableSymbolControls();
        });
    if (m_scale9)
        m_scale9->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->scale9 = m_scale9->GetValue() != 0; });
    if (m_sourceBrowse)
        m_sourceBrowse->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (m_model->ChooseSourceDocument())
                UpdateSourceControls();
        });
    if (m_sourceSymbol)
        m_sourceSymbol->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // The lower limit keeps a negative value out of the conversion to an unsigned type: -1
            // gives -0.5, raised to 0. The size test then covers an empty list.
            const auto index = static_cast<size_t>(std::max(0.0, m_sourceSymbol->GetValue() + 0.5));
            if (index < m_model->sourceSymbols.size())
                m_model->SetSourceLibraryPath(m_model->sourceSymbols[index]);
        });
    if (m_autoUpdate)
        m_autoUpdate->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->autoUpdate = m_autoUpdate->GetValue() != 0; });
    if (m_sourceUpdate)
        m_sourceUpdate->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnUpdateNow(); });
}

// Closes the dialog as OK does, with the update asked for; the update itself is part of applying
// the model.
void SymbolPropertiesDialog::OnUpdateNow()
{
    // A refused OK keeps the request for the next, as the Edit button does.
    m_model->updateNow = true;
    TriggerCloseCallback();
}

void SymbolPropertiesDialog::OnEditSymbol()
{
    // OK, and the symbol opened for editing once applied; a refused OK
    // keeps the request for the next.
    m_model->editAfter = true;
    TriggerCloseCallback();
}

void SymbolPropertiesDialog::OnFolderPathLink()
{
    if (m_model->SelectFolder() && m_folderLink)
        m_folderLink->SetText(m_model->folderPathText.Str());
}

// Makes a new symbol, through the dialog or through an installed answerer. `folder` is both input
// and result: it proposes the folder and, only when a symbol was made, receives the model's
// folder. Null means a cancel, a refusal, or no view or document.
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
        // No answer counts as a cancel: nothing is checked or made.
        if (answer) {
            // An empty name in the answer keeps the one the model proposed.
            if (!answer->name.IsEmpty())
                model->pendingName = answer->name;
            model->typeIndex = Model::TypeIndexOfKind(answer->symbolType);
            model->registrationPoint = answer->regPoint;
            model->folderID = answer->folder;
            if (model->ValidateAndApply())
                page = model->GetPage();
        }
    } else {
        auto dialog = std::make_unique<SymbolPropertiesDialog>(model.get());
        dialog->Launch(u"SymbolProperties", u"SymbolProperties",
                       convert ? "$$$/IDS_CONVERTTOSYMBOL=Convert to Symbol" : "$$$/IDS_CREATENEWSYMBOL=Create New Symbol");
        if (dialog->GetResponse() == 1)
            page = model->GetPage();
        // The dialog goes before the model it points to.
        dialog.reset();
    }
    if (page)
        folder = model->folderID;
    return page;
}

// Returns 1 when the user confirmed and the change was applied, and 2 otherwise, also for a
// missing document or page.
int DoSymbolPropertiesDialog(CSketchDoc* document, CDocumentPage* page)
{
    if (!document || !page)
        return 2;
    auto model = std::make_unique<model::SymbolPropertiesModel>(document, page);
    auto dialog = std::make_unique<SymbolPropertiesDialog>(model.get());
    dialog->Launch(u"SymbolProperties", u"SymbolProperties", "$$$/IDS_SYMBOL_PROPERTIES=Symbol Properties");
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
    auto dialog = std::make_unique<SymbolPropertiesDialog>(model.get());
    dialog->Launch(u"SymbolProperties", u"SymbolProperties", "$$$/IDS_DUPLICATESYMBOL=Duplicate Symbol");
    // The page is read only after OK, when ValidateAndApply has replaced the empty `page` with the
    // copy; a cancel returns null and makes no copy.
    CDocumentPage* made = dialog->GetResponse() == 1 ? model->GetPage() : nullptr;
    dialog.reset();
    return made;
}

// Hands the create dialog and the name prompt to the symbol view's code, which reaches them
// through these two setters; it has to run before either is wanted.
void InstallSymbolDialogs()
{
    SetCreateSymbolDialog(ShowCreateSymbolDialog);
    CSketchView::SetSymbolNamePrompt(DoSymbolNameIlskDialog);
}

} // namespace tarvel::dialogs
