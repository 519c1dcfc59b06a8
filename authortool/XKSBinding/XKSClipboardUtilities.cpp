/*
 * Moves stage objects and library items between documents by writing them, with the library
 * content they use, into a clipboard document or an archive, and reading that into a target.
 * Writers gather content with Collector and turn it into folder and reference lists for the
 * document to write. Readers run the paste context's pre-flight, folder and post-flight steps in
 * that order and take the objects off a scratch document's first page. Undo is switched off for
 * most of this work, and the former paste context is put back afterwards. Updating a symbol from
 * another document chains both halves.
 */
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKSBinding/XKSBindingInstall.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "Geometry/Spin.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemRef.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageDuplicate.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSoundCreator.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/PicFont.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/ClipContext.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Utility/CSMemFile.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "nubraui/clipboard/Clipboard.h"

namespace {

// The current paste context and the undo switch put aside for one paste
// and back afterwards, whichever way it ends.
using SavedClipContext = SavedPasteState;

// Switches undo off for the scope through the context.
class ContextUndoOff
{
public:
    // With a context, the context does the switching. Without one, the current transaction is kept
    // in m_saved and CUndoTransaction::theUndo is set to null for the scope.
    explicit ContextUndoOff(CClipContext* context) : m_context(context)
    {
        if (m_context) {
            m_context->SaveAndDisableUndoState();
        } else {
            m_saved = CUndoTransaction::theUndo;
            CUndoTransaction::theUndo = nullptr;
        }
    }
    // Takes the same branch as the constructor, on an early return or a throw as well, so that
    // undo cannot stay off after the scope.
    ~ContextUndoOff()
    {
        if (m_context)
            m_context->RestoreSavedUndoState();
        else
            CUndoTransaction::theUndo = m_saved;
    }
    // A copy would restore the undo state a second time, possibly after somebody else had changed
    // it.
    ContextUndoOff(const ContextUndoOff&) = delete;
    ContextUndoOff& operator=(const ContextUndoOff&) = delete;

private:
    // Borrowed; it has to outlive this object, because the destructor calls it.
    CClipContext* m_context;
    CUndoTransaction* m_saved = nullptr;
};

// The library content objects use.
class Collector
{
public:
    explicit Collector(CDocumentModel* doc) : m_doc(doc) {}

    // Adds what the object itself uses and then walks its children, so one call on a layer or a
    // page's content covers the whole tree below it. Item calls back here for a symbol's content,
    // which carries the walk from page to page.
    void Object(CPicObj* object)
    {
        // The depth counts nesting through children and through symbol content together. An object
        // entered at 64 is still taken, but its children, entered at 65, are not.
        if (!object || m_depth > 64)
            return;
        ++m_depth;
        if (CPicSymbol* symbol = object->GetCPicSymbolPtr())
            Item(symbol->GetLibraryPage());
        if (auto* bitmap = dynamic_cast<CPicBitmap*>(object))
            Item(bitmap->GetBits());
        if (auto* sound = dynamic_cast<CPicSoundCreator*>(object))
            Item(sound->GetSound());
        // Lookups like this one may find nothing; Item ignores null, so the results are passed on
        // unchecked.
        if (CPicFont* font = object->GetCPicFontPtr())
            Item(font->FindInLibrary());
        // The font items a text's styles name ("Body*") go with it, so
        // that it is laid out in them where it is read.
        if (object->IsPicText()) {
            TVectorOfLibraryItems fonts;
            static_cast<CPicText*>(object)->GetFontSymbolsReferencedInStyles(&fonts);
            for (CLibraryItem* font : fonts)
                Item(font);
        }
        if (CPicFrame* frame = object->GetCPicFramePtr())
            Item(frame->GetSound());
        if (CPicSwf* clip = object->GetCPicSwfPtr())
            Item(clip->GetSwfPage());
        // The bitmaps that fill or stroke a drawing (a frame's own drawing
        // among them).
        if (object->IsPicShape()) {
            const SHAPE& drawing = static_cast<CPicShape*>(object)->shape;
            const auto fill = [this](const SHAPE_FILL& f) {
                // The media pointer counts just when the style has the bitmap bit; a fill of
                // another style is passed over even if a pointer is set.
                if ((f.style & SHAPE_FILL::fillBitmapBit) && f.media)
                    Item(f.media);
            };
            for (uint16_t i = 0; i < drawing.nFills; ++i)
                fill(drawing.fills[i]);
            // Lines carry a fill of their own, so a bitmap used for a stroke is found by the same
            // test.
            for (uint16_t i = 0; i < drawing.nLines; ++i)
                fill(drawing.lines[i].fill);
        }
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            Object(child);
        --m_depth;
    }

    // Records one library item with its folders, and then what the item's own content uses.
    // Several objects may lead to the same item; the first call lists it and later ones return at
    // once.
    void Item(CLibraryItem* item)
    {
        // Items of another document and items in the trash are left out, with everything that just
        // they would have brought in.
        if (!item || item->GetDocModel() != m_doc || CDocumentModel::IsInTrash(item) || Has(m_items, item))
            return;
        // A folder goes to the folder list alone. Its contents are not pulled in here; a caller
        // that wants them expands the folder first, as CopyLibraryItemsToClipboard does.
        if (item->CanBeParent()) {
            Folders(item);
            return;
        }
        // Listed before its content is walked. A symbol met again somewhere inside itself is then
        // found by Has, which ends the recursion.
        m_items.push_back(item);
        Folders(item);
        if (item->IsLibraryDocumentPage()) {
            auto* page = static_cast<CDocumentPage*>(item);
            // The reference is held across GetContent and the whole walk, since the content is
            // used until Object returns.
            page->AddRef();
            if (CPicPage* content = page->GetContent())
                Object(content);
            page->Release();
        }
    }

    // The item's folder and the folders above it, outermost first.
    void Folders(CLibraryItem* item)
    {
        CLibraryController* controller = m_doc ? m_doc->GetLibraryController() : nullptr;
        if (!controller)
            return;
        std::vector<CLibraryItem*> chain;
        if (item->CanBeParent())
            chain.push_back(item);
        TLibraryItemID parent = item->GetParentID();
        // The walk upwards ends at the top level, at the trash, at a parent that is no folder, or
        // at a folder already in the chain. The count bounds it as well, so damaged parent links
        // cannot keep it going.
        for (int guard = 0; guard < 257 && parent != kNoParentID && parent != kTrashFolderID; ++guard) {
            CLibraryItem* folder = controller->FindByID(parent);
            if (!folder || !folder->CanBeParent() || Has(chain, folder))
                break;
            chain.push_back(folder);
            parent = folder->GetParentID();
        }
        // The chain runs from the inside out and is therefore read backwards. An item in A/B gives
        // the chain B, A and the list A, B; a later item in A/C adds just C, after its parent A.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (!Has(m_folders, *it))
                m_folders.push_back(*it);
    }

    // In the order of first meeting, so a symbol stands before the items its content uses.
    std::vector<CLibraryItem*> m_items;
    std::vector<CLibraryItem*> m_folders;

private:
    static bool Has(const std::vector<CLibraryItem*>& list, CLibraryItem* item)
    {
        return std::find(list.begin(), list.end(), item) != list.end();
    }

    // The document whose items are collected; with null, Folders finds no library and adds
    // nothing.
    CDocumentModel* m_doc;
    int m_depth = 0;
};

// The lists a fragment writer takes; the references are owned here.
struct FragmentLists
{
    // Borrowed from the library, unlike the references below, which the destructor deletes.
    TVectorOfLibraryFolders folders;
    TVectorOfLibraryItemRefs refs;

    FragmentLists() = default;
    // Two copies would delete the same references.
    FragmentLists(const FragmentLists&) = delete;
    FragmentLists& operator=(const FragmentLists&) = delete;
    ~FragmentLists()
    {
        for (CLibraryItemRef* ref : refs)
            delete ref;
    }

    // Gathers what the objects use and appends it to both lists. Folders enter the folder list
    // without a reference here, while the library item writers below give them both.
    void Fill(CDocumentModel* doc, const std::vector<CPicObj*>& objects)
    {
        std::vector<CLibraryItem*> folderItems;
        std::vector<CLibraryItem*> items;
        XKSClipboardUtilities::CollectLibraryContent(doc, objects, folderItems, items);
        for (CLibraryItem* folder : folderItems)
            if (auto* f = dynamic_cast<CLibraryFolder*>(folder))
                folders.push_back(f);
        for (CLibraryItem* item : items)
            refs.push_back(new CLibraryItemRef(*item));
    }
};

// The services the timeline's clipboards and scene duplication use.
bool WriteLayersDocument(CDocumentModel* doc, const std::vector<CPicLayer*>& layers, const CFrameSelection* selection,
                         const char*& data, uint64_t& length)
{
    if (!doc || layers.empty())
        return false;
    std::vector<CPicObj*> objects(layers.begin(), layers.end());
    // Written inside a paste context: the document's own dependency records
    // stay as they are.
    SavedClipContext saved;
    CClipContext context(doc, nullptr);
    FragmentLists lists;
    TVectorOfPicObj list;
    {
        // Undo is off while the content is gathered and the list filled. The scope ends before the
        // document is written, so the write sees the former undo state.
        ContextUndoOff off(nullptr);
        lists.Fill(doc, objects);
        for (CPicLayer* layer : layers)
            list.AddFast(layer);
    }
    return doc->WriteXKSLayersDocument(list, lists.folders, lists.refs, selection, data, length);
}

bool WritePageDocument(CDocumentModel* doc, CDocumentPage* page, const char*& data, uint64_t& length)
{
    // A page without content has nothing to write, and the braces below rely on the pointer being
    // there.
    if (!doc || !page || !page->GetContent())
        return false;
    SavedClipContext saved;
    CClipContext context(doc, nullptr);
    FragmentLists lists;
    {
        ContextUndoOff off(nullptr);
        lists.Fill(doc, {page->GetContent()});
    }
    return doc->WriteXKSDocumentPageDocument(page, lists.folders, lists.refs, data, length);
}

bool ReadClipboardDocument(int fileType, CDocumentModel* into, const char* data, uint64_t length)
{
    if (!into)
        return false;
    // The document reading is the clipboard document itself: its own
    // settings do not matter to the read.
    return into->ReadXKSClipboardDocument(fileType, SketchDocOf(into), data, length);
}

// "Replace Library Item": a symbol brought up to date from its source.
constexpr EDIT_TYPE kReplaceLibraryItemEdit = 203;

// One step of the document's history for the scope: what the update takes
// in, moves and puts in the trash is undone and redone together.
class OneStep
{
public:
    explicit OneStep(CDocumentModel* doc) : m_block(doc ? doc->GetUndoContext() : nullptr)
    {
        // Without a page to record on, or with undo disabled, m_open stays false and the scope
        // does nothing.
        if (!m_block.GetPage() || CUndoTransaction::m_undoDisabled)
            return;
        try {
            m_block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kReplaceLibraryItemEdit));
            // Set after BeginTransaction has returned, so a throw from it leaves no transaction
            // for the destructor to end.
            m_open = true;
        } catch (...) {
            // A page that cannot record (its content not read) records nothing.
        }
    }
    ~OneStep()
    {
        if (m_open)
            m_block.EndTransaction();
    }
    OneStep(const OneStep&) = delete;
    OneStep& operator=(const OneStep&) = delete;

private:
    TransactionBlock m_block;
    bool m_open = false;
};

} // namespace

namespace XKSClipboardUtilities {

// Replaces the contents of both output lists instead of adding to them; a null document leaves
// them as they were.
void CollectLibraryContent(CDocumentModel* document, const std::vector<CPicObj*>& objects,
                           std::vector<CLibraryItem*>& folders, std::vector<CLibraryItem*>& items)
{
    if (!document)
        return;
    // One collector serves all the objects, so a bitmap used by two of them is listed once.
    Collector collector(document);
    for (CPicObj* object : objects)
        collector.Object(object);
    folders = collector.m_folders;
    items = collector.m_items;
}

// Writes the objects and the library content they use into one block of memory. On success the
// caller owns the bytes and frees them with delete[], as CopyObjectsToSystemClipboard does. On
// failure neither output is touched.
bool CopyObjectsToClipboard(CDocumentModel* document, const TVectorOfPicObj& objects, const char*& bytes,
                            uint64_t& count)
{
    if (!document || objects.empty() || !document->GetLibraryController())
        return false;
    try {
        // Declared before the context and therefore destroyed after it: the former paste context
        // comes back once this one is gone.
        SavedClipContext saved;
        CClipContext context(document, nullptr);
        context.SaveAndDisableUndoState();
        FragmentLists lists;
        lists.Fill(document, std::vector<CPicObj*>(objects.begin(), objects.end()));
        const char* data = nullptr;
        uint64_t length = 0;
        const bool written = document->WriteXKSClipboardDocument(kClipboardInMemoryPackage, objects, lists.folders,
                                                                 lists.refs, data, length, false, -1);
        context.RestoreSavedUndoState();
        // A write that reports success but gives no bytes counts as a failure, so callers never
        // receive an empty clipboard document.
        if (!written || !data || !length) {
            delete[] data;
            return false;
        }
        bytes = data;
        count = length;
        return true;
    } catch (...) {
        return false;
    }
}

// Writes library items as a clipboard document, together with stage objects made from them for a
// drop on a page. With mark set, the references of the items the caller named are flagged, which
// sets them apart from items that merely came along.
bool CopyLibraryItemsToClipboard(CDocumentModel* document, const TVectorOfLibraryItems& items, bool mark,
                                 const char*& bytes, uint64_t& count)
{
    CLibraryController* controller = document ? document->GetLibraryController() : nullptr;
    if (!controller || items.empty())
        return false;
    TVectorOfPicObj objects;
    bool result = false;
    try {
        SavedClipContext saved;
        CClipContext context(document, nullptr);
        context.SaveAndDisableUndoState();
        // Folders bring their content along.
        TVectorOfLibraryItems inclusive = items;
        controller->BuildInclusiveList(inclusive);
        // Each item places the stage object it makes (an item that an
        // object made before already uses gets none of its own: a symbol's
        // bitmap dragged after the symbol places one object); every item
        // comes with what it uses and the folders it lies in.
        TVectorOfLibraryItems dragged;
        for (CLibraryItem* item : inclusive)
            if (item && item->GetDocModel() == document && !CDocumentModel::IsInTrash(item))
                dragged.push_back(item);
        TVectorOfLibraryItemRefs usedRefs;
        TVectorOfLibraryFolders usedFolders;
        controller->CreatePicObjListForDragAndDrop(&dragged, usedRefs, usedFolders, objects);
        // Just the objects are wanted from that call. The folders and references for the document
        // are built anew below from the collector, which also brings what the items use.
        for (CLibraryItemRef* ref : usedRefs)
            delete ref;
        // The objects are instances of dragged items: the items bring what
        // they use.
        Collector collector(document);
        for (CLibraryItem* item : dragged)
            collector.Item(item);
        FragmentLists lists;
        for (CLibraryItem* folder : collector.m_folders)
            if (auto* f = dynamic_cast<CLibraryFolder*>(folder)) {
                lists.folders.push_back(f);
                // A folder gets a reference as well as its entry in the folder list, so that it
                // counts as an item of the transfer in its own right.
                lists.refs.push_back(new CLibraryItemRef(*folder));
            }
        for (CLibraryItem* item : collector.m_items) {
            auto* ref = new CLibraryItemRef(*item);
            // The test is against the list the caller passed, not the expanded one. If a folder
            // was named, the symbols inside it travel along unmarked.
            if (mark && std::find(items.begin(), items.end(), item) != items.end())
                ref->m_copied = 1;
            lists.refs.push_back(ref);
        }
        const char* data = nullptr;
        uint64_t length = 0;
        bool written = document->WriteXKSClipboardDocument(kClipboardInMemoryPackage, objects, lists.folders,
                                                           lists.refs, data, length, false, -1);
        if (!written || !data || !length) {
            // The first attempt's block is freed and both values are cleared before the write is
            // tried again with type 0. Otherwise the cleanup further down could free the same
            // block twice.
            delete[] data;
            data = nullptr;
            length = 0;
            written = document->WriteXKSClipboardDocument(0, objects, lists.folders, lists.refs, data, length, false,
                                                          -1);
        }
        if (written && data && length) {
            bytes = data;
            count = length;
            result = true;
        } else {
            delete[] data;
        }
        // These objects were made for the write alone and stand on no page, so they are deleted
        // here, while undo is still off.
        for (CPicObj* object : objects)
            delete object;
        objects.clear();
        context.RestoreSavedUndoState();
    } catch (...) {
        for (CPicObj* object : objects)
            delete object;
        return false;
    }
    return result;
}

// Reads a clipboard document into a scratch document, merges its library content into the target
// and hands over the objects from its first page. The caller places the objects. With no page
// given, the folder becomes the parent for what is brought in.
bool ReadObjectsFromClipboard(CDocumentModel* document, CDocumentPage* page, const TLibraryItemID& folder,
                              const std::vector<unsigned char>& bytes, TVectorOfPicObj& objects,
                              bool fromComponentsPanel)
{
    if (!document)
        return false;
    SavedClipContext saved;
    bool result = false;
    // Objects already in the list belong to the caller. With 3 there and 2 taken over before a
    // throw, the handler below deletes positions 3 and 4 and cuts the list back to 3.
    const size_t start = objects.size();
    try {
        CClipContext context(document, page);
        context.SaveAndDisableUndoState();
        context.m_clipboardVersion = CClipContext::kKestoCurrentClipboardVersion;
        context.m_bFromComponentsPanel = fromComponentsPanel;
        if (!page)
            context.m_destParentID = {folder.GetTimePart(), folder.GetCounterPart()};
        pageclipboard::ScratchDocument clipboard;
        bool read = false;
        if (!bytes.empty() && clipboard.Get()) {
            const char* data = reinterpret_cast<const char*>(bytes.data());
            read = document->ReadXKSClipboardDocument(kClipboardInMemoryPackage, clipboard.App(), data, bytes.size());
            // The bytes do not say which form they have, so the packaged form is tried first and
            // type 0 second, the same two that CopyLibraryItemsToClipboard writes.
            if (!read)
                read = document->ReadXKSClipboardDocument(0, clipboard.App(), data, bytes.size());
        }
        if (read) {
            // The pre-flight comes before any change to the target's library. If it refuses,
            // neither folders nor objects are taken over and the result stays false.
            if (context.PreFlightPaste(clipboard.Get())) {
                context.ReadFolders(clipboard.Get());
                if (FindAndProcessClipboardObjects(clipboard.Get(), document, objects)) {
                    // Undo has to be back on here, or the creation records made by the loop below
                    // would have no transaction to go to.
                    context.RestoreSavedUndoState();
                    // The objects are new to the document: inside an open
                    // edit their creation is recorded, so that once the edit
                    // is undone its redo step owns them (the history deletes
                    // them with the step).
                    for (CPicObj* object : objects)
                        object->SaveUndo(CPicObj::kUndoCreated, document);
                    result = !objects.empty();
                }
                context.PostFlightPaste();
            }
        }
        context.RestoreSavedUndoState();
    } catch (...) {
        // A refused transfer (a symbol inside itself) places nothing.
        for (size_t i = start; i < objects.size(); ++i)
            delete objects[i];
        objects.resize(start);
        result = false;
    }
    return result;
}

// Moves the objects of one frame out of the clipboard document and into the list. False means that
// a document or a first page is missing; true with nothing added means that the page held nothing
// to place, as with a document that carries just library items.
bool FindAndProcessClipboardObjects(CDocumentModel* clipboard, CDocumentModel* target, TVectorOfPicObj& objects)
{
    if (!clipboard || !target)
        return false;
    CDocumentPage* first = clipboard->GetFirstPage();
    if (!first)
        return false;
    CPicPage* content = first->GetContent();
    if (first->GetParentID() == kTrashFolderID || !content)
        return true;
    CPicLayer* layer = nullptr;
    // Rows are searched from the last one backwards, so the last layer on the page is used, and
    // then the first frame in it.
    for (CPicObj* row = content->GetLastChild(); row && !layer; row = row->GetPrev())
        layer = row->GetCPicLayerPtr();
    CPicFrame* frame = nullptr;
    for (CPicObj* child = layer ? layer->GetFirstChild() : nullptr; child && !frame; child = child->GetNext())
        frame = child->GetCPicFramePtr();
    if (!frame)
        return true;
    for (CPicObj* object = frame->GetFirstChild(); object;) {
        // The next sibling is read before Orphan, which takes the object out of the list being
        // walked.
        CPicObj* next = object->GetNext();
        object->Orphan();
        objects.AddFast(object);
        object->SwapMedia(clipboard, IsComponent(object));
        object = next;
    }
    return true;
}

// Lists the first page's layers from the last row to the first. They stay in the clipboard
// document, which has to live as long as the caller uses them.
void GetLayersFromClipboardDoc(CDocumentModel* clipboard, CClipContext* context, std::vector<CPicLayer*>& layers)
{
    if (!clipboard)
        return;
    ContextUndoOff off(context);
    CDocumentPage* first = clipboard->GetFirstPage();
    if (!first || first->GetParentID() == kTrashFolderID || !first->GetContent())
        return;
    CPicPage* content = first->GetContent();
    for (CPicObj* row = content->GetLastChild(); row; row = row->GetPrev())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layers.push_back(layer);
}

// Adds the layer's frames to the list and takes them off the layer, so the caller has to see to
// them from then on.
void GetFramesFromLayer(CDocumentModel* clipboard, CClipContext* context, CPicLayer* layer,
                        std::vector<CPicFrame*>& frames)
{
    if (!clipboard || !layer)
        return;
    ContextUndoOff off(context);
    const size_t start = frames.size();
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
        if (CPicFrame* frame = child->GetCPicFramePtr())
            frames.push_back(frame);
    // A second pass, because taking a frame off during the walk would break the chain of siblings.
    // It begins at start, so frames the caller had listed before are left alone.
    for (size_t i = start; i < frames.size(); ++i)
        frames[i]->Orphan();
}

void GetFrameItemReferences(CDocumentModel* clipboard, CClipContext* context, CPicFrame* frame)
{
    if (!clipboard || !frame)
        return;
    ContextUndoOff off(context);
    frame->SwapMedia(clipboard, false);
}

CPicObj* CopyPicObj(CPicObj* object)
{
    return CopyPicObjDeep(object);
}

// The frame number plays no part; the copy goes to the given shape whatever it is.
void AddFrameToShape(CPicFrame* frame, CPicShape* destination, int /*frameNumber*/)
{
    AddFrameCopyToShape(frame, destination);
}

bool IsComponent(CPicObj* object)
{
    return object && object->IsComponent();
}

bool CopyObjectsToSystemClipboard(CDocumentModel* document, const TVectorOfPicObj& objects)
{
    const char* bytes = nullptr;
    uint64_t count = 0;
    if (!CopyObjectsToClipboard(document, objects, bytes, count))
        return false;
    // The bytes are copied into a vector for the system clipboard, so the written block can be
    // freed at once.
    const std::vector<uint8_t> data(bytes, bytes + count);
    delete[] bytes;
    nubraui::clipboard::PutData(kClipboardDocumentFormat, data);
    return true;
}

bool PasteObjectsFromSystemClipboard(CDocumentModel* document, CDocumentPage* page, const TLibraryItemID& folder,
                                     TVectorOfPicObj& objects)
{
    std::vector<uint8_t> data;
    if (!document || !nubraui::clipboard::GetData(kClipboardDocumentFormat, data) || data.empty())
        return false;
    return ReadObjectsFromClipboard(document, page, folder, data, objects, false);
}

// Writes the stream that ReadSymbolTransfer reads: two zero integers, the references, a zero byte,
// the folders, one instance of the symbol and a null object. Both functions have to keep to this
// order and these widths.
bool WriteSymbolTransfer(CDocumentModel* source, CDocumentPage* symbol, CFile& file)
{
    if (!source || !symbol || symbol->GetDocModel() != source)
        return false;
    SavedClipContext saved;
    ContextUndoOff off(nullptr);
    CArchive ar(&file, CArchive::store, 4096);
    ar.SetDocument(source->GetArchiveDocument());
    bool written = false;
    {
        CClipContext writing(ar, nullptr);
        // The symbol is held until its instance and the collected references have been dealt with.
        symbol->AddRef();
        std::unique_ptr<CPicSymbol> instance(symbol->MakeInstance());
        if (instance) {
            Collector collector(source);
            collector.Item(symbol);
            TVectorOfLibraryItemRefs refs;
            TVectorOfLibraryFolders folders;
            for (CLibraryItem* folder : collector.m_folders)
                if (auto* f = dynamic_cast<CLibraryFolder*>(folder)) {
                    folders.push_back(f);
                    refs.push_back(new CLibraryItemRef(*folder));
                }
            for (CLibraryItem* item : collector.m_items)
                refs.push_back(new CLibraryItemRef(*item));
            // A throw while writing becomes a false result, and the references are still deleted
            // below.
            try {
                ar << int32_t(0) << int32_t(0);
                refs.Serialize(ar);
                ar << uint8_t(0);
                folders.Serialize(ar);
                ar.WriteObject(instance.get());
                // The null object ends the list; the reader's loop runs until it meets one.
                ar.WriteObject(nullptr);
                written = true;
            } catch (...) {
                written = false;
            }
            for (CLibraryItemRef* ref : refs)
                delete ref;
            // The instance is cut loose from its symbol before the smart pointer deletes it at the
            // end of this block.
            instance->Detach();
        }
        symbol->Release();
    }
    // Closed after the block above, because the context in it was built on this archive.
    ar.Close();
    return written;
}

// Merges the folders of a symbol transfer into the document and reads its objects just to drop
// them. The check runs after the pre-flight, when the context knows the source references, and
// before the folders are read, so a refusal leaves the library's folders as they were.
bool ReadSymbolTransfer(CFile& file, CDocumentModel* doc, const TLibraryItemID& parent,
                        const std::function<bool(const CClipContext&)>& check)
{
    if (!doc)
        return false;
    SavedClipContext saved;
    CArchive in(&file, CArchive::load, 4096);
    in.SetDocument(doc->GetArchiveDocument());
    bool done = false;
    CDocumentPage empty(doc);
    CClipContext reading(in, &empty);
    reading.SetAnswer(CClipContext::kReplaceExisting);
    reading.m_destParentID = {parent.GetTimePart(), parent.GetCounterPart()};
    // Turns true once undo is off and the folders are about to be read. A transfer refused earlier
    // skips the closing steps, which belong to a merge that has begun.
    bool merging = false;
    try {
        if (reading.PreFlightPaste(in) && (!check || check(reading))) {
            // Takes up the single byte the writer puts between references and folders; left
            // unread, it would shift everything after it.
            uint8_t unused = 0;
            in >> unused;
            reading.SaveAndDisableUndoState();
            merging = true;
            reading.ReadFolders(in);
            // The objects carry no library items through this context: each
            // is read and let go.
            std::set<const CObject*> seen;
            for (;;) {
                CPicObj* object = nullptr;
                in >> object;
                if (!object)
                    break;
                if (!seen.insert(object).second)
                    AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
                // Read outside any document, it is deleted outright.
                in.ForgetObject(object);
                delete object;
                // A long transfer keeps the busy indicator going.
                Spin();
            }
            done = true;
        }
    } catch (const CException&) {
        done = false;
    } catch (const std::exception&) {
        done = false;
    }
    // Folders merged before damaged data stopped the read stay, undoable.
    if (merging) {
        // Undo comes back before the post-flight, on the normal way and after a caught failure
        // alike.
        reading.RestoreSavedUndoState();
        reading.PostFlightPaste(in);
    }
    in.Abort();
    return done;
}

// Brings a linked symbol up to date in two passes: a symbol transfer that can refuse and that
// merges folders, then a clipboard document that brings the content. Returns the symbol that took
// the target's place, or null. Refused tells a refusal or a failed read from a plain null, such as
// a target without a link or a source symbol that is gone.
CDocumentPage* UpdateSymbolFromDoc(CDocumentModel* source, CDocumentPage* target, bool* refused)
{
    if (refused)
        *refused = false;
    CDocumentModel* doc = target ? target->GetDocModel() : nullptr;
    if (!source || !doc || source == doc)
        return nullptr;
    CLinkageProps* linkage = target->GetLinkageProps();
    const CLibraryItemSourceInfo* info = linkage ? linkage->GetSourceInfo() : nullptr;
    if (!info)
        return nullptr;
    const TLibraryItemID linkedID = info->GetID();
    CDocumentPage* symbol = nullptr;
    // A recorded path decides alone. The identifier is tried just when the link has no path; a
    // path that leads nowhere does not fall back to it.
    if (!info->GetLibraryPath().IsEmpty()) {
        CLibraryItem* item = source->LibraryItemList(1 | 2 | 4 | 8).GetItemWithPath(info->GetLibraryPath());
        if (item && item->IsLibraryDocumentPage())
            symbol = static_cast<CDocumentPage*>(item);
    } else if (linkedID != kNullItemID) {
        for (CDocumentPage* page = source->GetFirstSymbol(); page && !symbol; page = page->GetNextPage())
            if (page->GetParentID() != kTrashFolderID && page->GetID() == linkedID)
                symbol = page;
    }
    if (!symbol)
        return nullptr;
    // The symbol found by path may carry another identifier than the link
    // recorded: the link follows it.
    const TLibraryItemID sourceID = symbol->GetID();
    // Kept now because the take-over may move or rename the target, and the updated symbol is put
    // back under these values at the end.
    const TLibraryItemID formerParent = target->GetParentID();
    const TLibraryItemID ownID = target->GetID();
    // Open until the function returns, by whichever way, so both passes fall into one undo step.
    OneStep step(doc);

    // The transfer data first: refusals of the pre-flight, and the folders
    // of what the symbol uses. A symbol whose content holds the target (a
    // symbol that would land on it by path or identifier) is refused.
    {
        CSMemFile file;
        if (!WriteSymbolTransfer(source, symbol, file))
            return nullptr;
        // Writing left the position at the end of the file; the reader starts from the beginning.
        file.SeekToBegin();
        CString targetPath;
        target->GetLibraryPath(targetPath);
        CLibraryController* sourceLibrary = source->GetLibraryController();
        const auto holdsNoTarget = [&](const CClipContext& context) {
            for (const CLibraryItemRef* ref : *context.GetSourceRefs()) {
                // The source symbol itself is passed over, since it is meant to land on the
                // target. Suppose the target is Ball and the source symbol uses another symbol
                // that would arrive as Ball: replacing the target with it would put Ball inside
                // its own update, so the transfer is refused.
                CLibraryItem* item = sourceLibrary ? sourceLibrary->FindByID(ref->m_id) : nullptr;
                if (!item || item == symbol || !item->IsLibraryDocumentPage())
                    continue;
                if (ref->m_id == ownID || TVectorOfLibraryItems::NamesMatch(ref->GetDestinationPath(), targetPath)) {
                    ShowCycleMessage();
                    return false;
                }
            }
            return true;
        };
        if (!ReadSymbolTransfer(file, doc, formerParent, holdsNoTarget)) {
            if (refused)
                *refused = true;
            return nullptr;
        }
    }

    SavedClipContext saved;
    const char* data = nullptr;
    uint64_t length = 0;
    {
        ContextUndoOff off(nullptr);
        TVectorOfLibraryItems items(symbol);
        if (!CopyLibraryItemsToClipboard(source, items, false, data, length))
            return nullptr;
    }
    // Takes over the block, so it is freed on every way out; data stays valid for the reads below.
    std::unique_ptr<const char[]> bytes(data);
    const CString formerName = target->GetName();
    // A copy, because info points into the target's own linkage, which the take-over may change.
    CLibraryItemSourceInfo link = *info;
    link.SetID(sourceID);
    // The target answers to the source identifier for the time of the
    // transfer, so that the source symbol replaces it, and its deletion is
    // recorded so: recorded before, its own identifier, folder and name are
    // the last that Undo restores.
    target->SaveUndo(CLibraryUndoItem::kChanged);
    target->SetID(sourceID);
    CDocumentPage* result = nullptr;
    TVectorOfPicObj objects;
    try {
        // The empty page stands for the symbol being brought up to date:
        // items are matched by identifier, and the existing ones replaced.
        CDocumentPage empty(doc);
        CClipContext context(doc, &empty);
        context.SaveAndDisableUndoState();
        context.SetAnswer(CClipContext::kReplaceExisting);
        context.m_destParentID = {formerParent.GetTimePart(), formerParent.GetCounterPart()};
        pageclipboard::ScratchDocument clipboard;
        // As in ReadObjectsFromClipboard, the packaged form is tried first and type 0 second.
        const bool read = clipboard.Get() &&
                          (doc->ReadXKSClipboardDocument(kClipboardInMemoryPackage, clipboard.App(), data, length) ||
                           doc->ReadXKSClipboardDocument(0, clipboard.App(), data, length));
        const bool accepted = read && context.PreFlightPaste(clipboard.Get());
        if (read && !accepted && refused)
            *refused = true;
        if (accepted) {
            context.ReadFolders(clipboard.Get());
            FindAndProcessClipboardObjects(clipboard.Get(), doc, objects);
            context.RestoreSavedUndoState();
            context.PostFlightPaste();
            // The target still answers to the source identifier at this point, so it has to be
            // ruled out by its pointer; otherwise the search could return the symbol being
            // replaced.
            for (CDocumentPage* page = doc->GetFirstSymbol(); page && !result; page = page->GetNextPage())
                if (page != target && page->GetParentID() != kTrashFolderID && page->GetID() == sourceID)
                    result = page;
        }
    } catch (...) {
        // The cycle refusal of the take-over among them.
        result = nullptr;
        if (refused)
            *refused = true;
    }
    // Stands after the handler, so the target gets its own identifier back after a success, a
    // refusal or a throw.
    target->SetID(ownID);
    // The instances only carried the symbol over. They never stood on a page
    // of the document, so their going is no part of an edit that is open:
    // a record of them would outlive them.
    {
        ContextUndoOff off(nullptr);
        for (CPicObj* object : objects) {
            if (CPicSymbol* instance = object->GetCPicSymbolPtr())
                instance->Detach();
            delete object;
        }
    }
    if (result) {
        // The updated symbol stands where the target stood, under its name,
        // linked to the same source.
        if (result->GetParentID() != formerParent)
            result->SetParentID(formerParent);
        // The name goes on after the move, so that it is set in the folder where the symbol will
        // stay.
        result->SetLibraryItemName(formerName);
        // The link is written just where the new symbol has source information to hold it. It
        // keeps the target's recorded path, with the identifier of the symbol actually found.
        if (CLinkageProps* taken = result->GetLinkageProps(); taken && taken->GetSourceInfo())
            *taken->GetSourceInfo() = link;
    }
    return result;
}

// Hands the routines above to the timeline, the library and the symbol duplicator. It has to run
// before those parts copy or paste through these services.
void InstallClipboardDocumentServices()
{
    InstallFolderBindingProcs();
    ClipboardDocumentServices services;
    services.writeLayersDocument = &WriteLayersDocument;
    services.writePageDocument = &WritePageDocument;
    services.readClipboardDocument = &ReadClipboardDocument;
    SetClipboardDocumentServices(services);
    LibraryClipboardServices library;
    library.writeClipboardDocument = [](CDocumentModel* doc, const TVectorOfLibraryItems& items,
                                        std::vector<uint8_t>& bytes) {
        const char* data = nullptr;
        uint64_t count = 0;
        // Marks the items the user's list names. The block is then copied into the caller's vector
        // and freed, so no raw memory leaves this function.
        if (!CopyLibraryItemsToClipboard(doc, items, true, data, count))
            return false;
        bytes.assign(data, data + count);
        delete[] data;
        return true;
    };
    library.send = [](const CString& format, const std::vector<uint8_t>& bytes) {
        nubraui::clipboard::PutData(format.ToUtf8(), bytes);
    };
    SetLibraryClipboardServices(library);
    SetSymbolDuplicator([](CLibraryItem* item, const CString& name) -> CLibraryItem* {
        // Items that are not symbols pages cannot be duplicated this way and give null; the check
        // also makes the cast below valid.
        if (!item || !item->IsLibraryDocumentPage())
            return nullptr;
        return DuplicateSymbol(static_cast<CDocumentPage*>(item), name);
    });
}

} // namespace XKSClipboardUtilities
