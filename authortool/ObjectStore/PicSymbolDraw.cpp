// Drawing, movie writing, bounds, hit testing, path selection and snapping
// of a symbol instance. Each maps the parent's frame to the shown frame of
// the symbol (the frame rule) and hands the work to the symbol's timeline in
// the instance's space.
#include "ObjectStore/EffectBitmapDraw.h"
#include "ObjectStore/PicSymbol.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

#include "Geometry/GraphicEffectList.h"
#include "Geometry/Path.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "Renderer/ShapeDraw.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace {

// Runs a walk into the symbol's timeline; the instance refuses a second walk
// into itself while one runs.
class WalkScope
{
public:
    explicit WalkScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~WalkScope() { --m_depth; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    int& m_depth;
};

bool IsAllFrames(int first, int last)
{
    return first <= -kLastFrame && last >= kLastFrame;
}

// A 16.16 coefficient too small to invert usefully (below 0.01).
bool Tiny(SFIXED v)
{
    return std::abs(static_cast<int64_t>(v)) < 656;
}

bool IsIdentity(const MATRIX& m)
{
    return m.a == fixed1 && m.b == 0 && m.c == 0 && m.d == fixed1 && m.tx == 0 && m.ty == 0;
}

// Where a 3D instance shows in its parent's space as the live stage shows
// it: a square of the symbol's space carried through the instance's 3D
// matrix and seen through the stage's perspective, in the root's space (the
// parent placed there through `toRoot`). When the picture is the flat
// symbol under one 2D matrix (its plane faces the screen), that matrix from
// the symbol's space; false otherwise, or without a live stage.
bool ProjectedPlacement(CPicSymbol* instance, MATRIX& out, const MATRIX& toRoot = MATRIX{fixed1, 0, 0, fixed1, 0, 0})
{
    IStagePlayer* player = instance->GetStagePlayer();
    if (!player)
        return false;
    Matrix3D m;
    instance->GetAdjustedMatrix3D(&m, true);
    return ProjectedPlaneMatrix(player, m, out, IsIdentity(toRoot) ? nullptr : &toRoot);
}

// The instance's placement from its symbol's space into its parent's as it
// is drawn: its matrix, for a 3D instance its projected placement (or the
// flat part of its 3D matrix after its matrix where the perspective is not
// one 2D matrix).
MATRIX DrawnPlacement(CPicSymbol* instance, const MATRIX& own, const Matrix3D& threeD,
                      const MATRIX& toRoot = MATRIX{fixed1, 0, 0, fixed1, 0, 0})
{
    if (!instance->HasMatrix3D())
        return own;
    MATRIX placed;
    if (ProjectedPlacement(instance, placed, toRoot))
        return placed;
    const MATRIX flat = Flat3DMatrix(threeD);
    MatrixConcat(&own, &flat, &placed);
    return placed;
}

// The instance whose contents are being drawn flat into the copy of its
// turned plane (drawn in its symbol's space, without its placement).
CPicSymbol* g_flatPlane = nullptr;

// A plane's contents are being drawn flat into its copy: a plane turned
// inside them is drawn there only where the eye sees it through both
// placements (a clip, which finds where); others by the flat part of their
// 3D matrices.
bool g_inPlaneCopy = false;

// x' = (h0 x + h1 y + h2) / w, y' = (h3 x + h4 y + h5) / w, w = h6 x + h7 y + h8.
struct Homography {
    double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool Map(double x, double y, double& ox, double& oy) const
    {
        const double w = h[6] * x + h[7] * y + h[8];
        if (!(w > 1e-6))
            return false;   // behind the eye
        ox = (h[0] * x + h[1] * y + h[2]) / w;
        oy = (h[3] * x + h[4] * y + h[5]) / w;
        return true;
    }
};

// `a` after `b` (b applied first).
Homography Then(const Homography& a, const Homography& b)
{
    Homography out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.h[r * 3 + c] = a.h[r * 3] * b.h[c] + a.h[r * 3 + 1] * b.h[3 + c] + a.h[r * 3 + 2] * b.h[6 + c];
    return out;
}

bool Invert(const Homography& m, Homography& out)
{
    const double* a = m.h;
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    if (det == 0 || !std::isfinite(det))
        return false;
    const double i[9] = {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
                         a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
                         a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
    for (int k = 0; k < 9; ++k)
        out.h[k] = i[k] / det;
    return true;
}

// The rectangle `r` onto the four points p (its corners (xmin, ymin),
// (xmax, ymin), (xmax, ymax), (xmin, ymax) in that order).
bool RectOnto(const SRECT& r, const double p[4][2], Homography& out)
{
    const double w = double(r.xmax) - r.xmin, hgt = double(r.ymax) - r.ymin;
    if (!(w > 0) || !(hgt > 0))
        return false;
    const double dx1 = p[1][0] - p[2][0], dx2 = p[3][0] - p[2][0], dx3 = p[0][0] - p[1][0] + p[2][0] - p[3][0];
    const double dy1 = p[1][1] - p[2][1], dy2 = p[3][1] - p[2][1], dy3 = p[0][1] - p[1][1] + p[2][1] - p[3][1];
    const double den = dx1 * dy2 - dx2 * dy1;
    if (den == 0 || !std::isfinite(den))
        return false;
    const double g = (dx3 * dy2 - dx2 * dy3) / den, k = (dx1 * dy3 - dx3 * dy1) / den;
    Homography square;   // the unit square onto the points
    square.h[0] = p[1][0] - p[0][0] + g * p[1][0];
    square.h[1] = p[3][0] - p[0][0] + k * p[3][0];
    square.h[2] = p[0][0];
    square.h[3] = p[1][1] - p[0][1] + g * p[1][1];
    square.h[4] = p[3][1] - p[0][1] + k * p[3][1];
    square.h[5] = p[0][1];
    square.h[6] = g, square.h[7] = k, square.h[8] = 1;
    Homography unit;
    unit.h[0] = 1 / w, unit.h[2] = -r.xmin / w;
    unit.h[4] = 1 / hgt, unit.h[5] = -r.ymin / hgt;
    out = Then(square, unit);
    return true;
}

// The plane whose contents are being drawn, seen through the stage's
// perspective: where it lies in depth (its twips carried into the space of
// the outermost such plane's parent, placed in the root's by `topEdit` and
// on the device by `topView`), its twips onto the device, and onto the
// pixels its contents are drawn on (its copy, or the device itself when it
// faces the eye there).
SCOORD ToCoord(double v);

struct SeenPlane {
    const SeenPlane* outer = nullptr;
    Matrix3D toTop;
    MATRIX topEdit{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX topView{fixed1, 0, 0, fixed1, 0, 0};
    Homography device;
    Homography target;
    bool onDevice = false;
};
const SeenPlane* g_seenPlane = nullptr;

// The plane a context's matrix (its twips onto the pixels drawn on) places
// as a homography.
Homography Affine(const MATRIX& m)
{
    Homography out;
    out.h[0] = m.a / 65536.0, out.h[1] = m.c / 65536.0, out.h[2] = m.tx;
    out.h[3] = m.b / 65536.0, out.h[4] = m.d / 65536.0, out.h[5] = m.ty;
    return out;
}

// The seen plane `m` (in its parent's space) places when drawn while
// `outer` is (`view` its parent's space onto the pixels drawn on), its
// contents `local`: how the eye sees it on the device through both
// placements, and where that lies on the pixels `outer` is drawn on. False
// where it cannot be seen so.
// As OnSeenPlane, the parent's twips placed on the outer plane's by `chain`.
bool SeenThrough(IStagePlayer* player, const SeenPlane& outer, const Homography& chain, const Matrix3D& m,
                 const SRECT& local, SeenPlane& out)
{
    if (!player || RectIsEmpty(&local))
        return false;
    if (chain.h[6] != 0 || chain.h[7] != 0 || !(std::abs(chain.h[8]) > 0))
        return false;
    const double k = 1 / chain.h[8];
    Matrix3D lifted;
    lifted.m[0] = float(chain.h[0] * k), lifted.m[1] = float(chain.h[3] * k);
    lifted.m[4] = float(chain.h[1] * k), lifted.m[5] = float(chain.h[4] * k);
    lifted.m[12] = float(chain.h[2] * k), lifted.m[13] = float(chain.h[5] * k);
    Matrix3D onOuter;
    Matrix3D::mulInPlace(onOuter, m, lifted);
    out.outer = &outer;
    Matrix3D::mulInPlace(out.toTop, onOuter, outer.toTop);
    out.topEdit = outer.topEdit;
    out.topView = outer.topView;
    // Each corner through both placements, seen in the root's space as the
    // stage sees it, then on the device.
    const double corners[4][2] = {{double(local.xmin), double(local.ymin)}, {double(local.xmax), double(local.ymin)},
                                  {double(local.xmax), double(local.ymax)}, {double(local.xmin), double(local.ymax)}};
    const Homography topView = Affine(out.topView);
    double quad[4][2];
    for (int i = 0; i < 4; ++i) {
        float wx = 0, wy = 0, wz = 0;
        out.toTop.apply(float(corners[i][0]), float(corners[i][1]), 0.0f, &wx, &wy, &wz);
        double sx = 0, sy = 0;
        player->World3DToScreenWithin(out.topEdit, wx, wy, wz, sx, sy);
        if (!topView.Map(sx, sy, quad[i][0], quad[i][1]) || !std::isfinite(quad[i][0]) || !std::isfinite(quad[i][1]))
            return false;
    }
    if (!RectOnto(local, quad, out.device))
        return false;
    // Drawn on the device itself: as seen there; else laid on the outer
    // plane where the eye sees it there.
    if (outer.onDevice) {
        out.target = out.device;
    } else {
        Homography outerBack;
        if (!Invert(outer.device, outerBack))
            return false;
        out.target = Then(outer.target, Then(outerBack, out.device));
    }
    for (const double v : out.target.h)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool OnSeenPlane(IStagePlayer* player, const SeenPlane& outer, const MATRIX& view, const Matrix3D& m,
                 const SRECT& local, SeenPlane& out)
{
    // The parent's twips onto the outer plane's: flat, depth kept.
    Homography back;
    if (!Invert(outer.target, back))
        return false;
    return SeenThrough(player, outer, Then(back, Affine(view)), m, local, out);
}

// The outermost plane seen in perspective, placed by `m` in the space
// `draw` draws in (its contents `local`), as DrawPlaneThroughPerspective
// sees it (what it is drawn on left unset).
// (`edit` placing that space in the root's, `view` onto the pixels.)
bool TopSeenPlane(IStagePlayer* player, const MATRIX& edit, const MATRIX& viewMatrix, const Matrix3D& m,
                  const SRECT& local, SeenPlane& out)
{
    if (!player || RectIsEmpty(&local))
        return false;
    double quad[4][2];
    const double corners[4][2] = {{double(local.xmin), double(local.ymin)}, {double(local.xmax), double(local.ymin)},
                                  {double(local.xmax), double(local.ymax)}, {double(local.xmin), double(local.ymax)}};
    const Homography view = Affine(viewMatrix);
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0], y = corners[i][1];
        const double wx = x * m.m[0] + y * m.m[4] + m.m[12], wy = x * m.m[1] + y * m.m[5] + m.m[13],
                     wz = x * m.m[2] + y * m.m[6] + m.m[14];
        double sx = 0, sy = 0;
        player->World3DToScreenWithin(edit, wx, wy, wz, sx, sy);
        if (!view.Map(sx, sy, quad[i][0], quad[i][1]) || !std::isfinite(quad[i][0]) || !std::isfinite(quad[i][1]))
            return false;
    }
    out = SeenPlane{};
    out.toTop = m;
    out.topEdit = edit;
    out.topView = viewMatrix;
    return RectOnto(local, quad, out.device);
}

bool TopSeenPlane(IStagePlayer* player, CDraw* draw, const Matrix3D& m, const SRECT& local, SeenPlane& out)
{
    return TopSeenPlane(player, draw->editMatrix, draw->viewMatrix, m, local, out);
}

// What `symbol` shows at `frame` lying flat on a plane seen in perspective
// (twips of its space).
SRECT FlatOnPlane(CPicPage* symbol, int frame)
{
    CPicBounds flat;
    flat.m_windowFirst = flat.m_windowLast = frame;
    const OnAPlaneSeenInPerspective onPlane;
    symbol->GetBounds(&flat, true, true);
    return flat.m_rect;
}

// A plane placed in depth on a plane seen in perspective, as the walk
// below finds it: how the eye sees it (`seen`), what it holds (`local`,
// twips of its space; `symbol` shows it at `frame`, none for a script
// object's box) and the rectangle round where it lies on the outer plane
// (`shadow`, the outer plane's twips). Not `drawn` where the eye sees none
// of it there (then only `local`, `symbol` and `frame` hold).
struct PlaneOnPlane {
    const SeenPlane& seen;
    SRECT local;
    CPicPage* symbol;
    int frame;
    SRECT shadow;
    bool drawn;
};

// Where the eye sees the plane `seen` (holding `local`, twips of its space)
// on the plane `plane`: the rectangle round it there (the outer plane's
// twips) into `shadow`; false where the ray to a corner meets the outer
// plane at or behind the eye (the plane has no place there and is not
// drawn).
bool ShadowOnPlane(const SeenPlane& plane, const SeenPlane& seen, const SRECT& local, SRECT& shadow)
{
    Homography back;
    if (RectIsEmpty(&local) || !Invert(plane.device, back))
        return false;
    const double corners[4][2] = {{double(local.xmin), double(local.ymin)}, {double(local.xmax), double(local.ymin)},
                                  {double(local.xmax), double(local.ymax)}, {double(local.xmin), double(local.ymax)}};
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& c : corners) {
        const double* d = seen.device.h;
        const double u = d[0] * c[0] + d[1] * c[1] + d[2], v = d[3] * c[0] + d[4] * c[1] + d[5];
        const double w = d[6] * c[0] + d[7] * c[1] + d[8];
        const double* b = back.h;
        const double px = b[0] * u + b[1] * v + b[2] * w, py = b[3] * u + b[4] * v + b[5] * w;
        const double pw = b[6] * u + b[7] * v + b[8] * w;
        if (!(w > 1e-6) || !(pw > 1e-12) || !std::isfinite(px / pw) || !std::isfinite(py / pw))
            return false;
        x0 = std::min(x0, px / pw), y0 = std::min(y0, py / pw);
        x1 = std::max(x1, px / pw), y1 = std::max(y1, py / pw);
    }
    shadow = SRECT{ToCoord(std::floor(x0)), ToCoord(std::ceil(x1)), ToCoord(std::floor(y0)), ToCoord(std::ceil(y1))};
    return true;
}

void AddSeenOnPlane(IStagePlayer* player, const SeenPlane& plane, CPicPage* page, int frame, const MATRIX& chain,
                    SRECT& out, int depth = 0);

// Walks what `page` holds at `frame` on `plane` (directly or in clips placed
// flat, `chain` taking the page's twips onto the plane's): each plane
// placed in depth there that the eye sees on it is given to `nested`; when
// `flat` is given, the rectangle round each other thing lying flat on the
// plane (a keyframe's own drawing, an object), in the plane's twips, goes
// to it. A plane placed in depth whose corners the eye sees on the outer
// plane only behind the eye is not drawn: it is given to `nested` as such.
void WalkSeenOnPlane(IStagePlayer* player, const SeenPlane& plane, CPicPage* page, int frame, const MATRIX& chain,
                     const std::function<void(const PlaneOnPlane&)>& nested,
                     const std::function<void(const SRECT&)>& flat, int depth = 0)
{
    const auto lyingFlat = [&](CPicObj* o, bool ownDrawing) {
        CPicBounds bounds;
        if (ownDrawing) {
            o->GetShapeBounds(&bounds);
            if (!RectIsEmpty(&bounds.m_rect))
                MatrixTransformRect(&chain, &bounds.m_rect, &bounds.m_rect);
        } else {
            bounds.m_windowFirst = bounds.m_windowLast = frame;
            bounds.m_matrix = chain;
            const OnAPlaneSeenInPerspective onPlane;
            o->GetBounds(&bounds, true, true);
        }
        if (!RectIsEmpty(&bounds.m_rect))
            flat(bounds.m_rect);
    };
    if (!page || depth > 16)
        return;
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsGuide() || layer->IsHidden())
            continue;
        CPicFrame* key = layer->FindFrame(frame);
        if (key && flat)
            lyingFlat(key, true);
        for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o; o = o->GetNext()) {
            SRECT local;
            Matrix3D m;
            CPicPage* symbol = nullptr;
            int shown = 0;
            if (o->IsPicASObj() && !o->IsPicVeldsparText() && o->HasMatrix3D()) {
                // A script object: its box.
                local = static_cast<CPicASObj*>(o)->DrawnBox();
                o->GetAdjustedMatrix3D(&m, true);
            } else if (o->IsPicSymbol()) {
                auto* instance = static_cast<CPicSymbol*>(o);
                symbol = instance->Symbol();
                if (!symbol)
                    continue;
                shown = instance->CalcFrameNum(instance->CalcLocalFrameNum(frame));
                if (!instance->HasMatrix3D()) {
                    MATRIX own, inner;
                    instance->GetMatrix(&own);
                    MatrixConcat(&own, &chain, &inner);
                    WalkSeenOnPlane(player, plane, symbol, shown, inner, nested, flat, depth + 1);
                    continue;
                }
                instance->GetAdjustedMatrix3D(&m, true);
                local = FlatOnPlane(symbol, shown);
            } else {
                if (flat)
                    lyingFlat(o, false);
                continue;
            }
            if (!SeenInPerspective(m) || RectIsEmpty(&local)) {
                if (flat)
                    lyingFlat(o, false);
                continue;
            }
            SeenPlane seen;
            bool drawn = SeenThrough(player, plane, Affine(chain), m, local, seen);
            if (drawn && symbol) {
                // Its own copy holds where the planes placed in depth on it
                // lie (as it is drawn): so much of it lies on this plane.
                const SRECT flatOnIt = local;
                AddSeenOnPlane(player, seen, symbol, shown, MATRIX{fixed1, 0, 0, fixed1, 0, 0}, local, depth + 1);
                drawn = RectEqual(&local, &flatOnIt) || SeenThrough(player, plane, Affine(chain), m, local, seen);
            }
            SRECT shadow;
            RectSetEmpty(&shadow);
            drawn = drawn && ShadowOnPlane(plane, seen, local, shadow);
            if (nested)
                nested(PlaneOnPlane{seen, local, symbol, shown, shadow, drawn});
        }
    }
}

// Where the eye sees, on `plane`, the planes placed in depth that `page`
// holds at `frame` (directly or in clips placed flat, `chain` taking the
// page's twips onto the plane's): the rectangle round them, in the plane's
// twips, into `out`. The copy of `plane` holds them there.
void AddSeenOnPlane(IStagePlayer* player, const SeenPlane& plane, CPicPage* page, int frame, const MATRIX& chain,
                    SRECT& out, int depth)
{
    WalkSeenOnPlane(
        player, plane, page, frame, chain,
        [&](const PlaneOnPlane& nested) {
            if (nested.drawn)
                RectUnion(&out, &nested.shadow, &out);
        },
        {}, depth);
}

// Whether a plane placed by `m` in depth on a plane placed by `outer` in
// depth (both in the space the stage projects in), holding `local`, is
// drawn there, as the walk above finds it: false where the ray to a corner
// meets the outer plane at or behind the eye. True where the outer plane
// cannot be set out round its origin (nothing is known against it).
bool DrawnOnOuterPlane(IStagePlayer* player, const Matrix3D& outer, const Matrix3D& m, const SRECT& local)
{
    const MATRIX none{fixed1, 0, 0, fixed1, 0, 0};
    SeenPlane top, seen;
    if (!TopSeenPlane(player, none, none, outer, SRECT{-1000, 1000, -1000, 1000}, top))
        return true;
    SRECT shadow;
    return SeenThrough(player, top, Homography{}, m, local, seen) && ShadowOnPlane(top, seen, local, shadow);
}

// Placing an instance on a plane whose copy is being drawn: where (read
// once by DrawTurnedPlane).
const SeenPlane* g_placingOnPlane = nullptr;

// Sets the plane whose contents are drawn while it lives.
class DrawingOnSeenPlane
{
public:
    explicit DrawingOnSeenPlane(const SeenPlane* plane) : m_was(g_seenPlane) { g_seenPlane = plane; }
    ~DrawingOnSeenPlane() { g_seenPlane = m_was; }
    DrawingOnSeenPlane(const DrawingOnSeenPlane&) = delete;
    DrawingOnSeenPlane& operator=(const DrawingOnSeenPlane&) = delete;

private:
    const SeenPlane* m_was;
};

// A pixel of the copy between its pixels (premultiplied), none outside.
uint32_t SampleBetween(const CBitBuffer& from, double u, double v)
{
    const double fu = std::floor(u), fv = std::floor(v);
    const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
    if (x0 < -1 || y0 < -1 || x0 >= from.width() || y0 >= from.height())
        return 0;
    const uint32_t wx = static_cast<uint32_t>((u - fu) * 256), wy = static_cast<uint32_t>((v - fv) * 256);
    const uint32_t weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int x = x0 + (k & 1), y = y0 + (k >> 1);
        if (x < 0 || y < 0 || x >= from.width() || y >= from.height() || !weights[k])
            continue;
        const uint32_t p = from.Row(y)[x];
        if (!p)
            continue;
        for (int c = 0; c < 4; ++c)
            sum[c] += uint64_t((p >> (8 * c)) & 0xFF) * weights[k];
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= std::min<uint32_t>(255, static_cast<uint32_t>((sum[c] + 32768) >> 16)) << (8 * c);
    return out;
}

SFIXED ToFixed(double v)
{
    return static_cast<SFIXED>(std::clamp(std::llround(v * 65536.0), -0x7FFFFFFFLL, 0x7FFFFFFFLL));
}

SCOORD ToCoord(double v)
{
    return static_cast<SCOORD>(std::clamp(std::llround(v), -0x3FFFFFFFLL, 0x3FFFFFFFLL));
}

// How many planes seen through the perspective hold what is drawn now.
int g_onSeenPlanes = 0;

// The instance whose effect bitmap is being measured, and its parent's
// space into the root's.
const CPicSymbol* g_measuredOwner = nullptr;
MATRIX g_measuredToRoot{fixed1, 0, 0, fixed1, 0, 0};

// While the owner's effect bounds are walked: the space the walk stands in,
// placed in the root's.
bool g_measuring = false;
MATRIX g_measuringToRoot{fixed1, 0, 0, fixed1, 0, 0};

// The walk of effect bounds standing in a space placed in the root's by
// `toRoot`, while it lives.
class MeasuringWithin
{
public:
    explicit MeasuringWithin(const MATRIX& toRoot) : m_wasMeasuring(g_measuring), m_wasToRoot(g_measuringToRoot)
    {
        g_measuring = true;
        g_measuringToRoot = toRoot;
    }
    ~MeasuringWithin()
    {
        g_measuring = m_wasMeasuring;
        g_measuringToRoot = m_wasToRoot;
    }
    MeasuringWithin(const MeasuringWithin&) = delete;
    MeasuringWithin& operator=(const MeasuringWithin&) = delete;

private:
    bool m_wasMeasuring;
    MATRIX m_wasToRoot;
};

} // namespace

const MATRIX* MeasuredSpaceToRoot()
{
    return g_measuring ? &g_measuringToRoot : nullptr;
}

bool DrawingOnAPlaneSeenInPerspective()
{
    return g_onSeenPlanes > 0;
}

OnAPlaneSeenInPerspective::OnAPlaneSeenInPerspective()
{
    ++g_onSeenPlanes;
}

OnAPlaneSeenInPerspective::~OnAPlaneSeenInPerspective()
{
    --g_onSeenPlanes;
}

bool ProjectedPlaneMatrix(IStagePlayer* player, const Matrix3D& m, MATRIX& out, const MATRIX* toRoot)
{
    if (!player)
        return false;
    if (DrawingOnAPlaneSeenInPerspective()) {
        out = Flat3DMatrix(m);
        return true;
    }
    if (m.m[2] == 0 && m.m[6] == 0 && m.m[14] == 0 && m.m[3] == 0 && m.m[7] == 0 && m.m[15] == 1) {
        // The plane stays at depth 0, without a perspective of its own, where
        // the stage keeps every point where it is: its picture is the flat
        // part of its matrix, taken whole rather than from corners rounded
        // to twips (which would put an edge a rounding away from where the
        // stage puts it).
        out = Flat3DMatrix(m);
        return true;
    }
    constexpr SCOORD kSide = 16000;
    const SRECT square{0, kSide, 0, kSide};
    SPOINT c[4];   // (0, 0), (0, side), (side, 0), (side, side)
    if (!toRoot) {
        SRECT around;
        if (!Project2DBoundsInFront(player, &m, &square, &around, c))
            return false;   // a corner at or behind the eye: no picture
    } else {
        const SPOINT in[4] = {{0, 0}, {0, kSide}, {kSide, 0}, {kSide, kSide}};
        for (int i = 0; i < 4; ++i) {
            float x, y, z;
            m.apply(static_cast<float>(in[i].x), static_cast<float>(in[i].y), 0.0f, &x, &y, &z);
            double sx = 0, sy = 0;
            player->World3DToScreenWithin(*toRoot, x, y, z, sx, sy);
            if (!std::isfinite(sx) || !std::isfinite(sy))
                return false;
            c[i] = SPOINT{static_cast<SCOORD>(std::clamp(std::llround(sx), -0x3FFFFFFFLL, 0x3FFFFFFFLL)),
                          static_cast<SCOORD>(std::clamp(std::llround(sy), -0x3FFFFFFFLL, 0x3FFFFFFFLL))};
        }
    }
    const double ax = double(c[2].x - c[0].x) / kSide, bx = double(c[2].y - c[0].y) / kSide;
    const double cy = double(c[1].x - c[0].x) / kSide, dy = double(c[1].y - c[0].y) / kSide;
    // The fourth corner where one 2D matrix puts it (within a twip or two of
    // rounding), and the square not folded away.
    const double fx = c[0].x + (ax + cy) * kSide, fy = c[0].y + (bx + dy) * kSide;
    if (std::abs(fx - c[3].x) > 2 || std::abs(fy - c[3].y) > 2 || std::abs(ax * dy - bx * cy) < 1e-6)
        return false;
    const auto fixed = [](double v) {
        return static_cast<SFIXED>(std::clamp(std::llround(v * 65536.0), -2147483647LL, 2147483647LL));
    };
    out = MATRIX{fixed(ax), fixed(bx), fixed(cy), fixed(dy), c[0].x, c[0].y};
    return true;
}

bool PointOntoPlane(IStagePlayer* player, const Matrix3D& m, SPOINT shown, SPOINT& onPlane)
{
    if (!player)
        return false;
    // A square of the plane onto the parent through its projected corners,
    // and the point taken back through it.
    constexpr SCOORD kSide = 16000;
    const SRECT square{0, kSide, 0, kSide};
    const SPOINT corners[4] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
    double quad[4][2];
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i].x, y = corners[i].y;
        const double wx = x * m.m[0] + y * m.m[4] + m.m[12], wy = x * m.m[1] + y * m.m[5] + m.m[13],
                     wz = x * m.m[2] + y * m.m[6] + m.m[14];
        if (wz == 0) {
            quad[i][0] = wx, quad[i][1] = wy;
        } else {
            player->World3DToScreenExact(wx / 20, wy / 20, wz / 20, quad[i][0], quad[i][1]);
        }
        if (!std::isfinite(quad[i][0]) || !std::isfinite(quad[i][1]))
            return false;
    }
    Homography onParent, back;
    if (!RectOnto(square, quad, onParent) || !Invert(onParent, back))
        return false;
    // The inverse is known up to its scale, whose sign may be either.
    Homography negated = back;
    for (double& v : negated.h)
        v = -v;
    double x = 0, y = 0;
    if (!back.Map(shown.x, shown.y, x, y) && !negated.Map(shown.x, shown.y, x, y))
        return false;
    // Not behind the eye: the plane's point maps forward onto the point.
    double fx = 0, fy = 0;
    if (!onParent.Map(x, y, fx, fy) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    onPlane = SPOINT{ToCoord(x), ToCoord(y)};
    return true;
}

namespace {

// DrawPlaneThroughPerspective; with `nested`, the plane lies on the plane
// whose copy is being drawn, seen through both placements (`nested` says
// where).
bool DrawPlaneSeen(CDraw* draw, IStagePlayer* player, const Matrix3D& m, const SRECT& local,
                   const std::function<void(CDraw*)>& drawFlat, const CObList* filters,
                   const std::function<SRECT(const MATRIX&)>& reach, const SeenPlane* nested)
{
    // A plane turned in depth is seen through the stage's perspective, which
    // no 2D matrix gives: its contents are drawn flat into a copy as fine as
    // the device shows the finest of its sides (at most 2048 pixels a side),
    // and each device pixel's centre is taken back onto the plane and its
    // colour read from the copy, as the live stage paints it.
    if (!player || !draw || !draw->renderer || draw->DefiningClip() || (g_inPlaneCopy && !nested) ||
        RectIsEmpty(&local))
        return false;
    const SRECT plane = local;
    Homography h;
    SeenPlane seenPlane;
    if (nested) {
        // Onto the outer plane's copy where the eye sees it there.
        h = nested->target;
        seenPlane = *nested;
    } else {
        // The plane onto the parent through its projected corners.
        double quad[4][2];
        const SPOINT planeCorners[4] = {{plane.xmin, plane.ymin}, {plane.xmax, plane.ymin}, {plane.xmax, plane.ymax},
                                        {plane.xmin, plane.ymax}};
        for (int i = 0; i < 4; ++i) {
            const double x = planeCorners[i].x, y = planeCorners[i].y;
            const double wx = x * m.m[0] + y * m.m[4] + m.m[12], wy = x * m.m[1] + y * m.m[5] + m.m[13],
                         wz = x * m.m[2] + y * m.m[6] + m.m[14];
            // Projected in the root's space, as the stage projects it.
            player->World3DToScreenWithin(draw->editMatrix, wx, wy, wz, quad[i][0], quad[i][1]);
        }
        Homography onParent;
        if (!RectOnto(plane, quad, onParent))
            return false;
        const MATRIX& v = draw->viewMatrix;
        Homography view;
        view.h[0] = v.a / 65536.0, view.h[1] = v.c / 65536.0, view.h[2] = v.tx;
        view.h[3] = v.b / 65536.0, view.h[4] = v.d / 65536.0, view.h[5] = v.ty;
        h = Then(view, onParent);
        seenPlane.toTop = m;
        seenPlane.topEdit = draw->editMatrix;
        seenPlane.topView = v;
        seenPlane.device = h;
    }
    Homography inverse;
    if (!Invert(h, inverse))
        return false;
    const double corners[4][2] = {{double(plane.xmin), double(plane.ymin)}, {double(plane.xmax), double(plane.ymin)},
                                  {double(plane.xmax), double(plane.ymax)}, {double(plane.xmin), double(plane.ymax)}};
    double device[4][2];
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int i = 0; i < 4; ++i) {
        if (!h.Map(corners[i][0], corners[i][1], device[i][0], device[i][1]))
            return true;   // behind the eye: not drawn
        x0 = std::min(x0, device[i][0]), y0 = std::min(y0, device[i][1]);
        x1 = std::max(x1, device[i][0]), y1 = std::max(y1, device[i][1]);
    }
    SRECT area{ToCoord(std::floor(x0)) - 1, ToCoord(std::ceil(x1)) + 1, ToCoord(std::floor(y0)) - 1,
               ToCoord(std::ceil(y1)) + 1};
    const double lw = std::max(1.0, double(plane.xmax) - plane.xmin);
    const double lh = std::max(1.0, double(plane.ymax) - plane.ymin);
    double scale = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double length = std::hypot(device[j][0] - device[i][0], device[j][1] - device[i][1]);
        scale = std::max(scale, length / (i % 2 ? lh : lw));
    }
    scale = std::min({std::max(scale, 1e-4), 2048.0 / lw, 2048.0 / lh});
    int bw = static_cast<int>(std::ceil(lw * scale)) + 2, bh = static_cast<int>(std::ceil(lh * scale)) + 2;
    // Filters work on the plane, and turn with it: the copy is grown by what
    // they add round its contents, in the copy's pixels, where their effect
    // bitmaps are made. Those of what the plane holds first (their effect
    // bounds, as they are drawn into the copy), then the plane's own round
    // all that; and what the grown copy covers is projected. (Grown before
    // the view is asked: a shadow may fall into it from a plane outside.)
    int left = 0, top = 0;
    const bool ownFilters = filters && HasGraphicEffect(filters, false);
    SRECT needed{0, bw * 20, 0, bh * 20};   // twips of the copy's pixels
    bool grows = false;
    if (reach) {
        const SRECT r = reach(MATRIX{ToFixed(scale * 20), 0, 0, ToFixed(scale * 20),
                                     ToCoord(1 - plane.xmin * scale) * 20, ToCoord(1 - plane.ymin * scale) * 20});
        if (!RectIsEmpty(&r)) {
            RectUnion(&needed, &r, &needed);
            grows = true;
        }
    }
    if (ownFilters) {
        CPicBounds grown;
        grown.Add(&needed);
        GraphicEffectInstance::AddGraphicEffectBbox(&grown, filters, nullptr, nullptr);
        needed = grown.m_rect;
        grows = true;
    }
    if (grows) {
        const SRECT& g = needed;
        left = std::max(0, (19 - g.xmin) / 20), top = std::max(0, (19 - g.ymin) / 20);
        bw = std::max(bw, (g.xmax + 19) / 20) + left;
        bh = std::max(bh, (g.ymax + 19) / 20) + top;
        const double ox = 1 + left - plane.xmin * scale, oy = 1 + top - plane.ymin * scale;
        const double covered[4][2] = {{-ox / scale, -oy / scale},
                                      {(bw - ox) / scale, -oy / scale},
                                      {(bw - ox) / scale, (bh - oy) / scale},
                                      {-ox / scale, (bh - oy) / scale}};
        double cx0 = 1e300, cy0 = 1e300, cx1 = -1e300, cy1 = -1e300;
        bool seen = true;
        for (const auto& c : covered) {
            double dx = 0, dy = 0;
            seen = seen && h.Map(c[0], c[1], dx, dy);
            cx0 = std::min(cx0, dx), cy0 = std::min(cy0, dy), cx1 = std::max(cx1, dx), cy1 = std::max(cy1, dy);
        }
        // (Where the margins reach the eye, the contents' area stands.)
        if (seen)
            area = SRECT{ToCoord(std::floor(cx0)) - 1, ToCoord(std::ceil(cx1)) + 1, ToCoord(std::floor(cy0)) - 1,
                         ToCoord(std::ceil(cy1)) + 1};
    }
    SRECT within;
    if (!RectIntersect(&area, &draw->deviceBounds, &within) || RectIsEmpty(&within))
        return true;
    CBitBuffer copy;
    if (!copy.CreateBits(bw, bh))
        return false;
    for (int32_t y = 0; y < bh; ++y)
        std::fill(copy.Row(y), copy.Row(y) + bw, 0u);
    const MATRIX flat{ToFixed(scale), 0, 0, ToFixed(scale), ToCoord(1 + left - plane.xmin * scale),
                      ToCoord(1 + top - plane.ymin * scale)};

    CDrawState state;
    draw->Save(&state);
    const SRECT savedClip = draw->clipRect;
    const SRECT savedDevice = draw->deviceBounds;
    CRender* const savedRenderer = draw->renderer;
    {
        SPOINT origin{0, 0};
        CRender render(&copy, nullptr, &origin, 1, 1);
        render.keepExistingPixels = 1;
        draw->renderer = &render;
        draw->deviceBounds = SRECT{0, bw, 0, bh};
        MatrixIdentity(&draw->viewMatrix);
        draw->viewMatrix4 = MATRIX{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
        MatrixIdentity(&draw->lineMatrix);
        draw->UpdateMat();
        draw->Concat(&flat);
        const bool wasInPlaneCopy = g_inPlaneCopy;
        g_inPlaneCopy = true;
        // What it holds is drawn on its copy.
        seenPlane.target = Affine(flat);
        seenPlane.onDevice = false;
        {
            const OnAPlaneSeenInPerspective onPlane;
            const DrawingOnSeenPlane on(&seenPlane);
            drawFlat(draw);
        }
        g_inPlaneCopy = wasInPlaneCopy;
        draw->DrawFlush();
        draw->renderer = savedRenderer;
    }
    draw->clipRect = savedClip;
    draw->deviceBounds = savedDevice;
    draw->Restore(&state);

    // The renderer paints the bitmap when it next paints: the context keeps
    // it until it goes.
    auto* seen = new SBitmap;
    const int32_t w = within.xmax - within.xmin, hgt = within.ymax - within.ymin;
    if (!seen->Create(SBitmapCore::format32, w, hgt, nullptr)) {
        delete seen;
        return true;
    }
    draw->AddBitmapToDelete(seen);
    seen->transparent = true;
    const double fx = flat.tx, fy = flat.ty;
    for (int32_t y = 0; y < hgt; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(seen->bits + static_cast<size_t>(y) * seen->rowBytes);
        const double dy = within.ymin + y + 0.5;
        for (int32_t x = 0; x < w; ++x) {
            const double dx = within.xmin + x + 0.5;
            const double nw = inverse.h[6] * dx + inverse.h[7] * dy + inverse.h[8];
            if (nw == 0) {
                row[x] = 0;
                continue;
            }
            const double px = (inverse.h[0] * dx + inverse.h[1] * dy + inverse.h[2]) / nw;
            const double py = (inverse.h[3] * dx + inverse.h[4] * dy + inverse.h[5]) / nw;
            row[x] = SampleBetween(copy, px * scale + fx - 0.5, py * scale + fy - 0.5);
        }
    }
    // Laid over what is below as it is: the colours were applied in the copy.
    seen->frame = SRECT{within.xmin * 20, within.xmax * 20, within.ymin * 20, within.ymax * 20};
    CDrawState before;
    draw->Save(&before);
    const ColorTransform colours = draw->colorTransform;
    draw->colorTransform = ColorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
    DrawEffectBitmapOnPixels(draw, seen);
    draw->colorTransform = colours;
    draw->Restore(&before);
    return true;
}

} // namespace

bool DrawPlaneThroughPerspective(CDraw* draw, IStagePlayer* player, const Matrix3D& m, const SRECT& local,
                                 const std::function<void(CDraw*)>& drawFlat, const CObList* filters,
                                 const std::function<SRECT(const MATRIX&)>& reach)
{
    return DrawPlaneSeen(draw, player, m, local, drawFlat, filters, reach, nullptr);
}

bool CornersOnSeenPlane(CDraw* draw, IStagePlayer* player, const Matrix3D& m, const SRECT& box, SPOINT corners[4])
{
    if (!draw || !g_seenPlane || !DrawingOnAPlaneSeenInPerspective() || draw->DefiningClip() || !SeenInPerspective(m))
        return false;
    SeenPlane seen;
    MATRIX back;
    if (!OnSeenPlane(player, *g_seenPlane, draw->viewMatrix, m, box, seen) || !MatrixInvert(&draw->viewMatrix, &back))
        return false;
    const Homography toParent = Then(Affine(back), seen.target);
    const double at[4][2] = {{double(box.xmin), double(box.ymin)}, {double(box.xmax), double(box.ymin)},
                             {double(box.xmax), double(box.ymax)}, {double(box.xmin), double(box.ymax)}};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        if (!toParent.Map(at[i][0], at[i][1], x, y) || !std::isfinite(x) || !std::isfinite(y))
            return false;
        corners[i] = SPOINT{ToCoord(x), ToCoord(y)};
    }
    return true;
}

bool CPicSymbol::DrawTurnedPlane(CDraw* draw, const SRECT& local)
{
    // On the plane whose copy is being drawn: where Draw found it lies.
    const SeenPlane* const nested = g_placingOnPlane;
    g_placingOnPlane = nullptr;
    if (g_flatPlane && !nested)
        return false;
    Matrix3D m;
    GetAdjustedMatrix3D(&m, true);
    // What the filtered clips it holds add round its contents, drawn flat
    // into the copy at the frame it shows.
    const auto reach = [this, draw](const MATRIX& toCopy) {
        SRECT r;
        RectSetEmpty(&r);
        CPicPage* symbol = WalkSymbol();
        if (!symbol)
            return r;
        WalkScope walk(m_walkDepth);
        if (!symbol->HasFilterInside())
            return r;
        CPicBounds contents;
        contents.m_windowFirst = contents.m_windowLast = CalcFrameNum(CalcLocalFrameNum(draw->GetFrame()));
        MATRIX m = toCopy;
        CPicSymbol* const outerPlane = g_flatPlane;
        g_flatPlane = this;
        {
            const OnAPlaneSeenInPerspective onPlane;
            symbol->GetEffectBounds(&contents, &m);
        }
        g_flatPlane = outerPlane;
        return contents.m_rect;
    };
    return DrawPlaneSeen(
        draw, GetStagePlayer(), m, local,
        [this](CDraw* flat) {
            CPicSymbol* const outerPlane = g_flatPlane;
            g_flatPlane = this;
            Draw(flat);
            g_flatPlane = outerPlane;
        },
        GetFilters(), reach, nested);
}

bool CPicSymbol::MappedRange(const CPicBounds* bounds, int& first, int& last)
{
    CPicPage* symbol = Symbol();
    if (!symbol)
        return false;
    const int n = std::max(1, symbol->GetNumFrames(true));
    const int from = bounds ? bounds->m_windowFirst : -kLastFrame;
    const int to = bounds ? bounds->m_windowLast : kLastFrame;
    if (IsAllFrames(from, to)) {
        if (m_loopMode == kSingleFrame) {
            first = last = CalcFrameNum(0);
        } else {
            first = 0;
            last = n - 1;
        }
        return true;
    }
    const int localFrom = CalcLocalFrameNum(from);
    const int localTo = CalcLocalFrameNum(to);
    first = CalcFrameNum(localFrom);
    last = CalcFrameNum(localTo);
    if (m_loopMode == kLoop && static_cast<int64_t>(last) - first != static_cast<int64_t>(localTo) - localFrom) {
        // The range wrapped round the symbol's end: every frame shows.
        first = 0;
        last = n - 1;
    }
    if (last < first)
        last = first;
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void CPicSymbol::Draw(CDraw* draw)
{
    if (draw->excludedObject == this)
        return;
    if (draw->drawMarkedOnly && !(m_objectBits & 0x10))
        return;
    const bool selectedHere = IsSelected() && draw->editableFrame && draw->editableFrame == GetParent();
    CPicPage* symbol = WalkSymbol();
    SPOINT registration{m_matrix.tx, m_matrix.ty};
    if (!symbol) {
        draw->DrawHandle(registration, selectedHere ? 1 : 257);
        return;
    }
    const int parentFrame = draw->GetFrame();
    const int shown = CalcFrameNum(CalcLocalFrameNum(parentFrame));
    draw->SetFrame(shown);

    const ColorTransformExtended& c = GetColorEffect();
    const bool hiddenByColour = (c.m_kind == ColorTransformExtended::kAdvanced ||
                                 c.m_kind == ColorTransformExtended::kAlpha) &&
                                c.aa == 0 && c.ab == 0;
    const bool hiddenByFlag = Supports(kSupportsVisibility) && !GetVisible();
    const bool invisible = hiddenByColour || hiddenByFlag;

    if (shown == 0 && FirstFrameEmpty()) {
        const bool editingParent = draw->editableFrame && draw->editableFrame == GetParent();
        if (!IsScreenObj() && (editingParent || !draw->appliesColorEffects))
            draw->DrawHandle(registration, selectedHere ? 2 : 258);
    } else if (!(invisible && draw->appliesColorEffects && !draw->showInvisible)) {
        // A 3D instance is placed where the live stage shows it: seen in
        // perspective, through one 2D matrix when its plane faces the eye,
        // else through the copy of its turned plane (without a live stage,
        // by the flat part of its 3D matrix after its own one).
        CDrawState placed3D;
        // Drawn flat into the copy of its turned plane: in its symbol's space.
        const bool intoPlane = g_flatPlane == this;
        const bool threeD = HasMatrix3D() && !intoPlane;
        MATRIX own = m_matrix;
        if (intoPlane)
            MatrixIdentity(&own);
        bool turned = false;
        // Seen through the perspective, its contents are not projected
        // again; placed flat (turned only within the screen), they are
        // projected through its placement, as inside a 2D instance.
        bool seenInPerspective = false;
        Matrix3D adjusted;
        if (threeD) {
            GetAdjustedMatrix3D(&adjusted, true);
            seenInPerspective = SeenInPerspective(adjusted) && !DrawingOnAPlaneSeenInPerspective();
        }
        // What its contents are drawn on when they are seen in perspective.
        SeenPlane plane;
        bool onPlane = false;
        // Its contents as they lie on it, flat, and where the eye sees the
        // planes placed in depth among them lie on it.
        const auto flatContents = [&] {
            WalkScope walk(m_walkDepth);
            return FlatOnPlane(symbol, shown);
        };
        const auto planeContents = [&](const SeenPlane& seen) {
            SRECT local = flatContents();
            if (!RectIsEmpty(&local)) {
                WalkScope walk(m_walkDepth);
                AddSeenOnPlane(GetStagePlayer(), seen, symbol, shown, MATRIX{fixed1, 0, 0, fixed1, 0, 0}, local);
            }
            return local;
        };
        if (threeD && DrawingOnAPlaneSeenInPerspective() && g_seenPlane && GetStagePlayer() &&
            !draw->DefiningClip() && SeenInPerspective(adjusted)) {
            // Placed in depth on a plane seen in perspective: each of its
            // points where both placements put it, seen from the eye.
            draw->Save(&placed3D);
            SRECT local = flatContents();
            SeenPlane seen;
            if (OnSeenPlane(GetStagePlayer(), *g_seenPlane, draw->viewMatrix, adjusted, local, seen)) {
                local = planeContents(seen);
                OnSeenPlane(GetStagePlayer(), *g_seenPlane, draw->viewMatrix, adjusted, local, seen);
                if (g_seenPlane->onDevice && seen.toTop.m[2] == 0 && seen.toTop.m[6] == 0) {
                    // Facing the eye, on the device: through one 2D matrix.
                    const double* d = seen.device.h;
                    MATRIX onDevice{ToFixed(d[0] / d[8]), ToFixed(d[3] / d[8]), ToFixed(d[1] / d[8]),
                                    ToFixed(d[4] / d[8]), ToCoord(d[2] / d[8]), ToCoord(d[5] / d[8])};
                    MATRIX back;
                    if (MatrixInvert(&draw->viewMatrix, &back)) {
                        MatrixConcat(&onDevice, &back, &own);
                        seen.target = Affine(onDevice);
                        seen.device = seen.target;
                        seen.onDevice = true;
                        plane = seen;
                        onPlane = true;
                        seenInPerspective = true;
                    }
                } else {
                    draw->SetFrame(parentFrame);
                    g_placingOnPlane = &seen;
                    turned = DrawTurnedPlane(draw, local);
                    g_placingOnPlane = nullptr;
                    draw->SetFrame(shown);
                }
            }
            if (!turned && !onPlane) {
                const MATRIX flat = Flat3DMatrix(m_matrix3D);
                draw->Concat(&flat);
            }
        } else if (threeD) {
            draw->Save(&placed3D);
            if (ProjectedPlacement(this, own, draw->editMatrix)) {
                // Facing the eye: its contents drawn on the device through
                // its placement.
                SeenPlane seen;
                if (seenInPerspective &&
                    TopSeenPlane(GetStagePlayer(), draw, adjusted, SRECT{0, 16000, 0, 16000}, seen)) {
                    MATRIX onDevice;
                    MatrixConcat(&own, &draw->viewMatrix, &onDevice);
                    seen.target = seen.device = Affine(onDevice);
                    seen.onDevice = true;
                    plane = seen;
                    onPlane = true;
                }
            } else {
                own = m_matrix;
                SRECT local = flatContents();
                if (SeenPlane seen; TopSeenPlane(GetStagePlayer(), draw, adjusted, local, seen))
                    local = planeContents(seen);
                // Its contents drawn at the parent's frame again.
                draw->SetFrame(parentFrame);
                turned = DrawTurnedPlane(draw, local);
                draw->SetFrame(shown);
                if (!turned) {
                    const MATRIX flat = Flat3DMatrix(m_matrix3D);
                    draw->Concat(&flat);
                }
            }
        }
        if (turned) {
            draw->Restore(&placed3D);
        } else {
            CDrawState state;
            draw->Save(&state);
            const ColorTransform savedColour = draw->colorTransform;
            // A classic tween's in-between colour stands in for the instance's own.
            if (draw->appliesColorEffects && !GetTweenColorOverride())
                draw->ConcatColor(c);
            // Exported as a bitmap: its bitmap instance (placed in the parent's
            // space) stands in for the contents.
            CPicBitmap* standIn = ExportsAsBitmap() && !IsGeneratingBitmapObject() ? GetBitmapObject() : nullptr;
            if (standIn) {
                standIn->Draw(draw);
            } else {
                draw->Concat(&own);
                bool blendLayer = false;
                if (Supports(kSupportsBlendMode)) {
                    blendLayer = draw->BeginBlendLayer(static_cast<uint8_t>(GetBlendMode()));
                    if (blendLayer && GetBlendMode() >= 2)
                        draw->colorTransform = ColorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
                }
                // The effect bitmap is made in the space the instance is placed
                // in; its 3D placement is applied inside with its own matrix.
                if (!DrawFilterBitmap(draw, threeD ? &placed3D : &state)) {
                    // Placed flat, its contents lie in the root's space
                    // through its placement (restored with the state).
                    if (!seenInPerspective)
                        MatrixConcat(&own, &draw->editMatrix, &draw->editMatrix);
                    // On its plane seen in perspective, they lie flat.
                    std::optional<OnAPlaneSeenInPerspective> flatOnPlane;
                    std::optional<DrawingOnSeenPlane> drawnOnPlane;
                    if (seenInPerspective)
                        flatOnPlane.emplace();
                    if (onPlane)
                        drawnOnPlane.emplace(&plane);
                    // Skip the drawing when the shown frame lies outside the area
                    // to draw. The instance's matrix is concatenated already, so
                    // the clip is in the symbol's space, as the frame's bounds are.
                    CPicBounds frameBounds;
                    frameBounds.m_windowFirst = frameBounds.m_windowLast = shown;
                    {
                        WalkScope walk(m_walkDepth);
                        symbol->GetBounds(&frameBounds, true, true);
                    }
                    const SRECT& local = frameBounds.m_rect;
                    const bool everything = (draw->drawFlags2 & CDraw::kDrawEverything) != 0;
                    if (everything || RectIsEmpty(&local) || RectTestIntersect(&local, &draw->clipRect)) {
                        WalkScope walk(m_walkDepth);
                        symbol->Draw(draw);
                    }
                }
                if (blendLayer)
                    draw->EndBlendLayer();
            }
            draw->colorTransform = savedColour;
            draw->Restore(&state);
            if (threeD)
                draw->Restore(&placed3D);
        }
    }

    if (g_flatPlane != this && IsSelected() && draw->editableFrame && draw->editableFrame == GetParent() && !draw->suppressDecoration) {
        // In the selection's own colours, whatever colour a tween's
        // in-between gives the instance: the renderer is handed the plain
        // colours too, as it paints with the ones it was last given.
        const ColorTransform tinted = draw->colorTransform;
        draw->colorTransform = ColorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
        draw->UpdateMat();
        SRECT placed = DrawnSelectionRect(shown);
        // Turned in depth, it is framed round its projected box in the
        // parent's space, as the stage frames it: the flat part of its 3D
        // matrix keeps neither the foreshortened height nor the
        // perspective's shift. Without a stage player nothing projects: it
        // is drawn, and framed, by the flat part of its 3D matrix.
        if (HasMatrix3D() && !IsMatrix3DIdentity() && GetStagePlayer()) {
            SRECT projected;
            bool is3D = false;
            // Its parent placed in the root's space (a clip edited in
            // place): projected there.
            if (IsIdentity(draw->editMatrix))
                GetSelectionBounds(parentFrame, projected, is3D);
            else
                projected = FramedWithin(shown, draw->editMatrix);
            if (!RectIsEmpty(&projected))
                placed = projected;
        }
        DrawHighlightRect(draw, &placed, false);
        // Placed in 3D (a 3D tween's in-between included), its marks stand
        // where the stage shows them: the centre point where its 3D axes
        // start, at its 3D centre (a move handed to its 3D tween carries
        // that centre, not the flat one), and the cross at its origin as its
        // 3D placement carries it, not at its flat matrix's translation.
        // Its parent placed in the root's space (a clip edited in place),
        // both are projected there, as the clip is. At a classic tween's
        // in-between the centre point, at its stored 3D centre, which the
        // in-between does not carry, is left out. A mark whose point lies at
        // or behind the eye, where the stage has no place for it, is not
        // drawn.
        const CPicFrame* span = GetParent() ? GetParent()->GetCPicFramePtr() : nullptr;
        const bool inBetween = span && span->GetSpanType() == CPicFrame::kClassicTween && parentFrame > 0;
        SPOINT axis[4];
        if (HasMatrix3D()) {
            const bool centred = Get3DTranslationAxisPts(axis) == 4;
            SPOINT origin{0, 0};
            const bool placed = GetRegistrationPt(&origin, true);
            if (!IsIdentity(draw->editMatrix))
                MarksWithin(draw->editMatrix, axis[0], origin);
            if (centred && !inBetween)
                draw->DrawHandle(axis[0], 134);
            if (placed)
                draw->DrawHandle(origin, 4);
        } else {
            DrawCenterPoint(draw);
            DrawRegPoint(draw);
        }
        draw->colorTransform = tinted;
        draw->UpdateMat();
    }
    draw->SetFrame(parentFrame);
}

SRECT CPicSymbol::DrawnSelectionRect(int shownFrame)
{
    SRECT placed;
    RectSetEmpty(&placed);
    CPicPage* symbol = WalkSymbol();
    if (!symbol)
        return placed;
    CPicBounds frameBounds;
    frameBounds.m_windowFirst = frameBounds.m_windowLast = shownFrame;
    {
        WalkScope walk(m_walkDepth);
        symbol->GetBounds(&frameBounds, true, true);
    }
    // Around the instance where it shows, a 3D one as it is drawn.
    const MATRIX shownAt = DrawnPlacement(this, m_matrix, m_matrix3D);
    MatrixTransformRect(&shownAt, &frameBounds.m_rect, &placed);
    return placed;
}

SRECT CPicSymbol::FramedWithin(int shownFrame, const MATRIX& toRoot)
{
    SRECT framed;
    RectSetEmpty(&framed);
    CPicPage* symbol = WalkSymbol();
    IStagePlayer* player = GetStagePlayer();
    if (!symbol || !player)
        return framed;
    CPicBounds frameBounds;
    frameBounds.m_windowFirst = frameBounds.m_windowLast = shownFrame;
    {
        WalkScope walk(m_walkDepth);
        symbol->GetBounds(&frameBounds, true, true);
    }
    const SRECT& r = frameBounds.m_rect;
    if (RectIsEmpty(&r))
        return framed;
    Matrix3D m;
    GetAdjustedMatrix3D(&m, true);
    // Reaching to or behind the eye it is not drawn, and frames nothing
    // (a flat placement into the root's space keeps the depths).
    if (ThreeDInstance::CornerBehindTheEye(player, m, r))
        return framed;
    const SPOINT corners[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    SRECT around;
    RectSetEmpty(&around);
    for (const SPOINT& c : corners) {
        float x, y, z;
        m.apply(static_cast<float>(c.x), static_cast<float>(c.y), 0.0f, &x, &y, &z);
        double sx = 0, sy = 0;
        player->World3DToScreenWithin(toRoot, x, y, z, sx, sy);
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return framed;
        const SPOINT p{ToCoord(sx), ToCoord(sy)};
        RectUnionPoint(&p, &around);
    }
    return around;
}

bool CPicSymbol::MarksWithin(const MATRIX& toRoot, SPOINT& centre, SPOINT& registration)
{
    IStagePlayer* player = GetStagePlayer();
    if (!player || !HasMatrix3D())
        return false;
    const auto seen = [&](double x, double y, double z, SPOINT& out) {
        // A point at or behind the eye has no place on the stage.
        if (ThreeDInstance::PointBehindTheEye(player, SPOINT3D{ToCoord(x), ToCoord(y), ToCoord(z)}))
            return;
        double sx = 0, sy = 0;
        player->World3DToScreenWithin(toRoot, x, y, z, sx, sy);
        if (std::isfinite(sx) && std::isfinite(sy))
            out = SPOINT{ToCoord(sx), ToCoord(sy)};
    };
    SPOINT3D c;
    GetCenter3D(c, true);
    seen(c.x, c.y, c.z, centre);
    Matrix3D m;
    GetAdjustedMatrix3D(&m, true);
    float x, y, z;
    m.apply(0.0f, 0.0f, 0.0f, &x, &y, &z);
    seen(x, y, z, registration);
    return true;
}

bool CPicSymbol::DrawFilterBitmap(CDraw* draw, CDrawState* state)
{
    const bool effect = GetFilters() != nullptr || (Supports(kSupportsCacheAsBitmap) && GetCacheAsBitmap());
    // (In a mask its shapes mask, unfiltered, as the stage masks with them.)
    if (!effect || !state || !draw->renderer || draw->DefiningClip() || !draw->ShouldDrawBitmap(this) ||
        !::ShouldDrawBitmap(this) || RectIsEmpty(&draw->clipRect) || IsDrawingIntoBitmap())
        return false;
    // The bitmap is made under the matrices the instance is placed with;
    // the instance's own matrix is applied inside. It is kept while drawn
    // under the same view at the same frame, with fills shown or not as
    // then (a layer above in outline view, or the whole view in outlines,
    // draws its contents into the bitmap outlined) and, in outlines, in the
    // same colour.
    const PlacedMatrices placed(draw, state);
    const int frame = draw->GetFrame();
    const bool fills = draw->FillsShown();
    const uint32_t outline = draw->outlineStyle.fill.color.all;
    bool drawn = GetEffectBitmap() && !IsEffectBitmapDirty() && MatrixEqual(&m_effectBitmapView, &draw->viewMatrix) &&
                 m_effectBitmapFrame == frame && m_effectBitmapFills == fills &&
                 (fills || m_effectBitmapOutline == outline);
    if (!drawn) {
        const CPicSymbol* const outerOwner = g_measuredOwner;
        const MATRIX outerToRoot = g_measuredToRoot;
        g_measuredOwner = this;
        g_measuredToRoot = draw->editMatrix;
        {
            // Drawn into its effect bitmap, its contents lie on no plane's
            // copy.
            const DrawingOnSeenPlane none(nullptr);
            drawn = GenerateGraphicEffectBitmap(draw);
        }
        g_measuredOwner = outerOwner;
        g_measuredToRoot = outerToRoot;
        m_effectBitmapView = draw->viewMatrix;
        m_effectBitmapFrame = frame;
        m_effectBitmapFills = fills;
        m_effectBitmapOutline = outline;
    }
    if (SBitmap* bitmap = drawn ? GetEffectBitmap() : nullptr)
        DrawEffectBitmapOnPixels(draw, bitmap);
    return drawn;
}

void CPicSymbol::DrawOwnerUnfiltered(CDraw* draw)
{
    CPicPage* symbol = WalkSymbol();
    if (!symbol)
        return;
    // Drawn into the copy of its turned plane, it is in its symbol's space
    // already.
    MATRIX placed;
    if (g_flatPlane == this)
        MatrixIdentity(&placed);
    else
        placed = DrawnPlacement(this, m_matrix, m_matrix3D, draw->editMatrix);
    draw->Concat(&placed);
    // Its contents as Draw draws them: through its placement in the root's
    // space, or on its plane seen in perspective.
    bool seenInPerspective = false;
    if (HasMatrix3D() && g_flatPlane != this && !DrawingOnAPlaneSeenInPerspective()) {
        Matrix3D adjusted;
        GetAdjustedMatrix3D(&adjusted, true);
        seenInPerspective = SeenInPerspective(adjusted);
    }
    CDrawState state;
    draw->Save(&state);
    if (!seenInPerspective)
        MatrixConcat(&placed, &draw->editMatrix, &draw->editMatrix);
    std::optional<OnAPlaneSeenInPerspective> onPlane;
    if (seenInPerspective)
        onPlane.emplace();
    WalkScope walk(m_walkDepth);
    symbol->Draw(draw);
    draw->Restore(&state);
}

void CPicSymbol::DrawMovie(IMovieBuilder* builder)
{
    if (GetBehavior() != 0) {
        DrawMovieAsCharacter(builder);
        return;
    }
    CPicPage* symbol = WalkSymbol();
    if (!symbol)
        return;
    const MATRIX savedMatrix = builder->Mat();
    const ColorTransform savedColour = builder->CXform();
    const int savedFrame = builder->FrameNum();
    builder->Concat(&m_matrix);
    // A classic tween's in-between colour stands in for the instance's own.
    if (!GetTweenColorOverride())
        builder->Concat(&ColorEffectForReading());
    builder->SetFrameNum(CalcFrameNum(CalcLocalFrameNum(savedFrame)));
    builder->PushGraphicSymbol(this);
    {
        WalkScope walk(m_walkDepth);
        symbol->DrawMovie(builder);
    }
    builder->PopGraphicSymbol();
    builder->SetFrameNum(savedFrame);
    builder->SetCXform(savedColour);
    builder->SetMat(savedMatrix);
}

void CPicSymbol::DrawMovieAsCharacter(IMovieBuilder* builder)
{
    const bool button = GetBehavior() == 1;
    const int version = builder->ContextVersion();
    const MATRIX savedMatrix = builder->Mat();
    const ColorTransform savedColour = builder->CXform();
    const int savedFrame = builder->FrameNum();
    if (ExportsAsBitmap()) {
        MATRIX translation;
        MatrixIdentity(&translation);
        translation.tx = m_matrix.tx;
        translation.ty = m_matrix.ty;
        builder->Concat(&translation);
    } else {
        builder->Concat(&m_matrix);
        if (!GetTweenColorOverride())
            builder->Concat(&ColorEffectForReading());
    }
    // Clips inside a button's hit area, and clips inside a mask of players
    // without clip masks, are drawn in place at their first frame; movies
    // before clips existed draw a clip's timeline in place at the parent's
    // frame.
    const bool inPlace = button ? builder->DefineClipIsOpen()
                                : builder->FlattenMovieClip() || (version <= 5 && builder->DefineClipIsOpen());
    if (inPlace || (!button && version < 3)) {
        if (CPicPage* symbol = WalkSymbol()) {
            int frame = 0;
            if (!inPlace) {
                const int count = std::max(1, symbol->GetNumFrames(false));
                frame = ((savedFrame % count) + count) % count;
            }
            builder->SetFrameNum(frame);
            builder->PushGraphicSymbol(this);
            {
                WalkScope walk(m_walkDepth);
                symbol->DrawMovie(builder);
            }
            builder->PopGraphicSymbol();
        }
    } else {
        builder->DrawObject(this, 0, m_instanceName.IsEmpty() ? nullptr : &m_instanceName);
    }
    builder->SetFrameNum(savedFrame);
    builder->SetCXform(savedColour);
    builder->SetMat(savedMatrix);
}

void CPicSymbol::AddScriptExporters(IMovieBuilder* builder)
{
    // A clip's or button's accessibility settings come first.
    if (m_accessibility && GetBehavior() != 0)
        m_accessibility->AddScriptExporters(builder);
    m_propertyInstance.AddScriptExporters(builder);
    if (HasMatrix3D()) {
        if (ScriptExporterFactory* factory = MotionScriptExporterFactory()) {
            ScriptExporter* exporter = nullptr;
            builder->AddScriptExporterForLastObject(factory, &exporter, kMotionExportFlag);
            builder->AddScriptExporterForDocument(factory);
        }
        return;
    }
    CPicObj::AddScriptExporters(builder);
}

void CPicObj::AddScriptExporters(IMovieBuilder* builder)
{
    ScriptExporterFactory* factory = CPicSymbol::MotionScriptExporterFactory();
    if (!factory || !builder || !IsTweenable())
        return;
    CPicFrame* span = GetFrameFromPicObj();
    if (!span || !span->IsMotionObject(true))
        return;
    if (span->Has3DMotionProperties() || span->HasTweenInstanceName())
        builder->AddScriptExporterForLastObject(factory, nullptr, CPicSymbol::kMotionExportFlag);
}

ScriptExporterFactory* CPicSymbol::MotionScriptExporterFactory()
{
    return s_motionExporterFactory;
}

// ---------------------------------------------------------------------------
// Bounds

void CPicSymbol::GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers)
{
    const bool requestMatrix = !MatrixIsIdentity(&bounds->m_matrix);
    if (!requestMatrix && Has3DInside(true, false) && Get3DBoundByStagePlayer(bounds)) {
        CPicObj::GetBounds(bounds, noCenters, allLayers);
        return;
    }
    if (IsScreenObj() && FirstFrameEmpty()) {
        CPicObj::GetBounds(bounds, noCenters, allLayers);
        return;
    }
    CPicPage* symbol = WalkSymbol();
    int first = 0, last = 0;
    SRECT result;
    RectSetEmpty(&result);
    // Where the instance stands at the frames measured: a motion tween's
    // target where the tween carries it, at the frames its transformation
    // point is counted at (CPicObj::GetBounds), so that the rectangle never
    // holds its drawing at one frame and its point at another.
    std::vector<MATRIX> owns;
    std::vector<MATRIX> betweens;
    if (GetAnimationBetweensMeasured(*bounds, betweens) && !betweens.empty()) {
        for (const MATRIX& between : betweens) {
            MATRIX own;
            MatrixConcat(&m_matrix, &between, &own);
            owns.push_back(own);
        }
    } else {
        owns.push_back(m_matrix);
    }
    // Without a stage player nothing projects: a 3D instance is drawn, and
    // hit, by the flat part of its 3D matrix after its own, and measured so.
    if (HasMatrix3D() && !GetStagePlayer())
        for (MATRIX& own : owns)
            own = DrawnPlacement(this, own, m_matrix3D);
    std::vector<MATRIX> placements = owns;
    if (requestMatrix)
        for (MATRIX& placement : placements) {
            const MATRIX own = placement;
            MatrixConcat(&own, &bounds->m_matrix, &placement);
        }
    const auto addOrigins = [&] {
        const SPOINT origin{0, 0};
        for (const MATRIX& placement : placements) {
            SPOINT p;
            MatrixTransformPoint(&placement, &origin, &p);
            RectUnionPoint(&p, &result);
        }
    };
    if (symbol && MappedRange(bounds, first, last)) {
        if (first == 0 && FirstFrameEmpty())
            addOrigins();
        if (requestMatrix && HasMatrix3D() && GetStagePlayer()) {
            CPicBounds perspective;
            perspective.m_windowFirst = bounds->m_windowFirst;
            perspective.m_windowLast = bounds->m_windowLast;
            Matrix3D request(bounds->m_matrix);
            GetPerspectiveBounds(&perspective, &request, nullptr);
            RectUnion(&result, &perspective.m_rect, &result);
        } else {
            CPicBounds sub;
            sub.m_includeCenters = bounds->m_includeCenters;
            sub.m_extra = bounds->m_extra;
            sub.m_skipEmpty = bounds->m_skipEmpty;
            sub.m_reserved = bounds->m_reserved;
            sub.m_windowFirst = first;
            sub.m_windowLast = last;
            // Under a request matrix the contents are measured exactly where
            // each placement puts them; otherwise once, and their rectangle
            // placed.
            if (!requestMatrix) {
                {
                    WalkScope walk(m_walkDepth);
                    symbol->GetBounds(&sub, noCenters, allLayers);
                }
                for (const MATRIX& own : owns) {
                    SRECT r = sub.m_rect;
                    MatrixTransformRect(&own, &r, &r);
                    RectUnion(&result, &r, &result);
                }
            } else {
                for (const MATRIX& placement : placements) {
                    CPicBounds placed = sub;
                    placed.m_matrix = placement;
                    {
                        WalkScope walk(m_walkDepth);
                        symbol->GetBounds(&placed, noCenters, allLayers);
                    }
                    RectUnion(&result, &placed.m_rect, &result);
                }
            }
        }
    } else {
        addOrigins();
    }
    if (!RectIsEmpty(&result))
        bounds->Add(&result);
    CPicObj::GetBounds(bounds, noCenters, allLayers);
}

void CPicSymbol::GetEffectBounds(CPicBounds* bounds, MATRIX* matrix)
{
    // Drawn into the copy of its turned plane, its contents lie in its
    // symbol's space, under the outer matrix only. The projected corners
    // carry no filter's reach: with a filter inside, the contents' effect
    // bounds are projected instead (else the effect bitmap cuts the glow
    // or blur off).
    const bool intoPlane = g_flatPlane == this;
    // Measured for its own effect bitmap, the walk starts in its parent's
    // space, placed in the root's as it is drawn.
    std::optional<MeasuringWithin> measuring;
    if (g_measuredOwner == this)
        measuring.emplace(g_measuredToRoot);
    const MATRIX* const toRoot = MeasuredSpaceToRoot();
    // Its parent placed elsewhere than the root: the stage's projected
    // bounds, taken as if the parent were the root, do not hold.
    const bool withinRoot = toRoot && !IsIdentity(*toRoot);
    // Seen through the perspective, its contents lie flat on its plane: they
    // are measured so, and the plane projected.
    bool seenInPerspective = false;
    if (HasMatrix3D() && !intoPlane && !DrawingOnAPlaneSeenInPerspective() && GetStagePlayer()) {
        Matrix3D adjusted;
        GetAdjustedMatrix3D(&adjusted, true);
        seenInPerspective = SeenInPerspective(adjusted);
    }
    if (Has3DInside(true, false) && !intoPlane && !HasFilterInside() && !seenInPerspective && !withinRoot) {
        CPicBounds projected;
        if (Get3DBoundByStagePlayer(&projected)) {
            SRECT r = projected.m_rect;
            if (matrix)
                MatrixTransformRect(matrix, &r, &r);
            bounds->Add(&r);
            CPicObj::GetEffectBounds(bounds, matrix);
            return;
        }
    }
    CPicPage* symbol = WalkSymbol();
    int first = 0, last = 0;
    SRECT result;
    RectSetEmpty(&result);
    // A 3D instance's contents are placed by its own matrix, then by its 3D
    // matrix, then by the outer matrix asked for.
    const bool threeD = HasMatrix3D() && !intoPlane;
    MATRIX own = m_matrix;
    if (intoPlane)
        MatrixIdentity(&own);
    MATRIX placement = own;
    if (matrix && !threeD)
        MatrixConcat(&own, matrix, &placement);
    if (symbol && MappedRange(bounds, first, last)) {
        if (first == 0 && FirstFrameEmpty()) {
            const SPOINT origin{0, 0};
            SPOINT p;
            MatrixTransformPoint(&placement, &origin, &p);
            RectUnionPoint(&p, &result);
        }
        CPicBounds sub;
        sub.m_windowFirst = first;
        sub.m_windowLast = last;
        {
            WalkScope walk(m_walkDepth);
            std::optional<OnAPlaneSeenInPerspective> onPlane;
            if (seenInPerspective)
                onPlane.emplace();
            // Not seen in perspective, its contents lie in the root's space
            // through its placement as it is drawn.
            std::optional<MeasuringWithin> inside;
            if (toRoot && !seenInPerspective && !intoPlane) {
                const MATRIX drawnAt = DrawnPlacement(this, own, m_matrix3D, *toRoot);
                MATRIX contentsToRoot;
                MatrixConcat(&drawnAt, toRoot, &contentsToRoot);
                inside.emplace(contentsToRoot);
            }
            symbol->GetEffectBounds(&sub, &placement);
        }
        RectUnion(&result, &sub.m_rect, &result);
        IStagePlayer* player = GetStagePlayer();
        if (threeD && !RectIsEmpty(&result) && seenInPerspective &&
            ThreeDInstance::CornerBehindTheEye(player, m_matrix3D, result)) {
            // Reaching to or behind the eye, its plane is not drawn: nothing
            // of it, nor of its filters, bounds (its corners there have no
            // place on the stage).
            RectSetEmpty(&result);
        } else if (threeD && !RectIsEmpty(&result) && seenInPerspective && withinRoot) {
            // Its parent lying in the root's space through the instances
            // round it: projected there, as it is drawn.
            const SPOINT corners[4] = {{result.xmin, result.ymin}, {result.xmax, result.ymin},
                                       {result.xmax, result.ymax}, {result.xmin, result.ymax}};
            SRECT around;
            RectSetEmpty(&around);
            for (const SPOINT& c : corners) {
                SPOINT3D p{c.x, c.y, 0};
                Matrix3DApplyPoint(m_matrix3D, p, p);
                double sx = 0, sy = 0;
                player->World3DToScreenWithin(*toRoot, p.x, p.y, p.z, sx, sy);
                if (std::isfinite(sx) && std::isfinite(sy)) {
                    const SPOINT seen{ToCoord(sx), ToCoord(sy)};
                    RectUnionPoint(&seen, &around);
                }
            }
            result = around;
            if (matrix && !RectIsEmpty(&result))
                MatrixTransformRect(matrix, &result, &result);
        } else if (threeD && !RectIsEmpty(&result)) {
            Matrix3D m3d = m_matrix3D;
            ThreeDInstance::CalculateScreenBounds(player, &m3d, &result, &result);
            if (matrix)
                MatrixTransformRect(matrix, &result, &result);
        }
        // What the filters add around the contents.
        if (GetFilters() && !RectIsEmpty(&result)) {
            CPicBounds grown;
            grown.Add(&result);
            AddGraphicEffectBbox(&grown, nullptr);
            result = grown.m_rect;
        }
    } else {
        const SPOINT origin{0, 0};
        SPOINT p;
        MatrixTransformPoint(&placement, &origin, &p);
        if (threeD && matrix)
            MatrixTransformPoint(matrix, &p, &p);
        RectUnionPoint(&p, &result);
    }
    if (!RectIsEmpty(&result))
        bounds->Add(&result);
    CPicObj::GetEffectBounds(bounds, matrix);
}

void CPicSymbol::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m, SPOINT* corners)
{
    Matrix3D full;
    GetAdjustedMatrix3DImpl(full, true);
    if (m)
        Matrix3D::mulInPlace(full, full, *m);
    CPicPage* symbol = WalkSymbol();
    SRECT result;
    RectSetEmpty(&result);
    int first = 0, last = 0;
    if (!symbol || !MappedRange(bounds, first, last)) {
        SPOINT3D origin;
        Matrix3DApplyPoint(full, SPOINT3D{0, 0, 0}, origin);
        const SPOINT p{origin.x, origin.y};
        RectUnionPoint(&p, &result);
    } else {
        if (first == 0 && FirstFrameEmpty()) {
            SPOINT3D origin;
            Matrix3DApplyPoint(full, SPOINT3D{0, 0, 0}, origin);
            const SPOINT p{origin.x, origin.y};
            RectUnionPoint(&p, &result);
        }
        // Two points at depth as the stage shows them fix its focal length
        // and vanishing point: a change to either misses the cache.
        double seen[4] = {0, 0, 0, 0};
        if (const IStagePlayer* player = GetStagePlayer()) {
            player->World3DToScreenExact(0, 0, 1000, seen[0], seen[1]);
            player->World3DToScreenExact(1000, 1000, 1000, seen[2], seen[3]);
        }
        const bool hit = m_perspectiveKeyValid && m_perspectiveKey.matrix.nearEqual(full) &&
                         m_perspectiveKey.first == first && m_perspectiveKey.last == last &&
                         m_perspectiveKey.includeCenters == bounds->m_includeCenters &&
                         m_perspectiveKey.extra == bounds->m_extra &&
                         std::equal(std::begin(seen), std::end(seen), std::begin(m_perspectiveKey.seen));
        SRECT r;
        if (hit) {
            r = m_perspectiveBounds;
            if (corners) {
                corners[0] = SPOINT{r.xmin, r.ymin};
                corners[1] = SPOINT{r.xmax, r.ymin};
                corners[2] = SPOINT{r.xmax, r.ymax};
                corners[3] = SPOINT{r.xmin, r.ymax};
            }
        } else {
            CPicBounds sub;
            sub.m_includeCenters = bounds->m_includeCenters;
            sub.m_extra = bounds->m_extra;
            sub.m_windowFirst = first;
            sub.m_windowLast = last;
            ProjectedPlaneContents plane;
            {
                WalkScope walk(m_walkDepth);
                symbol->GetPerspectiveBounds(&sub, &full, corners);
            }
            r = sub.m_rect;
            // The stage lays the plane out round its contents: where a corner
            // of them lies at or behind the eye, none of it is drawn, and
            // nothing of it bounds.
            // Placed in depth on a plane placed in depth (`m`), it is drawn
            // only where the eye sees it on that plane: nowhere when the ray
            // to a corner meets that plane behind the eye.
            Matrix3D own;
            GetAdjustedMatrix3DImpl(own, true);
            const bool nested = m && GetStagePlayer() && SeenInPerspective(*m) && SeenInPerspective(own);
            if (!DrawingOnAPlaneSeenInPerspective() &&
                (ThreeDInstance::CornerBehindTheEye(GetStagePlayer(), full, plane.Contents()) ||
                 (nested && !DrawnOnOuterPlane(GetStagePlayer(), *m, own, plane.Contents())))) {
                RectSetEmpty(&r);
                if (corners)
                    for (int i = 0; i < 4; ++i)
                        corners[i] = SPOINT{rectEmptyValue, rectEmptyValue};
            }
            ++m_perspectiveComputations;
            if (RectIsEmpty(&r) || r.xmin == r.xmax || r.ymin == r.ymax) {
                m_perspectiveKeyValid = false;
            } else {
                m_perspectiveKey = PerspectiveKey{full, first, last, bounds->m_includeCenters, bounds->m_extra,
                                                  {seen[0], seen[1], seen[2], seen[3]}};
                m_perspectiveKeyValid = true;
                m_perspectiveBounds = r;
            }
        }
        RectUnion(&result, &r, &result);
    }
    if (!RectIsEmpty(&result))
        bounds->Add(&result);
    CPicObj::GetPerspectiveBounds(bounds, m, corners);
}

bool CPicSymbol::Get3DBoundByStagePlayer(CPicBounds* bounds)
{
    // Only the live stage projects; without one the instance is drawn flat
    // and measured flat, as its 2D bounds.
    SPOINT pts[4];
    if (!GetStagePlayer() || GetProjectedBoundsPts(pts, false, false, nullptr) != 4)
        return false;
    SRECT r;
    RectSetEmpty(&r);
    for (const SPOINT& p : pts)
        RectUnionPoint(&p, &r);
    if (!MatrixIsIdentity(&bounds->m_matrix))
        MatrixTransformRect(&bounds->m_matrix, &r, &r);
    bounds->Add(&r);
    return true;
}

void CPicSymbol::GetRawBounds(CPicBounds* bounds)
{
    CPicPage* symbol = WalkSymbol();
    int first = 0, last = 0;
    if (symbol && MappedRange(bounds, first, last)) {
        CPicBounds sub;
        sub.m_includeCenters = bounds->m_includeCenters;
        sub.m_windowFirst = first;
        sub.m_windowLast = last;
        {
            WalkScope walk(m_walkDepth);
            symbol->GetBounds(&sub, true, true);
        }
        if (first == 0 && FirstFrameEmpty()) {
            const SPOINT origin{0, 0};
            RectUnionPoint(&origin, &sub.m_rect);
        }
        if (!sub.IsEmpty())
            bounds->Add(&sub.m_rect);
    } else {
        SRECT r;
        const SPOINT origin{0, 0};
        RectSetPoint(&origin, &r);
        bounds->Add(&r);
    }
    CPicObj::GetRawBounds(bounds);
}

bool CPicSymbol::Has3DInside(bool useDocument, bool flag)
{
    if (useDocument && !ShouldUseMatrix3D(OwnerDoc()))
        return false;
    if (HasMatrix3D())
        return true;
    if (CPicPage* symbol = WalkSymbol()) {
        WalkScope walk(m_walkDepth);
        if (symbol->Has3DInside(useDocument, flag))
            return true;
    }
    return CPicObj::Has3DInside(useDocument, flag);
}

bool CPicSymbol::HasFilterInside()
{
    if (GetFilters())
        return true;
    if (CPicPage* symbol = WalkSymbol()) {
        WalkScope walk(m_walkDepth);
        if (symbol->HasFilterInside())
            return true;
    }
    return CPicObj::HasFilterInside();
}

bool CPicSymbol::HasHiddenLayer()
{
    if (CPicPage* symbol = WalkSymbol()) {
        WalkScope walk(m_walkDepth);
        if (symbol->HasHiddenLayer())
            return true;
    }
    return CPicObj::HasHiddenLayer();
}

void CPicSymbol::ClearHiddenLayerBitMap()
{
    if (!GetFilters()) {
        if (CPicPage* symbol = WalkSymbol()) {
            WalkScope walk(m_walkDepth);
            symbol->ClearHiddenLayerBitMap();
        }
    }
    m_perspectiveKeyValid = false;
}

// ---------------------------------------------------------------------------
// Hit testing, path selection, snapping

namespace {

// The point `at` (the parent's space) lies in the closed quadrilateral
// `pts`, grown by `tolerance` (twips).
bool InQuad(const SPOINT pts[4], const SPOINT& at, int32_t tolerance)
{
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const SPOINT& p = pts[i];
        const SPOINT& q = pts[(i + 1) % 4];
        area += double(p.x) * q.y - double(q.x) * p.y;
    }
    if (area == 0)
        return false;
    const double turn = area > 0 ? 1 : -1;
    for (int i = 0; i < 4; ++i) {
        const SPOINT& p = pts[i];
        const SPOINT& q = pts[(i + 1) % 4];
        const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
        const double length = std::hypot(ex, ey);
        if (length == 0)
            continue;
        // Signed distance of the point from the edge, inside positive.
        const double side = turn * (ex * (double(at.y) - p.y) - ey * (double(at.x) - p.x)) / length;
        if (side < -double(tolerance))
            return false;
    }
    return true;
}

// The space the symbol being hit-tested stands in (the parent of what is
// tested), placed in the root's: the stage projects there.
MATRIX g_hitToRoot{fixed1, 0, 0, fixed1, 0, 0};

// The corners of `contents` (the instance's symbol's space) on the
// instance's plane, where `player` projects them in the parent's space
// (placed in the root's by `toRoot`), in order round the plane, into `pts`
// and, unrounded, `exact`; false where one does not project (behind the
// eye).
bool ProjectedQuad(CPicSymbol& instance, const IStagePlayer& player, const SRECT& contents, const MATRIX& toRoot,
                   SPOINT pts[4], double exact[4][2])
{
    Matrix3D m;
    instance.GetAdjustedMatrix3D(&m, true);
    // A corner at or behind the eye has no place on the stage (the stage
    // pushes it out to the ends of its coordinates): no outline.
    if (ThreeDInstance::CornerBehindTheEye(&player, m, contents))
        return false;
    const SPOINT corners[4] = {{contents.xmin, contents.ymin},
                               {contents.xmax, contents.ymin},
                               {contents.xmax, contents.ymax},
                               {contents.xmin, contents.ymax}};
    for (int i = 0; i < 4; ++i) {
        float x, y, z;
        m.apply(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y), 0.0f, &x, &y, &z);
        double sx = 0, sy = 0;
        player.World3DToScreenWithin(toRoot, x, y, z, sx, sy);
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return false;
        exact[i][0] = sx, exact[i][1] = sy;
        pts[i] = SPOINT{ToCoord(sx), ToCoord(sy)};
    }
    return true;
}

// `at` (the parent's space) taken back onto the plane whose rectangle
// `contents` shows as the quadrilateral `quad`; false where it cannot be.
bool OntoPlane(const SRECT& contents, const double quad[4][2], const SPOINT& at, SPOINT& onPlane)
{
    Homography onParent, back;
    if (!RectOnto(contents, quad, onParent) || !Invert(onParent, back))
        return false;
    // The inverse is known up to its scale, whose sign may be either.
    Homography negated = back;
    for (double& v : negated.h)
        v = -v;
    double x = 0, y = 0;
    if (!back.Map(at.x, at.y, x, y) && !negated.Map(at.x, at.y, x, y))
        return false;
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    onPlane = SPOINT{ToCoord(x), ToCoord(y)};
    return true;
}

// Whether `at` (the space `plane`'s device map ends in) lies in the
// quadrilateral that map shows of `r` (twips of the plane), grown by
// `tolerance`.
bool InQuadOnPlane(const SeenPlane& plane, const SRECT& r, const SPOINT& at, int32_t tolerance)
{
    if (RectIsEmpty(&r))
        return false;
    SPOINT pts[4];
    const SPOINT corners[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        if (!plane.device.Map(corners[i].x, corners[i].y, x, y) || !std::isfinite(x) || !std::isfinite(y))
            return false;
        pts[i] = SPOINT{ToCoord(x), ToCoord(y)};
    }
    return InQuad(pts, at, tolerance);
}

// Whether `at` hits what `plane` (seen in perspective) draws of `symbol` at
// `frame` (`local` when it has no symbol: a script object's box): each plane
// placed in depth on it inside the outline the eye sees it at through its
// placement and those round it, as it is drawn, the rest inside the outline
// of the rectangle round it on the plane. `nested` tells whether planes
// placed in depth were found on it. (A symbol holding itself is followed
// 16 planes deep, as far as the walk follows flat clips.)
bool HitsOnSeenPlane(IStagePlayer* player, const SeenPlane& plane, CPicPage* symbol, int frame, const SRECT& local,
                     const SPOINT& at, int32_t tolerance, bool& nested, int depth = 0)
{
    nested = false;
    if (!symbol)
        return InQuadOnPlane(plane, local, at, tolerance);
    if (depth > 16)
        return false;
    bool hit = false;
    SRECT flat;
    RectSetEmpty(&flat);
    WalkSeenOnPlane(
        player, plane, symbol, frame, MATRIX{fixed1, 0, 0, fixed1, 0, 0},
        [&](const PlaneOnPlane& inner) {
            // (One not drawn is hit nowhere.)
            nested = true;
            bool deeper = false;
            if (!hit && inner.drawn)
                hit = HitsOnSeenPlane(player, inner.seen, inner.symbol, inner.frame, inner.local, at, tolerance, deeper,
                                      depth + 1);
        },
        [&](const SRECT& lying) { RectUnion(&flat, &lying, &flat); }, depth);
    return hit || InQuadOnPlane(plane, flat, at, tolerance);
}

// Whether `probe` hits `instance`, placed in 3D and drawn by the renderer,
// inside the outline its stage player projects of `contents` (its symbol's
// space at the shown frame): the turned quadrilateral of its plane, or the
// box round its projected bounds where a corner is behind the eye. On a
// hit, `onPlane` is the point where it lies on the plane (the symbol's
// space), when it can be taken back there.
bool HitsWhereProjected(CPicSymbol& instance, const CPicHitTest& probe, const SRECT& contents,
                        std::optional<SPOINT>& onPlane, CPicPage* symbol, int frame)
{
    // A classic tween's in-between shows its key placed in 3D turned with
    // the in-between's matrix in the parent's space, then projected; the
    // probe reaches the key through that matrix's inverse, so it is carried
    // back and the key lent the in-between's placement while it is measured.
    // A 3D motion tween's in-between shows it by the in-between's own
    // placement (lent as the stage lends it), the probe carried back the same
    // way.
    SPOINT at = probe.point;
    const Matrix3D own = instance.GetMatrix3DImpl();
    const SPOINT3D ownCenter = instance.GetStoredCenter3D();
    bool lent = false;
    CPicFrame* span = instance.GetFrameFromPicObj();
    CBetweenInfo* record = nullptr;
    const bool between = span && span->GetKeyObject() == &instance &&
                         span->InBetween(probe.frame - span->FrameNum(), record) && record;
    std::optional<CPicFrame::KeyPlacedInBetween> motion;
    if (between && span->GetSpanType() == CPicFrame::kClassicTween) {
        MatrixTransformPoint(&record->m_matrix, &probe.point, &at);
        Matrix3D turned = own;
        CPicFrame::ThenInBetween(turned, record->m_matrix);
        instance.SetMatrix3DImpl(turned, false);
        lent = true;
    } else if (between && span->GetSpanType() == CPicFrame::kMotionSpan) {
        motion.emplace(span, &instance, record);
        if (motion->placed)
            MatrixTransformPoint(&record->m_matrix, &probe.point, &at);
    }
    IStagePlayer* player = instance.GetStagePlayer();
    SPOINT pts[4];
    double quad[4][2];
    bool hit = false;
    if (player && !RectIsEmpty(&contents) && ProjectedQuad(instance, *player, contents, g_hitToRoot, pts, quad)) {
        hit = InQuad(pts, at, probe.tolerance);
        // Holding planes placed in depth, each is hit where it is drawn,
        // through both placements, and the rest inside its own outline.
        Matrix3D m;
        instance.GetAdjustedMatrix3D(&m, true);
        bool nested = false;
        if (SeenPlane top; symbol && symbol->Has3DInside(true, false) &&
                           TopSeenPlane(player, g_hitToRoot, MATRIX{fixed1, 0, 0, fixed1, 0, 0}, m, contents, top)) {
            const bool parts = HitsOnSeenPlane(player, top, symbol, frame, contents, at, probe.tolerance, nested);
            if (nested)
                hit = parts;
        }
        SPOINT back{0, 0};
        if (hit && OntoPlane(contents, quad, at, back))
            onPlane = back;
    } else {
        hit = instance.GetProjectedBoundsPts(pts, false, false, nullptr) == 4 && InQuad(pts, at, probe.tolerance);
    }
    if (lent) {
        instance.SetMatrix3DImpl(own, false);
        instance.SetCenter3D(ownCenter, false);
    }
    return hit;
}

} // namespace

HitsPlacedThrough::HitsPlacedThrough(const MATRIX& placement) : m_outer(g_hitToRoot)
{
    MatrixConcat(&placement, &m_outer, &g_hitToRoot);
}

HitsPlacedThrough::~HitsPlacedThrough()
{
    g_hitToRoot = m_outer;
}

const MATRIX& HitSpaceToRoot()
{
    return g_hitToRoot;
}

bool PointInQuadrilateral(const SPOINT pts[4], const SPOINT& at, int32_t tolerance)
{
    return InQuad(pts, at, tolerance);
}

bool CPicSymbol::HitTest(CPicHitTest* probe)
{
    // The live stage answers for a 3D instance once it draws the pages;
    // until then the instance's own drawing does.
    if (HasMatrix3D() && probe->stagePlayer && probe->stagePlayer->PagesOnStage())
        return probe->stagePlayer->HitTestObject(this, probe->point);
    CPicHitTest local = *probe;
    local.InverseTransform(&m_matrix);
    const int shown = CalcFrameNum(CalcLocalFrameNum(probe->frame));
    local.frame = shown;
    CPicPage* symbol = WalkSymbol();
    if (!symbol || (shown == 0 && FirstFrameEmpty())) {
        const SPOINT origin{0, 0};
        return PointDistance(&local.point, &origin) < probe->tolerance;
    }
    // Without a stage player nothing projects: a 3D instance is drawn, and
    // hit, by the flat part of its 3D matrix after its own. On a plane seen
    // in perspective nothing is projected again: the same holds there.
    if (HasMatrix3D() && (!GetStagePlayer() || DrawingOnAPlaneSeenInPerspective())) {
        const MATRIX drawnAt = DrawnPlacement(this, m_matrix, m_matrix3D);
        local = *probe;
        local.InverseTransform(&drawnAt);
        local.frame = shown;
    }
    // Drawn by the renderer, a 3D instance is seen where its stage player
    // projects it: it is hit inside its projected outline.
    if (HasMatrix3D() && Has3DInside(true, false) && GetStagePlayer() && !DrawingOnAPlaneSeenInPerspective()) {
        CPicBounds frameBounds;
        frameBounds.m_windowFirst = frameBounds.m_windowLast = shown;
        {
            WalkScope walk(m_walkDepth);
            symbol->GetBounds(&frameBounds, true, true);
        }
        std::optional<SPOINT> onPlane;
        bool hit = false;
        {
            // (Its symbol's contents are walked for the planes placed in
            // depth on it.)
            WalkScope walk(m_walkDepth);
            hit = HitsWhereProjected(*this, *probe, frameBounds.m_rect, onPlane, symbol, shown);
        }
        if (!hit)
            return false;
        // The colour under the point is the symbol's where the point lies on
        // the plane, seen through the instance's colour effect.
        if (probe->colour && probe->colourFound && onPlane) {
            CPicHitTest onIt = local;
            onIt.point = *onPlane;
            bool found = false;
            uint32_t colour = 0;
            onIt.colour = &colour;
            onIt.colourFound = &found;
            {
                // Its contents lie flat on its plane.
                WalkScope walk(m_walkDepth);
                const OnAPlaneSeenInPerspective flat;
                symbol->HitTest(&onIt);
            }
            if (found) {
                SRGB seen;
                seen.all = colour;
                *probe->colour = ColorEffectForReading().Apply(seen).all;
                *probe->colourFound = true;
            }
        }
        return true;
    }
    // The outermost symbol tested is the live stage's top-level one until
    // its test ends; symbols inside it leave it be.
    struct TopLevel
    {
        IStagePlayer* player;
        ~TopLevel()
        {
            if (player)
                player->SetTopLevelHitTestSymbol(nullptr, SPOINT{0, 0});
        }
    } restore{probe->stagePlayer && probe->stagePlayer->SetTopLevelHitTestSymbol(this, probe->point)
                  ? probe->stagePlayer
                  : nullptr};
    bool hit = false;
    {
        // Its symbol's space placed in the root's through it, where the stage
        // projects what is placed in 3D inside.
        const HitsPlacedThrough placed(m_matrix);
        WalkScope walk(m_walkDepth);
        hit = symbol->HitTest(&local);
    }
    if (hit && probe->colour && probe->colourFound && *probe->colourFound) {
        SRGB colour;
        colour.all = *probe->colour;
        *probe->colour = ColorEffectForReading().Apply(colour).all;
    }
    return hit;
}

int CPicSymbol::PathCompare(PATH* path, int frame, bool flag)
{
    // Without its symbol, or at its empty first frame, only the handle at
    // its registration point is shown, flat, even when placed in 3D.
    const int shown = CalcFrameNum(CalcLocalFrameNum(frame));
    CPicPage* symbol = WalkSymbol();
    if (!symbol || (shown == 0 && FirstFrameEmpty())) {
        const SPOINT reg{m_matrix.tx, m_matrix.ty};
        return PathPointIn(path, &reg) ? 2 : 1;
    }
    // Placed in 3D, it is compared by the turned quadrilateral its plane
    // shows, projected in the root's space (by the box round what it
    // projects where a corner does not project). A flat clip holding clips
    // placed in 3D is compared by its contents, each by its own outline: the
    // box round them all would stand for turned clips where they are not.
    // On a plane seen in perspective nothing is projected again: it lies
    // there by the flat part of its 3D matrix after its own, and is compared
    // through that placement below, as it is hit.
    const bool onPlane = DrawingOnAPlaneSeenInPerspective();
    if (IStagePlayer* player = HasMatrix3D() && Has3DInside(true, false) && !onPlane ? GetStagePlayer() : nullptr) {
        SPOINT pts[4];
        CPicBounds frameBounds;
        frameBounds.m_windowFirst = frameBounds.m_windowLast = shown;
        {
            WalkScope walk(m_walkDepth);
            symbol->GetBounds(&frameBounds, true, true);
        }
        double exact[4][2];
        const bool cornered = !RectIsEmpty(&frameBounds.m_rect) &&
                              ProjectedQuad(*this, *player, frameBounds.m_rect, g_hitToRoot, pts, exact);
        if (cornered || GetProjectedBoundsPts(pts, false, false, nullptr) == 4) {
            PATH quad;
            PathInit(&quad);
            for (int i = 0; i < 4; ++i)
                PathAddPoint(&quad, &pts[i], 0, 0, 5);
            PathAddPoint(&quad, &pts[0], 0, 0, 5);
            const int answer = PathPathIn(path, &quad);
            PathFree(&quad);
            return answer;
        }
    }
    // Without a stage player, or on a plane seen in perspective, a 3D
    // instance is drawn, and boxed, by the flat part of its 3D matrix after
    // its own.
    const MATRIX placed =
        HasMatrix3D() && (!GetStagePlayer() || onPlane) ? DrawnPlacement(this, m_matrix, m_matrix3D) : m_matrix;
    if ((Tiny(placed.a) || Tiny(placed.d)) && (Tiny(placed.b) || Tiny(placed.c)))
        return 0;
    MATRIX inverse;
    if (!MatrixInvert(&placed, &inverse))
        return 0;
    PATH local;
    PathInit(&local);
    PathCopy(path, &local);
    PathTransform(&local, &inverse);
    int answer = 0;
    {
        const HitsPlacedThrough through(placed);
        WalkScope walk(m_walkDepth);
        answer = symbol->PathCompare(&local, shown, flag);
    }
    PathFree(&local);
    return answer;
}

namespace {

// Where an instance placed in 3D shows the points of its own space on the
// stage (twips, the parent's space), and back. On a plane placed in 3D
// whose contents are being snapped to (`outer`, `chain` taking the parent's
// twips onto that plane's), it is seen through both placements, as it is
// drawn, and its points are given where the eye sees them on the outer
// plane, in the parent's twips.
class PlaneOnStage
{
public:
    PlaneOnStage(const ThreeDInstance& threeD, IStagePlayer* player, const PlaneOnStage* outer = nullptr,
                 const MATRIX* chain = nullptr)
        : m_player(player)
    {
        threeD.GetAdjustedMatrix3DImpl(m_own, true);
        m_full = m_own;
        if (outer && chain && MatrixInvert(chain, &m_back)) {
            // Through the parent's placement on the outer plane, then the
            // outer plane's own placements.
            Matrix3D onOuter;
            Matrix3D::mulInPlace(onOuter, m_own, Matrix3D(*chain));
            Matrix3D::mulInPlace(m_full, onOuter, outer->m_full);
            m_outer = outer;
        }
    }
    bool Forward(double x, double y, double& sx, double& sy) const
    {
        const double X = m_full.m[0] * x + m_full.m[4] * y + m_full.m[12];
        const double Y = m_full.m[1] * x + m_full.m[5] * y + m_full.m[13];
        const double Z = m_full.m[2] * x + m_full.m[6] * y + m_full.m[14];
        sx = X, sy = Y;
        // On a plane seen in perspective nothing is projected again.
        if (Z != 0 && !DrawingOnAPlaneSeenInPerspective())
            m_player->World3DToScreenExact(X / 20, Y / 20, Z / 20, sx, sy);
        if (!m_outer)
            return std::isfinite(sx) && std::isfinite(sy);
        // Seen on the stage, then where the eye sees that on the outer plane.
        double ox = 0, oy = 0;
        if (!std::isfinite(sx) || !std::isfinite(sy) || !m_outer->Back(sx, sy, ox, oy))
            return false;
        sx = m_back.a / 65536.0 * ox + m_back.c / 65536.0 * oy + m_back.tx;
        sy = m_back.b / 65536.0 * ox + m_back.d / 65536.0 * oy + m_back.ty;
        return true;
    }
    // The point of the plane seen at (sx, sy), found by Newton's steps from
    // the flat part's answer; false where the steps do not settle.
    bool Back(double sx, double sy, double& x, double& y) const
    {
        const double a = m_own.m[0], b = m_own.m[1], c = m_own.m[4], d = m_own.m[5];
        const double det = a * d - b * c;
        if (std::fabs(det) < 1e-9)
            return false;
        x = (d * (sx - m_own.m[12]) - c * (sy - m_own.m[13])) / det;
        y = (a * (sy - m_own.m[13]) - b * (sx - m_own.m[12])) / det;
        const double step = 200;  // twips
        for (int i = 0; i < 24; ++i) {
            double fx, fy, ux, uy, vx, vy;
            if (!Forward(x, y, fx, fy))
                return false;
            const double ex = sx - fx, ey = sy - fy;
            if (std::fabs(ex) < 0.5 && std::fabs(ey) < 0.5)
                return true;
            if (!Forward(x + step, y, ux, uy) || !Forward(x, y + step, vx, vy))
                return false;
            const double j11 = (ux - fx) / step, j21 = (uy - fy) / step, j12 = (vx - fx) / step,
                         j22 = (vy - fy) / step;
            const double jdet = j11 * j22 - j12 * j21;
            if (std::fabs(jdet) < 1e-9)
                return false;
            x += (j22 * ex - j12 * ey) / jdet;
            y += (j11 * ey - j21 * ex) / jdet;
        }
        return false;
    }

private:
    IStagePlayer* m_player;
    Matrix3D m_own;
    Matrix3D m_full;
    const PlaneOnStage* m_outer = nullptr;
    MATRIX m_back{fixed1, 0, 0, fixed1, 0, 0};
};

// The plane placed in 3D whose contents are being snapped to.
const PlaneOnStage* g_snapPlane = nullptr;

// The record snapped to the points of `symbol` (shown at `frame`) where an
// instance placed in 3D projects them on the stage: the reference point is
// carried back onto the instance's plane, the symbol snaps there, and what
// it found is carried forward again and measured on the stage. Nothing
// where the reference point does not meet the plane.
void SnapWhereProjected(SnapRecord* record, const PlaneOnStage& plane, CPicPage* symbol, int frame)
{
    MATRIX inverse;
    if (record->referencePoint.x == SnapRecord::kUnset || !MatrixInvert(&record->matrix, &inverse))
        return;
    SPOINT inParent;
    MatrixTransformPoint(&inverse, &record->referencePoint, &inParent);
    double x = 0, y = 0;
    if (!plane.Back(inParent.x, inParent.y, x, y))
        return;
    // The plane's lengths against the stage's about the point, to search as
    // far on the plane as the record does on the stage.
    double fx, fy, ux, uy, vx, vy;
    if (!plane.Forward(x, y, fx, fy) || !plane.Forward(x + 200, y, ux, uy) || !plane.Forward(x, y + 200, vx, vy))
        return;
    const double shrink = std::min(std::hypot(ux - fx, uy - fy), std::hypot(vx - fx, vy - fy)) / 200;
    if (!(shrink > 1e-3))
        return;
    SnapRecord onPlane;
    onPlane.referencePoint = SPOINT{static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y))};
    const double limit = record->found ? record->bestDistance : record->maxDistance;
    onPlane.maxDistance = static_cast<int32_t>(std::min(1e8, limit / shrink));
    onPlane.frame = frame;
    onPlane.keyframeContent = record->keyframeContent;
    {
        const PlaneOnStage* const outer = g_snapPlane;
        g_snapPlane = &plane;
        symbol->Snap(&onPlane);
        g_snapPlane = outer;
    }
    if (!onPlane.found)
        return;
    double px, py;
    if (!plane.Forward(onPlane.snappedPoint.x, onPlane.snappedPoint.y, px, py))
        return;
    const SPOINT shownInParent{static_cast<SCOORD>(std::lround(px)), static_cast<SCOORD>(std::lround(py))};
    SPOINT shown;
    MatrixTransformPoint(&record->matrix, &shownInParent, &shown);
    const int32_t distance = PointFastDistance(&shown, &record->referencePoint);
    if (distance >= (record->found ? record->bestDistance : record->maxDistance))
        return;
    record->found = true;
    record->snappedPoint = shown;
    record->bestDistance = distance;
    record->strokeWidth = onPlane.strokeWidth;
    record->rank = onPlane.rank;
    // A line seen in perspective runs slanted on the stage.
    record->oblique = record->oblique || onPlane.rank == 6;
}

} // namespace

void CPicSymbol::Snap(SnapRecord* record)
{
    CPicPage* symbol = WalkSymbol();
    if (!symbol)
        return;
    const int asked = record->frame;
    const int shown = CalcFrameNum(CalcLocalFrameNum(asked));
    // Placed in 3D, the instance is drawn projected: it snaps to its
    // contents where they are projected.
    if (!(shown == 0 && FirstFrameEmpty()) && HasMatrix3D() && Has3DInside(true, false) && GetStagePlayer()) {
        const PlaneOnStage plane(*this, GetStagePlayer(), g_snapPlane, &record->matrix);
        WalkScope walk(m_walkDepth);
        SnapWhereProjected(record, plane, symbol, shown);
        return;
    }
    if (!(shown == 0 && FirstFrameEmpty())) {
        const MATRIX saved = record->matrix;
        record->Concat(&m_matrix);
        record->frame = shown;
        {
            WalkScope walk(m_walkDepth);
            symbol->Snap(record);
        }
        record->matrix = saved;
    }
    record->frame = asked;
}

void CPicSymbol::GetCenter(SPOINT* point)
{
    if (HasCenter()) {
        *point = CPicObj::m_center;
        return;
    }
    *point = SPOINT{m_matrix.tx, m_matrix.ty};
}

void CPicSymbol::ResetCenter()
{
    // The default point is the symbol's own origin, its registration
    // point, kept like any transformation point in the parent's space.
    const SPOINT origin{0, 0};
    SetXformCenter(&origin, nullptr);
}

