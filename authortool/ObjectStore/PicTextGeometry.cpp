// The classic text box among stage objects: its matrix and the transforms
// the tools apply (a pure scale of an unrotated box resizes the box, never
// the glyphs), motion tween hand-over, bounds of every kind, attaching
// another object to a side of the box, and positioning a reference point of
// the frame on a stage point.
#include <algorithm>
#include <vector>
#include <cmath>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "playerengine/Bitmap.h"

using namespace pictext_detail;

namespace {

// Holds back the live stage's reports of invalidations and transforms; the
// previous settings come back on every exit.
class StageReportsHeld
{
public:
    StageReportsHeld()
        : m_invalidate(CPicObj::sInvalidateUpdatesZuzorArod), m_transform(CPicObj::sTransformUpdatesZuzorArod)
    {
        CPicObj::sInvalidateUpdatesZuzorArod = false;
        CPicObj::sTransformUpdatesZuzorArod = false;
    }
    ~StageReportsHeld() { Restore(); }
    StageReportsHeld(const StageReportsHeld&) = delete;
    StageReportsHeld& operator=(const StageReportsHeld&) = delete;
    void Restore()
    {
        CPicObj::sInvalidateUpdatesZuzorArod = m_invalidate;
        CPicObj::sTransformUpdatesZuzorArod = m_transform;
    }
    bool Transforms() const { return m_transform; }

private:
    bool m_invalidate;
    bool m_transform;
};

bool IsPureTranslation(const MATRIX* m)
{
    return m->a == fixed1 && m->d == fixed1 && m->b == 0 && m->c == 0;
}

SCOORD ClampCoord(int64_t v)
{
    return SCOORD(std::clamp<int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF));
}

} // namespace

// ---------------------------------------------------------------------------
// The matrix and the motion tween

MATRIX CPicText::PlacementMatrix()
{
    MATRIX m = matrix;
    CPicFrame* frame = GetFrameFromPicObj();
    if (frame && frame->IsMotionObject()) {
        MATRIX tween;
        if (GetMotionTransform().GetAnimationXFormMatrix(this, &tween, 0, true))
            m = tween;
    }
    return m;
}

bool CPicText::HandTransformToMotion(MATRIX* m, bool pre)
{
    CPicFrame* frame = GetFrameFromPicObj();
    if (!frame || !frame->IsMotionObject())
        return false;
    MotionTransform& motion = GetMotionTransform();
    if (motion.IsApplyingMotionObjectTransform(frame))
        return false;
    return motion.ApplyTransformToMotionObject(frame, this, m, pre);
}

int CPicText::GetMatrix(MATRIX* m)
{
    if (m)
        *m = matrix;
    return 1;
}

int CPicText::SetMatrix(MATRIX* m)
{
    if (!m)
        return 0;
    SaveUndo(false);
    Invalidate(1);
    const bool linearChanged = m->a != matrix.a || m->b != matrix.b || m->c != matrix.c || m->d != matrix.d;
    if (linearChanged && GetEffectBitmap())
        SetEffectBitmapDirty(true);
    matrix = *m;
    Invalidate(1);
    return 1;
}

// ---------------------------------------------------------------------------
// Transforms

namespace {

// A cached filter bitmap follows a pure translation (moved by the view's
// image of it); any other change makes it stale.
void MoveOrStaleEffectBitmap(CPicText& text, const MATRIX* m)
{
    SBitmap* bitmap = text.GetEffectBitmap();
    if (!bitmap)
        return;
    if (IsPureTranslation(m) && !text.IsEffectBitmapDirty()) {
        SPOINT delta{m->tx, m->ty}, moved;
        MatrixDeltaTransformPoint(&text.m_effectBitmapView, &delta, &moved);
        RectOffset(moved.x, moved.y, &bitmap->frame);
    } else {
        text.SetEffectBitmapDirty(true);
    }
}

} // namespace

void CPicText::Transform(MATRIX* m, bool a, bool b, bool c)
{
    if (!m || HandTransformToMotion(m, false))
        return;
    StageReportsHeld held;
    Invalidate(1);
    SaveUndo(false);
    MoveOrStaleEffectBitmap(*this, m);
    MatrixConcat(&matrix, m, &matrix);
    CPicObj::Transform(m, a, b, c);
    Invalidate(1);
    held.Restore();
    if (CDocumentModel* doc = OwnerModel(); doc && sTransformUpdatesZuzorArod) {
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
        // The stage lays the text out through its matrix: moved, turned or
        // flipped, it is loaded again at once, not when the selection changes.
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
    }
}

void CPicText::PreTransform(MATRIX* m)
{
    if (!m || HandTransformToMotion(m, true))
        return;
    StageReportsHeld held;
    Invalidate(1);
    SaveUndo(false);
    MoveOrStaleEffectBitmap(*this, m);
    MATRIX own;
    GetMatrix(&own);
    MATRIX combined;
    MatrixConcat(m, &own, &combined);
    matrix = combined;
    CPicObj::PreTransform(m);
    Invalidate(1);
    held.Restore();
    if (CDocumentModel* doc = OwnerModel(); doc && sTransformUpdatesZuzorArod) {
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
        // The stage lays the text out through its matrix: moved, turned or
        // flipped, it is loaded again at once, not when the selection changes.
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
    }
}

void CPicText::TransformRect(MATRIX* m)
{
    if (!m || HandTransformToMotion(m, false))
        return;
    Invalidate(1);
    SaveUndo(false);
    const bool scaleOnly = m->b == 0 && m->c == 0 && (m->a != fixed1 || m->d != fixed1);
    if (scaleOnly && matrix.b == 0 && matrix.c == 0) {
        TransformFrames(m);
        return;
    }
    MoveOrStaleEffectBitmap(*this, m);
    MatrixConcat(&matrix, m, &matrix);
    CPicObj::Transform(m, false, false, false);
    Invalidate(1);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
}

void CPicText::TransformFrames(MATRIX* m)
{
    if (!m)
        return;
    Compose(false);
    // The box as placed, through m, back into the field's own space: the
    // size it gets there, and where its top-left corner goes.
    SRECT placed, target;
    MatrixTransformRect(&matrix, &visibleBounds, &placed);
    MatrixTransformRect(m, &placed, &target);
    const double sx = matrix.a ? double(fixed1) / std::abs(double(matrix.a)) : 1.0;
    const double sy = matrix.d ? double(fixed1) / std::abs(double(matrix.d)) : 1.0;
    int64_t width = std::llround((int64_t(target.xmax) - target.xmin) * sx);
    const int64_t height = std::llround((int64_t(target.ymax) - target.ymin) * sy);
    width = std::max<int64_t>(width, 200);
    const int64_t dw = width - (int64_t(visibleBounds.xmax) - visibleBounds.xmin);
    const int64_t dh = height - (int64_t(visibleBounds.ymax) - visibleBounds.ymin);
    SaveUndo(false);
    Invalidate(1);
    frameRect.xmax = ClampCoord(frameRect.xmax + dw);
    frameRect.ymax = ClampCoord(frameRect.ymax + dh);
    drawnBounds.xmax = ClampCoord(drawnBounds.xmax + dw);
    drawnBounds.ymax = ClampCoord(drawnBounds.ymax + dh);
    // Narrower (vertical text: shorter) than three first characters: at
    // least the widest character.
    const bool vertical = IsVertical();
    const int64_t firstAdvance = nGlyphs > 0 ? glyphs[0].advance : 0;
    const int64_t along = vertical ? int64_t(frameRect.ymax) - frameRect.ymin : int64_t(frameRect.xmax) - frameRect.xmin;
    if (along < 3 * firstAdvance) {
        int64_t widest = 120;
        for (int i = 0; i < nGlyphs; ++i)
            widest = std::max<int64_t>(widest, glyphs[size_t(i)].advance);
        if (along < widest) {
            if (vertical)
                frameRect.ymax = ClampCoord(frameRect.ymin + widest);
            else
                frameRect.xmax = ClampCoord(frameRect.xmin + widest);
        }
    }
    MakeFrameRectValid(frameRect);
    visibleBounds = SRECT{frameRect.xmin - 40, frameRect.xmax + 40, frameRect.ymin - 40, frameRect.ymax + 40};
    // The top-left corner of the box lands where m puts it.
    SPOINT corner{placed.xmin, placed.ymin}, wanted, now;
    MatrixTransformPoint(m, &corner, &wanted);
    SPOINT local{visibleBounds.xmin, visibleBounds.ymin};
    MatrixTransformPoint(&matrix, &local, &now);
    matrix.tx = ClampCoord(int64_t(matrix.tx) + wanted.x - now.x);
    matrix.ty = ClampCoord(int64_t(matrix.ty) + wanted.y - now.y);
    InvalChars(0, 0xffff);
    autoExpand = false;
    if (IsScrollBox(false))
        ScrollUpdate(-1, -1);
    CPicObj::Transform(m, false, false, false);
    Invalidate(1);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
}

// ---------------------------------------------------------------------------
// Bounds

void CPicText::GetBounds(CPicBounds* bounds, bool withEffects, bool allLayers)
{
    if (!bounds)
        return;
    Compose(false);
    // Where the text stands at the frames measured: a motion tween's target
    // where the tween carries it, at the frames its transformation point is
    // counted at (CPicObj::GetBounds), so that the rectangle never holds its
    // box at one frame and its point at another.
    std::vector<MATRIX> placements;
    CPicFrame* frame = GetFrameFromPicObj();
    if (frame && frame->IsMotionObject()) {
        const int first = bounds->m_windowFirst, last = bounds->m_windowLast;
        const bool every = first == -kLastFrame && last == kLastFrame;
        MATRIX tween;
        if (every || first == last) {
            // The frame the bounds ask for, when they ask for a single one;
            // else the current one.
            if (GetMotionTransform().GetAnimationXFormMatrix(this, &tween, every ? 0 : unsigned(std::max(0, first)),
                                                             every))
                placements.push_back(tween);
        } else if (first < last) {
            // Each frame of a window of several; as it stands for the frames
            // past the span.
            const int spanFirst = frame->FrameNum(), spanLast = spanFirst + frame->GetDuration() - 1;
            if (first < spanFirst || last > spanLast)
                placements.push_back(matrix);
            for (int f = std::max({first, spanFirst, 0}); f <= std::min(last, spanLast); ++f)
                if (GetMotionTransform().GetAnimationXFormMatrix(this, &tween, unsigned(f), false))
                    placements.push_back(tween);
        }
    }
    if (placements.empty())
        placements.push_back(matrix);
    for (MATRIX& m : placements) {
        if (!MatrixIsIdentity(&bounds->m_matrix))
            MatrixConcat(&m, &bounds->m_matrix, &m);
        SRECT mapped;
        MatrixTransformRect(&m, bounds->m_extra ? &drawnBounds : &visibleBounds, &mapped);
        bounds->Add(&mapped);
    }
    CPicObj::GetBounds(bounds, withEffects, allLayers);
    if (withEffects && GetFilters() && !bounds->IsEmpty())
        AddGraphicEffectBbox(bounds, nullptr);
}

void CPicText::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m3d, SPOINT* centre)
{
    if (!bounds)
        return;
    Compose(false);
    const MATRIX m = PlacementMatrix();
    SRECT mapped;
    MatrixTransformRect(&m, &visibleBounds, &mapped);
    if (m3d && !m3d->isIdentity()) {
        SRECT projected;
        ProjectedPlaneContents::Gather(mapped);
        Project2DBoundsInFront(GetStagePlayer(), m3d, &mapped, &projected, nullptr);
        mapped = projected;
    }
    bounds->Add(&mapped);
    CPicObj::GetPerspectiveBounds(bounds, m3d, centre);
}

void CPicText::GetRawBounds(CPicBounds* bounds)
{
    if (!bounds)
        return;
    Compose(false);
    bounds->Add(&drawnBounds);
    CPicObj::GetRawBounds(bounds);
}

void CPicText::CalcUpdateSelf()
{
    CPicObj::CalcUpdateSelf();
    Compose(false);
}

void CPicText::Invalidate(int level)
{
    CPicObj::Invalidate(level);
    // The base tells the live stage of a changed area; a change inside it
    // (characters, selection) is reported here.
    if (level == kInvalidateChildren && sInvalidateUpdatesZuzorArod)
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

// ---------------------------------------------------------------------------
// Attaching another object to a side of the box

void CPicText::GetSnapTransform(bool apply, SPOINT* point, int* orientation, CPicBounds* other, MATRIX* out)
{
    if (!orientation)
        return;
    if (*orientation != -1) {
        SaveUndo(false);
        scrollable = 1;
        Invalidate(1);
        InvalChars(0, 0xffff);
    }
    if (!apply)
        return;
    if (*orientation == -1) {
        CPicObj::GetSnapTransform(apply, point, orientation, other, out);
        return;
    }
    if (!point || !other || !out)
        return;
    Compose(false);
    SRECT r;
    MatrixTransformRect(&matrix, &visibleBounds, &r);
    const double w = double(r.xmax) - r.xmin, h = double(r.ymax) - r.ymin;
    const double x = double(point->x) - r.xmin, y = double(point->y) - r.ymin;
    const double diagonal = w != 0 ? x * h / w : 0.0;
    enum Side { kRight, kTop, kLeft, kBottom } side;
    if (y < diagonal && y >= h - diagonal)
        side = kRight;
    else if (y < diagonal && y < h - diagonal)
        side = kTop;
    else if (y >= diagonal && y <= h - diagonal)
        side = kLeft;
    else
        side = kBottom;
    const SRECT s = other->m_rect;
    const int64_t bw = int64_t(s.xmax) - s.xmin, bh = int64_t(s.ymax) - s.ymin;
    // The other object laid along a side: its x runs along the side
    // (stretched to `length`) and its y across it, from `place`.
    auto turned = [&](int64_t length, int64_t extent, SPOINT place, bool alongX) {
        const double k = extent != 0 ? double(length) / double(extent) : 1.0;
        const SFIXED stretch = SFIXED(std::clamp<int64_t>(std::llround(k * fixed1), -0x7FFFFFFF, 0x7FFFFFFF));
        MATRIX t{};
        if (alongX) {
            // Turned upright: the other's x becomes y, stretched.
            t.a = 0;
            t.b = stretch;
            t.c = fixed1;
            t.d = 0;
            t.tx = ClampCoord(int64_t(place.x) - s.ymin);
            t.ty = ClampCoord(int64_t(place.y) - std::llround(k * s.xmin));
        } else {
            // Laid flat: the other's y becomes x, stretched.
            t.a = 0;
            t.b = fixed1;
            t.c = stretch;
            t.d = 0;
            t.tx = ClampCoord(int64_t(place.x) - std::llround(k * s.ymin));
            t.ty = ClampCoord(int64_t(place.y) - s.xmin);
        }
        *out = t;
    };
    auto onto = [&](int64_t left, int64_t right, int64_t top, int64_t bottom) {
        const SRECT to{ClampCoord(left), ClampCoord(right), ClampCoord(top), ClampCoord(bottom)};
        MatrixMap(&s, &to, out);
    };
    const int64_t W = int64_t(r.xmax) - r.xmin, H = int64_t(r.ymax) - r.ymin;
    if (*orientation == 0) {
        switch (side) {
        case kRight:
            onto(r.xmax, r.xmax + bw, int64_t(r.ymin) - 1, int64_t(r.ymax) - 1);
            *orientation = 0;
            break;
        case kLeft:
            onto(r.xmin - bw, r.xmin, int64_t(r.ymin) - 1, int64_t(r.ymax) - 1);
            *orientation = 0;
            break;
        case kTop:
            turned(W, bh, SPOINT{r.xmin, ClampCoord(r.ymin - bw)}, false);
            *orientation = 1;
            break;
        case kBottom:
            turned(W, bh, SPOINT{r.xmin, r.ymax}, false);
            *orientation = 1;
            break;
        }
    } else {
        switch (side) {
        case kRight:
            turned(H + 1, bw, SPOINT{r.xmax, r.ymin}, true);
            *orientation = 0;
            break;
        case kLeft:
            turned(H, bw, SPOINT{ClampCoord(r.xmin - bh), r.ymin}, true);
            *orientation = 0;
            break;
        case kTop:
            onto(int64_t(r.xmin) - 1, int64_t(r.xmax) - 1, r.ymin - bh, r.ymin);
            *orientation = 1;
            break;
        case kBottom:
            onto(int64_t(r.xmin) - 1, int64_t(r.xmax) - 1, r.ymax, r.ymax + bh);
            *orientation = 1;
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Positioning

void CPicText::PositionText(SPOINT* stagePoint, int flags)
{
    if (!stagePoint)
        return;
    SaveUndo(false);
    Invalidate(1);
    Compose(true);
    const SRECT& f = frameRect;
    SPOINT reference{f.xmin, f.ymin};
    auto alongEdge = [&](SCOORD low, SCOORD high) -> SCOORD {
        if ((flags & 6) == 6)
            return SCOORD((int64_t(low) + high) / 2);
        if (flags & 2)
            return high;
        return low;
    };
    if (IsVertical()) {
        reference.y = alongEdge(f.ymin, f.ymax);
    } else {
        reference.x = alongEdge(f.xmin, f.xmax);
        if ((flags & 8) && nLines > 0) {
            const CTextLine& first = lines[0];
            const int64_t below = (flags & 16) ? first.ascent : int64_t(first.ascent) + first.descent;
            reference.y = ClampCoord(f.ymin + below);
        }
    }
    SPOINT mapped;
    MatrixTransformPoint(&matrix, &reference, &mapped);
    matrix.tx = ClampCoord(int64_t(matrix.tx) + stagePoint->x - mapped.x);
    matrix.ty = ClampCoord(int64_t(matrix.ty) + stagePoint->y - mapped.y);
    Invalidate(1);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
}
