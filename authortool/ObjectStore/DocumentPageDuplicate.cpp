// Duplicating a scene through an in-memory copy of its timeline, and a
// symbol through an in-memory clipboard document holding an instance of it.
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPageDuplicate.h"

#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PageClipboard_p.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ClipContext.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItemRef.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/FolderBindingProcs.h"
#include "Utility/PathUtilities.h"

using pageclipboard::NoUndo;
using pageclipboard::ScratchDocument;

namespace {

constexpr EDIT_TYPE kDuplicateScene = 263;
constexpr EDIT_TYPE kDuplicateLibraryItem = 204;

// Null when the document has no pages. MakeDuplicate calls this before the new scene is linked in,
// so the result is a scene that was already there.
CDocumentPage* LastScene(CDocumentModel* doc)
{
    CDocumentPage* last = doc->GetFirstPage();
    while (last && last->GetNextPage())
        last = last->GetNextPage();
    return last;
}

// Moves every layer of the scratch document's first scene into `content`,
// in order, each keyframe taken out and put back so that the insertion is
// recorded and its library references re-bound to the paste.
void MoveLayersInto(CDocumentModel* scratch, CPicPage* content)
{
    CDocumentPage* first = scratch->GetFirstPage();
    CPicPage* from = first ? first->GetContent() : nullptr;
    if (!from)
        return;
    std::vector<CPicLayer*> layers;
    // Collected back to front because each layer is later added at the front: rows A, B, C are
    // gathered as C, B, A and end up as A, B, C again. Gathering first also keeps the walk clear
    // of the links that Orphan changes.
    for (CPicObj* row = from->GetLastChild(); row; row = row->GetPrev())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layers.push_back(layer);
    for (CPicLayer* layer : layers) {
        std::vector<CPicFrame*> frames;
        {
            // Emptying the scratch side is not recorded. The scope closes before the layer is
            // added below, so that insertion does reach the undo record.
            NoUndo off;
            layer->Orphan();
            for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
                if (CPicFrame* frame = child->GetCPicFramePtr())
                    frames.push_back(frame);
            for (CPicFrame* frame : frames)
                frame->Orphan();
        }
        // The layer goes in without its keyframes, which then follow one at a time at the end, in
        // their old order.
        content->AddChild(layer, CPicObj::kFirst);
        for (CPicFrame* frame : frames) {
            {
                // SwapMedia runs while the frame has no parent and with recording off, so the step
                // holds the insertion of a frame already bound to its new document.
                NoUndo off;
                frame->SwapMedia(scratch, false);
            }
            layer->AddChild(frame, CPicObj::kLast);
        }
    }
}

// The symbol written as a clipboard document holding one instance of it,
// read back into a scratch document, renamed there and taken over into the
// symbol's own document.
CDocumentPage* DuplicateSymbolPage(CDocumentPage* source, const CString& name)
{
    CDocumentModel* doc = source->GetDocModel();
    if (!doc)
        return nullptr;
    // Sets aside whatever paste context is current while this function works with its own.
    picpageedit::ScopedSet<CClipContext*> noContext(theClipContext, nullptr);
    // Content that was not loaded is held by an extra reference for the length of the copy. Every
    // way out after this point must release it exactly when loaded is false.
    const bool loaded = source->GetContent() != nullptr;
    if (!loaded)
        source->AddRef();
    CDocumentPage* result = nullptr;
    TransactionBlock block(doc->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kDuplicateLibraryItem));
    try {
        const char* data = nullptr;
        uint64_t length = 0;
        bool written = false;
        {
            NoUndo off;
            // The source's first instance carries it, or a temporary one.
            CPicSymbol* instance = source->GetFirstInstance();
            // A symbol with no instance gets one made for the writing alone. MakeInstance returns
            // null for a page of type 3, and the throw below then ends in the catch block with a
            // null result.
            const bool temporary = instance == nullptr;
            if (temporary)
                instance = source->MakeInstance();
            if (!instance)
                AfxThrowNotSupportedException();
            std::vector<CLibraryItem*> folderItems;
            std::vector<CLibraryItem*> items;
            // Gathers the library items and folders the instance depends on, so that the clipboard
            // document carries them along with it.
            folderbinding::CollectLibraryContent(source->GetDocModel(), {instance}, folderItems, items);
            TVectorOfLibraryFolders folders;
            for (CLibraryItem* folder : folderItems)
                if (auto* f = dynamic_cast<CLibraryFolder*>(folder))
                    folders.push_back(f);
            TVectorOfLibraryItemRefs refs;
            // The references are allocated here and belong to this function. The writer only
            // borrows them, and they are deleted once it returns.
            for (CLibraryItem* item : items)
                refs.push_back(new CLibraryItemRef(*item));
            TVectorOfPicObj objects;
            objects.AddFast(instance);
            written = doc->WriteXKSClipboardDocument(kClipboardInMemoryPackage, objects, folders, refs, data, length,
                                                     false, -1);
            for (CLibraryItemRef* ref : refs)
                delete ref;
            if (temporary) {
                // MakeInstance attached the instance to the source page, so it has to be detached
                // before it is deleted, or the page would be left tied to a freed object.
                instance->Detach();
                delete instance;
            }
        }
        if (written && data && length) {
            ScratchDocument scratch;
            CClipContext context(doc, nullptr);
            context.ShowConflictDialog(false, false);
            // The take-over below works on a carrier instance that is thrown away, so recording
            // stays off until the saved state is restored just before PostFlightPaste.
            context.SaveAndDisableUndoState();
            const bool read =
                scratch.Get() && doc->ReadXKSClipboardDocument(kClipboardInMemoryPackage, scratch.App(), data, length);
            if (read && context.PreFlightPaste(scratch.Get())) {
                context.ReadFolders(scratch.Get());
                CDocumentPage* first = scratch.Get()->GetFirstPage();
                // A first page lying in the trash counts as having no content. From there each
                // lookup passes null on: no content gives no layer, no layer no frame, and no
                // frame no objects, leaving result null.
                CPicPage* content = first && first->GetParentID() != kTrashFolderID ? first->GetContent() : nullptr;
                CPicLayer* layer = nullptr;
                // Walks from the last row backwards and stops at the first layer found; the loop
                // after it takes that layer's first keyframe, where the written instance is
                // expected.
                for (CPicObj* row = content ? content->GetLastChild() : nullptr; row && !layer; row = row->GetPrev())
                    layer = row->GetCPicLayerPtr();
                CPicFrame* frame = nullptr;
                for (CPicObj* child = layer ? layer->GetFirstChild() : nullptr; child && !frame;
                     child = child->GetNext())
                    frame = child->GetCPicFramePtr();
                for (CPicObj* object = frame ? frame->GetFirstChild() : nullptr; object;) {
                    // The next sibling is read now because the object is orphaned and deleted
                    // before the loop moves on.
                    CPicObj* next = object->GetNext();
                    CLibraryItem* item = object->FindInLibrary();
                    // The rename must come before SwapMedia. While the item is still in the
                    // scratch document it can take the new name, and so be taken over as a
                    // separate symbol; under the old name it would match the source. The symbols
                    // nested inside keep their names and are shared.
                    if (item && item->IsLibraryDocumentPage() && item->IsDuplicatable())
                        item->SetLibraryItemName(name);
                    object->Orphan();
                    object->SwapMedia(scratch.Get(), object->IsComponent());
                    if (CPicSymbol* symbol = object->GetCPicSymbolPtr()) {
                        // Read after SwapMedia, when the instance refers to the page in the real
                        // document and no longer to the scratch one. The instance was just the
                        // carrier, so it is detached and deleted once the page is known.
                        result = symbol->GetLibraryPage();
                        symbol->Detach();
                    }
                    delete object;
                    object = next;
                }
                if (result && result->GetContent())
                    result->GetContent()->ResolvePicObjXns(true);
                context.RestoreSavedUndoState();
                context.PostFlightPaste();
            }
        }
        delete[] data;
        CPicObj::FreeLostList(false);
    } catch (...) {
        if (!loaded)
            source->Release();
        picpageedit::AbortWithCurrentException(block);
        return nullptr;
    }
    block.EndTransaction();
    if (!loaded)
        source->Release();
    return result;
}

// The text styles of the objects below `parent` name `doc`: the objects
// were read through a scratch document that is about to go.
void BindTextStyles(CPicObj* parent, CDocumentModel* doc)
{
    // Visits the whole tree depth first, so text nested inside groups or frames at any depth is
    // reached as well.
    for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicText())
            for (CTextStyle& style : static_cast<CPicText*>(child)->styles)
                style.document = doc;
        BindTextStyles(child, doc);
    }
}

} // namespace

CDocumentPage* DuplicateSymbol(CDocumentPage* source, const CString& name)
{
    if (!source || !source->IsSymbol())
        return nullptr;
    // The null target means the symbol's own document. The call closes its own transaction before
    // it returns.
    CDocumentPage* duplicate = CDocumentPage::MakeDuplicate(source, name, nullptr, -1);
    if (!duplicate)
        return nullptr;
    // The settings below are copied with recording off, since the step is already complete;
    // otherwise they would add further steps after it.
    NoUndo off;
    if (duplicate->GetSymbolType() != source->GetSymbolType())
        duplicate->SetSymbolType(source->GetSymbolType());
    *duplicate->GetLinkageProps() = *source->GetLinkageProps();
    // The assignment above copies the source identifier too, so it is cleared afterwards; clearing
    // it first would be undone by the copy.
    duplicate->GetLinkageProps()->GetSourceInfo()->SetID(kNullItemID);
    duplicate->SetIsPlyxComponent(source->IsPlyxComponent());
    duplicate->SetIsSpriteSubclass(source->IsSpriteSubclass());
    duplicate->SetScale9(source->GetScale9());
    if (duplicate->GetParentID() != source->GetParentID())
        duplicate->SetParentID(source->GetParentID());
    return duplicate;
}

// Symbols branch off to DuplicateSymbolPage, where target plays no part. A scene is added to the
// target first, then filled with layers written from the source and read back through a scratch
// document. Unlike the symbol path, this one leaves recording on while the layers are moved in.
CDocumentPage* CDocumentPage::MakeDuplicate(CDocumentPage* source, const CString& name, CDocumentModel* target,
    int /*mode*/)
{
    if (!source)
        return nullptr;
    if (source->IsSymbol())
        return DuplicateSymbolPage(source, name);
    CDocumentModel* sourceDoc = source->GetDocModel();
    if (!target)
        target = sourceDoc;
    if (!target || !sourceDoc)
        return nullptr;
    const ClipboardDocumentServices& services = GetClipboardDocumentServices();
    picpageedit::ScopedSet<CClipContext*> noContext(theClipContext, nullptr);

    const bool loaded = source->GetContent() != nullptr;
    if (!loaded)
        source->AddRef();
    CDocumentPage* result = nullptr;
    TransactionBlock block(target->GetUndoContext());
    block.BeginTransaction(kTransEdit, TransactionDescriptor(kDuplicateScene));
    try {
        auto* scene = new CDocumentPage(target);
        scene->Create(target, false);
        scene->SetLabel(name.Str().c_str());
        // Within one document the copy is placed relative to its source; in another document,
        // relative to that document's last scene, or to null if it has none.
        target->AddPage(scene, target == sourceDoc ? source : LastScene(target));
        // Undoing the step moves the copy to the trash.
        scene->SaveUndo(CLibraryUndoItem::kAdded);

        const char* data = nullptr;
        uint64_t length = 0;
        bool written = false;
        {
            // The source content is marked as the page being serialized for both the writing and
            // the cleanup after it, so the two stay inside one scope. A source without content
            // leaves written false.
            picpageedit::ScopedSet<CPicPage*> collecting(CPicPage::s_currentlySerializingPicPage,
                source->GetContent());
            written = source->GetContent() && services.writePageDocument &&
                      services.writePageDocument(source->GetDocModel(), source, data, length);
            if (CPicPage* content = source->GetContent())
                content->CleanupSerializeXnInfo();
        }
        if (written && data && length) {
            ScratchDocument scratch;
            bool read = false;
            {
                // Only the reading into the scratch document is unrecorded; the scope ends before
                // anything touches the target.
                NoUndo off;
                read = scratch.Get() && services.readClipboardDocument &&
                       services.readClipboardDocument(kClipboardInMemoryPackage, scratch.Get(), data, length);
            }
            CClipContext context(target, nullptr);
            context.ShowConflictDialog(false, false);
            if (read && context.PreFlightPaste(scratch.Get())) {
                context.ReadFolders(scratch.Get());
                CPicPage* content = scene->GetContent();
                {
                    NoUndo off;
                    // Whatever children the new scene was created with are dropped, so that it
                    // ends up with the source's layers alone. Taking the first child each time
                    // avoids following links of a deleted object.
                    while (CPicObj* layer = content->GetFirstChild()) {
                        layer->Orphan();
                        delete layer;
                    }
                }
                {
                    // The same marker now names the receiving content, and covers the move as well
                    // as the resolving, which needs every layer in place and so comes last.
                    picpageedit::ScopedSet<CPicPage*> collecting(CPicPage::s_currentlySerializingPicPage, content);
                    MoveLayersInto(scratch.Get(), content);
                    // Must run before this block ends and the scratch document goes, as the styles
                    // would otherwise keep pointing at it.
                    BindTextStyles(content, target);
                    content->InvalNumFrames();
                    content->ResolvePicObjXns(true);
                }
                context.PostFlightPaste();
                // Set only after the paste has finished, so a failed write, read or preflight
                // returns null.
                result = scene;
            }
        }
        delete[] data;
        scene->Release();
        CPicObj::FreeLostList(false);
    } catch (...) {
        if (!loaded)
            source->Release();
        picpageedit::AbortWithCurrentException(block);
        return nullptr;
    }
    block.EndTransaction();
    if (!loaded)
        source->Release();
    return result;
}

namespace pastelinks {

void MakeSourceFileRelative(CLibraryItem* item, const CString& documentPath)
{
    CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
    CLibraryItemSourceInfo* info = linkage ? linkage->GetSourceInfo() : nullptr;
    if (!info || info->GetFilePath().IsEmpty())
        return;
    // The result is built in a copy, so the stored path stays intact as input while the relative
    // one is worked out. Items without linkage, source information or a file path are left
    // untouched.
    CString relative = info->GetFilePath();
    CreateRelativePath(&relative, documentPath, info->GetFilePath());
    info->SetFilePath(relative);
}

// Returns 0 both for a stored 0 and for an item with no source information, so callers cannot tell
// the two apart.
signed char GetAutoUpdate(CLibraryItem* item)
{
    CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
    return linkage && linkage->GetSourceInfo() ? linkage->GetSourceInfo()->GetAutoUpdate() : 0;
}

// Does nothing when the item, its linkage or its source information is missing; no source
// information is created to hold the value.
void SetAutoUpdate(CLibraryItem* item, signed char autoUpdate)
{
    CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
    if (linkage && linkage->GetSourceInfo())
        linkage->GetSourceInfo()->SetAutoUpdate(autoUpdate);
}

}  // namespace pastelinks
