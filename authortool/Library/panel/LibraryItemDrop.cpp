/*
 * Decides where dragged library items, stage objects and files may land in a library tree, and
 * carries the drop out. Each drag event enters through OnDropSupport, which finds the target
 * folder, asks whether the drop is allowed, writes the effect into the drag data and, on a drop,
 * calls Drop with that same data. Drop relies on the effect written just before to tell a move
 * within the document from a copy between documents. Items are reached through one global
 * container pointer, which a scope object sets for the length of the drag.
 */
#include "Library/panel/LibraryItemDrop.h"

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocModel.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItemRef.h"
#include "Library/panel/LibraryItemTree.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObjVector.h"
#include "XKSBinding/XKSClipboardUtilities.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

const char* const kLibraryDropStageType = "Kesto11Picture";
const char* const kLibraryDropContainerType = "kClipboard_KestoDragContainer";
const char* const kLibraryDropFilesType = "NUBRAUI/FileDrop";

namespace {

// The edit type of a library item changed by a drop.
constexpr int kDropModifyLibraryItemEdit = 205;

} // namespace

CLibraryDragContainer* GetDragContainer()
{
    return CClipContext::s_LibraryDragContainer;
}

LibraryDragContainerScope::LibraryDragContainerScope(CLibraryDragContainer* container)
{
    // Scopes must not be nested: the destructor writes null and does not bring back an earlier
    // container.
    CClipContext::s_LibraryDragContainer = container;
}

LibraryDragContainerScope::~LibraryDragContainerScope()
{
    CClipContext::s_LibraryDragContainer = nullptr;
}

// The list is judged as a whole: a single item that may not go into the target refuses the entire
// drag.
bool AllowDropDomestic(const TVectorOfLibraryItems* items, CLibraryItem* target)
{
    // A null target is the top level and is accepted before the items are looked at, even when the
    // list is null.
    if (!target)
        return true;
    if (!items || items->Contains(target))
        return false;
    CSketchDoc* doc = target->GetDocument();
    if (!doc)
        return false;
    std::vector<CLibraryItem*> list;
    LibraryOf(*doc).BuildLibraryItemList(list, 15);
    // The parent test needs the whole library to follow the chain of folders, not just the dragged
    // items.
    TVectorOfLibraryItems all;
    all.assign(list.begin(), list.end());
    for (CLibraryItem* item : *items) {
        if (!item)
            continue;
        // With folder B inside folder A, dragging A onto B is refused here; the move would make A
        // its own ancestor.
        if (all.IsAParent(target, item) || item->GetID() == target->GetID())
            return false;
        // With a target folder of id 7, a dragged item whose parent id is 7 would not move at all,
        // so the drop is refused.
        if (target->CanBeParent() && item->GetParentID() == target->GetID())
            return false;
    }
    return true;
}

bool AllowDrop(CSketchDoc* targetDoc, CLibraryItem* target, CSketchDoc* source, const TVectorOfLibraryItems* items)
{
    // The test for a null targetDoc keeps two null documents from counting as the same one.
    if (targetDoc && source == targetDoc)
        return AllowDropDomestic(items, target);
    // Between documents the folder rules do not apply, since copies cannot land inside their own
    // originals; a source and at least one item are enough.
    return source && items && !items->empty();
}

// More than one flag can be set for the same drag. The callers test library first, then stage,
// then files, and use only the first that matches.
void LibraryTreeDropSupport::GetDragType(const LibraryDropData* data, bool& stage, bool& library, bool& files)
{
    stage = data && data->HasType(kLibraryDropStageType);
    library = data && data->HasType(kLibraryDropContainerType);
    files = data && data->HasType(kLibraryDropFilesType);
}

CLibraryItem* LibraryTreeDropSupport::GetDropTargetItem(const LibraryItemTree& tree, CLibraryItem* rowItem)
{
    if (!rowItem || rowItem->CanBeParent())
        return rowItem;
    // Another item's row stands for the folder row holding it; at the top
    // level (and among a filter's rows) there is none.
    const LibraryItemTree::Row* row = tree.GetTreeRow(rowItem);
    const LibraryItemTree::Row* parent = row ? row->GetParentRow() : nullptr;
    return parent ? tree.GetLibraryItem(parent) : nullptr;
}

bool LibraryTreeDropSupport::AllowDropReturnMovingRows(const LibraryDropData& data, CLibraryItem* target,
                                                       bool& moving)
{
    // Set before the early returns, so the caller can read it whatever the answer is.
    moving = false;
    LibraryItemTreeController* controller = m_tree.GetController();
    // While a filter is active the top level is no target; only a drop that resolves to a folder
    // is considered.
    if (!m_tree.IsEnabled() || !controller || (m_tree.FilterIsActive() && !target))
        return false;
    bool stage = false, library = false, files = false;
    GetDragType(&data, stage, library, files);
    CSketchDoc* source = nullptr;
    bool allowed = false;
    if (library) {
        // Only a drag of this process brings its items; bytes from
        // elsewhere come with none.
        static const TVectorOfLibraryItems kNoItems;
        CLibraryDragContainer* container = GetDragContainer();
        source = container ? container->GetDocument() : nullptr;
        allowed = controller->AllowDrop(m_tree.GetSketchDoc(), target, source,
                                        container ? container->GetItems() : kNoItems);
    } else if (stage) {
        allowed = controller->AllowDropStageItems();
    } else if (files) {
        std::vector<std::u16string> paths, folders;
        allowed = data.GetFiles(paths, folders) && controller->AllowDropFiles(paths, folders);
    }
    // Stage objects and files leave source null and so never count as moving. The flag can be true
    // for a refused drop, so it means something only together with the returned value.
    moving = source && source == m_tree.GetSketchDoc();
    return allowed;
}

// Every event runs the same steps: work out target and effect, act on the action, then report a
// change of feedback. The answer is true even for a refused drop; the refusal is told through the
// data's effect and valid.
bool LibraryTreeDropSupport::OnDropSupport(int action, LibraryDropData* data)
{
    if (!m_tree.GetController())
        return true;
    CLibraryItem* target = nullptr;
    bool allowed = false;
    if (data) {
        CLibraryItem* rowItem = m_host.DropRowItemAt(data->GetDragPoint());
        target = GetDropTargetItem(m_tree, rowItem);
        bool moving = false;
        allowed = AllowDropReturnMovingRows(*data, target, moving);
        // Drop reads this effect again to choose between moving and copying, so it must be written
        // before the switch.
        data->effect = !allowed ? LibraryDropData::kEffectNone
                                : (moving ? LibraryDropData::kEffectMove : LibraryDropData::kEffectCopy);
        data->valid = allowed;
        // A refused target must not be highlighted. From here a null target can mean refused or
        // top level, and only allowed tells the two apart.
        if (!allowed)
            target = nullptr;
    }
    const bool wholeTreeBefore = m_wholeTree;
    switch (action) {
    case kDrop:
        if (m_autoScroll) {
            m_host.SetAutoScrollTimer(false);
            m_autoScroll = false;
        }
        if (allowed && data) {
            // IsDropping is true only while Drop runs; the handler clears it as well before
            // passing the exception on.
            m_dropping = true;
            try {
                Drop(*data, target);
            } catch (...) {
                m_dropping = false;
                throw;
            }
            m_dropping = false;
        }
        m_wholeTree = false;
        target = nullptr;
        break;
    case kLeave:
        if (m_autoScroll) {
            m_host.SetAutoScrollTimer(false);
            m_autoScroll = false;
        }
        m_wholeTree = false;
        target = nullptr;
        break;
    default:
        // Entering and moving share this case. An allowed drop without a folder goes to the top
        // level, which is shown by marking the whole tree.
        m_wholeTree = allowed && !target;
        if (data) {
            // The timer brings no position, so the last point is kept for AutoScrollTimerFired
            // while the pointer rests.
            m_dragPoint = data->GetDragPoint();
            if (!m_autoScroll) {
                m_host.SetAutoScrollTimer(true);
                m_autoScroll = true;
            }
        }
        break;
    }
    // The host is told only when the highlighted row or the whole-tree mark changed, not on every
    // mouse move.
    if (target != m_target || wholeTreeBefore != m_wholeTree) {
        m_target = target;
        m_host.DropFeedbackChanged();
    }
    return true;
}

// Expects a drop already allowed by OnDropSupport and does not repeat the checks on where items
// may go.
void LibraryTreeDropSupport::Drop(LibraryDropData& data, CLibraryItem* target)
{
    LibraryItemTreeController* controller = m_tree.GetController();
    CSketchDoc* doc = m_tree.GetSketchDoc();
    if (!controller)
        return;
    const TLibraryItemID folder = target ? target->GetID() : kNoParentID;
    bool stage = false, library = false, files = false;
    GetDragType(&data, stage, library, files);
    if (library) {
        CLibraryDragContainer* container = GetDragContainer();
        // A move means the items already belong to this document, so the controller works on the
        // items themselves and the bytes are not decoded.
        if (data.effect == LibraryDropData::kEffectMove) {
            static const TVectorOfLibraryItems kNoItems;
            controller->DropItems(doc, target, container ? container->GetItems() : kNoItems);
            return;
        }
        // Items of another document of this process: copies go into the
        // folder, as one step.
        std::vector<unsigned char> bytes;
        // Everything the copy needs is checked before the transaction starts, so a failure here
        // leaves no step in the history.
        if (!doc || !container || !data.GetBytes(kLibraryDropContainerType, bytes) || !HistoryOf(*doc).GetUndoContext())
            return;
        TransactionBlock block(HistoryOf(*doc).GetUndoContext());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kDropModifyLibraryItemEdit));
        try {
            TVectorOfPicObj objects;
            // Passing the folder's id puts the items read into the target folder, or at the top
            // level for kNoParentID.
            XKSClipboardUtilities::ReadObjectsFromClipboard(ModelOf(doc), nullptr, folder, bytes, objects, false);
            // Only the library items are wanted.
            for (CPicObj* object : objects)
                object->Clear();
        } catch (...) {
            // A failed read is rolled back as a whole and goes no further, so the folder never
            // keeps half of the copies.
            block.AbortTransaction(nullptr);
            return;
        }
        block.EndTransaction();
        return;
    }
    if (stage) {
        controller->DropStageItems(folder);
        return;
    }
    if (files) {
        std::vector<std::u16string> paths, folders;
        if (data.GetFiles(paths, folders))
            controller->DropFiles(paths, folders, folder);
    }
}

// Gives a step only inside the band along the tree's edges; the middle and points outside the tree
// give zero. In a tree 200 wide at x = 0 the inner part runs from 20 to 180: x = 5 gives 15, x =
// 18 gives the minimum of 5 instead of 2, and x = 190 gives -10.
nubraui::ui::PointF LibraryTreeDropSupport::AutoScrollStep(nubraui::ui::RectF tree, nubraui::ui::PointF point)
{
    const nubraui::ui::RectF inner{tree.x + kAutoScrollBand, tree.y + kAutoScrollBand,
                                   tree.width - 2 * kAutoScrollBand, tree.height - 2 * kAutoScrollBand};
    // A tree no more than 40 wide or high has no inner part, so any point in it scrolls.
    const bool innerEmpty = inner.width <= 0 || inner.height <= 0;
    const bool inInner = !innerEmpty && point.x >= inner.x && point.x < inner.x + inner.width && point.y >= inner.y &&
                         point.y < inner.y + inner.height;
    const bool inTree = point.x >= tree.x && point.x < tree.x + tree.width && point.y >= tree.y &&
                        point.y < tree.y + tree.height;
    if (inInner || tree.width <= 0 || tree.height <= 0 || !inTree)
        return {0, 0};
    const auto step = [](float near, float lowEdge, float highEdge) {
        // The low edge is tested first and wins where the bands overlap in a small tree.
        if (near <= lowEdge)
            return std::max(kAutoScrollMinStep, (lowEdge - near) * kAutoScrollBand / kAutoScrollBand);
        if (near >= highEdge)
            return -std::max(kAutoScrollMinStep, (near - highEdge) * kAutoScrollBand / kAutoScrollBand);
        return 0.0f;
    };
    // The axes are independent, so a point in a corner scrolls both ways at once.
    return {step(point.x, inner.x, inner.x + inner.width), step(point.y, inner.y, inner.y + inner.height)};
}

nubraui::ui::PointF LibraryTreeDropSupport::HandleAutoScrollDrag(nubraui::ui::PointF point)
{
    // The rectangle is asked for on each call, so a tree resized during the drag is measured anew.
    const nubraui::ui::PointF step = AutoScrollStep(m_host.DropTreeRect(), point);
    if (step.x != 0 || step.y != 0)
        m_host.OffsetDropScroll(step.x, step.y);
    return step;
}

} // namespace tarvel
