// Keyboard focus among the stage's objects (Tab), the symbols in library
// name order for the page keys, the spring-loaded tool key and the
// selected objects drawn from cached bitmaps.
#include "SketchView/FocusManager.h"

#include <algorithm>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"

namespace {

// Moves the selection from object to object on the stage, and also serves the view with symbols in
// name order and a list of objects tied to bitmaps. OnSelectStageObject drives the walk: it finds
// the selected object, asks for its neighbour in the same frame, and goes from layer to layer when
// the frame has no more. The object found is then selected as an undo step. m_startLayer links
// these steps: it is set before the layers are walked, and reaching it again means the walk has
// gone full circle. Inside a group a simpler search over the group's objects replaces the walk.
constexpr int kFocusEditChangeSelection = 12;
// Bounds the search for a usable layer, so that it ends even if the start layer is never met.
constexpr int kFocusLayerSteps = 5000;
// Bounds the walk itself. A start frame holding nothing but screen objects is not empty, yet
// yields no candidate, so without this limit the walk could go round forever.
constexpr int kFocusPasses = 4097;

CPicLayer* FocusLayerOf(CPicObj* row)
{
    return row && row->IsPicLayer() ? static_cast<CPicLayer*>(row) : nullptr;
}

// The layer list runs from the top layer (the page's last child) down.
CPicLayer* FocusStepLayer(CPicObj* row, bool forward)
{
    for (CPicObj* next = forward ? row->GetPrev() : row->GetNext(); next;
         next = forward ? next->GetPrev() : next->GetNext())
        if (CPicLayer* layer = FocusLayerOf(next))
            return layer;
    return nullptr;
}

// Where the walk re-enters the list after running off its end: at the top layer going forward, at
// the bottom one going backward.
CPicLayer* FocusEndLayer(CPicObj* page, bool forward)
{
    for (CPicObj* row = forward ? page->GetLastChild() : page->GetFirstChild(); row;
         row = forward ? row->GetPrev() : row->GetNext())
        if (CPicLayer* layer = FocusLayerOf(row))
            return layer;
    return nullptr;
}

// The motion path of a motion tween keyframe, which the walk takes as the
// frame's front-most stop; null for any other frame.
CPicObj* FocusMotionPathOf(CPicFrame* frame)
{
    return frame && frame->IsMotionObject(true) ? frame->GetMotionPathShape() : nullptr;
}

} // namespace

CPicObj* FocusManager::GetSelectedObj(CPicFrame* frame, bool forward)
{
    if (!frame)
        return nullptr;
    CPicObj* path = FocusMotionPathOf(frame);
    const bool pathSelected = path && path->IsSelected();
    // A frame's children run from the back-most (first) to the front-most.
    if (forward) {
        // The search runs against the direction of travel, so that the walk leaves a multiple
        // selection at its far end. With A, B and C from back to front and A and B selected,
        // forward starts from B and backward from A.
        for (CPicObj* o = frame->GetLastChild(); o; o = o->GetPrev())
            if (o->IsSelected())
                return o;
        return pathSelected ? path : nullptr;
    }
    if (pathSelected)
        return path;
    for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
        if (o->IsSelected())
            return o;
    return nullptr;
}

CPicObj* FocusManager::GetNextObjInFrame(CPicObj* from, CPicFrame* frame, bool forward)
{
    if (!frame)
        return nullptr;
    // The motion path comes after the frame's objects going forward and
    // before them going backward.
    CPicObj* path = FocusMotionPathOf(frame);
    // Stays null when the starting object belongs to some other parent, and the result is then
    // null.
    CPicObj* next = nullptr;
    if (!from) {
        if (!forward && path)
            return path;
        next = forward ? frame->GetFirstChild() : frame->GetLastChild();
    } else if (from == path) {
        // The path names its frame as parent but is none of its children.
        if (forward)
            return nullptr;
        next = frame->GetFirstChild();
        forward = true;
    } else if (from->GetParent() == frame) {
        if (forward && path)
            return path;
        next = forward ? from->GetNext() : from->GetPrev();
    }
    // Screen objects are never offered as stops; a frame with nothing else gives null.
    while (next && next->IsScreenObj())
        next = forward ? next->GetNext() : next->GetPrev();
    return next;
}

bool FocusManager::GetNextLegitLayer(CSketchView* view, CPicLayer* from, CPicLayer** out, bool forward)
{
    if (!from || !out)
        return false;
    CPicObj* page = from->GetParent();
    CPicLayer* layer = from;
    for (int step = 0; step <= kFocusLayerSteps; ++step) {
        CPicLayer* next = FocusStepLayer(layer, forward);
        // Compared before the locked and hidden tests below, so the start layer is returned even
        // when it would be skipped. The caller relies on this to notice a full circle.
        if (next && next == m_startLayer) {
            *out = next;
            return true;
        }
        // Past the last row the search goes on from the other end of the page. The layer found
        // there still has to pass the same tests.
        if (!next) {
            if (!view || !page)
                return false;
            next = FocusEndLayer(page, forward);
            if (!next)
                return false;
            if (next == m_startLayer) {
                *out = next;
                return true;
            }
        }
        // Advanced before the tests, so that a skipped layer becomes the place the next step
        // starts from.
        layer = next;
        if (next->IsLayerLocked() || next->IsHidden() || next->IsFolder() || next->IsScreenLayer())
            continue;
        *out = next;
        return true;
    }
    return false;
}

bool FocusManager::SelectObjTrans(CSketchView* view, CPicObj* object)
{
    if (!view || !object)
        return false;
    TryAsUndoStep(view->GetPage(), TransactionDescriptor(kFocusEditChangeSelection), [&] {
        // An object already selected leaves the selection as it is; otherwise the old selection is
        // dropped first, so that the new object ends up alone. The proxy is cleared in both cases.
        if (!object->IsSelected()) {
            view->SelectAll(false, false, true, nullptr, false);
            object->Select(true, false);
        }
        view->ClearSelProxy();
    });
    return true;
}

// Gives the first unselected object after a selected one, or else the first unselected one of all.
// With A, B, C and D in walking order, B selected gives C and D selected gives A; with all
// selected the result is null.
CPicObj* FocusManager::NextInGroup(CSketchView* view)
{
    CPicObj* firstUnselected = nullptr;
    bool afterSelected = false;
    CViewParentIter iter(view, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext()) {
            if (o->IsSelected()) {
                afterSelected = true;
                continue;
            }
            if (afterSelected)
                return o;
            if (!firstUnselected)
                firstUnselected = o;
        }
    return firstUnselected;
}

void FocusManager::OnSelectStageObject(bool forward)
{
    CSketchView* view = GetActiveSketchView();
    if (!view || !m_enabled)
        return;
    if (view->InGroup()) {
        if (CPicObj* next = NextInGroup(view))
            SelectObjTrans(view, next);
        return;
    }
    // Cleared before the early return below, so that no layer from an earlier walk is left behind.
    m_startLayer = nullptr;
    const int index = view->ActiveFrame();
    CPicLayer* active = view->ActiveLayer();
    if (!active)
        return;
    // May be null when the active layer has nothing at this frame. Both lookups below accept that
    // and return null, and the walk goes on to the other layers.
    CPicFrame* frame = active->FindFrame(index);
    CPicObj* start = GetSelectedObj(frame, forward);
    CPicObj* candidate = GetNextObjInFrame(start, frame, forward);
    m_startLayer = active;
    CPicLayer* layer = active;
    // With active layer A, locked layer B and layer C, the first pass goes straight to C. If C is
    // empty at this frame, the second pass wraps round to A and takes its first object in the
    // walking direction, which may be the one already selected.
    for (int pass = 0; !candidate && pass < kFocusPasses; ++pass) {
        CPicLayer* next = nullptr;
        if (!GetNextLegitLayer(view, layer, &next, forward))
            return;
        // Moved on before the frame is looked at, so that the continue below resumes from this
        // layer and does not find it again.
        layer = next;
        CPicFrame* found = nullptr;
        if (next == m_startLayer) {
            // Back where the walk began: it goes round inside the start
            // frame, if that holds anything.
            if (!frame || !frame->GetFirstChild())
                return;
            found = frame;
        } else {
            found = next->FindFrame(index);
            if (!found || !found->GetFirstChild())
                continue;
        }
        // With no starting object, the frame is entered at its back-most object going forward.
        // Going backward it is entered at its motion path, if it has one, or else at its
        // front-most object.
        candidate = GetNextObjInFrame(nullptr, found, forward);
    }
    if (candidate)
        SelectObjTrans(view, candidate);
}

// ---------------------------------------------------------------------------
// The view's services

void CSketchView::SpringLoadTool(unsigned key)
{
    m_toolMachine->DoKeyDown(key, false);
    // Done after the key has reached the tool machine, so that the cursor can follow the tool it
    // leaves active.
    UpdateCursor(false, true);
}

// Built afresh on each call, so pointers and order are as current as the library. Without a
// document the list is empty, which callers treat like a library with no symbols.
std::vector<CDocumentPage*> CSketchView::SymbolsInNameOrder()
{
    std::vector<CDocumentPage*> symbols;
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return symbols;
    std::vector<CLibraryItem*> items;
    doc->BuildSortedLibraryItemList(items, 2);
    for (CLibraryItem* item : items)
        symbols.push_back(dynamic_cast<CDocumentPage*>(item));
    return symbols;
}

CDocumentPage* CSketchView::GetLexicallyFirstSymbol()
{
    const std::vector<CDocumentPage*> symbols = SymbolsInNameOrder();
    return symbols.empty() ? nullptr : symbols.front();
}

CDocumentPage* CSketchView::GetLexicallyLastSymbol()
{
    const std::vector<CDocumentPage*> symbols = SymbolsInNameOrder();
    return symbols.empty() ? nullptr : symbols.back();
}

CDocumentPage* CSketchView::GetLexicallylPreviousSymbol(CDocumentPage* page)
{
    const std::vector<CDocumentPage*> symbols = SymbolsInNameOrder();
    const auto at = std::find(symbols.begin(), symbols.end(), page);
    // A page not in the list gives the last symbol, while the first symbol has no predecessor:
    // with A, B and C, the result is B for C, null for A and C for an unlisted page.
    if (at == symbols.end())
        return symbols.empty() ? nullptr : symbols.back();
    return at == symbols.begin() ? nullptr : *(at - 1);
}

CDocumentPage* CSketchView::GetLexicallyNextSymbol(CDocumentPage* page)
{
    const std::vector<CDocumentPage*> symbols = SymbolsInNameOrder();
    const auto at = std::find(symbols.begin(), symbols.end(), page);
    // There is no wrapping to the first symbol, and an unlisted page gives null. The first test
    // must come first, as at + 1 is not valid at the end.
    if (at == symbols.end() || at + 1 == symbols.end())
        return nullptr;
    return *(at + 1);
}

// Objects are appended and the list is not cleared, so a caller wanting only these must pass an
// empty one.
void CSketchView::GetSelectedSymbolBitmapObjectList(std::vector<CPicObj*>& list, bool selectedOnly, bool skipOldScript)
{
    CSketchDoc* doc = GetDocument();
    if (!doc || (skipOldScript && doc->GetASVersion() <= 2))
        return;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext()) {
            if (selectedOnly && !o->IsSelected())
                continue;
            const GraphicEffectInstance* effects = o->GetGraphicEffect();
            const bool cached = effects && effects->ExportsAsBitmap();
            // Either reason is enough: an effect that exports as a bitmap, or a shape without the
            // drawing object bit. An object meeting both is still added once.
            const bool plainShape = o->IsPicShape() && (o->GetObjectBits() & CPicShape::kDrawingObject) == 0;
            if (cached || plainShape)
                list.push_back(o);
        }
}
