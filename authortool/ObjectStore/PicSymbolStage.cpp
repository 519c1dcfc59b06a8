// A symbol instance on the live stage: its display object holds the
// symbol's timeline drawn at the frame the instance shows, placed and
// coloured as the instance is (at a tween's in-between frame as the tween
// has it), with its visibility, nine-slice grid, tab label and selection.
#include <algorithm>
#include <cmath>

#include "Components/ComponentDefinition.h"
#include "Components/SmartClipMovie.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "playerengine/Geometry.h"

namespace {

constexpr uint32_t kForceRedraw = 0x40;
constexpr uint32_t kNoEffects = 0x4008;
constexpr uint32_t kFramesThrough = 0x10000;
constexpr uint32_t kUnselectable = 0x16;
// Set on a view's drawing of the frame it stands at, in every view of the
// document (the active view's drawing carries 0x1 as well), and cleared on
// the onion frames around it.
constexpr uint32_t kDrawsViewedFrame = kDrawViewDrawing;
// Display object bits: no colour transform, filters applied, left out of
// contents redraws.
constexpr uint32_t kNoColour = 0x1000000;
constexpr uint32_t kFiltersApplied = 0x2000000;
constexpr uint32_t kNoContentsRedraw = 0x4000000;
constexpr uint32_t kChildFlags = 0x82;
constexpr uint32_t kButtonsActive = 0x800;
constexpr uint32_t kChildNoEffects = 0x4000;
// A symbol placed inside itself stops drawing this deep.
constexpr int kMaxInstanceDepth = 64;
int s_instanceDepth = 0;

struct InstanceDepth
{
    InstanceDepth() { ++s_instanceDepth; }
    ~InstanceDepth() { --s_instanceDepth; }
    InstanceDepth(const InstanceDepth&) = delete;
    InstanceDepth& operator=(const InstanceDepth&) = delete;
};

double Px(SCOORD twips)
{
    return twips / 20.0;
}

// Whether the library page shows a live preview movie instead of its
// timeline.
bool HasLivePreviewMovie(CDocumentPage* page)
{
    if (!page)
        return false;
    const auto& definition = page->GetPropertySymbol();
    return definition.m_livePreviewMovie.SwfExists() || definition.m_linkedLivePreviewMovie.SwfExists();
}

// The display object placed as the instance is at the frame it shows: its
// matrix, then a tween's in-between one (`between`, if any). A 3D tween's
// target keeps its place in the in-between's 3D matrix, the in-between's
// flat matrix acting inside it; a classic tween's in-between of an
// instance placed in 3D comes after its 3D placement.
void PlaceForFrame(CPicSymbol& clip, StageDisplayObject* display, const CBetweenInfo* between)
{
    CPicObj* parent = clip.GetParent();
    const CPicFrame::KeyPlacedInBetween inside(parent ? parent->GetCPicFramePtr() : nullptr, &clip, between);
    const CBetweenInfo* after = inside.placed ? nullptr : between;
    if (clip.HasMatrix3D() && !clip.IsMatrix3DIdentity()) {
        Matrix3D m;
        clip.GetAdjustedMatrix3D(&m, true);
        if (after)
            CPicFrame::ThenInBetween(m, after->m_matrix);
        display->Transform(m);
        return;
    }
    MATRIX placed;
    clip.GetStageMatrix(placed);
    if (after)
        display->Transform(placed, after->m_matrix);
    else
        display->Transform(placed);
}

} // namespace

int CPicSymbol::stageStartPosition()
{
    return FirstFrameEmpty() ? -1 : 0;
}

int CPicSymbol::stageEndPosition()
{
    CPicPage* timeline = Symbol();
    return timeline ? timeline->GetNumFrames(true) : 0;
}

bool CPicSymbol::stageScale9Grid(SRECT& grid)
{
    CPicPage* timeline = Symbol();
    SRECT guides;
    if (!timeline || !timeline->GetScale9Rect(guides)) {
        RectSetEmpty(&grid);
        return false;
    }
    CPicBounds raw;
    timeline->GetRawBounds(&raw);
    grid = raw.IsEmpty() ? guides : CPicPage::ClampScale9Rect(guides, raw.m_rect);
    return true;
}

void CPicSymbol::GetStageMatrix(MATRIX& m)
{
    GetMatrix(&m);
}

void CPicSymbol::ApplyStageEffects(StageDisplayObject* display, IStagePlayer* player, const CBetweenInfo* between,
                                   bool showsBitmap)
{
    const std::int64_t atom = display->Atom();
    const bool empty = (display->Flags() & StageDisplayObject::kEmptySymbol) != 0;
    const bool noEffects = (display->Flags() & kNoEffects) != 0;
    if (noEffects || ((empty || showsBitmap) && !between)) {
        player->ClearFilters(atom);
        if (!noEffects)
            player->ClearColorTransform(atom);
        display->SetFlag(kFiltersApplied, false);
    } else {
        const bool filtered = between ? (between->GetFilters() ? player->ApplyFilters(atom, between->GetFilters())
                                                               : (player->ClearFilters(atom), false))
                                      : player->ApplyFilters(atom, static_cast<const GraphicEffectInstance*>(this));
        display->SetFlag(kFiltersApplied, filtered);
        display->ShowContainedTextOutlines(!filtered && !display->ContainingInstanceHasFilters());
        if (!(display->Flags() & kNoColour)) {
            ColorTransform t;
            int bits = 0;
            if (between && between->m_colorTransform.flags) {
                t = between->m_colorTransform;
                bits = t.flags;
            } else if (Supports(kSupportsColorEffect)) {
                stageColorXFormImpl(bits, t.ra, t.ga, t.ba, t.aa, t.rb, t.gb, t.bb, t.ab);
            }
            if (bits) {
                t.CalcFlags();
                player->ApplyColorTransform(atom, t);
            } else {
                player->ClearColorTransform(atom);
            }
        }
    }
    // The content's bitmap cache: off in outlines and for the exported bitmap.
    const bool cache = !noEffects && !showsBitmap && Supports(kSupportsCacheAsBitmap) && GetCacheAsBitmap();
    const long opaque = cache && Supports(kSupportsOpaqueBackground) && !Get32BitsFlag()
                            ? static_cast<long>(GetMatteColor().all | 0xFF000000u)
                            : 0;
    display->SetContentCacheAsBitmapAndOpaqueTransform(cache, opaque);
}

void CPicSymbol::UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx)
{
    IStagePlayer* player = ctx && ctx->player ? ctx->player : display ? display->Player() : nullptr;
    if (!display || !player)
        return;
    const bool showsBitmap = ExportsAsBitmap();
    CBetweenInfo* between = showsBitmap ? nullptr : StageInBetween(display);
    ApplyStageEffects(display, player, between, showsBitmap);

    // Placement: the instance's matrix, then a tween's in-between one.
    if (showsBitmap) {
        display->ClearTransform();
    } else {
        PlaceForFrame(*this, display, between);
    }

    const bool empty = (display->Flags() & StageDisplayObject::kEmptySymbol) != 0;
    display->ApplyBlendMode(
        Supports(kSupportsBlendMode) && !empty && !(display->Flags() & kNoEffects) ? GetBlendMode() : 0);
    // (An instance whose symbol is edited in place above it stays hidden.)
    display->visible(!(display->Flags() & StageDisplayObject::kHiddenForInPlaceEdit) &&
                     (!Supports(kSupportsVisibility) || GetVisible()));

    SRECT grid;
    if (stageScale9Grid(grid)) {
        display->ApplyScale9Grid(true, grid);
    } else {
        RectSetEmpty(&grid);
        display->ApplyScale9Grid(false, grid);
    }

    // The tab label at the instance's bounds for the frame shown.
    StageShowTabLabel(display, GetTabOrderIndex(), between);
}

namespace {

// The space a view edits in place (the identity on the page) into the
// root's, as the stage takes the view's points there.
MATRIX InPlaceToRoot(IStagePlayer* player, CStagePlayerView* view)
{
    MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
    if (!player || !view)
        return m;
    constexpr SCOORD kSide = 16000;
    const SPOINT o = player->AdjustPointForInPlaceEditMatrix(view, SPOINT{0, 0});
    const SPOINT x = player->AdjustPointForInPlaceEditMatrix(view, SPOINT{kSide, 0});
    const SPOINT y = player->AdjustPointForInPlaceEditMatrix(view, SPOINT{0, kSide});
    const auto fixed = [](double v) {
        return static_cast<SFIXED>(std::clamp(std::llround(v * 65536.0), -2147483647LL, 2147483647LL));
    };
    m = MATRIX{fixed(double(x.x - o.x) / kSide), fixed(double(x.y - o.y) / kSide), fixed(double(y.x - o.x) / kSide),
               fixed(double(y.y - o.y) / kSide), o.x, o.y};
    return m;
}

// A 3D instance's axes (their start first; none when `axis` is null) and
// registration cross, its parent in a clip edited in place in `view`:
// projected in the root's space through that clip, as the instance is.
void MarksInPlace(CPicSymbol& instance, IStagePlayer* player, CStagePlayerView* view, SPOINT* axis,
                  SPOINT& registration)
{
    const MATRIX toRoot = InPlaceToRoot(player, view);
    if (MatrixIsIdentity(&toRoot))
        return;
    SPOINT start = axis ? axis[0] : registration;
    if (!instance.MarksWithin(toRoot, start, registration) || !axis)
        return;
    const SCOORD dx = start.x - axis[0].x, dy = start.y - axis[0].y;
    for (int i = 0; i < 4; ++i)
        axis[i].x += dx, axis[i].y += dy;
}

} // namespace

bool CPicSymbol::PrepareSelectionFeedback(StageDisplayObject* display)
{
    if (!display)
        return false;
    IStagePlayer* player = display->Player();
    CStagePlayerView* view = display->View();
    // Selected at a classic tween's in-between (a click or a marquee there
    // selects the span's key object), it is framed where the in-between
    // shows it, in a drawing of the frame the view stands at, in any view
    // of the document, the one worked in or another. The span's first frame
    // too: drawn as an onion skin, it frames nothing.
    const CPicFrame* span = GetParent() ? GetParent()->GetCPicFramePtr() : nullptr;
    const bool inBetween = span && span->GetSpanType() == CPicFrame::kClassicTween && display->FrameNumber() >= 0;
    const bool allowed = (display->Flags() & StageDisplayObject::kOwnFlag) != 0 &&
                         (!inBetween || (display->Flags() & kDrawsViewedFrame) != 0);
    // A 3D tool's drag of a tweened instance holds each step's placement in
    // the document: a 3D tween's in the in-between record lent below, a
    // flat tween's whole placement at the playhead (its in-between
    // included) in the instance's own matrices, which the in-between does
    // not carry again. A drag of the transformation point previews nothing
    // there: the in-between still places the frame.
    const bool in3DDrag = view && player && span && span->IsMotionObject() && player->IsInDrag() &&
                          !player->IsInCentreDrag() && player->ViewIn3DTransformMode(view);
    if (view && player && !player->ViewHidesEdges(view) && !player->SuppressesSelectionFeedback() && IsSelected() &&
        player->DrawsSelections() && allowed && !(GetObjectBits() & 8)) {
        // Framed as the renderer frames it: its box in the parent's space
        // (a 3D instance's round where it is drawn), carried by a tween's
        // in-between placement, turned or skewed with it.
        const int shown = CalcFrameNum(static_cast<int>(std::max(0L, display->FrameNumber())));
        // In 3D the in-between is part of where the instance is drawn: its
        // bounds are taken there.
        const CBetweenInfo* between = ExportsAsBitmap() ? nullptr : StageInBetween(display);
        const CPicFrame::KeyPlacedInBetween inside(GetParent() ? GetParent()->GetCPicFramePtr() : nullptr, this, between);
        // At a classic tween's in-between, placed in 3D, it is framed round
        // where it is projected there: its 3D placement followed by the
        // in-between's matrix, which the frame then does not carry again.
        const CPicFrame::KeyTurnedInBetween turned(inBetween && between && HasMatrix3D() ? this : nullptr, between);
        SRECT bounds;
        bool is3D = false;
        GetSelectionBounds(display->FrameNumber(), bounds, is3D);
        SRECT framed = DrawnSelectionRect(shown);
        // Turned in depth, at a keyframe or an in-between, it is framed
        // round its projected box in the parent's space, where the stage
        // draws it: the flat part of its 3D matrix keeps neither the
        // foreshortened height nor the perspective's shift. Its parent
        // placed in the root's space (a clip edited in place), it is
        // projected there.
        const MATRIX toRoot = InPlaceToRoot(player, view);
        if (HasMatrix3D() && !IsMatrix3DIdentity() && !MatrixIsIdentity(&toRoot)) {
            const SRECT within = FramedWithin(shown, toRoot);
            if (!RectIsEmpty(&within))
                bounds = within;
        }
        if (HasMatrix3D() && !IsMatrix3DIdentity() && !RectIsEmpty(&bounds))
            framed = bounds;
        MATRIX frame;
        MatrixIdentity(&frame);
        if (between && !inside.placed && !turned.placed && !in3DDrag)
            frame = between->m_matrix;
        display->SetSelectionFrame(&frame);
        // The 3D tools draw the axes with their handles: axes drawn while
        // another tool had the instance selected would stay behind, at the
        // old place, once a drag moves the handles and the instance.
        if (player->ViewIn3DTransformMode(view))
            display->ShowSelectionSprite(false);
        display->Select(true, display->OutlineColor(), &framed, true);
        if (player->ViewInTransformMode(view)) {
            // The tool draws the transformation point itself: a centre of
            // rotation drawn while another tool had the instance selected
            // would stay behind at the old point once a drag moves it.
            display->ClearCenterOfRotation();
            // A mark whose point lies at or behind the eye has no place on
            // the stage and is not drawn.
            SPOINT axis[4];
            SPOINT registration{0, 0};
            const bool placed = GetRegistrationPt(&registration, true);
            const bool centred = Get3DTranslationAxisPts(axis) == 4;
            if (HasMatrix3D())
                MarksInPlace(*this, player, view, centred ? axis : nullptr, registration);
            if (centred)
                display->Draw3DAxis(axis);
            if (placed)
                display->DrawRegistrationCross(Px(registration.x), Px(registration.y), true);
        } else if (turned.placed) {
            // Its 3D axes start at its stored 3D centre, which the
            // in-between does not carry: only its cross is marked, where
            // the in-between places its origin.
            SPOINT registration{0, 0};
            if (GetRegistrationPt(&registration, true))
                display->DrawRegistrationCross(Px(registration.x), Px(registration.y), true);
        } else {
            DrawStageSelectionDecorators(display, bounds);
        }
        display->DrawEmptySymbol();
        return true;
    }
    display->ShowSelectionSprite(false);
    if (Symbol() && !HasLivePreviewMovie(GetLibraryPage()))
        display->DrawEmptySymbol();
    return false;
}

void CPicSymbol::DrawStageSelectionDecorators(StageDisplayObject* display, const SRECT&)
{
    if (!display)
        return;
    SPOINT registration{0, 0};
    const bool placed = GetRegistrationPt(&registration, true);
    SPOINT axis[4];
    if (HasMatrix3D()) {
        // A mark whose point lies at or behind the eye has no place on the
        // stage and is not drawn.
        const bool centred = Get3DTranslationAxisPts(axis) == 4;
        MarksInPlace(*this, display->Player(), display->View(), centred ? axis : nullptr, registration);
        if (placed)
            display->DrawRegistrationCross(Px(registration.x), Px(registration.y), true);
        IStagePlayer* player = display->Player();
        if (centred && (!player || !player->ViewIn3DTransformMode(display->View())))
            display->Draw3DAxis(axis);
        return;
    }
    // The centre of rotation first and the registration cross over it, as
    // the renderer draws them (the marks lie in the parent's space, where
    // the instance's own centre is kept).
    double x = 0, y = 0;
    if (ExportsAsBitmap() || stageCenterPoint(x, y)) {
        SPOINT centre{0, 0};
        GetCenter(&centre);
        display->DrawCenterOfRotation(Px(centre.x), Px(centre.y));
    }
    display->DrawRegistrationCross(Px(registration.x), Px(registration.y), true);
}

SRECT& CPicSymbol::GetSelectionBounds(long frame, SRECT& rect, bool& is3D)
{
    CPicBounds bounds;
    bounds.m_includeCenters = false;
    if (frame != -1)
        bounds.m_windowFirst = bounds.m_windowLast = static_cast<int32_t>(frame);
    is3D = false;
    if ((HasMatrix3D() && !IsMatrix3DIdentity()) || BelongsTo3DMotionObject() || ExportsAsBitmap()) {
        GetBounds(&bounds, false, true);
    } else if (Has3DInside(true, false)) {
        GetBounds(&bounds, false, true);
        is3D = true;
    } else {
        // With the strokes (and centres) inside, as the renderer frames it.
        bounds.m_includeCenters = true;
        GetRawBounds(&bounds);
    }
    rect = bounds.m_rect;
    return rect;
}

bool CPicSymbol::IsLivePreview() const
{
    CDocumentPage* page = GetLibraryPage();
    return page && page->GetPropertySymbol().m_livePreviewMovie.SwfExists();
}

int CPicSymbol::stageSymbolBehavior()
{
    return HasLivePreviewMovie(GetLibraryPage()) ? -1 : GetBehavior();
}

CPicObj* CPicSymbol::stageMotionPath()
{
    return Symbol();
}

CPicObj* CPicSymbol::stageFrameForFrameNumber(int)
{
    return ExportsAsBitmap() ? GetBitmapObject() : nullptr;
}

bool CPicSymbol::DrawStageContents(StageDisplayObject* display, DrawContext& inner, int symbolFrame,
                                   bool markEmpty)
{
    const bool wasEmpty = (display->Flags() & StageDisplayObject::kEmptySymbol) != 0;
    if (CPicBitmap* bitmap = ExportsAsBitmap() ? GetBitmapObject() : nullptr) {
        bitmap->stageDraw(&inner);
        display->SetContentCacheAsBitmapAndOpaqueTransform(false, 0);
        display->SetFlag(StageDisplayObject::kEmptySymbol, false);
    } else if (CPicPage* timeline = Symbol()) {
        if (s_instanceDepth < kMaxInstanceDepth) {
            const InstanceDepth deeper;
            timeline->stageDrawSymbol(&inner);
        }
        const bool empty = symbolFrame == 0 && FirstFrameEmpty();
        if (markEmpty || !empty)
            display->SetFlag(StageDisplayObject::kEmptySymbol, empty);
    } else {
        display->DrawBrokenSymbol();
    }
    return wasEmpty != ((display->Flags() & StageDisplayObject::kEmptySymbol) != 0);
}

DrawContext CPicSymbol::ContentsContext(StageDisplayObject* display, const DrawContext* outer, int symbolFrame)
{
    DrawContext inner;
    if (outer)
        inner = *outer;
    else {
        inner.player = display->Player();
        inner.view = display->View();
        inner.outlineColor = display->OutlineColor();
        inner.flags = display->Flags() & 0xFFFFFF;
        inner.drawsMask = display->DrawsMask();
        if (display->Flags() & kNoEffects)
            inner.flags |= kChildNoEffects;
    }
    inner.parentKey = display->content();
    inner.parentDisplay = display;
    inner.childIndex = 0;
    inner.frame = inner.firstFrame = inner.lastFrame = symbolFrame;
    inner.onionMode = 0;
    inner.flags |= kChildFlags;
    inner.timeline = Symbol();
    return inner;
}

void CPicSymbol::stageRedrawSymbolGuts(StageDisplayObject* display)
{
    if (!display)
        return;
    const int symbolFrame = CalcFrameNum(static_cast<int>(std::max(0L, display->FrameNumber())));
    display->SymbolFrameNumber(symbolFrame);
    DrawContext inner = ContentsContext(display, nullptr, symbolFrame);
    const bool wasEmpty = (display->Flags() & StageDisplayObject::kEmptySymbol) != 0;
    DrawStageContents(display, inner, symbolFrame, true);
    const bool empty = (display->Flags() & StageDisplayObject::kEmptySymbol) != 0;
    if ((wasEmpty && !empty) || (empty && !(display->Flags() & kNoColour)))
        UpdateDisplayObject(display, nullptr);
    PrepareSelectionFeedback(display);
}

void CPicSymbol::stageRedrawSymbolGuts()
{
    // A copy: drawing may add display objects of nested instances.
    const auto displays = m_displayObjects;
    for (const auto& [parent, display] : displays)
        if (display && !(display->Flags() & kNoContentsRedraw))
            stageRedrawSymbolGuts(display);
}

bool CPicSymbol::UpdateSelf(IStagePlayer*)
{
    const auto displays = m_displayObjects;
    for (const auto& [parent, display] : displays) {
        if (!display)
            continue;
        const int symbolFrame = CalcFrameNum(static_cast<int>(std::max(0L, display->FrameNumber())));
        if (display->SymbolFrameNumber() != symbolFrame || ExportsAsBitmap()) {
            display->SymbolFrameNumber(symbolFrame);
            DrawContext inner = ContentsContext(display, nullptr, symbolFrame);
            DrawStageContents(display, inner, symbolFrame, (display->Flags() & 0x2) != 0);
        }
        UpdateDisplayObject(display, nullptr);
        PrepareSelectionFeedback(display);
    }
    if (m_changed)
        --m_changed;
    return true;
}

void CPicSymbol::UpdateDisplayMatrix(bool)
{
    for (const auto& [parent, display] : m_displayObjects) {
        if (!display)
            continue;
        const bool showsBitmap = ExportsAsBitmap();
        CBetweenInfo* between = showsBitmap ? nullptr : StageInBetween(display);
        if (showsBitmap) {
            display->ClearTransform();
        } else {
            PlaceForFrame(*this, display, between);
        }
        PrepareSelectionFeedback(display);
    }
    stageUpdateTabOrderModeImpl();
}

StageDisplayObject* CPicSymbol::CreateDisplayObject(DrawContext* ctx)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    std::int64_t none[1] = {0};
    const std::int64_t content = player->CreateASObject("kesto.display.Sprite", 0, none);
    const bool selectable = ctx->view && !(ctx->flags & kUnselectable);
    StageDisplayObject* display = player->GetMemoryManager().CreateStageDisplayLeaf(this, content, selectable);
    // Selection is shown only on a display object made selectable.
    if (display)
        display->SetFlag(StageDisplayObject::kOwnFlag, selectable);
    return display;
}

StageDisplayObject* CPicSymbol::stageDrawImpl(DrawContext* ctx, bool)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    if (!display) {
        display = CreateDisplayObject(ctx);
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
    }
    if (ctx->flags & 1)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;

    const bool outlineChanged = display->OutlineModeChanged(ctx);
    if (!(ctx->flags & kForceRedraw) && display->FrameNumber() == ctx->frame && !outlineChanged &&
        display->SymbolFrameNumber() >= 0) {
        display->SetDrawContext(ctx, (display->Flags() & StageDisplayObject::kOwnFlag) != 0);
        return display;
    }
    if (outlineChanged)
        display->SymbolFrameNumber(-1);
    display->SetDrawContext(ctx, (display->Flags() & StageDisplayObject::kOwnFlag) != 0);
    display->FrameNumber(ctx->frame);

    const int symbolFrame = (ctx->flags & kFramesThrough) ? ctx->frame : CalcFrameNum(ctx->frame);
    if ((ctx->flags & kForceRedraw) || symbolFrame != display->SymbolFrameNumber()) {
        display->SymbolFrameNumber(symbolFrame);
        DrawContext inner = ContentsContext(display, ctx, symbolFrame);
        if (ctx->flags & kButtonsActive)
            inner.flags |= kButtonsActive;
        if (display->Flags() & kNoEffects)
            inner.flags |= kChildNoEffects;
        DrawStageContents(display, inner, symbolFrame, true);
        UpdateDisplayObject(display, ctx);
        PrepareSelectionFeedback(display);
        m_stageRedrawMark = 0;
    } else {
        UpdateDisplayObject(display, ctx);
        // A selected instance's frame goes with it to the frame's
        // placement; one deselected elsewhere (a frame the view does not
        // edit) takes its frame away.
        if (IsSelected() || display->ShowsSelection())
            PrepareSelectionFeedback(display);
    }
    return display;
}

void CPicSymbol::ClearStageContents(StageDisplayObject* display, IStagePlayer* player)
{
    IStagePlayer* shown = player ? player : display ? display->Player() : nullptr;
    if (!display || !shown)
        return;
    // The exported bitmap's object as it is (a stale one too: it is not
    // rendered again to be cleared); the timeline's objects in any case.
    if (CPicBitmap* bitmap = CurrentBitmapObject())
        bitmap->ClearStage(display->content(), shown);
    if (CPicPage* timeline = Symbol())
        timeline->ClearStage(display->content(), shown);
}

bool CPicSymbol::ClearStage(int64_t parentId, IStagePlayer* player)
{
    StageDisplayObject* display = DisplayObjectUnder(parentId);
    if (!display)
        return false;
    ClearStageContents(display, player);
    return CPicObj::ClearStage(parentId, player);
}

void CPicSymbol::RemoveFromStage()
{
    for (const auto& [parent, display] : m_displayObjects) {
        if (!display)
            continue;
        display->SymbolFrameNumber(-1);
        ClearStageContents(display, nullptr);
    }
    RemoveStageDisplays();
}

void CPicSymbol::ClearAllStageContents()
{
    for (const auto& [parent, display] : m_displayObjects)
        if (display)
            ClearStageContents(display, nullptr);
}

bool CPicSymbol::OverrideSymbolBitmap(bool useBitmap)
{
    if (IsBitmapObjectEnabled() == useBitmap)
        return useBitmap;
    // The contents leave the stage drawn the old way.
    ClearAllStageContents();
    SetBitmapObjectEnabled(useBitmap);
    SetBitmapObjectDirty(true);
    // Renderer views show the instance again, drawn the new way.
    Invalidate(kInvalidateSelf);
    if (!m_displayObjects.empty()) {
        for (const auto& [parent, display] : m_displayObjects)
            if (display)
                display->SymbolFrameNumber(-1);
        UpdateSelf(nullptr);
    }
    return useBitmap;
}

void CPicSymbol::SwitchedToBitmapObject()
{
    if (m_displayObjects.empty())
        return;
    // The contents shown so far are the timeline's while the export was
    // off: cleared with the bitmap out of the way.
    const bool shown = IsBitmapObjectEnabled();
    if (shown)
        SetBitmapObjectEnabled(false);
    ClearAllStageContents();
    if (shown)
        SetBitmapObjectEnabled(true);
    std::vector<IStagePlayer*> players;
    for (const auto& [parent, display] : m_displayObjects) {
        if (!display)
            continue;
        display->SymbolFrameNumber(-1);
        if (IStagePlayer* player = display->Player();
            player && std::find(players.begin(), players.end(), player) == players.end())
            players.push_back(player);
    }
    UpdateSelf(nullptr);
    for (IStagePlayer* player : players)
        player->FlushStageCache();
}

void CPicSymbol::stageUpdateTabOrderMode(std::vector<CPicObj*>& seen)
{
    if (std::find(seen.begin(), seen.end(), this) != seen.end())
        return;
    seen.push_back(this);
    if (CPicPage* timeline = Symbol(); timeline && s_instanceDepth < kMaxInstanceDepth) {
        const InstanceDepth deeper;
        timeline->stageUpdateTabOrderMode(seen);
    }
    CPicObj::stageUpdateTabOrderMode(seen);
}

void CPicSymbol::stageUpdateTabOrderModeImpl()
{
    for (const auto& [parent, display] : m_displayObjects)
        if (display)
            StageShowTabLabel(display, GetTabOrderIndex(), StageInBetween(display));
}

void CPicSymbol::Invalidate3DChildren()
{
    if (!HasMatrix3D() || IsMatrix3DIdentity())
        return;
    m_changed = 1;
    Invalidate(kInvalidateSelf);
}

bool CPicSymbol::Invalidate3DMovie()
{
    if (!Has3DInside(false, false))
        return false;
    m_changed = 1;
    Invalidate(kInvalidateSelf);
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(this);
    if (CPicPage* timeline = Symbol(); timeline && s_instanceDepth < kMaxInstanceDepth) {
        const InstanceDepth deeper;
        timeline->Invalidate3DMovie();
    }
    return true;
}

namespace {

void Select3DBoundsInside(CPicObj* object, IStagePlayer* player, bool selected)
{
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
        if (CPicSymbol* instance = child->GetCPicSymbolPtr())
            instance->Select3DMovieBound(player, selected, true);
        else
            Select3DBoundsInside(child, player, selected);
    }
}

} // namespace

void CPicSymbol::Select3DMovieBound(IStagePlayer* player, bool selected, bool deep)
{
    if (!Has3DInside(true, false))
        return;
    IStagePlayer* target = player ? player : GetStagePlayer();
    if (target)
        target->SetDraw3DBounds(true);
    if (!deep || s_instanceDepth >= kMaxInstanceDepth)
        return;
    if (CPicPage* timeline = Symbol()) {
        const InstanceDepth deeper;
        Select3DBoundsInside(timeline, target, selected);
    }
}
