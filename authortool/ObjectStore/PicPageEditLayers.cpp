// Layer editing on a page: adding, naming, moving, regrouping, opening,
// deleting and locking layers, and motion guides.
#include "ObjectStore/PicPage.h"

#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"

using namespace picpageedit;

// Edits the stack of layer rows on a page, where LayerBelow follows GetPrev and RowAbove follows
// GetNext, so the last child is the top row. A row's place in that list and its parent (folder,
// guide or mask) are separate, and the edits must keep the two in step: a group's rows sit
// directly below the row that holds them. New rows start at the bottom, and MoveLayer then places
// them and settles their parent. The user-level commands run their changes through RunEdit, so an
// exception rolls them back as one step. AddLayer, AddFolder, MoveLayer and RemoveLayerFromGroup
// open no transaction themselves.
const uint32_t CPicPage::gLayerColor[8] = {
    0xFF669900, 0xFFFF4F4F, 0xFF4F80FF, 0xFF9933CC, 0xFFFF800A, 0xFFFF4FFF, 0xFF009999, 0xFF808080,
};

namespace {

CPicLayer* RowAbove(CPicObj* row)
{
    CPicObj* above = row ? row->GetNext() : nullptr;
    return above ? above->GetCPicLayerPtr() : nullptr;
}

bool IsGroupContainer(const CPicLayer* layer)
{
    return layer->IsFolder() || layer->IsClipper() || layer->IsGuide();
}

// Whether the row lies inside the container (the container itself is not).
bool Inside(const CPicLayer* row, const CPicLayer* container)
{
    return row && row != container && row->IsDescendent(container);
}

// Climbs the parent chain past guides and masks and returns the first folder, or null at the top
// level; the layer itself is not considered.
CPicLayer* NearestFolder(CPicLayer* layer)
{
    for (CPicLayer* a = layer ? layer->GetParentLayer() : nullptr; a; a = a->GetParentLayer())
        if (a->IsFolder())
            return a;
    return nullptr;
}

} // namespace

uint32_t CPicPage::NextLayerColor() const
{
    // The second modulo keeps the index in 0 to 7 even when the sum is negative: a sum of -1 gives
    // -1 + 8 = 7. AddLayer and AddFolder raise their counter before asking, so with both counters
    // at 1 a new layer sees 2 + 1 - 1 and takes index 2.
    const int index = ((m_nextLayerID + m_nextFolderID - 1) % 8 + 8) % 8;
    return gLayerColor[index];
}

CPicLayer* CPicPage::AddLayer(bool isSymbol, bool makeCurrent)
{
    // Has to run before the number is taken, because that number goes into the name and decides
    // the bookmark case below.
    FixNextLayerID();
    const int number = m_nextLayerID++;
    auto* layer = new CPicLayer;
    AddChild(layer, kFirst);
    CStringZ name;
    name.ReplaceInString("$$$/IDS_LAYER_LABEL_S55=Layer @0", number);
    layer->SetName(name, true);
    CPicFrame* first = layer->Create();
    // Comes before GetNumFrames so that the count is worked out with the new row present; the
    // first keyframe then spans that whole count.
    InvalNumFrames();
    first->SetDuration(GetNumFrames(true));
    if (makeCurrent)
        layer->SetCurrent();
    CDocumentModel* doc = m_owner ? m_owner->GetDocModel() : nullptr;
    // Only layer number 1 of a non-symbol page gets the scene bookmark, and only with the
    // preference on. The page name becomes the label with spaces replaced, so "Scene 1" gives
    // "Scene_1".
    if (doc && doc->GetType() != 1 && doc->GetType() != 2 && !isSymbol && number == 1 &&
        kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"BookmarkScenes", 0) != 0) {
        first->SetBookmark(true);
        std::u16string label = m_owner->GetName().Str();
        for (char16_t& c : label)
            if (c == u' ')
                c = u'_';
        first->SetLabel(CString(label.c_str()), CPicFrame::kLabelName);
    }
    layer->SetLayerColor(NextLayerColor());
    return layer;
}

CPicLayer* CPicPage::AddFolder()
{
    const int number = m_nextFolderID++;
    auto* layer = new CPicLayer;
    AddChild(layer, kFirst);
    CStringZ name;
    name.ReplaceInString("$$$/IDS_LAYERFOLDER_LABEL_S55=Folder @0", number);
    layer->SetName(name, true);
    CPicFrame* first = layer->Create();
    InvalNumFrames();
    first->SetDuration(GetNumFrames(true));
    layer->SetCurrent();
    layer->SetFolder();
    layer->SetLayerColor(NextLayerColor());
    return layer;
}

// Builds the row at the bottom, then lets MoveLayer put it next to ref and choose its parent. A
// null ref leaves it at the bottom.
CPicLayer* CPicPage::AddNewLayer(CPicLayer* ref, bool above, bool folder, const CString& name)
{
    CPicLayer* made = nullptr;
    TransactionDescriptor descriptor;
    descriptor.SetType(kNewLayer);
    RunEdit(m_owner, descriptor, [&] {
        CPicLayer* layer = folder ? AddFolder() : AddLayer(false, true);
        if (ref)
            MoveLayer(layer, ref, !above, false, ref->GetParentLayer());
        // A folder never belongs to a guide or a mask group.
        if (folder && layer->GetParentLayer() && !layer->GetParentLayer()->IsFolder())
            layer->SetParentFolder(NearestFolder(layer->GetParentLayer()));
        if (!name.IsEmpty())
            layer->SetName(name, false);
        layer->SetCurrent();
        // Assigned as the last step, so an edit that throws earlier returns null and not a row
        // that was rolled back.
        made = layer;
    });
    return made;
}

CPicLayer* CPicPage::AddMotionGuide(CPicLayer* layer)
{
    // The layer must be a plain one on this page: a row that already holds or belongs to a guide
    // or mask group is refused, as are folders and tween layers.
    if (!layer || layer->GetParent() != this || layer->IsTweenLayer() || layer->IsGuide() || layer->IsFolder() ||
        layer->IsClipper() || layer->IsAttachedToGuide() || layer->IsAttachedToMask())
        return nullptr;
    CPicLayer* guide = nullptr;
    RunEdit(m_owner, TransactionDescriptor(kAddMotionGuide), [&] {
        CPicLayer* made = AddLayer(false, true);
        // AddLayer put the row at the bottom, so it is unlinked and added again directly above the
        // layer it will guide.
        made->Orphan();
        AddChild(made, kAfterSibling, layer);
        CStringZ prefix;
        prefix.LoadString("$$$/IDS_GUIDE=Guide: ");
        made->SetName(prefix + layer->GetName(), false);
        // The guide takes over the layer's folder before the layer is attached to it, so the new
        // pair stays inside that folder.
        made->SetParentFolder(layer->GetParentFolder());
        layer->AttachGuide(made);
        guide = made;
    });
    return guide;
}

// Works in three stages: turn ref into the row to land below, choose the new parent from the rows
// around the landing place, then relink the layer and the rows it contains. Returns the lowest row
// moved, or the layer itself when the move is refused or nothing follows it.
CPicLayer* CPicPage::MoveLayer(CPicLayer* layer, CPicLayer* ref, bool below, bool keepParent, CPicLayer* parent)
{
    if (!layer || layer->GetParent() != this || (ref && ref->GetParent() != this))
        return layer;
    // The row the layer goes directly below.
    if (!below) {
        // Above ref means below the row over it; null then stands for the top of the page.
        ref = ref ? RowAbove(ref) : nullptr;
    } else if (!keepParent && ref && ref->IsFolder() && !ref->IsFolderOpen()) {
        // A closed folder's rows are hidden, so the landing place slides past them. With closed
        // folder F holding A and B, ref goes from F to B, and the layer lands under the whole
        // folder.
        while (CPicLayer* next = LayerBelow(ref)) {
            if (next->InOpenFolder())
                break;
            ref = next;
        }
    }
    // A folder is never moved into itself.
    if (ref && IsGroupContainer(layer) && (ref == layer || Inside(ref, layer)) && layer->IsFolder())
        return layer;
    if (ref && ref != layer && Inside(ref, layer))
        return layer;

    // The row that will lie beneath the layer after the move. The layer and its own rows are
    // skipped because they travel along.
    CPicLayer* next = ref ? LayerBelow(ref) : nullptr;
    while (next && (next == layer || Inside(next, layer)))
        next = LayerBelow(next);

    if (ref) {
        const bool layerHoldsGroup = layer->IsFolder() || layer->IsClipper() || layer->IsGuide();
        const bool refInGroup =
            ref->IsGuide() || ref->IsAttachedToGuide() || ref->IsClipper() || ref->IsAttachedToMask();
        // A row that holds a group may not land between the members of a guide or mask group,
        // which would split it.
        if (layerHoldsGroup && refInGroup && next && (next->IsAttachedToGuide() || next->IsAttachedToMask()))
            return layer;
        if (parent && ((layer->IsTweenLayer() &&
                           (parent->IsGuide() || parent->IsMotionGuide() || parent->IsAttachedToGuide())) ||
                          (parent->IsTweenLayer() && parent->IsGuide())))
            return layer;
    }

    // With keepParent set this stays the answer, and only the position changes.
    CPicLayer* newParent = layer->GetParentLayer();
    if (!keepParent) {
        CPicLayer* nextParent = next ? next->GetParentLayer() : nullptr;
        bool settled = false;
        // True at the edge of a group, where the position alone leaves the parent open and the
        // caller's choice counts. Otherwise the row below belongs to some other group, and the
        // parent is taken from ref.
        if (!next || !nextParent || nextParent == parent || (parent && nextParent->IsAncestor(parent))) {
            if (!parent) {
                newParent = nullptr;
                // Marks the top level as a deliberate choice.
                settled = true;
            } else if (ref && parent->IsAncestor(ref)) {
                newParent = parent;
            } else {
                newParent = ref ? ref->FindOpenAncestor() : nullptr;
            }
        } else {
            // The candidate equal to the layer's own parent keeps it there.
            newParent = ref ? ref->FindOpenAncestor() : nullptr;
        }
        // Folders, masks and guides do not nest in a guide or mask group; they fall back to the
        // folder of the row below, or to none.
        if (!settled && newParent && IsGroupContainer(layer) && (newParent->IsGuide() || newParent->IsClipper()))
            newParent = next ? next->GetParentFolder() : nullptr;
        // Prevents a cycle in the parent chain, which the upward walks here would never leave.
        if (newParent == layer || (newParent && Inside(newParent, layer)))
            newParent = nullptr;
    }

    // The row already stands in place, as when the upper of two neighbours is moved above the
    // lower one. Only its parent may change.
    if (layer == ref) {
        if (newParent != layer->GetParentLayer())
            ApplyParent(layer, newParent);
        return layer;
    }
    // Read before Orphan, which takes the layer out of the sibling list and with it the way to its
    // contents.
    CPicLayer* follower = IsGroupContainer(layer) ? LayerBelow(layer) : nullptr;
    layer->Orphan();
    if (ref)
        AddChild(layer, kBeforeSibling, ref);
    else
        AddChild(layer, kLast);
    if (newParent != layer->GetParentLayer())
        ApplyParent(layer, newParent);
    CPicLayer* last = layer;
    // Each contained row is put directly below the one moved before it, which keeps their order.
    // For folder F with A and B, A goes under F, B under A, and B is returned.
    while (follower && Inside(follower, layer)) {
        CPicLayer* after = LayerBelow(follower);
        follower->Orphan();
        AddChild(follower, kBeforeSibling, last);
        last = follower;
        follower = after;
    }
    return last;
}

// Works as a toggle: a row in a guide or mask group leaves it, and a row in none joins the nearest
// group above.
void CPicPage::RemoveLayerFromGroup(CPicLayer* layer)
{
    if (!layer || layer->GetParent() != this)
        return;
    if (CPicLayer* guide = layer->GetGuide()) {
        // The rows below with the same guide leave too, since members must follow each other
        // without a gap. With A, B and C under one guide, a call on B detaches B and C and keeps
        // A.
        for (CPicLayer* row = layer; row && row->GetGuide() == guide;) {
            CPicLayer* next = LayerBelow(row);
            row->DetachGuide();
            row = next;
        }
        return;
    }
    if (CPicLayer* mask = layer->ClippedBy()) {
        for (CPicLayer* row = layer; row && row->ClippedBy() == mask;) {
            CPicLayer* next = LayerBelow(row);
            row->DetachMask();
            row = next;
        }
        return;
    }
    CPicLayer* member = nullptr;
    CPicLayer* group = nullptr;
    // Looks upward for the nearest guide, mask or member of such a group; member is where the
    // search stopped and group is the row that holds it.
    for (CPicLayer* row = RowAbove(layer); row; row = RowAbove(row)) {
        if (row->IsGuide() || row->IsClipper()) {
            member = group = row;
            break;
        }
        if (CPicLayer* g = row->GetGuide()) {
            member = row;
            group = g;
            break;
        }
        if (CPicLayer* m = row->ClippedBy()) {
            member = row;
            group = m;
            break;
        }
    }
    if (!group)
        return;
    // A mask about to join a guide group first lets go of the layers it masks, and the next test
    // does the same for a guide joining a mask group.
    if (layer->IsClipper() && group->IsGuide())
        layer->ClearAttachedMasks();
    if (layer->IsGuide() && group->IsClipper())
        layer->ClearAttachedGuides();
    // Attaches the rows in between as well, so the group stays unbroken. With guide G, its member
    // A, then plain B and C, a call on C attaches B and then C.
    for (CPicLayer* row = LayerBelow(member); row;) {
        CPicLayer* next = LayerBelow(row);
        if (group->IsGuide())
            row->AttachGuide(group);
        else
            row->AttachMask(group);
        if (row == layer)
            break;
        row = next;
    }
}

// A null layer means every folder on the page.
void CPicPage::ExpandLayer(CPicLayer* layer, bool open, bool all)
{
    TransactionDescriptor descriptor;
    if (layer) {
        descriptor.SetType(kExpandLayer);
        if (all)
            descriptor.SetArguments(2, open, all);
        else
            descriptor.SetArguments(1, open);
    } else {
        descriptor.SetType(kExpandAllLayers);
        descriptor.SetArguments(1, open);
        all = true;
    }
    RunEdit(m_owner, descriptor, [&] {
        CPicLayer* target = layer;
        // Closing from an ordinary row closes the folder around it. That folder then becomes
        // current, as the row itself is no longer visible.
        if (!open && target && !target->IsFolder())
            target = NearestFolder(target);
        if (target)
            target->SetFolderOpen(open);
        if (all)
            for (CPicObj* row = GetLastChild(); row; row = row->GetPrev())
                if (CPicLayer* folder = row->GetCPicLayerPtr();
                    folder && folder->IsFolder() && (!target || Inside(folder, target)))
                    folder->SetFolderOpen(open);
        if (target)
            target->SetCurrent();
    });
}

bool CPicPage::DeleteLayers(CFrameSelectionList* selection)
{
    CPicLayer* current = GetCurrentLayer();
    if (!current || !selection)
        return false;
    // A selected folder takes its rows with it.
    const CFrameSelectionList::Items initial = selection->GetItems();
    for (const CFrameSelection& item : initial) {
        CPicLayer* folder = item.layer;
        if (!item.wholeLayer || !folder || !folder->IsFolder() || !Inside(LayerBelow(folder), folder))
            continue;
        for (CPicLayer* row = LayerBelow(folder); Inside(row, folder); row = LayerBelow(row))
            if (!selection->IsLayerSelected(row))
                selection->AddItem(CFrameSelection(row));
    }
    selection->Invalidate();

    CDocumentPage* transactionPage = m_owner;
    // When an undo step is already running, the edit joins that step's page, which may differ from
    // this page's owner.
    if (CUndoTransaction::theUndo && CUndoTransaction::theUndo->GetPage())
        transactionPage = CUndoTransaction::theUndo->GetPage();
    bool ran = false;
    RunEdit(transactionPage, TransactionDescriptor(kDeleteLayer), [&] {
        CPicLayer* remembered = nullptr;
        CPicLayer* lastDeleted = nullptr;
        auto neighbour = [](CPicLayer* layer) {
            CPicLayer* below = LayerBelow(layer);
            return below ? below : RowAbove(layer);
        };
        auto remove = [&](CPicLayer* layer) {
            // Keeps a surviving row to make current. With rows A, B, C and B then C deleted, it
            // moves from C to A. It must be found before Clear, while the layer still has
            // neighbours.
            if (!remembered || remembered == layer)
                remembered = neighbour(layer);
            const bool alone = !LayerBelow(layer) && !RowAbove(layer);
            layer->Clear();
            lastDeleted = layer;
            // A page is never left without layers: removing the last one restarts the numbering
            // and adds a fresh layer.
            if (alone) {
                m_nextLayerID = 1;
                remembered = AddLayer(false, true);
            }
        };
        const CFrameSelectionList::Items items = selection->GetItems();
        for (const CFrameSelection& item : items)
            if (item.wholeLayer && item.layer && item.layer->GetParent() == this)
                remove(item.layer);
        // The layer that was current at the start goes too, selected or not, if it is still on
        // this page and has a neighbour.
        if (current->GetParent() == this && lastDeleted != current && neighbour(current))
            remove(current);
        // Climbs out of closed folders so that the row made current is a visible one.
        while (remembered && !remembered->InOpenFolder())
            remembered = remembered->GetParentLayer();
        if (remembered && remembered->GetParent() == this)
            remembered->SetCurrent();
        selection->ResetList();
        if (CDocumentModel* doc = OwnerModel())
            if (IStagePlayer* player = doc->GetStagePlayer())
                player->RedrawStage();
        // Reached only when the whole edit ran, so a rolled back deletion returns false.
        ran = true;
    });
    return ran;
}

// Accepts the mask or any layer it clips. The children of each mask frame are merged first, then
// the mask and its masked layers are locked together.
bool CPicPage::ShowLayerMasking(CPicLayer* layer)
{
    CPicLayer* mask = layer && layer->IsClipper() ? layer : layer ? layer->ClippedBy() : nullptr;
    if (!mask)
        return false;
    RunEdit(m_owner, TransactionDescriptor(kShowLayerMasking), [&] {
        for (CPicObj* child = mask->GetFirstChild(); child; child = child->GetNext())
            if (CPicFrame* frame = child->GetCPicFramePtr())
                frame->MergeChildren(true);
        mask->SetLocked(true, true);
        CMaskedLayerIter it(this, mask);
        while (CPicLayer* masked = it.Next())
            masked->SetLocked(true, true);
    });
    return true;
}
