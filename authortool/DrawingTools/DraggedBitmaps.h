// The cached bitmaps of objects under a drag. A clip drawn from its cached
// bitmap would show the bitmap of its old state while the drag changes it:
// the bitmaps are switched off from the first step that changes anything
// and rebuilt once when the drag ends.
#pragma once

#include <vector>

class CPicObj;

class DraggedBitmaps
{
public:
    DraggedBitmaps() = default;
    DraggedBitmaps(const DraggedBitmaps&) = delete;
    DraggedBitmaps& operator=(const DraggedBitmaps&) = delete;
    ~DraggedBitmaps() { Rebuild(); }

    // The dragged objects whose look is drawn from cached bitmaps (replaces
    // an earlier list; one that was dropped is rebuilt first).
    void Collect(std::vector<CPicObj*> dragged);
    // Off, once, until Rebuild.
    void Drop();
    // Rebuilt, when they were dropped.
    void Rebuild();
    bool Dropped() const { return dropped; }

private:
    std::vector<CPicObj*> objects;
    bool dropped = false;
};
