/*
 * Holds the tree of picture objects: parent, sibling and first/last child links, with undo,
 * invalidation and the live stage kept in step as the links change. AddChild and Orphan relink an
 * object and save undo state for the neighbours they touch, and Clear builds on Orphan to take out
 * a whole subtree. The owning document is found by walking up to the root, so the calls that need
 * it must run while an object is still attached. Two static values are shared by all objects: the
 * document context of a running deletion and the head of the lost list. Changes to the tree or to
 * an object's state tick the change clock.
 */
#include "ObjectStore/PicObj.h"

#include <algorithm>
#include <vector>

#include "Geometry/ChangeClock.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicEnvelope.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjUndo.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "History/Undo.h"
#include "mivrel/Collections.h"
#include "Library/LibraryItem.h"

IMPLEMENT_SERIAL(CPicObj, CObject, 1)

// In the shape object's media code.
void PackFoldersForCopy(CDocumentModel* doc, CLibraryItem* item, TVectorOfLibraryFolders* folders,
                        const TLibraryItemID& id);

namespace {

// The end of the lost list (and the value of an empty list): not null, so
// that a listed object's link is never null.
CPicObj* LostListEnd()
{
    return reinterpret_cast<CPicObj*>(uintptr_t{1});
}

// Restores a flag or pointer when the scope ends, also on exceptions.
template <class T>
class RestoreOnExit
{
public:
    // The old value is saved in the initializer list, before the body overwrites the variable. The
    // new value is passed by copy, so it may be computed from the variable itself.
    RestoreOnExit(T& variable, T value) : m_variable(variable), m_saved(variable) { m_variable = value; }
    ~RestoreOnExit() { m_variable = m_saved; }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    T& m_variable;
    T m_saved;
};



} // namespace

const KsaSchemaTable CPicObj::verArray = ksaschemas::kPicObj;
CDocumentModel* CPicObj::sDeleteContext = nullptr;
// Select turns this off while it works and restores it on exit.
bool CPicObj::sInvalidateUpdatesZuzorArod = true;
bool CPicObj::sTransformUpdatesZuzorArod = true;
CPicObj* CPicObj::sTheLostList = LostListEnd();

// A new object has no parent to lead to a document, so with undo recording SaveUndo falls back to
// the open transaction's document. With no transaction open nothing is recorded.
CPicObj::CPicObj(bool recordUndo) : m_center{rectEmptyValue, rectEmptyValue}
{
    changeclock::Tick();
    MatrixIdentity(&m_keyMatrix);
    if (recordUndo)
        SaveUndo(kUndoCreated, nullptr);
}

CPicObj::~CPicObj()
{
    // The owner is looked up before the links are cut. Children are deleted after m_parent is
    // nulled, so their own walk to the root ends at this object and finds no document.
    // sDeleteContext carries the document down to them, and the outermost deletion sets it and
    // puts the old value back.
    CDocumentModel* owner = OwnerModel();
    RestoreOnExit<CDocumentModel*> context(sDeleteContext, sDeleteContext ? sDeleteContext : owner);

    CleanUpInStagePlayerForDestructor();
    changeclock::Tick();

    // Listeners are told while the parent and sibling links still stand.
    m_unlinkBroadcaster.BroadcastMessage(UnlinkPicObjMessage{this});

    // Only links are repaired here, without the undo records that Orphan makes. The parent's end
    // pointers move only if they name this object.
    if (m_parent) {
        if (m_next)
            m_next->m_prev = m_prev;
        else if (m_parent->m_lastChild == this)
            m_parent->m_lastChild = m_prev;
        if (m_prev)
            m_prev->m_next = m_next;
        else if (m_parent->m_firstChild == this)
            m_parent->m_firstChild = m_next;
    }
    m_next = nullptr;
    m_prev = nullptr;
    m_parent = nullptr;

    // Each child unlinks itself, moving the last-child pointer back.
    while (m_lastChild)
        delete m_lastChild;

    // A listed object's link is never null, not even at the end of the list, so this test finds
    // the last entry too.
    if (m_lostNext)
        RemoveFromLostList();
    // An object deleted some other way must not stay on a pending list.
    if (sDeleteContext)
        sDeleteContext->GetPendingDeletions().Remove(this);
    delete m_envelope;
    m_envelope = nullptr;
}

void CPicObj::CleanUpInStagePlayerForDestructor()
{
    // The flag makes the release happen once, whichever call comes first.
    if (m_stateBits & kReleasedFromStage)
        return;
    m_stateBits |= kReleasedFromStage;
    // The deletion context is preferred because a child deleted with its parent can no longer
    // reach the document through its links.
    if (CDocumentModel* doc = sDeleteContext ? sDeleteContext : OwnerModel())
        doc->GetStagePlayerManager().DeleteObject(this);
}

void CPicObj::DragSelf(IStagePlayer*, MATRIX* m, int motion)
{
    // The flag turns away a call that comes back into this object while its displays are being
    // moved.
    if (!m || (m_resolveBits & kStageDragging))
        return;
    m_resolveBits |= kStageDragging;
    // A motion tween's target is dragged from where the playhead shows it:
    // placed in 3D always, as the stage shows it there; flat only when the
    // drag edits the motion.
    CPicObj* parent = GetParent();
    CPicFrame* span = parent ? parent->GetCPicFramePtr() : nullptr;
    const bool inSpan = span && span->IsMotionObject() && IsTweenable();
    const bool depthPlaced = HasMatrix3D();
    const bool target = inSpan && (motion || depthPlaced);
    MATRIX placed;
    MatrixIdentity(&placed);
    if (!(target && GetAnimationXFormMatrix(&placed, 0, true, true)))
        GetMatrix(&placed);
    // The displays are gathered before any is transformed, so the loops below do not walk the map
    // itself. The active display is added only if the map did not supply it, which keeps the drag
    // from being applied to it twice.
    std::vector<StageDisplayObject*> shown;
    for (const auto& [key, display] : m_displayObjects)
        if (display)
            shown.push_back(display);
    if (m_activeDisplay && std::find(shown.begin(), shown.end(), m_activeDisplay) == shown.end())
        shown.push_back(m_activeDisplay);
    if (depthPlaced) {
        Matrix3D depth;
        if (!(target && GetAnimationXForm3DMatrix(&depth, 0, true, false)))
            GetMatrix3D(&depth);
        // The product is built in two steps and ends, in argument order, as placed, depth, m. The
        // flat branch concatenates placed and m in that same order.
        Matrix3D::mulInPlace(depth, depth, Matrix3D(*m));
        Matrix3D::mulInPlace(depth, Matrix3D(placed), depth);
        for (StageDisplayObject* display : shown)
            display->Transform(depth);
    } else {
        MatrixConcat(&placed, m, &placed);
        for (StageDisplayObject* display : shown)
            display->Transform(placed);
    }
    m_resolveBits &= ~kStageDragging;
}

void CPicObj::SetInDrag(MATRIX* m, bool dragging)
{
    if (!m_activeDisplay)
        return;
    // Without an invertible matrix the bounds could not be brought back into the parent's space,
    // so the drag state is switched off, just as when dragging ends.
    MATRIX back;
    if (!dragging || !m || !MatrixInvert(m, &back)) {
        m_activeDisplay->InDrag(false, false, nullptr);
        return;
    }
    // The bounds on the device, taken back into the parent's space: rounded
    // where the view shows them. Flat, they are measured in the parent's
    // space and carried to the device here: most objects measure without
    // the record's matrix, and bounds left in the parent's space and taken
    // back through the device's inverse would frame the drag off by the
    // view's scroll and zoom. With depth inside, the instance measures its
    // perspective through the device matrix itself.
    const bool depth = Has3DInside(true, false);
    CPicBounds bounds;
    bounds.m_includeCenters = true;
    bounds.m_skipEmpty = true;
    if (depth)
        bounds.m_matrix = *m;
    // The bounds are limited to the one frame the display shows. A frame of -1 leaves the window
    // as CPicBounds set it up.
    const long frame = m_activeDisplay->FrameNumber();
    if (frame != -1) {
        bounds.m_windowFirst = static_cast<int32_t>(frame);
        bounds.m_windowLast = static_cast<int32_t>(frame);
    }
    GetBounds(&bounds, false, true);
    SRECT rect{0, 0, 0, 0};
    // Empty bounds skip the transforms, and the drag is still announced with a rectangle of zeros.
    // As an example of the flat case, with m doubling and then shifting by 100, the span 10 to 20
    // becomes 120 to 140 on the device and comes back as 10 to 20. With depth the bounds are
    // already on the device, so only the way back is applied.
    if (!RectIsEmpty(&bounds.m_rect)) {
        SRECT device = bounds.m_rect;
        if (!depth)
            MatrixTransformRect(m, &bounds.m_rect, &device);
        MatrixTransformRect(&back, &device, &rect);
    }
    m_activeDisplay->InDrag(true, depth, &rect);
}

void CPicObj::SetInCopyDrag(bool copy)
{
    if (m_activeDisplay)
        m_activeDisplay->InDragCopy(copy);
}

void CPicObj::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicObj(this);
}

void CPicObj::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicObj(this);
}

// ---------------------------------------------------------------------------
// Owner queries

const CPicObj* CPicObj::Root() const
{
    // An object without a parent is its own root.
    const CPicObj* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}

CDocumentPage* CPicObj::OwnerPage() const
{
    // A subtree that does not hang from a page has no owner page, and so no document or model
    // either. Clear and OnDelete rely on that null to tell detached objects from attached ones.
    const CPicObj* root = Root();
    if (!root->IsPicPage())
        return nullptr;
    const CPicPage* page = root->GetCPicPagePtr();
    return page ? page->GetOwner() : nullptr;
}

void CPicObj::AddScriptBackedObjects(CPicObj* object, std::vector<CPicObj*>& out)
{
    if (!object)
        return;
    // The object itself comes before its descendants, and siblings follow in child order.
    if (object->IsPicASObj())
        out.push_back(object);
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        AddScriptBackedObjects(child, out);
}

CSketchDoc* CPicObj::OwnerDoc() const
{
    CDocumentPage* page = OwnerPage();
    return page ? page->GetSketchDoc() : nullptr;
}

CDocumentModel* CPicObj::OwnerModel() const
{
    CDocumentPage* page = OwnerPage();
    return page ? page->GetDocModel() : nullptr;
}

CPicLayer* CPicObj::OwnerLayer() const
{
    // The walk starts at the parent, so a layer does not name itself as its owner.
    for (CPicObj* node = m_parent; node; node = node->m_parent)
        if (CPicLayer* layer = node->GetCPicLayerPtr())
            return layer;
    return nullptr;
}

IStagePlayer* CPicObj::GetStagePlayer() const
{
    CDocumentModel* doc = OwnerModel();
    return doc ? doc->GetStagePlayer() : nullptr;
}

CPicFrame* CPicObj::GetFrameFromPicObj()
{
    // An object that is not tweenable answers with itself if it is a frame and with null
    // otherwise. A tweenable one answers with the nearest frame above it.
    if (!IsTweenable())
        return GetCPicFramePtr();
    for (CPicObj* node = m_parent; node; node = node->m_parent)
        if (CPicFrame* frame = node->GetCPicFramePtr())
            return frame;
    return nullptr;
}

int CPicObj::IsTabOrderOn()
{
    // An object outside a document answers 1.
    CDocumentModel* doc = OwnerModel();
    return doc ? doc->GetTabOrderMode() : 1;
}

// ---------------------------------------------------------------------------
// Undo

void CPicObj::SaveUndo(int kind, CDocumentModel* doc)
{
    // Without an open transaction, or with undo disabled, this returns before the Invalidate
    // below. Callers that need a redraw in any case therefore call Invalidate themselves, as
    // Select and Lock do. They also call this before changing the object, so that the undo item is
    // built while the old state is in place.
    CUndoTransaction* transaction = CUndoTransaction::theUndo;
    if (!transaction || CUndoTransaction::m_undoDisabled)
        return;
    if (!doc)
        doc = OwnerModel();
    if (!doc)
        doc = transaction->GetDocModel();
    // The document comes from the argument, then the owner, then the transaction. An object of a
    // document other than the transaction's is not recorded.
    if (!doc || doc != transaction->GetDocModel())
        return;
    Invalidate(kInvalidateChildren);
    m_stateBits |= kUndoSaved;
    // A motion path that is not recording edits is still invalidated and flagged, but gets no undo
    // item.
    if (IsMotionObjectPath() && !IsRecordingPathEdits())
        return;
    transaction->AddItem(new CPicObjUndoItem(doc, this, kind));
}

// ---------------------------------------------------------------------------
// Children

void CPicObj::AddChild(CPicObj* child, int position, CPicObj* sibling)
{
    if (!child || child == this)
        return;
    if (child->m_parent)
        child->Orphan();
    // This check comes after Orphan on purpose. A child given as its own sibling has no parent by
    // now, so the test fails and it goes to the end instead of being linked to itself.
    if ((position == kAfterSibling || position == kBeforeSibling) && (!sibling || sibling->m_parent != this))
        position = kLast;

    // The document is taken from this object because the child, now unparented, cannot lead to it.
    CDocumentModel* doc = OwnerModel();
    child->SaveUndo(kUndoStateChange, doc);
    child->SetParent(this);
    switch (position) {
    case kFirst:
        child->m_next = m_firstChild;
        child->m_prev = nullptr;
        break;
    case kAfterSibling:
        child->m_next = sibling->m_next;
        child->m_prev = sibling;
        break;
    case kBeforeSibling:
        child->m_next = sibling;
        child->m_prev = sibling->m_prev;
        break;
    default:
        child->m_next = nullptr;
        child->m_prev = m_lastChild;
        break;
    }

    // The child's own links are set, and now its neighbours or the parent's end pointers are
    // turned to it. Putting B after A in the list A, C gives C a previous of B and A a next of B,
    // and both end pointers stay. In an empty list both links are null, so both else branches run
    // and B becomes first and last child.
    if (child->m_next) {
        child->m_next->SaveUndo(kUndoStateChange, doc);
        child->m_next->m_prev = child;
    } else {
        SaveUndo(kUndoStateChange, doc);
        m_lastChild = child;
    }
    if (child->m_prev) {
        child->m_prev->SaveUndo(kUndoStateChange, doc);
        child->m_prev->m_next = child;
    } else {
        SaveUndo(kUndoStateChange, doc);
        m_firstChild = child;
    }
    changeclock::Tick();
    ChildAdded(child);
}

void CPicObj::ChildAdded(CPicObj* child)
{
    child->Invalidate(kInvalidateAdded);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheObjectAdded(child);
    // This object and those above it show their frame afresh wherever they
    // are shown, so that their next drawing takes the child in.
    DirtyDisplayObjectsForAdd();
}

void CPicObj::Orphan()
{
    CPicObj* parent = m_parent;
    if (!parent)
        return;
    // Page, document and player are fetched first, since the walk to the root no longer reaches
    // them once the parent is cleared.
    CDocumentPage* docPage = OwnerPage();
    CDocumentModel* doc = docPage ? docPage->GetDocModel() : nullptr;
    IStagePlayer* player = doc ? doc->GetStagePlayer() : nullptr;

    SaveUndo(kUndoStateChange, doc);
    // The parent is told while the child is still linked, so the child's last update is worked out
    // in its old place.
    parent->ChildRemoved(this);

    if (m_next) {
        m_next->SaveUndo(kUndoStateChange, doc);
        m_next->m_prev = m_prev;
    } else if (parent->m_lastChild == this) {
        parent->SaveUndo(kUndoStateChange, doc);
        parent->m_lastChild = m_prev;
    }
    if (m_prev) {
        m_prev->SaveUndo(kUndoStateChange, doc);
        m_prev->m_next = m_next;
    } else if (parent->m_firstChild == this) {
        parent->SaveUndo(kUndoStateChange, doc);
        parent->m_firstChild = m_next;
    }
    m_next = nullptr;
    m_prev = nullptr;
    SetParent(nullptr);
    changeclock::Tick();

    // With the object gone, the page's content is measured. If the rectangle is empty, as it also
    // is without any content, the page itself is handed to the player as dirty.
    if (docPage && player) {
        SRECT rect;
        RectSetEmpty(&rect);
        if (CPicPage* content = docPage->GetContent())
            content->GetFrame(&rect, 0);
        if (RectIsEmpty(&rect))
            player->CacheDirtySymbol(docPage);
    }
}

void CPicObj::ChildRemoved(CPicObj* child)
{
    // The child's pending update is calculated, broadcast and added to this object's before it is
    // cleared. Clearing it earlier would lose the area the child leaves behind.
    child->RemoveStageDisplays();
    child->Invalidate(kInvalidateSelf);
    child->CalcUpdateSelf();
    child->m_invalidateBroadcaster.BroadcastMessage(ObjectInvalidateMessage{&child->m_update, child});
    m_update.Add(&child->m_update);
    child->m_update.Clear();
    // Orphan's SaveUndo set this flag on the child just before this call.
    child->m_stateBits &= static_cast<uint8_t>(~kUndoSaved);
}

void CPicObj::NotifyClear()
{
    m_clearedBroadcaster.BroadcastMessage(ObjectClearedMessage{this});
}

void CPicObj::Clear()
{
    if (!(m_noChildWalk & 1)) {
        CPicObj* child = m_lastChild;
        while (child) {
            // The previous sibling is read first, because Clear unlinks the child and may delete
            // it.
            CPicObj* previous = child->m_prev;
            child->Clear();
            child = previous;
        }
    }

    NotifyClear();
    SaveUndo(kUndoCleared);

    CDocumentModel* doc = OwnerModel();
    // With a transaction open the object is only unlinked and stays alive. Otherwise OnDelete
    // disposes of it, in one of two orders depending on whether a document is found.
    const bool transactionOpen = CUndoTransaction::theUndo != nullptr;
    if (!doc) {
        Orphan();
        Invalidate(kInvalidateSelf);
        if (!transactionOpen)
            OnDelete();  // deletes this object
        return;
    }
    if (!transactionOpen)
        OnDelete();  // still attached: goes onto the pending-deletion list
    // In this branch OnDelete must come before Orphan. Once orphaned, the object would find no
    // document, OnDelete would delete it at once, and the lines below would touch freed memory.
    Orphan();
    Invalidate(kInvalidateSelf);
    if (m_stagePlayerId > 0)
        if (IStagePlayer* player = doc->GetStagePlayer())
            player->GetMemoryManager().RemoveStagePlayerIDMappingForPicObj(this);
    m_stagePlayerId = -1;
}

void CPicObj::OnDelete()
{
    // The object survives this call only if it is still attached to a document. Otherwise it is
    // gone on return, and the caller must not use it again.
    if (CDocumentModel* doc = OwnerModel())
        doc->GetPendingDeletions().Add(this);
    else
        delete this;
}

// ---------------------------------------------------------------------------
// Tree walks

bool CPicObj::GetSerializeWarning(int version, CStringArray& warnings)
{
    bool any = false;
    // The child's call stands to the left of the ||, so it runs even after a warning was found and
    // each child can add its own warnings.
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        any = child->GetSerializeWarning(version, warnings) || any;
    return any;
}

bool CPicObj::SwapMedia(CDocumentModel* doc, bool flag)
{
    bool result = false;
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        result = child->SwapMedia(doc, flag);
    return result;
}

void CPicObj::SelectLibraryItemsUsedInTree(TVectorOfLibraryItems* items, TVectorOfLibraryFolders* folders,
                                           const TLibraryItemID& id)
{
    // A media instance (bitmap, sound, video, compiled clip) uses its item;
    // a shape marks the bitmaps of its fills itself.
    CLibraryItem* item = GetCPicShapePtr() ? nullptr : FindInLibrary();
    // The item's selection doubles as a visited mark: an item used by several instances is added
    // to the lists once. An item that was selected before the walk is not added at all.
    if (item && !item->IsSelected()) {
        item->Select(true);
        if (items)
            items->push_back(item);
        if (folders && item->GetDocument())
            PackFoldersForCopy(item->GetDocModel(), item, folders, id);
    }
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->SelectLibraryItemsUsedInTree(items, folders, id);
}

bool CPicObj::GetObjectsInTree(CObArray* objects)
{
    objects->Add(this);
    for (CPicObj* child = m_firstChild; child; child = child->m_next)
        child->GetObjectsInTree(objects);
    return true;
}

bool CPicObj::CheckCycle(CDocumentPage* page)
{
    // A childless object answers false here, so a true answer can only start in a class with its
    // own version.
    for (CPicObj* child = m_lastChild; child; child = child->m_prev)
        if (child->CheckCycle(page))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Selection and lock state

void CPicObj::Select(bool select, bool quiet)
{
    // A locked object can be deselected but not selected.
    if (IsLocked())
        select = false;
    if (select == IsSelected())
        return;
    // The guard covers the Invalidate call below and is undone on each way out, the quiet one
    // included. Quiet selection changes the flag alone, with no undo, no redraw, no change of
    // current layer and no notice to the page.
    RestoreOnExit<bool> noStageNotice(sInvalidateUpdatesZuzorArod, false);
    if (quiet) {
        SetSelected(select);
        return;
    }
    SaveUndo(kUndoStateChange);
    Invalidate(kInvalidateSelf);
    SetSelected(select);
    // Selecting an object makes its layer the current one.
    CPicLayer* layer = nullptr;
    for (CPicObj* a = m_parent; a && !layer; a = a->m_parent)
        layer = a->GetCPicLayerPtr();
    if (select && layer && !layer->IsCurrent() && !layer->IsScreenLayer())
        layer->SetCurrent();
    if (CDocumentPage* page = OwnerPage())
        page->SetSelectionChangedNotificationState();
}

void CPicObj::SetSelected(bool selected)
{
    if (selected)
        m_stateBits |= kSelected;
    else
        m_stateBits &= static_cast<uint8_t>(~kSelected);
    changeclock::Tick();
}

void CPicObj::Lock(bool locked, bool secondary)
{
    // Both lock bits are compared and written together, so a call that changes neither records
    // nothing. The primary lock also drops the selection, in keeping with Select, while the
    // secondary lock alone leaves it.
    const uint8_t wanted = static_cast<uint8_t>((locked ? kLocked : 0) | (secondary ? kSecondaryLock : 0));
    if ((m_stateBits & (kLocked | kSecondaryLock)) == wanted)
        return;
    SaveUndo(kUndoStateChange);
    Invalidate(kInvalidateSelf);
    m_stateBits = static_cast<uint8_t>((m_stateBits & ~(kLocked | kSecondaryLock)) | wanted);
    if (locked)
        m_stateBits &= static_cast<uint8_t>(~kSelected);
    changeclock::Tick();
}

void CPicObj::SetFloater(bool floater)
{
    if (IsFloater() == floater)
        return;
    SaveUndo(kUndoStateChange);
    Invalidate(kInvalidateSelf);
    if (floater)
        m_stateBits |= kFloater;
    else
        m_stateBits &= static_cast<uint8_t>(~kFloater);
    changeclock::Tick();
}

// ---------------------------------------------------------------------------
// The lost list

void CPicObj::AddToLostList()
{
    if (m_lostNext)
        return;
    // The object goes in at the head. In an empty list its link becomes the end marker, which is
    // not null and so marks it as listed.
    m_lostNext = sTheLostList;
    m_lostPrev = nullptr;
    if (sTheLostList != LostListEnd())
        sTheLostList->m_lostPrev = this;
    sTheLostList = this;
}

void CPicObj::RemoveFromLostList()
{
    if (!m_lostNext)
        return;
    if (m_lostPrev)
        m_lostPrev->m_lostNext = m_lostNext;
    else if (sTheLostList == this)
        sTheLostList = m_lostNext;
    // The end marker is not an object and must not be followed.
    if (m_lostNext != LostListEnd())
        m_lostNext->m_lostPrev = m_lostPrev;
    m_lostNext = nullptr;
    m_lostPrev = nullptr;
}

void CPicObj::FreeLostList(bool deleteObjects)
{
    if (deleteObjects) {
        // Each object takes itself (and its listed descendants) off the list.
        while (sTheLostList != LostListEnd())
            delete sTheLostList;
        return;
    }
    CPicObj* object = sTheLostList;
    while (object != LostListEnd()) {
        CPicObj* next = object->m_lostNext;
        // The links are cleared on each object, not just the head pointer. A leftover link would
        // make the destructor try to take the object off a list it is no longer on.
        object->m_lostNext = nullptr;
        object->m_lostPrev = nullptr;
        object = next;
    }
    sTheLostList = LostListEnd();
}

bool CPicObj::IsLostListEmpty()
{
    return sTheLostList == LostListEnd();
}

// ---------------------------------------------------------------------------
// The envelope

void CPicObj::ClearEnvelope(int mode)
{
    if (!m_envelope)
        return;
    // The mode names the kind to keep: 1 spares a twenty-five point envelope and 0 spares the
    // other kind. So mode 1 removes a four-point envelope, and a mode other than 0 and 1 removes
    // either.
    const bool twentyFive = m_envelope->HasTwentyFivePoints();
    if ((mode == 1 && twentyFive) || (mode == 0 && !twentyFive))
        return;
    // The shape's owner records its state (the envelope with it) before the
    // envelope goes.
    if (CPicShape* shapeObject = GetCPicShapePtr())
        shapeObject->ShapeChanged();
    delete m_envelope;
    m_envelope = nullptr;
    changeclock::Tick();
}

// ---------------------------------------------------------------------------
// Special and temporary strokes

namespace {

bool LineIsMarked(SHAPE* shape, uint16_t index)
{
    // An index whose style bits are zero means no line, even if the select bit is set.
    if (!(index & styleIndexMask))
        return false;
    SHAPE_LINE line;
    ShapeGetLine(shape, index, &line);
    return (line.lineFlags & (SHAPE_LINE::specialMark | SHAPE_LINE::temporaryMark)) != 0;
}

bool FillIsMarked(SHAPE* shape, uint16_t index)
{
    // There is no test for an empty index here, so callers check the style bits first.
    SHAPE_FILL fill;
    ShapeGetFill(shape, index, &fill);
    return (fill.auxKind & SHAPE_FILL::specialMark) != 0;
}

}  // namespace

void CPicObj::DeleteSpecialFillStroke(bool replaceStroke, bool, bool clearFills)
{
    CPicShape* owner = IsPicShape() ? GetCPicShapePtr() : nullptr;
    if (!owner)
        return;
    SHAPE* shape = &owner->shape;

    // The edges are collected before any is changed, because edges may be freed below and the tree
    // must not be edited under its iterator.
    std::vector<SHAPE_EDGE*> edges;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        edges.push_back(e);

    // The replacement is the first unmarked line style met in the tree's order. It stays 0,
    // meaning no line, if none is found or none was asked for.
    uint16_t replacement = 0;
    if (replaceStroke) {
        for (SHAPE_EDGE* e : edges) {
            if ((e->line & styleIndexMask) && !LineIsMarked(shape, e->line)) {
                replacement = e->line & styleIndexMask;
                break;
            }
        }
    }

    for (SHAPE_EDGE* e : edges) {
        if (!LineIsMarked(shape, e->line))
            continue;
        // A marked edge next to an unmarked fill is still that fill's boundary, so it keeps its
        // place and only changes its line. Other marked edges are freed.
        bool bordersPlainFill = false;
        for (const SHAPE_EDGE_HALF& half : e->half) {
            if ((half.fill & styleIndexMask) && !FillIsMarked(shape, half.fill))
                bordersPlainFill = true;
        }
        if (bordersPlainFill) {
            ShapeEdgeChange(shape, e);
            e->line = static_cast<uint16_t>(replacement | (e->line & styleSelectBit));
        } else {
            ShapeEdgeFree(shape, e);
        }
    }

    if (clearFills) {
        // Contours are built only now, from the edges that remain. The marked ones are gathered
        // first so that no fill changes while the iterator is running.
        ShapeBuildContours(shape);
        std::vector<SHAPE_CONTOUR*> marked;
        SHAPE_CONTOUR_ITER contours;
        ShapeContourIterInit(&contours, shape);
        while (SHAPE_CONTOUR* c = ShapeContourIterNext(&contours)) {
            if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && (c->fill & styleIndexMask) &&
                FillIsMarked(shape, c->fill))
                marked.push_back(c);
        }
        for (SHAPE_CONTOUR* c : marked)
            ShapeContourSetFill(shape, c, 0);
    }
    ShapeSimplify(shape);
}

void CPicObj::SetProxyEnvelopePoints(SPOINT* points, bool twentyFive)
{
    // The flag picks the kind of envelope only when one is created here. It also sets how many
    // points are read, so the caller's array must hold kMaxProxyPoints entries with the flag and 4
    // without it. Null points leave the stored ones as they are.
    if (!m_envelope)
        m_envelope = new PicEnvelope(twentyFive);
    changeclock::Tick();
    if (points)
        std::copy_n(points, twentyFive ? PicEnvelope::kMaxProxyPoints : 4, m_envelope->proxyPoints);
}

void CPicObj::SetEnvelopeShape(SHAPE* envelopeShape, bool twentyFive)
{
    if (!GetMultiPicObj())
        return;
    if (!m_envelope)
        m_envelope = new PicEnvelope(twentyFive);
    changeclock::Tick();
    // The old shape is emptied before the new one is merged in, so the argument must not be the
    // envelope's own shape. A null argument leaves the envelope with an empty shape, and the proxy
    // points are not touched.
    ShapeFree(&m_envelope->shape);
    ShapeInit(&m_envelope->shape, nullptr);
    if (envelopeShape)
        ShapeMerge(envelopeShape, &m_envelope->shape, 3);
}
