// The working lists of shape tween pairing: a contour's curves in a
// canonical order and direction (CSortedCurves) and the contours of a shape
// that join the pairing, alone or in groups (CContourSegmentList).
// Transient: they live inside one CPicMorphShape::Create.
//
// Curve coordinates in these lists are twips; angles are 16.16 degrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "playerengine/Geometry.h"

struct SHAPE;
struct SHAPE_CONTOUR;
struct SHAPE_CONTOUR_ITER;
struct SHAPE_EDGE_HALF;
class CMorphSegment;
class CObList;

// One curve of a sorted list.
struct CCurveItem
{
    CURVE curve{};
    uint8_t isLine = 0;
    int32_t extremum = 0;     // 1: split at its middle as a local extremum
    int32_t visitStamp = 0;   // the run measurement pass that last visited it
};

// 16.16 ratio x / y rounded to nearest; saturates (0x7FFFFFFF, or
// 0x80000000 for a negative ratio) when y is 0 or the ratio does not fit.
int32_t MorphScaleRatio(int64_t x, int64_t y);

// The half-edge after `half` on its contour's boundary walk; null when the
// walk cannot go on (a detached partner).
SHAPE_EDGE_HALF* MorphContourNext(SHAPE_EDGE_HALF* half);

class CSortedCurves
{
public:
    // Appends a copy of the curve (twips), unmarked.
    void Add(const CURVE& curve);
    int GetCount() const { return static_cast<int>(items.size()); }

    // Canonical order and direction: a closed list starts at its leftmost
    // point (topmost among equals) and leaves it towards the higher of its
    // neighbours; an open list runs left to right.
    void Sort();
    // At least two items and the last ends where the first begins.
    bool IsClosedShape() const;
    // Corners between consecutive items (and the closing joint of a closed
    // list): end and start tangents differing in whole degrees.
    int GetCorners() const;
    // The control angle of item i, false when it has none (straight, or
    // equal end tangents).
    bool ControlAngle(int i, SFIXED* angle) const;
    int GetLocalMinimaMaxima(SFIXED threshold) const;
    // Marks the items whose control angle is at most the threshold; a
    // threshold below 1 clears every mark. Answers the number marked.
    int SetLocalExtrema(SFIXED threshold);
    // Marks the wanted number of items with the smallest control angles,
    // trying the ascending thresholds in turn.
    int SetLocalExtrema(const std::vector<SFIXED>& angles, int wanted);
    // Appends the control angles to `out` in ascending order.
    void CreateSortedAngleArray(std::vector<SFIXED>& out) const;
    // Measures the next run from `position` (-1: the start) and leaves the
    // position after it (or on a split extremum). `count` gets the items
    // touched, `split` -1 when the run ends in the first half of an
    // extremum, 1 when it ends with a second half, else 0. The run's cuts
    // (curves, split halves taken apart) go to `cuts` when given.
    // Answers the run's length in twips (0 past the end).
    int64_t GetSegmentLength(int& position, int& count, int& split, int32_t stamp,
                             std::vector<CURVE>* cuts = nullptr);
    // A closed list ending in a marked extremum whose middle lies left of
    // the first item's start begins at that middle instead.
    void ReSortBasedOnExtrema();

    bool CornerAfter(int i) const;

    // ----- Hints (side 1: start points, 0: end points; only usable hints).
    // Cuts the items at hints inside them, orders the list so that hints
    // follow in increasing number, marks the items starting at a hint and
    // sets `count` to the number of hint runs.
    void CreateSortedHintsList(int& count, CObList* hints, int side);
    void SetHintExtrema(CObList* hints, int side);
    int GetNumberOfHintSegments(CObList* hints, int side) const;
    // The next run from `position`: up to, not including, the next item
    // starting at a hint. False past the end.
    bool NextHintRun(std::size_t& position, std::vector<CURVE>& cuts, int64_t& length) const;

    std::vector<CCurveItem> items;
    int32_t reversed = 0;
};

// One run of a contour between hints.
class CHintsSortedCurves : public CSortedCurves
{
public:
    // A segment pairing every item with the point (twips): side 0 shrinks
    // the run into it, side 1 grows the run out of it.
    CMorphSegment* MapToPoint(const SPOINT& point, int side) const;

    int32_t firstHint = -1;
    int32_t lastHint = -1;
    int32_t lineIndex = -1;
    int32_t fillIndex = -1;
};

// One contour of a group; groups are chains through `next`.
struct CContourSegment
{
    CContourSegment* next = nullptr;
    SHAPE_CONTOUR* contour = nullptr;
    int32_t usedStamp = 0;
    uint32_t hintMask = 0;
};

class CContourSegmentList
{
public:
    explicit CContourSegmentList(SHAPE* shape) : shape(shape) {}
    ~CContourSegmentList();
    CContourSegmentList(const CContourSegmentList&) = delete;
    CContourSegmentList& operator=(const CContourSegmentList&) = delete;

    // One entry per valid contour, depth first, no grouping.
    void CreateFromShape();
    int GetUnusedSegmentCount(int32_t stamp) const;
    CContourSegment* GetNextUnusedSegment(int32_t stamp) const;
    // The unused group whose first contour lies leftmost (the earlier on a tie).
    CContourSegment* GetLeftTopRuleSegment(int32_t stamp) const;

    // ----- Entries with hints (a non-zero mask).
    int GetUnusedHintSegmentCount(int32_t stamp) const;
    CContourSegment* GetNextUnusedHintSegment(int32_t stamp, bool withHints) const;
    CContourSegment* GetNextClosedHintSeg(int32_t stamp) const;
    // The unused unclosed entry with hints sharing the most of hints 1 to 31
    // with the mask (at a tie the one whose lowest shared hint is higher).
    CContourSegment* GetBestClosedHintSeg(int32_t stamp, uint32_t mask) const;

    SHAPE* shape;
    std::vector<CContourSegment*> entries;   // owned, with their chains
};

// A contour joins a pairing when its bounds are wider or taller
// than 5000 shape units.
bool IsValidMorphContour(const SHAPE_CONTOUR* contour);
SHAPE_CONTOUR* IterNextValidContour(SHAPE_CONTOUR_ITER* iter);
// A new pass stamp of the contour pairing (never reused).
int32_t NextContourPassStamp();
