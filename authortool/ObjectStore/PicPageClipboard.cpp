// The frame and layer clipboards of a page: copying a rectangle of frames
// or whole layers into a clipboard document, pasting them back (into this
// or another page) and duplicating layers under unique names.
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PageClipboard_p.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Geometry/ShapeMerge.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/FolderBindingProcs.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"

using namespace picpageedit;
using pageclipboard::NoUndo;
using pageclipboard::ScratchDocument;

namespace {

constexpr EDIT_TYPE kCutFrames = 101;
constexpr EDIT_TYPE kPasteFrames = 103;

// A function-local static is built on first use, so callers need not care about the initialization
// order of other static objects. The three clipboard accessors below work the same way.
ClipboardDocumentServices& Services()
{
    static ClipboardDocumentServices services;
    return services;
}

// One record serves every page, which is what lets frames copied on one page be pasted into
// another.
XKSClipboardFrameData& FrameClipboard()
{
    static XKSClipboardFrameData data;
    return data;
}

// One record per copied layer, in the order the layers were written. DoPasteFrames pairs records
// and layers by position alone.
std::vector<XKSClipboardLayerData>& FrameClipboardLayers()
{
    static std::vector<XKSClipboardLayerData> layers;
    return layers;
}

// Kept apart from the frame clipboard, so copying frames leaves previously copied layers
// available, and the reverse.
XKSCopyPasteLayerData& LayerClipboard()
{
    static XKSCopyPasteLayerData data;
    return data;
}

// The visible stage rectangle of the last frame copy made in a scene;
// empty otherwise.
SRECT& FrameScrapRect()
{
    static SRECT rect{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    return rect;
}

// Testing one edge is enough because an empty rectangle is stored with all four edges set to
// rectEmptyValue together.
bool IsEmptyRect(const SRECT& r)
{
    return r.xmin == rectEmptyValue;
}

// The keyframes of the layer from the one holding `first` up to the last
// one starting at or before `last`.
template <class Visit>
void ForEachCopiedKeyframe(CPicLayer* layer, int first, int last, Visit visit)
{
    // With keyframes at 0, 5 and 10 and a range of 6 to 9, FindFrame(6) yields the one at 5, and
    // the walk stops at 10. The next frame is fetched before the visit, so the walk does not
    // depend on what the visitor does to the current one.
    for (CPicFrame* frame = layer->FindFrame(first); frame && frame->FrameNum() <= last;) {
        CPicObj* next = frame->GetNext();
        visit(frame);
        frame = next ? next->GetCPicFramePtr() : nullptr;
    }
}

// The objects of a keyframe that take part in connections.
void CollectConnected(CPicFrame* frame, TVectorOfPicObj& connected)
{
    for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
        if (ConnectionInitiator::HasConnections(object))
            connected.Add(object);
}

// A layer made up of blank keyframes only counts as empty. DoPasteFrames uses this to decide
// whether a destination row may take over the name, kind and grouping of the copied layer.
bool LayerHasContent(CPicLayer* layer)
{
    for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
        if (CPicFrame* frame = child->GetCPicFramePtr())
            if (frame->GetFirstChild() || frame->shape.nEdges != 0)
                return true;
    return false;
}

// Accepts null, so the result of GetNext() or GetFirstChild() can be passed without a check at the
// end of a list.
CPicFrame* FrameOf(CPicObj* object)
{
    return object ? object->GetCPicFramePtr() : nullptr;
}

// The whole number at the start of the text, as the C library reads one
// (blanks, a sign, digits); 0 without digits, clamped on overflow.
int LeadingNumber(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Capping after each digit keeps the product far inside the range of long long, however many
    // digits follow.
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), INT_MAX);
    return static_cast<int>(negative ? -value : value);
}

// Case is ignored, so for the numbering of copies "LAYER 1 COPY 2" counts as a copy of "Layer 1".
bool StartsWithNoCase(const CString& text, const CString& prefix)
{
    if (text.GetLength() < prefix.GetLength())
        return false;
    return text.Left(prefix.GetLength()).CompareNoCase(prefix.Str().c_str()) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The records

void XKSClipboardFrameData::Clear()
{
    // The record owns the bytes and releases them with delete[], so whatever is stored in m_data
    // must come from new[].
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_selection.Clear();
}

// Takes ownership of data and releases the array held before, unless it is the same one, which
// would otherwise be freed while being stored. A null document forces the length to 0, so pointer
// and length agree.
void XKSClipboardFrameData::SetDocument(const char* data, uint64_t length)
{
    if (data != m_data)
        delete[] m_data;
    m_data = data;
    m_length = data ? length : 0;
}

// The flags must go back to false here because CopyLayers only ever turns them on while it gathers
// layers.
void XKSCopyPasteLayerData::Clear()
{
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
    m_hasFolder = false;
    m_hasGuide = false;
    m_hasMask = false;
    m_parentIndexes.clear();
}

void SetClipboardDocumentServices(const ClipboardDocumentServices& services)
{
    Services() = services;
}

const ClipboardDocumentServices& GetClipboardDocumentServices()
{
    return Services();
}

namespace {

// Both stay null until SetScratchDocumentProcs is called. Without a maker there is no scratch
// document, and pasting frames or layers ends without touching the page.
MakeScratchDocumentProc gMakeScratchDocument = nullptr;
CloseScratchDocumentProc gCloseScratchDocument = nullptr;

} // namespace

void SetScratchDocumentProcs(MakeScratchDocumentProc make, CloseScratchDocumentProc close)
{
    gMakeScratchDocument = make;
    gCloseScratchDocument = close;
}

pageclipboard::ScratchDocument::ScratchDocument()
    : m_doc(gMakeScratchDocument ? gMakeScratchDocument() : nullptr)
{
    if (!m_doc)
        return;
    m_doc->SetInvisibleDoc();
    // Remembered so that the destructor can put the setting back before the document is handed to
    // the close procedure.
    m_savedImmediate = m_doc->WantsImmediateUpdates();
    m_doc->SetImmediateUpdates(false);
}

CSketchDoc* pageclipboard::ScratchDocument::App()
{
    return SketchDocOf(m_doc);
}

pageclipboard::ScratchDocument::~ScratchDocument()
{
    // Without a document the constructor returned early and saved no setting, so there is nothing
    // to restore.
    if (!m_doc)
        return;
    // Lives to the end of the destructor, so it also covers FreeTransactions and the close
    // procedure.
    NoUndo off;
    m_doc->SetImmediateUpdates(m_savedImmediate);
    m_doc->SetModifiedFlag(false, false);
    // Objects the read left for deletion go while the pages they refer to
    // are still there.
    m_doc->FreeTransactions(0);
    if (gCloseScratchDocument)
        gCloseScratchDocument(m_doc);
}

// ---------------------------------------------------------------------------
// The frame clipboard

XKSClipboardFrameData& CPicPage::FrameClipboardData()
{
    return FrameClipboard();
}

std::vector<XKSClipboardLayerData>& CPicPage::FrameClipboardLayerData()
{
    return FrameClipboardLayers();
}

bool CPicPage::CanPasteFrames()
{
    return FrameClipboard().m_data && FrameClipboard().m_length != 0;
}

void CPicPage::ClearClipboardData()
{
    FrameClipboard().Clear();
    FrameClipboardLayers().clear();
}

// Fills the frame clipboard from a selection that forms one rectangle. Any other selection returns
// before the clear, so the previous clipboard contents survive.
void CPicPage::CopyFrames(CFrameSelectionList* list, SRECT* viewRect)
{
    CFrameSelection rect;
    if (!list || !list->GetRectSelection(&rect))
        return;
    ClearClipboardData();
    // Must be set before DoCopyFrames, which takes the range to copy from the record itself.
    FrameClipboard().m_selection = rect;
    DoCopyFrames(FrameClipboard(), FrameClipboardLayers(), nullptr);
    // Reset first, so that a copy made inside a symbol leaves the rectangle empty. PasteFrames
    // relies on that to tell the two kinds of source apart.
    FrameScrapRect() = SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    if (m_owner && !m_owner->IsSymbol() && viewRect)
        FrameScrapRect() = *viewRect;
}

// Copies first and deletes second, because the deletion takes away the frames being copied. Only
// the deletion is part of the undoable edit. The result is the frame number given back by
// DeleteAllSelectedFrames, or the one passed in when there is no list.
int CPicPage::CutFrames(CFrameSelectionList* list, int frame, SRECT* viewRect)
{
    if (!list)
        return frame;
    CopyFrames(list, viewRect);
    int result = frame;
    RunEdit(m_owner, TransactionDescriptor(kCutFrames),
        [&] { result = DeleteAllSelectedFrames(list, frame, false); });
    return result;
}

// Pastes at the rectangle selected in list. When the source and the destination differ in being a
// scene or a symbol, the content is shifted by half the stage rectangle.
int CPicPage::PasteFrames(CFrameSelectionList* list, int frame, SRECT* viewRect)
{
    CFrameSelection target;
    if (!list || !list->GetRectSelection(&target))
        return frame;

    MATRIX offset;
    MatrixIdentity(&offset);
    SRECT& scrap = FrameScrapRect();
    if (m_owner && m_owner->IsSymbol() && !IsEmptyRect(scrap)) {
        // From a scene into a symbol: a rectangle of 0 to 400 by 0 to 300 gives an offset of -200,
        // -150, so what stood at the middle of the stage lands on the symbol's origin.
        offset.tx = (scrap.xmin - scrap.xmax) / 2;
        offset.ty = (scrap.ymin - scrap.ymax) / 2;
    } else if (m_owner && !m_owner->IsSymbol() && IsEmptyRect(scrap) && viewRect) {
        scrap = *viewRect;
        // From a symbol into a scene the shift is the opposite: the same 400 by 300 view gives
        // +200, +150, moving the origin to the middle of the view.
        offset.tx = (scrap.xmax - scrap.xmin) / 2;
        offset.ty = (scrap.ymax - scrap.ymin) / 2;
    }

    int result = frame;
    RunEdit(m_owner, TransactionDescriptor(kPasteFrames), [&] {
        // A single selected cell is pasted at directly. A larger target is emptied first, so its
        // old content does not remain among the pasted frames.
        if (target.frameCount > 1 || target.layerCount > 1 || list->GetCount() > 1) {
            result = DeleteAllSelectedFrames(list, frame, false);
            for (const CFrameSelection& item : list->GetItems()) {
                // The first frame after the selection: first frame 5 with a count of 3 gives 8. A
                // count below 1 is taken as 1.
                const int end = item.firstFrame + std::max(item.frameCount, 1);
                ForEachItemLayer(item, [&](CPicLayer* layer) {
                    CPicFrame* after = layer->FindFrame(end);
                    // If a blank span runs across the end of the selection, a keyframe is made
                    // there. Otherwise DoPasteFrames would hand the blank tail to the last pasted
                    // keyframe, and its content would show past the selected range.
                    if (after && after->IsFrameEmpty() && after->FrameNum() < end)
                        layer->SeparateFrame(end, true, true);
                });
            }
        }
        // An identity offset is passed as null, which spares DoPasteFrames from transforming every
        // shape and object for nothing.
        DoPasteFrames(FrameClipboard(), FrameClipboardLayers(), target,
            MatrixIsIdentity(&offset) ? nullptr : &offset);
    });
    // Sent after the edit has ended, whether or not DoPasteFrames placed anything.
    ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::ViewDraw3DBoundMessage{true});
    return result;
}

// Copies the range already stored in data.m_selection: the timing and grouping of each layer go to
// layerData, the content to a document owned by data. A given target tells the connection tracker
// where the frames are headed; CopyFrames passes none. Having no page owner or no layer counts as
// success with nothing copied.
bool CPicPage::DoCopyFrames(XKSClipboardFrameData& data, std::vector<XKSClipboardLayerData>& layerData,
    const CFrameSelection* target)
{
    CFrameSelection selection = data.m_selection;
    selection.frameCount = std::max(selection.frameCount, 1);
    // The corrected count is written back because DoPasteFrames reads it again to work out how
    // many frames to make room for.
    data.m_selection.frameCount = selection.frameCount;
    if (!m_owner || !selection.layer)
        return true;
    const int first = selection.firstFrame;
    // Inclusive: first frame 5 with a count of 3 ends at 7.
    const int last = first + selection.frameCount - 1;

    // Connected objects are gathered over all layers before any link is touched, so FixConnections
    // sees the whole copied set at once and can tell inner links from those leaving it.
    std::vector<CPicLayer*> layers;
    TVectorOfPicObj connected;
    ForEachItemLayer(selection, [&](CPicLayer* layer) {
        layers.push_back(layer);
        ForEachCopiedKeyframe(layer, first, last, [&](CPicFrame* frame) { CollectConnected(frame, connected); });
    });

    // Links leaving the copy are cut in what is written; the tracker puts
    // the live links back when it ends.
    ChangedConnectionTracker tracker;
    ChangedConnectionTracker::FrameRange range;
    if (target) {
        range.firstLayer = target->layer;
        range.startFrame = target->firstFrame;
        range.layerCount = target->layerCount;
        range.frameCount = target->frameCount;
        tracker.m_commit = true;
        tracker.m_keepExternalPage = true;
        tracker.m_keepExternalLayer = target->layer == selection.layer;
        tracker.m_frameRange = &range;
    }
    if (!connected.empty())
        ConnectionInitiator::FixConnections(&connected, &tracker);

    layerData.clear();
    for (CPicLayer* layer : layers) {
        XKSClipboardLayerData record;
        // The three offsets are read back as 1-based rows of the copied block. A value from 1 to
        // the number of layers names a copied row; anything else means the guide, mask or folder
        // was not copied along.
        record.m_guideOffset = static_cast<uint16_t>(selection.CalcLayerOffset(layer->GetGuide()));
        record.m_maskOffset = static_cast<uint16_t>(selection.CalcLayerOffset(layer->ClippedBy()));
        record.m_folderOffset = static_cast<int16_t>(selection.CalcLayerOffset(layer->GetParentFolder()));
        ForEachCopiedKeyframe(layer, first, last, [&](CPicFrame* frame) {
            const int s = frame->FrameNum();
            const int d = frame->GetDuration();
            // Only the part inside the range counts. For a range of 5 to 10, a keyframe at 3
            // lasting 4 frames gives 3 + 4 - 5 = 2, and one at 7 lasting 6 starts out as 6.
            int length = s > first ? d : s + d - first;
            // The last keyframe is fitted to the end of the range. The one at 7 lasting 6 gets 11
            // - 7 - 6 = -2 and becomes 4; if it lasted only 2 and had no successor, it would get
            // +2 and also become 4. The durations then add up to the 6 copied frames.
            if (s + d - 1 >= last || !frame->GetNext())
                length += last + 1 - s - d;
            record.m_durations.push_back(length);
            // For a motion span that began before the range, the number of its leading frames to
            // drop after pasting: start 3 and range start 5 give 2. Other keyframes need only
            // their new duration.
            record.m_motionOffsets.push_back(
                frame->IsMotionObject() && s < first ? static_cast<uint16_t>(first - s) : 0);
            record.m_reserved.push_back(0);
        });
        // A layer without keyframes in the range still gets one entry, as wide as the whole copy.
        if (record.m_durations.empty())
            record.m_durations.push_back(selection.frameCount);
        layerData.push_back(std::move(record));
    }

    const ClipboardDocumentServices& services = Services();
    if (!services.writeLayersDocument)
        return false;
    const char* bytes = nullptr;
    uint64_t length = 0;
    // Runs while the tracker is still alive, so the document is written with the outside links
    // cut.
    const bool written = services.writeLayersDocument(m_owner->GetDocModel(), layers, &selection, bytes, length);
    data.SetDocument(bytes, length);
    return written;
}

// Reads the clipboard into a scratch document, matches its layers with rows of this page, and
// replaces the target's frames row by row with the copied ones. Does nothing without clipboard
// bytes or a page owner. A clipboard that cannot be read or used is cleared on the way out.
void CPicPage::DoPasteFrames(XKSClipboardFrameData& data, std::vector<XKSClipboardLayerData>& layerData,
    CFrameSelection target, MATRIX* offset)
{
    if (!data.m_data || data.m_length == 0 || !m_owner)
        return;
    CDocumentModel* doc = m_owner->GetDocModel();
    const ClipboardDocumentServices& services = Services();

    ScopedSet<CClipContext*> noContext(theClipContext, nullptr);
    ScratchDocument scratch;
    ScopedSet<CPicPage*> collecting(s_currentlySerializingPicPage, this);

    bool read = false;
    std::vector<CPicLayer*> copied;
    {
        NoUndo off;
        read = scratch.Get() && services.readClipboardDocument &&
               services.readClipboardDocument(kClipboardInMemoryPackage, scratch.Get(), data.m_data, data.m_length);
        if (read)
            folderbinding::GetLayersFromClipboardDoc(scratch.Get(), nullptr, copied);
    }

    // The copied layers are asked in the scratch document: the layers the
    // frames were copied from may be gone by now.
    bool dropAllowed = true;
    // The stored layer pointer is only compared here, not followed. Pasting back into the layer
    // the copy came from skips the tween check.
    if (!copied.empty() && data.m_selection.layer != target.layer) {
        CFrameSelection copiedSpan(copied.front(), 0, std::max(data.m_selection.frameCount, 1));
        copiedSpan.layerCount = static_cast<int32_t>(copied.size());
        dropAllowed = copiedSpan.CanMotionObjectsSupportFrameDrop(target);
    }
    // Refused for this target only: the clipboard is kept, so the user can still paste somewhere
    // else.
    if (!dropAllowed) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_FRAME_DRAGDROP_TWEEN_LAYER_WARNING=Tween layers can only support "
                                           "motion object spans, blank keyframes and static frames.",
            0, false);
        return;
    }
    const int n = static_cast<int>(copied.size());
    // Drops the contents together with the per-layer records, so CanPasteFrames stops offering a
    // frame clipboard that cannot be used.
    auto clearData = [&] {
        data.Clear();
        for (XKSClipboardLayerData& record : layerData)
            record.Clear();
        layerData.clear();
    };
    // The records and their offsets are matched by row number, so a different number of layers
    // would pair them with the wrong rows.
    if (!read || n != data.m_selection.layerCount) {
        clearData();
        return;
    }
    if (!target.layer)
        return;
    // The paste context takes the clipboard document's library items over.
    CClipContext context(doc, m_owner->IsSymbol() ? m_owner : nullptr);
    if (!context.PreFlightPaste(scratch.Get())) {
        clearData();
        return;
    }
    context.ReadFolders(scratch.Get());

    // In each row, t target frames starting at first give way to c copied frames.
    const int first = target.firstFrame;
    const int t = std::max(target.frameCount, 1);
    const int c = std::max(data.m_selection.frameCount, 1);

    // The destination rows: the target's rows, then new layers.
    std::vector<CPicLayer*> dest(n + 1, nullptr);
    // Both vectors are 1-based, with slot 0 unused, so the recorded offsets index them directly.
    std::vector<bool> fresh(n + 1, false);
    CPicLayer* row = target.layer;
    // Rows 1 to n receive copied layers, reusing target rows while there are any and adding layers
    // after that. The target rows left over get no content, only the same change in length: with t
    // = 3 and c = 5, two frames are inserted at first + 3; with t = 5 and c = 3, two are deleted
    // from there.
    for (int i = 1;; ++i) {
        if (i > n) {
            if (i > target.layerCount || !row)
                break;
            if (c > t)
                row->InsertFrames(first + t, c - t);
            else if (c < t)
                row->DeleteFrames(first + t, t - c, false);
            row = LayerBelow(row);
            continue;
        }
        if (row && i <= target.layerCount) {
            dest[i] = row;
            row = LayerBelow(row);
            continue;
        }
        CPicLayer* added = AddLayer(false, true);
        // The new layer's first keyframe fills the frames before the paste position: with first =
        // 10 it covers 0 to 9. At position 0 it still needs one frame.
        if (CPicFrame* key = FrameOf(added->GetFirstChild()))
            key->SetDuration(first > 0 ? first : 1);
        // The row variable stays on the layer below the reused rows, so every added layer is put
        // right after that same sibling. If there is no such row, the layer stays where AddLayer
        // put it.
        if (row) {
            added->Orphan();
            AddChild(added, kAfterSibling, row);
        }
        dest[i] = added;
        fresh[i] = true;
    }

    CPicLayer* targetParent = target.layer->GetParentLayer();
    for (int i = 1; i <= n; ++i) {
        CPicLayer* d = dest[i];
        CPicLayer* s = copied[i - 1];
        if (!d)
            continue;
        const XKSClipboardLayerData* record =
            i - 1 < static_cast<int>(layerData.size()) ? &layerData[i - 1] : nullptr;
        // Turns a recorded offset into the destination row, or null when it points outside the
        // copied block or at a row given up below.
        auto destination = [&](int offset) -> CPicLayer* {
            return offset >= 1 && offset <= n ? dest[offset] : nullptr;
        };
        // An empty row becomes like the copied layer; a row with content keeps its own name, kind
        // and grouping and receives only frames.
        if (!LayerHasContent(d)) {
            // A name is carried over only if it was chosen for the copied layer and the
            // destination still has an automatic one.
            if (!s->IsAutoNamed() && d->IsAutoNamed())
                d->SetName(s->GetName(), false);
            d->SaveUndo();
            if (s->IsFolder() && !d->IsFolder()) {
                d->SetFolder();
                d->SetFolderOpen(s->IsFolderOpen());
            } else if (!s->IsFolder() && !d->IsFolder()) {
                const int guide = record ? record->m_guideOffset : 0;
                const int mask = record ? record->m_maskOffset : 0;
                // A row already tied to a guide or mask keeps that tie.
                const bool free = !d->GetGuide() && !d->ClippedBy();
                if (guide >= 1 && guide <= n) {
                    if (CPicLayer* g = destination(guide); g && free)
                        d->AttachGuide(g);
                } else if (s->IsGuide() && !d->IsGuide()) {
                    d->SetGuide(true);
                } else if (s->IsClipper() && !d->IsClipper()) {
                    d->SetClipLayer(true);
                } else if (mask >= 1 && mask <= n) {
                    if (CPicLayer* m = destination(mask); m && free)
                        d->AttachMask(m);
                }
            }
            d->SetLocked(s->IsLayerLocked(), true);
            // The copied folder comes first. Only a newly added row falls back to the target's
            // parent, and only if it may have that parent; reused rows stay where they are.
            if (!d->IsAttachedToMask()) {
                const int folder = record ? static_cast<int8_t>(record->m_folderOffset) : 0;
                if (folder >= 1 && folder <= n)
                    d->SetParentFolder(destination(folder));
                else if (fresh[i] && targetParent && d->CanHaveParent(targetParent))
                    d->SetParentFolder(targetParent);
            }
        } else {
            // Rows that follow and name this one as their guide, mask or folder now get null from
            // destination(), because it did not take on that role.
            dest[i] = nullptr;
        }

        // Folders carry no frames, so the frame work is skipped. Putting an ordinary layer's
        // frames on a folder row is not supported and ends the paste with an exception.
        if (d->IsFolder()) {
            if (!s->IsFolder())
                AfxThrowNotSupportedException();
            continue;
        }

        // Makes a keyframe start exactly at first. This keyframe, k, stands for the space still to
        // be filled while the copied frames are placed in front of it.
        d->SeparateFrame(first, true, false);
        CPicFrame* k = d->FindFrame(first);
        if (!k)
            continue;
        // Later keyframes inside the target are merged into k. The successor and the duration are
        // read before Clear, since neither can be relied on afterwards.
        for (CPicFrame* next = FrameOf(k->GetNext()); next && next->FrameNum() < first + t;) {
            CPicFrame* after = FrameOf(next->GetNext());
            const int duration = next->GetDuration();
            next->Clear();
            k->SetDuration(k->GetDuration() + duration);
            next = after;
        }
        // Resizes k to the copied length plus whatever ran past the target. With t = 3, c = 5 and
        // k at 7 frames, it becomes 5 + 4 = 9; with k at only 2, the sum would be 4, so the full 5
        // is used.
        k->SetDuration(std::max(c, c + (k->GetDuration() - t)));

        std::vector<CPicFrame*> frames;
        {
            NoUndo off;
            folderbinding::GetFramesFromLayer(scratch.Get(), &context, s, frames);
        }
        CPicFrame* placed = nullptr;
        for (size_t j = 0; j < frames.size(); ++j) {
            CPicFrame* frame = frames[j];
            const bool recorded = record && j < record->m_durations.size();
            const int w = recorded ? record->m_durations[j] : 1;
            const int skipped = recorded && j < record->m_motionOffsets.size() ? record->m_motionOffsets[j] : 0;
            // Every placed frame takes its width out of k, so the row's length stays the same.
            // Widths of 2 and 3 take a k of 9 down to 7 and then 4.
            k->SetDuration(k->GetDuration() - w);
            const bool motion = frame->IsMotionObject(true);
            {
                NoUndo off;
                // A motion span is adapted to this document's frame rate and keeps its full length
                // for now; it is trimmed once it is in the layer. Other keyframes simply get their
                // recorded width.
                if (motion && doc)
                    frame->UpdateMotionObjectForNewFrameRate(0x10000, doc->GetFrameRate(), true);
                else
                    frame->SetDuration(w);
                folderbinding::GetFrameItemReferences(scratch.Get(), &context, frame);
                if (offset) {
                    ShapeTransform(&frame->shape, offset, true);
                    for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                        object->Transform(offset, false, false, false);
                }
            }
            // Inserting before k lines the frames up in copied order from first on, while k moves
            // to the right.
            d->AddChild(frame, kBeforeSibling, k);
            if (motion) {
                // The copied motion keeps the frames that were copied: its
                // end is cut, then the frames before the copy.
                NoUndo off;
                const int whole = frame->GetDuration();
                // A span of 12 frames, of which 4 were copied after skipping 2, keeps 6: the last
                // 6 are removed, then the first 2, leaving 4. A span copied whole is not trimmed
                // at all.
                const int kept = w == whole ? w : w + skipped;
                if (kept < whole)
                    frame->RemoveFramesFromMotionObject(frame->FrameNum() + kept, whole - kept);
                if (w != whole && skipped > 0)
                    frame->RemoveFramesFromMotionObject(frame->FrameNum(), skipped);
                // Covers the case where the trimmed span still differs from the recorded width,
                // for example when that width reached past the span's end.
                if (frame->GetDuration() != w)
                    frame->SetDuration(w);
            }
            placed = frame;
            if (frame->GetSpanType() == CPicFrame::kClassicTween && doc)
                doc->GetStagePlayerManager().CacheChangedObjects(frame, true);
        }

        // Splitting a motion span at first can leave k as a motion span itself, so it is made
        // static before its remaining frames are handed on.
        if (k->IsMotionObject())
            k->SetToStatic();
        if (placed) {
            if (placed->IsMotionObject()) {
                placed->ClearMotionPathShape();
                if (d->GetGuide())
                    d->DetachGuide();
            }
            // What is left of k, the 4 frames in the example above, goes to the last placed frame,
            // so the row keeps its length. It must be read before k is cleared. If nothing was
            // placed, k stays and holds the space.
            const int rest = k->GetDuration();
            k->Clear();
            placed->SetDuration(placed->GetDuration() + rest);
        }
    }

    context.PostFlightPaste();
    ResolvePicObjXns(true);
    // The pasted frames stand where keyframes stood: whoever shows one of
    // those (the Actions panel's editor) looks at the rows again, and never
    // keeps the script of a keyframe the paste took away.
    ksadocmodel::messaging::GetLayerChangedMessageBroadcaster().BroadcastMessage({});
}

// ---------------------------------------------------------------------------
// The layer clipboard and duplication

XKSCopyPasteLayerData& CPicPage::LayerClipboardData()
{
    return LayerClipboard();
}

bool CPicPage::LayersExistOnLayerClipboard()
{
    return LayerClipboard().m_data && LayerClipboard().m_length != 0;
}

// Plain layers can be pasted anywhere. Folders, guides and masks are refused when the first
// selected layer lies under a guide or mask layer. Without a usable selection there is nothing to
// object to, so the answer is true.
bool CPicPage::CanPasteLayers(CFrameSelectionList* list)
{
    const XKSCopyPasteLayerData& clip = LayerClipboard();
    if (!LayersExistOnLayerClipboard())
        return false;
    if (!clip.m_hasFolder && !clip.m_hasGuide && !clip.m_hasMask)
        return true;
    CFrameSelection item;
    if (!list || !list->GetItem(0, &item) || !item.layer)
        return true;
    CPicLayer* parent = item.layer->GetParentLayer();
    return !(parent && (parent->IsGuide() || parent->IsClipper()));
}

// Looks at the parent of the first selected layer. Outside guides and masks everything may be
// duplicated; inside one, a single guide, mask or folder anywhere in the selection rules it out.
bool CPicPage::CanDuplicateLayers(CFrameSelectionList* list)
{
    CFrameSelection item;
    if (!list || !list->GetItem(0, &item) || !item.layer)
        return false;
    CPicLayer* parent = item.layer->GetParentLayer();
    if (!parent || (!parent->IsGuide() && !parent->IsClipper()))
        return true;
    bool result = true;
    for (const CFrameSelection& selected : list->GetItems())
        ForEachItemLayer(selected, [&](CPicLayer* layer) {
            if (layer->IsGuide() || layer->IsClipper() || layer->IsFolder())
                result = false;
        });
    return result;
}

// Builds the name for a copy. "Layer 1" gives "Layer 1 copy"; if that exists, "Layer 1 copy 2"; if
// "Layer 1 copy 4" exists, "Layer 1 copy 5". Copying "Layer 1 copy 2" continues the same series
// instead of adding a second "copy". A null name is treated as empty.
void CPicPage::GenerateUniqueLayerName(const char16_t* name, CString& out)
{
    const CString given(name ? name : u"");
    CString base = given;
    CString trimmed = given;
    // Drops a trailing number and then the blanks before it, so "Layer 1 copy 2" becomes "Layer 1
    // copy" and can be recognized as a copy.
    trimmed.TrimRight(u"01234567890");
    trimmed.TrimRight(u' ');

    CStringZ copyWord;
    copyWord.LoadString("$$$/IDS_COPY1= copy");
    CString prefix;
    const int wordLength = copyWord.GetLength();
    if (wordLength > 0 && trimmed.GetLength() >= wordLength && trimmed.Right(wordLength) == copyWord) {
        base = trimmed.Left(trimmed.GetLength() - wordLength);
        prefix = trimmed;
    } else {
        // Uses the full given name, not the trimmed one, so copies of "Layer 1" and "Layer 2" are
        // numbered separately.
        prefix = given + copyWord;
    }

    // Ends as 1 if no layer starts with the prefix, otherwise as one more than the highest number
    // found, but at least 2. Gaps in the numbering are not filled.
    int n = 1;
    for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || !StartsWithNoCase(layer->GetName(), prefix))
            continue;
        const int number = LeadingNumber(layer->GetName().Mid(prefix.GetLength()).Str());
        if (n == 1)
            n = 2;
        if (number >= n)
            n = number + 1;
    }

    CStringZ result;
    if (n == 1) {
        result.ReplaceInString("$$$/IDS_COPY2=@0 copy", base);
    } else {
        CString number;
        number.Format(u"%i", n);
        result.ReplaceInString("$$$/IDS_COPY3=@0 copy @1", base, number);
    }
    out = result;
}

// Writes the selected layers to a document, either into the layer clipboard or out through
// document, length and parentIndexes. In the second case the bytes are the caller's to release.
bool CPicPage::CopyLayers(CFrameSelectionList* list, bool toLayerClipboard, const char*& document,
    unsigned long& length, std::vector<int>& parentIndexes)
{
    if (!list)
        return false;
    XKSCopyPasteLayerData& clip = LayerClipboard();
    if (toLayerClipboard)
        clip.Clear();

    // Each selected layer once, a folder with the rows inside it.
    std::vector<CPicLayer*> layers;
    auto listed = [&](const CPicLayer* layer) {
        return std::find(layers.begin(), layers.end(), layer) != layers.end();
    };
    auto note = [&](CPicLayer* layer) {
        layers.push_back(layer);
        clip.m_hasFolder = clip.m_hasFolder || layer->IsFolder();
        clip.m_hasGuide = clip.m_hasGuide || layer->IsGuide();
        clip.m_hasMask = clip.m_hasMask || layer->IsClipper();
    };
    for (const CFrameSelection& item : list->GetItems())
        ForEachItemLayer(item, [&](CPicLayer* layer) {
            if (listed(layer))
                return;
            note(layer);
            if (!layer->IsFolder())
                return;
            // The rows inside a folder follow it without a gap, so the walk ends at the first row
            // that is not a descendant. A child that is also selected on its own is not listed
            // twice.
            for (CPicLayer* below = LayerBelow(layer); below && below->IsDescendent(layer);
                 below = LayerBelow(below))
                if (!listed(below))
                    note(below);
        });
    if (layers.empty())
        return false;

    TVectorOfPicObj connected;
    std::vector<int>& indexes = toLayerClipboard ? clip.m_parentIndexes : parentIndexes;
    for (CPicLayer* layer : layers) {
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
            if (CPicFrame* frame = child->GetCPicFramePtr())
                CollectConnected(frame, connected);
        const auto parent = std::find(layers.begin(), layers.end(), layer->GetParentLayer());
        // The position of the parent among the copied layers, or -1 if it was not copied. A folder
        // followed by its two layers gives -1, 0, 0.
        indexes.push_back(layer->GetParentLayer() && parent != layers.end()
                              ? static_cast<int>(parent - layers.begin())
                              : -1);
    }
    ChangedConnectionTracker tracker;
    if (!connected.empty())
        ConnectionInitiator::FixConnections(&connected, &tracker);

    const ClipboardDocumentServices& services = Services();
    if (!services.writeLayersDocument || !m_owner)
        return false;
    const char* bytes = nullptr;
    uint64_t size = 0;
    // A null selection asks for whole layers, where DoCopyFrames passes its frame range.
    const bool written = services.writeLayersDocument(m_owner->GetDocModel(), layers, nullptr, bytes, size);
    if (toLayerClipboard) {
        // The old bytes were already released by Clear() at the top, so the pointer can simply be
        // replaced.
        clip.m_data = bytes;
        clip.m_length = bytes ? size : 0;
    } else {
        document = bytes;
        length = static_cast<unsigned long>(bytes ? size : 0);
    }
    return written;
}

// Adds whole layers to this page near target, from the layer clipboard or from a document passed
// in, as when duplicating. Fills pasted with the new layers and returns false if none could be
// read. A failed read leaves the layer clipboard as it was.
bool CPicPage::PasteLayers(TVectorOfPicObj& pasted, CPicLayer* target, bool fromLayerClipboard, const char* document,
    unsigned long* length, std::vector<int>* parentIndexes)
{
    pasted.clear();
    if (!target || !m_owner || !m_owner->GetDocModel())
        return false;
    CDocumentModel* doc = m_owner->GetDocModel();
    const ClipboardDocumentServices& services = Services();
    const XKSCopyPasteLayerData& clip = LayerClipboard();
    const char* data = fromLayerClipboard ? clip.m_data : document;
    const uint64_t size = fromLayerClipboard ? clip.m_length : (length ? *length : 0);
    const std::vector<int>* indexes = fromLayerClipboard ? &clip.m_parentIndexes : parentIndexes;

    ScopedSet<CClipContext*> noContext(theClipContext, nullptr);
    ScratchDocument scratch;
    ScopedSet<CPicPage*> collecting(s_currentlySerializingPicPage, this);

    std::vector<CPicLayer*> layers;
    {
        NoUndo off;
        if (!scratch.Get() || !data || size == 0 || !services.readClipboardDocument ||
            !services.readClipboardDocument(kClipboardInMemoryPackage, scratch.Get(), data, size))
            return false;
    }
    CClipContext context(doc, m_owner->IsSymbol() ? m_owner : nullptr);
    if (!context.PreFlightPaste(scratch.Get()))
        return false;
    context.ReadFolders(scratch.Get());
    {
        NoUndo off;
        folderbinding::GetLayersFromClipboardDoc(scratch.Get(), &context, layers);
        // The layers leave the scratch document bare: their groups are made
        // again here from the recorded parents.
        for (CPicLayer* layer : layers)
            layer->Detach();
        // A second pass, so that every layer has given up its grouping before the first one leaves
        // the scratch document.
        for (CPicLayer* layer : layers)
            layer->Orphan();
    }
    if (layers.empty())
        return false;

    // Each layer is placed relative to the one before it, which keeps the copied order.
    CPicLayer* previous = nullptr;
    for (size_t i = 0; i < layers.size(); ++i) {
        CPicLayer* layer = layers[i];
        std::vector<CPicFrame*> frames;
        {
            NoUndo off;
            folderbinding::GetFramesFromLayer(scratch.Get(), &context, layer, frames);
            // Naming comes before AddChild: the new layer is not yet among the rows searched,
            // while copies added earlier in this loop are, so they are counted.
            if (!fromLayerClipboard) {
                CString unique;
                GenerateUniqueLayerName(layer->GetName().Str().c_str(), unique);
                if (!(unique == layer->GetName()))
                    layer->SetName(unique, false);
            }
        }
        AddChild(layer, kLast);
        pasted.AddFast(layer);

        const int parentIndex =
            indexes && i < indexes->size() ? (*indexes)[i] : -1;
        // A parent is accepted only if it comes earlier in the list, because only then is it
        // already on this page. Otherwise the layer is placed as if it had no copied parent.
        CPicLayer* parent = parentIndex >= 0 && static_cast<size_t>(parentIndex) < i ? layers[parentIndex] : nullptr;
        if (parent) {
            MoveLayer(layer, previous ? previous : parent, true, true, parent);
            if (layer->GetParentLayer() != parent)
                ApplyParent(layer, parent);
        } else if (target->IsFolder()) {
            // Pasting from the layer clipboard onto a folder puts the layers inside it;
            // duplicating passes no parent here, so the copies are not put into the folder they
            // were made from.
            MoveLayer(layer, previous ? previous : target, previous || fromLayerClipboard, fromLayerClipboard,
                fromLayerClipboard ? target : nullptr);
            if (fromLayerClipboard && layer->GetParentLayer() != target)
                ApplyParent(layer, target);
        } else {
            MoveLayer(layer, previous ? previous : target, previous != nullptr, false, nullptr);
        }

        // Frames are added once the layer has its place, each after its library references have
        // been resolved against the paste context.
        for (CPicFrame* frame : frames) {
            {
                NoUndo off;
                folderbinding::GetFrameItemReferences(scratch.Get(), &context, frame);
            }
            layer->AddChild(frame, kLast);
        }
        previous = layer;
    }

    context.PostFlightPaste();
    ResolvePicObjXns(true);
    return !pasted.empty();
}
