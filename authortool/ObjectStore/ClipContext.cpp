#include "ObjectStore/ClipContext.h"

#include <algorithm>

#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemRef.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaElem.h"
#include "XKS/KestoXKSDocument.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace {

constexpr int kAllItems = 1 | 2 | 4 | 8;
constexpr int kModifyLibrary = 249;

CString PathOf(const CLibraryItem* item)
{
    CString path;
    if (item)
        item->GetLibraryPath(path);
    return path;
}

std::vector<CLibraryItem*> ItemsOf(CDocumentModel* doc)
{
    std::vector<CLibraryItem*> items;
    if (doc)
        doc->BuildLibraryItemList(items, kAllItems);
    return items;
}

} // namespace

CClipContext::CClipContext() = default;

CClipContext::CClipContext(CDocumentModel* destDoc, CDocumentPage* destPage)
    : m_pDestDoc(SketchDocOf(destDoc)),
      m_pDestModel(destDoc),
      m_pDestPage(destPage),
      m_sourceRefs(std::make_unique<TVectorOfLibraryItemRefs>())
{
    theClipContext = this;
}

CClipContext::~CClipContext()
{
    RestoreSavedUndoState();
    if (m_sourceRefs) {
        for (CLibraryItemRef* ref : *m_sourceRefs)
            delete ref;
        m_sourceRefs->clear();
    }
    if (theClipContext == this)
        theClipContext = nullptr;
}

CClipContext::Key CClipContext::KeyOf(const TLibraryItemID& id)
{
    return {id.GetTimePart(), id.GetCounterPart()};
}

CClipContext::Key CClipContext::KeyOf(const CLibraryItem* item)
{
    return KeyOf(item->GetID());
}

void CClipContext::SaveAndDisableUndoState()
{
    if (m_bUndoSaved)
        return;
    m_bUndoSaved = true;
    m_bSavedUndoDisabled = CUndoTransaction::m_undoDisabled;
    m_pSavedUndo = CUndoTransaction::theUndo;
    CUndoTransaction::m_undoDisabled = true;
    CUndoTransaction::theUndo = nullptr;
}

void CClipContext::RestoreSavedUndoState()
{
    if (!m_bUndoSaved)
        return;
    m_bUndoSaved = false;
    CUndoTransaction::m_undoDisabled = m_bSavedUndoDisabled;
    CUndoTransaction::theUndo = m_pSavedUndo;
    m_pSavedUndo = nullptr;
}

void CClipContext::ShowConflictDialog(bool ask, bool replace)
{
    m_bAnswerPreset = !ask;
    m_conflictMode = replace ? kReplaceExisting : kKeepExisting;
}

bool CClipContext::VeldsparVersionCheck(CDocumentModel* doc, bool)
{
    if (!doc)
        return false;
    return doc->GetPlayerVersion() < 10 || doc->GetASVersion() < 3;
}

bool CClipContext::PreFlightPaste(CDocumentModel* source)
{
    if (m_clipboardVersion < kKestoCurrentClipboardVersion || !source || !m_pDestModel || !m_sourceRefs)
        return false;
    m_pSourceDoc = source;
    if (!ComponentVersionCheck(source))
        return false;
    m_itemsBefore = ItemsOf(m_pDestModel);
    for (CLibraryItemRef* ref : *m_sourceRefs)
        delete ref;
    m_sourceRefs->clear();
    for (CLibraryItem* item : ItemsOf(source)) {
        if (item->GetParentID() == kTrashFolderID)
            continue;
        m_sourceRefs->push_back(new CLibraryItemRef(*item));
        // A symbol being edited cannot receive an instance of itself.
        if (m_pDestPage && m_pDestPage->GetSymbolType() != 4 && item->IsLibraryDocumentPage() &&
            item->GetID() == m_pDestPage->GetID())
            return false;
    }
    return true;
}

bool CClipContext::ComponentVersionCheck(CDocumentModel* source) const
{
    // What the pasted components demand of the destination's settings.
    int minPlayer = 0;
    int minScript = 0;
    bool script2 = false;
    for (CLibraryItem* item : ItemsOf(source)) {
        if (!item->IsLibraryDocumentPage() || item->GetParentID() == kTrashFolderID)
            continue;
        const CPropertySymbol& component = static_cast<CDocumentPage*>(item)->GetPropertySymbol();
        minPlayer = std::max(minPlayer, static_cast<int>(component.m_minPlayerVersion));
        const int script = component.m_minActionScriptVersion;
        if (script == 3) {
            minScript = 3;
        } else {
            minScript = std::max(minScript, script);
            script2 = script2 || script == 1 || script == 2;
        }
    }
    if (minPlayer == 0 && minScript == 0)
        return true;
    const int player = m_pDestModel->GetPlayerVersion();
    const int scriptVersion = m_pDestModel->GetASVersion();
    bool fits = player >= minPlayer && !script2;
    if (minScript == 3)
        fits = fits && scriptVersion == 3;
    else if (minScript == 1 || minScript == 2)
        fits = fits && scriptVersion >= minScript && scriptVersion <= 2;
    if (fits)
        return true;
    CStringZ text;
    text.ReplaceInString("$$$/IDS_AS2_COMPONENTS_NOT_SUPPORTED=The selected component requires Actionscript version "
                         "@0. This component can not be used in this version of Kesto.",
                         script2 ? 2 : minScript);
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
    return false;
}

void CClipContext::ReadFolders(CDocumentModel* source)
{
    if (!source || !m_pDestModel)
        return;
    CLibraryController* controller = m_pDestModel->GetLibraryController();
    if (!controller)
        return;
    CString base;
    const TLibraryItemID destParent(static_cast<unsigned>(m_destParentID.first), m_destParentID.second);
    if (destParent != kNoParentID)
        if (CLibraryItem* folder = controller->FindByID(destParent); folder && folder->CanBeParent())
            base = PathOf(folder) + CString(u"/");
    // Parents before their children: shorter paths first.
    std::vector<std::pair<CString, CLibraryItem*>> folders;
    for (CLibraryItem* item : ItemsOf(source))
        if (item->CanBeParent() && item->GetParentID() != kTrashFolderID)
            folders.emplace_back(PathOf(item), item);
    std::stable_sort(folders.begin(), folders.end(),
        [](const auto& a, const auto& b) { return a.first.GetLength() < b.first.GetLength(); });
    for (auto& [path, folder] : folders) {
        if (path.IsEmpty())
            continue;
        const CString destPath = base + path;
        CLibraryItem* existing = nullptr;
        for (CLibraryItem* item : ItemsOf(m_pDestModel))
            if (item->CanBeParent() && TVectorOfLibraryItems::NamesMatch(PathOf(item), destPath)) {
                existing = item;
                break;
            }
        if (!existing)
            existing = xksdoc::BuildFolders(m_pDestModel, destPath);
        if (existing)
            m_folderMap[KeyOf(folder)] = KeyOf(existing);
    }
}

bool CClipContext::PostFlightPaste()
{
    if (!m_pDestModel)
        return true;
    std::vector<CLibraryItem*> all = ItemsOf(m_pDestModel);
    std::vector<CLibraryItem*> added;
    for (CLibraryItem* item : all)
        if (std::find(m_itemsBefore.begin(), m_itemsBefore.end(), item) == m_itemsBefore.end())
            added.push_back(item);
    TVectorOfLibraryItems complete;
    for (CLibraryItem* item : all)
        complete.push_back(item);
    for (CLibraryItem* item : added)
        complete.ResolveNameConflict(item);
    if (!added.empty()) {
        CDocumentPage* context = m_pDestModel->GetUndoContext();
        if (context && !CUndoTransaction::m_undoDisabled) {
            TransactionBlock block(context);
            block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kModifyLibrary));
            for (CLibraryItem* item : added)
                if (item->CanBeParent())
                    item->SaveUndo(1);
            for (CLibraryItem* item : added)
                if (!item->CanBeParent())
                    item->SaveUndo(1);
            block.EndTransaction();
        }
        m_pDestModel->RefreshLibraryWindoid();
    }
    m_itemsBefore = ItemsOf(m_pDestModel);
    return true;
}

CLibraryItem* CClipContext::GetItem(const TLibraryItemID& sourceID) const
{
    const auto found = m_itemMap.find(KeyOf(sourceID));
    return found == m_itemMap.end() ? nullptr : found->second;
}

CLibraryItem* CClipContext::FindExisting(CLibraryItem* sourceItem) const
{
    if (!m_pDestModel || !sourceItem)
        return nullptr;
    CString destPath = PathOf(sourceItem);
    const TLibraryItemID destParent(static_cast<unsigned>(m_destParentID.first), m_destParentID.second);
    if (destParent != kNoParentID)
        if (CLibraryController* controller = m_pDestModel->GetLibraryController())
            if (CLibraryItem* folder = controller->FindByID(destParent); folder && folder->CanBeParent())
                destPath = PathOf(folder) + CString(u"/") + destPath;
    for (CLibraryItem* item : ItemsOf(m_pDestModel)) {
        if (item == sourceItem || item->CanBeParent())
            continue;
        if (item->IsLibraryDocumentPage() != sourceItem->IsLibraryDocumentPage() ||
            item->IsLibraryMediaElem() != sourceItem->IsLibraryMediaElem() ||
            item->IsLibraryFont() != sourceItem->IsLibraryFont())
            continue;
        if (TVectorOfLibraryItems::NamesMatch(PathOf(item), destPath))
            return item;
    }
    return nullptr;
}

void CClipContext::PlaceTakenItem(CLibraryItem* item)
{
    const auto folder = m_folderMap.find(KeyOf(item->GetParentID()));
    if (folder != m_folderMap.end()) {
        item->SetParentIDDirect(TLibraryItemID(static_cast<unsigned>(folder->second.first), folder->second.second));
    } else {
        item->SetParentIDDirect(TLibraryItemID(static_cast<unsigned>(m_destParentID.first), m_destParentID.second));
    }
    // An identifier the destination already uses is given up.
    bool taken = false;
    for (CLibraryItem* other : ItemsOf(m_pDestModel))
        if (other != item && other->GetID() == item->GetID())
            taken = true;
    if (taken) {
        TLibraryItemID fresh;
        fresh.GenerateUniqueID();
        item->SetID(fresh);
    }
}

CMediaElem* CClipContext::GetItem(CMediaElem* media)
{
    if (!media)
        return nullptr;
    CLibraryItem* item = GetItem(media->GetID());
    return item && item->IsLibraryMediaElem() ? static_cast<CMediaElem*>(item) : nullptr;
}

CMediaElem* CClipContext::ReadMedia(CMediaElem* media)
{
    if (!media || !m_pDestModel)
        return nullptr;
    if (CMediaElem* known = GetItem(media))
        return known;
    CDocumentModel* source = media->GetDocModel();
    const Key sourceKey = KeyOf(media);
    if (source == m_pDestModel) {
        m_itemMap[sourceKey] = media;
        return media;
    }
    if (CLibraryItem* existing = FindExisting(media); existing && m_conflictMode != kReplaceExisting) {
        m_itemMap[sourceKey] = existing;
        return static_cast<CMediaElem*>(existing);
    }
    // The content comes along in memory: the source's working files go
    // with the source document.
    try {
        if (source)
            MediaDocument::ReadMedia(source, media, false);
    } catch (...) {
    }
    if (source)
        if (CLibraryController* controller = source->GetLibraryController())
            controller->Remove(media);
    media->Orphan();
    media->SetDocument(m_pDestModel);
    PlaceTakenItem(media);
    media->SetCachedXksMediaFilename(CString());
    media->cachedSourceFile = CString();
    media->contentModified = true;
    media->xksContentModified = true;
    CMediaElem* last = MediaDocument::GetFirstMedia(m_pDestModel);
    while (last && last->nextMedia)
        last = last->nextMedia;
    MediaDocument::AddMedia(m_pDestModel, media, last);
    media->mediaNumber = MediaDocument::TakeMediaNumber(m_pDestModel);
    if (CLibraryController* controller = m_pDestModel->GetLibraryController())
        controller->Add(media);
    m_itemMap[sourceKey] = media;
    return media;
}

CDocumentPage* CClipContext::GetSymbol(CDocumentPage* page)
{
    if (!page)
        return nullptr;
    CLibraryItem* item = GetItem(page->GetID());
    if (item && item->IsLibraryDocumentPage())
        return static_cast<CDocumentPage*>(item);
    if (page->GetDocModel() == m_pDestModel)
        return page;
    return nullptr;
}

CDocumentPage* CClipContext::ReadSymbol(CDocumentPage* page)
{
    if (!page || !m_pDestModel)
        return nullptr;
    if (CDocumentPage* known = GetSymbol(page))
        return known;
    // Only symbols move between libraries.
    if (!page->IsSymbol())
        return nullptr;
    const Key sourceKey = KeyOf(page);
    if (CLibraryItem* existing = FindExisting(page); existing && m_conflictMode != kReplaceExisting) {
        m_itemMap[sourceKey] = existing;
        return static_cast<CDocumentPage*>(existing);
    }
    CDocumentModel* source = page->GetDocModel();
    if (source)
        if (CLibraryController* controller = source->GetLibraryController())
            controller->Remove(page);
    page->Orphan();
    page->SetSketchDoc(m_pDestModel);
    PlaceTakenItem(page);
    CDocumentPage* last = m_pDestModel->GetFirstSymbol();
    while (last && last->GetNextPage())
        last = last->GetNextPage();
    m_pDestModel->AddSymbol(page, last, false);
    m_itemMap[sourceKey] = page;
    return page;
}

CFontElem* CClipContext::ReadFont(CFontElem* font)
{
    if (!font || font->IsDeleted() || !m_pDestModel)
        return nullptr;
    if (CLibraryItem* known = GetItem(font->GetID()); known && known->IsLibraryFont())
        return static_cast<CFontElem*>(known);
    CDocumentModel* source = font->GetDocModel();
    const Key sourceKey = KeyOf(font);
    if (source == m_pDestModel) {
        m_itemMap[sourceKey] = font;
        return font;
    }
    if (CLibraryItem* existing = FindExisting(font); existing && m_conflictMode != kReplaceExisting) {
        m_itemMap[sourceKey] = existing;
        return static_cast<CFontElem*>(existing);
    }
    if (source)
        if (CLibraryController* controller = source->GetLibraryController())
            controller->Remove(font);
    font->Orphan();
    // Font ids are the destination's: the item takes the next one and goes
    // to the head of the destination's font list.
    font->CreateQuietly(m_pDestModel);
    PlaceTakenItem(font);
    if (CLibraryController* controller = m_pDestModel->GetLibraryController())
        controller->Add(font);
    m_itemMap[sourceKey] = font;
    return font;
}

void WriteRecordMediaReference(CArchive& ar, CMediaElem* media)
{
    if (theClipContext)
        theClipContext->WriteMediaReference(ar, media);
    else
        ar << static_cast<uint16_t>(media ? media->mediaNumber : 0);
}

CMediaElem* ReadRecordMediaReference(CArchive& ar, bool (*isKind)(CMediaElem* media),
                                     CMediaElem* (*find)(CDocumentModel* doc, uint16_t number))
{
    if (theClipContext) {
        CMediaElem* media = theClipContext->ReadMediaReference(ar);
        if (media && isKind(media))
            return media;
        if (media)
            media->Release();
        return nullptr;
    }
    uint16_t number = 0;
    ar >> number;
    CMediaElem* item = find(DocumentModelOf(ar), number);
    if (item)
        item->AddRef();
    return item;
}
