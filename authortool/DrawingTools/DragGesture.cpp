/*
 * Gives tool drags their common plumbing: taking back a trial edit, discarding redo steps,
 * repainting what moved, and splitting a tweened span so that its object can be edited. Repainting
 * maps document coordinates through the view's DocToDevice matrix and hands the view a device
 * rectangle. Undo and redo go through the document's history, while the keyframe split is one
 * transaction on the view's page. DragUpdateUndoPrev does not clear the redo list itself;
 * DropRedoSteps is a separate call.
 */
#include "DrawingTools/DragGesture.h"

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "AppFramework/SketchDocModel.h"

void DragGesture::DragUpdateUndoPrev()
{
    if (!m_view)
        return;
    // The document keeps one history: a step is undone through the page
    // that receives its undo items.
    m_view->ClearSelProxy();
    CSketchDoc* doc = m_view->GetDocument();
    const CSketchDocHistory* history = doc ? &HistoryOf(*doc) : nullptr;
    // Document-level undo uses the history's own context page, which need not be the page in view.
    // Without a document or in the other mode, the view's page is used.
    CDocumentPage* page = history && history->UndoModeIsDocLevel() ? history->GetUndoContext() : m_view->GetPage();
    if (page)
        page->Undo();
}

void DropRedoSteps(CSketchView* view)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !HistoryOf(*doc).GetCurrentRedo())
        return;
    // The delete context is static, so the previous value is kept and put back once the steps are
    // deleted.
    CDocumentModel* previous = CPicObj::sDeleteContext;
    CPicObj::sDeleteContext = ModelOf(doc);
    CUndoTransaction* redo = HistoryOf(*doc).GetCurrentRedo();
    DeleteTransactions(redo, 0);
    HistoryOf(*doc).SetCurrentRedo(redo);
    CPicObj::sDeleteContext = previous;
}

// The leading :: is needed: the plain name would find this one-argument member and the call would
// not compile.
void DragGesture::TransformPointSymbolToRoot(SPOINT* point) { ::TransformPointSymbolToRoot(m_view, point); }

void DragGesture::InvalidateDragRect(const SRECT& rect, int margin)
{
    if (!m_view || RectIsEmpty(&rect))
        return;
    MATRIX m;
    m_view->DocToDevice(&m, false, false);
    SRECT device;
    MatrixTransformRect(&m, &rect, &device);
    // Grown after the mapping, so the margin stays the same on screen at any zoom: with margin 5,
    // device 100 to 200 becomes 95 to 205.
    RectInset(-margin, &device);
    m_view->InvalidateBufferRect(&device);
}

void DragGesture::InvalidateDragArea(SPOINT& a, SPOINT& b, int margin)
{
    SRECT r;
    RectSetPoint2(&a, &b, &r);
    InvalidateDragRect(r, margin);
}

void DragGesture::InvalidateDragHandle(SPOINT point)
{
    if (!m_view)
        return;
    MATRIX m;
    m_view->DocToDevice(&m, false, false);
    SPOINT device;
    MatrixTransformPoint(&m, &point, &device);
    SRECT r;
    RectSetPoint(&device, &r);
    RectInset(-5, &r);
    m_view->InvalidateBufferRect(&r);
}

bool CreateNewKeyFrameForTweenedObjectDrag(CSketchView* view, CSketchViewTarget& target, signed char shift,
                                           const TransactionDescriptor* named)
{
    if (!view || !target.obj)
        return false;
    auto* frame = dynamic_cast<CPicFrame*>(target.obj->GetParent());
    CPicLayer* layer = frame ? frame->Layer() : nullptr;
    CDocumentPage* page = view->GetPage();
    if (!frame || !layer || !page)
        return false;
    const int at = target.frameNum;
    // Read before the split, as the timeline refresh at the end starts from the old span's first
    // frame.
    const int oldFirst = frame->FrameNum();
    int spanEnd = at;
    bool found = false;
    TransactionBlock block(page);
    try {
        TransactionDescriptor descriptor(161);
        const bool replace = CKestoToolManager::GetInstance()->replaceSelectionOnTap;
        descriptor.SetArguments(3, target.point, shift != 0, replace);
        block.BeginTransaction(262, named ? *named : descriptor);
        view->DeselectAll();
        // Connected objects keep their connections across the split.
        TVectorOfPicObj connected;
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (ConnectionInitiator::HasConnections(o))
                connected.push_back(o);
        ChangedConnectionTracker tracker;
        if (!connected.empty())
            ConnectionInitiator::FixConnections(&connected, &tracker);

        // The content is extracted while the span is still whole. It is owned here until the new
        // key frame adopts it, and is deleted if there is none.
        auto* content = new CPicShape;
        frame->ExtractFrame(at, content, nullptr);
        layer->SeparateFrame(at, true, true);
        CPicFrame* key = layer->FindFrame(at);
        if (key) {
            key->AddChild(content);
            content->BreakApart(0, nullptr);
            key->MergeChildren(true);
        } else {
            content->Clear();
            delete content;
        }
        // The caller's old object pointer is replaced, with null if no key object results; the
        // split is still committed then, though the answer is false.
        target.obj = key ? key->GetKeyObject() : nullptr;
        if (target.obj) {
            target.obj->Select(true, false);
            found = true;
        }
        // A key starting at 10 with duration 5 gives 15; without a key the end stays at the split
        // frame.
        if (key)
            spanEnd = key->FrameNum() + key->GetDuration();
        block.EndTransaction();
    } catch (...) {
        // Reset because it may already be true when a later call, such as EndTransaction, throws.
        block.AbortTransaction(nullptr);
        found = false;
    }
    // The timeline shows the split: the old span and the new keyframe's.
    view->UpdateTracks(oldFirst, spanEnd);
    return found;
}
