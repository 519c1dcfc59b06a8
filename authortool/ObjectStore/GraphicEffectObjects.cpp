/*
 * Edits filter lists on objects and keeps the key objects along a chain of classic tweens in step,
 * so that both ends of a tween hold the same filter kinds in the same order. Edits work on a
 * cloned list that is handed to the owner's GraphicEffectInstance, which clones it again, saves
 * undo and marks the bitmaps dirty. After an edit, ChangeLinkedGraphicEffectsList carries it to
 * neighbouring keyframes, either by repeating the move or by matching the lists. Copy and paste
 * share one clipboard list that holds its own clones.
 */
#include "ObjectStore/GraphicEffectObjects.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicObjVector.h"
#include "mivrel/Collections.h"

namespace {

GraphicEffectInstance* EffectsOf(CPicObj* object)
{
    return object ? object->GetGraphicEffect() : nullptr;
}

const CObList* FiltersOf(CPicObj* object)
{
    GraphicEffectInstance* e = EffectsOf(object);
    return e ? e->GetFilters() : nullptr;
}

OwnedGraphicEffectList CloneList(const CObList* list)
{
    OwnedGraphicEffectList copy(new CObList(10));
    CopyGraphicEffectList(copy.get(), list);
    return copy;
}

// Saves undo and does nothing when the list is unchanged; the two -1 indexes tell a motion tween
// that this is neither a move nor a removal. A null list clears the filters.
void Change(CPicObj* object, const CObList* list)
{
    if (GraphicEffectInstance* e = EffectsOf(object))
        e->ChangeGraphicEffectsList(list, 1, 1, -1, -1);
}

std::vector<CGraphicEffect*> Elements(const CObList* list)
{
    std::vector<CGraphicEffect*> out;
    if (list)
        for (POSITION pos = list->GetHeadPosition(); pos;)
            out.push_back(static_cast<CGraphicEffect*>(const_cast<CObject*>(list->GetNext(pos))));
    return out;
}

// Compares effect IDs position by position and ignores the filters' settings, so two blurs of
// different strength match. A null element never matches.
bool SameKinds(const CObList* a, const CObList* b)
{
    const std::vector<CGraphicEffect*> x = Elements(a), y = Elements(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!x[i] || !y[i] || x[i]->GetEffectID() != y[i]->GetEffectID())
            return false;
    return true;
}

CPicFrame* NextKeyframe(CPicFrame* frame)
{
    CPicObj* next = frame->GetNext();
    return next ? next->GetCPicFramePtr() : nullptr;
}

CPicFrame* PreviousKeyframe(CPicFrame* frame)
{
    CPicObj* previous = frame->GetPrev();
    return previous ? previous->GetCPicFramePtr() : nullptr;
}

struct ClipboardDeleter {
    void operator()(CObList* list) const { FreeGraphicEffectsList(list); }
};
std::unique_ptr<CObList, ClipboardDeleter>& Clipboard()
{
    static std::unique_ptr<CObList, ClipboardDeleter> clipboard;
    return clipboard;
}

} // namespace

// The runtime classes must be identical; an object of a derived class does not match one of its
// base class.
bool BothSupportGraphicEffectsAndTypesMatch(CPicObj* a, CPicObj* b)
{
    GraphicEffectInstance* ea = EffectsOf(a);
    GraphicEffectInstance* eb = EffectsOf(b);
    return ea && eb && ea->Supports(GraphicEffectInstance::kSupportsFilters) &&
           eb->Supports(GraphicEffectInstance::kSupportsFilters) && a->GetRuntimeClass() == b->GetRuntimeClass();
}

// Returns true when the lists already matched and nothing was changed, false when either object
// may have been given a new list.
bool MatchGraphicEffectsList(CPicObj* a, CPicObj* b, bool clearSecondWhenFirstHasNone)
{
    const CObList* la = FiltersOf(a);
    const CObList* lb = FiltersOf(b);
    if (!la && !lb)
        return true;
    if (la && lb && SameKinds(la, lb))
        return true;
    if (!la) {
        // With the flag set, the first object's lack of filters wins and the second loses its own;
        // otherwise the first gets neutral counterparts of the second's filters.
        if (clearSecondWhenFirstHasNone) {
            Change(b, nullptr);
        } else {
            OwnedGraphicEffectList neutral(CreateDummyGraphicEffectList(lb));
            Change(a, neutral.get());
        }
        return false;
    }
    if (!lb) {
        OwnedGraphicEffectList neutral(CreateDummyGraphicEffectList(la));
        Change(b, neutral.get());
        return false;
    }
    const bool aIsLong = la->GetCount() >= lb->GetCount();
    // Both lists are cloned because the loops below take them apart, while the originals belong to
    // the instances.
    OwnedGraphicEffectList longer = CloneList(aIsLong ? la : lb);
    OwnedGraphicEffectList shorter = CloneList(aIsLong ? lb : la);
    OwnedGraphicEffectList merged(new CObList(10));
    const int longCount = longer->GetCount();
    POSITION pos = longer->GetHeadPosition();
    // Walks the longer list and consumes the shorter one from its head only on a matching kind,
    // filling each gap with a neutral filter. Longer blur, glow against shorter glow gives merged
    // neutral blur, glow.
    for (int i = 0; i < longCount && pos; ++i) {
        CGraphicEffect* f = static_cast<CGraphicEffect*>(longer->GetNext(pos));
        CGraphicEffect* head = shorter->IsEmpty() ? nullptr : static_cast<CGraphicEffect*>(shorter->GetHead());
        if (head && f && head->GetEffectID() == f->GetEffectID()) {
            merged->AddTail(shorter->RemoveHead());
        } else if (CGraphicEffect* neutral = f ? f->CreateDummyGraphicEffect() : nullptr) {
            merged->AddTail(neutral);
        }
    }
    // Filters left in the shorter list go to the end of merged, with neutral partners appended to
    // longer. Blur, glow against glow, blur ends as blur, glow, neutral blur and neutral blur,
    // glow, blur.
    while (!shorter->IsEmpty()) {
        auto* g = static_cast<CGraphicEffect*>(shorter->RemoveHead());
        merged->AddTail(g);
        if (CGraphicEffect* neutral = g ? g->CreateDummyGraphicEffect() : nullptr)
            longer->AddTail(neutral);
    }
    // Without appended neutrals the longer list still equals its owner's, so only the other object
    // needs changing.
    const bool grew = longer->GetCount() > longCount;
    if (aIsLong) {
        if (grew)
            Change(a, longer.get());
        Change(b, merged.get());
    } else {
        Change(a, merged.get());
        if (grew)
            Change(b, longer.get());
    }
    return false;
}

// Here toIndex is an insertion point counted before the removal, so fromIndex and fromIndex + 1
// both leave the order as it is. A negative toIndex deletes the filter.
void RearrangeGraphicEffectsList(CPicObj* object, int fromIndex, int toIndex)
{
    const CObList* filters = FiltersOf(object);
    if (fromIndex < 0 || toIndex == fromIndex || toIndex == fromIndex + 1 || !filters)
        return;
    OwnedGraphicEffectList copy = CloneList(filters);
    POSITION from = copy->FindIndex(fromIndex);
    CObject* moved = from ? copy->GetAt(from) : nullptr;
    if (!moved)
        return;
    if (toIndex < 0) {
        copy->RemoveAt(from);
        // RemoveAt only unlinks the element, so the clone has to be deleted here.
        delete static_cast<CGraphicEffect*>(moved);
    } else {
        // Inserting before removing keeps toIndex valid. Moving 0 to 2 in A, B, C gives A, B, A,
        // C, then B, A, C; an index past the end appends.
        POSITION before = copy->FindIndex(toIndex);
        if (before)
            copy->InsertBefore(before, moved);
        else
            copy->AddTail(moved);
        copy->RemoveAt(from);
    }
    if (GraphicEffectInstance* e = EffectsOf(object))
        e->ChangeGraphicEffectsList(copy.get(), 1, 1, -1, -1);
}

// Call this after the object's own list has changed, since matching reads its current filters.
// Only a keyframe's key object spreads its change.
void ChangeLinkedGraphicEffectsList(CPicObj* object, int fromIndex, int toIndex)
{
    if (!object)
        return;
    CPicFrame* keyframe = object->GetCPicFramePtr();
    for (CPicObj* node = object->GetParent(); !keyframe && node; node = node->GetParent())
        keyframe = node->GetCPicFramePtr();
    if (!keyframe || keyframe->GetKeyObject() != object)
        return;
    // A false result ends the walk at the first key object that lacks filter support or has
    // another class. A negative fromIndex matches whole lists; otherwise the same move or removal
    // is repeated by index.
    auto carry = [&](CPicObj* key) {
        if (!BothSupportGraphicEffectsAndTypesMatch(object, key))
            return false;
        if (fromIndex < 0)
            MatchGraphicEffectsList(object, key, true);
        else
            RearrangeGraphicEffectsList(key, fromIndex, toIndex);
        return true;
    };
    for (CPicFrame* current = keyframe; current->GetSpanType() == CPicFrame::kClassicTween;) {
        CPicFrame* next = NextKeyframe(current);
        if (!next || !carry(next->GetKeyObject()))
            break;
        current = next;
    }
    // A span's type sits on the keyframe that starts it, so going backwards the previous keyframe
    // is tested, where the forward walk tests the current one.
    for (CPicFrame* current = keyframe;;) {
        CPicFrame* previous = PreviousKeyframe(current);
        if (!previous || previous->GetSpanType() != CPicFrame::kClassicTween || !carry(previous->GetKeyObject()))
            break;
        current = previous;
    }
}

bool HasFiltersClipboard()
{
    return Clipboard() && !Clipboard()->IsEmpty();
}

const CObList* GetFiltersClipboard()
{
    return Clipboard().get();
}

bool CopyFiltersFromIndex(const CObList* list, int index)
{
    if (!list)
        return false;
    if (!Clipboard())
        Clipboard().reset(new CObList(10));
    if (index < 0) {
        CopyGraphicEffectList(Clipboard().get(), list);
        return true;
    }
    CGraphicEffect* filter = GetGraphicEffectAt(list, index);
    if (!filter)
        return false;
    // This temporary list only borrows the filter, which still belongs to the source list; the
    // clipboard receives a clone.
    CObList one(10);
    one.AddTail(filter);
    CopyGraphicEffectList(Clipboard().get(), &one);
    one.RemoveAll();
    return true;
}

bool CopyFiltersFromSelectedObs(const TVectorOfPicObj& objects, int index)
{
    for (CPicObj* object : objects) {
        GraphicEffectInstance* e = EffectsOf(object);
        if (!e || !e->Supports(GraphicEffectInstance::kSupportsFilters))
            continue;
        const CObList* filters = e->GetFilters();
        // The first object that has a filter at the index supplies the copy: index 2 needs at
        // least three filters. The test against zero matters for a negative index, which copies
        // the whole list.
        if (filters && filters->GetCount() > 0 && filters->GetCount() > index)
            return CopyFiltersFromIndex(filters, index);
    }
    return false;
}

bool DoPasteToObject(const TVectorOfPicObj& objects)
{
    bool handled = false;
    for (CPicObj* object : objects) {
        GraphicEffectInstance* e = EffectsOf(object);
        if (!e || !e->Supports(GraphicEffectInstance::kSupportsFilters))
            continue;
        OwnedGraphicEffectList list = CloneList(e->GetFilters());
        int at = std::max(e->GetSelectedFilterIndex(), 0);
        // A stale selection is pulled back to the last filter; an empty list gives -1.
        if (at >= list->GetCount())
            at = list->GetCount() - 1;
        AppendGraphicEffectList(list.get(), Clipboard().get(), at);
        e->ChangeGraphicEffectsList(list.get(), 1, 1, -1, -1);
        ChangeLinkedGraphicEffectsList(object, -1, -1);
        handled = true;
    }
    return handled;
}
