// The drawing document's media order and bitmap fills, the fix-up of source
// paths, library look-ups, scene moves, and the containers of fragment
// documents (clipboard and in-memory packages).
#include "AppFramework/SketchDoc.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "AppFramework/LibraryDocument.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDocUndo.h"
#include "Components/SwcCache.h"
#include "ColorManagement/ColorList.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"
#include "mivrel/StringFold.h"
#include "XKS/InMemoryPKGFileSystem.h"
#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "wadrel/QELTError.h"

namespace dm = ksadocmodel::messaging;

namespace {

// "Delete Scene".
constexpr int kDeleteSceneEditType = 262;

}  // namespace

// ---------------------------------------------------------------------------
// Media order and bitmap fills

void CSketchDoc::UpdateMedia()
{
    // The items in the order of their names, letter case aside, items of
    // equal names keeping theirs (a stable sort: each name is folded once,
    // and a list already in order is left as it is).
    std::vector<std::pair<std::u16string, CMediaElem*>> keyed;
    for (CMediaElem* item = m_media->firstMedia; item; item = item->nextMedia)
        keyed.emplace_back(mivrel::FoldedCase(item->GetLabel().View()), item);
    // Only the folded names are compared, so "Ball" and "ball" tie and the stable sort leaves them
    // in list order.
    auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    // An empty list counts as sorted, so keyed.front() below has an element to return.
    if (!std::is_sorted(keyed.begin(), keyed.end(), byName)) {
        std::stable_sort(keyed.begin(), keyed.end(), byName);
        CLibraryController* controller = GetLibraryController();
        m_media->firstMedia = keyed.front().second;
        for (size_t i = 0; i < keyed.size(); ++i) {
            CMediaElem* item = keyed[i].second;
            CMediaElem* previous = i > 0 ? keyed[i - 1].second : nullptr;
            CMediaElem* next = i + 1 < keyed.size() ? keyed[i + 1].second : nullptr;
            // The comparison has to come before the two links are overwritten. With B, A, C, D
            // sorted to A, B, C, D, the first three get new neighbours and are added again, while
            // D keeps C before it and nothing after it and is left alone.
            const bool moved = item->prevMedia != previous || item->nextMedia != next;
            item->prevMedia = previous;
            item->nextMedia = next;
            // An item in the trash is no longer in the library: the new
            // order does not bring it back.
            if (moved && controller && item->GetParentID() != kTrashFolderID)
                controller->Add(item);
        }
        RefreshLibraryWindoid();
    }
    // The count goes up on each call, even when the order was already right or library refresh is
    // off.
    ++m_media->mediaUpdates;
    if (m_libraryRefreshEnabled) {
        SetModifiedFlag(true);
        BuildBitmapFillList();
        dm::GetDocumentMediaListChangeMessageBroadcaster().BroadcastMessage({});
    } else {
        // With refresh off, the modified flag, the bitmap fills and the broadcast are all skipped;
        // this flag is the only trace that they are due.
        m_libraryRefreshPending = true;
    }
}

void CSketchDoc::BuildBitmapFillList()
{
    // An existing list is emptied and filled again, so the list object keeps its address from one
    // rebuild to the next.
    if (m_bitmapFillList)
        m_bitmapFillList->DeleteAllEntries();
    else
        m_bitmapFillList = new CColorList;
    for (CMediaElem* item = m_media->firstMedia; item; item = item->nextMedia) {
        if (IsInTrash(item) || !item->IsMediaBits())
            continue;
        auto* bits = static_cast<CMediaBits*>(item);
        SHAPE_FILL fill{};
        fill.color.all = 0xFFFF0000;
        // The two styles differ only in bit 0x02, which is set when the bitmap does not allow
        // smoothing.
        fill.style = bits->allowSmoothing ? 0x40 : 0x42;
        // The fill refers to the media item and to the bitmap inside it by address; no pixels are
        // copied here.
        fill.media = item;
        fill.bits = &bits->bitmap;
        fill.matrix.a = fill.matrix.d = 0x140000;
        m_bitmapFillList->AddBitmap(&fill);
    }
}

// ---------------------------------------------------------------------------
// Source paths

namespace {

// The path against the base: made relative or made absolute.
bool FixOnePath(CString& path, const CString& base, bool relative)
{
    // False means the path was left untouched, so a caller can skip its setter. An empty path or
    // an empty base gives false.
    if (path.IsEmpty() || base.IsEmpty())
        return false;
    // Either test is enough to count as relative. A path already in the form asked for falls
    // through to the last branch and returns false.
    const bool isRelative = IsRelativePath(path.GetString()) || IsCurrentDirPath(path.GetString());
    CString fixed = path;
    if (!isRelative && relative)
        CreateRelativePath(&fixed, base, path);
    else if (isRelative && !relative)
        CreateFullPath(&fixed, base, path);
    else
        return false;
    // The result began as a copy of the path, so a helper that leaves it alone is reported as no
    // change.
    if (fixed == path)
        return false;
    path = fixed;
    return true;
}

} // namespace

// Rewrites two sets of stored paths against the base: the source paths of media items outside the
// trash, then the linked source files of symbols. A setter is called only when FixOnePath really
// changed the text.
void CSketchDoc::FixMediaPaths(const CString& base, bool relative)
{
    for (CMediaElem* item = m_media->firstMedia; item; item = item->nextMedia) {
        if (IsInTrash(item))
            continue;
        CString path = item->GetSourcePath();
        if (FixOnePath(path, base, relative))
            item->SetSourcePath(path);
    }
    for (CDocumentPage* page = m_firstSymbol; page; page = page->GetNextPage()) {
        CLinkageProps* linkage = page->GetLinkageProps();
        CLibraryItemSourceInfo* source = linkage ? linkage->GetSourceInfo() : nullptr;
        if (!source)
            continue;
        CString path = source->GetFilePath();
        if (FixOnePath(path, base, relative))
            source->SetFilePath(path);
    }
}

// ---------------------------------------------------------------------------
// Library look-ups

namespace {

// The first candidate outside the trash whose kind bits share one with the
// kinds asked for and, when a folder is given, that lies in it.
class FindLibraryItemClass : public CLibraryController::LibraryItemQualifier
{
public:
    // The folder is held by pointer, not copied, so the identifier must outlive the qualifier.
    // Null means that items in every folder qualify.
    FindLibraryItemClass(int kinds, const TLibraryItemID* folder) : m_kinds(kinds), m_folder(folder) {}
    CLibraryItem* qualify(std::vector<CLibraryItem*>::const_iterator first,
                          std::vector<CLibraryItem*>::const_iterator last) override
    {
        for (; first != last; ++first) {
            CLibraryItem* item = *first;
            // The kinds work as a bit mask: asking for 6 accepts an item of type 2 or 4 and passes
            // over one of type 1.
            if (!item || CSketchDoc::IsInTrash(item) || !(item->GetWantType() & m_kinds))
                continue;
            if (m_folder && !(item->GetParentID() == *m_folder))
                continue;
            return item;
        }
        return nullptr;
    }

private:
    int m_kinds;
    const TLibraryItemID* m_folder;
};

// The name given must already be in lower case, since only the item's own name is lowered here.
bool FoundLibraryItem(CLibraryItem* item, const CString& lowerName, const TLibraryItemID* id)
{
    if (!item || item->GetID() == kTrashFolderID)
        return false;
    // The identifier is matched against the item's own, whereas the qualifier above matches it
    // against the item's parent.
    if (id && !(item->GetID() == *id))
        return false;
    CString name;
    item->GetNameForLibrary(name);
    name.MakeLower();
    return name == lowerName;
}

} // namespace

// Looks a name up without regard to letter case. Folders come first when bit 1 is among the kinds,
// so a matching folder wins over another item of the same name; the rest is left to the
// controller, which lets the qualifier choose among its candidates. Null means nothing was found.
CLibraryItem* CSketchDoc::LibraryGetHandle(const CString& name, int kinds, const TLibraryItemID* folder) const
{
    CString key = name;
    key.MakeLower();
    if (kinds & 1) {
        for (CLibraryItem* item : m_library->folders)
            if (FoundLibraryItem(item, key, folder))
                return item;
    }
    // The folder search above needs no controller, so folders can be found even when there is
    // none.
    CLibraryController* controller = GetLibraryController();
    if (!controller)
        return nullptr;
    FindLibraryItemClass qualifier(kinds, folder);
    return controller->Find(key, qualifier);
}

void CSketchDoc::BuildSortedLibraryItemList(std::vector<CLibraryItem*>& list, int flags) const
{
    BuildLibraryItemList(list, flags);
    // Items that compare equal stay in the order in which BuildLibraryItemList delivered them.
    std::stable_sort(list.begin(), list.end(), CLibraryItem::CompareItems);
}

bool CSketchDoc::MovePage(CDocumentPage* page, CDocumentPage* after)
{
    if (!page || page == after)
        return false;
    // The undo state is saved while the page is still in its old place; after Orphan that place
    // would be gone. A null page, or a page asked to follow itself, returns earlier and leaves no
    // undo record.
    page->SaveUndo();
    page->Orphan();
    AddPage(page, after);
    return true;
}

void CSketchDoc::DeletePage(CDocumentPage* page)
{
    if (!page)
        return;
    // The scene the views fall back on: the next one, else the previous one,
    // else the first one outside the trash. Without one the page is the
    // last scene and stays.
    CDocumentPage* fallback = page->GetNextPage() ? page->GetNextPage() : page->GetPrevPage();
    if (fallback && IsInTrash(fallback))
        fallback = m_firstPage;
    // The walk starts again from the first scene when the neighbour is in the trash. With scenes A
    // and B and a trashed C, deleting B tries C, goes back to A and accepts it. With A and a
    // trashed C, deleting A skips both, ends at null, and A stays.
    while (fallback && (fallback == page || IsInTrash(fallback)))
        fallback = fallback->GetNextPage();
    if (!fallback)
        return;

    // One step: undoing it brings the scene back from the trash.
    TransactionBlock block(GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kDeleteSceneEditType));
    try {
        // Sent before the page is deleted, so listeners run while it is still in place.
        dm::GetPageChangedMessageBroadcaster().BroadcastMessage({});
        page->Delete();
        if (CUndoTransaction::theUndo)
            CUndoTransaction::theUndo->AddItem(new CSketchDocUndoItem(this));
    } catch (...) {
        // The transaction is aborted before the exception goes on to the caller, so a failed
        // delete does not leave it open.
        block.AbortTransaction(nullptr);
        throw;
    }
    block.EndTransaction();
}

CLibraryFolder* CSketchDoc::MakeLibraryFolder(const CString& path)
{
    CLibraryController* controller = GetLibraryController();
    return controller ? controller->MakeFolder(path) : nullptr;
}

// The cache is made on first use and belongs to the document; callers borrow the pointer and must
// not delete it.
CSwcCache* CSketchDoc::GetSwcCache()
{
    if (!m_swcCache)
        m_swcCache = std::make_unique<CSwcCache>();
    return m_swcCache.get();
}

// ---------------------------------------------------------------------------
// Fragment containers

namespace {

// A fatal record is printed and ends the open; others are printed.
bool CheckContainerRecord(xqelt::QELTError* error)
{
    // The answer is inverted: PrintWriterResult reports a fatal record, while true from this
    // function means the work may go on.
    return !xqelt::PrintWriterResult(error);
}

// The caller's pointer is cleared on success and on failure alike, so a second call stops at the
// null test and returns false instead of closing the container twice. An exception from the close
// also becomes false.
bool CloseFragmentContainer(wadr::CXKSFile*& file)
{
    if (!file)
        return false;
    try {
        xqelt::QELTError* error = wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr);
        file = nullptr;
        return CheckContainerRecord(error);
    } catch (...) {
        file = nullptr;
        return false;
    }
}

} // namespace

bool CSketchDoc::OpenXKSCustomContainer(wadr::CXKSFile*& file)
{
    file = nullptr;
    static const char kClipboardDocument[] = "Kesto11ClipboardDocument.xks";
    xqelt::QELTError* error = wadr::CWadrel::OpenXKSCustom(kClipboardDocument, wadr::kContainerNew, file,
                                                           wadr::getMemContainerFactory(), nullptr, nullptr);
    return CheckContainerRecord(error);
}

bool CSketchDoc::CloseXKSCustomContainer(wadr::CXKSFile*& file)
{
    return CloseFragmentContainer(file);
}

bool CSketchDoc::OpenXKSMemoryFile(InMemoryPKG_QELTFileSystem* fileSystem, wadr::CXKSFile*& file)
{
    file = nullptr;
    // No file system counts as success with a null file, so a caller must test the file as well as
    // the result.
    if (!fileSystem)
        return true;
    static const char kMemoryFile[] = "kestoMemoryFile.ksa";
    std::unique_ptr<xqelt::IQELTFile> opened(fileSystem->openFile(kMemoryFile, xqelt::kQELTOpenWrite));
    if (!opened)
        return false;
    // The container is opened under the name the file system gave the file, with the constant as a
    // fallback when it reports none. The opened file is held until the function returns, past the
    // OpenXKS call.
    const std::string name = opened->getName() ? opened->getName() : kMemoryFile;
    xqelt::QELTError* error =
        wadr::CWadrel::OpenXKS(name.c_str(), wadr::kContainerNew, file, fileSystem, nullptr, nullptr);
    return CheckContainerRecord(error);
}

bool CSketchDoc::CloseXKSMemoryFile(wadr::CXKSFile*& file)
{
    return CloseFragmentContainer(file);
}

// ---------------------------------------------------------------------------
// Folder document paths

CString CSketchDoc::FixExplodedXksFilepath(const CString& path, bool renameToFolder)
{
    // The rule is that a folder document's file bears the name of the folder holding it.
    // "/work/Hero/Hero.xks" already does and is returned as given.
    CString folder, base, extension;
    GetFileNameComponents(path.GetString(), folder, base, extension);
    CString folderName = folder;
    // Trailing slashes must go first, or the second split would find an empty last component
    // instead of the folder's name.
    while (!folderName.IsEmpty() && folderName.Right(1) == CString(u"/"))
        folderName = folderName.Left(folderName.GetLength() - 1);
    CString parent, leaf, leafExtension;
    GetFileNameComponents(folderName.GetString(), parent, leaf, leafExtension);
    // A folder name with a dot is split like a file name, so "Hero.v2" is put together again
    // before it is compared.
    if (!leafExtension.IsEmpty())
        leaf += CString(u".") + leafExtension;
    if (base == leaf)
        return path;
    if (renameToFolder) {
        CString lowerExtension = extension;
        lowerExtension.MakeLower();
        if (lowerExtension == CString(u"xks")) {
            std::error_code error;
            const std::filesystem::path file(path.ToUtf8());
            // The status is taken without following links, so a symbolic link or a directory is
            // left alone. Errors go into the error code and are ignored; the new path is returned
            // even if the old file could not be removed.
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
                std::filesystem::remove(file, error);
        }
        // The file takes the folder's name: "/work/New/Old.xks" becomes "/work/New/New.xks".
        return folder + leaf + CString(u".xks");
    }
    // The file gets a folder of its own name: "/work/Hero.xks" becomes "/work/Hero/Hero.xks". Only
    // the path is built; no folder is created here.
    return folder + base + CString(u"/") + base + CString(u".xks");
}

// ---------------------------------------------------------------------------
// Grid, guides and swatches

void CSketchDocStage::SetShowGridOver(bool on)
{
    m_gridOver = on;
    // The choice is written to the preferences at once, besides being kept in this object.
    kestoprocore::KSPreferences::WriteProfileBool(u"GridGuide", u"Grid Over", on);
}

void CSketchDocStage::SnapToObjects(bool on)
{
    m_snapToObjects = on;
    kestoprocore::KSPreferences::WriteProfileBool(u"GridGuide", u"Snap Objects", on);
}

void CSketchDoc::ClearGuides(CDocumentPage* page)
{
    CPicPage* content = page ? page->GetContent() : nullptr;
    if (!content)
        return;
    content->ClearGuides();
    // Views are told to redraw only after the guides are gone; a page without content sends
    // nothing.
    m_invalidateView.BroadcastMessage(InvalidateViewMessage{});
}

bool CSketchDoc::HasGuides(CDocumentPage* page) const
{
    CPicPage* content = page ? page->GetContent() : nullptr;
    return content && !content->GetGuides().empty();
}

void CSketchDoc::BuildColorList()
{
    // The document gets its own copy, so changing its colors leaves the shared default list alone.
    // The old pointer is overwritten without being freed, so a caller must release it first, as
    // BuildDefaultColorList does.
    m_colorList = new CColorList(*CColorList::DefaultColorList());
    // A fresh copy starts as unmodified, whatever mark the default list carried.
    m_colorList->modified = 0;
}

void CSketchDoc::InitSpecialFillList()
{
    m_specialFillList = new CColorList(*CColorList::DefaultSpecialFillList());
    m_specialFillList->modified = 0;
}

void CSketchDoc::BuildDefaultColorList(int defaults)
{
    delete m_colorList;
    delete m_specialFillList;
    // Both pointers are cleared before anything is rebuilt, so the functions called below never
    // see a freed list.
    m_colorList = nullptr;
    m_specialFillList = nullptr;
    // Zero leaves the work to InitColorList; any other value copies the default colors and the
    // default special fills.
    if (defaults == 0) {
        InitColorList();
    } else {
        BuildColorList();
        InitSpecialFillList();
    }
}
