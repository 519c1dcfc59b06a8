// The video import: the dispatcher's video entries, the wizard import with
// its deployment methods, the embedding of FLV clips into the library and
// onto the timeline, and the embedding without a user interface of the
// folder-format library import.
#include "ImportExport/VideoImport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Components/ValueInfo.h"
#include "History/Undo.h"
#include "ImportExport/ExtSedrin.h"
#include "ImportExport/FileType.h"
#include "ImportExport/ImportedItems.h"
#include "ImportExport/FLVLoadDim.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicFrameAutoExpand.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/WizardDataCollection.h"
#include "Publish/PubFormatsProperties.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "mp4/MP4File.h"
#include "revozodod/NumberText.h"
#include "services/importersdk/context/ImportContext.h"

namespace {

// Null until SetWizardProc is called. ImportFile treats a missing wizard like one the user closed.
CVideoImport::WizardProc s_wizard = nullptr;
CVideoImport::ComponentScriptProc s_componentScript;

// Edit types of the import's undo step.
constexpr int kImportEdit = 273;        // "Import"
constexpr int kImportToLibraryEdit = 243; // "Import to Library"
constexpr int kImportFlags = 256;

// Null `answers` simply gives the fallback, so callers can pass a clip collection that was not
// found without testing it first.
double FindNumber(const CWizardDataCollection* answers, const char16_t* key, double fallback)
{
    double value = fallback;
    if (answers)
        answers->FindNumber(key, value, fallback);
    return value;
}

CString FindString(const CWizardDataCollection* answers, const char16_t* key)
{
    CString text;
    if (answers)
        answers->FindString(key, text);
    return text;
}

// Goes by the file type alone. Whether such a file can be embedded is settled later, in
// ImportClipEx.
bool IsVideoFileType(int32_t type)
{
    return type == kFileTypeFLV || type == kFileTypeF4V || type == kFileTypeMP4 || type == kFileType3GP ||
           type == kFileType3G2;
}

// Both are needed: a frame count without stored frame data does not count as video.
bool HasVideo(CMediaVideoStream& item)
{
    return item.CountFrames() > 0 && item.UsedSize(CMediaVideoStream::kVideoList) > 0;
}

bool HasAudio(CMediaVideoStream& item)
{
    const uint8_t* data = nullptr;
    return item.LinkTo(CMediaVideoStream::kAudioList, &data, nullptr, 0, nullptr) && data;
}

constexpr const char* kNoMemoryKey =
    "$$$/IDS_TRANS_NO_MEM=There is not enough memory to complete the operation.^nTo increase available memory, "
    "close other open documents or applications.";
constexpr const char* kReadingProblemKey =
    "$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there were problems reading them.";

// A file that cannot be opened or is shorter than three bytes fails the read and so counts as no
// FLV.
bool StartsAsFLV(const CString& path)
{
    char head[3] = {};
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    return in.read(head, 3) && head[0] == 'F' && head[1] == 'L' && head[2] == 'V';
}

// Walks the document's whole media list. DeployEmbeddedVideoFileEx compares the count before and
// after to learn whether anything was added.
size_t CountMedia(CSketchDoc& doc)
{
    size_t count = 0;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia)
        ++count;
    return count;
}

// The file's modification time and the source path.
void StoreSource(CMediaVideoStream& item, const CString& path)
{
    item.SetFullPathName(path.GetString(), true);
    CFileStatus status;
    if (SketchUtilities::GetFileStatus(path, status))
        item.SetModTime(status.m_mtime, true);
}

// The type of the file the item was read from.
void StoreFileType(CMediaVideoStream& item, const CString& path)
{
    const CFileType type(path);
    item.sourceFileType = type.type;
    item.sourceContentType = type.contentType;
}

CString FileBaseName(const CString& path)
{
    CString folder, name, extension;
    GetFileNameComponents(path.GetString(), folder, name, extension);
    return name;
}

} // namespace

void CVideoImport::SetWizardProc(WizardProc proc)
{
    s_wizard = proc;
}

bool CVideoImport::HasWizard()
{
    return s_wizard != nullptr;
}

bool CVideoImport::IsMPEG4(const CString& path)
{
    return IsMPEG4File(reinterpret_cast<const unsigned short*>(path.GetString()));
}

// Yes and no answers are stored as numbers; everything but 0 is true.
bool CVideoImport::FindBool(const CWizardDataCollection* answers, const char16_t* key, bool fallback)
{
    return FindNumber(answers, key, fallback ? 1 : 0) != 0;
}

int CVideoImport::FindInt(const CWizardDataCollection* answers, const char16_t* key, int fallback)
{
    const double value = FindNumber(answers, key, fallback);
    // Written as a negated range test so that a NaN, which fails both comparisons, also gives the
    // fallback. Converting a double outside the int range is undefined, so the test must come
    // before the cast. Fractions are cut off: 2.9 becomes 2.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return fallback;
    return static_cast<int>(value);
}

int CVideoImport::DeployMethodFromURLEx(const CString& url)
{
    // Only the RTMP family counts as streaming, so an http address is progressive whatever it ends
    // in. An rtmp address ending in .mp4 gives kDeployKestoCom, and one with none of the listed
    // extensions gives kDeployNuvel.
    const CURI uri(url);
    bool streaming = false;
    for (const char16_t* scheme : {u"rtmp", u"rtmpt", u"rtmps", u"rtmpe", u"rtmpte"})
        streaming = streaming || uri.IsOfType(CString(scheme));
    if (!streaming)
        return kDeployProgressive;
    for (const char16_t* extension :
         {u".flv", u".f4v", u".mp4", u".m4v", u".3gp", u".3gp2", u".mov", u".qt", u".avc", u".h264"})
        if (uri.IsOfFileType(CString(extension)))
            return kDeployKestoCom;
    return kDeployNuvel;
}

int CVideoImport::DeployMethodFromCollectionEx(const CWizardDataCollection* answers)
{
    if (!answers)
        return kDeployProgressive;
    // For a URL source the address alone decides and the wizard's deployMethod answer is ignored.
    // For a file that answer is taken as it stands, so callers must be ready for a number that is
    // no known method.
    if (FindInt(answers, SetStr::selectSourceType, 0) != kSourceTypeURL)
        return FindInt(answers, SetStr::deployMethod, kDeployProgressive);
    return DeployMethodFromURLEx(FindString(answers, SetStr::selectURLPath));
}

void CVideoImport::MakeSymbolNameUnique(CSketchDoc& doc, CMediaElem* item, CString& name)
{
    // The name is checked within the folder of `item`, or at kNoParentID when there is none, and
    // `name` is changed in place. Each try builds on the last: with "Clip" and "Clip 1" both
    // taken, the next one tried is "Clip 1 2".
    std::vector<CLibraryItem*> all;
    doc.BuildLibraryItemList(all, 15);
    TVectorOfLibraryItems list;
    list.assign(all.begin(), all.end());
    const TLibraryItemID parent = item ? item->GetParentID() : kNoParentID;
    if (TVectorOfLibraryItems::NewNameIsOK(name, parent, list, false, item))
        return;
    for (int n = 1; n < 100000; ++n) {
        name = name + CString(u" ") + CString::FromUtf8(std::to_string(n));
        if (TVectorOfLibraryItems::NewNameIsOK(name, parent, list, false, item))
            return;
    }
}

// Reads the file into `item` without registering it in the library, so the caller still owns the
// item afterwards. False means nothing usable was read. A cancel by the user leaves as
// CUserCanceledException instead, which lets callers take back the whole import rather than treat
// it as a bad file.
bool CVideoImport::ImportClipEx(CSketchDoc& doc, CMediaVideoStream* item, const CString& path, bool withAudio,
                                bool interactive)
{
    if (!item)
        return false;
    // H.264 files of the MP4 family are deployed, never embedded.
    if (CFileType(path).type != kFileTypeFLV && IsMPEG4(path))
        return false;
    int codec = 0;
    // The progress the reading shows, made here so that a cancel pressed in
    // it is known for the user's: the import is then taken back whole.
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> progress;
    // An indicator that is already showing is reused, and a new one is made only when there is
    // none. The local pointer keeps the new one alive past the read, so its cancel button can
    // still be asked.
    if (interactive && !kestoprocore::ui::ProgressIndicator::GetCurrentInstance())
        progress = kestoprocore::ui::GetProgressIndicator(
            LoadLocalizedText("$$$/IDS_VIDEOIMPORT_PROGRESS=Import Video Frames..."), 39);
    const bool read = item->ImportFLV(&doc, path.GetString(), &codec, false, withAudio, interactive);
    // A failed read alone does not tell a cancel from a damaged file; the indicator's button does.
    // Without a user interface the failure is only returned.
    if (!read && interactive) {
        const std::shared_ptr<kestoprocore::ui::ProgressIndicator> shown =
            progress ? progress : kestoprocore::ui::ProgressIndicator::GetCurrentInstance();
        if (shown && shown->CheckCancelButton())
            throw CUserCanceledException();
    }
    return read;
}

// Gives the caller an object to place, through `out`. For a movie clip or graphic that is an
// instance of a new symbol holding the video; for the timeline it is the video object itself. An
// object already in `*out` is kept, so callers clear it first when they want a new one.
void CVideoImport::EmbedVideoStream(CSketchDoc& doc, CMediaVideoStream* item, int importInto, CString& name,
                                    CPicObj** out)
{
    if (!item || !out)
        return;
    if (importInto == kImportIntoMovieClip || importInto == kImportIntoGraphic) {
        // `name` is the caller's variable and comes back as the name really used for the symbol.
        MakeSymbolNameUnique(doc, item, name);
        auto* page = new CDocumentPage(&doc);
        page->Create(&doc, true);
        page->SetLabel(name.GetString());
        page->SetSymbolType(importInto == kImportIntoMovieClip ? CDocumentPage::kMovieClip : CDocumentPage::kGraphic);
        doc.AddSymbol(page, nullptr, true);
        CPicObj* video = item->MakePicObj();
        CPicPage* content = page->GetContent();
        CPicLayer* layer = content ? content->GetLayerFromIndex(0) : nullptr;
        CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr;
        // The video goes into the first frame of the first layer. When that frame or the video
        // object is missing, the symbol is still added, but empty.
        if (video && frame)
            frame->AddChild(video, CPicObj::kLast);
        page->SaveUndo(CLibraryUndoItem::kAdded);
        if (!*out)
            *out = page->MakeInstance();
        // The bounds are brought up to date from the inside out, first the video and then the page
        // that contains it.
        if (video) {
            video->Invalidate(1);
            video->CalcUpdateSelf();
        }
        if (content)
            content->CalcUpdateSelf();
        // Gives up the reference held since the page was created, so `page` must not be used after
        // this.
        page->Release();
        return;
    }
    if (importInto == kImportIntoTimeline && !*out)
        *out = item->MakePicObj();
}

// Names the item, splits or drops its audio and registers what is left. The item joins the library
// only when it has video; otherwise it stays the caller's, who must make the same HasVideo test to
// know who owns it.
void CVideoImport::EmbedVideoClipEx(CSketchDoc& doc, const CString& path, CWizardDataCollection* answers,
                                    int clipIndex, CMediaVideoStream* item, CPicObj** out)
{
    if (!item || !answers)
        return;
    const bool video = HasVideo(*item);
    const bool audio = HasAudio(*item);
    int audioTrack = FindInt(answers, SetStr::audioTrack, kAudioNone);
    // A file with sound only becomes a sound item whatever the wizard's audio answer was. With
    // neither video nor sound there is nothing to add.
    if (!video) {
        if (!audio)
            return;
        audioTrack = kAudioSeparate;
    }
    const int importInto = FindInt(answers, SetStr::importInto, kImportIntoTimeline);
    StoreSource(*item, path);
    CWizardDataCollection& settings = item->ImportSettings();
    // The whole set of answers is copied first, then the in point, out point and name of this one
    // clip are written over it below. The other order would lose them.
    settings = *answers;

    CWizardDataCollection* clip = nullptr;
    answers->FindCollection(SetStr::clipItem, &clip, clipIndex);
    const CString clipName = FindString(clip, SetStr::clipName);
    CString name = clipName;
    // The suffix keeps the library names apart. A clip "Intro" going into a movie clip with
    // separate audio gives the video item "Intro Video", the sound "Intro Audio" and the symbol
    // "Intro". On the timeline with integrated or no audio the video item is plain "Intro".
    if (importInto != kImportIntoTimeline || audioTrack == kAudioSeparate)
        name = name + CString(u" Video");
    MakeSymbolNameUnique(doc, item, name);
    item->SetLabel(name.GetString());
    settings.ReplaceNumber(SetStr::clipInPoint, FindNumber(clip, SetStr::clipInPoint, 0));
    settings.ReplaceNumber(SetStr::clipOutPoint, FindNumber(clip, SetStr::clipOutPoint, 0));
    settings.ReplaceString(SetStr::clipName, clipName);
    StoreFileType(*item, path);
    ++item->contentRevision;

    if (audioTrack == kAudioSeparate) {
        // InitializeSound must run before Sound is asked for, and the new sound item must be made
        // from that sound before ClearAudio removes it from the video.
        item->InitializeSound();
        if (CAuthorSound* sound = item->Sound()) {
            auto* soundItem = new CMediaSound;
            soundItem->SetFullPathName(path.GetString(), false);
            CString soundName = clipName + CString(u" Audio");
            MakeSymbolNameUnique(doc, soundItem, soundName);
            soundItem->SetLabel(soundName.GetString());
            soundItem->CreateSound(&doc, sound);
            importeditems::JoinLibrary(soundItem);
        }
        item->ClearAudio();
    } else if (audioTrack != kAudioIntegrated) {
        item->InitializeSound();
        item->ClearAudio();
    }
    if (video) {
        item->CreateVideoStream(&doc);
        importeditems::JoinLibrary(item);
        // Starts again from the clip's own name, without the " Video" suffix.
        CString symbolName = clipName;
        EmbedVideoStream(doc, item, importInto, symbolName, out);
    }
}

// Makes one video item for each clip in the answers, reading the file anew for every clip. The
// indexes run from 0 until a clip is not found. `withAudio` is passed on to the reading, so audio
// left out there cannot be had later.
void CVideoImport::EmbedMultipleClipsEx(CSketchDoc& doc, CPicShape* target, const CString& path,
                                        CWizardDataCollection* answers, CPicObj** out, bool& cancelled,
                                        bool withAudio, bool interactive)
{
    cancelled = false;
    if (!answers)
        return;
    const bool place = FindBool(answers, SetStr::placeOnStage, true);
    CWizardDataCollection* clip = nullptr;
    for (int index = 0; answers->FindCollection(SetStr::clipItem, &clip, index); ++index) {
        auto item = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kSpark);
        // An item with video is registered: it belongs to the document then.
        bool registered = false;
        try {
            // A file that cannot be read ends the loop, as the remaining clips come from the same
            // file.
            if (!ImportClipEx(doc, item.get(), path, withAudio, interactive))
                break;
            // Cleared for each clip; otherwise EmbedVideoStream would keep the previous clip's
            // object and make none for this one.
            if (out)
                *out = nullptr;
            // Noted before the embedding, because that can be cancelled after the item has joined
            // the library. The handler then knows that the item is no longer this function's to
            // delete.
            registered = HasVideo(*item);
            EmbedVideoClipEx(doc, path, answers, index, item.get(), out);
            if (registered)
                item.release();
            if (place && out && target && *out) {
                CPicFrame* frame = target->IsPicFrame() ? static_cast<CPicFrame*>(target) : nullptr;
                // A frame that is a motion object is given no further child: the placed object is
                // discarded, while the video stays in the library.
                if (frame && frame->IsMotionObject()) {
                    delete *out;
                } else {
                    target->AddChild(*out, 0, nullptr);
                    (*out)->Select(true, false);
                }
            }
        } catch (const CUserCanceledException&) {
            // The transaction around the import takes the clip back.
            if (registered)
                static_cast<void>(item.release());
            cancelled = true;
        }
    }
}

// Runs the whole embedding as one undo step. A cancel aborts the step and is thrown on to the
// caller, while other errors close the step and return false. True means the import ran to its
// end, not that something was added: a file that yielded nothing has by then been explained to the
// user in a message.
bool CVideoImport::DeployEmbeddedVideoFileEx(CSketchDoc& doc, CPicShape* target, const CString& path,
                                             CWizardDataCollection* answers, ViewActions* view)
{
    if (!answers)
        return false;
    // The page of the target comes first, then the view's, then the document's current one.
    CDocumentPage* page = target ? target->OwnerPage() : (view ? view->Page() : doc.GetCurrentPage());
    if (!page)
        return false;
    const int audioTrack = FindInt(answers, SetStr::audioTrack, kAudioNone);
    const bool place = FindBool(answers, SetStr::placeOnStage, true);
    // Checked before the transaction begins, so answers without a clip leave no empty undo step.
    if (answers->CountKeys(SetStr::clipItem) < 1)
        return false;
    // The wizard's answer decides whether spans grow: nothing is asked.
    const StPicFrameAutoExpandTimeline expand(FindBool(answers, SetStr::expandTimeline, true));
    TransactionBlock block(page);
    // The undo step is called "Import" only when there is a target to place the video on and the
    // user wanted it placed.
    const bool onStage = target && place;
    block.BeginTransaction(kImportFlags, TransactionDescriptor(onStage ? kImportEdit : kImportToLibraryEdit));
    if (view)
        view->DeselectAll();
    CPicObj* object = nullptr;
    bool cancelled = false;
    const size_t before = CountMedia(doc);
    // Handlers are tried from top to bottom, so the one for CException must stay last or it could
    // take the special cases above it.
    try {
        EmbedMultipleClipsEx(doc, target, path, answers, &object, cancelled,
                             audioTrack == kAudioSeparate || audioTrack == kAudioIntegrated, true);
    } catch (const CMemoryException&) {
        SketchUtilities::DisplayMessageBox(kNoMemoryKey, alertstyle::kIconWarning, false);
        page->SaveUndo();
        block.EndTransaction();
        return false;
    } catch (const CUserCanceledException&) {
        cancelled = true;
    } catch (const CException&) {
        page->SaveUndo();
        block.EndTransaction();
        return false;
    }
    // Both ways of cancelling meet here, the flag set in the clip loop and the exception caught
    // above. The transaction is aborted before the throw, so callers find the document already
    // restored.
    if (cancelled) {
        CUserCanceledException cancel;
        block.AbortTransaction(&cancel);
        throw cancel;
    }
    // Nothing came of a file that is no FLV file at all: say what it needs
    // (H.264 and MPEG-4 video is encoded first, never embedded as it
    // stands) rather than leave the user guessing. The FLV reader says
    // itself what it could not take of an FLV file.
    if (CountMedia(doc) == before && !StartsAsFLV(path)) {
        if (NeedsEncodingToEmbed(path))
            SketchUtilities::DisplayMessageBox(EncodeFirstText().c_str(), 0, false);
        else
            SketchUtilities::DisplayMessageBox(kReadingProblemKey, 0, false);
    }
    if (view && onStage)
        view->CenterSelection();
    page->SaveUndo();
    block.EndTransaction();
    return true;
}

bool CVideoImport::NeedsEncodingToEmbed(const CString& path)
{
    // An FLV signature settles it first, so a file that is already FLV is never sent to the
    // encoder.
    if (StartsAsFLV(path))
        return false;
    char head[8] = {};
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    // MP4 files begin with a box: four bytes of size, then its type, here "ftyp". A file shorter
    // than eight bytes fails the read, and IsMPEG4 alone decides.
    const bool boxed = in.read(head, 8) && std::string(head + 4, 4) == "ftyp";
    return boxed || IsMPEG4(path);
}

std::u16string CVideoImport::EncodeFirstText()
{
    return LoadLocalizedText("$$$/VideoImport/EncodeFirst=This file holds H.264 or MPEG-4 video, which cannot be "
                             "embedded as it stands. Encode it into FLV first: File > Import > Import to Library "
                             "encodes it with the encoder this program carries and embeds the encoded file.");
}

std::u16string CVideoImport::EncodeNowQuestion(const CString& output, bool documentFolder)
{
    const std::u16string path = output.Str();
    const std::u16string where = LoadLocalizedText(
        documentFolder ? "$$$/VideoImport/EncodeIntoDocumentFolder=The encoded file goes into the document's folder."
                       : "$$$/VideoImport/EncodeBesideSource=The document has not been saved yet, so it has no folder "
                         "of its own: the encoded file goes beside the source file. Once the document is saved, "
                         "encoded files go into its folder.");
    // The place in the array is the placeholder's number: @0 is the output path and @1 the
    // sentence about the folder. The other eight stay null. Both strings must outlive the call, as
    // only their addresses are passed.
    const std::u16string* values[10] = {&path, &where};
    return ReplacePlaceholders(
        LoadLocalizedText("$$$/VideoImport/EncodeNow=This file holds H.264 or MPEG-4 video, which cannot be embedded "
                          "as it stands: it is encoded into FLV first, with the encoder this program carries. Encode "
                          "it now into @0? Import Video then opens on the encoded file.^n^n@1"),
        values);
}

CString CVideoImport::EncodedFileFolder(CSketchDoc& doc, const CString& source)
{
    // A saved document's folder is used, otherwise the source file's. The slash stays on the end
    // so that a file name can be added directly: "/work/show.mov" gives "/work/". A path without a
    // slash gives an empty text.
    const CString document = doc.GetPathName();
    const CString& base = document.IsEmpty() ? source : document;
    const int slash = base.ReverseFind(u'/');
    return slash < 0 ? CString() : base.Left(slash + 1);
}

namespace {

CVideoImport::ViewActions* s_stage = nullptr;

} // namespace

// Keeps the view that was current and puts the new one in its place; the destructor restores it.
// Scopes can be nested this way as long as they end in reverse order.
CVideoImport::StageScope::StageScope(ViewActions* view) : m_previous(std::exchange(s_stage, view)) {}

CVideoImport::StageScope::~StageScope()
{
    s_stage = m_previous;
}

CVideoImport::ViewActions* CVideoImport::StageScope::Current()
{
    return s_stage;
}

bool CVideoImport::AddInstanceAlert(int frames)
{
    // The count is copied into a string first because the placeholder array holds pointers, which
    // must stay valid until the text is built.
    const std::u16string count = CString::FromUtf8(std::to_string(frames)).Str();
    const std::u16string* values[10] = {&count};
    // When alerts go to the output nobody can answer, so the wording without the question is used.
    // True comes back only for an explicit yes.
    const bool quiet = kestoprocore::alerts::AlertsGoToOutput();
    const std::u16string text = ReplacePlaceholders(
        LoadLocalizedText(quiet ? "$$$/IDS_REQUEST_FRAMEADD_NO_QUESTION=This video requires @0 frames to display its "
                                  "entire length. The selected timeline span is not long enough."
                                : "$$$/IDS_REQUEST_FRAMEADD=This video requires @0 frames to display its entire "
                                  "length. The selected timeline span is not long enough. Do you want the required "
                                  "number of frames automatically inserted into the timeline span?"),
        values);
    const std::u16string title = LoadLocalizedText("$$$/IDS_REQUEST_FRAMEADDTITLE=Adding frames for media");
    return SketchUtilities::DisplayMessageBoxWithTitle(text.c_str(), title.c_str(),
                                                       alertstyle::kYesNo | alertstyle::kIconWarning,
                                                       false) == alertstyle::kAnswerYes;
}

CVideoImport::ComponentScriptProc CVideoImport::SetComponentScriptProc(ComponentScriptProc proc)
{
    // Returns the procedure that was set before, so a caller can install its own for a while and
    // then put the old one back.
    return std::exchange(s_componentScript, std::move(proc));
}

// Chooses the address that the component stores for its video. A URL wins and is kept unchanged. A
// file at or below the folder of the published SWF is given relative to it, and any other file
// keeps its full path.
CString CVideoImport::ComponentContentPath(CSketchDoc& doc, const CString& path, const CString& url)
{
    if (!url.IsEmpty())
        return url;
    if (path.IsEmpty())
        return CString();
    CPubFormatsProperties formats;
    formats.Init(&doc);
    formats.Load();
    formats.BuildCompleteFileNames();
    const CString& swf = formats.fileName[CPubFormatsProperties::kSwf];
    const int slash = swf.ReverseFind(u'/');
    if (slash < 0)
        return path;
    // The folder keeps its final slash, so only whole folder names match. With the SWF in
    // "/site/out/", "/site/out/media/clip.flv" becomes "media/clip.flv", but
    // "/site/output/clip.flv" stays whole.
    const std::u16string_view folder = swf.View().substr(0, static_cast<size_t>(slash) + 1);
    const std::u16string_view file = path.View();
    if (file.size() > folder.size() && file.substr(0, folder.size()) == folder)
        return CString(file.substr(folder.size()));
    return path;
}

CString CVideoImport::DeploymentScriptPath(bool preview)
{
    return SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true) + CString(u"JavaScript/") +
           CString(preview ? u"DeployVideoPreview.jsks" : u"DeployVideo.jsks");
}

// Places a player component by running a script, handing it the video's size, length and cue
// points. The file is examined before the transaction begins. The result is the script's own
// answer, and it is false when no script procedure is set or the script file does not exist.
bool CVideoImport::DeployVideoComponentEx(const char16_t* functionName, CSketchDoc& doc, CPicShape* target,
                                          const CString& path, const CString& url, const CString& skinURL,
                                          const CString& skinColor, const CString& skinAlpha, bool preview,
                                          ViewActions* view)
{
    const CString content = ComponentContentPath(doc, path, url);
    if (content.IsEmpty() || !functionName)
        return false;
    const int playerVersion = doc.GetPlayerVersion();
    const int scriptVersion = doc.GetASVersion();

    // What the video tells of itself; a stream is not read.
    tarvel::CuePointsModel properties;
    properties.SetWantDimensions(true);
    properties.SetWantCuepoints(true);
    properties.SetContentPath(path.Str().c_str());
    tarvel::dialogs::DoFLVLoadDimDialog(properties);
    double duration = 0;
    // These values stand when the file tells nothing, as with a URL, where `path` is empty: length
    // 0 and 30 frames a second.
    double frameRate = 30;
    revozodod::utility::StringToNumber(properties.m_duration.Str(), duration);
    if (!properties.m_videoFrameRate.IsEmpty())
        revozodod::utility::StringToNumber(properties.m_videoFrameRate.Str(), frameRate);
    // A negative width means the size is unknown; 320 by 240 is used then.
    const bool known = properties.m_width >= 0;
    const int width = known ? properties.m_width : 320;
    const int height = known ? properties.m_height : 240;
    // Cue points as a parameter value's text from player 8 on.
    CString cuePoints;
    if (playerVersion > 7) {
        ValueInfo value;
        properties.GetValue(value);
        cuePoints = value.ToXMLString(false);
    }

    CDocumentPage* page = target ? target->OwnerPage() : (view ? view->Page() : doc.GetCurrentPage());
    if (!page)
        return false;
    TransactionBlock block(page);
    bool result = false;
    try {
        block.BeginTransaction(kImportFlags, TransactionDescriptor(kImportEdit));
        const CString script = DeploymentScriptPath(preview);
        std::error_code error;
        // The error_code form reports a missing or unreadable script as false instead of throwing.
        if (s_componentScript && std::filesystem::is_regular_file(script.ToUtf8(), error)) {
            // The script takes these by position, so the order and number must match its
            // function's parameters.
            const std::vector<ScriptValue> arguments = {content,   width,     height,    playerVersion,
                                                        scriptVersion, skinURL, skinColor, skinAlpha,
                                                        cuePoints,     duration, frameRate};
            result = s_componentScript(script, functionName, arguments);
        }
        page->SaveUndo();
        block.EndTransaction();
    } catch (const CException&) {
        block.AbortTransaction(nullptr);
        return false;
    }
    return result;
}

// Adds a device video to the library as one undo step, with no object on the stage. A failed
// import, too little memory, another error and a cancel all abort the step. Only the cancel is
// thrown on, so that ImportFile can tell it apart from a failure.
bool CVideoImport::DeployMobileVideoEx(CSketchDoc& doc, const CString& path, ViewActions* view)
{
    CDocumentPage* page = view ? view->Page() : doc.GetCurrentPage();
    if (!page || path.IsEmpty())
        return false;
    TransactionBlock block(page);
    try {
        block.BeginTransaction(kImportFlags, TransactionDescriptor(kImportToLibraryEdit));
        auto item = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kScriptVideo);
        if (!item->ImportBundledDeviceVideo(path)) {
            block.AbortTransaction(nullptr);
            return false;
        }
        CString name = path;
        GetBaseFileName(name);
        MakeSymbolNameUnique(doc, item.get(), name);
        item->SetLibraryItemName(name);
        item->CreateVideoStream(&doc);
        // Given up before it joins the library: if a later step throws, the item is not deleted
        // here while the document still refers to it.
        CMediaVideoStream* video = item.release(); // the document's from here
        importeditems::JoinLibrary(video);
        video->SetFullPathName(path.GetString(), false);
        CFileStatus status;
        if (SketchUtilities::GetFileStatus(path, status))
            video->SetModTime(status.m_mtime, true);
        video->SetIsBundledDeviceVideo(true);
        video->CreatePoster();
        ++video->contentRevision;
        page->SaveUndo();
        block.EndTransaction();
        return true;
    } catch (const CUserCanceledException&) {
        block.AbortTransaction(nullptr);
        throw;
    } catch (const CMemoryException&) {
        block.AbortTransaction(nullptr);
        SketchUtilities::DisplayMessageBox(kNoMemoryKey, alertstyle::kIconWarning, false);
        return false;
    } catch (const CException&) {
        block.AbortTransaction(nullptr);
        return false;
    }
}

CString CVideoImport::SkinColorFromCollection(const CWizardDataCollection* answers)
{
    const CString color = FindString(answers, SetStr::componentSkinColor);
    const std::u16string_view text = color.View();
    // Exactly a # and six hex digits pass, in either case. "#12AB3" is one digit short and gives
    // the default grey, as does an answer that is missing.
    bool valid = text.size() == 7 && text[0] == u'#';
    for (size_t i = 1; valid && i < text.size(); ++i) {
        const char16_t c = text[i];
        valid = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
    return valid ? color : CString(u"#666666");
}

CString CVideoImport::SkinAlphaFromCollection(const CWizardDataCollection* answers)
{
    const CString alpha = FindString(answers, SetStr::componentSkinAlpha);
    double value = -1;
    const bool number = !alpha.IsEmpty() && revozodod::utility::StringToNumber(alpha.Str(), value);
    // A valid number is returned in the user's own spelling, not rewritten. Text that is empty, no
    // number or outside 0 to 1 gives 0.85; 0 and 1 themselves are allowed.
    return number && value >= 0 && value <= 1 ? alpha : CString(u"0.85");
}

// Asks the wizard, then carries out the deployment it chose. `cancelled`, when given, is set for a
// closed wizard and for a cancel during the import. If the result is false and the flag is not
// set, the import itself failed.
bool CVideoImport::ImportFile(CSketchDoc& doc, CPicShape* target, const CString& path, bool toStage,
                              bool* cancelled, bool preview, ViewActions* view)
{
    if (cancelled)
        *cancelled = false;
    CWizardDataCollection answers;
    CSedrinVideoImportEncoder encoder;
    CString outputPath;
    // Only an answer of 1 goes on; every other answer, and a missing wizard, counts as cancelled.
    if (!s_wizard || s_wizard(&doc, path, toStage, answers, encoder, outputPath) != 1) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    const bool fromURL = FindInt(&answers, SetStr::selectSourceType, 0) == kSourceTypeURL;
    // With a URL source there is no local file, so the path stays empty and the address is read
    // from the answers instead.
    const CString filePath = fromURL ? CString() : outputPath;
    switch (DeployMethodFromCollectionEx(&answers)) {
    case kDeployEmbed:
        // An import into the library still places the video on the stage
        // it was started from when the wizard says so.
        if (!toStage && !view && StageScope::Current() && FindBool(&answers, SetStr::placeOnStage, true)) {
            view = StageScope::Current();
            if (CPicShape* stage = view->Destination())
                target = stage;
        }
        try {
            // Cancels arrive as exceptions after the document was restored. They are turned into
            // the flag here and go no further.
            return DeployEmbeddedVideoFileEx(doc, target, filePath, &answers, view);
        } catch (const CUserCanceledException&) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    case kDeployMobileDevice:
        try {
            return DeployMobileVideoEx(doc, filePath, view);
        } catch (const CUserCanceledException&) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    // These three differ only in the script function, which is looked up by the method's number.
    case kDeployProgressive:
    case kDeployNuvel:
    case kDeployKestoCom: {
        const int method = DeployMethodFromCollectionEx(&answers);
        return DeployVideoComponentEx(kDeployFunctions[method], doc, target, filePath,
                                      fromURL ? FindString(&answers, SetStr::selectURLPath) : CString(),
                                      FindString(&answers, SetStr::componentSkinURL),
                                      SkinColorFromCollection(&answers), SkinAlphaFromCollection(&answers), preview,
                                      view);
    }
    default:
        return false;
    }
}

bool CVideoImport::WizardDialog(CSketchDoc& doc, ViewActions* view)
{
    CPicShape* target = view ? view->Destination() : nullptr;
    // No file is given, so the wizard starts with an empty path. A cancel and a failure both come
    // back as plain false, since no flag is passed.
    return ImportFile(doc, target, CString(), true, nullptr, true, view);
}

bool CVideoImport::ImportFile(const CFileType& type, CPicShape* target, const CString& path)
{
    // Without a target this is only a question whether the type is accepted. With one, true means
    // that the file was dealt with here, even if the user cancelled or the import failed.
    if (!target)
        return IsVideoFileType(type.type) || IsMPEG4(path);
    CSketchDoc* doc = target->OwnerDoc();
    if (!doc)
        return false;
    CDocumentPage* page = target->OwnerPage();
    // A temporary page is no stage, so the video then goes to the library only.
    const bool toStage = !page || !page->IsTemporary();
    bool cancelled = false;
    ImportFile(*doc, target, path, toStage, &cancelled, false);
    return true;
}

// Embeds without asking anything and always with the audio. `itemName` is set only when a video
// item has joined the library; otherwise it keeps the caller's text although the result is true.
// The probe without a target accepts fewer types than the one in ImportFile.
bool CVideoImport::ImportFileForXKS(const CFileType& type, CPicShape* target, const CString& path, CString& itemName)
{
    if (!target)
        return type.type == kFileTypeFLV || type.type == kFileTypeF4V || IsMPEG4(path);
    CSketchDoc* doc = target->OwnerDoc();
    CDocumentPage* page = target->OwnerPage();
    if (!doc || !page)
        return false;
    TransactionBlock block(page);
    block.BeginTransaction(kImportFlags, TransactionDescriptor(kImportToLibraryEdit));
    auto item = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kSpark);
    if (ImportClipEx(*doc, item.get(), path, true, false)) {
        const bool video = HasVideo(*item);
        const bool audio = HasAudio(*item);
        if (video || audio) {
            StoreSource(*item, path);
            CString name = FileBaseName(path);
            MakeSymbolNameUnique(*doc, item.get(), name);
            item->SetLabel(name.GetString());
            StoreFileType(*item, path);
            ++item->contentRevision;
            if (!audio) {
                item->InitializeSound();
                item->ClearAudio();
            }
            // An item without video is not registered and is destroyed at the end of the block,
            // even if it has sound.
            if (video) {
                item->CreateVideoStream(doc);
                importeditems::JoinLibrary(item.get());
                itemName = item->GetLabel();
                // Comes last because the item is still used through `item` above; from here the
                // document owns it.
                item.release();
            }
        }
    }
    page->SaveUndo();
    block.EndTransaction();
    return true;
}

namespace UImportFile {

// A probe has no target and so always takes the way without the wizard, where its type is checked
// a second time and more narrowly. A 3GP file that IsMPEG4 does not recognise passes here but is
// refused there.
bool Import_FLVFile(const CString& path, int, CPicShape* target, CString& itemName, bool interactive)
{
    const CFileType type(path);
    if (!IsVideoFileType(type.type) && !CVideoImport::IsMPEG4(path))
        return false;
    // The wizard only where a user may be asked (a script's import with
    // its user interface off takes the embedding without one).
    if (interactive && target && ZNXKestoApplication::GetInstance()->GetShowUI())
        return CVideoImport::ImportFile(type, target, path);
    return CVideoImport::ImportFileForXKS(type, target, path, itemName);
}

bool Import_AVIFile(const CString& path, int, CPicShape* target)
{
    // The type is checked before anything else, so for every other kind of file this returns false
    // without opening the wizard.
    const CFileType type(path);
    if (type.type != kFileTypeAVI)
        return false;
    return CVideoImport::ImportFile(type, target, path);
}

bool Import_MPGFile(const CString& path, int, CPicShape* target)
{
    const CFileType type(path);
    if (type.type != kFileTypeMPEG)
        return false;
    return CVideoImport::ImportFile(type, target, path);
}

bool IsMPEG4(const CString& path)
{
    return CVideoImport::IsMPEG4(path);
}

} // namespace UImportFile
