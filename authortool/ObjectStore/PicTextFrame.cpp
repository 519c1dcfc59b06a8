// The classic text box as a stage object: its handles and their cursors,
// resizing the box from a handle drag (the box changes, never the glyphs),
// and setting its width, height and horizontal flexibility.
#include <algorithm>
#include <cstdlib>

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"

namespace {

constexpr int kCursorScaleTLBR = 15528;
constexpr int kCursorScaleTRBL = 15526;
constexpr int kCursorArrowVertical = 15534;
constexpr int kCursorArrowHorizontal = 15533;

// The magnitude is capped at 0x7FFFFFFF, so the result fits 32 bits however large the 64-bit
// input.
int32_t Abs(int64_t v)
{
    return static_cast<int32_t>(std::min<int64_t>(v < 0 ? -v : v, 0x7FFFFFFF));
}

} // namespace

// Gives an index into the points of GetAllHandlePoints, so it must follow that order. Horizontal
// text uses a corner on the xmax side: 1 (at ymax) when editable, 2 (at ymin) when not.
int CPicText::WidthHandle()
{
    if (IsVertical())
        return IsFlowReversed() ? 0 : 1;
    return IsEditable() ? 1 : 2;
}

// The order is a contract with GetCursorID and ResizeFrame: 0 to 3 are the corners from (xmin,
// ymax) round to (xmin, ymin), 4 to 7 the side midpoints. Points are in the box's own space,
// before `matrix`, and the array needs room for eight because editable text fills them all.
int CPicText::GetAllHandlePoints(SPOINT* points)
{
    const SRECT& v = visibleBounds;
    points[0] = SPOINT{v.xmin, v.ymax};
    points[1] = SPOINT{v.xmax, v.ymax};
    points[2] = SPOINT{v.xmax, v.ymin};
    points[3] = SPOINT{v.xmin, v.ymin};
    if (!IsEditable())
        return 4;
    const SCOORD midX = SCOORD((int64_t(v.xmin) + v.xmax) / 2), midY = SCOORD((int64_t(v.ymin) + v.ymax) / 2);
    points[4] = SPOINT{midX, v.ymax};
    points[5] = SPOINT{v.xmax, midY};
    points[6] = SPOINT{midX, v.ymin};
    points[7] = SPOINT{v.xmin, midY};
    return 8;
}

int CPicText::GetHandlePoint(SPOINT* out)
{
    Compose(false);
    SPOINT points[8];
    GetAllHandlePoints(points);
    const int handle = WidthHandle();
    if (out)
        MatrixTransformPoint(&matrix, &points[handle], out);
    return handle;
}

// Handles are compared with stagePoint after mapping through the matrix. The first one strictly
// nearer than the tolerance wins, so on a small box a corner beats a side midpoint. Without a hit
// the result is -1 and hitPoint is left untouched.
int CPicText::HitHandle(SPOINT* hitPoint, SPOINT* stagePoint, int tolerance)
{
    if (!stagePoint)
        return -1;
    Compose(false);
    SPOINT points[8];
    const int count = GetAllHandlePoints(points);
    for (int i = 0; i < count; ++i) {
        SPOINT p;
        MatrixTransformPoint(&matrix, &points[i], &p);
        if (PointDistance(&p, stagePoint) < tolerance) {
            if (hitPoint)
                *hitPoint = p;
            return i;
        }
    }
    return -1;
}

int CPicText::GetCursorID(int handle)
{
    if (handle < 0 || handle > 7)
        return -1;
    if (!IsEditable())
        return IsVertical() ? kCursorArrowVertical : kCursorArrowHorizontal;
    switch (handle) {
    case 1:
    case 3:
        return kCursorScaleTLBR;
    case 0:
    case 2:
        return kCursorScaleTRBL;
    case 4:
    case 6:
        return kCursorArrowVertical;
    default:
        return kCursorArrowHorizontal;
    }
}

// The tallest composed line sets the floor; a line with ascent 200 and descent 60 gives 260. With
// neither lines nor glyphs the result is 0.
int32_t CPicText::MinimumFrameHeight()
{
    Compose(false);
    int32_t tallest = 0;
    if (nLines > 0) {
        for (int i = 0; i < nLines && i < int(lines.size()); ++i)
            tallest = std::max<int32_t>(tallest, int32_t(lines[size_t(i)].ascent) + lines[size_t(i)].descent);
        return tallest;
    }
    // Without lines, only styles that some glyph refers to count, so a large style left in the
    // table does not raise the minimum.
    std::vector<bool> used(styles.size(), false);
    for (int i = 0; i < nGlyphs; ++i)
        used[size_t(glyphs[size_t(i)].styleIndex)] = true;
    for (size_t k = 0; k < styles.size(); ++k)
        if (used[k])
            tallest = std::max<int32_t>(tallest, int32_t(styles[k].ascent) + styles[k].descent);
    return tallest;
}

// Sizes come from startFrame plus the whole drag from start to current, not from the last step, so
// repeated calls during one drag do not add up. The undo state is saved before anything changes.
void CPicText::ResizeFrame(SPOINT* start, int handle, SPOINT* current, SRECT* startFrame, bool constrain)
{
    if (!start || !current || !startFrame || handle < 0 || handle > 7)
        return;
    SaveUndo(false);
    Invalidate(1);
    const SRECT s0 = *startFrame;
    int64_t dx = int64_t(current->x) - start->x, dy = int64_t(current->y) - start->y;
    const int64_t w0 = int64_t(s0.xmax) - s0.xmin, h0 = int64_t(s0.ymax) - s0.ymin;
    const bool editable = IsEditable();
    const bool vertical = IsVertical();
    SRECT f = frameRect;
    // Moving the left edge sets xmin first and derives xmax from it. From 0..1000 with handle 7
    // and dx 1200, the width -200 becomes 200 and the frame 1200..1400; the shift further down
    // then brings xmax back to 1000.
    auto width = [&](int64_t w, bool moveLeft) {
        f.xmin = SCOORD(moveLeft ? s0.xmin + dx : s0.xmin);
        f.xmax = SCOORD(int64_t(f.xmin) + Abs(w));
    };
    // The floor can push ymax past its start: from 0..1000 with the top dragged by 900 and a
    // minimum of 260, the frame is 900..1160 until it is shifted back to 740..1000.
    auto height = [&](int64_t h, bool moveTop) {
        f.ymin = SCOORD(moveTop ? s0.ymin + dy : s0.ymin);
        f.ymax = SCOORD(int64_t(f.ymin) + std::max<int64_t>(Abs(h), MinimumFrameHeight()));
    };
    if (handle == 5 || handle == 7) {
        width(handle == 5 ? w0 + dx : w0 - dx, handle == 7);
        // `f` began as the current frame, so an editable box gets its starting vertical extent
        // back here.
        if (editable) {
            f.ymin = s0.ymin;
            f.ymax = SCOORD(int64_t(s0.ymin) + h0);
        }
    } else if (!editable && !vertical) {
        // A corner of horizontal text that is not editable changes the width alone.
        const bool right = handle == 1 || handle == 2;
        width(right ? w0 + dx : w0 - dx, !right);
    } else if (handle == 4 || (!editable && (handle == 0 || handle == 1))) {
        height(h0 + dy, false);
    } else if (handle == 6 || (!editable && (handle == 2 || handle == 3))) {
        height(h0 - dy, true);
    } else {
        // A corner of editable text; constrained drags stay on the corner's
        // diagonal.
        if (constrain) {
            // Both deltas take the larger size and dx keeps its sign: at handle 1, dx -30 and dy
            // 80 become -80 and -80. At corners 0 and 2 dy gets the opposite sign.
            const int64_t larger = std::max(std::abs(dx), std::abs(dy));
            const bool same = handle == 1 || handle == 3;
            const int64_t sx = dx < 0 ? -1 : 1;
            dx = sx * larger;
            dy = same ? dx : -dx;
        }
        const bool left = handle == 0 || handle == 3, top = handle == 2 || handle == 3;
        width(left ? w0 - dx : w0 + dx, left);
        height(top ? h0 - dy : h0 + dy, top);
    }
    MakeFrameRectValid(f);
    frameRect = f;
    visibleBounds = SRECT{f.xmin - 40, f.xmax + 40, f.ymin - 40, f.ymax + 40};
    InvalChars(0, 0xffff);
    // At its smallest the box keeps its opposite edge where it was.
    const bool leftSide = handle == 0 || handle == 3;
    if (editable && (frameRect.xmin > s0.xmin || frameRect.ymin > s0.ymin || (handle == 2 && frameRect.xmax < s0.xmax))) {
        Compose(false);
        SRECT r = frameRect;
        // Handle 2 drags the right edge itself, so growth there must not be shifted back.
        if (handle != 2 && r.xmax > s0.xmax) {
            const SCOORD shift = r.xmax - s0.xmax;
            r.xmin -= shift;
            r.xmax -= shift;
        }
        // Handle 0 drags ymax and handle 7 leaves the height alone, so neither is held to the old
        // ymax.
        if (handle != 0 && handle != 7 && r.ymax > s0.ymax) {
            const SCOORD shift = r.ymax - s0.ymax;
            r.ymin -= shift;
            r.ymax -= shift;
        }
        frameRect = r;
    } else if (!editable && leftSide) {
        Compose(false);
        if (frameRect.xmax > s0.xmax) {
            const SCOORD shift = frameRect.xmax - s0.xmax;
            frameRect.xmin -= shift;
            frameRect.xmax -= shift;
        }
    }
    // Composing and shifting may have changed frameRect since the bounds were set above, so they
    // are derived again with the same margin of 40.
    visibleBounds = SRECT{frameRect.xmin - 40, frameRect.xmax + 40, frameRect.ymin - 40, frameRect.ymax + 40};
    InvalChars(0, 0xffff);
    Invalidate(1);
    if (IsScrollBox(false))
        ScrollUpdate(-1, -1);
}

void CPicText::SetWidth(int width)
{
    SaveUndo(false);
    Invalidate(1);
    InvalChars(0, 0xffff);
    // The box never gets narrower than its widest character, or 120 if that is more: asking for 50
    // with a widest advance of 300 gives 300.
    int32_t widest = 120;
    for (int i = 0; i < nGlyphs; ++i)
        widest = std::max<int32_t>(widest, glyphs[size_t(i)].advance);
    frameRect.xmax = SCOORD(std::min<int64_t>(int64_t(frameRect.xmin) + std::max<int32_t>(width, widest), 0x7FFFFFFF));
    MakeFrameRectValid(frameRect);
    visibleBounds = SRECT{frameRect.xmin - 40, frameRect.xmax + 40, frameRect.ymin - 40, frameRect.ymax + 40};
}

void CPicText::SetHeight(int height)
{
    SaveUndo(false);
    Invalidate(1);
    InvalChars(0, 0xffff);
    // Unlike a handle drag, this floor is a fixed 120 and ignores the height of the lines. The sum
    // is made in 64 bits and capped, so a huge height cannot wrap round.
    frameRect.ymax = SCOORD(std::min<int64_t>(int64_t(frameRect.ymin) + std::max(height, 120), 0x7FFFFFFF));
    MakeFrameRectValid(frameRect);
    visibleBounds = SRECT{frameRect.xmin - 40, frameRect.xmax + 40, frameRect.ymin - 40, frameRect.ymax + 40};
}

// Only the flag changes here; frameRect keeps its size, and the characters are invalidated along
// with it.
void CPicText::SetHorizFlex(bool flexible)
{
    SaveUndo(false);
    Invalidate(1);
    InvalChars(0, 0xffff);
    autoExpand = flexible;
}
