// A rich text container on the live stage. The stage's layout engine
// describes the text of each container of a flow as classic text; the flow
// is laid out through the chain as a conversion lays it out (the lines a
// box cannot hold go on into the next container), and each container's
// display object draws its part with the glyph outlines of classic text, so
// that the stage shows what a conversion makes.
#include <algorithm>
#include <utility>

#include "FontManagement/GlyphOutline.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "playerengine/Geometry.h"

namespace {

// Context flags: the display object is made again; drawn without
// interaction.
constexpr uint32_t kForceRedraw = 0x40;
constexpr uint32_t kUnselectable = 0x16;

// The display object builds its outlines again at the next paint.
void ReloadOutlines(CPicVeldsparText* container, const SRECT& box)
{
    for (const auto& [key, display] : container->DisplayObjects())
        if (display)
            display->Shape().SetFlagsAndBounds(0, 0, box, false, 0);
}

// Turns the laid-out text into the display object's shape: the glyph
// outlines, and the solid rectangles the text draws with them (the lines
// under and through its characters, link underlines, the boxes of glyphs
// it cannot draw), each in its colour.
class StageTextShape : public CDrawShape
{
public:
    explicit StageTextShape(SHAPE* target) : CDrawShape(target), m_target(target) {}
    void DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, bool) override
    {
        if (!m_target || !path || path->nPoints < 2 || line || !fill || fill->style != SHAPE_FILL::fillSolid)
            return;
        PATH placed;
        if (PathCopy(path, &placed) != 0)
            return;
        PathTransform(&placed, &viewMatrix);
        SHAPE temp;
        if (ShapeInit(&temp, nullptr) == 0) {
            const uint16_t index = ShapeFindFill(&temp, fill);
            if (index != 0 && ShapeAddPath(&temp, &placed, 0, 0, 0) == 0 && ShapePathFill(&temp, index, 0) == 0)
                ShapeMerge(&temp, m_target, 3);
        }
        ShapeFree(&temp);
    }

private:
    SHAPE* m_target;
};

} // namespace

void CPicVeldsparText::stageLayOut()
{
    IStagePlayer* player = m_preview.player;
    if (!player)
        return;
    player->InitializeVeldspar(true);
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    // Every container of the chain answers for its own text.
    for (CPicVeldsparText* container : chain)
        container->PrepareForPlayer(player);
    veldspar2classic::ChainLayout layout = veldspar2classic::LayOutChain(this);
    for (std::size_t i = 0; i < layout.chain.size(); ++i) {
        CPicVeldsparText* container = layout.chain[i];
        container->m_stageText = std::move(layout.texts[i]);
        container->m_stageLaidOut = true;
        ReloadOutlines(container, container->BoxAtOrigin());
    }
}

void CPicVeldsparText::stageTextChanged()
{
    if (!m_preview.player)
        return;
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    for (CPicVeldsparText* container : chain) {
        if (!container->DisplayObjects().empty()) {
            stageLayOut();
            return;
        }
    }
}

bool CPicVeldsparText::ClearStage(std::int64_t key, IStagePlayer* player)
{
    const bool cleared = CPicASObj::ClearStage(key, player);
    if (DisplayObjects().empty())
        m_stageLaidOut = false;
    return cleared;
}

void CPicVeldsparText::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    CPicASObj::ReleaseStagePlayerDisplayObjs(player);
    m_stageLaidOut = false;
}

bool CPicVeldsparText::stageTextShape(SHAPE* out)
{
    if (!out || !m_stageText)
        return false;
    // The text placed as a conversion places it (the container's matrix,
    // moved by the gutter), drawn through the inverse of the container's
    // matrix: the display object places it.
    MATRIX placed;
    GetMatrix(&placed);
    MATRIX inverse;
    if (!MatrixInvert(&placed, &inverse))
        return false;
    m_stageOutlineMatrix = placed;
    m_stageText->matrix = placed;
    m_stageText->matrix.tx += 40;
    m_stageText->matrix.ty += 40;
    InstallGlyphOutlines();
    StageTextShape draw(out);
    draw.textPassFlags |= CDraw::kKeepObjectColours;
    draw.Concat(&inverse);
    m_stageText->Draw(&draw);
    return !draw.Failed();
}

StageDisplayObject* CPicVeldsparText::stageDrawImpl(DrawContext* ctx, bool)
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
        display->SetFlag(StageDisplayObject::kOwnFlag, ctx->view && !(ctx->flags & kUnselectable));
        load = true;
    }
    if ((ctx->flags & 7) == 1)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;
    load = load || (ctx->flags & kForceRedraw) || display->OutlineModeChanged(ctx);
    display->SetDrawContext(ctx, (display->Flags() & StageDisplayObject::kOwnFlag) != 0);
    if (load) {
        LoadDisplayObject(display, ctx);
    } else {
        UpdateDisplayObject(display, ctx);
        // The outlines are drawn through the matrix's scale, rotation and
        // skew: built again when those change.
        MATRIX now;
        GetMatrix(&now);
        const MATRIX& was = m_stageOutlineMatrix;
        if (now.a != was.a || now.b != was.b || now.c != was.c || now.d != was.d)
            display->Shape().SetFlagsAndBounds(0, 0, BoxAtOrigin(), false, 0);
    }
    PrepareSelectionFeedback(display);
    return display;
}

bool CPicVeldsparText::HitTest(CPicHitTest* probe)
{
    if (!probe)
        return false;
    if (HasMatrix3D())
        return CPicASObj::HitTest(probe);
    MATRIX placed;
    GetMatrix(&placed);
    MATRIX inverse;
    if (!MatrixInvert(&placed, &inverse))
        return false;
    SPOINT local;
    MatrixTransformPoint(&inverse, &probe->point, &local);
    SRECT box = BoxAtOrigin();
    if (RectIsEmpty(&box))
        return false;
    RectInset(-probe->tolerance, &box);
    return RectPointIn(&box, &local);
}

void CPicVeldsparText::Draw(CDraw* draw)
{
    if (draw && draw->excludedObject != this && m_preview.player) {
        if (m_stageTextStale) {
            m_stageTextStale = false;
            stageLayOut();
        }
        if (m_stageText) {
            // Placed as the stage places it: the container's matrix, in by
            // the text's gutter.
            GetMatrix(&m_stageText->matrix);
            m_stageText->matrix.tx += 40;
            m_stageText->matrix.ty += 40;
            // Edited, the container shows the stage's selected range
            // highlighted where its flow places it: in its own laid-out
            // text, and in those of the other containers of its chain
            // that the range reaches, which are drawn as edited too.
            if ((draw->textPassFlags & CDraw::kActiveTextPass) && getVeldsparPreviewManager()) {
                m_stageText->SetSelection(0, 0);
                for (const veldspar2classic::ShownSelection& shown : veldspar2classic::SelectionInChain(this)) {
                    if (shown.container == this) {
                        m_stageText->SetSelection(shown.from, shown.to);
                        continue;
                    }
                    if (shown.from == shown.to)
                        continue;
                    shown.container->GetMatrix(&shown.text->matrix);
                    shown.text->matrix.tx += 40;
                    shown.text->matrix.ty += 40;
                    shown.text->SetSelection(shown.from, shown.to);
                    shown.text->Draw(draw);
                }
            }
            m_stageText->Draw(draw);
            DrawSelection(draw);
            return;
        }
    }
    CPicASObj::Draw(draw);
    DrawSelection(draw);
}

void CPicVeldsparText::DrawSelection(CDraw* draw)
{
    // Selected in the frame the view edits: the box shows as the selection,
    // as on the stage.
    if (!draw || draw->excludedObject == this || !IsSelected() || !draw->editableFrame ||
        draw->editableFrame != GetParent() || draw->suppressDecoration)
        return;
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    SRECT placed = bounds.m_rect;
    if (!RectIsEmpty(&placed))
        DrawHighlightRect(draw, &placed, false);
}
