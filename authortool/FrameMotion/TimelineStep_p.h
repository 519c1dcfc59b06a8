// Internal to the timeline commands: running a command as one undo step on
// a document page, rolled back by an exception, and walks over the layers
// and spans of a frame selection.
#pragma once

#include <exception>
#include <new>
#include <utility>

#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "mivrel/Exceptions.h"

namespace timelinestep {

constexpr int kCommand = CDocumentPage::kTransEdit;     // 256
constexpr int kViewChange = CDocumentPage::kTransType261; // 261

// The edit types of the timeline's steps.
namespace edit {
constexpr EDIT_TYPE kUndefinedEdit = 1;
constexpr EDIT_TYPE kSelectionEdit = 12;
constexpr EDIT_TYPE kClearFrames = 99;
constexpr EDIT_TYPE kCutFrames = 101;
constexpr EDIT_TYPE kCopyFrames = 102;
constexpr EDIT_TYPE kMoveFrames = 104;
constexpr EDIT_TYPE kInsertFrame = 105;
constexpr EDIT_TYPE kInsertKeyframe = 106;
constexpr EDIT_TYPE kInsertBlankKeyframe = 107;
constexpr EDIT_TYPE kRemoveFrames = 108;
constexpr EDIT_TYPE kConvertToKeyframes = 114;
constexpr EDIT_TYPE kConvertToBlankKeyframes = 115;
constexpr EDIT_TYPE kSelectAllFrames = 123;
constexpr EDIT_TYPE kNewLayer = 127;
constexpr EDIT_TYPE kDeleteLayer = 129;
constexpr EDIT_TYPE kMultipleLayerProperties = 134;
constexpr EDIT_TYPE kLayerProperty = 136;
constexpr EDIT_TYPE kShowAllLayers = 140;
constexpr EDIT_TYPE kLockLayers = 141;
constexpr EDIT_TYPE kHideLayers = 142;
constexpr EDIT_TYPE kOutlineLayers = 143;
constexpr EDIT_TYPE kCutLayers = 144;
constexpr EDIT_TYPE kCopyLayers = 145;
constexpr EDIT_TYPE kPasteLayers = 146;
constexpr EDIT_TYPE kDuplicateLayers = 147;
constexpr EDIT_TYPE kSplitMotion = 351;
constexpr EDIT_TYPE kJoinMotions = 352;
constexpr EDIT_TYPE kSetMotionAttributes = 353;
} // namespace edit

// Runs `body` as a step of `kind` and `descriptor` on `page`. An exception
// inside the outermost step rolls it back and ends there (false); inside a
// step nested in another the level is closed and the exception goes on to
// the outer step, which rolls the whole edit back.
template <class Body>
bool Run(CDocumentPage* page, int kind, const TransactionDescriptor& descriptor, Body&& body)
{
    TransactionBlock block(page);
    block.BeginTransaction(kind, descriptor);
    try {
        std::forward<Body>(body)();
    } catch (...) {
        // Rethrows but at the outermost level, where the edit is rolled back.
        picpageedit::AbortWithCurrentException(block);
        return false;
    }
    block.EndTransaction();
    return true;
}

template <class Body>
bool Run(CDocumentPage* page, int kind, EDIT_TYPE editType, Body&& body)
{
    return Run(page, kind, TransactionDescriptor(editType), std::forward<Body>(body));
}

// The layer below a row, or null.
inline CPicLayer* LayerBelow(CPicLayer* layer)
{
    CPicObj* below = layer ? layer->GetPrev() : nullptr;
    return below ? below->GetCPicLayerPtr() : nullptr;
}

// The item's layer and the rows below it, as many as its layer count.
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

// The keyframe that follows a span in time, or null.
inline CPicFrame* NextSpan(CPicFrame* span)
{
    CPicObj* next = span ? span->GetNext() : nullptr;
    return next ? next->GetCPicFramePtr() : nullptr;
}

inline CPicFrame* PreviousSpan(CPicFrame* span)
{
    CPicObj* prev = span ? span->GetPrev() : nullptr;
    return prev ? prev->GetCPicFramePtr() : nullptr;
}

} // namespace timelinestep
