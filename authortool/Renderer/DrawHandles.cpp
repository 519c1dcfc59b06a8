// Selection handles: figures of a constant size in device pixels (times the
// context's scale), painted at once over what is already drawn.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Path.h"
#include "Renderer/Draw.h"
#include "Renderer/DrawHandles.h"
#include "Renderer/Render.h"
#include "Utility/Colors.h"

namespace {

constexpr uint32_t kBlack = 0xff000000u;
constexpr uint32_t kWhite = 0xffffffffu;

// The selection highlight colour state, put back on every exit.
class HiliteGuard
{
public:
    // Remembers both static members but changes only the colour. The destructor puts both back, so
    // a change to the flag during the drawing is undone too.
    explicit HiliteGuard(SRGB colour)
        : colour_(CDrawSelectionBits::s_DefaultHiliteColor), flag_(CDrawSelectionBits::s_UseDefaultHiliteColor)
    {
        CDrawSelectionBits::s_DefaultHiliteColor = colour;
    }
    ~HiliteGuard()
    {
        CDrawSelectionBits::s_DefaultHiliteColor = colour_;
        CDrawSelectionBits::s_UseDefaultHiliteColor = flag_;
    }
    // A copy would write the remembered values back a second time, possibly over a newer state.
    HiliteGuard(const HiliteGuard&) = delete;
    HiliteGuard& operator=(const HiliteGuard&) = delete;

private:
    SRGB colour_;
    bool flag_;
};

SRGB Rgb(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

SHAPE_FILL SolidFill(SRGB colour)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color = colour;
    return f;
}

// The outline of handles: 20 twips without scaling (one device pixel times
// the scale), round caps and joins, miter limit 3.0.
SHAPE_LINE HandleLine(SRGB colour)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.scaleType = 3;
    line.fill = SolidFill(colour);
    return line;
}

// The thin figures of DrawHandle2: one twip, normal scaling.
SHAPE_LINE ThinLine(SRGB colour)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 1;
    line.fill = SolidFill(colour);
    return line;
}

int Scaled(double n, double s)
{
    // The cast drops the fraction toward zero, so figures stay symmetric about their point: at
    // scale 1.5, 5 gives 7 and -5 gives -7.
    return static_cast<int>(n * s);
}

} // namespace

// ---------------------------------------------------------------------------
// HandleDraw.

HandleDraw::HandleDraw(CDraw* draw, SRGB handleColour)
    : draw_(draw), handleColour(handleColour)
{
    line = HandleLine(handleColour);
    fill = SolidFill(handleColour);
}

// Builds the figure in device pixels around the transformed point and takes it back through the
// inverse view, so its size does not follow the zoom. Shape 1 is a square, 2 a circle and 130 a
// diamond. For other shapes it returns false and leaves the path alone, but bounds, if given, is
// still set.
bool HandleDraw::createHandlePath(int shape, int size, SPOINT* point, PATH* path, SRECT* bounds)
{
    const double s = draw_->GetScale();
    SPOINT device;
    MatrixTransformPoint(&draw_->viewMatrix, point, &device);
    // Half the side of the figure: size 3 at scale 2 gives 6, a square 12 pixels wide.
    const int half = Scaled(size, s);
    SRECT square;
    RectSet(device.x - half, device.y - half, device.x + half, device.y + half, &square);
    bool made = true;
    switch (shape) {
    case 1:
        PathMakeRect(path, &square);
        break;
    case 2:
        PathMakeCircle(path, &square);
        break;
    case 130: {
        // The diamond is added point by point, so whatever the path held must go first. The fifth
        // point repeats the first to close it.
        PathFree(path);
        const SPOINT pts[5] = {{square.xmin, device.y},
                               {device.x, square.ymin},
                               {square.xmax, device.y},
                               {device.x, square.ymax},
                               {square.xmin, device.y}};
        for (const SPOINT& p : pts)
            PathAddPoint(path, &p, 0, 0, 5);
        break;
    }
    default:
        made = false;
        break;
    }
    if (made)
        PathTransform(path, &draw_->invViewMatrix);
    // Converted back like the path, so callers can pass it to AddDirty.
    if (bounds)
        MatrixTransformRect(&draw_->invViewMatrix, &square, bounds);
    return made;
}

// ---------------------------------------------------------------------------
// The context's handle operations.

namespace {

// Steps 1 and 2 common to both handle operations: whether to draw at all.
bool HandleReady(CDraw* draw, const SPOINT* point)
{
    // The test is on the point alone: a handle whose centre is outside the clip rectangle is
    // skipped even if part of it would reach inside.
    if (!point || !RectPointIn(&draw->clipRect, point))
        return false;
    if (draw->renderer) {
        // Handles are painted, not collected, so they must not be drawn while a clip is being
        // defined or is in force in the renderer. A context without a renderer passes this step.
        if (draw->DefiningClip() || draw->renderer->clipTop >= 0 || draw->renderer->definingClip)
            return false;
        // Drawing still pending has to come out first, or it would land on top of the handle.
        draw->DrawFlush();
    }
    return true;
}

} // namespace

void CDraw::DrawHandle(const SPOINT& point, int kind)
{
    // The other overload takes a pointer to a point it may change, so it gets a copy.
    SPOINT p = point;
    DrawHandle(&p, kind, nullptr);
}

// Draws a dot whose centre is given in pixels, at 20 twips each. The centre follows the view while
// the radius keeps its size on the device.
void CDraw::FillCircle(double x, double y, double radius)
{
    // Only a context that paints shows the dots; collecting contexts pass.
    if (!renderer || !std::isfinite(x) || !std::isfinite(y) || !(radius > 0) || !std::isfinite(radius))
        return;
    auto twips = [](double pixels) {
        return static_cast<SCOORD>(std::clamp<long long>(std::llround(pixels * 20), -coordHuge, coordHuge));
    };
    SPOINT centre{twips(x), twips(y)};
    if (!HandleReady(this, &centre))
        return;
    // A disc of the radius in device pixels, times the screen's scale,
    // whatever the zoom, in the selection colour.
    SPOINT device;
    MatrixTransformPoint(&viewMatrix, &centre, &device);
    // At least 1, so a tiny dot stays visible, and at most 1000. Radius 2.5 at scale 2 gives 5,
    // and radius 0.2 at scale 1 rounds to 0 and becomes 1.
    const int reach = std::max(1, static_cast<int>(std::lround(std::min(radius * GetScale(), 1000.0))));
    SRECT square;
    RectSet(device.x - reach, device.y - reach, device.x + reach, device.y + reach, &square);
    PATH path;
    PathMakeCircle(&path, &square);
    PathTransform(&path, &invViewMatrix);
    // The alpha of the outline colour is overridden, so the dot is opaque.
    SHAPE_FILL fill = SolidFill(Rgb(outlineStyle.fill.color.all | 0xff000000u));
    DrawPath(&path, nullptr, &fill);
    SRECT bounds;
    MatrixTransformRect(&invViewMatrix, &square, &bounds);
    AddDirty(&bounds);
}

// Switches the context to device pixels centred on the point, draws the figure chosen by the low
// byte of kind, and restores the context. The higher bits vary the figure.
void CDraw::DrawHandle(SPOINT* point, int kind, SRGB* colour)
{
    if (!HandleReady(this, point))
        return;
    const int figure = kind & 0xff;
    const bool hollow = (kind & 0x100) != 0;
    const bool outlineOnly = (kind & 0x200) != 0;
    const bool large = (kind & 0x400) != 0;
    const bool coloured = (kind & 0x800) != 0;
    const double s = GetScale();

    // Without a colour argument the context's outline colour is used, but either counts for
    // handleColour only when bit 0x800 is set. Otherwise it is black.
    SRGB given = colour ? *colour : outlineStyle.fill.color;
    SRGB handleColour = coloured ? Rgb(given.all | 0xff000000u) : Rgb(kBlack);
    HiliteGuard guard(handleColour);

    SPOINT device;
    MatrixTransformPoint(&viewMatrix, point, &device);
    // Taken before the view is replaced, because dirty() needs it to get from device pixels to
    // document units.
    const MATRIX outerInverse = invViewMatrix;
    CDrawState state;
    Save(&state);
    // Device pixels around the point: the inverse view followed by the view
    // leaves a translation to the point's device position.
    viewMatrix = MATRIX{fixed1, 0, 0, fixed1, device.x, device.y};
    auto times4 = [](SCOORD v) { return static_cast<SCOORD>(std::clamp<int64_t>(int64_t{v} * 4, INT32_MIN, INT32_MAX)); };
    // Has to describe the same translation as viewMatrix at four times the scale. The product is
    // clamped because a distant point times 4 can exceed 32 bits.
    viewMatrix4 = MATRIX{fixed1 * 4, 0, 0, fixed1 * 4, times4(device.x), times4(device.y)};
    lineMatrix = viewMatrix;
    // Comes after the three matrices are set and before the first figure, since createHandlePath
    // uses both the view and its inverse.
    UpdateMat();

    HandleDraw hd(this, handleColour);
    // With the view reduced to a translation, the handle's point is the origin, and the
    // coordinates below are pixel offsets from it.
    SPOINT origin{0, 0};
    auto dirty = [&](const SRECT& local) {
        SRECT dev = local;
        // Moves the local rectangle to its place on the device before the old inverse view turns
        // it into document units.
        RectOffset(device.x, device.y, &dev);
        SRECT doc;
        MatrixTransformRect(&outerInverse, &dev, &doc);
        AddDirty(&doc);
    };
    // A figure from createHandlePath with an outline and an optional fill.
    auto figureWith = [&](int shape, int size, SRGB outline, const SHAPE_FILL* fillStyle) {
        PATH path;
        SRECT bounds;
        if (!hd.createHandlePath(shape, size, &origin, &path, &bounds))
            return;
        SHAPE_LINE line = HandleLine(outline);
        // Without a fill style only the outline is drawn; f is then just an unused placeholder.
        SHAPE_FILL f = fillStyle ? *fillStyle : SHAPE_FILL{};
        DrawPath(&path, &line, fillStyle ? &f : nullptr);
        dirty(bounds);
    };
    auto bar = [&](int x0, int y0, int x1, int y1, uint32_t argb) {
        PATH path;
        SRECT r;
        RectSet(x0, y0, x1, y1, &r);
        PathMakeRect(&path, &r);
        SHAPE_FILL f = SolidFill(Rgb(argb));
        DrawPath(&path, nullptr, &f);
        dirty(r);
    };

    try {
        switch (figure) {
        case 1:
        case 2: {
            // The first bit that matches wins: with both 0x800 and 0x400 set the size is 2, not 5.
            const int size = coloured ? 2 : large ? 5 : hollow ? 4 : 3;
            SHAPE_FILL f = SolidFill(hollow ? Rgb(kWhite) : handleColour);
            figureWith(figure, size, handleColour, outlineOnly ? nullptr : &f);
            break;
        }
        case 4:
            if (renderer) {
                // The white bars go first, to form a border around the black cross. At scale 1 the
                // horizontal white bar is 7 by 3 pixels and the black one 9 by 1, so the black
                // tips stick out.
                bar(Scaled(-4, s), Scaled(-2, s), Scaled(3, s), Scaled(1, s), kWhite);
                bar(Scaled(-2, s), Scaled(-4, s), Scaled(1, s), Scaled(3, s), kWhite);
                bar(Scaled(-5, s), Scaled(-1, s), Scaled(4, s), 0, kBlack);
                bar(Scaled(-1, s), Scaled(-5, s), 0, Scaled(4, s), kBlack);
            }
            break;
        case 8:
        case 16:
        case 32: {
            const uint32_t fillColour = figure == 8 ? 0xffffff00u : figure == 16 ? 0xff00ff00u : 0xffff0000u;
            const int r = Scaled(6, s);
            PATH path;
            SRECT circle;
            RectSet(-r, -r, r, r, &circle);
            PathMakeCircle(&path, &circle);
            SHAPE_LINE line = HandleLine(Rgb(kBlack));
            SHAPE_FILL f = SolidFill(Rgb(fillColour));
            DrawPath(&path, &line, &f);
            dirty(circle);
            // For these figures the bits above the low byte pick the glyph instead of a variant:
            // kind 0x208 gives 0x61 + 2 = 0x63.
            unsigned short glyph = static_cast<unsigned short>(0x61 + (kind >> 8));
            SPOINT pen{circle.xmin + Scaled(3, s), circle.ymax - Scaled(3, s)};
            DrawTextStyle text{Rgb(kBlack), Scaled(10, s), 0, DrawTextStyle::kOutlines, nullptr};
            DrawTextChunk(1, &pen, &glyph, nullptr, &text);
            break;
        }
        case 66:
        case 132: {
            SHAPE_FILL f = SolidFill(Rgb(kBlack));
            figureWith(figure == 66 ? 2 : 1, 4, Rgb(kWhite), &f);
            break;
        }
        case 130: {
            // This figure uses a given colour even without bit 0x800 and keeps its alpha. The bit
            // only makes the figure smaller.
            const SRGB outline = colour && coloured ? *colour : colour ? *colour : Rgb(kBlack);
            SHAPE_FILL f = SolidFill(hollow ? Rgb(kWhite) : outline);
            figureWith(130, coloured ? 2 : 3, outline, outlineOnly ? nullptr : &f);
            break;
        }
        case 134:
            // A black ring with a white one just inside it, so that one of them stands out on
            // light and on dark content.
            figureWith(2, 4, Rgb(kBlack), nullptr);
            figureWith(2, 3, Rgb(kWhite), nullptr);
            break;
        case 136: {
            SHAPE_FILL f = SolidFill(Rgb(kBlack));
            figureWith(2, 3, Rgb(kWhite), &f);
            break;
        }
        default:
            break;
        }
    } catch (...) {
        // The saved state must be put back before the exception leaves, or the context would keep
        // the handle's matrices. The guard restores the highlight colours by itself.
        Restore(&state);
        throw;
    }
    Restore(&state);
}

// Draws the handles with symbols, styles 1 to 7; other values draw nothing. The view stays as it
// is: points are worked out in device pixels and converted back one by one.
void CDraw::DrawHandle2(SPOINT* point, HandleStyle style, MATRIX* rotation)
{
    if (style < 1 || style > 7 || !HandleReady(this, point))
        return;
    HiliteGuard guard(Rgb(kBlack));
    const double s = style >= 6 ? GetScale() : scale;
    SPOINT d;
    MatrixTransformPoint(&viewMatrix, point, &d);
    // Styles 2 to 5 stand on an upright square or circle from handleShape, so a rotation is
    // ignored for them.
    const bool rotate = rotation && (style == 1 || style == 6 || style == 7);
    // Device points (rotated about the handle) back into document units.
    auto back = [&](PATH& path, std::vector<SPOINT> pts, bool close) {
        if (close)
            pts.push_back(pts.front());
        for (SPOINT p : pts) {
            if (rotate) {
                // Only the offset from the handle is turned. With d at (100, 100) and a rotation
                // that takes (5, 0) to (0, 5), the point (105, 100) moves to (100, 105).
                SPOINT v{p.x - d.x, p.y - d.y};
                SPOINT r;
                MatrixDeltaTransformPoint(rotation, &v, &r);
                p = SPOINT{d.x + r.x, d.y + r.y};
            }
            SPOINT q;
            MatrixTransformPoint(&invViewMatrix, &p, &q);
            PathAddPoint(&path, &q, 0, 0, static_cast<int>(pts.size()));
        }
    };
    auto draw = [&](PATH& path, SRGB outline, bool filled, SRGB fillColour) {
        SHAPE_LINE line = ThinLine(outline);
        SHAPE_FILL f = SolidFill(fillColour);
        DrawPath(&path, &line, filled ? &f : nullptr);
        SRECT b;
        PathBounds(&path, &b);
        AddDirty(&b);
    };
    auto handleShape = [&](int shape) {
        HandleDraw hd(this, Rgb(kBlack));
        PATH path;
        SRECT bounds;
        if (hd.createHandlePath(shape, 5, point, &path, &bounds)) {
            SHAPE_LINE line = HandleLine(Rgb(kBlack));
            SHAPE_FILL f = SolidFill(Rgb(kWhite));
            DrawPath(&path, &line, &f);
            AddDirty(&bounds);
        }
    };
    const int x = d.x, y = d.y;
    const SRGB black = Rgb(kBlack), white = Rgb(kWhite);
    switch (style) {
    case 1: {
        // At scale 1 the corners are (x - 5, y - 5), (x, y + 5) and (x + 5, y - 5).
        const int k = Scaled(5, s);
        PATH p; back(p, {{x - k, y - k}, {x, y + k}, {x + k, y - k}}, true);
        draw(p, black, true, white);
        break;
    }
    case 2: {
        handleShape(2);
        const int k = Scaled(4, s);
        // The white triangle clears a corner of the circle and must come before the black arrow
        // drawn over it.
        PATH tri; back(tri, {{x + 4, y + 5}, {x + 4, y + 5 - k}, {x + 4 - k, y + 5}}, true);
        draw(tri, white, true, white);
        // One scaled pixel shorter than the triangle, so a white rim remains around the arrow. At
        // scale 1, t is 3 and the shaft runs from (x - 1, y - 1) to (x + 3, y + 3).
        const int t = k - Scaled(1, s);
        PATH a; back(a, {{x + 2 - t, y + 2 - t}, {x + t, y + t}, {x + t, y - 1}}, false);
        draw(a, black, false, white);
        PATH b; back(b, {{x + t, y + t}, {x - 1, y + t}}, false);
        draw(b, black, false, white);
        break;
    }
    case 3: {
        handleShape(1);
        const int k = Scaled(3, s);
        PATH a; back(a, {{x - k, y}, {x + k, y}}, false);
        draw(a, black, false, white);
        // The arrowhead keeps its 3 pixels while the shaft follows the scale: at scale 2 the shaft
        // reaches x + 6 and the head starts at x + 3.
        PATH b; back(b, {{x + k - 3, y - 3}, {x + k, y}, {x + k - 3, y + 3}}, false);
        draw(b, black, false, white);
        break;
    }
    case 4: {
        handleShape(2);
        const int k = Scaled(4, s);
        PATH outer; back(outer, {{x + 5, y - 1}, {x + 6 - k, y - 1 + k}, {x + 4 + k, y - 1 + k}}, true);
        draw(outer, white, true, white);
        // At scale 1 this outline lies one pixel inside the white triangle at top and bottom, so
        // it stays readable over the circle.
        PATH inner; back(inner, {{x + 5, y}, {x + 7 - k, y - 2 + k}, {x + 3 + k, y - 2 + k}}, true);
        draw(inner, black, false, white);
        break;
    }
    case 5: {
        handleShape(1);
        const int k = Scaled(3, s);
        PATH a; back(a, {{x - 3, y + k - 3}, {x, y + k}, {x + 3, y + k - 3}}, false);
        draw(a, black, false, white);
        PATH b; back(b, {{x, y - k}, {x, y + k}}, false);
        draw(b, black, false, white);
        break;
    }
    case 6:
    case 7: {
        // k slants the box into a parallelogram: style 6 shifts the left and right sides against
        // each other, style 7 the top and bottom. At scale 1, style 6 has its left side from y - 7
        // to y + 3 and its right side from y - 3 to y + 7.
        const int h = Scaled(5, s), k = Scaled(2, s);
        const int left = x - h, right = x + h, top = y - h, bottom = y + h;
        PATH p;
        if (style == 6)
            back(p, {{left, top - k}, {right, top + k}, {right, bottom + k}, {left, bottom - k}}, true);
        else
            back(p, {{left + k, top}, {right + k, top}, {right - k, bottom}, {left - k, bottom}}, true);
        draw(p, black, true, white);
        break;
    }
    default:
        break;
    }
}

void CDraw::DrawHighlightRect(const SRECT* rect, bool useKindColour, int objectKind)
{
    if (!rect)
        return;
    // Static state, so it is set before the default highlight colour is asked for and goes back to
    // 0 at the end. Code added between the two must not return early.
    CDrawSelectionBits::s_objectType = objectKind;
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.highlight = 3;
    line.thickness = 1;
    line.fill = SolidFill(CDrawSelectionBits::GetDefaultHiliteColor());
    // Replaces the highlight colour with a fixed opaque grey and marks the line with an extra
    // flag.
    if (!useKindColour) {
        line.fill.color.all = 0xff878787u;
        line.lineFlags |= 0x04;
    }
    PATH path;
    PathMakeRect(&path, rect);
    if (path.nPoints > 1)
        DrawPathPlain(&path, &line, nullptr, true);
    CDrawSelectionBits::s_objectType = 0;
}
