// Drawing, movie writing, bounds, hit testing, path selection and snapping
// of a symbol instance. Each maps the parent's frame to the shown frame of
// the symbol (the frame rule) and hands the work to the symbol's timeline in
// the instance's space.
#include "ObjectStore/EffectBitmapDraw.h"
#include "ObjectStore/PicSymbol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Geometry/Path.h"
#include "Renderer/ShapeDraw.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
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

// Where a 3D instance shows in its parent's space as the live stage shows
// it: a square of the symbol's space carried through the instance's 3D
// matrix and seen through the stage's perspective. When the picture is the
// flat symbol under one 2D matrix (its plane faces the screen), that matrix
// from the symbol's space; false otherwise, or without a live stage.
bool ProjectedPlacement(CPicSymbol* instance, MATRIX& out)
{
    IStagePlayer* player = instance->GetStagePlayer();
    if (!player)
        return false;
    Matrix3D m;
    instance->GetAdjustedMatrix3D(&m, true);
    constexpr SCOORD kSide = 16000;
    const SRECT square{0, kSide, 0, kSide};
    SRECT around;
    SPOINT c[4];   // (0, 0), (0, side), (side, 0), (side, side)
    ThreeDInstance::Project2DBounds(player, &m, &square, &around, c);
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

// The instance's placement from its symbol's space into its parent's as it
// is drawn: its matrix, for a 3D instance its projected placement (or the
// flat part of its 3D matrix after its matrix where the perspective is not
// one 2D matrix).
MATRIX DrawnPlacement(CPicSymbol* instance, const MATRIX& own, const Matrix3D& threeD)
{
    if (!instance->HasMatrix3D())
        return own;
    MATRIX placed;
    if (ProjectedPlacement(instance, placed))
        return placed;
    const MATRIX flat = Flat3DMatrix(threeD);
    MatrixConcat(&own, &flat, &placed);
    return placed;
}

} // namespace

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
        // perspective when that is one 2D matrix, else by the flat part of
        // its 3D matrix after its own one.
        CDrawState placed3D;
        const bool threeD = HasMatrix3D();
        MATRIX own = m_matrix;
        if (threeD) {
            draw->Save(&placed3D);
            if (!ProjectedPlacement(this, own)) {
                own = m_matrix;
                const MATRIX flat = Flat3DMatrix(m_matrix3D);
                draw->Concat(&flat);
            }
        }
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

    if (IsSelected() && draw->editableFrame && draw->editableFrame == GetParent() && !draw->suppressDecoration) {
        // In the selection's own colours, whatever colour a tween's
        // in-between gives the instance.
        const ColorTransform tinted = draw->colorTransform;
        draw->colorTransform = ColorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
        SRECT placed = DrawnSelectionRect(shown);
        DrawHighlightRect(draw, &placed, false);
        DrawCenterPoint(draw);
        DrawRegPoint(draw);
        draw->colorTransform = tinted;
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

bool CPicSymbol::DrawFilterBitmap(CDraw* draw, CDrawState* state)
{
    const bool effect = GetFilters() != nullptr || (Supports(kSupportsCacheAsBitmap) && GetCacheAsBitmap());
    if (!effect || !state || !draw->renderer || !draw->ShouldDrawBitmap(this) || !::ShouldDrawBitmap(this) ||
        RectIsEmpty(&draw->clipRect) || IsDrawingIntoBitmap())
        return false;
    // The bitmap is made under the matrices the instance is placed with;
    // the instance's own matrix is applied inside.
    const PlacedMatrices placed(draw, state);
    const int frame = draw->GetFrame();
    bool drawn = GetEffectBitmap() && !IsEffectBitmapDirty() && MatrixEqual(&m_effectBitmapView, &draw->viewMatrix) &&
                 m_effectBitmapFrame == frame;
    if (!drawn) {
        drawn = GenerateGraphicEffectBitmap(draw);
        m_effectBitmapView = draw->viewMatrix;
        m_effectBitmapFrame = frame;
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
    const MATRIX placed = DrawnPlacement(this, m_matrix, m_matrix3D);
    draw->Concat(&placed);
    WalkScope walk(m_walkDepth);
    symbol->Draw(draw);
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
    MATRIX placement = m_matrix;
    if (requestMatrix)
        MatrixConcat(&m_matrix, &bounds->m_matrix, &placement);
    if (symbol && MappedRange(bounds, first, last)) {
        if (first == 0 && FirstFrameEmpty()) {
            const SPOINT origin{0, 0};
            SPOINT p;
            MatrixTransformPoint(&placement, &origin, &p);
            RectUnionPoint(&p, &result);
        }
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
            if (requestMatrix)
                sub.m_matrix = placement;
            {
                WalkScope walk(m_walkDepth);
                symbol->GetBounds(&sub, noCenters, allLayers);
            }
            SRECT r = sub.m_rect;
            if (!requestMatrix)
                MatrixTransformRect(&m_matrix, &r, &r);
            RectUnion(&result, &r, &result);
        }
    } else {
        const SPOINT origin{0, 0};
        SPOINT p;
        MatrixTransformPoint(&placement, &origin, &p);
        RectUnionPoint(&p, &result);
    }
    if (!RectIsEmpty(&result))
        bounds->Add(&result);
    CPicObj::GetBounds(bounds, noCenters, allLayers);
}

void CPicSymbol::GetEffectBounds(CPicBounds* bounds, MATRIX* matrix)
{
    if (Has3DInside(true, false)) {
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
    const bool threeD = HasMatrix3D();
    MATRIX placement = m_matrix;
    if (matrix && !threeD)
        MatrixConcat(&m_matrix, matrix, &placement);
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
            symbol->GetEffectBounds(&sub, &placement);
        }
        RectUnion(&result, &sub.m_rect, &result);
        if (threeD && !RectIsEmpty(&result)) {
            Matrix3D m3d = m_matrix3D;
            ThreeDInstance::CalculateScreenBounds(GetStagePlayer(), &m3d, &result, &result);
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
        const bool hit = m_perspectiveKeyValid && m_perspectiveKey.matrix.nearEqual(full) &&
                         m_perspectiveKey.first == first && m_perspectiveKey.last == last &&
                         m_perspectiveKey.includeCenters == bounds->m_includeCenters &&
                         m_perspectiveKey.extra == bounds->m_extra;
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
            {
                WalkScope walk(m_walkDepth);
                symbol->GetPerspectiveBounds(&sub, &full, corners);
            }
            r = sub.m_rect;
            ++m_perspectiveComputations;
            if (RectIsEmpty(&r) || r.xmin == r.xmax || r.ymin == r.ymax) {
                m_perspectiveKeyValid = false;
            } else {
                m_perspectiveKey = PerspectiveKey{full, first, last, bounds->m_includeCenters, bounds->m_extra};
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
    if (!GetStagePlayer() || GetBoundsPts(pts, false, false, nullptr) != 4)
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
    if (Has3DInside(true, false) && GetStagePlayer()) {
        SPOINT pts[4];
        if (GetBoundsPts(pts, false, false, nullptr) == 4) {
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
    const int shown = CalcFrameNum(CalcLocalFrameNum(frame));
    CPicPage* symbol = WalkSymbol();
    if (!symbol || (shown == 0 && FirstFrameEmpty())) {
        const SPOINT reg{m_matrix.tx, m_matrix.ty};
        return PathPointIn(path, &reg) ? 2 : 1;
    }
    if ((Tiny(m_matrix.a) || Tiny(m_matrix.d)) && (Tiny(m_matrix.b) || Tiny(m_matrix.c)))
        return 0;
    MATRIX inverse;
    if (!MatrixInvert(&m_matrix, &inverse))
        return 0;
    PATH local;
    PathInit(&local);
    PathCopy(path, &local);
    PathTransform(&local, &inverse);
    int answer = 0;
    {
        WalkScope walk(m_walkDepth);
        answer = symbol->PathCompare(&local, shown, flag);
    }
    PathFree(&local);
    return answer;
}

void CPicSymbol::Snap(SnapRecord* record)
{
    CPicPage* symbol = WalkSymbol();
    if (!symbol)
        return;
    const int asked = record->frame;
    const int shown = CalcFrameNum(CalcLocalFrameNum(asked));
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
