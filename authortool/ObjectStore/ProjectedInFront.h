// Projection of a plane's parts through the live stage that leaves out a
// plane reaching to or behind the eye, where the stage draws nothing of it.
#pragma once

#include "playerengine/Geometry.h"

class IStagePlayer;
struct Matrix3D;

// As ThreeDInstance::Project2DBounds where every corner lies in front of the
// eye. With a corner at or behind it (ThreeDInstance::CornerBehindTheEye)
// the stage shows nothing of the plane, and the corner has no place on the
// stage: `out` and the corners are left empty, not pushed out to the
// coordinates' ends, and the answer is false. On a plane seen in
// perspective nothing is projected again, and no corner is taken to the
// eye.
bool Project2DBoundsInFront(IStagePlayer* player, const Matrix3D* matrix, const SRECT* rect, SRECT* out,
                            SPOINT* corners);

// While one lives (on this thread), the rectangles given to Gather are
// gathered: the contents of a plane whose parts project themselves, in the
// plane's space. The innermost one gathers.
class ProjectedPlaneContents
{
public:
    ProjectedPlaneContents();
    ~ProjectedPlaneContents();
    ProjectedPlaneContents(const ProjectedPlaneContents&) = delete;
    ProjectedPlaneContents& operator=(const ProjectedPlaneContents&) = delete;
    const SRECT& Contents() const { return m_contents; }
    static void Gather(const SRECT& rect);

private:
    ProjectedPlaneContents* m_outer;
    SRECT m_contents;
};
