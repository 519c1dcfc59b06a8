// What the live stage's selection tests measure of two drawings of a view:
// both drawings at once, the feedback selecting adds to each and how much
// of it the other lacks, and where the document's perspective shows a box
// placed in 3D, worked out by hand.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace livestagetest {

// The view drawn through the stage into `staged` and by the renderer into
// `drawn`; answers the share of outliers.
template <class View>
double DrawBothWaysInto(View& view, CBitBuffer& staged, CBitBuffer& drawn)
{
    const double outliers = DrawBothWays(view, staged);
    Copy(view.Bits(), drawn);
    return outliers;
}

// How many of the pixels marked in `where` of drawing `a` differ from the
// same pixel of `b` (by more than 2 in a channel): a handle or a box
// missing, or drawn elsewhere, in `b`, if only a pixel away (a placement
// between device pixels rounded the other way).
inline long Unmatched(CBitBuffer& a, CBitBuffer& b, const std::vector<bool>& where)
{
    long misses = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x) {
            if (!where[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) + static_cast<std::size_t>(x)])
                continue;
            const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y)) + x * 4;
            const auto* q = reinterpret_cast<const uint8_t*>(b.Row(y)) + x * 4;
            bool same = true;
            for (int c = 0; c < 4; ++c)
                same = same && std::abs(int{p[c]} - int{q[c]}) <= 2;
            misses += !same;
        }
    return misses;
}

// What selecting changed in either drawing: the pixels of the feedback the
// renderer draws (`drawn`, against its drawing `plainDrawn` with nothing
// selected) and the stage shows (`staged`, against `plainStaged`), and how
// many of each are not found in the other drawing.
struct FeedbackPixels {
    long drawn = 0, shown = 0, missing = 0, extra = 0;
};

inline FeedbackPixels CompareFeedback(CBitBuffer& drawn, CBitBuffer& staged, CBitBuffer& plainDrawn,
                                      CBitBuffer& plainStaged)
{
    const std::vector<bool> drawnFeedback = Differences(drawn, plainDrawn);
    const std::vector<bool> stagedFeedback = Differences(staged, plainStaged);
    FeedbackPixels f;
    f.drawn = std::count(drawnFeedback.begin(), drawnFeedback.end(), true);
    f.shown = std::count(stagedFeedback.begin(), stagedFeedback.end(), true);
    f.missing = Unmatched(drawn, staged, drawnFeedback);
    f.extra = Unmatched(staged, drawn, stagedFeedback);
    return f;
}

// Where the document's perspective shows the symbol's contents `local`
// (twips) placed by the 2D matrix `flat` and then the 3D matrix `m`
// (twips): each corner moved towards the vanishing point by focal /
// (focal + depth), the focal length making the field of view span the
// stage's width; the rectangle round the four, in twips.
inline SRECT ProjectedByHand(CSketchDoc& doc, const SRECT& local, const MATRIX& flat, const Matrix3D& m)
{
    const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
    const double focal = width / 2 / std::tan(doc.GetViewAngle3D() * M_PI / 360);
    const double vx = doc.GetVanishingPoint().x / 20.0, vy = doc.GetVanishingPoint().y / 20.0;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const SPOINT c : {SPOINT{local.xmin, local.ymin}, SPOINT{local.xmax, local.ymin},
                           SPOINT{local.xmax, local.ymax}, SPOINT{local.xmin, local.ymax}}) {
        const double fx = c.x * (flat.a / 65536.0) + c.y * (flat.c / 65536.0) + flat.tx;
        const double fy = c.x * (flat.b / 65536.0) + c.y * (flat.d / 65536.0) + flat.ty;
        const double X = (fx * m.m[0] + fy * m.m[4] + m.m[12]) / 20;
        const double Y = (fx * m.m[1] + fy * m.m[5] + m.m[13]) / 20;
        const double Z = (fx * m.m[2] + fy * m.m[6] + m.m[14]) / 20;
        const double s = focal / (focal + Z);
        const double sx = (vx + (X - vx) * s) * 20, sy = (vy + (Y - vy) * s) * 20;
        x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
    return SRECT{static_cast<SCOORD>(std::lround(x0)), static_cast<SCOORD>(std::lround(x1)),
                 static_cast<SCOORD>(std::lround(y0)), static_cast<SCOORD>(std::lround(y1))};
}

} // namespace livestagetest
