/*
 * Shows and changes the properties of one video in the library. The model copies the item's name,
 * source and linkage into fields; the handlers change those fields and call Update, which sets the
 * controls from them again. On OK, ValidateAndApply checks the fields and writes them to the item
 * inside a library transaction. Import and Update load media into the item at once, without
 * waiting for OK, so DoVideoPropertiesIlskDialog keeps a copy of the item beforehand and puts it
 * back on any other ending. An item is an embedded video, a script-controlled one, or a
 * script-controlled one with a bundled device video.
 */
#include "TarvelDialogs/VideoPropertiesIlskDialog.h"

#include <cmath>
#include <memory>
#include <string>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocModel.h"
#include "Alerts/Alerts.h"
#include "Dialogs/CustomControlAdapters.h"
#include "ImportExport/FLVLoadDim.h"
#include "ImportExport/FileType.h"
#include "Library/LibraryController.h"
#include "Library/LibraryTransaction.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/MediaVideoStream.h"
#include "TarvelDialogs/MediaDialogSupport.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "revozodod/NumberText.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace tarvel::model {

namespace {

constexpr int kEditModifyLibraryItem = 205;
constexpr int kEditCreateVideo = 247;
// This text stands in the source field when there is no source, and NoSource recognises that state
// by comparing with it. OnEmbeddedRadio repeats the string, so both places must be changed
// together.
constexpr const char* kEmptySourceKey =
    "$$$/IDS_EMPTY_VIDEO_SOURCE=#{lsaquo}choose Import... to select source file#{rsaquo}";

CString VideoText(const char* key)
{
    return CString(mediatexts::Localized(key));
}

// Uses VideoNamesMatch, so "Intro" is found when the list holds "INTRO". An empty list gives
// false.
bool Listed(const std::vector<CString>& list, const CString& text)
{
    for (const CString& entry : list) {
        if (VideoNamesMatch(entry, text))
            return true;
    }
    return false;
}

// Counts up from 1 until the text is not in the list: with "Video 1" and "video 2" present it
// returns "Video 3". The key's text must contain @0, because otherwise every candidate would be
// the same and a taken one would repeat without end.
CString FirstFree(const char* key, const std::vector<CString>& names)
{
    for (int n = 1;; ++n) {
        CStringZ candidate;
        candidate.ReplaceInString(key, n);
        if (!Listed(names, CString(candidate)))
            return CString(candidate);
    }
}

} // namespace

// Turns "a/b" into "a-b". ValidateAndApply and HandleOkButton both use it, so they compare the
// same form of the name with the folder's names.
CString WithSlashesReplaced(const CString& name)
{
    std::u16string text = name.Str();
    for (char16_t& c : text) {
        if (c == u'/')
            c = u'-';
    }
    return CString(text.c_str(), static_cast<int>(text.size()));
}

// Ignores case for the letters A to Z alone, by adding 32 ('A' is 65, 'a' is 97). Letters outside
// that range must be identical, so "É" and "é" differ. The length test comes first and keeps the
// loop's index valid for both texts.
bool VideoNamesMatch(const CString& a, const CString& b)
{
    const std::u16string_view x = a.View(), y = b.View();
    if (x.size() != y.size())
        return false;
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (size_t i = 0; i < x.size(); ++i) {
        if (fold(x[i]) != fold(y[i]))
            return false;
    }
    return true;
}

// The seconds are cut, not rounded, to two places: 3.0625 gives whole 3 and 306.25 - 300 = 6.25,
// so hundredths 6.
CString VideoDurationText(int frames, double seconds, double frameRate, double bytes)
{
    const int whole = static_cast<int>(seconds);
    const int hundredths = static_cast<int>(seconds * 100 - whole * 100.0);
    // The zero in front keeps the value right once the two numbers are joined by a dot: 3 and 6
    // must read "3.06", not "3.6".
    const std::u16string two = hundredths < 10 ? u"0" + mediatexts::Whole(hundredths) : mediatexts::Whole(hundredths);
    // Rounds the rate to two places by adding half a hundredth before cutting: 23.976 becomes
    // 23.981, then 2398, then 23.98.
    const double rate = static_cast<int>((frameRate + 0.005) * 100) / 100.0;
    return mediatexts::WithValues(
        "$$$/IDS_PROPERTIES_VIDEO_SIZE=@0 frames (@1.@2 seconds at @3 fps), @4 Kb of video data",
        {mediatexts::Whole(frames), mediatexts::Whole(whole), two, revozodod::utility::NumberToString(rate, 1, 2, 0, 31),
         revozodod::utility::NumberToString(bytes / 1024.0, 2, 1, 2, 31)});
}

// "clip" becomes "clip.flv", "clip.FLV" stays as it is, and "clip.mov" becomes "clip.mov.flv". The
// length test keeps size() - 4 from wrapping around for names shorter than four characters.
CString FlvExportPath(const CString& chosen)
{
    const std::u16string_view text = chosen.View();
    if (text.size() >= 4 && VideoNamesMatch(CString(std::u16string(text.substr(text.size() - 4)).c_str()), CString(u".flv")))
        return chosen;
    return chosen + CString(u".flv");
}

// Collects what the item's new name and identifier must not repeat. Names come from the item's own
// folder, identifiers from the whole library, because the same name may occur in two folders. The
// item itself is left out, so it can keep what it has.
void GetNames(CLibraryItem* item, std::vector<CString>& names, std::vector<CString>& identifiers,
              CDocumentModel* document)
{
    names.clear();
    identifiers.clear();
    // The item's own model comes first; the document passed in serves an item that belongs to no
    // model yet. A null item gives no model at all, and both lists stay empty.
    CDocumentModel* doc = item && item->GetDocModel() ? item->GetDocModel() : (item ? document : nullptr);
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    if (!controller)
        return;
    for (CLibraryItem* other : controller->GetItems()) {
        // Folders and items in the trash folder do not count, so a name used just there can be
        // taken.
        if (!other || other == item || other->IsLibraryFolder() || other->GetParentID() == kTrashFolderID)
            continue;
        if (const CLinkageProps* linkage = other->GetLinkageProps(); linkage && linkage->GetExportType() != 0)
            identifiers.push_back(linkage->GetIdentifier());
        if (other->GetParentID() == item->GetParentID()) {
            CString name;
            other->GetNameForLibrary(name);
            names.push_back(name);
        }
    }
}

// Looks through the player libraries for the "deviceVideo" feature. anySupports can be true while
// targetSupports is false, when a library other than the document's current one has it. Without a
// document or a current library both stay false.
void GetDeviceVideoSupport(CSketchDoc* document, bool& targetSupports, bool& anySupports)
{
    targetSupports = anySupports = false;
    PlayerManager* manager = PlayerManager::Instance();
    PlayerLibrary* current = manager && document ? manager->GetCurrentPlayerLibrary(document) : nullptr;
    if (!current)
        return;
    for (PlayerLibrary* library : manager->GetPlayerLibraries()) {
        if (library && library->GetFeatureSupport(CString(u"deviceVideo")) == 1) {
            anySupports = true;
            if (library == current)
                targetSupports = true;
        }
    }
}

// A null existing video means the item is new: ValidateAndApply then creates it in the library
// instead of recording a change to it. The fields are filled here, so the model is ready before a
// dialog is built on it.
VideoPropertiesIlskDialogModel::VideoPropertiesIlskDialogModel(CSketchDoc* document, CMediaVideoStream* video,
                                                               CMediaVideoStream* existing)
    : DialogModel(document), m_video(video), m_existingVideo(existing)
{
    Initialize();
}

// True for the placeholder text alone. An empty path is not covered, which is why several callers
// test IsEmpty as well.
bool VideoPropertiesIlskDialogModel::NoSource() const
{
    return m_videoSourcePath.View() == m_emptySourceText.View();
}

// Sets all fields to the state of a new embedded video first, then replaces them with what m_video
// holds. The default names come last, since FirstFree needs the folder's names that GetNames
// collects.
void VideoPropertiesIlskDialogModel::Initialize()
{
    m_emptySourceText = VideoText(kEmptySourceKey);
    m_isEmbedded = true;
    m_isDeviceVideo = m_isExported = m_nameEdited = m_identifierSet = false;
    m_symbolName = CString();
    m_videoSourcePath = m_emptySourceText;
    m_defaultVideoName = m_defaultEmbeddedName = m_linkageIdentifier = CString();
    if (m_video) {
        GetNames(m_video, m_folderNames, m_usedIdentifiers, m_document ? ModelOf(m_document) : nullptr);
        m_symbolName = m_video->GetLabel();
        // An item that already has a name counts as edited, which keeps Update from replacing that
        // name with a default one.
        m_nameEdited = !m_symbolName.IsEmpty();
        m_video->GetSourceFilePath(m_videoSourcePath);
        if (m_videoSourcePath.IsEmpty())
            m_videoSourcePath = m_emptySourceText;
        m_isEmbedded = m_video->mediaType != CMediaVideoStream::kScriptVideo;
        m_isDeviceVideo = m_video->GetIsBundledDeviceVideo();
        // For a bundled device video the source is kept in a separate place on the item, so the
        // path read above is replaced.
        if (!m_isEmbedded && m_isDeviceVideo)
            m_videoSourcePath = m_video->GetBundledDeviceVideoSrcPath();
        if (const CLinkageProps* linkage = m_video->GetLinkageProps()) {
            m_isExported = linkage->IsExported();
            if (m_isExported) {
                m_linkageIdentifier = linkage->GetIdentifier();
                // An identifier already in place counts as set, so Update does not fill in the
                // symbol name over it.
                m_identifierSet = !m_linkageIdentifier.IsEmpty();
            }
        }
    }
    m_defaultVideoName = FirstFree("$$$/IDS_SYMNAME_FORMAT_VIDEO_0=Video @0", m_folderNames);
    m_defaultEmbeddedName = FirstFree("$$$/IDS_SYMNAME_FORMAT_EMBEDDED_0=Embedded Video @0", m_folderNames);
}

// Refuses bad input with a message before the item is touched, then applies the fields in one
// library step. Slashes are replaced first, so every later check and the stored label use the same
// text. False keeps the dialog open.
bool VideoPropertiesIlskDialogModel::ValidateAndApply()
{
    m_symbolName = WithSlashesReplaced(m_symbolName);
    if (Listed(m_folderNames, m_symbolName)) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_LIB_NAMETAKEN=The name ^Q@0^Q is already taken. Please use a different name.",
                             m_symbolName);
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
        return false;
    }
    // A name the library cannot store an item under (its folder form names
    // files after items) is refused as the library refuses it.
    if (!TVectorOfLibraryItems::IsUsableItemName(m_symbolName)) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_LIB_NAMEUNUSABLE=The name ^Q@0^Q cannot be used. Please use a different name.",
                             m_symbolName);
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
        return false;
    }
    // The identifier is checked just for an exported device video. It must be non-empty and must
    // differ, ignoring the case of A to Z, from those that other exported items of the library
    // use.
    if (!m_isEmbedded && m_isDeviceVideo && m_isExported &&
        (m_linkageIdentifier.IsEmpty() || Listed(m_usedIdentifiers, m_linkageIdentifier))) {
        alerts::ShowCaution("$$$/IDS_LINKAGE_NO_ID=You must specify a unique identifier to export or import this symbol.",
                            0);
        return false;
    }
    if (!m_video || !m_document)
        return false;
    CDocumentModel* doc = ModelOf(m_document);
    // A failure while applying takes the step back and keeps the dialog
    // open with the error shown.
    try {
        if (m_existingVideo) {
            CLibraryTransaction step(doc, kEditModifyLibraryItem);
            try {
                // The undo state is saved before CommitChanges writes to the item; saved later, it
                // would hold the new values.
                m_video->SaveUndo();
                CommitChanges();
                m_video->Update(CMediaElem::kUpdateContent);
            } catch (...) {
                // The step is aborted while it still exists, and the exception then goes on to the
                // outer handlers, which show the message and return false.
                step.Abort();
                throw;
            }
        } else {
            // A new item gets its fields first, is then created in the document's model and is
            // added to the library's controller last, so what the library receives is complete.
            CLibraryTransaction step(doc, kEditCreateVideo);
            try {
                CommitChanges();
                m_video->CreateVideoStream(doc);
                if (CLibraryController* controller = doc->GetLibraryController()) {
                    controller->Add(m_video);
                    controller->InvalidateItemList(false);
                }
            } catch (...) {
                step.Abort();
                throw;
            }
            // From here on the item counts as existing, so applying the same model again would
            // record a change and not add the item a second time.
            m_existingVideo = m_video;
        }
    } catch (const CException&) {
        alerts::ShowCaution("$$$/IDS_TRANS_ERR=Could not complete operation because of an unknown error.", 0);
        return false;
    } catch (const std::exception&) {
        alerts::ShowCaution("$$$/IDS_TRANS_ERR=Could not complete operation because of an unknown error.", 0);
        return false;
    }
    // Reached after a successful step alone; the refusals and failures above return earlier and
    // leave the flag as it was.
    DocumentOf(*m_document).SetModifiedFlag(true);
    return true;
}

// Writes the model's fields to the item. It opens no transaction and checks nothing itself, so
// ValidateAndApply must have done both.
void VideoPropertiesIlskDialogModel::CommitChanges()
{
    if (!m_video)
        return;
    m_video->SetLabel(m_symbolName.Str().c_str());
    // A script-controlled video has no frames of its own in the item, so its media is cleared and
    // it gets a fixed size of 160 x 120.
    if (!m_isEmbedded) {
        m_video->ClearMedia();
        m_video->mediaType = CMediaVideoStream::kScriptVideo;
        m_video->sourceFileType = 0;
        m_video->sourceContentType = CString();
        m_video->width = 160;
        m_video->height = 120;
    }
    if (NoSource())
        m_video->FreeContents();
    // The two kinds of source exclude each other. With a bundled device video the ordinary path is
    // emptied; otherwise the bundled file is dropped by importing an empty path, and the ordinary
    // path is set.
    if (m_isDeviceVideo) {
        m_video->SetIsBundledDeviceVideo(true);
        m_video->SetFullPathName(u"", false);
    } else {
        m_video->SetIsBundledDeviceVideo(false);
        m_video->ImportBundledDeviceVideo(CString());
        // The placeholder is text for the user and must not be stored as a path, so it is turned
        // into an empty one here.
        const bool none = m_videoSourcePath.IsEmpty() || NoSource();
        m_video->SetFullPathName(none ? u"" : m_videoSourcePath.Str().c_str(), false);
    }
    if (CLinkageProps* linkage = m_video->GetLinkageProps()) {
        if (m_isExported) {
            linkage->SetIdentifier(m_linkageIdentifier);
            linkage->SetLinkageType(CLinkageProps::kExported);
            linkage->SetExportType(CLinkageProps::kExportInFirstFrame);
        } else {
            // Without export both the identifier and the linkage type are cleared, so an
            // identifier from an earlier export does not stay on the item.
            linkage->SetIdentifier(CString());
            linkage->SetLinkageType(0);
        }
    }
    m_video->contentModified = true;
    m_video->xksContentModified = true;
    m_video->scriptVideo = 1;
    // The poster is made after the size, the contents and the source have been settled above.
    m_video->CreatePoster();
    ++m_video->contentRevision;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr int kFocusReason = 3;
constexpr int kFocusAfterFileDialog = 4;

std::vector<nubraui::dialogs::FileFilter> FlvFilter()
{
    return {{std::u16string(mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_FLV=Video for Corvane Kesto (*.flv)").GetString()),
             u"flv"}};
}

// Gives an empty path when the model has no document; Resolved then works with an empty base.
CString DocumentPath(const model::VideoPropertiesIlskDialogModel& model)
{
    return model.GetDocument() ? CString(DocumentOf(*model.GetDocument()).GetPathName()) : CString();
}

// Source paths may be relative to the document, so they go through here with DocumentPath as the
// base before a file is opened or its status is read.
CString Resolved(const CString& base, const CString& path)
{
    CString result = path;
    CreateFullPath(&result, base, path);
    return result;
}

// "/media/clip.flv" gives "/media". A name without a slash, or with just a leading one, gives an
// empty text.
CString Folder(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash > 0 ? path.Left(slash) : CString();
}

void Focus(const std::shared_ptr<UI_View>& control, int reason)
{
    if (control)
        control->UI_GainKeyboardFocus(reason);
}

// Whether the player-version mix-in lets the feature be used.
bool ByPlayer(const CPlayerVersionUIEnable& control)
{
    return control.m_playerVersionOK && control.m_scriptVersionOK;
}

// Puts the file's own time on the item. If the file's status cannot be read, the item keeps the
// time it had.
void SetFileModTime(CMediaVideoStream& video, const CString& path)
{
    CFileStatus status;
    if (SketchUtilities::GetFileStatus(path, status))
        video.SetModTime(status.m_mtime, true);
}

} // namespace

VideoPropertiesIlskDialog::VideoPropertiesIlskDialog(model::VideoPropertiesIlskDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

VideoPropertiesIlskDialog::~VideoPropertiesIlskDialog() = default;

// try_emplace leaves a factory that is already in the map under the same key, so an entry made
// earlier wins over these.
void VideoPropertiesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map.try_emplace("kesto_checkbox", custom_controls::UI_Checkbox_KestoAdapterFactory);
    map.try_emplace("kesto_edit_text", custom_controls::UI_TextEdit_KestoAdapterFactory);
    map.try_emplace("radio_button", custom_controls::RadioButtonAdapterFactory);
}

// Finds all controls and throws if one is missing, so the rest of the class can use them without
// null tests. A control added to the class should join the test below as well. UpdateControls
// comes last because it touches nearly all of them.
void VideoPropertiesIlskDialog::InitControls()
{
    m_symbol = GetNode<UI_TextEdit_Kesto>("UI_INPUT_SYMBOL");
    m_bundle = GetNode<UI_Checkbox_Kesto>("UI_CHECKBOX_BUNDLE");
    m_export = GetNode<UI_Checkbox_Kesto>("UI_CHECKBOX_EXPORT");
    m_embeddedRadio = GetNode<UI_RadioButton_Kesto>("UI_RADIO_EMBEDDED");
    m_videoRadio = GetNode<UI_RadioButton_Kesto>("UI_RADIO_VIDEO");
    m_ok = GetNode<UI_TextButton>("UI_OK");
    m_cancel = GetNode<UI_TextButton>("UI_CANCEL");
    m_import = GetNode<UI_TextButton>("UI_BTN_IMPORT");
    m_update = GetNode<UI_TextButton>("UI_BTN_UPDATE");
    m_exportButton = GetNode<UI_TextButton>("UI_BTN_EXPORT");
    m_path = GetNode<UI_StaticText>("UI_TEXT_PATH");
    m_mod = GetNode<UI_StaticText>("UI_TEXT_MOD");
    m_size = GetNode<UI_StaticText>("UI_TEXT_SIZE");
    m_duration = GetNode<UI_StaticText>("UI_TEXT_DURATION");
    m_cuePoints = GetNode<UI_StaticText>("UI_TEXT_CUEPOINTS");
    m_sourceLabel = GetNode<UI_ControlView>("UI_LABEL_SOURCE");
    // Every control of the layout is needed, of its kind.
    if (!m_symbol || !m_bundle || !m_export || !m_embeddedRadio || !m_videoRadio || !m_ok || !m_cancel || !m_import ||
        !m_update || !m_exportButton || !m_path || !m_mod || !m_size || !m_duration || !m_cuePoints || !m_sourceLabel)
        throw std::runtime_error(mediatexts::Localized(
            "$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.").ToUtf8());
    UpdateControls();
}

// Tells the feature-dependent controls which feature and document they belong to, then shows the
// model's state. This must come before Update, which reads the controls' version flags through
// ByPlayer.
void VideoPropertiesIlskDialog::UpdateControls()
{
    for (UI_Checkbox_Kesto* box : {m_bundle.get(), m_export.get()}) {
        box->SetExtPlayerTriStateFeature(CString(u"deviceVideo"));
        box->m_document = m_model->GetDocument();
        box->SetControlSubView(box, nullptr);
    }
    m_embeddedRadio->m_minPlayerVersion = 6;
    m_embeddedRadio->m_minScriptVersion = -1;
    m_embeddedRadio->SetFeatureName("video");
    m_embeddedRadio->m_document = m_model->GetDocument();
    m_embeddedRadio->SetControlSubView(m_embeddedRadio.get(), nullptr);
    // Update shows, hides and enables this box but does not set its tick, so the tick is set here
    // from the model.
    utils::CheckCtrl(*m_export, m_model->m_isExported);
    Update();
    bool target = false, any = false;
    model::GetDeviceVideoSupport(m_model->GetDocument(), target, any);
    // When no player library has the device video feature, a script-controlled item loses its
    // device video settings in the model, and a second Update shows the result. The item itself
    // changes on OK at the earliest.
    if (!m_model->m_isEmbedded && !any) {
        m_model->m_linkageIdentifier = CString();
        m_model->m_videoSourcePath = m_model->m_emptySourceText;
        m_model->m_isExported = false;
        m_model->m_isDeviceVideo = false;
        Update();
    }
}

// Needs the controls that InitControls has found. The handlers hold a bare pointer to this dialog,
// so the dialog must live as long as the controls can still send changes.
void VideoPropertiesIlskDialog::ConnectControls()
{
    m_symbol->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSymbolChanged(); });
    m_import->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnImportButton(); });
    m_update->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnUpdateButton(); });
    m_exportButton->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnExportButton(); });
    m_export->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnExportCheck(); });
    m_bundle->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnBundleCheck(); });
    m_embeddedRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnEmbeddedRadio(); });
    m_videoRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnVideoRadio(); });
}

// Sets the controls from the model and may also complete the model: the default name, the first
// identifier and, for an embedded video, the device flag. Handlers therefore change the fields
// first and call this once afterwards.
void VideoPropertiesIlskDialog::Update()
{
    model::VideoPropertiesIlskDialogModel& m = *m_model;
    // While the user has not typed a name, it follows the type: with an empty folder, changing
    // from embedded to script-controlled turns "Embedded Video 1" into "Video 1".
    if (!m.m_nameEdited)
        m.m_symbolName = m.m_isEmbedded ? m.m_defaultEmbeddedName : m.m_defaultVideoName;
    utils::SetStringValue(*m_symbol, m.m_symbolName);
    // The symbol name is offered as the identifier once. The flag then stops later refreshes from
    // overwriting it, even if the name changes; OnExportCheck clears the flag so that a new tick
    // offers the name again.
    if (m.m_isExported && !m.m_identifierSet) {
        m.m_identifierSet = true;
        m.m_linkageIdentifier = m.m_symbolName;
    }
    utils::SetStringValue(*m_path, m.m_videoSourcePath);
    m_path->SetToolTip(m.m_videoSourcePath.Str(), 400);
    const bool source = !m.NoSource();
    CMediaVideoStream* video = m.m_video;
    if (m.m_isEmbedded) {
        utils::CheckCtrl(*m_embeddedRadio, true);
        utils::CheckCtrl(*m_videoRadio, false);
        m.m_isDeviceVideo = false;
        utils::CheckCtrl(*m_bundle, false);
        utils::ShowCtrl(*m_bundle, false);
        utils::ShowCtrl(*m_sourceLabel, true);
        utils::ShowCtrl(*m_path, true);
        utils::ShowCtrl(*m_export, false);
        utils::EnableCtrl(*m_cancel, true);
        // Import needs the player feature; Update and Export need a source as well.
        const bool feature = ByPlayer(*m_embeddedRadio);
        utils::EnableCtrl(*m_import, feature);
        utils::EnableCtrl(*m_update, source && feature);
        utils::EnableCtrl(*m_exportButton, source && feature);
        // The details are filled in just when there is a video with a source. In the other case
        // the fields are hidden below, so texts from an earlier source are not seen.
        const bool info = video && source;
        if (info) {
            utils::SetStringValue(*m_mod, CMediaElem::CalcTimeText(video->GetModTime()));
            CStringZ size;
            size.ReplaceInString("$$$/IDS_PROPERTIES_VIDEO_PIXELSIZE=@0 x @1 pixels", video->width, video->height);
            utils::SetStringValue(*m_size, CString(size));
            const CString duration = model::VideoDurationText(video->CountFrames(), video->duration, video->frameRate,
                                                              static_cast<double>(video->UsedSize(CMediaVideoStream::kVideoList)));
            utils::SetStringValue(*m_duration, duration);
            m_duration->SetToolTip(duration.Str(), 400);
        }
        for (UI_StaticText* text : {m_mod.get(), m_size.get(), m_duration.get()})
            utils::ShowCtrl(*text, info);
        ShowCuePoints(info);
    } else {
        utils::CheckCtrl(*m_embeddedRadio, false);
        utils::CheckCtrl(*m_videoRadio, true);
        utils::CheckCtrl(*m_bundle, m.m_isDeviceVideo);
        utils::ShowCtrl(*m_bundle, true);
        utils::ShowCtrl(*m_sourceLabel, m.m_isDeviceVideo);
        utils::ShowCtrl(*m_path, m.m_isDeviceVideo);
        utils::ShowCtrl(*m_export, m.m_isDeviceVideo);
        // For a script-controlled video the feature is judged by the bundle box, which carries
        // "deviceVideo", and not by the embedded radio button as above.
        const bool feature = ByPlayer(*m_bundle);
        utils::EnableCtrl(*m_import, m.m_isDeviceVideo && feature);
        utils::EnableCtrl(*m_update, source && feature);
        utils::EnableCtrl(*m_exportButton, false);
        // A plain script-controlled video has no file, so details appear for a bundled one alone.
        // They give the size of the data; the pixel size and duration of an embedded video are
        // left out.
        const bool info = video && m.m_isDeviceVideo && source;
        if (info) {
            utils::SetStringValue(*m_mod, CMediaElem::CalcTimeText(video->GetModTime()));
            utils::SetStringValue(
                *m_size, mediatexts::WithValues("$$$/IDS_PROPERTIES_VIDEO_SIZE_DATA_ONLY=@0 Kb of video data",
                                                {revozodod::utility::NumberToString(
                                                    video->GetBundledDeviceVideoSize() / 1024.0, 2, 1, 2, 31)}));
        }
        utils::ShowCtrl(*m_mod, info);
        utils::ShowCtrl(*m_size, info);
        utils::ShowCtrl(*m_duration, false);
        ShowCuePoints(info);
    }
    m_embeddedRadio->UpdateDisabledState();
    utils::EnableCtrl(*m_embeddedRadio, true);
    m_bundle->UpdateDisabledState();
    utils::EnableCtrl(*m_bundle, true);
    m_export->UpdateDisabledState();
    // For an embedded video m_isDeviceVideo has been set to false above, so this hides the export
    // box in that case too.
    utils::ShowCtrl(*m_export, m.m_isDeviceVideo);
    utils::EnableCtrl(*m_path, source);
    // Comes last because the name and the identifier it tests may have been filled in further up.
    EnableOKButton();
}

// Builds the list from the source file's path, resolved against the document, and not from the
// item. This happens at each refresh that shows details.
void VideoPropertiesIlskDialog::ShowCuePoints(bool shown)
{
    if (shown) {
        const CString list(dialogs::CuePointListOfFile(Resolved(DocumentPath(*m_model), m_model->m_videoSourcePath)));
        const CString text = mediatexts::WithValues("$$$/VideoProperties/CuePoints=Cue points: @0", {list.Str()});
        utils::SetStringValue(*m_cuePoints, text);
        m_cuePoints->SetToolTip(text.Str(), 400);
    }
    utils::ShowCtrl(*m_cuePoints, shown);
}

// OK needs a name, an identifier if the video is exported, and a source if it is embedded or a
// device video. A plain script-controlled video named "Video 1" therefore passes without a source,
// while an embedded one has to be imported first.
void VideoPropertiesIlskDialog::EnableOKButton()
{
    const model::VideoPropertiesIlskDialogModel& m = *m_model;
    const bool enable = !m.m_symbolName.IsEmpty() && (!m.m_isExported || !m.m_linkageIdentifier.IsEmpty()) &&
                        (!(m.m_isEmbedded || m.m_isDeviceVideo) || !m.NoSource());
    utils::EnableCtrl(*m_ok, enable);
}

// From the first change on, the default names are no longer used, even if the field is emptied
// again; OK is then disabled until a name is typed.
void VideoPropertiesIlskDialog::OnSymbolChanged()
{
    m_model->m_nameEdited = true;
    utils::GetStringValue(*m_symbol, m_model->m_symbolName);
    EnableOKButton();
}

// A click on the type already chosen returns early, which keeps its source. A real change drops
// the source, because the other type's file does not carry over, and moves the focus to Import as
// the next step.
void VideoPropertiesIlskDialog::OnEmbeddedRadio()
{
    if (m_model->m_isEmbedded)
        return;
    m_model->m_isEmbedded = true;
    m_model->m_isDeviceVideo = false;
    m_model->m_videoSourcePath = CString(mediatexts::Localized(
        "$$$/IDS_EMPTY_VIDEO_SOURCE=#{lsaquo}choose Import... to select source file#{rsaquo}"));
    Update();
    Focus(m_import, kFocusReason);
}

// The focus goes to OK here, since a script-controlled video needs no source until the bundle box
// is ticked.
void VideoPropertiesIlskDialog::OnVideoRadio()
{
    if (!m_model->m_isEmbedded)
        return;
    m_model->m_isEmbedded = false;
    m_model->m_isDeviceVideo = false;
    m_model->m_videoSourcePath = m_model->m_emptySourceText;
    Update();
    Focus(m_ok, kFocusReason);
}

// Ticking and unticking both drop the source and the export settings. The export tick is cleared
// by hand because Update does not set it.
void VideoPropertiesIlskDialog::OnBundleCheck()
{
    m_model->m_isDeviceVideo = m_bundle->GetValue() != 0;
    m_model->m_videoSourcePath = m_model->m_emptySourceText;
    m_model->m_isExported = false;
    m_model->m_linkageIdentifier = CString();
    utils::CheckCtrl(*m_export, false);
    Update();
    Focus(m_model->m_isDeviceVideo ? std::static_pointer_cast<UI_View>(m_import) : m_ok, kFocusReason);
}

// The old identifier is dropped and its flag cleared before Update, which then offers the symbol
// name if the box has been ticked and leaves the identifier empty if not.
void VideoPropertiesIlskDialog::OnExportCheck()
{
    m_model->m_isExported = m_export->GetValue() != 0;
    m_model->m_linkageIdentifier = CString();
    m_model->m_identifierSet = false;
    Update();
    const bool source = !m_model->m_videoSourcePath.IsEmpty() && !m_model->NoSource();
    Focus(source ? std::static_pointer_cast<UI_View>(m_ok) : m_import, kFocusReason);
}

// Compares the name in the same form as ValidateAndApply does. The item's own name is not in
// m_folderNames, so an unchanged name does not match itself.
void VideoPropertiesIlskDialog::HandleOkButton(bool)
{
    // A taken name keeps the dialog open with the name to be changed.
    for (const CString& name : m_model->m_folderNames) {
        if (model::VideoNamesMatch(name, model::WithSlashesReplaced(m_model->m_symbolName))) {
            Focus(m_symbol, kFocusReason);
            return;
        }
    }
}

// Loads the chosen file into the item straight away. A cancelled file dialog changes nothing but
// the focus, and a cancel of the whole dialog is undone in DoVideoPropertiesIlskDialog.
void VideoPropertiesIlskDialog::OnImportButton()
{
    model::VideoPropertiesIlskDialogModel& m = *m_model;
    CMediaVideoStream* video = m.m_video;
    if (!video)
        return;
    nubraui::dialogs::FileDialogRequest request;
    request.title = mediatexts::Localized("$$$/IDS_IMPORT_FLV=Import Video").GetString();
    if (!m.NoSource() && !m.m_videoSourcePath.IsEmpty())
        request.initialFolder = Folder(Resolved(CString(), m.m_videoSourcePath)).Str();
    if (m.m_isEmbedded) {
        request.filters = FlvFilter();
        request.filterIndex = 0;
    } else {
        request.filters = FlvFilter();
        request.filters.push_back({std::u16string(mediatexts::Localized(
                                       "$$$/IDS_IMPORT_FORMAT_MP4_FILES=MPEG-4 Files (*.mp4;*.m4v;*.avc)").GetString()),
                                   u"mp4;m4v;avc"});
        request.filters.push_back(
            {std::u16string(mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_QT=QuickTime Movie (*.mov;*.qt)").GetString()),
             u"mov;qt"});
        request.filters.push_back({std::u16string(mediatexts::Localized(
                                       "$$$/IDS_IMPORT_FORMAT_3GPP=3GPP/3GPP2 for Mobile Devices "
                                       "(*.3gp;*.3gpp;*.3gp2;*.3gpp2;*.3g2)").GetString()),
                                   u"3gp;3gpp;3gp2;3gpp2;3g2"});
        request.filters.push_back(
            {std::u16string(mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)").GetString()), u"*"});
        // Chooses the last of the five filters added above, all files, counting from 0. A filter
        // inserted before it would need this number raised.
        request.filterIndex = 4;
    }
    const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
    if (!chosen.chosen || chosen.paths.empty()) {
        Focus(m_import, kFocusAfterFileDialog);
        return;
    }
    const CString path(chosen.paths.front().c_str());
    if (!m.m_isEmbedded) {
        // The movie carries the file as it is: it is read now, and a file
        // that does not read leaves the source as it was.
        const CString resolved = Resolved(DocumentPath(m), path);
        if (!path.IsEmpty() && video->ImportBundledDeviceVideo(resolved)) {
            // The path is stored as it was chosen, while the resolved form is used to read the
            // file and its time.
            m.m_videoSourcePath = path;
            SetFileModTime(*video, resolved);
            Focus(m_ok, kFocusAfterFileDialog);
        } else if (!path.IsEmpty()) {
            alerts::ShowCaution("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there were "
                                "problems reading them.",
                                0);
            Focus(m_import, kFocusAfterFileDialog);
        }
        Update();
        return;
    }
    bool imported = false;
    if (CFileType(path).type == kFileTypeFLV) {
        // Sets the current time first; SetFileModTime replaces it after a successful read if the
        // file's own time can be found.
        video->SetModTime(CTime::GetCurrentTime(), true);
        try {
            // A media type from 2 to 5 is passed on as the codec, and any other value becomes 0.
            // ImportFLV gets the address of this local copy, so the item's mediaType is not
            // changed through it.
            int codec = video->mediaType >= 2 && video->mediaType <= 5 ? static_cast<int>(video->mediaType) : 0;
            if (video->ImportFLV(ModelOf(m.GetDocument()), path.Str().c_str(), &codec, true, true, true)) {
                // An item that has not been added to a library yet may have no model, so there may
                // be nothing to refresh.
                if (CDocumentModel* owner = video->GetDocModel())
                    owner->UpdateMedia();
                video->InitializeSound();
                video->CreatePoster();
                m.m_videoSourcePath = path;
                video->SetSourcePath(path);
                SetFileModTime(*video, path);
                // Set as the last step, so an exception anywhere before it sends the focus back to
                // Import and not to OK.
                imported = true;
            }
        } catch (...) {
            alerts::ShowCaution("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there were "
                                "problems reading them.",
                                0);
        }
    } else {
        // Only FLV frames go into an embedded video: another file is not
        // read, and the item keeps its time.
        alerts::ShowCaution("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there were "
                            "problems reading them.",
                            0);
    }
    Update();
    Focus(imported ? std::static_pointer_cast<UI_View>(m_ok) : m_import, kFocusAfterFileDialog);
}

// Reads the current source file again, for when it has changed on disk. Like Import, it changes
// the item at once.
void VideoPropertiesIlskDialog::OnUpdateButton()
{
    model::VideoPropertiesIlskDialogModel& m = *m_model;
    CMediaVideoStream* video = m.m_video;
    if (!video || m.m_videoSourcePath.IsEmpty() || m.NoSource())
        return;
    const CString resolved = Resolved(DocumentPath(m), m.m_videoSourcePath);
    CFileStatus status;
    // A file that is gone turns the source back into the placeholder, so Update disables the
    // button and the user has to import again.
    if (!SketchUtilities::GetFileStatus(resolved, status)) {
        alerts::ShowCaution("$$$/IDS_WARN_IMPORT_FILE_NOEXIST=The source file cannot be located. Please re-import a new "
                            "file.",
                            0);
        m.m_videoSourcePath = m.m_emptySourceText;
        Focus(m_import, kFocusAfterFileDialog);
        Update();
        return;
    }
    if (m.m_isEmbedded) {
        if (CFileType(resolved).type == kFileTypeFLV) {
            try {
                // As in OnImportButton, but a media type outside 2 to 5 becomes 2 here and not 0.
                int codec = video->mediaType >= 2 && video->mediaType <= 5 ? static_cast<int>(video->mediaType) : 2;
                const CString source = video->GetAbsPathName();
                if (video->ImportFLV(ModelOf(m.GetDocument()), source.Str().c_str(), &codec, true, true, true)) {
                    if (CDocumentModel* owner = video->GetDocModel())
                        owner->UpdateMedia();
                    video->InitializeSound();
                    video->CreatePoster();
                    // After the read the model holds the item's absolute path, even if a relative
                    // one was shown before.
                    m.m_videoSourcePath = video->GetAbsPathName();
                    SetFileModTime(*video, resolved);
                }
            } catch (...) {
                alerts::ShowCaution("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there "
                                    "were problems reading them.",
                                    0);
            }
        }
    } else if (video->ImportBundledDeviceVideo(resolved)) {
        SetFileModTime(*video, resolved);
        m.m_videoSourcePath = resolved;
        Focus(m_ok, kFocusAfterFileDialog);
    } else {
        alerts::ShowCaution("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there were "
                            "problems reading them.",
                            0);
    }
    Update();
}

// Writes the embedded video to a file and leaves the model and the item's fields alone, so no
// Update follows. A script-controlled video returns at once.
void VideoPropertiesIlskDialog::OnExportButton()
{
    model::VideoPropertiesIlskDialogModel& m = *m_model;
    if (!m.m_video || !m.m_isEmbedded)
        return;
    nubraui::dialogs::FileDialogRequest request;
    request.title = mediatexts::Localized("$$$/IDS_FLV_EXPORT=Export FLV").GetString();
    request.filters = FlvFilter();
    request.filterIndex = 0;
    request.suggestedName = mediatexts::Localized("$$$/IDS_FLV_UNTITLED=untitled.flv").GetString();
    const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileSaveAsDialog(request);
    if (!chosen.chosen || chosen.paths.empty())
        return;
    const CString path = model::FlvExportPath(CString(chosen.paths.front().c_str()));
    try {
        m.m_video->ExportFLV(path.Str().c_str());
    } catch (...) {
        alerts::ShowCaution("$$$/IDS_TRANS_ERR=Could not complete operation because of an unknown error.", 0);
    }
}

// Runs the dialog on the item itself, not on a copy, and takes back whatever Import, Update or a
// failed OK did to it unless the response is 1. Returns 1 for OK and 2 for everything else.
int DoVideoPropertiesIlskDialog(CSketchDoc* document, CMediaVideoStream& video, CMediaVideoStream* existing)
{
    // What a cancel puts back: the item's content, name, time, source and
    // linkage.
    CMemFile snapshot;
    {
        // The archive has a block of its own because its buffered bytes reach the memory file when
        // it is closed; the data must not be read before that.
        CArchive ar(&snapshot, CArchive::store, 4096);
        video.SerializeContent(ar);
        ar.Close();
    }
    const std::vector<uint8_t> content(snapshot.GetData(), snapshot.GetData() + snapshot.GetLength());
    const CString name = video.GetLabel();
    const CTime modTime = video.GetModTime();
    const CString sourcePath = video.GetSourcePath();
    const CLinkageProps* linkage = video.GetLinkageProps();
    const bool hadLinkage = linkage != nullptr;
    // The linkage is copied by value, since the pointer leads to the item's own object, which
    // CommitChanges writes to.
    CLinkageProps savedLinkage;
    if (linkage)
        savedLinkage = *linkage;

    auto model = std::make_unique<model::VideoPropertiesIlskDialogModel>(document, &video, existing);
    auto dialog = std::make_unique<VideoPropertiesIlskDialog>(model.get());
    dialog->Launch(u"VideoProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    if (response != 1) {
        try {
            // The cast takes const away just to fit the constructor; the archive is opened for
            // loading and reads the bytes.
            CMemFile in(const_cast<uint8_t*>(content.data()), content.size());
            CArchive ar(&in, CArchive::load, 4096);
            video.SerializeContent(ar);
        } catch (const CException&) {
        }
        // Name, time and source are set after the content, so that loading the content cannot
        // replace them. A CException during loading does not prevent these steps.
        video.SetLabel(name.Str().c_str());
        video.SetModTime(modTime, true);
        video.SetSourcePath(sourcePath);
        if (hadLinkage)
            if (CLinkageProps* props = video.GetLinkageProps())
                *props = savedLinkage;
        // Reports the change once everything has been put back, not after each part.
        video.Update(CMediaElem::kUpdateContent);
    }
    // The dialog holds a bare pointer to the model, so it is destroyed first.
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
