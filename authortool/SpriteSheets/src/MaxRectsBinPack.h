// Free-rectangle bin packing into one fixed bin: the free space is a list
// of maximal free rectangles that may overlap; each new rectangle goes into
// the free rectangle a heuristic prefers, every free rectangle it overlaps
// is split into the pieces around it, and free rectangles that lie within
// others are dropped.
//
// A placed rectangle is kept with `padding` pixels more on its right and
// bottom side, except on a side that reaches the bin's edge; the padding is
// taken off again in the result of Insert.
#pragma once

#include <vector>

#include "SpriteSheets/src/Rect.h"

namespace SpriteSheets {

class MaxRectsBinPack {
public:
    enum FreeRectChoiceHeuristic : int {
        kBestShortSideFit = 0,  // the smallest shorter leftover side
        kBestLongSideFit = 1,   // the smallest longer leftover side
        kBestAreaFit = 2,       // the smallest leftover area
        kBottomLeft = 3,        // the smallest bottom edge, then the smallest x
        kContactPoint = 4,      // the most edge touching placed rectangles and the bin
    };

    MaxRectsBinPack(int width, int height, bool rotationAllowed, int padding);

    // Places one rectangle and answers where it went (width and height
    // swapped when it was turned), without its padding. A result of height
    // 0 means it fits nowhere; the bin is then unchanged. A heuristic outside
    // the five finds no place.
    Rect Insert(int width, int height, FreeRectChoiceHeuristic heuristic);

    // The candidate searches: the chosen rectangle with its padding (all
    // zeros when none fits), its scores, and whether padding was added to
    // its width and its height.
    Rect FindPositionForNewNodeBestShortSideFit(int width, int height, int& shortScore, int& longScore,
                                                bool& widthPadded, bool& heightPadded) const;
    Rect FindPositionForNewNodeBestLongSideFit(int width, int height, int& shortScore, int& longScore,
                                               bool& widthPadded, bool& heightPadded) const;
    Rect FindPositionForNewNodeBestAreaFit(int width, int height, int& areaScore, int& shortScore,
                                           bool& widthPadded, bool& heightPadded) const;
    Rect FindPositionForNewNodeBottomLeft(int width, int height, int& bottomScore, int& leftScore,
                                          bool& widthPadded, bool& heightPadded) const;
    Rect FindPositionForNewNodeContactPoint(int width, int height, int& contactScore, bool& widthPadded,
                                            bool& heightPadded) const;

    // Appends the pieces of `freeRect` around `placedRect` (above, below,
    // left, right) to the free list; false when the two do not overlap.
    bool SplitFreeNode(Rect freeRect, const Rect& placedRect);
    // Drops free rectangles that lie within others (of two equal ones the
    // earlier goes).
    void PruneFreeList();
    // How much of a candidate's edge touches the bin's edges and the placed
    // rectangles (padding included).
    int ContactPointScoreNode(int x, int y, int width, int height) const;

    const std::vector<Rect>& PlacedRects() const { return placedRects; }
    const std::vector<Rect>& FreeRects() const { return freeRects; }

private:
    // One orientation of a candidate in a free rectangle: its padded size,
    // and whether it fits.
    bool Padded(const Rect& free, int w, int h, int& pw, int& ph, bool& widthPadded, bool& heightPadded) const;
    template <class Score>
    Rect Choose(int width, int height, bool& widthPadded, bool& heightPadded, long long& primary,
                long long& secondary, Score score) const;

    int width;
    int height;
    bool rotationAllowed;
    int padding;
    std::vector<Rect> placedRects;
    std::vector<Rect> freeRects;
};

}  // namespace SpriteSheets
