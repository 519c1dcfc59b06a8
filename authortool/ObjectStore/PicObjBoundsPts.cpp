// The bounds a stage view shows of an object: the corner points of its
// perspective bounds and the rectangle of its selection feedback.
#include "ObjectStore/PicObj.h"

#include "ObjectStore/StageViewMatrix.h"

#include <algorithm>
#include <cmath>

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
    if (RectIsEmpty(&r))
        return 0;  // nothing of it projects (a corner behind the eye)
    pts[0] = SPOINT{r.xmin, r.ymin};
    pts[1] = SPOINT{r.xmax, r.ymin};
    pts[2] = SPOINT{r.xmax, r.ymax};
    pts[3] = SPOINT{r.xmin, r.ymax};
    return 4;
}

int CPicObj::GetBoundsPts(SPOINT pts[4], bool force, bool extra, CPicBounds* init)
{
    // The live stage projects in the parent's space, and the view draws what
    // it projected through its own matrix: that matrix is applied after the
    // projection, never before it.
    if (PerspectiveCorners(*this, pts, force, extra, init, nullptr) == 0)
        return 0;
    MATRIX view;
    if (!GetStageViewMatrix(m_activeDisplay, &view) || (view.b == 0 && view.c == 0))
        return 4;  // a view that only zooms and scrolls keeps the rectangle upright
    // A view that turns or skews: the rectangle upright in the view round
    // the four corners, brought back into the parent's space.
    const double a = view.a / 65536.0, b = view.b / 65536.0, c = view.c / 65536.0, d = view.d / 65536.0;
    const double det = a * d - b * c;
    if (det == 0)
        return 4;
    double left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = a * pts[i].x + c * pts[i].y, y = b * pts[i].x + d * pts[i].y;
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    // The translation cancels out: only the linear part is undone.
    const auto back = [&](double x, double y) {
        return SPOINT{static_cast<SCOORD>(std::lround((d * x - c * y) / det)),
                      static_cast<SCOORD>(std::lround((a * y - b * x) / det))};
    };
    pts[0] = back(left, top);
    pts[1] = back(right, top);
    pts[2] = back(right, bottom);
    pts[3] = back(left, bottom);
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
