// Internal to the page's editing operations: running one edit as one
// transaction that an exception rolls back, and walks over the layers of a
// frame selection.
#pragma once

#include <exception>
#include <new>
#include <utility>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "History/Undo.h"
#include "mivrel/Exceptions.h"

namespace picpageedit {

// The edit types of the page's editing operations.
constexpr EDIT_TYPE kInnerEdit = 1;
constexpr EDIT_TYPE kClearKeyframe = 100;
constexpr EDIT_TYPE kInsertFrame = 105;
constexpr EDIT_TYPE kInsertKeyframe = 106;
constexpr EDIT_TYPE kRemoveFrames = 108;
constexpr EDIT_TYPE kReverseFrames = 110;
constexpr EDIT_TYPE kCreateClassicTween = 124;
constexpr EDIT_TYPE kCreateShapeTween = 125;
constexpr EDIT_TYPE kRemoveTween = 126;
constexpr EDIT_TYPE kNewLayer = 127;
constexpr EDIT_TYPE kAddMotionGuide = 128;
constexpr EDIT_TYPE kDeleteLayer = 129;
constexpr EDIT_TYPE kExpandLayer = 130;
constexpr EDIT_TYPE kExpandAllLayers = 131;
constexpr EDIT_TYPE kShowLayerMasking = 138;
constexpr EDIT_TYPE kApplyMotionTween = 349;
constexpr EDIT_TYPE kRemoveMotionTween = 350;
constexpr EDIT_TYPE kSetMotionTweenAttributes = 353;

// Hands the exception being handled to the transaction of `block`: at a
// nested level the level is closed and the exception goes on to the caller,
// whose level rolls the edit back; at the outermost level the edit is
// rolled back (and the page's message shown) and the exception ends there.
// Without a transaction the exception goes on.
inline void AbortWithCurrentException(TransactionBlock& block)
{
    const std::exception_ptr error = std::current_exception();
    CDocumentPage* page = block.GetPage();
    if (!page || page->GetTransactionDepth() == 0)
        std::rethrow_exception(error);
    CException* passed = nullptr;
    CMemoryException noMemory;
    CException unknown;
    try {
        std::rethrow_exception(error);
    } catch (CException* e) {
        passed = e;
    } catch (CException& e) {
        passed = &e;
    } catch (const std::bad_alloc&) {
        passed = &noMemory;
    } catch (...) {
        passed = &unknown;
    }
    if (page->GetTransactionDepth() > 1) {
        try {
            block.AbortTransaction(passed);
        } catch (CException*) {
            // The level was closed; the original exception goes on below.
        }
        std::rethrow_exception(error);
    }
    block.AbortTransaction(passed);
}

// Runs `body` as one transaction of `editType` on `page` (null: without a
// transaction). True when the edit completed; false when an exception
// rolled it back.
template <class Body>
bool RunEdit(CDocumentPage* page, const TransactionDescriptor& descriptor, Body&& body)
{
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        std::forward<Body>(body)();
    } catch (...) {
        AbortWithCurrentException(block);
        return false;
    }
    block.EndTransaction();
    return true;
}

// The layer directly below a row, or null.
inline CPicLayer* LayerBelow(CPicObj* row)
{
    CPicObj* below = row ? row->GetPrev() : nullptr;
    return below ? below->GetCPicLayerPtr() : nullptr;
}

// Gives the layer its parent: none or a folder through SetParentFolder, a
// guide layer through AttachGuide, a mask through AttachMask.
inline void ApplyParent(CPicLayer* layer, CPicLayer* parent)
{
    if (!parent || parent->IsFolder())
        layer->SetParentFolder(parent);
    else if (parent->IsGuide())
        layer->AttachGuide(parent);
    else if (parent->IsClipper())
        layer->AttachMask(parent);
}

// Calls `visit(layer)` for the item's layer and the rows below it, as many
// as the item's layer count.
template <class Visit>
void ForEachItemLayer(const CFrameSelection& item, Visit visit)
{
    CPicLayer* layer = item.layer;
    for (int i = 0; i < item.layerCount && layer; ++i) {
        CPicLayer* below = LayerBelow(layer);
        visit(layer);
        layer = below;
    }
}

// Sets a value for the scope and puts the old one back, also when an
// exception passes.
template <class T>
class ScopedSet
{
public:
    ScopedSet(T& variable, T value) : m_variable(variable), m_saved(variable) { m_variable = value; }
    ~ScopedSet() { m_variable = m_saved; }
    ScopedSet(const ScopedSet&) = delete;
    ScopedSet& operator=(const ScopedSet&) = delete;

private:
    T& m_variable;
    T m_saved;
};

} // namespace picpageedit
