// Duplicating a scene through an in-memory copy of its timeline.
#include "ObjectStore/DocumentPage.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PageClipboard_p.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "ObjectStore/standin/ClipContext.h"

using pageclipboard::NoUndo;
using pageclipboard::ScratchDocument;

namespace {

constexpr EDIT_TYPE kDuplicateScene = 263;

CDocumentPage* LastScene(CSketchDoc* doc)
{
    CDocumentPage* last = doc->GetFirstPage();
    while (last && last->GetNextPage())
        last = last->GetNextPage();
    return last;
}

// Moves every layer of the scratch document's first scene into `content`,
// in order, each keyframe taken out and put back so that the insertion is
// recorded and its library references re-bound to the paste.
void MoveLayersInto(CSketchDoc* scratch, CPicPage* content)
{
    CDocumentPage* first = scratch->GetFirstPage();
    CPicPage* from = first ? first->GetContent() : nullptr;
    if (!from)
        return;
    std::vector<CPicLayer*> layers;
    for (CPicObj* row = from->GetLastChild(); row; row = row->GetPrev())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layers.push_back(layer);
    for (CPicLayer* layer : layers) {
        std::vector<CPicFrame*> frames;
        {
            NoUndo off;
            layer->Orphan();
            for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
                if (CPicFrame* frame = child->GetCPicFramePtr())
                    frames.push_back(frame);
            for (CPicFrame* frame : frames)
                frame->Orphan();
        }
        content->AddChild(layer, CPicObj::kFirst);
        for (CPicFrame* frame : frames) {
            {
                NoUndo off;
                frame->SwapMedia(scratch, false);
            }
            layer->AddChild(frame, CPicObj::kLast);
        }
    }
}

} // namespace

CDocumentPage* CDocumentPage::MakeDuplicate(CDocumentPage* source, const CString& name, CSketchDoc* target,
    int /*mode*/)
{
    if (!source || source->IsSymbol())
        return nullptr;
    CSketchDoc* sourceDoc = source->GetSketchDoc();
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
        target->AddPage(scene, target == sourceDoc ? source : LastScene(target));

        const char* data = nullptr;
        uint64_t length = 0;
        bool written = false;
        {
            picpageedit::ScopedSet<CPicPage*> collecting(CPicPage::s_currentlySerializingPicPage,
                source->GetContent());
            written = source->GetContent() && services.writePageDocument &&
                      services.writePageDocument(sourceDoc, source, data, length);
            if (CPicPage* content = source->GetContent())
                content->CleanupSerializeXnInfo();
        }
        if (written && data && length) {
            ScratchDocument scratch;
            bool read = false;
            {
                NoUndo off;
                read = services.readClipboardDocument &&
                       services.readClipboardDocument(kClipboardInMemoryPackage, scratch.Get(), data, length);
            }
            CClipContext context(target, nullptr);
            context.ShowConflictDialog(false, false);
            if (read && context.PreFlightPaste(scratch.Get())) {
                context.ReadFolders(scratch.Get());
                CPicPage* content = scene->GetContent();
                {
                    NoUndo off;
                    while (CPicObj* layer = content->GetFirstChild()) {
                        layer->Orphan();
                        delete layer;
                    }
                }
                {
                    picpageedit::ScopedSet<CPicPage*> collecting(CPicPage::s_currentlySerializingPicPage, content);
                    MoveLayersInto(scratch.Get(), content);
                    content->InvalNumFrames();
                    content->ResolvePicObjXns(true);
                }
                context.PostFlightPaste();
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
