// Where a point snaps among a view's objects, for the stage tests of
// snapping while editing.
#pragma once

#include <cstdlib>

#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"

namespace snapneartest {

// Where a point snaps among the view's objects: asked by walking the view's
// frames, or over the targets a drag gathers once (`gathered`). As a drag
// snaps, its own selection is passed over.
inline SNAP_CONTEXT SnappedNear(CSketchView& view, SPOINT near, bool gathered)
{
    SNAP_CONTEXT c{};
    SnapInit(&c, &near, 200);
    c.skipSelected = true;
    if (gathered) {
        SnapGatheredTargets targets;
        targets.Refresh(&view);
        SnapTestViewGathered(&c, &view, &targets);
    } else {
        SnapTestView(&c, &view);
    }
    return c;
}

// Whether `c` snapped, of any rank, within 2 twips of `p`.
inline bool SnappedOnto(const SNAP_CONTEXT& c, const SPOINT& p)
{
    return c.bestRank < kSnapRankNone && std::abs(c.bestPoint.x - p.x) <= 2 && std::abs(c.bestPoint.y - p.y) <= 2;
}

} // namespace snapneartest
