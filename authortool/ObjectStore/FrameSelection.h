// The timeline's frame selection: rectangular spans of frames over a run of
// adjacent layers. A span's run is its top layer and the rows directly below
// it (each layer's previous sibling in the page).
//
// The list keeps one item per layer; items of one layer neither overlap nor
// touch (touching spans are joined), and items are ordered by layer from the
// page's top row down, then by first frame. Selecting a part of a selection
// again deselects that part.
#pragma once

#include <cstdint>
#include <list>

class CPicFrame;
class CPicLayer;
class TVectorOfPicFrame;

class CFrameSelection
{
public:
    CFrameSelection() = default;
    // The whole layer: all its frames, as a click on its name selects.
    explicit CFrameSelection(CPicLayer* layer);
    // One layer, `count` frames from `first`.
    CFrameSelection(CPicLayer* layer, int first, int count);

    void Clear() { *this = CFrameSelection(); }

    // Compares layer, first frame, layer count and frame count.
    bool operator==(const CFrameSelection& other) const;
    bool operator!=(const CFrameSelection& other) const { return !(*this == other); }

    // Whether the two spans share frames on a common layer; `contained`
    // (optional) tells whether the inner span lies wholly within the outer.
    bool OverlappingSelections(const CFrameSelection& other, bool* contained) const;
    // 1-based position of `layer` in the run; 0 when not in it.
    int CalcLayerOffset(const CPicLayer* layer) const;
    bool FrameSelectionContainsNewMotionTweens() const;
    bool FrameSelectionIsAllNewMotionTween(bool* single) const;
    bool CanCutCopyPasteMotionObjProperties(const CFrameSelection& other) const;
    bool CanMotionObjectsSupportFrameDrop(const CFrameSelection& dest) const;

    // One past the last selected frame.
    int End() const { return firstFrame + frameCount; }

    CPicLayer* layer = nullptr;
    int32_t firstFrame = 0;
    int32_t layerCount = 0;
    int32_t frameCount = 0;
    bool wholeLayer = false;
    int32_t activeFrame = 0;
    bool markedDeleted = false;
    // The timeline may extend this span when frames are inserted into it.
    bool extendMark = false;
};

class CFrameSelectionList
{
public:
    using Items = std::list<CFrameSelection>;

    CFrameSelectionList() = default;
    CFrameSelectionList(const CFrameSelectionList& other) = default;
    CFrameSelectionList& operator=(const CFrameSelectionList& other);
    // Item by item, passing over deleted items that more items follow.
    bool operator!=(const CFrameSelectionList& other) const;

    void ResetList() { m_items.clear(); }
    void AddItem(const CFrameSelection& span);
    bool GetItem(int n, CFrameSelection* out) const;
    bool RemoveByIndex(int n);
    bool RemoveByLayer(const CPicLayer* layer);
    int GetItemIndex(const CFrameSelection& span) const;
    bool FindItem(const CPicLayer* layer, int frame, CFrameSelection** out);
    // True when the items form one rectangle; `out` gets it.
    bool GetRectSelection(CFrameSelection* out) const;
    void MarkDeleted(bool marked);
    void DeleteMarked();
    void Invalidate();

    bool HasSelection() const { return !m_items.empty(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The number of selected layers, counted up to 3 ("more than two").
    int GetSelectedLayerCount() const;
    bool IsLayerSelectionsOnly() const;
    bool IsLayerSelected(const CPicLayer* layer) const;
    bool HasKeyFrameSelection() const;
    // Every keyframe span over the selected frames is of the kind: 0 no
    // tween, 1 classic or shape tween, 2 shape tween, 3 motion-tween span.
    bool HasAllFrameTypeSelectedHelper(int type) const;
    bool HasAllMotionObjectSelection() const;
    bool HasAllTweenSelection() const;
    bool HasAllTweenLayerSelection() const;
    // Every keyframe met by the selection can be shape tweened (true for an
    // empty list).
    bool CanApplyShapeTweenToSelection() const;
    // A motion may be given to the selection: some selected frame has a
    // keyframe; no layer of the selection is attached to a guide, nor, when
    // a single layer is selected, hidden or locked; and every keyframe from
    // the one at an item's first frame to the last that starts in the item
    // can take a motion (its content is checked when the tween is made).
    bool CanApplyMotionObjectToSelection() const;
    bool SelectionContainsObjectsInClassicTweens() const;
    bool MultipleFrameSelection() const;
    void GetSelectedFrames(TVectorOfPicFrame& frames, bool onlyType, uint8_t type) const;
    CPicFrame* GetSingleSelectedMotionObjFrame(bool* whole) const;

    const Items& GetItems() const { return m_items; }

private:
    void InsertItemSorted(const CFrameSelection& item);
    void MergeSelectionLayer(Items::iterator node, const CPicLayer* layer);
    void MergeItems(const CFrameSelection& a, const CFrameSelection& b);
    void AddEachLayer(const CFrameSelection& span);

    Items m_items;
};

class CFrameSelectionIter
{
public:
    explicit CFrameSelectionIter(CFrameSelectionList& list);
    CFrameSelection* GetNext();

private:
    const CFrameSelectionList::Items& m_items;
    CFrameSelectionList::Items::const_iterator m_next;
};

class CFrameSelectionConstIter
{
public:
    explicit CFrameSelectionConstIter(const CFrameSelectionList& list);
    const CFrameSelection* GetNext();

private:
    const CFrameSelectionList::Items& m_items;
    CFrameSelectionList::Items::const_iterator m_next;
};
