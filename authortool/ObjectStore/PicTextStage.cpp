// A classic text on the live stage: one text display object per parent,
// loaded with the text (the stage movie asks for the text's own movie),
// placed by the text's matrix (a tween's in-between state on top), with its
// filters or outline colour, its editing border, its tab label and its
// selection handles.
#include <algorithm>

#include "FontManagement/GlyphOutline.h"
#include "Geometry/Shape.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "playerengine/Geometry.h"

namespace {

constexpr uint32_t kTextForceRedraw = 0x40;
constexpr uint32_t kTextOutlines = 0x4008;
constexpr uint32_t kTextUnselectable = 0x16;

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

} // namespace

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
            StageShowTabLabel(display, stageFrameType(), StageInBetween(display));
}

void CPicText::UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx)
{
    IStagePlayer* player = ctx && ctx->player ? ctx->player : display ? display->Player() : nullptr;
    if (!display || !player)
        return;
    if (ctx)
        display->FrameNumber(ctx->frame);
    CBetweenInfo* between = StageInBetween(display);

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

    if (display->View() && stageNeedsBorder()) {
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

bool CPicText::stageTextShape(SHAPE* out)
{
    if (!out)
        return false;
    // Drawn through the inverse of the matrix: the display object places it.
    MATRIX inverse;
    if (!MatrixInvert(&matrix, &inverse))
        return false;
    InstallGlyphOutlines();
    CDrawShape draw(out);
    draw.textPassFlags |= CDraw::kKeepObjectColours;
    draw.Concat(&inverse);
    Draw(&draw);
    return !draw.Failed();
}

void CPicText::LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx)
{
    IStagePlayer* player = ctx && ctx->player ? ctx->player : display ? display->Player() : nullptr;
    if (!display || !player)
        return;
    player->LoadText(display, this);
    // The content's outlines are built again when next painted.
    CPicBounds own;
    GetRawBounds(&own);
    display->Shape().SetFlagsAndBounds(0, 0, own.m_rect, false, 0);
    UpdateDisplayObject(display, ctx);
}

void CPicText::DrawStageSelectionDecorators(StageDisplayObject* display, const SRECT& r)
{
    const double left = TextPx(r.xmin), right = TextPx(r.xmax), top = TextPx(r.ymin), bottom = TextPx(r.ymax);
    display->drawFilledRectangle(left, top);
    display->drawFilledRectangle(left, bottom);
    display->drawFilledRectangle(right, top);
    display->drawFilledRectangle(right, bottom);
    if (editFlags & kEditable) {
        const double middleX = (left + right) / 2, middleY = (top + bottom) / 2;
        display->drawFilledRectangle(left, middleY);
        display->drawFilledRectangle(right, middleY);
        display->drawFilledRectangle(middleX, top);
        display->drawFilledRectangle(middleX, bottom);
    }
}

bool CPicText::PrepareSelectionFeedback(StageDisplayObject* display)
{
    if (!display)
        return false;
    IStagePlayer* player = display->Player();
    CStagePlayerView* view = display->View();
    const bool allowed = (display->Flags() & StageDisplayObject::kOwnFlag) != 0;
    if (view && player && !player->ViewHidesEdges(view) && IsSelected() && allowed && !IsLocked()) {
        SRECT bounds;
        bool found = false;
        GetSelectionBounds(display->FrameNumber(), bounds, found);
        display->Select(true, display->OutlineColor(), &bounds, true);
        DrawStageSelectionDecorators(display, bounds);
        return true;
    }
    display->ShowSelectionSprite(false);
    return false;
}

bool CPicText::UpdateSelf(IStagePlayer*)
{
    const auto displays = m_displayObjects;
    for (const auto& [parent, display] : displays) {
        if (!display)
            continue;
        LoadDisplayObject(display, nullptr);
        PrepareSelectionFeedback(display);
    }
    return true;
}

StageDisplayObject* CPicText::stageDrawImpl(DrawContext* ctx, bool)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    bool load = false;
    if (!display) {
        const bool selectable = ctx->view && !(ctx->flags & kTextUnselectable);
        display = player->GetMemoryManager().CreateStageDisplayText(this, selectable, !(ctx->flags & kTextUnselectable));
        if (!display)
            return nullptr;
        // Selection is shown only on a display object made selectable.
        display->SetFlag(StageDisplayObject::kOwnFlag, selectable);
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
