// A rectangle's corners as the document's perspective shows them, worked
// out by hand, and a root point in the space a view edits, for the stage
// tests that click on clips placed in 3D inside clips edited in place.
#pragma once

#include <cmath>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace projectedcornerstest {

// The corners of `local` (top left, top right, bottom right, bottom left)
// under the flat matrix `flat` and then `m`, as the document's perspective
// shows them (the root's twips, rounded).
inline std::vector<SPOINT> ProjectedCorners(CSketchDoc& doc, const SRECT& local, const MATRIX& flat, const Matrix3D& m)
{
    std::vector<SPOINT> q;
    for (const SPOINT& c : {SPOINT{local.xmin, local.ymin}, SPOINT{local.xmax, local.ymin},
                            SPOINT{local.xmax, local.ymax}, SPOINT{local.xmin, local.ymax}}) {
        double box[4];
        livestagetest::ProjectedByHand(doc, doc.GetViewAngle3D(), doc.GetVanishingPoint(), SRECT{c.x, c.x, c.y, c.y},
                                       flat, m, box);
        q.push_back(SPOINT{static_cast<SCOORD>(std::lround(box[0])), static_cast<SCOORD>(std::lround(box[2]))});
    }
    return q;
}

// A point of the root's space in the space `view` edits.
inline SPOINT InEditedSpace(CSketchView& view, const SPOINT& root)
{
    const MATRIX inPlace = view.GetInPlaceMatrix();
    MATRIX back;
    MatrixInvert(&inPlace, &back);
    SPOINT p;
    MatrixTransformPoint(&back, &root, &p);
    return p;
}

} // namespace projectedcornerstest
