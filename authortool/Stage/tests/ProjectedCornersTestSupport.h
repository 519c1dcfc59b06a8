// A rectangle's corners as the document's perspective shows them, worked
// out by hand, a root point in the space a view edits, and clicks round a
// quadrilateral, for the stage tests that click on clips placed in 3D.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicObj.h"
#include "LiveStage/LiveStage.h"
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

// "Draw Views On Stage" off while it lives, when asked: the renderer draws
// the views.
struct ViewsOff {
    explicit ViewsOff(bool off) : were(CStagePlayer::ViewsOnStage())
    {
        if (off)
            CStagePlayer::SetViewsOnStage(false);
    }
    ~ViewsOff() { CStagePlayer::SetViewsOnStage(were); }
    ViewsOff(const ViewsOff&) = delete;
    ViewsOff& operator=(const ViewsOff&) = delete;
    bool were;
};

// The upright box round `q` and its middle.
struct Around {
    explicit Around(const std::vector<SPOINT>& q)
    {
        for (const SPOINT& p : q) {
            box.xmin = std::min(box.xmin, p.x), box.xmax = std::max(box.xmax, p.x);
            box.ymin = std::min(box.ymin, p.y), box.ymax = std::max(box.ymax, p.y);
            cx += p.x / 4.0, cy += p.y / 4.0;
        }
    }
    bool Holds(const SPOINT& p) const
    {
        return p.x > box.xmin && p.x < box.xmax && p.y > box.ymin && p.y < box.ymax;
    }
    SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    double cx = 0, cy = 0;
};

// Clicks near the middle of the quadrilateral `q` (the root's twips), near
// each corner and 8 px inside each side hit `found`; clicks 10 px beyond
// each side miss (checked to lie inside the upright box round `q`, with
// `besideInTheBox`). `edited` takes a point of the root's space into the
// space the view edits. Answers the number of clicks made; `wrong`, when
// given, counts the clicks that answered otherwise.
template <class Edited>
int ClicksByTheQuad(CSketchView& view, CPicObj* found, const std::vector<SPOINT>& q, Edited&& edited,
                    bool besideInTheBox = true, int* wrong = nullptr)
{
    const Around around(q);
    const auto toward = [&](const SPOINT& p, double share) {
        return SPOINT{static_cast<SCOORD>(std::lround(around.cx + (p.x - around.cx) * share)),
                      static_cast<SCOORD>(std::lround(around.cy + (p.y - around.cy) * share))};
    };
    // `by` twips out (negative: in) from the middle of side i.
    const auto offSide = [&](int i, double by) {
        const SPOINT& a = q[static_cast<std::size_t>(i)];
        const SPOINT& b = q[static_cast<std::size_t>((i + 1) % 4)];
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        double nx = b.y - a.y, ny = -(b.x - a.x);
        const double length = std::hypot(nx, ny);
        nx /= length, ny /= length;
        if (nx * (mx - around.cx) + ny * (my - around.cy) < 0)
            nx = -nx, ny = -ny;
        return SPOINT{static_cast<SCOORD>(std::lround(mx + nx * by)), static_cast<SCOORD>(std::lround(my + ny * by))};
    };
    struct Point {
        std::string what;
        SPOINT at;
        bool hits;
    };
    std::vector<Point> points{{"the middle", toward(q[0], 0), true}};
    for (int i = 0; i < 4; ++i) {
        points.push_back({"near corner " + std::to_string(i), toward(q[static_cast<std::size_t>(i)], 0.85), true});
        points.push_back({"inside side " + std::to_string(i), offSide(i, -160), true});
        points.push_back({"beyond side " + std::to_string(i), offSide(i, 200), false});
    }
    int clicks = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.what + " at " + std::to_string(p.at.x / 20.0) + ", " + std::to_string(p.at.y / 20.0) + " px");
        if (!p.hits && besideInTheBox) {
            EXPECT_TRUE(around.Holds(p.at))
                << "the point lies inside the upright box round the quadrilateral";
        }
        CSketchViewTarget target;
        target.point = edited(p.at);
        target.betweenFrames = true;
        const bool hit = view.FindTarget(&target) && target.obj == found;
        EXPECT_EQ(hit, p.hits);
        if (wrong)
            *wrong += hit != p.hits;
        ++clicks;
    }
    return clicks;
}

} // namespace projectedcornerstest
