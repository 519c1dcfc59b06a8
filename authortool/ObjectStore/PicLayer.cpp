/*
 * Keeps one timeline row: its kind, its place in a group, its display state and the keyframes that
 * make up its frames. The layers of a page are siblings, with m_prev the row below and m_next the
 * row above; group membership is the separate m_parentLayer pointer, and members lie below their
 * container. Frame numbers are derived from the keyframes' durations by GetNumFrames, which fills
 * the cache that FindFrame searches, so a change of the keyframes must be followed by InvalFrames.
 * Setters save an undo record before they write a field and then tell the stage, while
 * CPicLayerUndoItem writes the saved fields back directly.
 */
#include "ObjectStore/PicLayer.h"

#include <algorithm>

#include "Geometry/ChangeClock.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "Utility/Colors.h"
#include "Utility/MasterHandlers.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Collections.h"

IMPLEMENT_SERIAL(CPicLayer, CPicObj, 1)

namespace {

// Which row state SetStateValue changes.
enum LayerState {
    kStateHidden,
    kStateLocked,
    kStateOutline,
};

// Null in gives null out, as does an object of another class, so the result of a sibling link can
// be passed in unchecked at the end of the list.
CPicLayer* AsLayer(CPicObj* object)
{
    return object ? object->GetCPicLayerPtr() : nullptr;
}

CPicFrame* AsFrame(CPicObj* object)
{
    return object ? object->GetCPicFramePtr() : nullptr;
}

// Undoes a change of the page's current layer made inside a step: the layer
// that was current before (null: none) becomes current again, which records
// the change back for redo.
class CurrentLayerUndoItem : public CUndoItem
{
public:
    CurrentLayerUndoItem(CPicPage* page, CPicLayer* previous) : m_page(page), m_previous(previous) {}

    void Apply() override
    {
        if (m_previous) {
            // The earlier layer may have left the page since; then the current layer stays as it
            // is. SetCurrent adds its own undo item, so this branch needs none for redo.
            if (m_previous->GetParent() == m_page)
                m_previous->SetCurrent();
            return;
        }
        for (CPicObj* row = m_page->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* layer = AsLayer(row); layer && layer->IsCurrent()) {
                // SetActive drops the current mark of a layer that is
                // current; record it first so a redo gives it back.
                if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
                    CUndoTransaction::theUndo->AddItem(new CurrentLayerUndoItem(m_page, layer));
                layer->SetActive();
            }
    }

private:
    CPicPage* m_page;
    CPicLayer* m_previous;
};

// The layer's name as stored: carriage returns become spaces, line feeds go.
CString CleanLayerName(const CString& text)
{
    CString name = text;
    // A carriage return and line feed pair leaves a single space: "a\r\nb" becomes "a b".
    name.Replace(u'\r', u' ');
    name.Remove(u'\n');
    return name;
}

// Whether a keyframe of the layer begins a motion tween span, whose path
// the live stage shows on the current layer.
bool HoldsMotionSpan(CPicLayer* layer)
{
    for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext())
        if (CPicFrame* frame = key->GetCPicFramePtr(); frame && frame->GetSpanType() == CPicFrame::kMotionSpan)
            return true;
    return false;
}

} // namespace

CPicLayer::CPicLayer() : CPicObj(true)
{
}

CPicLayer::~CPicLayer()
{
    CleanUpInStagePlayerForDestructor();
    ForgetParentReference(this);
}

void CPicLayer::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicLayer(this);
}

void CPicLayer::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicLayer(this);
}

CPicPage* CPicLayer::Page() const
{
    // Null for a layer that has no parent or whose parent isn't a page; the callers here test for
    // it and skip the work on neighbouring rows.
    return m_parent ? m_parent->GetCPicPagePtr() : nullptr;
}

IStagePlayerManager* CPicLayer::StageManager() const
{
    CDocumentModel* doc = OwnerModel();
    return doc ? &doc->GetStagePlayerManager() : nullptr;
}

// ---------------------------------------------------------------------------
// Queries

CPicLayer* CPicLayer::GetGuide() const
{
    // One parent pointer serves guides, folders and masks, and the parent's kind tells which
    // relation it is. Changing the kind of a container therefore changes what its members report,
    // which is why members are detached when a container turns into something else.
    return m_parentLayer && m_parentLayer->IsGuide() ? m_parentLayer : nullptr;
}

CPicLayer* CPicLayer::GetParentFolder() const
{
    return m_parentLayer && m_parentLayer->IsFolder() ? m_parentLayer : nullptr;
}

CPicLayer* CPicLayer::ClippedBy() const
{
    return m_parentLayer && m_parentLayer->IsClipper() ? m_parentLayer : nullptr;
}

// A guide counts as a motion guide when it has a member, and the row directly below is enough to
// tell because members lie under their container.
bool CPicLayer::IsMotionGuide() const
{
    if (!IsGuide())
        return false;
    const CPicLayer* below = AsLayer(m_prev);
    return below && below->m_parentLayer == this;
}

bool CPicLayer::IsFolderOpen() const
{
    return !IsFolder() || m_open;
}

// Starts at the parent, so a closed folder is itself still visible while the rows inside it are
// not. One closed folder at any level above is enough to hide the row.
bool CPicLayer::InOpenFolder() const
{
    for (const CPicLayer* a = m_parentLayer; a; a = a->m_parentLayer)
        if (a->IsFolder() && !a->m_open)
            return false;
    return true;
}

// The walk starts at the given layer itself, so a container counts as its own ancestor. Null gives
// false.
bool CPicLayer::IsAncestor(const CPicLayer* layer) const
{
    if (!IsContainer())
        return false;
    for (const CPicLayer* l = layer; l; l = l->m_parentLayer)
        if (l == this)
            return true;
    return false;
}

// The walk starts at the parent, so a layer is not its own descendant, in contrast to IsAncestor.
// Null stands for the top level, under which every layer lies.
bool CPicLayer::IsDescendent(const CPicLayer* layer) const
{
    if (!layer)
        return true;
    for (const CPicLayer* a = m_parentLayer; a; a = a->m_parentLayer)
        if (a == layer)
            return true;
    return false;
}

int CPicLayer::CountParents() const
{
    int count = 0;
    for (const CPicLayer* a = m_parentLayer; a; a = a->m_parentLayer)
        ++count;
    return count;
}

// Guided and masked are not stored kinds: they are a normalType layer whose parent is a guide or a
// mask. A plain layer in a folder still reports normalLayerIndex.
int CPicLayer::GetLayerUIType() const
{
    switch (m_layerType) {
    case guideType:
        return guideLayerIndex;
    case maskType:
        return maskLayerIndex;
    case folderType:
        return folderLayerIndex;
    case normalType:
        if (m_parentLayer && m_parentLayer->IsGuide())
            return guidedLayerIndex;
        if (m_parentLayer && m_parentLayer->IsClipper())
            return maskedLayerIndex;
        return normalLayerIndex;
    default:
        return normalLayerIndex;
    }
}

int CPicLayer::GetHeightMultiplier() const
{
    // A value outside 1 to 5 reads as 1, so 0 and 6 both give 1.
    return m_heightMultiplier >= 1 && m_heightMultiplier <= 5 ? m_heightMultiplier : 1;
}

int CPicLayer::GetHeight() const
{
    // A row inside a closed folder takes up no height. Otherwise m_height 18 with multiplier 2
    // gives 36.
    if (!InOpenFolder())
        return 0;
    return m_heightMultiplier * m_height;
}

// ---------------------------------------------------------------------------
// State changes

void CPicLayer::SaveUndo()
{
    // One record per step holds all the saved fields, so call this before writing any of them; a
    // record made afterwards would keep the new value. The mark is cleared in CalcUpdateSelf.
    if (m_undoSaved || !CUndoTransaction::theUndo || CUndoTransaction::m_undoDisabled)
        return;
    CUndoTransaction::theUndo->AddItem(new CPicLayerUndoItem(this));
    m_undoSaved = true;
}

void CPicLayer::CalcUpdateSelf()
{
    CPicObj::CalcUpdateSelf();
    // From here on the next change makes a new undo record.
    m_undoSaved = false;
}

void CPicLayer::SetName(const CString& text, bool autoNamed)
{
    InvalidateFlag(kRowChanged);
    SaveUndo();
    m_name = CleanLayerName(text);
    m_autoNamed = autoNamed;
    ksadocmodel::messaging::GetLayerNameChangedMessageBroadcaster().BroadcastMessage({});
}

void CPicLayer::SetLayerColor(uint32_t color)
{
    if (color != m_layerColor) {
        InvalidateFlag(kRowChanged);
        Invalidate(kInvalidateSelf);
        SaveUndo();
        m_layerColor = color;
        // Outlines show the colour, and so do selection frames when the
        // default highlight colour is off.
        if (StageShowsLayerColor() || !CDrawSelectionBits::s_UseDefaultHiliteColor)
            if (IStagePlayerManager* stage = StageManager())
                stage->CacheChangedLayer(this);
    }
    // Done even when the colour is unchanged, as it stands outside the test.
    ClearMotionPathShapes();
}

bool CPicLayer::StageShowsLayerColor() const
{
    if (OutlineViewMode())
        return true;
    constexpr uint32_t kOutlines = 0x8;
    constexpr uint32_t kMaskOutlines = 0x4000;
    constexpr int kOnionOutlines = 2;
    // The layer can be on display under several parents at once, and one display that shows
    // outlines is enough.
    for (const auto& [parent, display] : m_displayObjects) {
        if (!display)
            continue;
        if (display->Flags() & (kOutlines | kMaskOutlines))
            return true;
        if (display->SymbolFrameNumber() != display->LastOnion() && display->OnionMode() == kOnionOutlines)
            return true;
    }
    return false;
}

void CPicLayer::ClearMotionPathShapes()
{
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        if (CPicFrame* frame = child->GetCPicFramePtr(); frame && frame->IsMotionObject())
            frame->ClearMotionPathShape();
}

void CPicLayer::SetHeight(int height)
{
    if (height == m_height)
        return;
    SaveUndo();
    OnStateChange();
    m_height = height;
}

void CPicLayer::SetHeightMultiplier(int multiplier)
{
    // Zero and negative multipliers are dropped before the undo record is made, so such a call
    // leaves no trace in the step.
    if (multiplier == m_heightMultiplier || multiplier < 1)
        return;
    SaveUndo();
    OnStateChange();
    m_heightMultiplier = multiplier;
}

void CPicLayer::OnStateChange()
{
    // Marks what has to be drawn again but saves no undo and doesn't tell the stage; callers do
    // that themselves. A mask and the layers under it are drawn together, so a change of the mask
    // marks its masked layers, and a change of a masked layer marks its mask.
    InvalidateFlag(kRowChanged | kFramesChanged);
    Invalidate(kInvalidateSelf);
    if (IsClipper()) {
        if (CPicPage* page = Page()) {
            CMaskedLayerIter it(page, this);
            while (CPicLayer* masked = it.Next())
                masked->Invalidate(kInvalidateSelf);
        }
    } else if (CPicLayer* mask = ClippedBy()) {
        mask->Invalidate(kInvalidateSelf);
    }
}

void CPicLayer::TellStageCurrentChanged()
{
    // The stage shows the motion paths of the current layer's spans alone
    // (unless every path is shown): the layer draws again.
    if (IStagePlayerManager* stage = HoldsMotionSpan(this) ? StageManager() : nullptr)
        stage->CacheChangedLayer(this);
}

void CPicLayer::TellStage(int which)
{
    IStagePlayerManager* stage = StageManager();
    if (!stage)
        return;
    switch (which) {
    case kStateHidden:
    case kStateLocked:
        stage->CacheChangedLayer(this);
        // Hiding a layer that isn't a mask ends with the refresh above. A lock change, or hiding a
        // mask, also selects nothing and refreshes the other side of the mask: its locked and
        // visible masked layers, or for a masked layer its mask if that is locked.
        if (which == kStateLocked || IsClipper()) {
            stage->SelectObject(nullptr, false);
            if (IsClipper()) {
                if (CPicPage* page = Page()) {
                    CMaskedLayerIter it(page, this);
                    while (CPicLayer* masked = it.Next())
                        if (masked->m_locked && !masked->m_hidden)
                            stage->CacheChangedLayer(masked);
                }
            } else if (CPicLayer* mask = ClippedBy(); mask && mask->m_locked) {
                stage->CacheChangedLayer(mask);
            }
        }
        break;
    default:
        stage->CacheChangedLayer(this);
        break;
    }
}

// Returns whether the value changed; an unchanged value leaves no undo record and doesn't reach
// the stage. Without record, hiding and locking skip both the undo and the redraw marks but are
// still shown on the stage. The outline state is recorded whatever record says.
bool CPicLayer::SetStateValue(int which, bool value, bool record)
{
    bool current = false;
    switch (which) {
    case kStateHidden:
        current = m_hidden;
        break;
    case kStateLocked:
        current = m_locked;
        break;
    default:
        current = OutlineViewMode() != 0;
        break;
    }
    if (current == value)
        return false;
    if (record || which == kStateOutline) {
        // Has to come before the second switch, because the record copies the fields as they are
        // now.
        SaveUndo();
        OnStateChange();
    }
    switch (which) {
    case kStateHidden:
        m_hidden = value;
        break;
    case kStateLocked:
        m_locked = value;
        break;
    default:
        m_outlineView = value ? 1 : 0;
        break;
    }
    changeclock::Tick();
    TellStage(which);
    return true;
}

// Passes a state down from folders only; masks and guides don't hand theirs on. IsDescendent looks
// through every level, so one walk over the page is enough: with layer C in folder B in this
// folder, both B and C are reached, and SetStateValue is called on them without a further descent.
void CPicLayer::ApplyToDescendants(int which, bool value, bool record)
{
    if (!IsFolder())
        return;
    CPicPage* page = Page();
    if (!page)
        return;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = AsLayer(row);
        if (layer && layer != this && layer->IsDescendent(this))
            layer->SetStateValue(which, value, record);
    }
}

void CPicLayer::SetHidden(bool hide, bool record)
{
    ApplyToDescendants(kStateHidden, hide, record);
    SetStateValue(kStateHidden, hide, record);
}

void CPicLayer::SetLocked(bool lock, bool record)
{
    ApplyToDescendants(kStateLocked, lock, record);
    SetStateValue(kStateLocked, lock, record);
}

void CPicLayer::SetOutlineViewMode(bool on)
{
    ApplyToDescendants(kStateOutline, on, true);
    SetStateValue(kStateOutline, on, true);
}

void CPicLayer::SetCurrent()
{
    if (m_current)
        return;
    OnStateChange();
    if (CPicPage* page = Page()) {
        // The previous current layer, or null if there is none, is read before the loop below
        // clears its mark. Read later, the undo item would not know which layer to return to.
        if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
            CUndoTransaction::theUndo->AddItem(new CurrentLayerUndoItem(page, page->GetCurrentLayer()));
        // Clears the mark on every other row, so that this layer ends up as the page's one current
        // layer.
        for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
            CPicLayer* other = AsLayer(row);
            if (other && other != this && other->m_current) {
                other->OnStateChange();
                other->m_current = false;
                other->TellStageCurrentChanged();
            }
        }
    }
    m_current = true;
    TellStageCurrentChanged();
    ksadocmodel::messaging::GetLayerChangedMessageBroadcaster().BroadcastMessage({});
}

// Takes the current mark away from the layer. A locked or hidden layer that isn't current is just
// marked for redrawing. No undo is recorded here, which is why CurrentLayerUndoItem adds its own
// item before calling it.
void CPicLayer::SetActive()
{
    if (m_current || m_locked || m_hidden) {
        OnStateChange();
        m_current = false;
    }
}

void CPicLayer::SetFolderOpen(bool open)
{
    if (open == m_open)
        return;
    SaveUndo();
    InvalidateFlag(kRowChanged | kFramesChanged);
    m_open = open;
}

// ---------------------------------------------------------------------------
// Kinds and parents

void CPicLayer::InvalidateBetweenAll()
{
    for (CPicObj* child = m_firstChild; child; child = child->GetNext())
        if (CPicFrame* frame = AsFrame(child))
            frame->InvalidateBetween();
}

void CPicLayer::InvalFramesOfAncestors()
{
    changeclock::Tick();
    // Begins with this layer and goes up through parents of any kind. A count of -1 means not
    // known yet. The value -2 can't match a frame that FindFrame looks up, because it answers
    // frames up to 0 before it consults the remembered one.
    for (CPicLayer* a = this; a; a = a->m_parentLayer) {
        a->m_numFrames = -1;
        a->m_frameCache.clear();
        a->m_lastFrameAsked = -2;
    }
    if (CPicPage* page = Page())
        page->InvalNumFrames();
}

// Changes the kind alone; SetClipper deals with the members and the other kinds. Switching off
// gets past the test only for a mask, so a guide or a folder is not turned into a normal layer
// here.
void CPicLayer::SetClipLayer(bool on)
{
    if (on == IsClipper())
        return;
    if (CPicObj* below = m_prev)
        below->Invalidate(kInvalidateSelf);
    Invalidate(kInvalidateSelf);
    InvalidateFlag(kRowChanged);
    SaveUndo();
    m_layerType = on ? maskType : normalType;
    TellStage(kStateLocked);
}

// Frees the direct members only, each of which moves up to this layer's own parent. Deeper rows
// stay with their containers. The walk follows the sibling links, which Detach leaves alone, so
// detaching during it is fine.
void CPicLayer::DetachChildren()
{
    CPicPage* page = Page();
    if (!page)
        return;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = AsLayer(row);
        if (layer && layer->m_parentLayer == this)
            layer->Detach();
    }
}

void CPicLayer::SetClipper(bool on, bool maskBelow)
{
    if (on == IsClipper())
        return;
    // The members leave while this is still a mask, because Detach looks at the parent's kind to
    // decide whether tweens must be invalidated.
    if (!on)
        DetachChildren();
    if (on && IsGuide())
        SetGuide(false);
    SetClipLayer(on);
    // Takes in the row directly below if it is a normal layer, and locks both layers. AttachMask
    // comes after SetClipLayer, so the new member finds its parent already to be a mask.
    if (on && maskBelow) {
        CPicLayer* below = AsLayer(m_prev);
        if (below && below->m_layerType == normalType) {
            below->AttachMask(this);
            below->SetLocked(true, true);
            SetLocked(true, true);
        }
    }
    TellStage(kStateLocked);
}

bool CPicLayer::SetGuide(bool on)
{
    if (on && IsClipper())
        SetClipper(false, false);
    if (CPicPage* page = Page()) {
        // The guided layers are released whichever way the switch goes, even if the layer is a
        // guide already. They are collected first so that the iterator doesn't walk a group that
        // is changing under it.
        CGuidedLayerIter it(page, this);
        std::vector<CPicLayer*> guided;
        while (CPicLayer* l = it.Next())
            guided.push_back(l);
        for (CPicLayer* l : guided)
            l->Detach();
    }
    if (on == IsGuide())
        return IsGuide();
    InvalidateFlag(kRowChanged);
    if (IStagePlayerManager* stage = StageManager())
        stage->CacheChangedObjects(this, true);
    SaveUndo();
    m_layerType = on ? guideType : normalType;
    return on;
}

void CPicLayer::AttachGuide(CPicLayer* guide)
{
    if (guide == this)
        return;
    // The layer leaves its old guide or mask first, since it has one parent pointer. A null guide
    // stops after that and so means leaving the group. Being in a folder is not undone here;
    // attaching simply replaces the pointer.
    DetachGuide();
    DetachMask();
    SetClipLayer(false);
    if (!guide)
        return;
    InvalidateFlag(kRowChanged);
    // Saved before the kind is written, so that undo can give the new guide back its former kind.
    guide->SaveUndo();
    guide->m_layerType = guideType;
    InvalidateBetweenAll();
    SaveUndo();
    m_parentLayer = guide;
}

// Unlike AttachGuide, this doesn't set the kind of the new parent: pass a layer that is a mask
// already, or ClippedBy won't report it. A null mask just takes the layer out of its guide or mask
// group.
void CPicLayer::AttachMask(CPicLayer* mask)
{
    if (mask == this)
        return;
    DetachMask();
    DetachGuide();
    SetGuide(false);
    if (!mask) {
        if (IStagePlayerManager* stage = StageManager())
            stage->CacheChangedLayer(this);
        return;
    }
    InvalidateFlag(kRowChanged);
    mask->Invalidate(kInvalidateSelf);
    mask->SaveUndo();
    InvalidateBetweenAll();
    SaveUndo();
    m_parentLayer = mask;
    TellStage(kStateLocked);
}

// Moves the layer one level up, not to the top. For a layer under a mask that lies in a folder,
// the first call leaves it in the folder and the second takes it out. A layer without a parent is
// left untouched.
void CPicLayer::Detach()
{
    CPicLayer* parent = m_parentLayer;
    if (!parent)
        return;
    InvalidateFlag(kRowChanged);
    parent->SaveUndo();
    if (parent->IsGuide() || parent->IsClipper()) {
        parent->InvalidateBetweenAll();
        InvalidateBetweenAll();
    }
    SaveUndo();
    if (IStagePlayerManager* stage = StageManager()) {
        stage->CacheChangedLayer(this);
        stage->CacheChangedLayer(parent);
    }
    // The parent's frame count may rest on this member, so it and the counts above it are dropped.
    parent->InvalFramesOfAncestors();
    m_parentLayer = parent->m_parentLayer;
}

void CPicLayer::DetachGuide()
{
    // Acts only if the parent is a guide, so a layer that merely lies in a folder stays there.
    if (GetGuide())
        Detach();
}

void CPicLayer::DetachMask()
{
    if (ClippedBy())
        Detach();
}

void CPicLayer::ClearAttachedGuides()
{
    if (CPicPage* page = Page()) {
        // Collected before the first Detach, which changes the group that the iterator is walking.
        std::vector<CPicLayer*> guided;
        CGuidedLayerIter it(page, this);
        while (CPicLayer* l = it.Next())
            guided.push_back(l);
        for (CPicLayer* l : guided)
            l->Detach();
    }
}

void CPicLayer::ClearAttachedMasks()
{
    if (CPicPage* page = Page()) {
        std::vector<CPicLayer*> masked;
        CMaskedLayerIter it(page, this);
        while (CPicLayer* l = it.Next())
            masked.push_back(l);
        for (CPicLayer* l : masked)
            l->Detach();
    }
}

void CPicLayer::SetLayerUIType(int type, bool ask)
{
    if (type == GetLayerUIType())
        return;
    // Every change of kind goes through normal, so the cases below need not know what the layer
    // was. The inner call can't recurse again, because it asks for normal.
    if (type != normalLayerIndex)
        SetLayerUIType(normalLayerIndex, ask);
    // Worked out after the step through normal, since that step changes both the kind and the
    // parent. A layer still held by a guide or a mask is not free, but one in a folder is.
    const bool free = m_layerType == normalType && (!m_parentLayer || m_parentLayer->IsFolder());
    CPicLayer* above = AsLayer(m_next);
    switch (type) {
    case guideLayerIndex:
        if (free)
            SetGuide(true);
        break;
    case guidedLayerIndex:
        // The row above decides the group: either it is the guide itself or it already belongs to
        // one, which this layer then joins. With neither, the layer stays normal. The masked case
        // works in the same way.
        if (free && above) {
            if (above->IsGuide())
                AttachGuide(above);
            else if (CPicLayer* guide = above->GetGuide())
                AttachGuide(guide);
        }
        break;
    case maskLayerIndex:
        if (free)
            SetClipper(true, false);
        break;
    case maskedLayerIndex:
        if (free && above) {
            if (above->IsClipper())
                AttachMask(above);
            else if (CPicLayer* mask = above->ClippedBy())
                AttachMask(mask);
        }
        break;
    case folderLayerIndex:
        if (free) {
            bool content = false;
            for (CPicObj* child = m_firstChild; child; child = child->GetNext())
                if (CPicFrame* frame = AsFrame(child); frame && !frame->IsBlankKeyFrame())
                    content = true;
            if (ask && content &&
                SketchUtilities::DisplayMessageBox(
                    "$$$/IDS_CONFIRM_CHANGE_TO_FOLDER=Changing this layer into a folder will delete the contents "
                    "of the layer.  Are you sure you want to change it to a layer folder?",
                    alertstyle::kYesNo | alertstyle::kIconQuestion, false) != alertstyle::kAnswerYes)
                break;
            SetFolder();
        }
        break;
    default:
        // Normal (or an unknown type): a guided or masked layer leaves its
        // group; any other kind becomes a plain layer.
        if (m_layerType == normalType) {
            DetachGuide();
            DetachMask();
            break;
        }
        if (IsFolder()) {
            // The members lie in one unbroken run below the folder, so the first row that isn't a
            // descendant ends the walk. It must run before DetachChildren breaks the relation it
            // tests.
            for (CPicObj* row = m_prev; row; row = row->GetPrev()) {
                CPicLayer* layer = AsLayer(row);
                if (!layer || !layer->IsDescendent(this))
                    break;
                layer->InvalidateFlag(kRowChanged | kFramesChanged);
            }
        }
        InvalidateFlag(kRowChanged | kFramesChanged);
        // Comes first so that the record holds the old kind; the calls below save too, but find
        // the mark already set.
        SaveUndo();
        SetClipper(false, false);
        SetGuide(false);
        DetachChildren();
        m_layerType = normalType;
        InvalFrames();
        break;
    }
}

void CPicLayer::MotionObjectRemovedNotify(CPicFrame* frame)
{
    if (IsTweenLayer()) {
        // The given frame is skipped because it may still report its motion while it is being
        // removed. Another motion span keeps the layer a tween layer.
        for (CPicObj* child = m_firstChild; child; child = child->GetNext())
            if (CPicFrame* other = AsFrame(child); other && other != frame && other->IsMotionObject())
                return;
    }
    InvalidateFlag(kRowChanged);
    SaveUndo();
    m_animationType = 0;
}

// Releases the layer's members but leaves its own parent as it is, so a layer in a folder stays
// there.
void CPicLayer::SetNormal()
{
    if (m_layerType != normalType) {
        InvalidateFlag(kRowChanged | kFramesChanged);
        SaveUndo();
    }
    SetClipper(false, false);
    SetGuide(false);
    DetachChildren();
    m_layerType = normalType;
}

void CPicLayer::SetFolder()
{
    if (IsFolder())
        return;
    InvalidateFlag(kRowChanged | kFramesChanged);
    SaveUndo();
    SetNormal();
    m_layerType = folderType;
    m_animationType = 0;
    // The kind changed, so the count is taken from the keyframes once more.
    std::vector<CPicObj*> frames;
    // Gathered first so that clearing a keyframe can't upset the walk over the siblings; they are
    // then cleared from the last to the first.
    for (CPicObj* child = m_firstChild; child; child = child->GetNext())
        frames.push_back(child);
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        (*it)->Clear();
    // From now on the count comes from the folder's members and not from keyframes, so the old
    // value no longer applies.
    InvalFrames();
    ksadocmodel::messaging::GetLayerChangedMessageBroadcaster().BroadcastMessage({});
}

void CPicLayer::SetParentFolder(CPicLayer* folder)
{
    if (m_parentLayer)
        Detach();
    else
        SaveUndo();
    // A container can't go into itself or into one of its own members: the parent pointers would
    // form a ring, and the loops that climb them would not end.
    if (IsContainer() && folder && (folder == this || folder->IsDescendent(this)))
        return;
    InvalidateFlag(kRowChanged);
    SaveUndo();
    m_parentLayer = folder;
    // The folder is as long as its longest member, so its count and those above it must be taken
    // again.
    if (folder)
        folder->InvalFramesOfAncestors();
}

// Tells whether the candidate, or null for the top level, can be the parent at the row's present
// place. The possible parents are the containers that enclose the row above, and the row below
// must not be cut off from its own parent. With both neighbours in folder F, F fits and null
// doesn't; if the row below is at the top level, both F and null fit.
bool CPicLayer::CanHaveParent(const CPicLayer* candidate) const
{
    const CPicLayer* above = AsLayer(m_next);
    if (!above)
        return candidate == nullptr;
    if (!above->IsContainer())
        above = above->m_parentLayer;

    const CPicLayer* bound = nullptr;
    const CPicObj* row = m_prev;
    // A container's members move with it, so the neighbour below is the first row after them.
    if (IsContainer())
        while (row && AsLayer(const_cast<CPicObj*>(row)) &&
               AsLayer(const_cast<CPicObj*>(row))->IsDescendent(this))
            row = row->GetPrev();
    const CPicLayer* first = row ? AsLayer(const_cast<CPicObj*>(row)) : nullptr;
    if (first && first->m_parentLayer) {
        const CPicLayer* p = first->m_parentLayer;
        if (!p->IsContainer() || !above)
            return false;
        bool enclosing = false;
        for (const CPicLayer* a = above; a; a = a->m_parentLayer)
            if (a == p) {
                enclosing = true;
                break;
            }
        // The row below belongs to a group that doesn't reach past this place, so no parent fits
        // here.
        if (!enclosing)
            return false;
        bound = p;
    }

    // Climbs from the innermost container outwards and stops at the parent of the row below, or
    // after the top level if there is no such parent.
    for (const CPicLayer* a = above;; a = a->m_parentLayer) {
        if (a == candidate)
            return true;
        if (!a || a == bound)
            return false;
    }
}

CPicLayer* CPicLayer::FindOpenAncestor()
{
    // Finds the nearest container on display that isn't a closed folder. For a layer in closed
    // folder B inside open folder A, the layer is hidden and B is closed, so the result is A. A
    // plain layer at the top level gives its null parent.
    for (CPicLayer* l = this; l; l = l->m_parentLayer) {
        if (!l->InOpenFolder())
            continue;
        if (l->IsFolder() && !l->m_open)
            continue;
        return l->IsContainer() ? l : l->m_parentLayer;
    }
    return nullptr;
}

bool CPicLayer::CanBecomTweenLayer(const CPicFrame* frame) const
{
    // A layer that follows a guide can't hold motion spans. Apart from that, a filled keyframe
    // with another sort of tween rules it out; the given frame is left out of the check.
    if (GetGuide())
        return false;
    if (m_layerType != normalType && m_layerType != guideType && m_layerType != maskType)
        return true;
    for (CPicObj* child = m_firstChild; child; child = child->GetNext()) {
        CPicFrame* other = AsFrame(child);
        if (other && other != frame && !other->IsFrameEmpty() && other->GetSpanType() != 0 &&
            !other->IsMotionObject())
            return false;
    }
    return true;
}

void CPicLayer::SetToTweenLayer()
{
    InvalidateFlag(kRowChanged);
    SaveUndo();
    // A guide releases its guided layers before it becomes a tween layer.
    if (IsGuide()) {
        if (CPicPage* page = Page()) {
            CGuidedLayerIter it(page, this);
            std::vector<CPicLayer*> guided;
            while (CPicLayer* l = it.Next())
                guided.push_back(l);
            for (CPicLayer* l : guided)
                l->Detach();
        }
    }
    m_animationType = 1;
}

void CPicLayer::SetAnimationType(int type)
{
    if (type >= 0 && type <= 2)
        m_animationType = type;
}

CPicFrame* CPicLayer::Create()
{
    auto* frame = new CPicFrame;
    AddChild(frame, kLast);
    return frame;
}

void CPicLayer::Clear()
{
    m_current = false;
    // The group ties go while the layer is still on its page, because DetachChildren finds the
    // members through Page(). Done after the base Clear, rows could keep pointing to a cleared
    // parent.
    if (IsGuide() || IsClipper())
        DetachChildren();
    DetachChildren();
    DetachGuide();
    DetachMask();
    m_update.AddRange(0, kLastFrame);
    InvalidateFlag(kRowChanged | kFramesChanged);
    CPicObj::Clear();
}

// ---------------------------------------------------------------------------
// Frames

int CPicLayer::GetNumFrames()
{
    // A count of zero or more is still good and is returned as it is. Besides counting, the walk
    // below gives each keyframe its frame number, so FrameNum depends on this having run.
    if (m_numFrames >= 0)
        return m_numFrames;
    int count = 0;
    if (IsFolder()) {
        for (CPicObj* row = m_prev; row; row = row->GetPrev()) {
            CPicLayer* layer = AsLayer(row);
            if (!layer || !layer->IsDescendent(this))
                break;
            // Only direct members count here, since a nested folder already answers with the
            // longest of its own. The result is the maximum, not the sum.
            if (layer->m_parentLayer == this)
                count = std::max(count, layer->GetNumFrames());
        }
    } else {
        m_frameCache.clear();
        for (CPicObj* child = m_firstChild; child; child = child->GetNext()) {
            CPicFrame* frame = AsFrame(child);
            if (!frame)
                continue;
            frame->SetFrameNum(count);
            // Entries are half open. Durations 5, 3 and 4 give 0 to 5, 5 to 8 and 8 to 12, and a
            // count of 12.
            m_frameCache.push_back({count, count + frame->GetDuration(), frame});
            count += frame->GetDuration();
        }
    }
    m_numFrames = count;
    return count;
}

void CPicLayer::UpdateFrames()
{
    if (m_numFrames < 0)
        GetNumFrames();
}

void CPicLayer::InvalFrames()
{
    changeclock::Tick();
    // The remembered lookup must go together with the cache, or FindFrame could hand out a
    // keyframe that has been moved or cleared.
    m_lastFrameAsked = -2;
    m_lastFrameFound = nullptr;
    m_lastFrameOffset = 0;
    m_frameCache.clear();
    m_numFrames = -1;
    // Among the ancestors only folders take their count from their members, so guides and masks
    // keep theirs.
    for (CPicLayer* a = m_parentLayer; a; a = a->m_parentLayer)
        if (a->IsFolder())
            a->m_numFrames = -1;
    if (CPicPage* page = Page())
        page->InvalNumFrames();
}

CPicFrame* CPicLayer::FindFrame(int frame, int* offset)
{
    // Frame 0 and negative frames give the first keyframe with offset 0. Callers for which a
    // negative frame means something else have to test it themselves. Past the end the result is
    // null.
    if (frame <= 0) {
        if (offset)
            *offset = 0;
        for (CPicObj* child = m_firstChild; child; child = child->GetNext())
            if (CPicFrame* f = AsFrame(child))
                return f;
        return nullptr;
    }
    // Asking for the same frame again is answered from the last lookup, as long as the count is
    // still valid.
    if (frame != m_lastFrameAsked || m_numFrames < 0) {
        m_lastFrameAsked = frame;
        const int count = GetNumFrames();
        m_lastFrameFound = nullptr;
        m_lastFrameOffset = 0;
        if (frame < count && !m_frameCache.empty()) {
            // Finds the first entry that ends after the frame. With ends 5, 8 and 12, frame 5
            // gives the entry from 5 to 8 with offset 0, and frame 7 the same entry with offset 2.
            // An entry of zero length can't be found this way.
            auto it = std::upper_bound(m_frameCache.begin(), m_frameCache.end(), frame,
                [](int f, const frameCache& entry) { return f < entry.end; });
            if (it != m_frameCache.end() && it->start <= frame) {
                m_lastFrameFound = it->frame;
                m_lastFrameOffset = frame - it->start;
            }
        }
    }
    if (offset)
        *offset = m_lastFrameOffset;
    return m_lastFrameFound;
}

void CPicLayer::FrameChanged()
{
    Invalidate(kInvalidateSelf);
    m_update.AddRange(0, kLastFrame);
    InvalidateFlag(kFramesChanged);
    // Does nothing unless this is a guide, whose changes reach the tweens of the layers that
    // follow it.
    GuideChanged(0, kLastFrame);
}

void CPicLayer::GuideChanged(int first, int last)
{
    if (!IsGuide())
        return;
    CPicPage* page = Page();
    if (!page)
        return;
    CGuidedLayerIter it(page, this);
    while (CPicLayer* guided = it.Next()) {
        int offset = 0;
        CPicFrame* frame = guided->FindFrame(first, &offset);
        // Counted from the start of the keyframe found, hence the offset. For first 10 and last
        // 20, a keyframe that starts at 8 with duration 6 gives offset 2 and 12 frames; 6 are left
        // after it, which takes the walk up to but not including frame 20.
        int remaining = last - first + offset;
        while (frame && remaining > 0) {
            frame->InvalidateBetween();
            remaining -= frame->GetDuration();
            frame = AsFrame(frame->GetNext());
        }
    }
}

CPicFrame* CPicLayer::NewBlankFrame(int duration)
{
    auto* frame = new CPicFrame;
    // A detached frame records nothing of its own.
    frame->m_duration = duration;
    return frame;
}

void CPicLayer::InsertFrames(int at, int count)
{
    // A count of 0 changes nothing inside the layer, but past its end it still pads the layer up
    // to the given frame, which SeparateFrame relies on.
    if (CPicFrame* frame = FindFrame(at)) {
        if (count < 1)
            return;
        // Inside a motion tween span the later keyframes move with the frames.
        if (frame->IsMotionObject(true))
            frame->InsertFramesInMotionObject(at, count);
        else
            frame->SetDuration(frame->GetDuration() + count);
        return;
    }
    CPicFrame* last = AsFrame(m_lastChild);
    if (!last) {
        // An empty layer gets one blank keyframe that reaches from frame 0 to the end of the
        // inserted frames.
        if (at + count >= 1) {
            CPicFrame* frame = NewBlankFrame(at + count);
            AddChild(frame, kLast);
        }
        return;
    }
    const int first = last->FrameNum();
    // Past the end the last keyframe is stretched over the gap as well. If it starts at 5,
    // inserting 2 frames at 10 makes it 12 - 5 = 7 long, so the layer ends at 12.
    last->SetDuration(at + count - first);
}

void CPicLayer::InsertFrameAt(CPicFrame* frame, int at)
{
    if (at <= 0) {
        AddChild(frame, kFirst);
        return;
    }
    // Cuts the span that covers this frame, or pads the layer up to it, so that a keyframe border
    // falls exactly here and the new frame can go in after the one that holds the frame before.
    SeparateFrame(at, false, true);
    CPicFrame* before = FindFrame(at - 1);
    if (before)
        AddChild(frame, kAfterSibling, before);
    else
        AddChild(frame, kLast);
}

// Makes a keyframe border at the given frame, and returns false if a keyframe starts there
// already. Past the end the layer is padded, and makeKey decides whether a keyframe is added too.
bool CPicLayer::SeparateFrame(int at, bool makeKey, bool splitEase)
{
    int offset = 0;
    CPicFrame* frame = FindFrame(at, &offset);
    if (!frame || at < 0) {
        // Read before InsertFrames, which may append a blank keyframe to an empty layer; the new
        // key takes its mode from the keyframe that was there, or 0 if there was none.
        CPicFrame* lastBefore = AsFrame(m_lastChild);
        InsertFrames(at, 0);
        if (!makeKey)
            return true;
        CPicFrame* key = new CPicFrame;
        AddChild(key, kLast);
        key->SetKeyMode(lastBefore ? lastBefore->GetKeyMode() : 0);
        return true;
    }
    if (offset == 0)
        return false;
    // A motion tween span splits in two motion tween spans.
    if (makeKey && frame->IsMotionObject(true)) {
        const int before = frame->GetDuration();
        frame->SplitMotionObject(static_cast<unsigned>(at), false);
        // A changed duration shows that the span was split. If it is the same as before, the plain
        // cut below is made instead.
        if (frame->GetDuration() != before)
            return true;
    }
    // Both values are kept from before the cut, as SetDuration changes them. A keyframe at 4 with
    // duration 10, cut at 7, keeps 7 - 4 = 3 frames, and the new one gets 4 + 10 - 7 = 7.
    const int first = frame->FrameNum();
    const int duration = frame->GetDuration();
    Invalidate(kInvalidateChildren);
    // The area shown by the part that is cut off, here frames 7 to 13, joins the update region
    // while the old keyframe still covers it.
    CPicBounds bounds;
    bounds.m_windowFirst = at;
    bounds.m_windowLast = first + duration - 1;
    frame->GetBounds(&bounds, true, true);
    m_update.Add(&bounds);
    auto* key = new CPicFrame;
    AddChild(key, kAfterSibling, frame);
    frame->SetDuration(at - first);
    key->SetDuration(first + duration - at);
    key->SetKeyMode(frame->GetKeyMode());
    // A classic tween cut in two: the single curve is split where the cut
    // falls, the old keyframe easing the first part and the new one the
    // rest (the keyframe's undo state, saved by SetDuration, holds the
    // whole curve).
    if (splitEase && frame->GetSpanType() == CPicFrame::kClassicTween && frame->m_hasCustomEase &&
        frame->m_easeArray && key->m_easeArray) {
        key->m_hasCustomEase = frame->m_hasCustomEase;
        key->m_useSingleEaseCurve = frame->m_useSingleEaseCurve;
        // The split point is the share of the old span before the cut: offset 3 of 10 frames
        // splits the curve at 0.3.
        CustomEase& all = (*frame->m_easeArray)[CustomEase::kAll];
        (*key->m_easeArray)[CustomEase::kAll] = all.Split(static_cast<double>(offset) / duration);
    }
    return true;
}

void CPicLayer::ShortenFrame(CPicFrame* frame, int by, int at)
{
    // Worked out first, because taking frames out of the motion may already shorten the keyframe.
    // Setting the result outright then gives the same length in both cases.
    const int left = frame->GetDuration() - by;
    if (at >= 0 && frame->IsMotionObject(true) && frame->IsFrameIndexWithinSpan(static_cast<unsigned>(at)))
        frame->RemoveFramesFromMotionObject(at, by);
    frame->SetDuration(left);
}

void CPicLayer::RemoveFrames(int at, int count)
{
    // The start stays put, since later frames close up to it. With spans of 5, 3 and 4, removing 4
    // frames at 3 takes 2 from the first, then finds the second at 3 and takes its first 2,
    // leaving 3, 1 and 4.
    while (count > 0) {
        int offset = 0;
        CPicFrame* frame = FindFrame(at, &offset);
        if (!frame || at < 0)
            break;
        const int duration = frame->GetDuration();
        int removed = 0;
        if (offset > 0) {
            removed = std::min(count, duration - offset);
            ShortenFrame(frame, removed, at);
        } else if (duration > count) {
            ShortenFrame(frame, count, at);
            return;
        } else {
            if (frame->IsMotionObject(true))
                frame->RemoveMotionObject();
            frame->Clear();
            // Drops the lookup, so that the next round can't find the cleared keyframe again.
            InvalFrames();
            removed = duration;
        }
        count -= removed;
    }
}

void CPicLayer::DeleteFrames(int at, int count, bool removeIfBlank)
{
    if (count <= 0 || at < 0)
        return;
    // Empties the range but keeps the layer's length by filling it with blank frames. The
    // exception is made here: if removeIfBlank is set and the range has no content, the frames are
    // taken out and the layer gets shorter.
    if (removeIfBlank) {
        bool content = false;
        int f = at;
        while (f < at + count) {
            int offset = 0;
            CPicFrame* frame = FindFrame(f, &offset);
            if (!frame)
                break;
            if (!frame->IsBlankKeyFrame()) {
                content = true;
                break;
            }
            f += frame->GetDuration() - offset;
        }
        if (!content) {
            RemoveFrames(at, count);
            return;
        }
    }
    while (count > 0) {
        int offset = 0;
        CPicFrame* k = FindFrame(at, &offset);
        if (!k)
            break;
        CPicFrame* p = AsFrame(k->GetPrev());
        CPicFrame* n = AsFrame(k->GetNext());
        const int duration = k->GetDuration();
        // The range begins with this keyframe and ends inside it. The keyframe loses its first
        // frames, and a blank span of that length goes in front, joined to a blank keyframe
        // already there.
        if (offset == 0 && duration > count) {
            ShortenFrame(k, count, at);
            if (p && p->IsBlankKeyFrame()) {
                p->SetDuration(p->GetDuration() + count);
            } else {
                CPicFrame* blank = NewBlankFrame(count);
                AddChild(blank, kBeforeSibling, k);
            }
            return;
        }
        if (offset == 0) {
            const bool pBlank = p && p->IsBlankKeyFrame();
            const bool nBlank = n && n->IsBlankKeyFrame();
            if (pBlank && nBlank) {
                // Blank neighbours on both sides merge into one: lengths 3, 4 and 2 give a first
                // keyframe of 9, and the other two are cleared. The third length must be read
                // before its keyframe goes.
                p->SetDuration(p->GetDuration() + duration + n->GetDuration());
                n->Clear();
            } else if (pBlank) {
                p->SetDuration(p->GetDuration() + duration);
            } else if (nBlank) {
                n->SetDuration(n->GetDuration() + duration);
            } else {
                CPicFrame* blank = NewBlankFrame(duration);
                AddChild(blank, kBeforeSibling, k);
            }
            if (k->IsMotionObject(true))
                k->RemoveMotionObject();
            k->Clear();
            InvalFrames();
            // Unlike in RemoveFrames the start moves on, because the emptied frames still take up
            // their place.
            at += duration;
            count -= duration;
            continue;
        }
        // The range covers the tail of the span. With duration 10 and offset 7 the last 3 frames
        // turn blank, and the loop goes on behind them if the range is longer.
        const int rest = duration - offset;
        if (rest <= count) {
            ShortenFrame(k, rest, at);
            if (n && n->IsBlankKeyFrame()) {
                n->SetDuration(n->GetDuration() + rest);
            } else {
                CPicFrame* blank = NewBlankFrame(rest);
                AddChild(blank, kAfterSibling, k);
            }
            at += rest;
            count -= rest;
            continue;
        }
        // The range lies inside the span: a keyframe starts after the range
        // with the content shown there, and a blank keyframe fills it.
        CPicShape* shown = nullptr;
        // The content must be taken before the cut, while the tween can still work out what it
        // shows after the range. A motion span is left out, since splitting it gives two motion
        // spans.
        if (!k->IsMotionObject()) {
            shown = new CPicShape(true);
            try {
                k->ExtractFrame(at + count, shown, nullptr);
            } catch (...) {
                shown->Clear();
                throw;
            }
        }
        SeparateFrame(at + count, true, true);
        if (shown) {
            int made = -1;
            CPicFrame* next = FindFrame(at + count, &made);
            // The content goes only to a keyframe that starts exactly after the range; otherwise
            // it is cleared here, as it is when the extraction throws.
            if (next && made == 0 && !next->IsMotionObject())
                next->AddExtractedContent(shown);
            else
                shown->Clear();
        }
        // After the cut the span ends where the range does, so this takes off exactly the range.
        // For a span of 10 from frame 0 with 4 frames deleted at 3, it was cut at 7 and now loses
        // 7 - 3 = 4, giving 3 frames, 4 blank ones and 3 with content.
        ShortenFrame(k, k->FrameNum() + k->GetDuration() - at, at);
        CPicFrame* blank = NewBlankFrame(count);
        AddChild(blank, kAfterSibling, k);
        return;
    }
}

// ---------------------------------------------------------------------------
// Forwarding through the keyframes

bool CPicLayer::GetObjectsInTree(CObArray* objects)
{
    for (CPicObj* child = m_firstChild; child; child = child->GetNext())
        child->GetObjectsInTree(objects);
    return true;
}

bool CPicLayer::HasFilterInside()
{
    for (CPicObj* child = m_firstChild; child; child = child->GetNext())
        if (child->HasFilterInside())
            return true;
    return false;
}

bool CPicLayer::HasHiddenLayer()
{
    if (m_hidden)
        return true;
    for (CPicObj* child = m_firstChild; child; child = child->GetNext())
        if (child->HasHiddenLayer())
            return true;
    return false;
}

void CPicLayer::ClearHiddenLayerBitMap()
{
    for (CPicObj* child = m_firstChild; child; child = child->GetNext())
        child->ClearHiddenLayerBitMap();
}

void CPicLayer::Transform(MATRIX* matrix, bool a, bool b, bool c)
{
    for (CPicObj* child = m_firstChild; child; child = child->GetNext())
        child->Transform(matrix, a, b, c);
}

bool CPicLayer::HitTest(CPicHitTest* probe)
{
    // Only the keyframe that covers the asked frame takes part, here as in the comparing, snapping
    // and drawing below; past the layer's end there is none.
    CPicFrame* key = FindFrame(probe->frame);
    return key ? key->HitTest(probe) : false;
}

int CPicLayer::PathCompare(PATH* path, int frame, bool flag)
{
    CPicFrame* key = FindFrame(frame);
    return key ? key->PathCompare(path, frame, flag) : 1;
}

void CPicLayer::Snap(SnapRecord* record)
{
    if (CPicFrame* key = FindFrame(record->frame))
        key->Snap(record);
}

void CPicLayer::Draw(CDraw* draw)
{
    const bool announce = (draw->GetFlags() & CDraw::kWantsLayers) != 0;
    if (announce)
        draw->BeginLayer(m_name);
    if (CPicFrame* key = FindFrame(draw->GetFrame()))
        key->Draw(draw);
    // Stands outside the keyframe test, so that the begin and end calls stay paired for a layer
    // with nothing at this frame.
    if (announce)
        draw->EndLayer();
}

void CPicLayer::DrawMovie(IMovieBuilder* builder)
{
    const int id = builder->CreateNewLayerID(this);
    if (CPicFrame* key = FindFrame(builder->FrameNum()))
        key->DrawMovie(builder);
    builder->RestoreLayerID(id);
}

int CPicLayer::NextChange(int frame)
{
    int offset = 0;
    CPicFrame* key = FindFrame(frame, &offset);
    // Past the last keyframe nothing more can change, which kLastFrame stands for.
    return key ? key->NextChange(frame) : kLastFrame;
}

void CPicLayer::GetBounds(CPicBounds* bounds, bool noCenters, bool /*allLayers*/)
{
    // Starts with the keyframe that covers the first frame of the window and goes on to the last
    // one that begins within it, the window's last frame included. A window past the layer's end
    // adds nothing.
    CPicFrame* frame = FindFrame(bounds->m_windowFirst);
    for (; frame; frame = AsFrame(frame->GetNext())) {
        if (frame->FrameNum() > bounds->m_windowLast)
            break;
        frame->GetBounds(bounds, noCenters, true);
    }
}

void CPicLayer::GetRawBounds(CPicBounds* bounds)
{
    CPicFrame* frame = FindFrame(bounds->m_windowFirst);
    for (; frame; frame = AsFrame(frame->GetNext())) {
        if (frame->FrameNum() > bounds->m_windowLast)
            break;
        frame->GetRawBounds(bounds);
    }
}

void CPicLayer::ChildAdded(CPicObj* child)
{
    // The span before now runs up to a different keyframe, so its in-between frames no longer
    // hold.
    if (CPicFrame* before = AsFrame(child->GetPrev()))
        before->InvalidateBetween();
    if (CPicFrame* frame = AsFrame(child)) {
        if (frame->IsMotionObject() && !IsTweenLayer()) {
            // A motion span on a layer of other tweens loses its tween; on
            // a layer without them it makes the layer a motion-tween layer.
            bool otherTweens = GetGuide() != nullptr;
            if (m_layerType == normalType || m_layerType == guideType || m_layerType == maskType)
                for (CPicObj* c = m_firstChild; c; c = c->GetNext()) {
                    CPicFrame* other = AsFrame(c);
                    if (other && other != frame && !other->IsFrameEmpty() && other->GetSpanType() != 0 &&
                        !other->IsMotionObject())
                        otherTweens = true;
                }
            if (otherTweens)
                frame->SetToStatic();
            else
                SetToTweenLayer();
        } else if (IsTweenLayer() && !frame->IsMotionObject() && frame->GetSpanType() != 0) {
            frame->SetToStatic();
        }
    }
    Invalidate(kInvalidateSelf);
    m_update.AddRange(0, kLastFrame);
    InvalidateFlag(kFramesChanged);
    GuideChanged(0, kLastFrame);
    CPicObj::ChildAdded(child);
    InvalFrames();
}

void CPicLayer::ChildRemoved(CPicObj* child)
{
    if (AsFrame(child) && IsTweenLayer()) {
        bool motion = false;
        // The removed child may still be in the list, so it is skipped by name. Without another
        // motion span the layer stops being a tween layer.
        for (CPicObj* c = m_firstChild; c; c = c->GetNext())
            if (c != child && AsFrame(c) && AsFrame(c)->IsMotionObject())
                motion = true;
        if (!motion)
            m_animationType = 0;
    }
    Invalidate(kInvalidateSelf);
    m_update.AddRange(0, kLastFrame);
    InvalidateFlag(kFramesChanged);
    GuideChanged(0, kLastFrame);
    CPicObj::ChildRemoved(child);
    InvalFrames();
    if (IStagePlayerManager* stage = StageManager())
        stage->CacheChangedLayer(this);
}

// ---------------------------------------------------------------------------
// Undo

CPicLayerUndoItem::CPicLayerUndoItem(CPicLayer* layer)
    : m_layer(layer), m_name(layer->m_name), m_layerColor(layer->m_layerColor), m_height(layer->m_height),
      m_heightMultiplier(layer->m_heightMultiplier), m_layerType(layer->m_layerType),
      m_parentLayer(layer->m_parentLayer), m_open(layer->m_open),
      m_outlineView(static_cast<uint8_t>(layer->m_outlineView & 0xFF)), m_locked(layer->m_locked),
      m_hidden(layer->m_hidden), m_autoNamed(layer->m_autoNamed), m_animationType(layer->m_animationType)
{
}

void CPicLayerUndoItem::Apply()
{
    CPicLayer* l = m_layer;
    // Saves the present state for redo before anything is overwritten.
    l->SaveUndo();

    // These comparisons need the layer's old values, so they are made before the fields are
    // written, and the stage is told at the end.
    const bool stateDiffers = l->m_hidden != m_hidden || l->OutlineViewMode() != m_outlineView ||
                              l->m_locked != m_locked || l->m_layerType != m_layerType;
    // True if the layer is locked under a locked mask on either side of the change: under the mask
    // it returns to, or under the one it is leaving.
    const bool lockedMask = (m_parentLayer && m_parentLayer->IsClipper() && m_parentLayer->m_locked && m_locked) ||
                            (l->ClippedBy() && l->m_parentLayer != m_parentLayer && l->m_parentLayer->m_locked &&
                                l->m_locked);
    const bool colourCounts = l->m_layerColor != m_layerColor && (m_outlineView || l->StageShowsLayerColor());
    const bool refresh = stateDiffers || lockedMask || colourCounts;
    const bool lockChanged = l->m_locked != m_locked;

    l->m_name = CleanLayerName(m_name);
    l->m_autoNamed = m_autoNamed;
    ksadocmodel::messaging::GetLayerNameChangedMessageBroadcaster().BroadcastMessage({});

    if (l->m_layerType != m_layerType)
        l->InvalFrames();
    // The fields are written directly because the setters would do more, such as releasing members
    // or passing a state down a folder. Members that were detached in the step get their parent
    // back through their own records.
    l->m_layerType = m_layerType;
    l->m_outlineView = m_outlineView;
    l->m_layerColor = m_layerColor;
    l->m_height = m_height;
    if (l->m_heightMultiplier != m_heightMultiplier && m_heightMultiplier > 0) {
        l->OnStateChange();
        l->m_heightMultiplier = m_heightMultiplier;
    }
    l->m_parentLayer = m_parentLayer;
    l->m_open = m_open;
    l->m_locked = m_locked;
    l->m_hidden = m_hidden;
    changeclock::Tick();
    l->m_animationType = m_animationType;
    l->InvalidateFlag(CPicLayer::kRowChanged | CPicLayer::kFramesChanged);

    if (refresh) {
        if (IStagePlayerManager* stage = l->StageManager()) {
            stage->CacheChangedLayer(l);
            if (lockChanged)
                stage->SelectObject(nullptr, false);
        }
    }
    l->ClearMotionPathShapes();
}

CPicObj* CPicLayer::FindMaskObject(int frame, MATRIX& m)
{
    // The matrix is set even when the result is null, so the caller gets a usable one in every
    // case.
    MatrixIdentity(&m);
    if (!IsClipper())
        return nullptr;
    int offset = 0;
    CPicFrame* key = FindFrame(frame, &offset);
    return key ? FindMaskingObject(key, offset, m) : nullptr;
}

namespace {

// A damaged document may place a symbol inside itself.
constexpr int kMaskSearchDepth = 64;

CPicObj* FindMasking(CPicObj* object, int frame, MATRIX& m, int depth)
{
    // The limit ends the search in a symbol that contains itself; each step through a symbol,
    // page, layer or keyframe uses up one level.
    if (!object || depth > kMaskSearchDepth)
        return nullptr;
    if (object->IsPicShape()) {
        // A shape without edges of its own doesn't mask, but the search goes on through its
        // children below, so the contents of a group are found.
        if (static_cast<CPicShape*>(object)->shape.nEdges != 0)
            return object;
    } else if (object->IsPicSymbol()) {
        auto* instance = static_cast<CPicSymbol*>(object);
        CDocumentPage* page = instance->GetLibraryPage();
        CPicPage* content = page ? page->GetContent() : nullptr;
        if (!content)
            return nullptr;
        MATRIX accumulated;
        instance->GetMatrix(&accumulated);
        // The search inside the symbol uses the symbol's own frame number and starts from its
        // matrix. That product is joined to the caller's matrix only on success, so a fruitless
        // branch leaves it unchanged for the next sibling.
        CPicObj* found = FindMasking(content, instance->CalcFrameNum(frame), accumulated, depth + 1);
        if (found)
            MatrixConcat(&accumulated, &m, &m);
        return found;
    } else if (CPicLayer* layer = object->GetCPicLayerPtr()) {
        int offset = 0;
        CPicFrame* key = layer->FindFrame(frame, &offset);
        // From here on the frame is the offset within the keyframe, no longer the layer's frame
        // number.
        return key ? FindMasking(key, offset, m, depth + 1) : nullptr;
    } else if (!object->GetCPicFramePtr() && !dynamic_cast<CPicPage*>(object) && !object->GetFirstChild()) {
        // Bitmaps, videos, texts and other leaves always have a shape.
        return object;
    }
    // Children are searched depth first in list order, and the first object found ends the search.
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        if (CPicObj* found = FindMasking(child, frame, m, depth + 1))
            return found;
    return nullptr;
}

} // namespace

CPicObj* CPicLayer::FindMaskingObject(CPicObj* object, int frame, MATRIX& m)
{
    return FindMasking(object, frame, m, 0);
}
