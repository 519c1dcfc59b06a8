#include "Library/panel/LibraryPanelModel.h"

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryTransaction.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaBits.h"
#include "AppFramework/MediaDocument.h"
#include "Library/LinkageProps.h"
#include "Alerts/Alerts.h"
#include "Library/panel/UpdateMediaIlskDialog.h"
#include "ImportExport/SoundSettings.h"
#include "SWFExport/SymbolExport.h"
#include "AppFramework/SketchDoc.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/MediaSound.h"
#include "Utility/CStringZ.h"
#include "Application/Application.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include "AppFramework/SketchDocModel.h"

namespace tarvel {

namespace {

constexpr int kEditSymbolBehavior = 206;

CSketchView* StageViewOf(CSketchDoc* doc)
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    return view && view->GetDocument() == doc ? view : nullptr;
}

struct IdHash {
    size_t operator()(const TLibraryItemID& id) const
    {
        return std::hash<uint64_t>()((id.GetTimePart() << 32) ^ id.GetCounterPart());
    }
};

} // namespace

bool LibraryPanelModel::EditLibraryItem(CLibraryItem* item)
{
    if (!item || !item->IsLibraryDocumentPage())
        return true;
    auto* page = dynamic_cast<CDocumentPage*>(item);
    if (!page)
        return true;
    page->AddRef();
    if (CSketchView* view = StageViewOf(page->GetDocument()))
        view->DoEditDocumentPage(page);
    page->Release();
    return false;
}

void LibraryPanelModel::SetLibraryItemExpand(CSketchDoc* doc, CLibraryItem* item, bool expanded)
{
    if (CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr)
        controller->SetLibraryItemExpand(item, expanded);
}

CLibraryFolder* LibraryPanelModel::MakeNewFolder(CSketchDoc* doc, const TLibraryItemID& parent)
{
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller)
        return nullptr;
    CString name;
    CLibraryController::GenerateUniqueFolderName(name, parent, controller->GetItems());
    CLibraryFolder* folder = nullptr;
    {
        // Made, placed and named in the one step, so that redo brings the
        // folder back as it was made.
        CLibraryTransaction step(ModelOf(doc), CLibraryController::kEditCreateFolder);
        folder = LibraryOf(*doc).MakeLibraryFolder(CString(u"?"));
        if (folder) {
            folder->SetParentID(parent);
            folder->SetLibraryItemName(name);
        }
    }
    LibraryOf(*doc).ClearLibraryFilter(false);
    DocumentOf(*doc).SetModifiedFlag(true);
    return folder;
}

void LibraryPanelModel::ChangeItemsToSymbolType(CSketchDoc* doc, const TVectorOfLibraryItems& items, int type)
{
    if (!doc)
        return;
    const char16_t* scriptName = type == 2 ? u"movie clip" : type == 1 ? u"button" : u"graphic";
    for (CLibraryItem* item : items) {
        if (!item || item->CanBeParent() || !item->IsLibraryDocumentPage())
            continue;
        auto* page = dynamic_cast<CDocumentPage*>(item);
        if (!page || page->GetSymbolType() == type)
            continue;
        TransactionBlock block(HistoryOf(*doc).GetUndoContext());
        TransactionDescriptor descriptor(kEditSymbolBehavior);
        descriptor.SetArguments(1, CString(scriptName));
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            page->SaveUndo();
            page->SetSymbolType(type);
        } catch (...) {
            block.AbortTransaction(nullptr);
            continue;
        }
        block.EndTransaction();
        DocumentOf(*doc).SetModifiedFlag(true);
    }
}

void LibraryPanelModel::GetLibraryItemList(CSketchDoc* doc, TVectorOfLibraryItems& out)
{
    out.clear();
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller)
        return;
    out = controller->GetItems();
    // One pass with a set of the identifiers instead of a look-up per item.
    std::unordered_set<TLibraryItemID, IdHash> ids;
    ids.reserve(out.size());
    for (CLibraryItem* item : out)
        if (item)
            ids.insert(item->GetID());
    bool repaired = false;
    for (CLibraryItem* item : out) {
        if (!item)
            continue;
        const TLibraryItemID& parent = item->GetParentID();
        if (parent != kNoParentID && parent != kTrashFolderID && !ids.count(parent)) {
            item->SetParentID(kNoParentID);
            repaired = true;
        }
    }
    // The repair is part of the document, to be saved with it.
    if (repaired)
        DocumentOf(*doc).SetModifiedFlag(true);
    std::erase_if(out, [](CLibraryItem* item) {
        if (!item)
            return true;
        if (!item->IsLibraryDocumentPage())
            return false;
        auto* page = dynamic_cast<CDocumentPage*>(item);
        if (!page || item->IsScenePage() || !page->IsSymbol())
            return true;
        return page->GetSymbolType() == 4 || page->GetSymbolType() == 5;
    });
}

void LibraryPanelModel::FormatInfoText(int count, bool searchResult, CString& out)
{
    CStringZ text;
    if (searchResult)
        text.ReplaceInString(count == 1 ? "$$$/LIBRARY/IDS_FINISHED_SEARCH_ITEM=@0 item found"
                                        : "$$$/LIBRARY/IDS_FINISHED_SEARCH_ITEMS=@0 items found",
                             count);
    else if (count == 0)
        text.LoadString("$$$/LIBRARY/IDS_LIB_EMPTY=Empty library");
    else if (count == 1)
        text.LoadString("$$$/LIBRARY/IDS_LIB_NUMITEM=1 item");
    else
        text.ReplaceInString("$$$/LIBRARY/IDS_LIB_NUMITEMS=@0 items", count);
    out = text;
}

int LibraryPanelModel::DetermineContextMenuForLibraryItems(const TVectorOfLibraryItems& items)
{
    if (items.empty())
        return kLibraryMenuNone;
    if (items.size() == 1 && items.front() && items.front()->CanBeParent())
        return kLibraryMenuFolder;
    bool symbols = true, fonts = true, media = true, sounds = true, bitmaps = true, videos = true;
    for (CLibraryItem* item : items) {
        auto* mediaItem = item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
        symbols = symbols && item && item->IsLibraryDocumentPage();
        fonts = fonts && item && item->IsLibraryFont();
        media = media && mediaItem;
        sounds = sounds && mediaItem && mediaItem->IsMediaSound();
        bitmaps = bitmaps && mediaItem && mediaItem->IsMediaBits();
        videos = videos && mediaItem && mediaItem->IsMediaVideoStream();
    }
    if (symbols)
        return kLibraryMenuSymbols;
    if (fonts)
        return kLibraryMenuFonts;
    if (sounds)
        return kLibraryMenuSounds;
    if (bitmaps)
        return kLibraryMenuBitmaps;
    if (videos)
        return kLibraryMenuVideos;
    if (media)
        return kLibraryMenuMedia;
    return kLibraryMenuMixed;
}

CLibraryItem* LibraryPanelModel::DuplicateItem(CSketchDoc* doc, CLibraryItem* item, const DuplicateSymbolDialog& dialog)
{
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller)
        return nullptr;
    CLibraryItem* made = nullptr;
    if (auto* page = item && item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(item) : nullptr) {
        CString proposed;
        controller->GetItems().GenerateNameForDupe(item, proposed, false);
        made = dialog ? dialog(doc, page, proposed) : nullptr;
    } else if (item) {
        made = controller->DuplicateItem(item);
    }
    if (made) {
        DocumentOf(*doc).SetModifiedFlag(true);
        LibraryOf(*doc).RefreshLibraryWindoid();
    }
    return made;
}

void LibraryPanelModel::UpdateItems(CSketchDoc* doc, const TVectorOfLibraryItems& items)
{
    TVectorOfLibraryItems updatable;
    for (CLibraryItem* item : items)
        if (item && item->IsUpdatable())
            updatable.push_back(item);
    if (updatable.empty()) {
        alerts::ShowCaution("$$$/IDS_UPDATENONE=All selected items are up to date.", 0);
        return;
    }
    std::sort(updatable.begin(), updatable.end(), LibItemFilePathCompare);
    const int count = static_cast<int>(updatable.size());
    CStringZ text;
    text.ReplaceInString("$$$/IDS_UPDATESTATUS3=@0 of @1  items need to be updated.", count, count);
    // The entries are the caller's, deleted however the dialog ends.
    struct Entries {
        CUpdateList list;
        ~Entries()
        {
            while (!list.IsEmpty())
                delete list.RemoveHead();
        }
    } entries;
    for (CLibraryItem* item : updatable)
        entries.list.AddTail(new CUpdateListObj(item, true));
    dialogs::DoUpdateMediaIlskDialog(doc, &entries.list, text);
}

bool LibraryPanelModel::LibItemFilePathCompare(CLibraryItem* a, CLibraryItem* b)
{
    return CLibraryController::LibItemFilePathCompare(a, b);
}

bool LibraryPanelModel::MoveItemsToFolder(CSketchDoc* doc, const TVectorOfLibraryItems& items,
                                          const TLibraryItemID& folder)
{
    CLibraryController* controller = doc ? LibraryOf(*doc).GetLibraryController() : nullptr;
    if (!controller)
        return false;
    const TVectorOfLibraryItems& all = controller->GetItems();
    // A folder does not go into itself or into one of its own folders.
    auto inside = [&](CLibraryItem* item) {
        TLibraryItemID id = folder;
        for (size_t guard = 0; !(id == kNoParentID) && guard <= all.size(); ++guard) {
            if (id == item->GetID())
                return true;
            CLibraryItem* parent = all.GetItemWithID(id);
            if (!parent)
                break;
            id = parent->GetParentID();
        }
        return false;
    };
    TVectorOfLibraryItems moving;
    for (CLibraryItem* item : items)
        if (item && all.Contains(item) && !(item->GetParentID() == folder) && !inside(item) && !moving.Contains(item))
            moving.push_back(item);
    if (moving.empty())
        return false;
    // Every name must be free in the folder, among those there and those
    // coming.
    TVectorOfLibraryItems there;
    for (CLibraryItem* item : all)
        if (item->GetParentID() == folder)
            there.push_back(item);
    std::vector<CString> coming;
    for (CLibraryItem* item : moving) {
        CString name;
        item->GetNameForLibrary(name);
        if (!TVectorOfLibraryItems::NameIsUniqueAmongSiblings(name, folder, there, true, item))
            return false;
        for (const CString& other : coming)
            if (other.CompareNoCase(name.GetString()) == 0) {
                // Shows the name-taken message for the second one.
                TVectorOfLibraryItems first(item);
                TVectorOfLibraryItems::NameIsUniqueAmongSiblings(name, item->GetParentID(), first, true, nullptr);
                return false;
            }
        coming.push_back(name);
    }
    {
        CLibraryTransaction step(ModelOf(doc), kEditMoveLibraryItem);
        for (CLibraryItem* item : moving) {
            item->SaveUndo(0);
            item->SetParentID(folder);
        }
    }
    DocumentOf(*doc).SetModifiedFlag(true);
    controller->InvalidateItemList(false);
    return true;
}

bool LibraryPanelModel::EditSoundExportSettings(CSketchDoc* doc, const TVectorOfLibraryItems& items,
                                                const std::function<int(CSoundSettings*)>& runDialog)
{
    std::vector<CMediaSound*> sounds;
    for (CLibraryItem* item : items) {
        auto* media = item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
        if (media && media->IsMediaSound())
            sounds.push_back(static_cast<CMediaSound*>(media));
    }
    bool mixed = false;
    for (CMediaSound* sound : sounds)
        mixed = mixed || sound->exportCompression != sounds.front()->exportCompression ||
                sound->exportOptions != sounds.front()->exportOptions;
    // Item mode; a mixed selection shows the record's 0, 0.
    CSoundSettings settings;
    if (!mixed && !sounds.empty()) {
        settings.code = settings.defaultCode = sounds.front()->exportCompression;
        settings.param = settings.defaultParam = sounds.front()->exportOptions;
    }
    settings.publishStream = false;
    settings.publishEvent = false;
    if (sounds.size() == 1) {
        settings.isMp3Source = sounds.front()->sound.CompressFormat() == soundformat::kMP3;
        settings.useImportedMp3 = sounds.front()->useImportedMP3Quality;
    }
    if (!runDialog || runDialog(&settings) != 1)
        return false;
    for (CMediaSound* sound : sounds) {
        sound->exportCompression = settings.code;
        sound->exportOptions = settings.param;
        sound->useImportedMP3Quality = settings.useImportedMp3;
    }
    // Unmarked, closing the document would lose the settings.
    if (doc && !sounds.empty())
        DocumentOf(*doc).SetModifiedFlag(true);
    return true;
}

CFontElem* LibraryPanelModel::AddNewFont(CSketchView* view, const TLibraryItemID& folder)
{
    if (!view)
        return nullptr;
    CTextStyle style;
    style.SetDefault(false);
    CSketchDoc* doc = view->GetDocument();
    if (!doc)
        return nullptr;
    // A font item made on OK goes to the head of the document's list.
    CFontElem* before = doc->GetFirstFont();
    const CString fontName = style.GetFontName();
    if (dialogs::DoFontEmbeddingIlskDialog(view, &fontName, folder) != 1)
        return nullptr;
    CFontElem* first = doc->GetFirstFont();
    return first != before ? first : nullptr;
}

CMediaVideoStream* LibraryPanelModel::MakeVideo(CSketchDoc* doc,
                                                const std::function<int(CMediaVideoStream&)>& runDialog)
{
    if (!doc || !runDialog)
        return nullptr;
    auto video = std::make_unique<CMediaVideoStream>(CMediaVideoStream::kScriptVideo);
    video->InitializeSound();
    video->CreatePoster();
    video->SetParentID(kNoParentID);
    if (runDialog(*video) != 1)
        return nullptr;
    // The dialog made it part of the document.
    return video.release();
}

int LibraryPanelModel::EditBitmapProperties(CSketchDoc* doc, CMediaBits* bits, const std::function<int()>& runDialog)
{
    constexpr int kEditBitmapProperties = 207;
    if (!doc || !bits || !runDialog)
        return 2;
    // What a cancel takes back.
    const CString sourcePath = bits->GetSourcePath();
    const CTime modTime = bits->GetModTime();
    const bool smoothing = bits->allowSmoothing;
    const int32_t compression = bits->compressionKind;
    const int32_t quality = bits->quality;
    const bool deblocking = bits->useDeblocking;
    CString keptName;
    bits->GetNameForLibrary(keptName);
    // Held while the dialog runs, so that the image stays loaded.
    bits->AddRef();
    bits->Flush(true);
    if (CLinkageProps* linkage = bits->GetLinkageProps())
        linkage->SetDocument(ModelOf(doc));
    // Storing the image below marks the document; a dialog that changes
    // nothing leaves the mark as it was.
    const bool documentModified = DocumentOf(*doc).IsModified();
    TransactionBlock block(HistoryOf(*doc).GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditBitmapProperties));
    // The image as it is now goes into the document's storage, so that a
    // cancelled import can be read back; the import sets the modified flag
    // again.
    bool stored = false;
    try {
        bits->SaveUndo();
        MediaDocument::WriteMedia(ModelOf(doc), bits);
        stored = true;
    } catch (const CException&) {
    }
    const bool modifiedBefore = bits->contentModified;
    bits->contentModified = false;
    bits->updatingFromSource = true;
    int answer = 2;
    try {
        answer = runDialog();
    } catch (...) {
        bits->updatingFromSource = false;
        bits->contentModified = bits->contentModified || modifiedBefore;
        block.AbortTransaction(nullptr);
        bits->Release();
        throw;
    }
    const bool imageChanged = bits->contentModified;
    // The name must still be one the folder can take.
    CString name;
    bits->GetNameForLibrary(name);
    TVectorOfLibraryItems items;
    LibraryOf(*doc).BuildLibraryItemList(items, 15);
    const bool nameOK = name == keptName || TVectorOfLibraryItems::NewNameIsOK(name, bits->GetParentID(), items, true, bits);
    if (!nameOK)
        bits->SetLabel(keptName.Str().c_str());
    const bool changed = imageChanged || !(name == keptName) || bits->allowSmoothing != smoothing ||
                         bits->compressionKind != compression || bits->quality != quality ||
                         bits->useDeblocking != deblocking;
    if (answer == 1 && nameOK && changed) {
        bits->contentModified = imageChanged || modifiedBefore;
        if (imageChanged)
            bits->Update(CMediaElem::kUpdateContent);
        block.EndTransaction();
        if (auto* latest = const_cast<TransactionDescriptor*>(HistoryOf(*doc).GetNextRepeatDescriptorForType(kEditBitmapProperties)))
            TransactionDescriptor::UpdateBitmapPropertiesDescriptor(bits->allowSmoothing, bits->compressionKind,
                                                                    bits->quality, *latest);
        DocumentOf(*doc).SetModifiedFlag(true);
    } else {
        // Everything as before, and no step.
        if (!(bits->GetSourcePath() == sourcePath))
            bits->SetSourcePath(sourcePath);
        bits->SetModTime(modTime, false);
        bits->compressionKind = compression;
        bits->quality = quality;
        bits->useDeblocking = deblocking;
        if (bits->allowSmoothing != smoothing) {
            bits->allowSmoothing = smoothing;
            bits->Update(CMediaElem::kUpdateSmoothing);
        }
        if (imageChanged && stored) {
            // The image (and its JPEG data) read back from the storage.
            bits->FreeContents();
            bits->AddRef();
            bits->Release();
            bits->Update(CMediaElem::kUpdateContent);
            if (kestopro::Application* app = kestopro::Application::Get())
                if (CSketchView* view = app->GetSketchViewForSketchDoc(doc))
                    view->InvalidateBufferRect(nullptr);
        }
        bits->contentModified = modifiedBefore || (imageChanged && !stored);
        block.AbortTransaction(nullptr);
        if (!imageChanged || stored)
            DocumentOf(*doc).SetModifiedFlag(documentModified);
        if (!nameOK)
            answer = 2;
    }
    bits->updatingFromSource = false;
    bits->Release();
    return answer;
}

void LibraryPanelModel::ConvertItemsToCompiledClips(const TVectorOfLibraryItems& items)
{
    // The items are looked at first: a conversion adds items to the library.
    std::vector<CDocumentPage*> clips;
    for (CLibraryItem* item : items) {
        auto* page = dynamic_cast<CDocumentPage*>(item);
        if (page && page->IsSymbol() && page->GetSymbolType() == CDocumentPage::kMovieClip)
            clips.push_back(page);
    }
    for (CDocumentPage* page : clips) {
        CSymbolExport exporter(page);
        exporter.ConvertSymbolToSWF();
    }
}

} // namespace tarvel
