// The bounds a stage view shows of an object: the corner points of its
// perspective bounds and the rectangle of its selection feedback.
#include "ObjectStore/PicObj.h"

#include "ObjectStore/StageViewMatrix.h"

namespace {

StageViewMatrixLookup s_viewMatrixLookup = nullptr;

} // namespace

void SetStageViewMatrixLookup(StageViewMatrixLookup lookup)
{
    s_viewMatrixLookup = lookup;
}

bool GetStageViewMatrix(const StageDisplayObject* display, MATRIX* matrix)
{
    return display && s_viewMatrixLookup && s_viewMatrixLookup(display, matrix);
}

// The corners of the object's perspective bounds, projected through
// `view3D` (none: in the parent's space); 0 when it has no depth inside and
// `force` is off.
static int PerspectiveCorners(CPicObj& object, SPOINT pts[4], bool force, bool extra,
                              CPicBounds* init, Matrix3D* view3D)
{
    CPicBounds bounds;
    if (init)
        bounds = *init;
    bounds.m_includeCenters = false;
    bounds.m_extra = extra;
    if (!force && !object.Has3DInside(true, false))
        return 0;
    object.GetPerspectiveBounds(&bounds, view3D, nullptr);
    const SRECT& r = bounds.m_rect;
    pts[0] = SPOINT{r.xmin, r.ymin};
    pts[1] = SPOINT{r.xmax, r.ymin};
    pts[2] = SPOINT{r.xmax, r.ymax};
    pts[3] = SPOINT{r.xmin, r.ymax};
    return 4;
}

int CPicObj::GetBoundsPts(SPOINT pts[4], bool force, bool extra, CPicBounds* init)
{
    MATRIX view;
    if (!GetStageViewMatrix(m_activeDisplay, &view))
        MatrixIdentity(&view);
    Matrix3D view3D(view);
    if (PerspectiveCorners(*this, pts, force, extra, init, &view3D) == 0)
        return 0;
    MATRIX inverse;
    if (!MatrixIsIdentity(&view) && MatrixInvert(&view, &inverse)) {
        for (int i = 0; i < 4; ++i)
            MatrixTransformPoint(&inverse, &pts[i], &pts[i]);
    }
    return 4;
}

int CPicObj::GetProjectedBoundsPts(SPOINT pts[4], bool force, bool extra, CPicBounds* init)
{
    return PerspectiveCorners(*this, pts, force, extra, init, nullptr);
}

SRECT& CPicObj::GetSelectionBounds(long frame, SRECT& rect, bool& found)
{
    CPicBounds bounds;
    bounds.m_includeCenters = false;
    if (frame != -1) {
        bounds.m_windowFirst = static_cast<int32_t>(frame);
        bounds.m_windowLast = static_cast<int32_t>(frame);
    }
    GetRawBounds(&bounds);
    rect = bounds.m_rect;
    found = false;
    return rect;
}
