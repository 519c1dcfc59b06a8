// A classic text on the live stage: one text display object per parent,
// loaded with the text (the stage movie asks for the text's own movie),
// placed by the text's matrix (a tween's in-between state on top), with its
// filters or outline colour, its editing border, its tab label and its
// selection handles.
#include <algorithm>
#include <cmath>

#include "FontManagement/GlyphOutline.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "playerengine/Geometry.h"
#include "playerengine/QXScripting.h"

namespace {

constexpr uint32_t kTextForceRedraw = 0x40;
constexpr uint32_t kTextOutlines = 0x4008;
// Drawings whose texts are never cached: one not for editing (0x02), a
// probe or a mask's drawing (0x04), a thumbnail's (0x10).
constexpr uint32_t kTextUncached = 0x16;

double TextPx(SCOORD twips)
{
    return twips / 20.0;
}

// To the nearest multiple of 20 twips, halves away from zero.
SCOORD TextWholePixel(SCOORD twips)
{
    const int64_t t = twips;
    const int64_t r = t >= 0 ? (t + 10) / 20 : -((-t + 10) / 20);
    return static_cast<SCOORD>(r * 20);
}

// A text's box, white with a black outline a twip wide, into a shape: its
// corners through `m`, or, with the device's sub-pixels given (`grid`, the
// text's space onto them, and `placement`, where the shape lands on them),
// each corner on the sub-pixel the renderer puts it on under the text's
// matrix, taken back into the shape's space at `units` to the twip. (A
// player puts the shape's origin on a whole pixel: through `m` alone a
// turned box lay up to half a pixel off the renderer's.)
bool AddTextBox(SHAPE* out, const SRECT& bounds, const MATRIX& m, const MATRIX* grid = nullptr,
                const MATRIX* placement = nullptr, int32_t units = 1)
{
    SHAPE box;
    if (ShapeInit(&box, nullptr) != 0)
        return false;
    SHAPE_FILL white{};
    white.style = SHAPE_FILL::fillSolid;
    white.color.all = 0xFFFFFFFFu;
    SHAPE_LINE outline;
    ShapeEmptyLine(&outline);
    outline.thickness = 1;
    outline.fill.style = SHAPE_FILL::fillSolid;
    outline.fill.color.all = 0xFF000000u;
    const uint16_t fill = ShapeFindFill(&box, &white);
    const uint16_t line = ShapeFindLine(&box, &outline);
    PATH path;
    bool ok = fill != 0 && line != 0 && PathMakeRect(&path, &bounds) == 0;
    const double det = grid && placement ? double(placement->a) * placement->d -
                                               double(placement->b) * placement->c
                                         : 0;
    if (ok && det != 0) {
        const double k = std::max(units, 1);
        for (int32_t i = 0; i < path.nPoints; ++i) {
            SPOINT device;
            MatrixTransformPoint(grid, &path.points[i].pt, &device);
            const double dx = double(device.x) - placement->tx, dy = double(device.y) - placement->ty;
            const double x = (double(placement->d) * dx - double(placement->c) * dy) * 65536.0 / det;
            const double y = (double(placement->a) * dy - double(placement->b) * dx) * 65536.0 / det;
            path.points[i].pt = SPOINT{static_cast<SCOORD>(std::clamp<double>(std::round(x * k), INT32_MIN, INT32_MAX)),
                                       static_cast<SCOORD>(std::clamp<double>(std::round(y * k), INT32_MIN, INT32_MAX))};
        }
    } else if (ok) {
        PathTransform(&path, &m);
    }
    if (ok) {
        ok = ShapeAddPath(&box, &path, line, 0, 0) == 0 && ShapePathFill(&box, fill, 0) == 0 &&
             ShapeMerge(&box, out, 3) == 0;
    }
    ShapeFree(&box);
    return ok;
}

} // namespace

CBetweenInfo* CPicText::StageTextInBetween(StageDisplayObject* display)
{
    if (display && (display->Flags() & StageDisplayObject::kNotFollowingTweens))
        return nullptr;
    return StageInBetween(display);
}

void CPicText::stageObjMatrix(MATRIX& m)
{
    m = matrix;
    if (IsSmallText()) {
        m.tx = TextWholePixel(m.tx);
        m.ty = TextWholePixel(m.ty);
    }
}

bool CPicText::stageNeedsBorder() const
{
    return (editFlags & kEditable) && !(editFlags & kBorder);
}

int CPicText::stageFrameType()
{
    return (IsTabOrderOn() & 1) ? 0 : GetAccRelativeTabIndexWORD();
}

void CPicText::stageUpdateTabOrderModeImpl()
{
    for (const auto& [parent, display] : m_displayObjects)
        if (display)
            StageShowTabLabel(display, stageFrameType(), StageTextInBetween(display));
}

void CPicText::UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx)
{
    IStagePlayer* player = ctx && ctx->player ? ctx->player : display ? display->Player() : nullptr;
    if (!display || !player)
        return;
    if (ctx)
        display->FrameNumber(ctx->frame);
    CBetweenInfo* between = StageTextInBetween(display);

    MATRIX placed;
    stageObjMatrix(placed);
    if (between)
        MatrixConcat(&placed, &between->m_matrix, &placed);
    display->Transform(placed);

    const std::int64_t atom = display->Atom();
    if (display->Flags() & kTextOutlines) {
        player->ClearFilters(atom);
        player->ApplyOutlineColor(atom, display->OutlineColor());
    } else {
        if (between) {
            if (between->GetFilters())
                player->ApplyFilters(atom, between->GetFilters());
            else
                player->ClearFilters(atom);
        } else {
            player->ApplyFilters(atom, static_cast<const GraphicEffectInstance*>(this));
        }
        player->ClearColorTransform(atom);
    }

    if (display->View() && stageNeedsBorder() && !(display->Flags() & StageDisplayObject::kNoBorder)) {
        SRECT bounds;
        bool found = false;
        GetSelectionBounds(-1, bounds, found);
        display->ShowTextOutlineBorder(true, bounds);
    } else {
        SRECT none;
        RectSetEmpty(&none);
        display->ShowTextOutlineBorder(false, none);
    }
    StageShowTabLabel(display, stageFrameType(), between);
}

bool CPicText::stageTextShape(SHAPE* out, const MATRIX* toDevice)
{
    // The glyphs' origins on the device's quarter pixels, where the renderer
    // puts them: the shape's space placed on the page, then on the device
    // (a twentieth, rounded as the views round it, four times over). The
    // stage puts the shape's own origin on a whole pixel.
    MATRIX grid, placement;
    if (toDevice)
        stageTextGrid(*toDevice, grid, placement);
    return stageTextShape(out, toDevice ? &grid : nullptr, toDevice ? &placement : nullptr);
}

void CPicText::stageTextGrid(const MATRIX& toDevice, MATRIX& grid, MATRIX& placement)
{
    MATRIX placed;
    stageObjMatrix(placed);
    const MATRIX pixels{3277, 0, 0, 3277, 0, 0};
    const MATRIX quarterPixels{3277 * 4, 0, 0, 3277 * 4, 0, 0};
    MATRIX device, device4;
    MatrixConcat(&toDevice, &quarterPixels, &device4);
    MatrixConcat(&placed, &device4, &grid);
    MatrixConcat(&toDevice, &pixels, &device);
    MatrixConcat(&placed, &device, &placement);
    placement = MATRIX{placement.a * 4, placement.b * 4, placement.c * 4, placement.d * 4, placement.tx * 4,
                       placement.ty * 4};
}

bool CPicText::stageTextShape(SHAPE* out, const MATRIX* grid, const MATRIX* placement)
{
    return stageTextShape(out, grid, placement, nullptr);
}

std::uint32_t CPicText::stageTextOutlineColour()
{
    for (const auto& [parent, display] : m_displayObjects)
        if (display && (display->Flags() & kTextOutlines))
            return display->OutlineColor();
    return static_cast<std::uint32_t>(stageOutlineColor());
}

bool CPicText::stageTextShape(SHAPE* out, const MATRIX* grid, const MATRIX* placement, const SRGB* glyphColour,
                              std::int32_t units)
{
    if (!out)
        return false;
    // In outline view the glyphs take the outline colour, as where the
    // renderer shows no fills.
    const auto outlined = [glyphColour](CDraw& draw) {
        if (!glyphColour)
            return;
        draw.drawFlags &= static_cast<uint16_t>(~CDraw::kDrawFills);
        draw.outlineStyle.fill.color = *glyphColour;
    };
    // Drawn through the inverse of the matrix: the display object places it.
    MATRIX inverse;
    if (!MatrixInvert(&matrix, &inverse))
        return false;
    InstallGlyphOutlines();
    if (!IsEditable() || !(editFlags & kBorder)) {
        CDrawShape draw(out);
        draw.units = units;
        draw.glyphGrid = grid;
        draw.shapePlacement = grid ? placement : nullptr;
        draw.textPassFlags |= CDraw::kKeepObjectColours;
        outlined(draw);
        draw.Concat(&inverse);
        Draw(&draw);
        return !draw.Failed();
    }
    // A field with a border sits in its own box, white with a black outline
    // a twip wide, under the glyphs.
    SHAPE glyphs;
    if (ShapeInit(&glyphs, nullptr) != 0)
        return false;
    CDrawShape draw(&glyphs);
    draw.units = units;
    draw.glyphGrid = grid;
    draw.shapePlacement = grid ? placement : nullptr;
    draw.textPassFlags |= CDraw::kKeepObjectColours;
    outlined(draw);
    draw.Concat(&inverse);
    Draw(&draw);
    MATRIX placed;
    stageObjMatrix(placed);
    MATRIX boxMatrix;
    MatrixConcat(&placed, &inverse, &boxMatrix);
    const MATRIX toUnits{fixed1 * std::max(units, 1), 0, 0, fixed1 * std::max(units, 1), 0, 0};
    MatrixConcat(&boxMatrix, &toUnits, &boxMatrix);
    const bool ok = !draw.Failed() && AddTextBox(out, visibleBounds, boxMatrix, grid, placement, units) && ShapeMerge(&glyphs, out, 3) == 0;
    ShapeFree(&glyphs);
    return ok;
}


void CPicText::LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx)
{
    IStagePlayer* player = ctx && ctx->player ? ctx->player : display ? display->Player() : nullptr;
    if (!display || !player)
        return;
    player->LoadText(display, this);
    // The content's outlines are built again when next painted; in outline
    // view in the outline colour themselves, the box as it is.
    CPicBounds own;
    GetRawBounds(&own);
    const long first = (display->Flags() & kTextOutlines) ? long{kQXBuildOwnOutlineColours} : 0;
    display->Shape().SetFlagsAndBounds(first, 0, own.m_rect, false, 0);
    UpdateDisplayObject(display, ctx);
}

void CPicText::DrawStageSelectionDecorators(StageDisplayObject* display, const SRECT& r)
{
    // The renderer's handles: coloured squares at the box's corners, and at
    // its sides' middles for an input text, each a marker of its own at its
    // point carried into the parent's space as the text is placed. The
    // corners come left side first, top before bottom; then the middles of
    // the left and right sides and of the top and bottom.
    MATRIX placed;
    stageObjMatrix(placed);
    if (CBetweenInfo* between = StageTextInBetween(display))
        MatrixConcat(&placed, &between->m_matrix, &placed);
    const SCOORD middleX = SCOORD((int64_t(r.xmin) + r.xmax) / 2), middleY = SCOORD((int64_t(r.ymin) + r.ymax) / 2);
    const SPOINT points[8] = {{r.xmin, r.ymin}, {r.xmin, r.ymax}, {r.xmax, r.ymin}, {r.xmax, r.ymax},
                              {r.xmin, middleY}, {r.xmax, middleY}, {middleX, r.ymin}, {middleX, r.ymax}};
    constexpr int kColouredSquare = 0x801;
    const int count = (editFlags & kEditable) ? 8 : 4;
    for (int i = 0; i < count; ++i) {
        SPOINT at;
        MatrixTransformPoint(&placed, &points[i], &at);
        display->drawFilledRectangle(TextPx(at.x), TextPx(at.y), kColouredSquare | ((i + 1) << 12));
    }
}

bool CPicText::PrepareSelectionFeedback(StageDisplayObject* display)
{
    if (!display)
        return false;
    IStagePlayer* player = display->Player();
    CStagePlayerView* view = display->View();
    const bool allowed = (display->Flags() & StageDisplayObject::kOwnFlag) != 0;
    if (view && player && !player->ViewHidesEdges(view) && !player->SuppressesSelectionFeedback() && IsSelected() &&
        player->DrawsSelections() && allowed && !IsLocked()) {
        SRECT bounds;
        bool found = false;
        GetSelectionBounds(display->FrameNumber(), bounds, found);
        // A turned or skewed text is framed along its sides, as the
        // renderer draws its box under the text's matrix; an upright one
        // by its placed bounds.
        MATRIX placed;
        stageObjMatrix(placed);
        if (CBetweenInfo* between = StageTextInBetween(display))
            MatrixConcat(&placed, &between->m_matrix, &placed);
        display->SetSelectionFrame(placed.b != 0 || placed.c != 0 ? &placed : nullptr);
        // The transform tools draw their own handles over the selection:
        // handles drawn while another tool had the text selected would stay
        // behind at the old place once a drag moves the text, so a selection
        // already shown is taken down first, which takes its handles away.
        const bool transforming = player->ViewInTransformMode(view);
        if (transforming && display->ShowsSelection())
            display->Select(false, stageOutlineColor(), nullptr, true);
        display->Select(true, stageOutlineColor(), &bounds, true);
        if (!transforming)
            DrawStageSelectionDecorators(display, bounds);
        return true;
    }
    display->ShowSelectionSprite(false);
    return false;
}

bool CPicText::UpdateSelf(IStagePlayer* player)
{
    // The text being edited in place is the editor's until editing ends.
    if (player && player->IsActiveText(this))
        return false;
    for (const auto& [parent, display] : m_displayObjects)
        if (display && display->Player() && display->Player() != player && display->Player()->IsActiveText(this))
            return false;
    const auto displays = m_displayObjects;
    for (const auto& [parent, display] : displays) {
        if (!display)
            continue;
        LoadDisplayObject(display, nullptr);
        PrepareSelectionFeedback(display);
    }
    return true;
}

StageDisplayObject* CPicText::CreateDisplayObject(DrawContext* ctx)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    // Cacheable when a view draws it, outside the drawings that never
    // cache: the memory manager then gives the selectable kind, and only
    // such a display object shows the text's selection.
    const bool cacheable = ctx->view && !(ctx->flags & kTextUncached);
    StageDisplayObject* display = player->GetMemoryManager().CreateStageDisplayText(this, true, cacheable);
    if (display)
        display->SetFlag(StageDisplayObject::kOwnFlag, cacheable);
    return display;
}

StageDisplayObject* CPicText::stageDrawImpl(DrawContext* ctx, bool)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    bool load = false;
    if (!display) {
        display = CreateDisplayObject(ctx);
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
        load = true;
    }
    if (ctx->flags & 1)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;
    load = load || (ctx->flags & kTextForceRedraw) || display->OutlineModeChanged(ctx);
    display->SetDrawContext(ctx, (display->Flags() & StageDisplayObject::kOwnFlag) != 0);
    if (load)
        LoadDisplayObject(display, ctx);
    else
        UpdateDisplayObject(display, ctx);
    PrepareSelectionFeedback(display);
    return display;
}
