// Stand-in for the 3D placement of the symbols subsystem, holding what the
// shape objects use: the projection of a rectangle through the live stage's
// 3D view. The symbols subsystem replaces this header's content; callers
// keep including it.
#pragma once

#include "playerengine/Geometry.h"

class CStagePlayer;

class ThreeDInstance
{
public:
    // Without a 3D matrix the result is the rectangle itself; without a
    // live stage it is all zero. Otherwise each corner, in the order (xmin,
    // ymin), (xmin, ymax), (xmax, ymin), (xmax, ymax), is carried through
    // the matrix at z = 0; a corner whose z stays 0 keeps its x and y, any
    // other is projected by the live stage (in pixels). The result is the
    // rectangle around the four; `corners`, when given, receives the four
    // (an array of four points).
    static void Project2DBounds(CStagePlayer* player, const Matrix3D* matrix, const SRECT* rect, SRECT* out,
                                SPOINT* corners);
};
