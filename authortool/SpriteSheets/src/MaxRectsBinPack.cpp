/*
 * Packs rectangles one at a time into a fixed bin by keeping a list of the free rectangles left.
 * Insert asks one of five searches for a place; the searches share Choose and differ in the score
 * they hand it. The chosen rectangle, padding included, is then cut out of the free rectangles it
 * overlaps, the list is pruned, and the rectangle is remembered for contact scoring. A placement
 * is final, so the order of the Insert calls shapes the result.
 */
#include "SpriteSheets/src/MaxRectsBinPack.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace SpriteSheets {

namespace {

// The length of the common part of [a1, a2] and [b1, b2].
int CommonIntervalLength(int a1, int a2, int b1, int b2)
{
    // Intervals whose ends just meet pass this test and give 0 below. For example, [0, 10] and [4,
    // 20] share 6.
    if (a2 < b1 || b2 < a1)
        return 0;
    return std::min(a2, b2) - std::max(a1, b1);
}

// Scores are kept in 64 bits and reported as int; a value outside the range of int is held at the
// nearest limit instead of wrapping.
int Narrow(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

MaxRectsBinPack::MaxRectsBinPack(int width, int height, bool rotationAllowed, int padding)
    : width(width), height(height), rotationAllowed(rotationAllowed), padding(padding)
{
    freeRects.push_back(Rect{0, 0, width, height});
}

bool MaxRectsBinPack::Padded(const Rect& free, int w, int h, int& pw, int& ph, bool& widthPadded,
                             bool& heightPadded) const
{
    // A side that ends exactly on the bin's edge needs no gap after it. In a bin 100 wide with
    // padding 2, a width of 10 at x = 90 stays 10, but at x = 0 it becomes 12, and the free
    // rectangle must hold all 12.
    widthPadded = free.x + w != width;
    heightPadded = free.y + h != height;
    pw = widthPadded ? w + padding : w;
    ph = heightPadded ? h + padding : h;
    return free.width >= pw && free.height >= ph;
}

// Goes through the free rectangles in order, each upright and then turned;
// `score` gives a candidate's (primary, secondary) score, smaller better,
// and only a strictly better candidate replaces the best so far. The start
// values of `primary` and `secondary` are the scores to beat.
template <class Score>
Rect MaxRectsBinPack::Choose(int w, int h, bool& widthPadded, bool& heightPadded, long long& primary,
                             long long& secondary, Score score) const
{
    // Stays all zeros when no candidate fits; Insert reads the height of 0 as no place found.
    Rect best{};
    widthPadded = heightPadded = false;
    for (const Rect& free : freeRects) {
        // Upright comes first, so within one free rectangle a turned candidate with equal scores
        // does not displace it.
        for (int turn = 0; turn < (rotationAllowed ? 2 : 1); ++turn) {
            const int cw = turn ? h : w, ch = turn ? w : h;
            int pw = 0, ph = 0;
            bool wp = false, hp = false;
            if (!Padded(free, cw, ch, pw, ph, wp, hp))
                continue;
            long long first = 0, second = 0;
            score(free, pw, ph, first, second);
            if (first < primary || (first == primary && second < secondary)) {
                // The place is the free rectangle's top left corner. The size kept is the padded
                // one, so that the later split takes the gap out of the free space too.
                best = Rect{free.x, free.y, pw, ph};
                primary = first;
                secondary = second;
                widthPadded = wp;
                heightPadded = hp;
            }
        }
    }
    return best;
}

Rect MaxRectsBinPack::FindPositionForNewNodeBestShortSideFit(int w, int h, int& shortScore, int& longScore,
                                                             bool& widthPadded, bool& heightPadded) const
{
    // When nothing fits, these start values come back unchanged, so both scores read INT_MAX.
    long long primary = INT_MAX, secondary = INT_MAX;
    const Rect best = Choose(w, h, widthPadded, heightPadded, primary, secondary,
                             [](const Rect& free, int pw, int ph, long long& first, long long& second) {
                                 // A padded 30 x 20 candidate in a free 50 x 100 leaves 20 and 80
                                 // and scores (20, 80).
                                 const int leftoverX = free.width - pw, leftoverY = free.height - ph;
                                 first = std::min(leftoverX, leftoverY);
                                 second = std::max(leftoverX, leftoverY);
                             });
    shortScore = Narrow(primary);
    longScore = Narrow(secondary);
    return best;
}

Rect MaxRectsBinPack::FindPositionForNewNodeBestLongSideFit(int w, int h, int& shortScore, int& longScore,
                                                            bool& widthPadded, bool& heightPadded) const
{
    long long primary = INT_MAX, secondary = INT_MAX;
    const Rect best = Choose(w, h, widthPadded, heightPadded, primary, secondary,
                             [](const Rect& free, int pw, int ph, long long& first, long long& second) {
                                 const int leftoverX = free.width - pw, leftoverY = free.height - ph;
                                 first = std::max(leftoverX, leftoverY);
                                 second = std::min(leftoverX, leftoverY);
                             });
    // The longer side is the primary score here, so the two outputs are filled the other way round
    // from the short side search.
    longScore = Narrow(primary);
    shortScore = Narrow(secondary);
    return best;
}

Rect MaxRectsBinPack::FindPositionForNewNodeBestAreaFit(int w, int h, int& areaScore, int& shortScore,
                                                        bool& widthPadded, bool& heightPadded) const
{
    long long primary = INT_MAX, secondary = INT_MAX;
    const Rect best = Choose(w, h, widthPadded, heightPadded, primary, secondary,
                             [](const Rect& free, int pw, int ph, long long& first, long long& second) {
                                 const int leftoverX = free.width - pw, leftoverY = free.height - ph;
                                 // Widened before multiplying, because the product of two int
                                 // sides can exceed int. For 30 x 20 in 50 x 100 the leftover area
                                 // is 5000 - 600 = 4400, and the shorter leftover side, 20,
                                 // settles ties.
                                 first = static_cast<long long>(free.width) * free.height -
                                         static_cast<long long>(pw) * ph;
                                 second = std::min(leftoverX, leftoverY);
                             });
    areaScore = Narrow(primary);
    shortScore = Narrow(secondary);
    return best;
}

Rect MaxRectsBinPack::FindPositionForNewNodeBottomLeft(int w, int h, int& bottomScore, int& leftScore,
                                                       bool& widthPadded, bool& heightPadded) const
{
    long long primary = INT_MAX, secondary = INT_MAX;
    const Rect best = Choose(w, h, widthPadded, heightPadded, primary, secondary,
                             [](const Rect& free, int, int ph, long long& first, long long& second) {
                                 // The bottom edge includes the padding where there is any: y = 40
                                 // with a padded height of 20 scores 60.
                                 first = static_cast<long long>(free.y) + ph;
                                 second = free.x;
                             });
    bottomScore = Narrow(primary);
    leftScore = Narrow(secondary);
    return best;
}

Rect MaxRectsBinPack::FindPositionForNewNodeContactPoint(int w, int h, int& contactScore, bool& widthPadded,
                                                         bool& heightPadded) const
{
    // The greatest contact wins: scored negated, starting above -(-1).
    long long primary = 1, secondary = 0;
    // A contact of 0 or more negates to 0 or less and so beats the starting 1. The second score is
    // constant, so among equal contacts the first one found stays. When nothing fits, contactScore
    // comes out as -1.
    const Rect best = Choose(w, h, widthPadded, heightPadded, primary, secondary,
                             [this](const Rect& free, int pw, int ph, long long& first, long long& second) {
                                 first = -static_cast<long long>(ContactPointScoreNode(free.x, free.y, pw, ph));
                                 second = -1;
                             });
    contactScore = Narrow(-primary);
    return best;
}

int MaxRectsBinPack::ContactPointScoreNode(int x, int y, int w, int h) const
{
    int score = 0;
    // A 30 x 20 candidate at (0, 0) in a 100 x 100 bin scores 20 for its left side and 30 for its
    // top, 50 together. One that spans the whole width still counts its height once.
    if (x == 0 || x + w == width)
        score += h;
    if (y == 0 || y + h == height)
        score += w;
    // Placed rectangles carry their padding, so a neighbour that starts right after the gap counts
    // as touching. Rectangles that meet only at a corner add 0.
    for (const Rect& used : placedRects) {
        if (used.x == x + w || used.x + used.width == x)
            score += CommonIntervalLength(used.y, used.y + used.height, y, y + h);
        if (used.y == y + h || used.y + used.height == y)
            score += CommonIntervalLength(used.x, used.x + used.width, x, x + w);
    }
    return score;
}

Rect MaxRectsBinPack::Insert(int w, int h, FreeRectChoiceHeuristic heuristic)
{
    Rect node{};
    bool widthPadded = false, heightPadded = false;
    int score1 = 0, score2 = 0;
    switch (heuristic) {
    case kBestShortSideFit:
        node = FindPositionForNewNodeBestShortSideFit(w, h, score1, score2, widthPadded, heightPadded);
        break;
    case kBestLongSideFit:
        node = FindPositionForNewNodeBestLongSideFit(w, h, score1, score2, widthPadded, heightPadded);
        break;
    case kBestAreaFit:
        node = FindPositionForNewNodeBestAreaFit(w, h, score1, score2, widthPadded, heightPadded);
        break;
    case kBottomLeft:
        node = FindPositionForNewNodeBottomLeft(w, h, score1, score2, widthPadded, heightPadded);
        break;
    case kContactPoint:
        node = FindPositionForNewNodeContactPoint(w, h, score1, widthPadded, heightPadded);
        break;
    default:
        return Rect{};
    }
    if (node.height == 0)
        return node;
    // Only the free rectangles there before this step are split; the pieces
    // go to the end of the list.
    const size_t count = freeRects.size();
    // Here i is a position and seen counts the old entries dealt with. An erase moves the next
    // entry into position i, so i then stays put. The appended pieces lie beside the node and need
    // no splitting of their own.
    for (size_t i = 0, seen = 0; seen < count; ++seen) {
        if (SplitFreeNode(freeRects[i], node))
            freeRects.erase(freeRects.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Free rectangles may overlap, so their pieces often lie within one another; without pruning,
    // the list would fill with redundant entries that later searches must walk.
    PruneFreeList();
    placedRects.push_back(node);
    // The caller's copy loses the gap, while placedRects keeps the padded rectangle.
    Rect result = node;
    if (widthPadded)
        result.width -= padding;
    if (heightPadded)
        result.height -= padding;
    return result;
}

// The free rectangle is taken by value because Insert passes an element of freeRects, and the
// appends below can move that vector's storage. Pieces keep the full width or height of the free
// rectangle: cutting 30 x 20 at (0, 0) out of 100 x 100 leaves 100 x 80 at y = 20 and 70 x 100 at
// x = 30, which overlap in the lower right.
bool MaxRectsBinPack::SplitFreeNode(Rect free, const Rect& used)
{
    // Rectangles that only share an edge do not overlap, so such a free rectangle stays whole.
    if (used.x >= free.x + free.width || used.x + used.width <= free.x || used.y >= free.y + free.height ||
        used.y + used.height <= free.y)
        return false;
    if (used.x < free.x + free.width && used.x + used.width > free.x) {
        if (used.y > free.y && used.y < free.y + free.height) {
            Rect above = free;
            above.height = used.y - free.y;
            freeRects.push_back(above);
        }
        if (used.y + used.height < free.y + free.height) {
            Rect below = free;
            below.y = used.y + used.height;
            below.height = free.y + free.height - (used.y + used.height);
            freeRects.push_back(below);
        }
    }
    if (used.y < free.y + free.height && used.y + used.height > free.y) {
        if (used.x > free.x && used.x < free.x + free.width) {
            Rect left = free;
            left.width = used.x - free.x;
            freeRects.push_back(left);
        }
        if (used.x + used.width < free.x + free.width) {
            Rect right = free;
            right.x = used.x + used.width;
            right.width = free.x + free.width - (used.x + used.width);
            freeRects.push_back(right);
        }
    }
    return true;
}

void MaxRectsBinPack::PruneFreeList()
{
    for (size_t i = 0; i < freeRects.size(); ++i) {
        for (size_t j = i + 1; j < freeRects.size(); ++j) {
            if (IsContainedIn(freeRects[i], freeRects[j])) {
                freeRects.erase(freeRects.begin() + static_cast<std::ptrdiff_t>(i));
                // At i = 0 this wraps round, which is defined for size_t, and the loop's increment
                // brings it back to 0. The entry that moved into the place is then examined in its
                // turn.
                --i;
                break;
            }
            if (IsContainedIn(freeRects[j], freeRects[i])) {
                freeRects.erase(freeRects.begin() + static_cast<std::ptrdiff_t>(j));
                // Steps back so that the entry moved into position j is compared as well; j is at
                // least 1 here.
                --j;
            }
        }
    }
}

}  // namespace SpriteSheets
