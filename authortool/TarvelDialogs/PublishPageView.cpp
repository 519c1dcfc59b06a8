/*
 * Backs the pages of the publish dialog with models that own the settings and views that show
 * them. A model holds an edited set of properties and usually a backup: both are created,
 * initialised and loaded, then saving writes the edited set and reverting writes the backup. Names
 * from the text field or the browse dialog both pass through the formats model, which decides
 * whether a name counts as the default, and the view then shows what was stored. A view must find
 * its controls before it connects them, and a refused name is remembered until the next
 * validation.
 */
#include "TarvelDialogs/PublishPageView.h"

#include <string>

#include "AppFramework/SketchDoc.h"
#include "Alerts/Alerts.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace tarvel::model {

// The type given here later serves as the format index by which a file page looks up its name, so
// it has to match the row order of kFormats. Optional and enabled are set unconditionally; a page
// that differs must change them after this call.
void DescribePublishPage(PublishPageInfo& info, const char* labelKey, int type, const char16_t* layout,
                         const char16_t* help, unsigned id)
{
    info.m_label = CString(LoadLocalizedText(labelKey));
    info.m_type = type;
    info.m_layoutName = CString(layout);
    info.m_helpURL = CString(help);
    info.m_pageID = id;
    info.m_optional = true;
    info.m_enabled = true;
}

namespace {

using F = CPubFormatsProperties;

// One row per output format. The extension carries its dot because it is appended directly to the
// document's title, while the two keys are localised for the save dialog. A key of "-1" stands for
// no text and yields an empty string there.
struct FormatKeys {
    F::Output output;
    const char16_t* extension;
    const char* filterKey;
    const char* extensionKey;
};

// By format index.
const FormatKeys kFormats[PublishPageFormatsModel::kFormatCount] = {
    {F::kSwf, u".swf", "$$$/private/SELECT55/IDS_FILETYPE_SWF=Kesto Player (*.swf)",
     "$$$/private/SELECT55/IDS_FILEEXT_SWF=swf"},
    {F::kHtml, u".html", "$$$/private/SELECT55/IDS_FILETYPE_HTML=HTML (*.html)",
     "$$$/private/SELECT55/IDS_FILEEXT_HTML=html"},
    {F::kGif, u".gif", "$$$/private/SELECT55/IDS_FILETYPE_GIF=GIF (*.gif)", "$$$/private/SELECT55/IDS_FILEEXT_GIF=gif"},
    {F::kJpeg, u".jpg", "$$$/private/SELECT55/IDS_FILETYPE_JPEG=JPEG (*.jpg)",
     "$$$/private/SELECT55/IDS_FILEEXT_JPEG=jpg"},
    {F::kPng, u".png", "$$$/private/SELECT55/IDS_FILETYPE_PNG=PNG (*.png)", "$$$/private/SELECT55/IDS_FILEEXT_PNG=png"},
    {F::kSwc, u".swc", "$$$/private/SELECT55/IDS_FILETYPE_SWC=SWC (*.swc)", "$$$/private/SELECT55/IDS_FILEEXT_SWC=swc"},
    {F::kProjectorWin, u".exe", "$$$/IDS_FILETYPE_WINPROJ=Window Projector (*.exe)|*.exe||",
     "$$$/private/IDS_FILEEXT_WPROJ=.exe"},
    {F::kProjectorMac, u".app", "-1", "-1"},
};

bool InRange(int index)
{
    return index >= 0 && index < PublishPageFormatsModel::kFormatCount;
}

CString Localized(const char* key)
{
    return CString(LoadLocalizedText(key));
}

} // namespace

// The base is built without a descriptor because m_ownInfo, a member, does not exist until the
// bases are done.
PublishPageModel::PublishPageModel(const CString& name) : SubViewModel(nullptr)
{
    m_ownInfo = std::make_unique<PublishPageInfo>();
    m_ownInfo->m_label = name;
    m_ownInfo->m_layoutName = name;
    // The container part takes the descriptor now that it exists.
    static_cast<SubViewInfoContainer&>(*this) = SubViewInfoContainer(m_ownInfo.get());
    // Reset is virtual, but during construction the call cannot reach an override in a derived
    // model.
    Reset();
}

PublishPageModel::PublishPageModel(PublishPageInfo* info) : SubViewModel(info) {}

PublishPageModel::~PublishPageModel()
{
    DeleteProperties();
}

// Takes ownership of both objects, and either may be null. An old object is deleted unless it is
// handed in again in either role, so the old backup can become the new edited set. The last test
// on the backup prevents a double delete when one object served as both.
void PublishPageModel::CreateProperties(CBaseProperties* edited, CBaseProperties* backup)
{
    if (m_edited != edited && m_edited != backup)
        delete m_edited;
    if (m_backup != edited && m_backup != backup && m_backup != m_edited)
        delete m_backup;
    m_edited = edited;
    m_backup = backup;
}

void PublishPageModel::InitProperties(CSketchDoc* document)
{
    if (m_edited)
        m_edited->Init(document);
    if (m_backup)
        m_backup->Init(document);
}

void PublishPageModel::LoadProperties()
{
    if (m_edited)
        m_edited->Load();
    if (m_backup)
        m_backup->Load();
}

void PublishPageModel::SaveProperties()
{
    if (m_edited)
        m_edited->Save();
}

// The backup still holds what the last load read, so saving it overwrites whatever SaveProperties
// wrote since. Without a backup nothing happens.
void PublishPageModel::RevertProperties()
{
    if (m_backup)
        m_backup->Save();
}

void PublishPageModel::DeleteProperties()
{
    CreateProperties(nullptr, nullptr);
}

void PublishPageModel::ResetFlags()
{
    m_valueChanges = 0;
    m_enableChanges = 0;
}

PublishPageProfileModel::PublishPageProfileModel() : PublishPageModel(CString(u"PublishProfileSettings")) {}

// There is no backup for the profile page, so the base's RevertProperties has nothing to write for
// it.
void PublishPageProfileModel::InitProperties(CSketchDoc* document)
{
    DeleteProperties();
    CreateProperties(new CPubProfileProperties, nullptr);
    m_edited->Init(document);
}

PublishPageFormatsModel::PublishPageFormatsModel() : PublishPageModel(CString(u"PublishFormatSettings")) {}

// An index outside the table falls back to the movie. Reading by a bad index therefore answers for
// the movie, and code that changes a flag has to check the range first, as SetIncluded does.
CPubFormatsProperties::Output PublishPageFormatsModel::OutputOf(int index)
{
    return InRange(index) ? kFormats[index].output : F::kSwf;
}

void PublishPageFormatsModel::InitProperties(CSketchDoc* document)
{
    m_document = document;
    DeleteProperties();
    // Two separate objects are needed: edits go into the first only, which keeps the second fit
    // for reverting.
    CreateProperties(new CPubFormatsProperties, new CPubFormatsProperties);
    m_edited->Init(document);
    m_backup->Init(document);
}

bool PublishPageFormatsModel::IsIncluded(int index) const
{
    const CPubFormatsProperties* properties = GetProperties();
    return properties && properties->enabled[OutputOf(index)];
}

// Keeps the rule that an HTML page is never included without the movie it shows. Clearing index 0
// also clears HTML, and setting index 1 also sets the movie. The result is true for these two
// indexes, even if the partner's flag already had the right value, so the caller knows that
// another format's state may have moved.
bool PublishPageFormatsModel::SetIncluded(int index, bool on)
{
    CPubFormatsProperties* properties = GetProperties();
    if (!properties || !InRange(index))
        return false;
    properties->enabled[OutputOf(index)] = on;
    if (index == 0 && !on)
        properties->enabled[F::kHtml] = false;
    if (index == 1 && on)
        properties->enabled[F::kSwf] = true;
    return index == 0 || index == 1;
}

bool PublishPageFormatsModel::SelectionExists() const
{
    for (int index = 0; index < kFormatCount; ++index)
        if (IsIncluded(index))
            return true;
    return false;
}

// Returns a reference into the edited properties, so writing through it changes the setting at
// once. Without properties it returns a shared string, emptied on each such call so that nothing
// written to it earlier shows up again.
CString& PublishPageFormatsModel::GetFileName(int index)
{
    static CString none;
    CPubFormatsProperties* properties = GetProperties();
    if (!properties) {
        none.Empty();
        return none;
    }
    return properties->fileName[OutputOf(index)];
}

// Swaps the title's last extension for that of the format: "game.v2.xks" with index 1 gives
// "game.v2.html". The result is empty without a document or title, and has no extension when the
// index is out of range.
void PublishPageFormatsModel::GetDefaultFilename(int index, CString& result) const
{
    result.Empty();
    if (!m_document)
        return;
    CString title = m_document->GetTitle();
    if (title.IsEmpty())
        return;
    const int dot = title.ReverseFind(u'.');
    // A dot in first place is kept, since cutting there would leave an empty name.
    if (dot > 0)
        title = title.Left(dot);
    result = title;
    if (InRange(index))
        result += kFormats[index].extension;
}

// May rewrite the name as well as record whether it is the default. With a default of "clip.swf",
// both an empty name and "./clip.swf" become "clip.swf" and are flagged as default. A name such as
// "out/clip.swf" stays as it is and also clears the overall defaultNames flag, which this method
// does not set again.
void PublishPageFormatsModel::OnFileNameChanged(int index, CString& name)
{
    CPubFormatsProperties* properties = GetProperties();
    if (!properties)
        return;
    CString defaultName;
    GetDefaultFilename(index, defaultName);
    bool usesDefault = false;
    if (name == defaultName) {
        usesDefault = true;
    } else if (name.IsEmpty()) {
        name = defaultName;
        usesDefault = true;
    } else if (name == CString(u"./") + defaultName) {
        name = defaultName;
        usesDefault = true;
    } else {
        properties->defaultNames = false;
    }
    properties->defaultName[OutputOf(index)] = usesDefault;
}

// Shows the caution itself, so callers only have to act on the result. The checks stop at the
// first failure, which means one message at most per call.
bool PublishPageFormatsModel::IsValidFilename(const CString& name)
{
    if (name.IsEmpty()) {
        alerts::ShowCaution(Localized("$$$/IDS_PUBLISH_EMPTY_NAME=Please enter a valid output file name."), 0x10);
        return false;
    }
    if (name.GetLength() >= kMaxNameLength) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_MAX_CHAR_LIMIT=Please enter no more than @0 characters.", kMaxNameLength);
        alerts::ShowCaution(text, 0x30);
        return false;
    }
    // The set of refused characters is localised text, so it can differ between languages.
    const CString forbidden = Localized("$$$/private/IDS_PUBLISH_BAD_FILE_CHARS=[];=,*?<>|");
    for (char16_t ch : forbidden.Str()) {
        if (name.Find(ch) >= 0) {
            CStringZ text;
            text.ReplaceInString(
                "$$$/IDS_PUBLISH_BAD_NAME=The output file name cannot contain any of the following characters: @0.",
                forbidden);
            alerts::ShowCaution(text, 0x10);
            return false;
        }
    }
    return true;
}

// A refused name is still stored, which leaves the user's text in place to be corrected. For an
// included format the refusal is also kept in m_nameError, which makes the next ValidateProperties
// fail. An empty entry skips the check because OnFileNameChanged replaces it with the default
// name.
bool PublishPageFormatsModel::SetFileName(int index, const CString& entered)
{
    CPubFormatsProperties* properties = GetProperties();
    if (!properties)
        return false;
    const bool included = InRange(index) ? IsIncluded(index) : true;
    bool result = true;
    if (!entered.IsEmpty() && !IsValidFilename(entered) && included) {
        m_nameError = true;
        result = false;
    }
    CString& stored = GetFileName(index);
    if (entered != stored) {
        // Works on a copy because OnFileNameChanged may replace the name, and the replaced form is
        // what must be stored.
        CString name = entered;
        OnFileNameChanged(index, name);
        stored = name;
    }
    return result;
}

bool PublishPageFormatsModel::ValidateProperties()
{
    // The user has already seen the caution for this name, so the call fails silently and clears
    // the mark. The following call runs the full checks again.
    if (m_nameError) {
        m_nameError = false;
        return false;
    }
    CPubFormatsProperties* properties = GetProperties();
    if (!properties)
        return true;
    // The names are completed in a copy; doing it in place would turn the user's relative names
    // into full paths in the settings. The length check covers all formats, included or not.
    CPubFormatsProperties complete;
    complete = *properties;
    complete.BuildCompleteFileNames();
    for (const CString& name : complete.fileName) {
        if (name.GetLength() >= kMaxNameLength) {
            CStringZ text;
            text.ReplaceInString("$$$/IDS_MAX_CHAR_LIMIT_FOR_ABSOLUTE_PATH=The file path should not exceed @0 characters.",
                                 kMaxNameLength);
            alerts::ShowCaution(text, 0x30);
            return false;
        }
    }
    // Movie, HTML, GIF, PNG, JPEG, component package, the two projectors.
    for (int index : {0, 1, 2, 4, 3, 5, 6, 7})
        if (IsIncluded(index) && !IsValidFilename(GetFileName(index)))
            return false;
    return true;
}

// The stored name is passed by reference, so a successful choice is already in the settings when
// OnFileNameChanged updates its default flag. Cancelling leaves both alone.
bool PublishPageFormatsModel::OnFileNameBrowse(int index, nubraui::ui::UI_Node* parent)
{
    if (!GetProperties())
        return false;
    const FormatKeys& keys = kFormats[InRange(index) ? index : 0];
    CString& stored = GetFileName(index);
    if (!DoFileBrowse(stored, keys.extensionKey, keys.filterKey, parent, true))
        return false;
    OnFileNameChanged(index, stored);
    return true;
}

// Changes the path only when the user confirms. With relative set, the choice is expressed
// relative to the document; a document that has no path yet gives no base, so the full path is
// kept.
bool PublishPageFormatsModel::DoFileBrowse(CString& path, const char* extensionKey, const char* filterKey,
                                           nubraui::ui::UI_Node* parent, bool relative)
{
    CString chosen = path;
    // The dialog starts in the folder of the name as the document resolves it.
    if (m_document && !chosen.IsEmpty() && !IsAbsolutePath(chosen)) {
        CString documentPath, folder;
        CPubFormatsProperties::GetDocumentFolder(*m_document, documentPath, folder);
        CString full;
        CreateFullPath(&full, documentPath, chosen);
        chosen = full;
    }
    if (!sketch_controller::DoFileBrowseDialog(chosen, "$$$/IDS_SELECT_EXPORT=Select Publish Destination",
                                               extensionKey, filterKey, parent))
        return false;
    if (relative && m_document && !m_document->GetPathName().IsEmpty()) {
        CString base = m_document->GetPathName();
        if (m_document->IsOpenedAsXKSFolder()) {
            // Outputs are relative to the folder that holds the document folder.
            CString folder = base;
            GetPathFromFileName(folder);
            // The length test keeps a bare "/" from becoming empty.
            if (folder.GetLength() > 1 && folder.Right(1) == u"/")
                folder = folder.Left(folder.GetLength() - 1);
            // Builds a file name beside the document folder to act as the base. If the folder is
            // "/work/clip/", the slash is dropped and the base becomes "/work/clip.xks", so
            // outputs are measured from "/work".
            base = folder + u".xks";
        }
        CString result = chosen;
        CreateRelativePath(&result, base, chosen);
        chosen = result;
    }
    path = chosen;
    return true;
}

} // namespace tarvel::model

namespace tarvel::sketch_controller {

// Splits the path at its last slash: "/work/out/clip.swf" opens in "/work/out/" with "clip.swf"
// suggested. A bare name gives an empty folder. The path is left untouched if the user cancels.
bool DoFileBrowseDialog(CString& path, const char* titleKey, const char* extensionKey, const char* filterKey,
                        nubraui::ui::UI_Node*)
{
    auto localized = [](const char* key) {
        if (!key || std::string(key) == "-1")
            return CString();
        CStringZ text;
        text.LoadString(key);
        return CString(text);
    };
    CString name = path;
    CString folder = path;
    const int slash = path.ReverseFind(u'/');
    if (slash >= 0) {
        name = path.Mid(slash + 1);
        folder = path.Left(slash + 1);
    } else {
        folder.Empty();
    }
    nubraui::dialogs::FileDialogRequest request;
    request.title = localized(titleKey).Str();
    CString description = localized(filterKey);
    // A description of the classic "text|pattern||" form shows its text.
    const int bar = description.Find(u'|');
    // "Window Projector (*.exe)|*.exe||" is cut to "Window Projector (*.exe)"; the pattern part is
    // dropped because the extension is passed separately.
    if (bar >= 0)
        description = description.Left(bar);
    CString extension = localized(extensionKey);
    // Some extension texts carry a dot and some do not; ".exe" becomes "exe" so that the filter
    // gets one form.
    if (!extension.IsEmpty() && extension.GetAt(0) == u'.')
        extension = extension.Mid(1);
    request.filters.push_back({description.Str(), extension.Str()});
    request.filterIndex = 0;
    request.suggestedName = name.Str();
    request.initialFolder = folder.Str();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileSaveAsDialog(request);
    if (!result.chosen || result.paths.empty())
        return false;
    path = CString(result.paths.front());
    return true;
}

} // namespace tarvel::sketch_controller

namespace tarvel::dialogs {

using namespace nubraui::controls;

// The order matters, since ConnectControls subscribes only to controls that InitControls has
// found.
void PublishPageView::Initialize(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    InitControls(container);
    ConnectControls();
}

// The change flags are cleared last, after both steps have had the chance to read them; clearing
// them earlier would lose pending changes.
void PublishPageView::RefreshControls(bool all)
{
    EnableControls(all);
    UpdateControls(all);
    if (m_model)
        m_model->ResetFlags();
}

namespace {
constexpr const char16_t* kExpandedKey = u"Show Advanced Options";
}

FileBrowsePageView::~FileBrowsePageView()
{
    // Only expandable views keep their state; by now the view is no more
    // than this base, so the state is written as set.
    if (!m_expandedSection.empty())
        kestoprocore::KSPreferences::WriteProfileBool(m_expandedSection.c_str(), kExpandedKey, GetShowExpandedSetting());
    // A derived view's override cannot be reached from here, so such a view has to release its own
    // controls in its own destructor.
    FileBrowsePageView::DetachControls();
}

// A non-empty section is what makes the destructor write the state back, so views that never call
// this leave the preferences alone. Call it before InitControls, which applies the state to the
// triangle and the advanced part. With nothing stored yet, the part starts open.
void FileBrowsePageView::KeepExpandedStateIn(const char16_t* section)
{
    m_expandedSection = section;
    SetShowExpandedView(kestoprocore::KSPreferences::GetProfileBool(section, kExpandedKey, true));
}

void FileBrowsePageView::DetachControls()
{
    m_fileName.reset();
    m_browse.reset();
    m_triangle.reset();
    m_advanced.reset();
}

void FileBrowsePageView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    if (!container)
        return;
    nubraardwynilsk::UI_Ilsk& engine = container->GetEngine();
    m_fileName = nubraardwynilsk::GetUINodeAs<UI_TextEdit>(engine, "UI_FILE_NAME");
    m_browse = nubraardwynilsk::GetUINodeAs<UI_TextButton>(engine, "UI_BROWSE_FILE");
    if (IsExpandableView()) {
        m_triangle = nubraardwynilsk::GetUINodeAs<UI_DisclosureTriangleButton>(engine, "UI_TRIANGLE");
        m_advanced = nubraardwynilsk::GetUINodeAs<UI_View>(engine, "UI_ADVANCED");
    }
    if (m_browse)
        m_browse->SetWantsKeyboardFocus(true);
    // The value is set before ConnectControls subscribes, so this does not come back as a change
    // by the user.
    if (m_triangle) {
        m_triangle->SetWantsKeyboardFocus(true);
        m_triangle->SetValue(GetShowExpandedView() ? 1 : 0);
    }
    if (m_advanced)
        m_advanced->SetVisible(GetShowExpandedView());
}

// The handlers capture this view by plain pointer, so it has to exist for as long as the controls
// can send messages.
void FileBrowsePageView::ConnectControls()
{
    if (m_fileName)
        m_fileName->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnFileNameEdit(message); });
    if (m_browse)
        m_browse->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnBrowseButton(message); });
    if (m_triangle)
        m_triangle->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnExpandChanged(message); });
}

// Fills the name field at once. It has to follow InitControls, because without the field nothing
// is shown and InitControls does not fill it later.
void FileBrowsePageView::SetFormatsModel(model::PublishPageFormatsModel* model)
{
    m_formats = model;
    InitFileName();
}

void FileBrowsePageView::InitFileName()
{
    if (m_formats && m_fileName)
        m_fileName->SetText(m_formats->GetFileName(GetFileType()).Str());
}

// The page type doubles as the format index; a view without page info counts as the movie, index
// 0.
int FileBrowsePageView::GetFileType() const
{
    return GetPageInfo() ? GetPageInfo()->GetType() : 0;
}

void FileBrowsePageView::OnFileNameEdit(UI_ControlChangedMessage* message)
{
    if (!m_formats || !m_fileName)
        return;
    // The name is taken once the user is done with it (Return, or the focus
    // leaving), so a refusal is shown once and not at every key.
    if (message && message->kind == kChangeEditing)
        return;
    const std::u16string shown = m_fileName->GetText();
    CString text(shown);
    text.Trim();
    m_formats->SetFileName(GetFileType(), text);
    const CString& stored = m_formats->GetFileName(GetFileType());
    // Compares with the untrimmed text, so " clip.swf" is replaced by "clip.swf" and an emptied
    // field shows the default name. The field is left alone when nothing differs.
    if (stored.Str() != shown)
        m_fileName->SetText(stored.Str());
}

void FileBrowsePageView::OnBrowseButton(UI_ControlChangedMessage* message)
{
    if (!m_formats)
        return;
    // Climbs from the button to the topmost view, which is handed on as the parent for the file
    // dialog. Without a message the parent stays null.
    nubraui::ui::UI_SubView* root = message ? message->control : nullptr;
    while (root && root->UI_GetParent())
        root = root->UI_GetParent();
    if (m_formats->OnFileNameBrowse(GetFileType(), root))
        InitFileName();
}

// Records the new state as well as showing it, since the destructor later writes the recorded
// setting to the preferences.
void FileBrowsePageView::OnExpandChanged(UI_ControlChangedMessage*)
{
    if (m_triangle)
        SetShowExpandedView(m_triangle->GetValue() == 1);
    if (m_advanced)
        m_advanced->SetVisible(GetShowExpandedView());
}

} // namespace tarvel::dialogs
