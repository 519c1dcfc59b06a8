// A rich text container on the live stage. The stage's layout engine
// describes the text of each container of a flow as classic text; the flow
// is laid out through the chain as a conversion lays it out (the lines a
// box cannot hold go on into the next container), and each container's
// display object draws its part with the glyph outlines of classic text, so
// that the stage shows what a conversion makes. Inline objects keep their
// places in the flow: the stage's description holds a placeholder for each,
// sized to the object (a line as tall, an advance as wide), and the object
// is drawn there, by the stage under the container's display object and by
// the renderer.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "FontManagement/GlyphOutline.h"
#include "Geometry/GraphicEffectList.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/EffectBitmapDraw.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Renderer/Draw.h"
#include "playerengine/Geometry.h"

namespace {

// The container drawn flat into the copy of its own turned plane: its own
// space is the copy's.
const CPicVeldsparText* g_onItsPlane = nullptr;

// The container whose effect bitmap is being made, and where its own space
// lies in the space the bitmap is made in.
struct EffectPlacement {
    const CPicVeldsparText* owner = nullptr;
    MATRIX at{};
};
EffectPlacement g_effectPlacement;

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

// An inline graphic of a container's own flow, as its markup sizes it.
struct MarkupSize
{
    int id = -1;
    double width = 0, height = 0;
    bool widthPercent = false, heightPercent = false;
};

// The preview's list: source, width and height a line, tab-separated.
std::vector<MarkupSize> ReadMarkupSizes(const CString& listed)
{
    std::vector<MarkupSize> out;
    const std::string text = listed.ToUtf8();
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        MarkupSize size;
        std::size_t tab1 = line.find('\t');
        std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        auto number = [](const std::string& field, double& value, bool& percent) {
            char* stop = nullptr;
            const double v = std::strtod(field.c_str(), &stop);
            value = std::isfinite(v) ? v : 0;
            percent = stop && *stop == '%';
        };
        const std::string source = line.substr(0, tab1);
        char* stop = nullptr;
        const long id = std::strtol(source.c_str(), &stop, 10);
        size.id = (stop && *stop == 0 && !source.empty() && id >= INT32_MIN && id <= INT32_MAX) ? int(id) : -1;
        number(line.substr(tab1 + 1, tab2 - tab1 - 1), size.width, size.widthPercent);
        number(line.substr(tab2 + 1), size.height, size.heightPercent);
        out.push_back(size);
    }
    return out;
}

// The inline object of an id that a container shows: its own instance,
// else the first of its chain.
CPicObj* InlineObjectFor(CPicVeldsparText* container, int id)
{
    if (id < 0)
        return nullptr;
    for (const auto& [child, childId] : container->ChildIds())
        if (childId == id)
            for (CPicObj* own = container->GetFirstChild(); own; own = own->GetNext())
                if (own == child)
                    return child;
    return container->FindChildByID(id);
}

// The box of an inline object in its container, under its own matrix.
SRECT NaturalBox(CPicObj* child)
{
    CPicBounds bounds;
    child->GetBounds(&bounds, true, true);
    return bounds.m_rect;
}

// A size the markup gives (pixels, a share of the object's own, or 0 for
// the object's own), in twips and held to what a line can take.
int32_t InlineSide(double value, bool percent, int32_t natural)
{
    double side = natural;
    if (value > 0)
        side = percent ? natural * value / 100.0 : value * 20.0;
    return static_cast<int32_t>(std::clamp(side, 0.0, 14400.0));
}

constexpr char16_t kPlaceholder = 0xFFFC;

// What the stage's layout makes of the chain's inline graphics: each
// placeholder of a container's own text takes the size of its graphic (a
// line as tall as the graphic, an advance as wide; drawn transparent), and
// the chain's graphics are listed in flow order.
struct InlineSizer
{
    struct Sized {
        int id = -1;
        int32_t width = 0, height = 0;
    };
    std::vector<Sized> flow;

    void operator()(CPicVeldsparText* container, CPicText& text)
    {
        StageVeldsparPreview* preview = container->getVeldsparPreviewManager();
        if (!preview)
            return;
        const std::vector<MarkupSize> asked = ReadMarkupSizes(preview->getInlineGraphics(container->PreviewAtom()));
        std::vector<int> at;
        for (int i = 0; i + 1 < text.GetLength(); ++i)
            if (text.glyphs[size_t(i)].ch == kPlaceholder)
                at.push_back(i);
        std::vector<Sized> sized;
        for (std::size_t k = 0; k < at.size(); ++k) {
            Sized one;
            if (k < asked.size()) {
                one.id = asked[k].id;
                if (CPicObj* child = InlineObjectFor(container, one.id)) {
                    const SRECT natural = NaturalBox(child);
                    if (!RectIsEmpty(&natural)) {
                        one.width = InlineSide(asked[k].width, asked[k].widthPercent, natural.xmax - natural.xmin);
                        one.height = InlineSide(asked[k].height, asked[k].heightPercent, natural.ymax - natural.ymin);
                    }
                }
            }
            sized.push_back(one);
        }
        if (!at.empty())
            Size(text, at, sized);
        flow.insert(flow.end(), sized.begin(), sized.end());
    }

private:
    // Each placeholder holds its graphic's room: as wide as the graphic,
    // standing as tall above the baseline, nothing below (drawn
    // transparent).
    static void Size(CPicText& text, const std::vector<int>& at, const std::vector<Sized>& sized)
    {
        for (std::size_t k = 0; k < at.size(); ++k) {
            const int i = at[k];
            CTextStyle style = text.StyleOf(i);
            style.color.all = 0;   // the placeholder itself is not seen
            style.letterSpacing = 0;
            style.autoKern = 0;
            style.inlineWidth = std::max<int32_t>(sized[k].width, 0);
            style.inlineHeight = std::max<int32_t>(sized[k].height, 0);
            if (!style.HoldsInlineBox())
                style.inlineWidth = 1;   // a graphic without a size holds no room, but stays one
            text.glyphs[size_t(i)].styleIndex = static_cast<int16_t>(text.FindStyle(&style));
        }
        text.InvalChars(0, 0xffff);
        text.needCompose = true;
    }
};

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
        const MATRIX toTarget = TargetMatrix();
        const MATRIX* back = shapePlacement;
        const double det = back ? double(back->a) * back->d - double(back->b) * back->c : 0;
        if (glyphGrid && det != 0) {
            // Each point on the device's sub-pixels where the renderer puts
            // it, taken back into the target's units through the shape's
            // placement (the shape's origin lies on a whole pixel, the
            // renderer's box between pixels where the text is).
            MATRIX onGrid;
            MatrixConcat(&viewMatrix, glyphGrid, &onGrid);
            const double k = std::max<std::int32_t>(units, 1) * 65536.0 / det;
            for (std::int32_t i = 0; i < placed.nPoints; ++i) {
                SPOINT& p = placed.points[i].pt;
                SPOINT device;
                MatrixTransformPoint(&onGrid, &p, &device);
                const double dx = double(device.x) - back->tx, dy = double(device.y) - back->ty;
                p.x = static_cast<SCOORD>(std::lround((double(back->d) * dx - double(back->c) * dy) * k));
                p.y = static_cast<SCOORD>(std::lround((double(back->a) * dy - double(back->b) * dx) * k));
            }
        } else {
            PathTransform(&placed, &toTarget);
        }
        SHAPE temp;
        if (ShapeInit(&temp, nullptr) == 0) {
            const uint16_t index = ShapeFindFill(&temp, fill);
            if (index != 0 && ShapeAddPath(&temp, &placed, 0, 0, 0) == 0 && ShapePathFill(&temp, index, 0) == 0)
                ShapeMerge(&temp, m_target, 3);
        }
        ShapeFree(&temp);
    }

    // An inline graphic's placeholder holds room only: it has no outline
    // to add (the font has no glyph for it), and the rest of the text still
    // takes its outlines.
    bool DrawTextChunk(int count, SPOINT* origin, unsigned short* glyphs, SPOINT* advances,
                       const DrawTextStyle* style) override
    {
        if (!style || !glyphs || count <= 0 || std::find(glyphs, glyphs + count, kPlaceholder) == glyphs + count)
            return CDrawShape::DrawTextChunk(count, origin, glyphs, advances, style);
        std::vector<uint32_t> ids(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i)
            ids[size_t(i)] = glyphs[i] == kPlaceholder ? DrawTextStyle::kNoGlyph
                                                       : (style->glyphIds ? style->glyphIds[i] : 0);
        DrawTextStyle without = *style;
        without.glyphIds = ids.data();
        return CDrawShape::DrawTextChunk(count, origin, glyphs, advances, &without);
    }

private:
    SHAPE* m_target;
};

// The box of an inline object `child` under its own matrix, asked for the
// frames, window and extra room `like` asks for and without centres; false
// when it has none.
bool InlineBoxLike(CPicObj* child, const CPicBounds& like, bool allLayers, CPicBounds& placed)
{
    placed.m_includeCenters = false;
    placed.m_extra = like.m_extra;
    placed.m_skipEmpty = like.m_skipEmpty;
    placed.m_firstFrame = like.m_firstFrame;
    placed.m_lastFrame = like.m_lastFrame;
    placed.m_windowFirst = like.m_windowFirst;
    placed.m_windowLast = like.m_windowLast;
    child->GetBounds(&placed, false, allLayers);
    return !RectIsEmpty(&placed.m_rect);
}

} // namespace

bool CPicVeldsparText::ChainHoldsChild(const CPicObj* object)
{
    if (!object)
        return false;
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    if (chain.empty())
        chain.push_back(this);
    for (CPicVeldsparText* container : chain)
        for (CPicObj* child = container->GetFirstChild(); child; child = child->GetNext())
            if (child == object)
                return true;
    return false;
}

void CPicVeldsparText::stageLayOut()
{
    if (!m_preview.player)
        return;
    // A point text's box follows the lines just laid out; when that moves
    // the box's corner, the text is laid out once more in its new box.
    for (int pass = 0; pass < 2; ++pass) {
        stageLayOutOnce();
        std::vector<CPicVeldsparText*> chain;
        GetOrderedLinkedContainerList(chain);
        bool moved = false;
        for (CPicVeldsparText* container : chain)
            moved = container->FollowPointText() || moved;
        if (!moved)
            break;
    }
}

void CPicVeldsparText::stageLayOutOnce()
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
    InlineSizer sizer;
    veldspar2classic::ChainLayout layout =
        veldspar2classic::LayOutChain(this, [&sizer](CPicVeldsparText* at, CPicText& text) { sizer(at, text); });
    // The placeholders lie in the texts in flow order, wherever the flow
    // took them: the k-th met is the flow's k-th graphic.
    std::size_t next = 0;
    for (std::size_t i = 0; i < layout.chain.size(); ++i) {
        CPicVeldsparText* container = layout.chain[i];
        container->m_stageText = std::move(layout.texts[i]);
        container->m_stageLook = i < layout.looks.size() ? layout.looks[i] : veldspar2classic::BuildResult::BoxLook{};
        if (CPicText* text = container->m_stageText.get())
            text->editBoxClear = container->m_stageLook.background;
        container->m_stageLaidOut = true;
        container->m_stageInlines.clear();
        // Its filters' bitmap shows the text laid out before.
        container->SetEffectBitmapDirty(true);
        if (CPicText* text = container->m_stageText.get()) {
            for (int j = 0; j + 1 < text->GetLength() && next < sizer.flow.size(); ++j) {
                if (text->glyphs[size_t(j)].ch != kPlaceholder)
                    continue;
                const InlineSizer::Sized& graphic = sizer.flow[next++];
                CPicObj* child = InlineObjectFor(container, graphic.id);
                if (!child || graphic.width <= 0 || graphic.height <= 0)
                    continue;
                const SRECT natural = NaturalBox(child);
                const int line = text->FindLineFromPos(j, nullptr);
                if (RectIsEmpty(&natural) || line < 0 || line >= text->nLines)
                    continue;
                // The graphic stands on the line's baseline.
                const int32_t x = text->FindXFromPos(j), baseline = text->lines[size_t(line)].y;
                StageInline placed;
                placed.child = child;
                placed.id = graphic.id;
                const double sx = double(graphic.width) / (natural.xmax - natural.xmin);
                const double sy = double(graphic.height) / (natural.ymax - natural.ymin);
                placed.place.a = static_cast<int32_t>(std::lround(sx * 65536));
                placed.place.d = static_cast<int32_t>(std::lround(sy * 65536));
                placed.place.b = placed.place.c = 0;
                placed.place.tx = static_cast<int32_t>(std::lround(x - sx * natural.xmin));
                placed.place.ty = static_cast<int32_t>(std::lround(baseline - graphic.height - sy * natural.ymin));
                if (text->IsVertical()) {
                    // Upright in its column, centred on the axis, from its
                    // place along it.
                    const int32_t axis = text->lines[size_t(line)].x;
                    placed.place.tx = static_cast<int32_t>(std::lround(axis - graphic.width / 2 - sx * natural.xmin));
                    placed.place.ty = static_cast<int32_t>(std::lround(x - sy * natural.ymin));
                }
                container->m_stageInlines.push_back(placed);
            }
        }
        ReloadOutlines(container, container->BoxAtOrigin());
    }
}

void CPicVeldsparText::stageDrawInlines(StageDisplayObject* display, DrawContext* ctx)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!display || !player)
        return;
    std::map<CPicObj*, StageDisplayObject*> was = std::move(m_inlineDisplays[ctx->parentKey]);
    std::map<CPicObj*, StageDisplayObject*> now;
    MATRIX placed;
    GetMatrix(&placed);
    MATRIX inverse;
    const bool flat = MatrixInvert(&placed, &inverse);
    // The laid-out text's space (the container's matrix, in by the gutter)
    // in the display object's.
    MATRIX text = placed;
    text.tx += 40;
    text.ty += 40;
    long index = 0;
    for (const StageInline& in : m_stageInlines) {
        if (!flat || now.count(in.child) || !ChainHoldsChild(in.child))
            continue;
        StageDisplayObject* wrapper = nullptr;
        if (auto it = was.find(in.child); it != was.end()) {
            wrapper = it->second;
            was.erase(it);
        } else {
            // A leaf whose content sprite holds the object's own display.
            std::int64_t none[1] = {0};
            const std::int64_t content = player->CreateASObject("kesto.display.Sprite", 0, none);
            wrapper = content ? player->GetMemoryManager().CreateStageDisplayLeaf(this, content, false) : nullptr;
        }
        if (!wrapper)
            continue;
        now[in.child] = wrapper;
        player->AddChildToParentAt(wrapper->Atom(), display->content(), index++);
        MATRIX m;
        MatrixConcat(&in.place, &text, &m);
        MatrixConcat(&m, &inverse, &m);
        wrapper->Transform(m);
        DrawContext inner = *ctx;
        inner.parentKey = wrapper->content();
        inner.parentDisplay = wrapper;
        inner.childIndex = 0;
        // Drawn with the container: not selectable on its own.
        inner.flags |= 0x82;
        inner.redrawnAlone = nullptr;
        in.child->stageDraw(&inner);
    }
    // Objects no longer placed leave the display object.
    for (const auto& [child, wrapper] : was) {
        if (ChainHoldsChild(child))
            child->ClearStage(wrapper->content(), player);
        player->RemoveFromParent(wrapper->Atom());
        wrapper->Destroy();
    }
    m_inlineDisplays[ctx->parentKey] = std::move(now);
}

void CPicVeldsparText::ClearInlineDisplays(std::int64_t key, IStagePlayer* player)
{
    auto it = m_inlineDisplays.find(key);
    if (it == m_inlineDisplays.end())
        return;
    for (const auto& [child, wrapper] : it->second) {
        IStagePlayer* owner = player ? player : wrapper->Player();
        if (ChainHoldsChild(child))
            child->ClearStage(wrapper->content(), owner);
        if (owner)
            owner->RemoveFromParent(wrapper->Atom());
        wrapper->Destroy();
    }
    m_inlineDisplays.erase(it);
}

void CPicVeldsparText::stagePlaceInlines()
{
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    if (chain.empty())
        chain.push_back(this);
    for (CPicVeldsparText* container : chain) {
        const auto displays = container->DisplayObjects();
        for (const auto& [key, display] : displays) {
            if (!display || !display->Player())
                continue;
            DrawContext ctx;
            ctx.player = display->Player();
            ctx.view = display->View();
            ctx.parentKey = key;
            ctx.flags = display->Flags() & 0x00FFFFFFu;
            ctx.outlineColor = display->OutlineColor();
            ctx.drawsMask = display->DrawsMask();
            ctx.frame = ctx.firstFrame = ctx.lastFrame = static_cast<int32_t>(std::max(0L, display->FrameNumber()));
            container->stageDrawInlines(display, &ctx);
        }
    }
}

void CPicVeldsparText::stageInlineGraphicChanged(CPicObj* child)
{
    if (!child || !ChainHoldsChild(child))
        return;
    if (StageVeldsparPreview* preview = getVeldsparPreviewManager())
        preview->refreshInlineGraphicElement(PreviewAtom(), FindChildID(child));
    // Its size may move the flow: the chain is laid out again and each
    // inline object placed anew.
    stageLayOut();
    stagePlaceInlines();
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
    // Not on the stage now: a layout made for the renderer is out of date,
    // and the stage lays the chain out again when it next shows it.
    for (CPicVeldsparText* container : chain) {
        container->m_stageLaidOut = false;
        container->m_stageTextStale = true;
    }
}

bool CPicVeldsparText::ClearStage(std::int64_t key, IStagePlayer* player)
{
    // The inline objects' display objects lie under the container's.
    ClearInlineDisplays(key, player);
    const bool cleared = CPicASObj::ClearStage(key, player);
    if (DisplayObjects().empty())
        m_stageLaidOut = false;
    return cleared;
}

void CPicVeldsparText::RemoveFromStage()
{
    while (!m_inlineDisplays.empty())
        ClearInlineDisplays(m_inlineDisplays.begin()->first, nullptr);
    CPicASObj::RemoveFromStage();
    m_stageLaidOut = false;
}

void CPicVeldsparText::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    CPicASObj::ReleaseStagePlayerDisplayObjs(player);
    // The player frees the display objects with its memory.
    m_inlineDisplays.clear();
    m_stageLaidOut = false;
}

bool CPicVeldsparText::stageTextShape(SHAPE* out, const MATRIX* grid, const MATRIX* placement, std::int32_t units)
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
    draw.units = units;
    draw.glyphGrid = grid;
    draw.shapePlacement = grid ? placement : nullptr;
    draw.textPassFlags |= CDraw::kKeepObjectColours;
    draw.Concat(&inverse);
    DrawBoxLook(&draw, placed);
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
        display->SymbolFrameNumber(stageSymbolFrame(ctx));
        UpdateDisplayObject(display, ctx);
        // The outlines are drawn through the matrix's scale, rotation and
        // skew: built again when those change.
        MATRIX now;
        GetMatrix(&now);
        const MATRIX& was = m_stageOutlineMatrix;
        if (now.a != was.a || now.b != was.b || now.c != was.c || now.d != was.d)
            display->Shape().SetFlagsAndBounds(0, 0, BoxAtOrigin(), false, 0);
    }
    stageDrawInlines(display, ctx);
    PrepareSelectionFeedback(display);
    return display;
}

bool CPicVeldsparText::PrepareSelectionFeedback(StageDisplayObject* display)
{
    if (!display)
        return false;
    IStagePlayer* player = display->Player();
    CStagePlayerView* view = display->View();
    if (player && view && !player->ViewHidesEdges(view) && !player->SuppressesSelectionFeedback() &&
        IsSelected() && !IsFloater() && player->DrawsSelections() && display->IsSelectable()) {
        if (HasMatrix3D()) {
            // Placed in 3D: framed round its projected box in the parent's
            // space, where the stage draws it. Its box under the node's
            // matrix would be placed a second time by the stage's view.
            const MATRIX parents{fixed1, 0, 0, fixed1, 0, 0};
            display->SetSelectionFrame(&parents);
            m_framedInParent = true;
            return CPicASObj::PrepareSelectionFeedback(display);
        }
        if (m_framedInParent) {
            display->SetSelectionFrame(nullptr);
            m_framedInParent = false;
        }
        // The box the renderer frames, in the container's own space (its
        // box kept on the page lies at the matrix's offset).
        const SRECT rect = BoxAtOrigin();
        display->Select(true, stageOutlineColor(), &rect, false);
        if (!player->ViewInTransformMode(view))
            DrawSelectionDecorators(nullptr, rect);
        return true;
    }
    display->ShowSelectionSprite(false);
    return false;
}

long CPicVeldsparText::stageSymbolFrame(const DrawContext* ctx)
{
    if (!ctx || !ctx->timeline)
        return -1;
    // The context's frame counts from the container's keyframe.
    CPicFrame* key = GetFrameFromPicObj();
    return static_cast<long>(ctx->frame) + (key ? key->FrameNum() : 0);
}

void CPicVeldsparText::GetRawBounds(CPicBounds* bounds)
{
    if (bounds)
        bounds->Add(&m_box);
}

void CPicVeldsparText::GetBounds(CPicBounds* bounds, bool withEffects, bool allLayers)
{
    if (!bounds || withEffects || !m_stageText || (m_noChildWalk & 1)) {
        CPicASObj::GetBounds(bounds, withEffects, allLayers);
        return;
    }
    if (HasMatrix3D()) {
        GetProjectedBoundsWithInlines(bounds, allLayers);
        return;
    }
    // The box (and transformation point) without the children's walk.
    m_noChildWalk |= 1;
    CPicASObj::GetBounds(bounds, withEffects, allLayers);
    m_noChildWalk &= static_cast<uint8_t>(~1);
    MATRIX text;
    GetMatrix(&text);
    // A point text's lines past its box.
    if (m_stageLook.pointText) {
        MATRIX m = text;
        if (!MatrixIsIdentity(&bounds->m_matrix))
            MatrixConcat(&m, &bounds->m_matrix, &m);
        const SRECT grown = LookBox();
        SRECT r;
        MatrixTransformRect(&m, &grown, &r);
        bounds->Add(&r);
    }
    text.tx += 40;
    text.ty += 40;
    for (const StageInline& in : m_stageInlines) {
        if (!in.child || !ChainHoldsChild(in.child))
            continue;
        // Its box under its own matrix, taken to its place.
        CPicBounds placed;
        if (!InlineBoxLike(in.child, *bounds, allLayers, placed))
            continue;
        MATRIX m;
        MatrixConcat(&in.place, &text, &m);
        if (!MatrixIsIdentity(&bounds->m_matrix))
            MatrixConcat(&m, &bounds->m_matrix, &m);
        SRECT r;
        MatrixTransformRect(&m, &placed.m_rect, &r);
        bounds->Add(&r);
    }
}

void CPicVeldsparText::GetProjectedBoundsWithInlines(CPicBounds* bounds, bool allLayers)
{
    // The box as the stage projects it, then each inline object's box at
    // its place in the flow, projected through the same placement: the
    // stage draws them inside the container's display object, turned with
    // it, and one may reach out of the box.
    m_noChildWalk |= 1;
    CPicASObj::GetBounds(bounds, false, allLayers);
    m_noChildWalk &= static_cast<uint8_t>(~1);
    IStagePlayer* player = GetStagePlayer();
    if (!player || m_stageInlines.empty())
        return;
    const CPicFrame::KeyPlacedInBetween inside(GetFrameFromPicObj(), this, InBetween3DRecordAt(bounds));
    Matrix3D placement;
    GetAdjustedMatrix3D(&placement, true);
    const MATRIX gutter{fixed1, 0, 0, fixed1, 40, 40};
    for (const StageInline& in : m_stageInlines) {
        if (!in.child || !ChainHoldsChild(in.child))
            continue;
        CPicBounds placed;
        if (!InlineBoxLike(in.child, *bounds, allLayers, placed))
            continue;
        // In the container's own space, where the flat drawing puts it.
        MATRIX m;
        MatrixConcat(&in.place, &gutter, &m);
        SRECT own;
        MatrixTransformRect(&m, &placed.m_rect, &own);
        SRECT r;
        Project2DBoundsInFront(player, &placement, &own, &r, nullptr);
        if (RectIsEmpty(&r))
            continue;
        if (!MatrixIsIdentity(&bounds->m_matrix))
            MatrixTransformRect(&bounds->m_matrix, &r, &r);
        bounds->Add(&r);
    }
}

bool CPicVeldsparText::HitTest(CPicHitTest* probe)
{
    if (!probe)
        return false;
    // Placed in depth, it is hit on its turned box and, as flat, on an
    // inline object reaching out of it.
    if (HasMatrix3D())
        return CPicASObj::HitTest(probe) || InlineObjectAt(*probe) != nullptr;
    return HitTestFlat(*probe);
}

bool CPicVeldsparText::HitTestEdited(CPicHitTest* probe)
{
    // The editor shows the container without its placement in depth: its
    // box where its own matrix puts it, as a flat container is hit.
    return probe && HitTestFlat(*probe);
}

bool CPicVeldsparText::FlatPointOf(SPOINT shown, bool edited, SPOINT& flat)
{
    flat = shown;
    if (edited || !HasMatrix3D())
        return true;
    IStagePlayer* player = m_preview.player ? m_preview.player : GetStagePlayer();
    Matrix3D m;
    GetAdjustedMatrix3D(&m, true);
    SPOINT own;
    if (!PointOntoPlane(player, m, shown, own))
        return false;
    MATRIX placed;
    GetMatrix(&placed);
    MatrixTransformPoint(&placed, &own, &flat);
    return true;
}

bool CPicVeldsparText::ShownPointOf(SPOINT own, SPOINT& shown, const MATRIX* toRoot)
{
    MATRIX placed;
    GetMatrix(&placed);
    IStagePlayer* player = m_preview.player ? m_preview.player : GetStagePlayer();
    if (!HasMatrix3D()) {
        MatrixTransformPoint(&placed, &own, &shown);
        return true;
    }
    if (!player) {
        // As it is drawn without a stage: the flat part of its 3D matrix.
        const MATRIX flat = Flat3DMatrix(GetMatrix3DImpl());
        MATRIX both;
        MatrixConcat(&placed, &flat, &both);
        MatrixTransformPoint(&both, &own, &shown);
        return true;
    }
    Matrix3D m;
    GetAdjustedMatrix3D(&m, true);
    float x = 0, y = 0, z = 0;
    m.apply(static_cast<float>(own.x), static_cast<float>(own.y), 0.0f, &x, &y, &z);
    const MATRIX identity{fixed1, 0, 0, fixed1, 0, 0};
    double sx = 0, sy = 0;
    player->World3DToScreenWithin(toRoot ? *toRoot : identity, x, y, z, sx, sy);
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return false;
    shown = SPOINT{static_cast<SCOORD>(std::clamp(std::llround(sx), -0x3FFFFFFFLL, 0x3FFFFFFFLL)),
                   static_cast<SCOORD>(std::clamp(std::llround(sy), -0x3FFFFFFFLL, 0x3FFFFFFFLL))};
    return true;
}

SRECT CPicVeldsparText::FlatBox()
{
    MATRIX placed;
    GetMatrix(&placed);
    const SRECT box = LookBox();
    SRECT out;
    MatrixTransformRect(&placed, &box, &out);
    return out;
}

bool CPicVeldsparText::HitTestFlat(const CPicHitTest& probe)
{
    MATRIX placed;
    GetMatrix(&placed);
    MATRIX inverse;
    if (!MatrixInvert(&placed, &inverse))
        return false;
    SPOINT local;
    MatrixTransformPoint(&inverse, &probe.point, &local);
    SRECT box = LookBox();
    if (!RectIsEmpty(&box)) {
        RectInset(-probe.tolerance, &box);
        if (RectPointIn(&box, &local))
            return true;
    }
    return InlineObjectAtFlat(probe) != nullptr;
}

CPicObj* CPicVeldsparText::InlineObjectAt(const CPicHitTest& probe)
{
    if (!HasMatrix3D())
        return InlineObjectAtFlat(probe);
    // Placed in depth, its flow is drawn on its turned plane: the point is
    // taken back onto the plane and the flow asked there as if the
    // container stood flat at its own matrix. (Its flow is laid out only by
    // a stage, which places that plane.)
    CPicHitTest onPlane = probe;
    if (!FlatPointOf(probe.point, false, onPlane.point))
        return nullptr;
    return InlineObjectAtFlat(onPlane);
}

CPicObj* CPicVeldsparText::InlineObjectAtFlat(const CPicHitTest& probe)
{
    if (!m_stageText)
        return nullptr;
    MATRIX text;
    GetMatrix(&text);
    text.tx += 40;
    text.ty += 40;
    for (auto it = m_stageInlines.rbegin(); it != m_stageInlines.rend(); ++it) {
        if (!it->child || !ChainHoldsChild(it->child))
            continue;
        MATRIX m;
        MatrixConcat(&it->place, &text, &m);
        // The object's own geometry where the flow draws it; the stage
        // shows it inside the container's display object, which cannot
        // tell it apart.
        CPicHitTest inner = probe;
        inner.stagePlayer = nullptr;
        inner.colour = nullptr;
        inner.colourFound = nullptr;
        inner.InverseTransform(&m);
        // Projected, as it is drawn, through its place in the flow.
        const HitsPlacedThrough placed(m);
        if (it->child->HitTest(&inner))
            return it->child;
    }
    return nullptr;
}

void CPicVeldsparText::Draw(CDraw* draw)
{
    // The text is laid out by the document's live stage: a container not
    // yet shown there (a document just opened, drawn by the renderer)
    // takes its preview from it first, so that it shows its text rather
    // than the placeholder.
    if (draw && draw->excludedObject != this && !m_preview.player)
        if (CDocumentModel* doc = OwnerModel())
            if (IStagePlayer* player = doc->GetStagePlayerManager().GetPlayer(true))
                PrepareForPlayer(player);
    if (draw && draw->excludedObject != this && m_preview.player) {
        if (m_stageTextStale) {
            m_stageTextStale = false;
            stageLayOut();
        }
        if (m_stageText) {
            const bool edited = (draw->textPassFlags & CDraw::kActiveTextPass) != 0;
            MATRIX placed;
            GetMatrix(&placed);
            // Placed in depth, it is drawn turned as the stage shows it;
            // edited, the editor shows it flat at its own matrix.
            // Its filters work on what it draws, through its effect bitmap
            // (on its plane when turned in depth).
            if (!HasMatrix3D() || edited || !DrawTurned(draw))
                if (edited || !DrawFiltered(draw, placed))
                    DrawLaidOut(draw, placed, edited);
            DrawSelection(draw);
            return;
        }
    }
    CPicASObj::Draw(draw);
    DrawSelection(draw);
}

void CPicVeldsparText::DrawLaidOut(CDraw* draw, const MATRIX& placed, bool edited, bool turned)
{
    // Placed as the stage places it: at `placed`, in by the text's gutter
    // (turned, the gutter lies in its own space, which the turn places).
    m_stageText->matrix = placed;
    if (turned) {
        const MATRIX gutter{fixed1, 0, 0, fixed1, 40, 40};
        MatrixConcat(&gutter, &placed, &m_stageText->matrix);
    } else {
        m_stageText->matrix.tx += 40;
        m_stageText->matrix.ty += 40;
    }
    // Edited, the container shows the stage's selected range highlighted
    // where its flow places it: in its own laid-out text, and in those of
    // the other containers of its chain that the range reaches, which are
    // drawn as edited too.
    if (edited && getVeldsparPreviewManager()) {
        m_stageText->SetSelection(0, 0);
        for (const veldspar2classic::ShownSelection& shown : veldspar2classic::SelectionInChain(this)) {
            if (shown.container == this) {
                m_stageText->SetSelection(shown.from, shown.to);
                continue;
            }
            if (shown.from == shown.to)
                continue;
            shown.text->SetSelection(shown.from, shown.to);
            // A container of the chain placed in depth shows turned, and
            // its selected range with it.
            if (shown.container->HasMatrix3D()) {
                shown.container->DrawOnItsPlane(draw, [&](CDraw* on, const MATRIX& at) {
                    const MATRIX gutter{fixed1, 0, 0, fixed1, 40, 40};
                    MatrixConcat(&gutter, &at, &shown.text->matrix);
                    shown.text->Draw(on);
                });
                continue;
            }
            shown.container->GetMatrix(&shown.text->matrix);
            shown.text->matrix.tx += 40;
            shown.text->matrix.ty += 40;
            shown.text->Draw(draw);
        }
    }
    DrawBoxLook(draw, placed);
    m_stageText->Draw(draw);
    // Each inline object at its place in the flow.
    for (const StageInline& in : m_stageInlines) {
        if (!ChainHoldsChild(in.child))
            continue;
        CDrawState state;
        draw->Save(&state);
        draw->Concat(&m_stageText->matrix);
        draw->Concat(&in.place);
        // What is placed in 3D there is projected in the root's space, as the
        // stage shows it inside the container: through the flow's place and
        // the text's placement.
        MATRIX inFlow;
        MatrixConcat(&in.place, &m_stageText->matrix, &inFlow);
        MatrixConcat(&inFlow, &draw->editMatrix, &draw->editMatrix);
        in.child->Draw(draw);
        draw->Restore(&state);
    }
}

SRECT CPicVeldsparText::PlaneBox()
{
    // Its look's box, and each inline object's box at its place in the flow
    // (one may reach out of the box), in its own space.
    SRECT plane = LookBox();
    const MATRIX gutter{fixed1, 0, 0, fixed1, 40, 40};
    for (const StageInline& in : m_stageInlines) {
        if (!in.child || !ChainHoldsChild(in.child))
            continue;
        CPicBounds placed;
        placed.m_includeCenters = false;
        in.child->GetBounds(&placed, true, true);
        if (RectIsEmpty(&placed.m_rect))
            continue;
        MATRIX m;
        MatrixConcat(&in.place, &gutter, &m);
        SRECT own;
        MatrixTransformRect(&m, &placed.m_rect, &own);
        RectUnion(&plane, &own, &plane);
    }
    // Room for the edges' smoothing.
    if (!RectIsEmpty(&plane))
        RectInset(-40, &plane);
    return plane;
}

bool CPicVeldsparText::DrawTurned(CDraw* draw)
{
    DrawOnItsPlane(draw, [&](CDraw* on, const MATRIX& at) {
        // Filtered where it is laid: seen through one 2D matrix, in the
        // parent's space; turned, on its plane in the plane's copy.
        if (!DrawFiltered(on, at))
            DrawLaidOut(on, at, false, true);
    });
    return true;
}

bool CPicVeldsparText::DrawFiltered(CDraw* draw, const MATRIX& at)
{
    // (In a mask its shape masks, unfiltered, as the stage masks with it.)
    if (!GetFilters() || !HasGraphicEffect(GetFilters(), false) || !draw->renderer || draw->DefiningClip() ||
        !draw->ShouldDrawBitmap(this) || !::ShouldDrawBitmap(this) || RectIsEmpty(&draw->clipRect) ||
        IsDrawingIntoBitmap())
        return false;
    // Kept while it is drawn in the same place: the parent's space or its
    // plane's copy, whose pixels differ, under the same view, at the same
    // frame, with fills shown or not as then (a layer above in outline view
    // draws it into the bitmap outlined); a new layout, filter or edit marks
    // it out of date. The colour transform is applied as it is drawn back.
    const EffectBitmapPlace place{draw->viewMatrix, at, g_onItsPlane == this, draw->GetFrame(), draw->FillsShown(),
                                  draw->outlineStyle.fill.color.all};
    const EffectBitmapPlace& was = m_effectBitmapPlace;
    bool made = m_reusesEffectBitmap && GetEffectBitmap() && !IsEffectBitmapDirty() &&
                MatrixEqual(&was.view, &place.view) && MatrixEqual(&was.at, &place.at) &&
                was.onItsPlane == place.onItsPlane && was.frame == place.frame && was.fills == place.fills &&
                (place.fills || was.outlineColour == place.outlineColour);
    if (!made) {
        const EffectPlacement outer = g_effectPlacement;
        g_effectPlacement = EffectPlacement{this, at};
        made = GenerateGraphicEffectBitmap(draw);
        g_effectPlacement = outer;
        m_effectBitmapPlace = place;
        ++m_effectBitmapsMade;
    }
    if (!made)
        return false;
    // The bitmap is drawn on the device's pixels; what is drawn after the
    // container is drawn through the view's matrices again.
    if (SBitmap* bitmap = GetEffectBitmap())
        DrawEffectBitmapOnPixels(draw, bitmap);
    return true;
}

void CPicVeldsparText::GetEffectBounds(CPicBounds* bounds, MATRIX* matrix)
{
    if (g_effectPlacement.owner != this) {
        CPicASObj::GetEffectBounds(bounds, matrix);
        return;
    }
    SRECT r = PlaneBox();
    if (RectIsEmpty(&r))
        return;
    MATRIX m = g_effectPlacement.at;
    if (matrix)
        MatrixConcat(&g_effectPlacement.at, matrix, &m);
    MatrixTransformRect(&m, &r, &r);
    CPicBounds mine;
    mine.Add(&r);
    AddGraphicEffectBbox(&mine, nullptr);
    bounds->Add(&mine.m_rect);
}

void CPicVeldsparText::DrawOnItsPlane(CDraw* draw, const std::function<void(CDraw*, const MATRIX&)>& drawAt)
{
    // Its own space is placed by its 3D matrix: seen through the stage's
    // perspective, by one 2D matrix when its plane faces the eye, else
    // through a copy of the turned plane; without a stage, by the flat part
    // of its 3D matrix after its own matrix.
    IStagePlayer* player = m_preview.player;
    const MATRIX origin{fixed1, 0, 0, fixed1, 0, 0};
    // Drawn again flat into its plane's copy (for its effect bitmap there):
    // its own space is the copy's.
    if (g_onItsPlane == this) {
        drawAt(draw, origin);
        return;
    }
    Matrix3D m;
    GetAdjustedMatrix3D(&m, true);
    MATRIX placed;
    // Projected in the root's space, where the draw's levels place it.
    const MATRIX* toRoot = MatrixIsIdentity(&draw->editMatrix) ? nullptr : &draw->editMatrix;
    if (player && ProjectedPlaneMatrix(player, m, placed, toRoot)) {
        drawAt(draw, placed);
        return;
    }
    // Turned, its filters work on its plane: the copy holds what they add.
    const auto intoCopy = [&](CDraw* flat) {
        const CPicVeldsparText* const outer = g_onItsPlane;
        g_onItsPlane = this;
        drawAt(flat, origin);
        g_onItsPlane = outer;
    };
    if (player && DrawPlaneThroughPerspective(draw, player, m, PlaneBox(), intoCopy, GetFilters()))
        return;
    MATRIX own;
    GetMatrix(&own);
    const MATRIX flat = Flat3DMatrix(GetMatrix3DImpl());
    MatrixConcat(&own, &flat, &placed);
    drawAt(draw, placed);
}

SRECT CPicVeldsparText::LookBox()
{
    SRECT box = BoxAtOrigin();
    if (!m_stageLook.pointText || !m_stageText)
        return box;
    // Its lines lie the text's gutter in from the box, which keeps a gutter
    // on their far side too.
    for (int i = 0; i < m_stageText->nLines; ++i) {
        SRECT line = m_stageText->lines[size_t(i)].bounds;
        if (RectIsEmpty(&line))
            continue;
        line.xmin += 40;
        line.xmax += 40 + 40;
        line.ymin += 40;
        line.ymax += 40 + 40;
        RectUnion(&box, &line, &box);
    }
    return box;
}

void CPicVeldsparText::DrawBoxLook(CDraw* draw, const MATRIX& placed)
{
    const veldspar2classic::BuildResult::BoxLook& look = m_stageLook;
    const bool border = look.borderWidth > 0 && look.borderAlpha > 0;
    if (!draw || (!(look.background && look.backgroundAlpha > 0) && !border))
        return;
    const SRECT box = LookBox();
    if (RectIsEmpty(&box))
        return;
    auto colour = [](std::uint32_t rgb, double alpha) {
        SRGB c;
        c.rgb.red = static_cast<uint8_t>(rgb >> 16);
        c.rgb.green = static_cast<uint8_t>(rgb >> 8);
        c.rgb.blue = static_cast<uint8_t>(rgb);
        c.rgb.alpha = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
        return c;
    };
    auto fill = [&](const SRECT& r, SRGB c) {
        if (r.xmin >= r.xmax || r.ymin >= r.ymax)
            return;
        PATH path;
        PathMakeRect(&path, &r);
        SHAPE_FILL solid{};
        solid.style = SHAPE_FILL::fillSolid;
        solid.color = c;
        draw->DrawPath(&path, nullptr, &solid);
    };
    CDrawState state;
    draw->Save(&state);
    draw->Concat(&placed);
    if (look.background && look.backgroundAlpha > 0)
        fill(box, colour(look.backgroundColor, look.backgroundAlpha));
    if (border) {
        // Centred on the box's edge, drawn as four bands that do not
        // overlap (an outline stroke is no fill the stage keeps).
        const SCOORD w = static_cast<SCOORD>(std::max<long>(1, std::lround(look.borderWidth * 20)));
        const SCOORD in = w / 2, out = w - in;
        const SRGB c = colour(look.borderColor, look.borderAlpha);
        const SCOORD left = box.xmin - out, right = box.xmax + out, top = box.ymin - out, bottom = box.ymax + out;
        fill(SRECT{left, right, top, box.ymin + in}, c);
        fill(SRECT{left, right, box.ymax - in, bottom}, c);
        fill(SRECT{left, box.xmin + in, box.ymin + in, box.ymax - in}, c);
        fill(SRECT{box.xmax - in, right, box.ymin + in, box.ymax - in}, c);
    }
    draw->Restore(&state);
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
