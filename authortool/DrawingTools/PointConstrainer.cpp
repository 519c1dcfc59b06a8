/*
 * Passes a point to the end of the chain and applies the links' rules on the way back. The
 * directional rule keeps its origin and direction between calls until an unconstrained call clears
 * them.
 */
#include "DrawingTools/PointConstrainer.h"

#include <cstdlib>

SPOINT BPointConstrainer::ConstrainPoint(const SPOINT& point, bool constrain)
{
    SPOINT p = point;
    if (next)
        p = next->ConstrainPoint(p, constrain);
    return ConstrainPointSelf(p, constrain);
}

void BPointConstrainer::DeleteConstrainers()
{
    if (!next)
        return;
    next->DeleteConstrainers();
    next.reset();
}

void BPointConstrainer::Append(std::unique_ptr<BPointConstrainer> link)
{
    BPointConstrainer* last = this;
    while (last->next)
        last = last->next.get();
    last->next = std::move(link);
}

SPOINT BDirectionalConstrainer::ConstrainPointSelf(const SPOINT& point, bool constrain)
{
    if (!constrain) {
        hasOrigin = false;
        direction = kUndecided;
        return point;
    }
    if (direction == kUndecided) {
        if (!hasOrigin) {
            origin = point;
            hasOrigin = true;
        }
        const int64_t dx = std::llabs(int64_t{point.x} - origin.x);
        const int64_t dy = std::llabs(int64_t{point.y} - origin.y);
        // From origin (100, 100) a point (103, 109) gives dx 3 and dy 9, which decides vertical.
        // That point is still returned unchanged; a following (120, 200) becomes (100, 200).
        if (dx > 4 || dy > 4) {
            if (dy < dx)
                direction = kHorizontal;
            else if (dx < dy)
                direction = kVertical;
        }
        return point;
    }
    SPOINT p = point;
    if (direction == kVertical)
        p.x = origin.x;
    else
        p.y = origin.y;
    return p;
}
